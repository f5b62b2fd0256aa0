// The engine at rest: its threads sleep while nothing is due, and a stopped edit runs no track
// that cannot sound, yet whatever can sound is heard from its first block.
#include "DeviceTestSupport.h"
#include <engine/AuxPlugins.h>
#include <filesystem>
#include <fstream>

using namespace enginetest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The threads of this process with that name, as the kernel lists them.
    std::vector<std::filesystem::path> threadsNamed (const std::string& name)
    {
        std::vector<std::filesystem::path> found;
        for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        {
            std::ifstream comm (task.path() / "comm");
            std::string taskName;
            std::getline (comm, taskName);
            if (taskName == name)
                found.push_back (task.path());
        }
        return found;
    }

    // How many times the kernel switched those threads out: every wake-up of a sleeping thread
    // ends in one.
    long long contextSwitchesOf (const std::string& name)
    {
        long long total = 0;
        for (const auto& task : threadsNamed (name))
        {
            std::ifstream status (task / "status");
            for (std::string line; std::getline (status, line);)
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::stoll (line.substr (line.find (':') + 1));
        }
        return total;
    }

    float peak (const juce::AudioBuffer<float>& b, int start, int end)
    {
        return juce::jmax (b.getMagnitude (0, start, end - start), b.getMagnitude (1, start, end - start));
    }

    // Plays its input back `delaySeconds` later (mono, to both sides) and nothing else: its tail
    // is that long, with silence in between.
    class EchoPlugin : public engine::Plugin
    {
    public:
        EchoPlugin (const engine::PluginCreationInfo& i, double delay) : Plugin (i), delaySeconds (delay) {}

        juce::String getName() const override { return "Echo"; }
        juce::String getPluginType() override { return "testEcho"; }
        void initialise (const engine::PluginInitialisationInfo& info) override
        {
            line.assign ((size_t) std::lround (delaySeconds * info.sampleRate), 0.0f);
            position = 0;
        }
        void deinitialise() override {}
        bool noTail() override { return false; }
        double getTailLength() const override { return delaySeconds; }

        void applyToBuffer (const engine::PluginRenderContext& rc) override
        {
            calls.fetch_add (1);
            auto* buffer = rc.destBuffer;
            if (buffer == nullptr || line.empty())
                return;
            for (int i = rc.bufferStartSample; i < rc.bufferStartSample + rc.bufferNumSamples; ++i)
            {
                const auto in = buffer->getSample (0, i);
                const auto out = std::exchange (line[position], in);
                position = (position + 1) % line.size();
                for (int ch = 0; ch < buffer->getNumChannels(); ++ch)
                    buffer->setSample (ch, i, out);
            }
        }

        std::atomic<int> calls { 0 };

    private:
        const double delaySeconds;
        std::vector<float> line;
        size_t position = 0;
    };

    // An audio track playing 0.25 from 0 s to `clipEnd`, through a counting plugin, with the first
    // audio input as its input; and an instrument track (a counting one) fed by the "Keys" MIDI input.
    struct StoppedEdit
    {
        explicit StoppedEdit (double clipEnd = 10.0)
        {
            auto* audio = edit->getAudioTrack (0);
            audio->insertWaveClip ("dc", writeDc (t.folder.getChildFile ("dc.wav"), 1, rate, clipEnd, 0.25f), { 0.0, clipEnd, 0.0 });
            audio->getPluginList().insertPlugin (engine::Plugin::Ptr (probe), 0);
            EXPECT_TRUE (findInstance (*edit, "In 1")->setTarget (*audio, true).wasOk());

            edit->getAudioTrack (1)->getPluginList().insertPlugin (engine::Plugin::Ptr (instrument), 0);
            EXPECT_TRUE (findInstance (*edit, "Keys")->setTarget (*edit->getAudioTrack (1), true).wasOk());
            edit->getTransport().ensureContextAllocated();
        }

        engine::EditPlaybackContext& context() { return *edit->getTransport().getCurrentPlaybackContext(); }

        // Runs until nothing should run any more, then a while longer; true when, in that while,
        // no track ran, the output stayed silent and the context says the graph rests.
        bool comesToRest()
        {
            t.device().output.setSize (2, 0); // what came before is not looked at again
            t.device().runSeconds (2.5);
            const int probeCalls = probe->calls.load(), instrumentCalls = instrument->calls.load();
            const int from = t.device().output.getNumSamples();
            t.device().runSeconds (0.25);
            return probe->calls.load() == probeCalls && instrument->calls.load() == instrumentCalls
                && peak (t.device().output, from, t.device().output.getNumSamples()) == 0.0f
                && ! context().isGraphRunning();
        }

        LiveTestEngine t;
        std::unique_ptr<engine::Edit> edit = t.makeEdit (2);
        ProbePlugin* probe = new ProbePlugin ({ *edit, "testProbe", true });
        HoldSynthPlugin* instrument = new HoldSynthPlugin ({ *edit, "testHoldSynth", true });
    };
}

//==============================================================================
// With a playback context stopped and nothing queued, the MIDI output thread, the clip
// read-ahead and the recording writer sleep: the kernel switches none of them in.
TEST (EngineAtRest, NoEngineThreadWakesUpWhileNothingIsDue)
{
    StoppedEdit e;
    e.t.device().runSeconds (0.05);   // the device takes the graph; from now on nothing calls
    runMessageLoopFor (100);

    const std::string names[] = { "MIDI output", "Clip read-ahead", "Take writer" };
    std::map<std::string, long long> before;
    for (auto& name : names)
    {
        ASSERT_FALSE (threadsNamed (name).empty()) << name;
        before[name] = contextSwitchesOf (name);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    for (auto& name : names)
        EXPECT_LE (contextSwitchesOf (name) - before[name], 1) << name;
}

// A message the audio thread queues for later wakes the sleeping output thread, which sleeps
// again until it is due and sends it then, not before; an output switched off mid-note sends
// the note-off at once.
TEST (EngineAtRest, AQueuedMidiMessageLeavesAtItsTimeAndNoSooner)
{
    LiveTestEngine t;
    auto output = t.devices().findMidiOutputDeviceByName ("Synth Out");
    ASSERT_NE (output, nullptr);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto switchesBefore = contextSwitchesOf ("MIDI output");

    const auto queuedAt = nowMs();
    const double due[] = { queuedAt + 150.0, queuedAt + 300.0 };
    engine::callInRealtimeContext ([&]
    {
        output->queueMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), due[0]);
        output->queueMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), due[1]);
    });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return t.midi->numSent() >= 2; }, 3000));

    {
        std::lock_guard<std::mutex> l (t.midi->lock);
        for (size_t i = 0; i < 2; ++i)
        {
            const auto late = t.midi->sent[i].timeMs - due[i];
            EXPECT_GE (late, 0.0) << "message " << i << " left before its time";
            EXPECT_LT (late, 100.0) << "message " << i;
        }
    }
    // Asleep but for the two messages (and whatever the kernel preempted it for).
    EXPECT_LE (contextSwitchesOf ("MIDI output") - switchesBefore, 8);

    const auto sentBefore = t.midi->numSent();
    output->setEnabled (false);
    EXPECT_TRUE (t.midi->wasSent (60, false, sentBefore));
    EXPECT_TRUE (t.midi->wasSent (64, false, sentBefore));
}

//==============================================================================
// A stopped edit runs none of its tracks once nothing of it can sound; whatever makes it sound
// again is heard in the very next block.
TEST (StoppedGraph, RunsNoTrackAtRestAndSoundsAtTheFirstBlockOfWhatWakesIt)
{
    struct Case
    {
        const char* name;
        std::function<void (StoppedEdit&)> wake;
    };
    const Case cases[] = {
        { "the transport starts", [] (StoppedEdit& e) { e.edit->getTransport().play(); } },
        { "the audio input is monitored",
          [] (StoppedEdit& e) { e.t.devices().getWaveInDevice (0)->setMonitorMode (engine::InputDevice::MonitorMode::on); } },
        { "an audition note", [] (StoppedEdit& e)
          { e.edit->getAudioTrack (1)->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0); } },
        { "a key played on a monitored keyboard", [] (StoppedEdit& e)
          {
              e.t.devices().findMidiInputDeviceForID ("midiin:Keys")->setMonitorMode (engine::InputDevice::MonitorMode::on);
              sendFromPort (*e.t.midi, "20:0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
          } },
        { "a plugin starts playing on its own", [] (StoppedEdit& e) { e.instrument->ownClock = true; } },
    };

    for (auto& c : cases)
    {
        StoppedEdit e;
        ASSERT_TRUE (e.comesToRest()) << c.name;

        c.wake (e);
        const int from = e.t.device().output.getNumSamples();
        e.t.device().runBlock ([] (int, juce::int64) { return 0.5f; });
        EXPECT_GT (peak (e.t.device().output, from, from + blockSize), 0.1f) << c.name;
        EXPECT_TRUE (e.context().isGraphRunning()) << c.name;
    }
}

// A held note keeps its instrument running, even while nothing of it is heard (the fader is
// down): raising the fader brings the note back. Released, the track comes to rest.
TEST (StoppedGraph, AHeldNoteKeepsItsInstrumentRunning)
{
    StoppedEdit e;
    ASSERT_TRUE (e.comesToRest());
    auto* track = e.edit->getAudioTrack (1);
    track->getVolumePlugin()->setVolumeDb (-100.0f);
    track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    e.t.device().output.setSize (2, 0);
    e.t.device().runSeconds (3.0);

    track->getVolumePlugin()->setVolumeDb (0.0f);
    e.t.device().runSeconds (0.1);
    const int from = e.t.device().output.getNumSamples();
    e.t.device().runBlock();
    EXPECT_GT (peak (e.t.device().output, from, from + blockSize), 0.1f);

    track->injectLiveMidiMessage (juce::MidiMessage::noteOff (1, 60), 0);
    EXPECT_TRUE (e.comesToRest());
}

// After a stop a tail goes on sounding, across the silence before it comes out, until it has
// run out; then its track stops running. Playing again later replays nothing of it.
TEST (StoppedGraph, ATailSoundsAfterAStopThenItsTrackStopsRunning)
{
    struct Case
    {
        const char* name;
        bool onAuxReturn;
    };
    const Case cases[] = { { "on the track itself", false }, { "on an aux return fed by a send", true } };

    for (auto& c : cases)
    {
        // 50 ms of sound, echoed 3 s later (longer than any track runs on without a tail); the
        // transport stops at 100 ms.
        StoppedEdit e (0.05);
        auto* echo = new EchoPlugin ({ *e.edit, "testEcho", true }, 3.0);
        if (c.onAuxReturn)
        {
            e.edit->ensureNumberOfAudioTracks (3);
            auto* send = new engine::AuxSendPlugin ({ *e.edit, engine::AuxSendPlugin::xmlTypeName, true });
            auto* ret = new engine::AuxReturnPlugin ({ *e.edit, engine::AuxReturnPlugin::xmlTypeName, true });
            e.edit->getAudioTrack (0)->getVolumePlugin()->setVolumeDb (-100.0f);
            e.edit->getAudioTrack (0)->getPluginList().insertPlugin (engine::Plugin::Ptr (send), 0);
            e.edit->getAudioTrack (2)->getPluginList().insertPlugin (engine::Plugin::Ptr (ret), 0);
            e.edit->getAudioTrack (2)->getPluginList().insertPlugin (engine::Plugin::Ptr (echo), 1);
        }
        else
        {
            e.edit->getAudioTrack (0)->getPluginList().insertPlugin (engine::Plugin::Ptr (echo), 0);
        }
        auto& transport = e.edit->getTransport();
        transport.play();
        e.t.device().runSeconds (0.1);
        transport.stop();
        const int stoppedAt = e.t.device().output.getNumSamples();
        e.t.device().runSeconds (3.5);

        const auto heard = [&] (double from, double to)
        {
            return peak (e.t.device().output, (int) std::lround (from * rate), (int) std::lround (to * rate));
        };
        const double stop = stoppedAt / rate;
        EXPECT_EQ (heard (stop + 0.02, 2.99), 0.0f) << c.name << ": the echo is not out yet";
        EXPECT_GT (heard (3.01, 3.04), 0.1f) << c.name << ": the echo sounds after the stop";

        EXPECT_TRUE (e.comesToRest()) << c.name;
        const int echoCalls = echo->calls.load();
        e.t.device().runSeconds (0.5);
        EXPECT_EQ (echo->calls.load(), echoCalls) << c.name << ": the echo's track stopped running";

        // Started again away from the clip: nothing of the old sound comes back.
        transport.setPosition (5.0);
        transport.play();
        e.t.device().output.setSize (2, 0);
        e.t.device().runSeconds (3.5);
        EXPECT_EQ (peak (e.t.device().output, 0, e.t.device().output.getNumSamples()), 0.0f) << c.name;
    }
}
