// Live runs on a JACK server (the test run starts one with its dummy driver). Without a server
// they fail when the run started one, and skip when run on their own.
#include "DeviceTestSupport.h"

using namespace enginetest;

namespace
{
    // Opens the JACK device through JUCE's device manager; false when no server answers.
    bool openJack (engine::Engine& engine, juce::String& why)
    {
        auto& dm = engine.getDeviceManager();
        // Stays null when JUCE lists no JACK type, which is told apart from a server that does not
        // answer.
        juce::AudioIODeviceType* jack = nullptr;
        for (auto* type : dm.deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                jack = type;
        if (jack == nullptr)
        {
            why = "this JUCE build has no JACK support";
            return false;
        }
        // JUCE requires a scan before the device names can be asked for.
        jack->scanForDevices();
        const auto outs = jack->getDeviceNames (false);
        const auto ins = jack->getDeviceNames (true);
        // Only outputs are required; without inputs the device is requested for playback alone.
        if (outs.isEmpty())
        {
            why = "no JACK server answers";
            return false;
        }

        juce::XmlElement xml ("DEVICESETUP");
        xml.setAttribute ("deviceType", "JACK");
        // The default index can be -1 when there is none, so jmax falls back to the first name.
        xml.setAttribute ("audioOutputDeviceName", outs[juce::jmax (0, jack->getDefaultDeviceIndex (false))]);
        if (! ins.isEmpty())
            xml.setAttribute ("audioInputDeviceName", ins[juce::jmax (0, jack->getDefaultDeviceIndex (true))]);
        // This stored setting is the only request for JACK, so it has to be in place before
        // initialise().
        engine.getPropertyStorage().setCustomProperty ("audioDeviceSettings", xml.toString());
        dm.initialise (2, 2);
        // Opening may fail or end on another device type, so both the rate and the type are
        // checked; otherwise the tests could run on different hardware unnoticed.
        if (dm.getSampleRate() <= 0.0 || dm.deviceManager.getCurrentAudioDeviceType() != "JACK")
        {
            why = "the JACK device did not open";
            return false;
        }
        return true;
    }

    // Pairs the real audio backend with a fake MIDI one, so tests can send keys at chosen moments
    // while real JACK callbacks run. The shared state lets a test reach the fake ports after the
    // backend has moved into the engine.
    struct JackEngine : public TestEngine
    {
        JackEngine()
        {
            midi = std::make_shared<FakeMidiBackend::State>();
            midi->inputs = ports ({ { "Keys", "20:0" } });
            // The backends go in before openJack() initialises the device manager.
            engine.setDeviceBackends (std::make_unique<engine::SystemAudioBackend>(), std::make_unique<FakeMidiBackend> (midi));
            available = openJack (engine, whyNot);
        }

        std::shared_ptr<FakeMidiBackend::State> midi;
        bool available = false;
        juce::String whyNot;
    };
}

// A macro, so that a return inside the skip leaves the test itself and not just a helper.
#define SKIP_WITHOUT_JACK(t) \
    if (! (t).available) ZENDREL_SKIP_WITHOUT_JACK ((t).whyNot)

TEST (JackLive, PlayStopSeekAndLoop)
{
    JackEngine t;
    SKIP_WITHOUT_JACK (t);
    auto edit = t.makeEdit (1);
    auto& transport = edit->getTransport();

    transport.play();
    runMessageLoopFor (400);
    EXPECT_GT (transport.getPosition(), 0.2);
    EXPECT_LT (transport.getPosition(), 2.0);

    transport.stop (false, false);
    runMessageLoopFor (20);
    // Read 20 ms after the stop, then compared exactly: once stopped, the position may not creep.
    const auto stoppedAt = transport.getPosition();
    runMessageLoopFor (150);
    EXPECT_EQ (transport.getPosition(), stoppedAt);

    transport.play();
    transport.setPosition (10.0);
    runMessageLoopFor (150);
    EXPECT_GE (transport.getPosition(), 10.0);
    EXPECT_LT (transport.getPosition(), 11.5);

    transport.setLoopRange ({ 1.0, 1.2 });
    transport.looping = true;
    transport.setPosition (1.0);
    runMessageLoopFor (600);
    EXPECT_GE (transport.getPosition(), 1.0);
    EXPECT_LT (transport.getPosition(), 1.2);
    // The loop is 0.2 s long, so 600 ms make about three passes. The looped position wraps within
    // 1.0 to 1.2 while the unlooped one runs on to around 1.6; passing 1.3 proves it went beyond
    // the loop end.
    EXPECT_GT (transport.getUnloopedPosition(), 1.3);
    transport.stop (false, false);
}

TEST (JackLive, AnAuditionNoteSoundsWhileStopped)
{
    JackEngine t;
    SKIP_WITHOUT_JACK (t);
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    track->getPluginList().insertPlugin (engine::Plugin::Ptr (new HoldSynthPlugin ({ *edit, "testHoldSynth", true })), 0);

    engine::LevelMeasurer::Client meter;
    edit->getMasterLevelMeasurer()->addClient (meter);
    // Brings up the playback graph without starting the transport, so the injected note has
    // something to sound through.
    edit->getTransport().ensureContextAllocated();
    runMessageLoopFor (50);
    EXPECT_LT (meter.getAndClearAudioLevel (0).dB, -90.0f);

    track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0);
    runMessageLoopFor (100);
    EXPECT_FALSE (edit->getTransport().isPlaying());
    // Velocity 64 of 127 should arrive as that same gain, about -5.95 dB.
    EXPECT_NEAR (meter.getAndClearAudioLevel (0).dB, juce::Decibels::gainToDecibels (64.0f / 127.0f), 0.1f);
    track->injectLiveMidiMessage (juce::MidiMessage::noteOff (1, 60), 0);
    runMessageLoopFor (50);
    // Discards the peak gathered while the note was still sounding, so the next reading covers
    // only the time after the note-off.
    meter.getAndClearAudioLevel (0);
    runMessageLoopFor (50);
    EXPECT_LT (meter.getAndClearAudioLevel (0).dB, -90.0f);
    // The meter is a local variable, so it is detached before the test returns.
    edit->getMasterLevelMeasurer()->removeClient (meter);
}

TEST (JackLive, RecordedAudioAndMidiTakesBecomeClips)
{
    JackEngine t;
    SKIP_WITHOUT_JACK (t);
    ASSERT_GT (t.engine.getDeviceManager().getNumWaveInDevices(), 0);
    auto edit = t.makeEdit (2);
    auto* audioTrack = edit->getAudioTrack (0);
    auto* midiTrack = edit->getAudioTrack (1);

    auto* wave = t.engine.getDeviceManager().getWaveInDevice (0);
    auto* audioIn = edit->getEditInputDevices().getInputFor (*wave);
    ASSERT_NE (audioIn, nullptr);
    ASSERT_TRUE (audioIn->setTarget (*audioTrack, true).wasOk());
    audioIn->setRecordingEnabled (*audioTrack, true);

    auto keys = t.engine.getDeviceManager().findMidiInputDeviceForID ("midiin:Keys");
    auto* midiIn = edit->getEditInputDevices().getInputFor (*keys);
    ASSERT_NE (midiIn, nullptr);
    ASSERT_TRUE (midiIn->setTarget (*midiTrack, true).wasOk());
    midiIn->setRecordingEnabled (*midiTrack, true);

    auto& transport = edit->getTransport();
    // The clip must later start at exactly 2.0, so any latency compensation may not shift its
    // start.
    transport.setPosition (2.0);
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    // The pauses shape the take: note-on near 0.15 s, note-off near 0.3 s, stop near 0.4 s.
    runMessageLoopFor (150);
    sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100));
    runMessageLoopFor (150);
    sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOff (1, 48));
    runMessageLoopFor (100);
    EXPECT_TRUE (audioIn->isRecording (*audioTrack));
    transport.stop (false, false);
    const auto stoppedAt = transport.getPosition();

    // The audio take may finish after stop() returns, so the clips are examined only once
    // recording is no longer active.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! audioIn->isRecordingActive (*audioTrack); }));
    ASSERT_EQ (audioTrack->getClips().size(), 1);
    const auto audioPos = audioTrack->getClips()[0]->getPosition();
    EXPECT_EQ (audioPos.start, 2.0);
    EXPECT_NEAR (audioPos.end, stoppedAt, 0.05);

    ASSERT_EQ (midiTrack->getClips().size(), 1);
    auto* clip = dynamic_cast<engine::MidiClip*> (midiTrack->getClips()[0].get());
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->getSequence().size(), 1);
    const auto& note = clip->getSequence().getNotes()[0];
    EXPECT_EQ (note.noteNumber, 48);
    const auto& tempo = edit->getTempoSequence();
    // The start is relative to the clip, so 0.15 s and not 2.15 s. At 120 bpm that is 0.3 beats,
    // give or take 0.2 for message loop timing.
    EXPECT_NEAR (note.startBeat, tempo.toBeats (0.15), tempo.toBeats (0.1));
    EXPECT_NEAR (note.lengthBeats, tempo.toBeats (0.15), tempo.toBeats (0.1));
}
