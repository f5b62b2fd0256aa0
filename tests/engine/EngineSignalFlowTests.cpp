/*
 * Plays small edits and compares output samples with values worked out by hand. The sources are
 * mostly constant-level files, so that one sample shows the gain of the whole path; ramps and
 * sines take over where timing or pitch matters. An edit is usually set up first and then run
 * through an OfflineDriver, which continues where its last run ended, so changes made between two
 * runs are heard while playing. Two tests call the live playback context themselves, block by
 * block.
 */
#include "EngineTestSupport.h"
#include <cmath>

using namespace engine;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

struct SignalFlow : public ::testing::Test
{
    TestEngine te;

    juce::File dc (const juce::String& name, int channels, float value, double seconds = 2.0)
    {
        return writeDc (te.folder.getChildFile (name), channels, rate, seconds, value);
    }

    static float at (const juce::AudioBuffer<float>& b, int ch, double seconds)
    {
        return b.getSample (ch, (int) std::lround (seconds * rate));
    }
};

TEST (PanLaw, SineLawValuesAndBalance)
{
    struct Case { float pan; float left; float right; };
    // The gains are the cosine and sine of (pan + 1) * pi / 4, so their squares add up to one. Pan
    // 0.5 gives an angle of 0.375 pi: 0.383 on the left, 0.924 on the right.
    const Case cases[] = {
        { -1.0f, 1.0f, 0.0f },
        { 0.0f, std::sqrt (0.5f), std::sqrt (0.5f) },
        { 1.0f, 0.0f, 1.0f },
        { 0.5f, std::cos (0.375f * juce::MathConstants<float>::pi), std::sin (0.375f * juce::MathConstants<float>::pi) },
        { 7.0f, 0.0f, 1.0f }, // clamped
    };
    for (auto& c : cases)
    {
        const auto g = panGains (c.pan, VolumeAndPanPlugin::panLawSineMinus3dB);
        EXPECT_NEAR (g.left, c.left, 1.0e-6) << c.pan;
        EXPECT_NEAR (g.right, c.right, 1.0e-6) << c.pan;
    }
    EXPECT_NEAR (juce::Decibels::gainToDecibels (panGains (0.0f, 2).left), -3.0103f, 1.0e-3);
    // By the decibel formula -100 dB would be a gain of 0.00001, but from there down it must be
    // exactly zero. Other tests use -100 dB as a fully closed fader.
    EXPECT_EQ (volumeDbToGain (-100.0f), 0.0f);
    EXPECT_EQ (volumeDbToGain (-150.0f), 0.0f);
    EXPECT_NEAR (volumeDbToGain (-6.0206f), 0.5f, 1.0e-4);
}

TEST_F (SignalFlow, MonoTrackBecomesStereoAtTheFaderWithTheSineLaw)
{
    struct Case { float pan; float volumeDb; };
    // For pan -0.5 and -6.0206 dB, the sine law gives 0.924 and 0.383 and the fader 0.5, so 0.5 at
    // the source becomes 0.231 on the left and 0.096 on the right. The expected values use
    // panGains() itself; the law is checked in the test above.
    for (auto c : { Case { 0.0f, 0.0f }, Case { -0.5f, -6.0206f }, Case { 1.0f, 0.0f } })
    {
        auto edit = te.makeEdit (1);
        auto* t = edit->getAudioTrack (0);
        ASSERT_NE (t->insertWaveClip ("m", dc ("mono.wav", 1, 0.5f), { 0.0, 1.0, 0.0 }), nullptr);
        t->getVolumePlugin()->setPanLaw (VolumeAndPanPlugin::panLawSineMinus3dB);
        t->getVolumePlugin()->setPan (c.pan);
        t->getVolumePlugin()->setVolumeDb (c.volumeDb);

        OfflineDriver d (*edit);
        auto out = d.run (4800);
        const auto g = panGains (c.pan, 2);
        const auto v = volumeDbToGain (c.volumeDb);
        EXPECT_NEAR (at (out, 0, 0.05), 0.5f * g.left * v, 1.0e-5) << c.pan;
        EXPECT_NEAR (at (out, 1, 0.05), 0.5f * g.right * v, 1.0e-5) << c.pan;
    }
}

TEST_F (SignalFlow, StereoTrackPanActsAsBalance)
{
    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    // Unequal channels show that each side is only scaled and not mixed into the other: the left
    // gives 0.5 * 0.383 = 0.191 and the right 0.25 * 0.924 = 0.231.
    auto file = writeWav (te.folder.getChildFile ("st.wav"), 2, rate, 48000, [] (int c, int) { return c == 0 ? 0.5f : 0.25f; });
    ASSERT_NE (t->insertWaveClip ("s", file, { 0.0, 1.0, 0.0 }), nullptr);
    t->getVolumePlugin()->setPanLaw (VolumeAndPanPlugin::panLawSineMinus3dB);
    t->getVolumePlugin()->setPan (0.5f);

    OfflineDriver d (*edit);
    auto out = d.run (4800);
    const auto g = panGains (0.5f, 2);
    EXPECT_NEAR (at (out, 0, 0.05), 0.5f * g.left, 1.0e-5);
    EXPECT_NEAR (at (out, 1, 0.05), 0.25f * g.right, 1.0e-5);
}

// Three source tracks with distinct levels (1/8, 1/4, 1/2), the first two through a group:
// the sum at the master says exactly which tracks are heard. Faders, the group and the master
// are at their defaults, which must be neutral (unity at centre).
TEST_F (SignalFlow, MuteAndSoloMatrix)
{
    struct Case
    {
        const char* name;
        std::array<bool, 4> mute;  // a, b, c, group
        std::array<bool, 4> solo;
        float expected;
    };
    // Mute beats solo, and a track is heard only if its whole route to the master is open. Soloing
    // a leaves the unsoloed group passing a but not b, hence 0.125; soloing the group lets its
    // feeders a and b through, 0.125 + 0.25 = 0.375, and shuts out c. Soloing a with the group
    // muted gives silence, as a has no other way out.
    const Case cases[] = {
        { "nothing", {}, {}, 0.875f },
        { "mute b", { false, true, false, false }, {}, 0.625f },
        { "solo a", {}, { true, false, false, false }, 0.125f },
        { "solo a and c", {}, { true, false, true, false }, 0.625f },
        { "solo group", {}, { false, false, false, true }, 0.375f },
        { "solo group, mute a", { true, false, false, false }, { false, false, false, true }, 0.25f },
        { "mute group", { false, false, false, true }, {}, 0.5f },
        { "solo c, mute c", { false, false, true, false }, { false, false, true, false }, 0.0f },
        { "solo a, mute group", { false, false, false, true }, { true, false, false, false }, 0.0f },
    };

    const float levels[] = { 0.125f, 0.25f, 0.5f };
    for (auto& c : cases)
    {
        auto edit = te.makeEdit (4);
        for (int i = 0; i < 3; ++i)
        {
            auto* t = edit->getAudioTrack (i);
            ASSERT_NE (t->insertWaveClip ("c", dc ("dc" + juce::String (i) + ".wav", 1, levels[i]), { 0.0, 1.0, 0.0 }), nullptr);
            if (i < 2)
                t->setOutputToTrack (*edit->getAudioTrack (3));
        }
        for (int i = 0; i < 4; ++i)
        {
            edit->getAudioTrack (i)->setMute (c.mute[(size_t) i]);
            edit->getAudioTrack (i)->setSolo (c.solo[(size_t) i]);
        }

        OfflineDriver d (*edit);
        auto out = d.run (4800);
        EXPECT_NEAR (at (out, 0, 0.05), c.expected, 1.0e-5) << c.name;
        EXPECT_NEAR (at (out, 1, 0.05), c.expected, 1.0e-5) << c.name;
    }
}

// Mute and solo change a playing track's level over a few milliseconds, never in one step.
TEST_F (SignalFlow, MuteAndSoloFadeInsteadOfCutting)
{
    struct Case
    {
        const char* name;
        std::function<void (Edit&)> before, change;
        float from, to;
    };
    const Case cases[] = {
        { "mute", {}, [] (Edit& e) { e.getAudioTrack (0)->setMute (true); }, 0.5f, 0.0f },
        { "unmute", [] (Edit& e) { e.getAudioTrack (0)->setMute (true); },
          [] (Edit& e) { e.getAudioTrack (0)->setMute (false); }, 0.0f, 0.5f },
        { "another track soloed", {}, [] (Edit& e) { e.getAudioTrack (1)->setSolo (true); }, 0.5f, 0.0f },
    };

    for (auto& c : cases)
    {
        auto edit = te.makeEdit (2);
        ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("c", dc ("dc.wav", 1, 0.5f), { 0.0, 2.0, 0.0 }), nullptr);
        if (c.before)
            c.before (*edit);
        OfflineDriver d (*edit, rate, 480);
        d.run (4800);
        c.change (*edit);
        const auto out = d.run (4800);

        const float step = std::abs (out.getSample (0, 0) - c.from);
        EXPECT_LT (step, 0.05f) << c.name << ": no step at the change";
        EXPECT_NEAR (out.getSample (0, 480 + 100), c.to, 1.0e-6) << c.name << ": done within 10 ms";
        // With less than 0.01 per sample, a change of 0.5 needs more than 45 samples, about 1 ms,
        // even after the 0.05 allowed at the start. The loop covers the first 10 ms.
        for (int i = 1; i < 480; ++i)
            ASSERT_LT (std::abs (out.getSample (0, i) - out.getSample (0, i - 1)), 0.01f) << c.name << " at " << i;
    }
}

// Track 0 at 0.5 with its fader at -6 dB (x 0.5), a send to bus 0; track 1 is the return.
TEST_F (SignalFlow, AuxSendsPreAndPostFaderAndTheirMutes)
{
    struct Case { const char* name; bool preFader; bool sendMuted; bool trackMuted; float sendDb; float expected; };
    // Each expected value is the direct sound, 0.5 * 0.5 = 0.25, plus what comes back from the
    // return. Ahead of the fader the send takes the full 0.5, after it 0.25, and its own gain of
    // -6 dB halves that to 0.125. Muting the track silences even a pre-fader send, while muting
    // the send leaves the direct sound.
    const Case cases[] = {
        { "pre", true, false, false, 0.0f, 0.25f + 0.5f },
        { "post", false, false, false, 0.0f, 0.25f + 0.25f },
        { "post -6 dB", false, false, false, -6.0206f, 0.25f + 0.125f },
        { "send muted", true, true, false, 0.0f, 0.25f },
        { "track muted", true, false, true, 0.0f, 0.0f },
    };

    for (auto& c : cases)
    {
        auto edit = te.makeEdit (2);
        auto* source = edit->getAudioTrack (0);
        ASSERT_NE (source->insertWaveClip ("c", dc ("dc.wav", 1, 0.5f), { 0.0, 1.0, 0.0 }), nullptr);
        source->getVolumePlugin()->setVolumeDb (-6.0206f);
        source->setMute (c.trackMuted);

        auto sendPtr = edit->getPluginCache().createNewPlugin ("auxsend");
        auto* send = dynamic_cast<AuxSendPlugin*> (sendPtr.get());
        ASSERT_NE (send, nullptr);
        // The send and the return must carry the same bus number to be paired; bus 3 is set on
        // both here.
        send->setBusNumber (3);
        send->setGainDb (c.sendDb);
        send->setMute (c.sendMuted);
        auto& list = source->getPluginList();
        // Inserting at the fader's own index pushes the fader back and puts the send before it; -1
        // puts the send at the end of the list, behind the fader.
        list.insertPlugin (sendPtr, c.preFader ? list.indexOf (source->getVolumePlugin()) : -1);

        auto ret = edit->getPluginCache().createNewPlugin ("auxreturn");
        dynamic_cast<AuxReturnPlugin*> (ret.get())->setBusNumber (3);
        edit->getAudioTrack (1)->getPluginList().insertPlugin (ret, 0);
        EXPECT_EQ (source->getAuxSendPlugin (3), send);

        OfflineDriver d (*edit);
        auto out = d.run (4800);
        EXPECT_NEAR (at (out, 0, 0.05), c.expected, 1.0e-4) << c.name;
    }
}

TEST_F (SignalFlow, MovingASendAcrossTheFaderWhilePlayingTakesEffectWithoutStopping)
{
    auto edit = te.makeEdit (2);
    auto* source = edit->getAudioTrack (0);
    ASSERT_NE (source->insertWaveClip ("c", dc ("dc.wav", 1, 0.5f), { 0.0, 2.0, 0.0 }), nullptr);
    source->getVolumePlugin()->setVolumeDb (-6.0206f);
    auto send = edit->getPluginCache().createNewPlugin ("auxsend");
    source->getPluginList().insertPlugin (send, 0);
    edit->getAudioTrack (1)->getPluginList().insertPlugin (edit->getPluginCache().createNewPlugin ("auxreturn"), 0);

    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 512);
    auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
            callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); });
        return block.getSample (0, 511);
    };

    // Direct 0.25 plus 0.5 from the send ahead of the fader. Once the send has moved to the end of
    // the list it takes 0.25, which makes the 0.5 expected below.
    EXPECT_NEAR (runBlocks (10), 0.75f, 1.0e-4);
    const auto before = transport.getPosition();
    source->getPluginList().movePlugin (0, source->getPluginList().size() - 1);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_EQ (transport.getCurrentPlaybackContext(), context);
    EXPECT_NEAR (runBlocks (10), 0.5f, 1.0e-4);
    // The position must advance by the ten blocks and nothing else, so the move neither paused nor
    // repeated playback. The rate is asked of the transport because this test sets none.
    EXPECT_NEAR (transport.getPosition() - before, 10 * 512 / transport.getPlaybackSampleRate(), 1.0e-9);
}

// Track 1 sends (pre-fader, its fader shut) to bus 0, returned on track 2; track 0 returns
// bus 1 and so plays before the sender. Moving the send to bus 1 while playing must not lose
// its signal in the blocks before the graph is reordered for the new bus.
TEST_F (SignalFlow, ChangingASendsBusWhilePlayingNeverDropsItsSignal)
{
    auto edit = te.makeEdit (3);
    auto* source = edit->getAudioTrack (1);
    ASSERT_NE (source->insertWaveClip ("c", dc ("dc.wav", 1, 0.5f), { 0.0, 2.0, 0.0 }), nullptr);
    source->getVolumePlugin()->setVolumeDb (-100.0f);
    auto sendPtr = edit->getPluginCache().createNewPlugin ("auxsend");
    auto* send = dynamic_cast<AuxSendPlugin*> (sendPtr.get());
    source->getPluginList().insertPlugin (sendPtr, 0);
    // Bus 0 returns on track 2, after the sender, and bus 1 on track 0, before it. With the
    // sender's fader shut, the output is what the returns deliver: 0.5 from one, 0 if the signal
    // is lost, 1.0 if both played it.
    for (int bus : { 0, 1 })
    {
        auto ret = edit->getPluginCache().createNewPlugin ("auxreturn");
        dynamic_cast<AuxReturnPlugin*> (ret.get())->setBusNumber (bus);
        edit->getAudioTrack (bus == 0 ? 2 : 0)->getPluginList().insertPlugin (ret, 0);
    }

    auto& transport = edit->getTransport();
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 512);
    auto runBlock = [&]
    {
        callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); });
        return block.getSample (0, 511);
    };

    EXPECT_NEAR (runBlock(), 0.5f, 1.0e-4);
    // The pending updates are left undispatched for one block, so the next block runs with the new
    // bus number but the old track order.
    send->setBusNumber (1);
    EXPECT_NEAR (runBlock(), 0.5f, 1.0e-4) << "before the graph follows the new bus";
    transport.dispatchPendingUpdates();
    EXPECT_NEAR (runBlock(), 0.5f, 1.0e-4) << "after";
}

TEST_F (SignalFlow, FadesGainOffsetAndOverlaps)
{
    // A ramp: sample i of the file holds i / 48000, so the output tells which source sample played.
    auto ramp = writeWav (te.folder.getChildFile ("ramp.wav"), 1, rate, 96000, [] (int, int i) { return (float) i / 96000.0f; });

    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    // The clip starts 0.25 s into the file, so output time t plays file time t - 0.25, and file
    // sample i holds i / 96000. At 1.0 s that is sample 36000, a value of 0.375.
    auto* clip = t->insertWaveClip ("r", ramp, { 0.5, 1.5, 0.25 });
    ASSERT_NE (clip, nullptr);

    {
        OfflineDriver d (*edit);
        auto out = d.run (96000);
        EXPECT_EQ (at (out, 0, 0.49), 0.0f);
        EXPECT_NEAR (at (out, 0, 0.5), 12000.0f / 96000.0f, 1.0e-6); // offset 0.25 s = source sample 12000
        EXPECT_NEAR (at (out, 0, 1.0), 36000.0f / 96000.0f, 1.0e-6);
        EXPECT_EQ (out.getSample (0, 72000), 0.0f); // clip ends at 1.5 s
        EXPECT_NE (out.getSample (0, 71999), 0.0f);
    }

    clip->setFadeIn (0.2);
    clip->setFadeOut (0.1);
    clip->setGainDB (-6.0206f);
    {
        OfflineDriver d (*edit);
        auto out = d.run (96000);
        // The sample expected at output time t, before gain and fades. At 0.6 s it is 0.35 * 0.5 =
        // 0.175; the clip gain halves it and the fade-in, 0.1 s into its 0.2 s, halves it again to
        // 0.044.
        const auto ramped = [] (double t) { return (float) ((t - 0.5 + 0.25) * 48000.0 / 96000.0); };
        EXPECT_NEAR (at (out, 0, 0.6), ramped (0.6) * 0.5f * 0.5f, 1.0e-5);  // half-way through the fade-in
        EXPECT_NEAR (at (out, 0, 1.0), ramped (1.0) * 0.5f, 1.0e-5);
        EXPECT_NEAR (at (out, 0, 1.45), ramped (1.45) * 0.5f * 0.5f, 1.0e-5); // half-way through the fade-out
    }

    // Two overlapping clips on one track are summed.
    auto edit2 = te.makeEdit (1);
    auto quarter = writeDc (te.folder.getChildFile ("q.wav"), 1, rate, 2.0, 0.25f);
    ASSERT_NE (edit2->getAudioTrack (0)->insertWaveClip ("a", quarter, { 0.0, 1.0, 0.0 }), nullptr);
    ASSERT_NE (edit2->getAudioTrack (0)->insertWaveClip ("b", quarter, { 0.5, 1.5, 0.0 }), nullptr);
    OfflineDriver d2 (*edit2);
    auto out2 = d2.run (96000);
    EXPECT_NEAR (at (out2, 0, 0.25), 0.25f, 1.0e-6);
    EXPECT_NEAR (at (out2, 0, 0.75), 0.5f, 1.0e-6);
    EXPECT_NEAR (at (out2, 0, 1.25), 0.25f, 1.0e-6);
    EXPECT_NEAR (edit2->getLength(), 1.5, 1.0e-12);
}

TEST_F (SignalFlow, MutedClipsAreSilentAndFaderMovesAreSmoothed)
{
    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    auto* clip = t->insertWaveClip ("c", dc ("dc.wav", 1, 0.5f), { 0.0, 2.0, 0.0 });
    ASSERT_NE (clip, nullptr);

    OfflineDriver d (*edit);
    EXPECT_NEAR (d.run (512).getSample (0, 511), 0.5f, 1.0e-6);
    t->getVolumePlugin()->setVolumeDb (-100.0f);
    auto ramp = d.run (512);
    float largestStep = 0.0f;
    for (int i = 1; i < 512; ++i)
        largestStep = juce::jmax (largestStep, std::abs (ramp.getSample (0, i) - ramp.getSample (0, i - 1)));
    EXPECT_GT (ramp.getSample (0, 0), 0.45f);   // no jump at the block start
    EXPECT_LT (largestStep, 0.01f);
    EXPECT_EQ (ramp.getSample (0, 511), 0.0f);  // silent within a few milliseconds

    t->getVolumePlugin()->setVolumeDb (0.0f);
    d.run (512);
    // A muted clip has to be silent from the first sample of the next run, with no ramp allowed,
    // unlike the fader above.
    clip->setMuted (true);
    EXPECT_EQ (d.run (512).getMagnitude (0, 512), 0.0f);
    clip->setMuted (false);
    EXPECT_NEAR (d.run (512).getSample (0, 100), 0.5f, 1.0e-6);
}

TEST_F (SignalFlow, AiffAndIntegerWavSourcesPlayTheirSamples)
{
    // A sawtooth of 100 samples per period, with opposite signs and different levels on the two
    // channels, so swapped channels would be noticed.
    auto content = [] (int c, int i) { return (c == 0 ? 0.25f : -0.5f) * (float) ((i % 100) - 50) / 50.0f; };
    juce::AudioBuffer<float> source (2, 4800);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            source.setSample (c, i, content (c, i));

    auto aiff = te.folder.getChildFile ("src.aiff");
    {
        // The writer completes the file when it is destroyed, so it must go out of scope before
        // the clip opens the file. It also takes over the released stream.
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (aiff.createOutputStream().release(), rate, 2, 24, {}, 0));
        ASSERT_NE (w, nullptr);
        w->writeFromAudioSampleBuffer (source, 0, 4800);
    }
    auto wav16 = writeWav (te.folder.getChildFile ("src16.wav"), 2, rate, 4800, content, 16);

    for (auto& file : { aiff, wav16 })
    {
        auto edit = te.makeEdit (1);
        ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("c", file, { 0.0, 0.1, 0.0 }), nullptr) << file.getFileName();
        OfflineDriver d (*edit);
        auto out = d.run (4800);
        // Steps of 13 share no factor with the period of 100, so every point of the waveform is
        // tested. The tolerance of 0.0001 leaves room for 16-bit steps of about 0.00003.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; i += 13)
                ASSERT_NEAR (out.getSample (c, i), source.getSample (c, i), 1.0e-4) << file.getFileName() << " " << i;
    }
}

TEST_F (SignalFlow, A441FileAt48kPlaysAtTheRightSpeedAndPitch)
{
    const double fileRate = 44100.0;
    // At 44100 Hz one period is 100 samples. Played without conversion at 48 kHz it would sound at
    // 480 Hz and give about 432 crossings in 0.9 s, well away from the 397 expected.
    auto sine = writeWav (te.folder.getChildFile ("sine441.wav"), 1, fileRate, 44100,
                          [&] (int, int i) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / fileRate); });
    auto edit = te.makeEdit (1);
    ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("s", sine, { 0.0, 1.0, 0.0 }), nullptr);

    OfflineDriver d (*edit, rate, 480);
    auto out = d.run (60000);

    // Pitch: rising zero crossings over the middle second's worth of steady signal.
    int crossings = 0;
    const int from = 2400, to = 45600; // 0.05 s .. 0.95 s = 0.9 s
    for (int i = from + 1; i < to; ++i)
        if (out.getSample (0, i - 1) < 0.0f && out.getSample (0, i) >= 0.0f)
            ++crossings;
    EXPECT_NEAR (crossings, 441.0 * 0.9, 1.0);

    // Speed: one second of file lasts 48000 output samples.
    EXPECT_GT (out.getMagnitude (0, 47000, 900), 0.3f);
    // The file without conversion would end at sample 44100, which the check above rules out; from
    // 48100 on, 100 samples past the clip's end, the output must be exactly zero.
    EXPECT_EQ (out.getMagnitude (0, 48100, 10000), 0.0f);
    EXPECT_NEAR (out.getMagnitude (0, 4800, 40000), 0.5f, 0.01f); // amplitude kept
    EXPECT_NEAR (out.getRMSLevel (0, 4800, 40000), 0.5f * std::sqrt (0.5f), 0.005f);
}
} // namespace
