/*
 * Fixes the rules that the model's plain records and helper functions follow. The first tests
 * compare default-constructed records with exact values, and the validity tests then start from
 * such defaults and change them case by case. The later tests give the level conversions and
 * junction helpers inputs at and around their limits. Changing a default or a limit in the model
 * means changing the matching row here.
 */
#include "RecordTestSupport.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using namespace pedagogical;

using namespace recordtest;

TEST (RecordDefaults, AudioTrackAndClip)
{
    // The comparisons are exact, even for doubles, because the defaults are plain constants and no
    // rounding comes into play.
    const AudioTrack track;
    EXPECT_EQ (track.channels, 1);
    EXPECT_EQ (track.output, "master");
    EXPECT_EQ (track.volumeDb, 0.0);
    EXPECT_EQ (track.pan, 0.0);
    EXPECT_FALSE (track.muted || track.solo || track.recordArmed || track.inputMonitoring);
    EXPECT_TRUE (track.inputName.isEmpty());
    EXPECT_FALSE (track.eqEnabled || track.compressorEnabled || track.compressorBeforeEq);
    EXPECT_TRUE (track.inserts == StandardInsertParameters {});
    // Equal to the floor of clampSendLevelDb, so a new track starts with its sends at the lowest
    // level.
    EXPECT_EQ (track.delaySendDb, -60.0);
    EXPECT_EQ (track.reverbSendDb, -60.0);
    EXPECT_FALSE (track.delaySendMuted || track.reverbSendMuted || track.delaySendPreFader || track.reverbSendPreFader);
    EXPECT_TRUE (track.clips.empty() && track.crossfades.empty());

    const AudioClip clip;
    EXPECT_TRUE (clip.id.isEmpty() && clip.name.isEmpty() && clip.repeatSourceId.isEmpty());
    EXPECT_EQ (clip.source, juce::File());
    // A new clip has no length and no source material; whoever creates one must fill these in.
    for (auto value : { clip.startSeconds, clip.startBeats, clip.durationSeconds, clip.sourceOffsetSeconds,
                        clip.sourceDurationSeconds, clip.sourceSampleRate, clip.fadeInSeconds,
                        clip.fadeOutSeconds, clip.gainDb })
        EXPECT_EQ (value, 0.0);
    // Unlike the other fields, this one must not start at its zero value, or new clips would be
    // disabled.
    EXPECT_TRUE (clip.enabled);
}

TEST (RecordDefaults, MidiClipNoteAndInstrumentTrack)
{
    const MidiClip clip;
    EXPECT_EQ (clip.startBeats, 0.0);
    // Clip length and source length agree and the offset is zero, so a new clip shows the whole of
    // its source.
    EXPECT_EQ (clip.lengthBeats, 4.0);
    EXPECT_EQ (clip.sourceOffsetBeats, 0.0);
    EXPECT_EQ (clip.sourceLengthBeats, 4.0);
    EXPECT_TRUE (clip.notes.empty());
    EXPECT_TRUE (clip.enabled);

    const MidiNote note;
    EXPECT_EQ (note.noteNumber, 60);
    EXPECT_EQ (note.startBeats, 0.0);
    EXPECT_EQ (note.lengthBeats, 1.0);
    EXPECT_EQ (note.velocity, 100);

    const InstrumentTrack track;
    EXPECT_EQ (track.instrument, "synth");
    EXPECT_EQ (track.midiInputId, "all_midi_in");
    EXPECT_TRUE (track.midiInputName.isEmpty() && track.midiOutputId.isEmpty());
    EXPECT_EQ (track.midiChannel, 1);
    EXPECT_EQ (track.output, "master");
    EXPECT_EQ (track.samplerRootNote, 60);
    EXPECT_EQ (track.delaySendDb, -60.0);
    EXPECT_EQ (track.reverbSendDb, -60.0);
    EXPECT_FALSE (track.midiOutputAvailable);

    const auto& synth = track.synth;
    // The state stores its choices as plain integers, hence the conversion. It also means that
    // out-of-range numbers can be stored, which isValid has to catch.
    EXPECT_EQ (synth.waveform, toInt (Waveform::saw));
    EXPECT_EQ (synth.cutoffHz, 12000.0);
    EXPECT_EQ (synth.resonance, 0.15);
    EXPECT_EQ (synth.attackSeconds, 0.01);
    EXPECT_EQ (synth.decaySeconds, 0.25);
    EXPECT_EQ (synth.sustainLevel, 0.7);
    EXPECT_EQ (synth.releaseSeconds, 0.4);
    EXPECT_EQ (synth.lfoTarget, toInt (LfoTarget::pitch));
    EXPECT_EQ (synth.lfoRateHz, 5.0);
    EXPECT_EQ (synth.lfoDepth, 0.0);
    // The validity table relies on this: if the defaults were invalid, a case with one bad field
    // would prove nothing about that field.
    EXPECT_TRUE (synth.isValid());

    const auto& sampler = track.sampler;
    EXPECT_EQ (sampler.startRatio, 0.0);
    EXPECT_EQ (sampler.endRatio, 1.0);
    EXPECT_EQ (sampler.mode, toInt (SamplerMode::oneShot));
    EXPECT_EQ (sampler.attackSeconds, 0.0);
    EXPECT_EQ (sampler.releaseSeconds, 0.0);
    EXPECT_TRUE (sampler.isValid());

    // The loop checks however many voices and steps the groovebox has, so their number is not
    // fixed here.
    for (const auto& voice : track.groovebox.voices)
    {
        for (auto step : voice.steps)
            EXPECT_EQ (step, 0);
        EXPECT_EQ (voice.volumeDb, 0.0);
        EXPECT_EQ (voice.variant, 0);
    }
    EXPECT_EQ (track.groovebox.syncMode, toInt (GrooveboxSyncMode::project));
    EXPECT_EQ (track.groovebox.standaloneTempo, 120.0);
}

TEST (RecordDefaults, AuxiliaryReturnGroupAndMarker)
{
    const AuxTrack aux;
    EXPECT_EQ (aux.effect, toInt (AuxEffect::none));
    EXPECT_TRUE (aux.effectEnabled);
    EXPECT_EQ (aux.delayTimingMode, toInt (DelayTimingMode::synchronised));
    EXPECT_EQ (aux.delayNoteDivision, toInt (DelayNoteDivision::eighth));
    EXPECT_EQ (aux.delayLengthMs, 375);
    EXPECT_EQ (aux.delayFeedbackPercent, 0.0);
    // Matches delayFeedbackPercentToDb, which gives -100 dB for 0 %; the two default fields
    // describe the same feedback.
    EXPECT_EQ (aux.delayFeedbackDb, -100.0);
    EXPECT_FALSE (aux.delayPingPong);
    EXPECT_EQ (aux.reverbFamily, toInt (ReverbFamily::room));
    EXPECT_EQ (aux.reverbPreDelayMs, 25.0);
    EXPECT_EQ (aux.reverbDecaySeconds, 1.8);
    EXPECT_EQ (aux.reverbRoomSize, 0.65);
    EXPECT_EQ (aux.reverbDamping, 0.45);
    EXPECT_EQ (aux.chorusDepthMs, 8.0);
    EXPECT_EQ (aux.chorusSpeedHz, 0.8);
    EXPECT_EQ (aux.chorusWidth, 0.8);
    EXPECT_EQ (aux.volumeDb, 0.0);
    EXPECT_FALSE (aux.muted);

    const GroupTrack group;
    EXPECT_EQ (group.volumeDb, 0.0);
    EXPECT_FALSE (group.muted || group.eqEnabled || group.compressorEnabled);

    const Marker marker;
    EXPECT_EQ (marker.timeSeconds, 0.0);
}

//==============================================================================
TEST (InstrumentStateValidity, SynthStateTable)
{
    struct Case { const char* name; std::function<void (SynthState&)> change; bool valid; };
    // The refused rows spoil one field each, so a failure points at that field's check. The two
    // bounds rows put the listed fields at their limits together and must pass, which shows that
    // the limits are inclusive: a cutoff of 20 is valid while 19.9 is not, and a sustain of 1 is
    // valid while 1.0001 is not. NaN has its own row because it compares false with any bound and
    // can slip through a plain range check.
    const std::vector<Case> cases {
        { "octave 2",             [] (auto& s) { s.octave = 2; }, false },
        { "octave -2",            [] (auto& s) { s.octave = -2; }, false },
        { "cutoff 19.9",          [] (auto& s) { s.cutoffHz = 19.9; }, false },
        { "release 0.005",        [] (auto& s) { s.releaseSeconds = 0.005; }, false },
        { "level +1 dB",          [] (auto& s) { s.masterLevelDb = 1.0; }, false },
        { "waveform 4",           [] (auto& s) { s.waveform = 4; }, false },
        { "lfo target 3",         [] (auto& s) { s.lfoTarget = 3; }, false },
        { "NaN resonance",        [] (auto& s) { s.resonance = notANumber; }, false },
        { "infinite depth",       [] (auto& s) { s.lfoDepth = infinity; }, false },
        { "sustain above 1",      [] (auto& s) { s.sustainLevel = 1.0001; }, false },
        { "lower bounds",         [] (auto& s) { s.waveform = 0; s.cutoffHz = 20; s.resonance = 0; s.attackSeconds = 0.001;
                                                 s.releaseSeconds = 0.01; s.masterLevelDb = -60; s.octave = -1;
                                                 s.decaySeconds = 0.001; s.sustainLevel = 0; s.lfoTarget = 0;
                                                 s.lfoRateHz = 0.1; s.lfoDepth = 0; }, true },
        { "upper bounds",         [] (auto& s) { s.waveform = 3; s.cutoffHz = 20000; s.resonance = 1; s.attackSeconds = 5;
                                                 s.releaseSeconds = 10; s.masterLevelDb = 0; s.octave = 1;
                                                 s.decaySeconds = 5; s.sustainLevel = 1; s.lfoTarget = 2;
                                                 s.lfoRateHz = 20; s.lfoDepth = 1; }, true },
    };

    for (const auto& c : cases)
    {
        // A fresh state for each case keeps one change from leaking into the next.
        SynthState state;
        c.change (state);
        EXPECT_EQ (state.isValid(), c.valid) << c.name;
    }
}

TEST (InstrumentStateValidity, SamplerStateTable)
{
    struct Case { const char* name; std::function<void (SamplerState&)> change; bool valid; };
    // The window needs a minimum width as well as the right order: 0.3 to 0.305 is refused, 0.3 to
    // 0.31 is accepted. Attack is accepted at 1.0 and refused at 1.1, while a release of 2.0 still
    // passes, so the two times have different upper limits.
    const std::vector<Case> cases {
        { "window 0.3-0.305", [] (auto& s) { s.startRatio = 0.3; s.endRatio = 0.305; }, false },
        { "window 0.3-0.31",  [] (auto& s) { s.startRatio = 0.3; s.endRatio = 0.31; }, true },
        { "reversed window",  [] (auto& s) { s.startRatio = 0.8; s.endRatio = 0.2; }, false },
        { "end above 1",      [] (auto& s) { s.endRatio = 1.01; }, false },
        { "NaN start",        [] (auto& s) { s.startRatio = notANumber; }, false },
        { "transpose 13",     [] (auto& s) { s.transposeSemitones = 13; }, false },
        { "transpose -12",    [] (auto& s) { s.transposeSemitones = -12; }, true },
        { "mode 3",           [] (auto& s) { s.mode = 3; }, false },
        { "attack 1",         [] (auto& s) { s.attackSeconds = 1.0; }, true },
        { "attack 1.1",       [] (auto& s) { s.attackSeconds = 1.1; }, false },
        { "release 2",        [] (auto& s) { s.releaseSeconds = 2.0; }, true },
        { "release infinity",      [] (auto& s) { s.releaseSeconds = infinity; }, false },
    };

    for (const auto& c : cases)
    {
        SamplerState state;
        c.change (state);
        EXPECT_EQ (state.isValid(), c.valid) << c.name;
    }
}

TEST (InstrumentStateValidity, EqualityIsWithinOneNanoPerDouble)
{
    // The tolerance is an absolute difference, not a share of the value. At a cutoff of 12000,
    // 5.0e-10 still counts as equal, but the second step brings the total to 2.5e-9 and breaks
    // equality.
    SynthState a, b;
    b.cutoffHz += 5.0e-10;
    EXPECT_TRUE (a == b);
    b.cutoffHz += 2.0e-9;
    EXPECT_FALSE (a == b);
    // Integers and flags have no tolerance, so one octave is enough to differ.
    SynthState c;
    c.octave = 1;
    EXPECT_FALSE (a == c);

    SamplerState s, t;
    t.endRatio -= 5.0e-10;
    EXPECT_TRUE (s == t);
    t.reverse = true;
    EXPECT_FALSE (s == t);
    SamplerState u;
    // The same absolute tolerance applies next to zero: 2.0e-9 against 0.0 is already a
    // difference.
    u.releaseSeconds = 2.0e-9;
    EXPECT_FALSE (s == u);
}

//==============================================================================
TEST (LevelConversionsTest, FeedbackPercentToDb)
{
    // Zero has no finite logarithm and negative or NaN input no usable one, so these all give the
    // floor of -100 dB.
    EXPECT_EQ (delayFeedbackPercentToDb (0.0), -100.0);
    EXPECT_EQ (delayFeedbackPercentToDb (-5.0), -100.0);
    EXPECT_EQ (delayFeedbackPercentToDb (notANumber), -100.0);
    // The result is 20 * log10 (percent / 100), so 50 % gives 20 * log10 (0.5), about -6.0206 dB.
    EXPECT_NEAR (delayFeedbackPercentToDb (50.0), -6.0206, 1.0e-4);
    EXPECT_EQ (delayFeedbackPercentToDb (100.0), 0.0);
    // 1e-6 % is -160 dB: never below the floor.
    EXPECT_EQ (delayFeedbackPercentToDb (1.0e-6), -100.0);
}

TEST (LevelConversionsTest, FeedbackDbToPercent)
{
    // The result is capped at 92 %, although 0 dB would be 100 %. The conversion is therefore not
    // an exact inverse at the top: 100 % becomes 0 dB and comes back as 92 %.
    EXPECT_EQ (delayFeedbackDbToPercent (3.0), 92.0);
    EXPECT_EQ (delayFeedbackDbToPercent (0.0), 92.0);
    EXPECT_EQ (delayFeedbackDbToPercent (infinity), 92.0);
    // Levels below -30 dB give the same result as -30 dB, 100 * 10^(-30 / 20) or about 3.1623 %.
    // So 0 % does not survive a round trip either: it becomes -100 dB and returns as 3.1623 %.
    EXPECT_NEAR (delayFeedbackDbToPercent (-30.0), 3.1623, 1.0e-4);
    EXPECT_NEAR (delayFeedbackDbToPercent (-40.0), 3.1623, 1.0e-4);
    EXPECT_NEAR (delayFeedbackDbToPercent (-100.0), 3.1623, 1.0e-4);
    EXPECT_NEAR (delayFeedbackDbToPercent (-6.0206), 50.0, 1.0e-3);
    // NaN gives 0 %, below the smallest value that a real level can produce.
    EXPECT_EQ (delayFeedbackDbToPercent (notANumber), 0.0);
}

TEST (LevelConversionsTest, SendLevelClamp)
{
    struct Case { double in, out; };
    // Levels just above the floor snap down to it: -59.9 becomes -60, while -59.8 is kept.
    // Anything above 0 dB, infinity included, becomes 0.
    const Case cases[] = { { -59.95, -60.0 }, { -75.0, -60.0 }, { -59.9, -60.0 }, { -59.8, -59.8 },
                           { 4.0, 0.0 }, { 0.0, 0.0 }, { -12.5, -12.5 }, { -infinity, -60.0 }, { infinity, 0.0 } };

    for (const auto& c : cases)
        EXPECT_EQ (clampSendLevelDb (c.in), c.out) << c.in;
}

//==============================================================================
TEST (JunctionTest, SpansCollideOnlyBeyondAMicrosecond)
{
    // The arguments are start and length of one span, then start and length of the other. Here 1
    // to 2 meets 2 to 3, and sharing an end point is no collision.
    EXPECT_FALSE (spansCollide (1.0, 1.0, 2.0, 1.0));              // touching
    EXPECT_FALSE (spansCollide (1.0, 1.0 + 0.9e-6, 2.0, 1.0));     // overlap within tolerance
    EXPECT_TRUE (spansCollide (1.0, 1.0 + 2.0e-6, 2.0, 1.0));
    EXPECT_TRUE (spansCollide (0.5, 3.0, 1.0, 1.0));               // containing
    // The first span lies wholly after the second, so the check must hold for either order.
    EXPECT_FALSE (spansCollide (3.0, 1.0, 1.0, 1.0));
}

TEST (JunctionTest, FindJunctionTrackNeedsAdjacentMeetingClips)
{
    struct Case { const char* name; double rightStart; bool junction; };
    // The left clip ends at 2.0, so rightStart sets the gap or overlap. A difference of 2 ms
    // counts as a junction in both directions, although 2.002 and 1.998 are not exact in binary.
    const Case cases[] = {
        { "gap 0.0015",     2.0015, true },
        { "gap 0.002",      2.002, true },
        { "overlap 0.002",  1.998, true },
        { "gap 0.0025",     2.0025, false },
        { "gap 0.003",      2.003, false },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        // The clips go on the second track while the first stays empty, so the search has to go
        // past a track without a match.
        model.tracks.resize (2);
        model.tracks[1].id = "t2";
        model.tracks[1].clips = { clipAt ("L", 0.0, 2.0, 0.0, 5.0), clipAt ("R", c.rightStart, 1.0, 1.0, 5.0) };

        const auto* track = model.findJunctionTrack ("L", "R");
        EXPECT_EQ (track != nullptr, c.junction) << c.name;
        // EXPECT_EQ does not end the test, so the pointer is checked again before it is used.
        if (track != nullptr)
        {
            EXPECT_EQ (track->id, "t2") << c.name;
        }
        // The order of the ids matters: the left clip must be named first, even when the two clips
        // meet.
        EXPECT_EQ (model.findJunctionTrack ("R", "L"), nullptr) << c.name;
    }

    ProjectModel model;
    model.tracks.resize (1);
    model.tracks[0].clips = { clipAt ("A", 0.0, 1.0), clipAt ("B", 1.0, 1.0), clipAt ("C", 2.0, 1.0) };
    EXPECT_NE (model.findJunctionTrack ("B", "C"), nullptr);
    EXPECT_EQ (model.findJunctionTrack ("A", "C"), nullptr);   // not neighbours
}

TEST (JunctionTest, HandleLimitIsTwiceTheSmallerHandle)
{
    // The left clip uses 2 s of a 3 s source and has 1 s left after it; the right one has 0.3 s
    // before its offset. The smaller handle counts twice, as a crossfade extends to both sides of
    // the junction: 2 * 0.3 = 0.6.
    EXPECT_DOUBLE_EQ (crossfadeHandleLimit (clipAt ("L", 0.0, 2.0, 0.0, 3.0), clipAt ("R", 2.0, 1.0, 0.3, 5.0)), 0.6);
    EXPECT_DOUBLE_EQ (crossfadeHandleLimit (clipAt ("L", 0.0, 2.0, 0.0, 2.5), clipAt ("R", 2.0, 1.0, 3.0, 5.0)), 1.0);
    EXPECT_EQ (crossfadeHandleLimit (clipAt ("L", 0.0, 2.0, 0.0, 2.0), clipAt ("R", 2.0, 1.0, 3.0, 5.0)), 0.0);
    // The left clip reaches to 0.5 + 2.0 = 2.5 s in a 2 s source. Its handle would be negative,
    // and the limit is held at zero.
    EXPECT_EQ (crossfadeHandleLimit (clipAt ("L", 0.0, 2.0, 0.5, 2.0), clipAt ("R", 2.0, 1.0, 3.0, 5.0)), 0.0);
}

TEST (JunctionTest, RemoveDetachedCrossfadesKeepsMeetingPairsInOrder)
{
    AudioTrack track;
    // The gaps are 1 ms from A to B, 0.499 s from B to C, none from C to D and 1.5 ms from D to E.
    // Only the pair B and C is too far apart, and X names no clip, so those two crossfades must
    // go.
    track.clips = { clipAt ("A", 0.0, 1.0), clipAt ("B", 1.001, 1.0), clipAt ("C", 2.5, 1.0),
                    clipAt ("D", 3.5, 1.0), clipAt ("E", 4.5015, 1.0) };
    track.crossfades = { { "A", "B", 0.1 }, { "B", "C", 0.1 }, { "C", "D", 0.2 }, { "X", "D", 0.1 },
                         { "D", "E", 0.3 } };

    // The function works like std::remove_if: it moves the crossfades to keep to the front and
    // returns the new end. The caller has to erase the rest.
    track.crossfades.erase (removeDetachedCrossfades (track.crossfades.begin(), track.crossfades.end(), track),
                            track.crossfades.end());

    // This must be an ASSERT, since the lines below index three entries.
    ASSERT_EQ (track.crossfades.size(), 3u);
    EXPECT_EQ (track.crossfades[0].leftClipId, "A");
    EXPECT_EQ (track.crossfades[1].leftClipId, "C");
    EXPECT_EQ (track.crossfades[2].leftClipId, "D");
}

TEST (JunctionTest, RemoveDetachedCrossfadesUsesTheLastClipOfARepeatedId)
{
    AudioTrack track;
    // The first A ends at 1.0, where B starts, and would keep the crossfade. The last A runs from
    // 5.0 to 6.0 and does not meet B, so an empty result shows that the last one was used.
    track.clips = { clipAt ("A", 0.0, 1.0), clipAt ("B", 1.0, 1.0), clipAt ("A", 5.0, 1.0) };
    track.crossfades = { { "A", "B", 0.1 } };

    track.crossfades.erase (removeDetachedCrossfades (track.crossfades.begin(), track.crossfades.end(), track),
                            track.crossfades.end());
    EXPECT_TRUE (track.crossfades.empty());
}
