// The edit built from a model, heard: every case builds a model with the model's own
// operations, rebuilds, renders offline and reads the samples back.

#include "RebuildTestSupport.h"

#include "editors/AuxEditorParameters.h"

namespace zendrel::test
{
namespace
{
// Each test writes constant-level or sine WAV files, describes a session in the fixture's `model`,
// turns it into an edit with `build()` and measures the samples that `render()` returns.
// Table-driven tests write their media once, then assign `model = {}` at the top of each pass so
// that no setting carries over. The model must be complete before `build()`, because the edit is
// made from its state at that moment. Expected levels are the source level multiplied by the gains
// along the path, so a wrong stage shows up as a wrong number.
struct RebuildRender : public RebuildFixture {};

TEST_F (RebuildRender, AClipIsHeardAtItsTimeWithTheTrackAndClipLevels)
{
    struct Case
    {
        const char* name;
        double volumeDb, pan, gainDb;
        bool clipEnabled, trackMuted;
    };
    const Case cases[] = {
        { "unity", 0.0, 0.0, 0.0, true, false },
        { "fader and pan", -6.0, -0.5, 0.0, true, false },
        { "clip gain", 0.0, 0.0, -12.0, true, false },
        { "disabled clip", 0.0, 0.0, 0.0, false, false },
        { "muted track", 0.0, 0.0, 0.0, true, true },
    };

    // With a constant signal, one sample anywhere inside the clip equals the product of the gains,
    // so no phase or averaging enters the check.
    const auto file = dc ("dc.wav", 1, 0.5f);
    for (auto& c : cases)
    {
        model = {};
        const auto trackId = model.addAudioTrack (1, "A").id;
        // The clip covers 0.25 to 0.75 s, which puts the reading at 0.5 s in its middle and leaves
        // silence to check on both sides.
        auto& clip = addClip (trackId, file, 0.25, 0.5);
        model.setAudioClipGain (clip.id, c.gainDb);
        model.setClipEnabled (clip.id, c.clipEnabled);
        model.setAudioTrackMix (trackId, c.volumeDb, c.pan, c.trackMuted, false);

        auto built = build();
        // The count is 1 in the disabled and muted rows too: such a clip is still built and
        // registered, it just isn't heard.
        ASSERT_EQ (built.audioClipsById.size(), 1u) << c.name;
        const auto out = render (*built.edit, 1.0);

        const bool heard = c.clipEnabled && ! c.trackMuted;
        // For the clip gain row this is 0.5 * 0.251, about 0.126, times the centre pan gain.
        // Disabling the clip or muting the track gives exactly zero, whatever the levels.
        const float expected = heard ? 0.5f * dbToGain (c.gainDb) * dbToGain (c.volumeDb) * leftPanGain (c.pan) : 0.0f;
        // Both silence windows keep 10 ms away from the clip's edges at 0.25 and 0.75 s, so a
        // sample falling on the boundary can't fail the case.
        EXPECT_NEAR (peak (out, 0.0, 0.24), 0.0f, 1.0e-6) << c.name << ": nothing before the clip";
        EXPECT_NEAR (at (out, 0, 0.5), expected, 1.0e-4) << c.name;
        EXPECT_NEAR (peak (out, 0.76, 1.0), 0.0f, 1.0e-6) << c.name << ": nothing after the clip";
    }
}

TEST_F (RebuildRender, SoloSilencesTheOtherSourceTracks)
{
    // The last row solos and mutes A together and expects 0: the mute wins over the track's own
    // solo, while that solo still silences B.
    struct Case { bool soloA, soloB, muteA; float expected; };
    // Track A plays 0.5 and track B 0.25: the sum tells which are heard.
    const Case cases[] = {
        { false, false, false, 0.75f },
        { true, false, false, 0.5f },
        { false, true, false, 0.25f },
        { true, true, false, 0.75f },
        { true, false, true, 0.0f },
    };

    const auto a = dc ("a.wav", 1, 0.5f), b = dc ("b.wav", 1, 0.25f);
    for (auto& c : cases)
    {
        model = {};
        const auto ta = model.addAudioTrack (1, "A").id;
        addClip (ta, a, 0.0, 0.5);
        const auto tb = model.addAudioTrack (1, "B").id;
        addClip (tb, b, 0.0, 0.5);
        model.setAudioTrackMix (ta, 0.0, 0.0, c.muteA, c.soloA);
        model.setAudioTrackMix (tb, 0.0, 0.0, false, c.soloB);

        auto built = build();
        const auto out = render (*built.edit, 0.5);
        // The three flags are printed as digits, so a failure marked 101 is the row with A soloed
        // and muted.
        EXPECT_NEAR (at (out, 0, 0.25), c.expected * leftPanGain (0.0), 1.0e-4) << c.soloA << c.soloB << c.muteA;
    }
}

TEST_F (RebuildRender, ASendIsHeardOnItsAuxiliaryReturn)
{
    // The track's fader is at its floor (-60 dB): what the return adds stands out clearly.
    struct Case
    {
        const char* name;
        bool preFader;
        double sendDb;
        bool sendMuted;
        double auxDb;
        bool auxMuted;
        float expectedReturn;   // left channel of the return alone
    };
    // About 0.0005 before panning. It is small but still above the 1.0e-4 tolerance, so the
    // post-fader row can tell one share of it from two.
    const float direct = 0.5f * dbToGain (-60.0) * leftPanGain (0.0);
    // The pre-fader rows have no pan factor, as that send leaves the track before fader and pan;
    // the post-fader row expects `direct`, which includes both. A send at -60 dB applied as a
    // plain gain would add 0.0005 and fail, so the floor really has to mean off.
    const Case cases[] = {
        { "pre-fader at 0 dB", true, 0.0, false, 0.0, false, 0.5f },
        { "pre-fader at -6 dB, return at -6 dB", true, -6.0, false, -6.0, false, 0.5f * dbToGain (-6.0) * dbToGain (-6.0) },
        { "post-fader follows the fader", false, 0.0, false, 0.0, false, direct },
        { "muted send", true, 0.0, true, 0.0, false, 0.0f },
        { "send at its floor is off", true, -60.0, false, 0.0, false, 0.0f },
        { "muted return", true, 0.0, false, 0.0, true, 0.0f },
    };

    const auto file = dc ("dc.wav", 1, 0.5f);
    for (auto& c : cases)
    {
        model = {};
        const auto trackId = model.addAudioTrack (1, "A").id;
        addClip (trackId, file, 0.0, 0.5);
        model.setAudioTrackMix (trackId, -60.0, 0.0, false, false);
        const auto auxId = model.addAuxTrack()->id;
        model.setAuxTrackLevel (auxId, c.auxDb, c.auxMuted);
        // Index 0 addresses the send to the only auxiliary track, so that track has to be added
        // first.
        model.setAudioTrackSendLevel (trackId, 0, c.sendDb);
        model.setAudioTrackSendOptions (trackId, 0, c.sendMuted, c.preFader);

        auto built = build();
        const auto out = render (*built.edit, 0.5);
        EXPECT_NEAR (at (out, 0, 0.25), direct + c.expectedReturn, 1.0e-4) << c.name;
    }
}

TEST_F (RebuildRender, AReturnPlaysItsEffectWithTheModelsSettings)
{
    // A 0.1 s burst sent pre-fader to a delay: the echo arrives after the synchronised time.
    struct Case { double tempo; int division; bool effectEnabled; double echoAt; };
    const Case cases[] = {
        { 120.0, 1, true, 0.25 },   // eighth at 120 BPM
        { 120.0, 2, true, 0.375 },  // dotted eighth
        { 60.0, 0, true, 1.0 },     // quarter at 60 BPM
        { 120.0, 1, false, -1.0 },  // switched off: the return is silent
    };

    // The burst is shorter than the shortest delay in the table, 0.25 s, so it has ended before
    // its echo starts.
    const auto burst = dc ("burst.wav", 1, 0.5f, 0.1);
    for (auto& c : cases)
    {
        model = {};
        juce::String message;
        // Resetting the model also discards the tempo, so it is set again for every case; the
        // delay time is derived from it.
        ASSERT_TRUE (model.setTempo (c.tempo, message));
        const auto trackId = model.addAudioTrack (1, "A").id;
        addClip (trackId, burst, 0.0, 0.1, 0.1);
        model.setAudioTrackMix (trackId, -60.0, 0.0, false, false);
        const auto auxId = model.addAuxTrack()->id;
        model.setAuxEffect (auxId, pedagogical::toInt (pedagogical::AuxEffect::delay));
        // The settings are read back from the track after the delay has been chosen, and only the
        // two fields under test are changed.
        auto settings = makeAuxEffectSettings (model.auxTracks.front());
        settings.delayNoteDivision = c.division;
        settings.effectEnabled = c.effectEnabled;
        model.setAuxEffectSettings (auxId, settings);
        model.setAudioTrackSendLevel (trackId, 0, 0.0);
        model.setAudioTrackSendOptions (trackId, 0, false, true);

        auto built = build();
        // Long enough for the latest echo, which starts at 1.0 s and lasts 0.1 s.
        const auto out = render (*built.edit, 1.3);
        const auto label = juce::String (c.tempo) + " BPM, division " + juce::String (c.division);

        if (c.echoAt < 0.0)
        {
            EXPECT_LT (peak (out, 0.15, 1.3), 1.0e-3) << label;
            continue;
        }
        EXPECT_LT (peak (out, 0.12, c.echoAt - 0.01), 1.0e-3) << label << ": nothing between the burst and its echo";
        // The window lies inside the echo: for 0.25 s it runs from 0.27 to 0.33 s, while the echo
        // lasts until 0.35 s.
        EXPECT_GT (peak (out, c.echoAt + 0.02, c.echoAt + 0.08), 0.3f) << label << ": the echo";
    }
}

TEST_F (RebuildRender, AGroupsFaderActsOnItsMembersOnly)
{
    struct Case { double groupDb; bool groupMuted; float memberGain; };
    const Case cases[] = {
        { 0.0, false, 1.0f },
        { -6.0, false, dbToGain (-6.0) },
        { 0.0, true, 0.0f },
    };

    // Track C is never routed to the group. Its 0.125 must survive unchanged in every row, even
    // when the group is muted.
    const auto a = dc ("a.wav", 1, 0.5f), b = dc ("b.wav", 1, 0.25f), c0 = dc ("c.wav", 1, 0.125f);
    for (auto& c : cases)
    {
        model = {};
        const auto ta = model.addAudioTrack (1, "A").id;
        addClip (ta, a, 0.0, 0.5);
        const auto tb = model.addAudioTrack (1, "B").id;
        addClip (tb, b, 0.0, 0.5);
        addClip (model.addAudioTrack (1, "C").id, c0, 0.0, 0.5);
        const auto groupId = model.addGroupTrack ("Bus")->id;
        ASSERT_TRUE (model.setAudioTrackOutput (ta, groupId));
        ASSERT_TRUE (model.setAudioTrackOutput (tb, groupId));
        model.setGroupTrackLevel (groupId, c.groupDb, c.groupMuted);

        auto built = build();
        const auto out = render (*built.edit, 0.5);
        // At -6 dB this is 0.75 * 0.501 + 0.125, about 0.501 before panning; with the group muted
        // only 0.125 is left.
        const float expected = ((0.5f + 0.25f) * c.memberGain + 0.125f) * leftPanGain (0.0);
        EXPECT_NEAR (at (out, 0, 0.25), expected, 1.0e-4) << c.groupDb << " " << c.groupMuted;
    }
}

TEST_F (RebuildRender, AnInstrumentTracksNotesSound)
{
    struct Case
    {
        const char* instrument;
        int note;
        bool clipEnabled, trackMuted;
    };
    const Case cases[] = {
        { "synth", 69, true, false },
        { "sampler", 60, true, false },
        { "groovebox", 36, true, false },   // the kick answers note 36
        { "synth", 69, false, false },
        { "sampler", 60, true, true },
    };

    const auto sample = enginetest::writeWav (te.folder.getChildFile ("sample.wav"), 1, rate, 48000,
                                              [] (int, int i) { return 0.5f * (float) std::sin (i * 0.05); });
    for (auto& c : cases)
    {
        model = {};
        const auto id = model.addInstrumentTrack ("I").id;
        // The synth rows skip this call and rely on the type a new instrument track starts with.
        if (juce::String (c.instrument) != pedagogical::synthInstrumentType)
        {
            ASSERT_TRUE (model.setInstrumentType (id, c.instrument, sample));
        }

        // Beat 2 at 120 BPM: one second in.
        auto& clip = model.addMidiClip (*model.findInstrumentTrack (id), 2.0, 1.0, "notes");
        // Half a beat from the clip's start is 0.25 s at 120 BPM, so the note sounds from 1.0 to
        // 1.25 s, the window checked below.
        model.addMidiNote (clip, c.note, 0.0, 0.5, 110);
        model.setClipEnabled (clip.id, c.clipEnabled);
        model.setInstrumentTrackMix (id, 0.0, 0.0, c.trackMuted, false);

        auto built = build();
        ASSERT_EQ (built.midiClipsById.size(), 1u);
        // A sample that couldn't be found would also render as silence, so this is ruled out
        // before the silent rows are judged.
        ASSERT_TRUE (built.missingMedia.isEmpty()) << built.missingMedia.joinIntoString ("\n");
        const auto out = render (*built.edit, 1.5);

        const auto label = juce::String (c.instrument) + (c.clipEnabled ? "" : ", clip disabled") + (c.trackMuted ? ", muted" : "");
        EXPECT_LT (peak (out, 0.0, 0.99), 1.0e-4) << label << ": silent before the note";
        if (c.clipEnabled && ! c.trackMuted)
        {
            EXPECT_GT (peak (out, 1.0, 1.25), 0.02f) << label;
        }
        else
        {
            // The silent rows are checked to the end of the render, so a late tail would be caught
            // as well.
            EXPECT_LT (peak (out, 1.0, 1.5), 1.0e-4) << label;
        }
    }
}

TEST_F (RebuildRender, TrackAndMasterInsertsActOnTheSignal)
{
    struct Case
    {
        const char* name;
        bool trackEq, masterEq;
        double masterDb;
        bool masterMuted;
        float gain;
    };
    // Both equalisers lower their output by 6 dB; no band is touched.
    const Case cases[] = {
        { "no insert", false, false, 0.0, false, 1.0f },
        { "track equaliser", true, false, 0.0, false, dbToGain (-6.0) },
        { "master equaliser", false, true, 0.0, false, dbToGain (-6.0) },
        { "both", true, true, 0.0, false, dbToGain (-12.0) },
        { "master fader", false, false, -6.0, false, dbToGain (-6.0) },
        { "master muted", false, true, 0.0, true, 0.0f },
    };

    const auto file = dc ("dc.wav", 1, 0.5f);
    // Both equalisers get these values in every row; only the enable flags differ. A disabled
    // insert must therefore ignore a -6 dB setting that is present in the model.
    pedagogical::StandardInsertParameters quieter;
    quieter.eqOutputGainDb = -6.0;

    for (auto& c : cases)
    {
        model = {};
        const auto trackId = model.addAudioTrack (1, "A").id;
        addClip (trackId, file, 0.0, 1.0);
        ASSERT_TRUE (model.setTrackInsertParameters (trackId, quieter));
        model.setAudioTrackInsertsEnabled (trackId, c.trackEq, false);
        ASSERT_TRUE (model.setMasterInsertParameters (quieter));
        model.setMasterInsertsEnabled (c.masterEq, false);
        model.setMasterLevel (c.masterDb, c.masterMuted);

        auto built = build();
        const auto out = render (*built.edit, 1.0);
        // Gains in series multiply, so two inserts at -6 dB give -12 dB: 0.5 * 0.251, about 0.126
        // before panning.
        EXPECT_NEAR (at (out, 0, 0.5), 0.5f * leftPanGain (0.0) * c.gain, 1.0e-3) << c.name;
    }
}

// A large boost into a low threshold is squeezed away when the equaliser comes first, and heard
// in full when it comes after the compressor: the order of the inserts is audible, and each
// order renders the same twice.
TEST_F (RebuildRender, TheInsertOrderIsHeard)
{
    pedagogical::StandardInsertParameters inserts;
    inserts.eqLowGainDb = 18.0;
    inserts.eqLowFrequencyHz = 500.0;
    inserts.compressorThresholdDb = -40.0;
    inserts.compressorRatio = 20.0;
    inserts.compressorAttackMs = 1.0;
    inserts.compressorReleaseMs = 50.0;

    // 100 Hz at -20 dBFS, under the shelf.
    const auto sine = enginetest::writeWav (te.folder.getChildFile ("sine.wav"), 1, rate, 96000, [] (int, int i) {
        return 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / rate);
    });

    for (const bool instrument : { false, true })
    {
        SCOPED_TRACE (instrument ? "sampler track" : "audio track");
        // Indexed by `compressorFirst`: slot 0 holds the equaliser first, slot 1 the compressor
        // first.
        float settledPeak[2] {};
        juce::AudioBuffer<float> renders[2];

        for (const bool compressorFirst : { false, true })
        {
            model = {};
            juce::String id;
            if (instrument)
            {
                id = model.addInstrumentTrack ("I").id;
                ASSERT_TRUE (model.setInstrumentType (id, pedagogical::samplerInstrumentType, sine));
                auto& clip = model.addMidiClip (*model.findInstrumentTrack (id), 0.0, 2.0, "notes");
                // Two beats at 120 BPM last 1 s, so the note holds for the whole render.
                model.addMidiNote (clip, 60, 0.0, 2.0, 127); // the root: the sample as it is
                ASSERT_TRUE (model.setInstrumentTrackInsertsEnabled (id, true, true));
            }
            else
            {
                id = model.addAudioTrack (1, "A").id;
                addClip (id, sine, 0.0, 1.0);
                ASSERT_TRUE (model.setAudioTrackInsertsEnabled (id, true, true));
            }
            ASSERT_TRUE (model.setTrackInsertParameters (id, inserts));
            model.setCompressorBeforeEq (id, compressorFirst);

            auto built = build();
            ASSERT_TRUE (built.missingMedia.isEmpty()) << built.missingMedia.joinIntoString ("\n");
            const auto first = render (*built.edit, 1.0);
            // The same edit is rendered again without a rebuild, and the match must be exact:
            // filter or envelope state left over from the first pass would show.
            const auto again = render (*built.edit, 1.0);
            EXPECT_EQ (largestSampleDifference (first, again), 0.0f) << "compressor first: " << compressorFirst;
            // Starting at 0.5 s skips the onset, where the compressor has not yet settled.
            settledPeak[compressorFirst] = peak (first, 0.5, 0.95);
            renders[compressorFirst] = first;
        }

        EXPECT_GT (settledPeak[0], 1.0e-3f) << "the equaliser first still sounds";
        // Nominally, the equaliser first lifts -20 dBFS to about -2, which is 38 dB over the
        // threshold; a ratio of 20 leaves about -38 dBFS. With the compressor first, 20 dB over
        // becomes 1 dB, about -39, and the boost then raises it to about -21. The gap of some 17
        // dB clears the factor of 4, which is 12 dB.
        EXPECT_GT (settledPeak[1], settledPeak[0] * 4.0f) << "the boost after the compressor is over 12 dB louder";
        EXPECT_GT (largestSampleDifference (renders[0], renders[1]), 0.05f);
    }
}

TEST_F (RebuildRender, ACrossfadeOverlapsTheClipsAroundTheirJunction)
{
    // Clips at 0.5 and 0.25 meet at 0.5 s. A 0.2 s crossfade makes them overlap from 0.4 to
    // 0.6 s, where the left one fades out and the right one fades in, linearly; the model keeps
    // them touching.
    const auto loud = dc ("loud.wav", 1, 0.5f), soft = dc ("soft.wav", 1, 0.25f);
    const auto trackId = model.addAudioTrack (1, "A").id;
    auto& left = addClip (trackId, loud, 0.0, 0.5);
    // The offsets leave room for the overlap: the right clip must start 0.1 s earlier, so it needs
    // at least that much source before its own start.
    left.sourceOffsetSeconds = 0.2;
    // The id is copied now, and `left` is not used once the second clip is added, so nothing
    // depends on the reference outlasting that insertion.
    const auto leftId = left.id;
    auto& right = addClip (trackId, soft, 0.5, 0.5);
    right.sourceOffsetSeconds = 0.5;
    const auto rightId = right.id;
    ASSERT_TRUE (model.toggleCrossfade (leftId, rightId, 0.2));

    auto built = build();
    const auto out = render (*built.edit, 1.0);
    const auto expected = [] (double t)
    {
        // Clamping gives the plain clip levels outside the overlap. At 0.45 s `in` is 0.25, so the
        // sum is 0.5 * 0.75 + 0.25 * 0.25 = 0.4375 before panning.
        const double in = juce::jlimit (0.0, 1.0, (t - 0.4) / 0.2);
        return (float) ((0.5 * (1.0 - in) + 0.25 * in) * leftPanGain (0.0));
    };
    // The times cover both sides of the fade and its inside, but avoid the corners at 0.4 and 0.6
    // s.
    for (double t : { 0.3, 0.42, 0.45, 0.5, 0.55, 0.58, 0.7 })
        EXPECT_NEAR (at (out, 0, t), expected (t), 1.0e-3) << t;

    EXPECT_DOUBLE_EQ (model.tracks[0].clips[1].startSeconds, 0.5) << "the model keeps the junction";
}

} // namespace
} // namespace zendrel::test
