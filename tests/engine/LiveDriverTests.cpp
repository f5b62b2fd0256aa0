// The live driver against a device that misbehaves: a callback that stays inside the graph for
// seconds, callbacks that come late and in bursts, outputs that go away mid-note.
#include "DeviceTestSupport.h"

using namespace enginetest;

namespace
{
    constexpr double rate = 48000.0;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // How long a message-thread call took, in milliseconds.
    template <typename Fn>
    double timed (Fn&& fn)
    {
        const auto start = nowMs();
        fn();
        return nowMs() - start;
    }

    // Holds the callback inside its graph until released, three seconds at most: a stalled
    // driver, a debugger break or a machine swapping would hold it so.
    struct StallingPlugin : public engine::Plugin
    {
        struct Probe
        {
            std::atomic<bool> armed { false }, entered { false }, released { false }, destroyed { false };
        };

        StallingPlugin (const engine::PluginCreationInfo& i, std::shared_ptr<Probe> p) : Plugin (i), probe (std::move (p)) {}
        ~StallingPlugin() override { probe->destroyed = true; }

        juce::String getName() const override { return "Stall"; }
        juce::String getPluginType() override { return "testStall"; }
        void initialise (const engine::PluginInitialisationInfo&) override {}
        void deinitialise() override {}

        void applyToBuffer (const engine::PluginRenderContext&) override
        {
            if (! probe->armed.exchange (false))
                return;
            probe->entered = true;
            // A bare spin: the audio thread may not yield.
            for (const auto end = nowMs() + 3000.0; ! probe->released.load() && nowMs() < end;)
                continue;
        }

        std::shared_ptr<Probe> probe;
    };
}

// While a callback stays inside the graph for seconds, the message thread frees the playback
// context, deletes the edit and rescans the MIDI ports without waiting; what the callback may
// still reach goes once it has returned.
TEST (LiveDriver, ACallbackStalledInTheGraphHoldsUpNothingAndFreesWhatItUsedOnceItReturns)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (2);
    auto probe = std::make_shared<StallingPlugin::Probe>();
    edit->getAudioTrack (0)->getPluginList().insertPlugin (engine::Plugin::Ptr (new StallingPlugin ({ *edit, "testStall", true }, probe)), 0);
    // A note sounding on a MIDI output when the graph is let go of.
    auto* external = edit->getAudioTrack (1);
    external->setOutputToMidiDevice ("Synth Out");
    external->insertMIDIClip ("held", { 0.0, 8.0 })->getSequence().addNote (62, 0.0, 16.0, 100, 0);

    edit->getTransport().play();
    t.device().runSeconds (0.05);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return t.midi->wasSent (62, true); }));

    probe->armed = true;
    std::thread audio ([&] { t.device().callBlock (nullptr); });
    while (! probe->entered.load())
        std::this_thread::yield();

    std::weak_ptr<engine::MidiOutputDevice> unplugged = t.devices().findMidiOutputDeviceByName ("Synth Out");
    {
        std::lock_guard<std::mutex> l (t.midi->lock);
        t.midi->outputs.clear();
    }

    const auto freeing = timed ([&] { edit->getTransport().freePlaybackContext(); });
    const auto deleting = timed ([&] { edit.reset(); });
    const auto rescanning = timed ([&] { t.devices().rescanMidiDeviceList(); t.devices().dispatchPendingUpdates(); });
    EXPECT_LT (freeing, 250.0) << "freeing the playback context waited for the callback";
    EXPECT_LT (deleting, 250.0) << "deleting the edit waited for the callback";
    EXPECT_LT (rescanning, 250.0) << "the MIDI rescan waited for the callback";
    EXPECT_EQ (t.devices().getNumMidiOutDevices(), 0);

    EXPECT_FALSE (probe->destroyed.load()) << "freed while the callback is inside it";
    EXPECT_FALSE (unplugged.expired()) << "freed while the callback may still send to it";

    probe->released = true;
    audio.join();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return probe->destroyed.load() && unplugged.expired(); }))
        << "still held after the callback returned";
    EXPECT_TRUE (t.midi->wasSent (62, false)) << "the held note was released";

    // The device calls on, into nothing.
    t.device().runBlock();
    const int block = t.device().blockSize;
    EXPECT_EQ (t.device().output.getMagnitude (0, t.device().output.getNumSamples() - block, block), 0.0f);
}

// Callbacks come late and in bursts, on their own thread, while one thread reads the live edit
// time without pause and another plays short notes into a MIDI take: the time never goes back,
// and each note keeps its length to within a block (and whatever the machine added to the
// lateness the test gave the device).
TEST (LiveDriver, LiveTimeNeverGoesBackAndShortNotesKeepTheirLengthUnderLateAndBurstingCallbacks)
{
    // Short blocks: many callbacks, each publishing the clock that the readers read.
    const int outputLatency = 2048, blockSize = 64;
    LiveTestEngine t (true, 4, 0, outputLatency, blockSize);
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    auto keys = t.devices().findMidiInputDeviceForID ("midiin:Keys");
    auto* in = edit->getEditInputDevices().getInputFor (*keys);
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    auto& transport = edit->getTransport();
    auto& driver = t.devices().getLiveDriver();
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());

    const double blockMs = 1000.0 * blockSize / rate;
    std::atomic<bool> done { false };
    std::atomic<double> worstLateness { 0.0 };
    std::atomic<int> blocks { 0 };

    // Block n is due at n block lengths, late by up to half of one: a late block and an early
    // one after it come back to back.
    std::thread device ([&]
    {
        juce::Random random (45);
        const auto start = nowMs();
        for (int n = 0; ! done.load(); ++n)
        {
            const auto due = start + n * blockMs + random.nextDouble() * 0.5 * blockMs;
            while (nowMs() < due)
                std::this_thread::yield();
            worstLateness = std::max (worstLateness.load(), nowMs() - due);
            t.device().callBlock (nullptr);
            ++blocks;
        }
    });

    std::atomic<juce::int64> reads { 0 }, stepsBack { 0 };
    std::atomic<double> worstStep { 0.0 };
    std::thread reader ([&]
    {
        double last = -1.0e9;
        while (! done.load())
        {
            const auto time = driver.getLiveEditTime (transport);
            if (time < last)
            {
                ++stepsBack;
                worstStep = std::max (worstStep.load(), last - time);
            }
            last = time;
            ++reads;
        }
    });

    // Past the punch-in as the player hears it (the output latency after the start).
    while (blocks.load() < 160)
        std::this_thread::yield();

    struct Played { double length, uncertainty; };
    std::vector<Played> played;
    juce::Random random (46);
    auto send = [&] (const juce::MidiMessage& m)
    {
        const auto before = nowMs();
        sendFromPort (*t.midi, "20:0", m);
        const auto after = nowMs();
        return std::make_pair ((before + after) / 2.0, after - before);
    };
    for (int i = 0; i < 150; ++i)
    {
        const auto on = send (juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8) 100));
        for (const auto end = on.first + 1.0 + random.nextDouble() * 14.0; nowMs() < end;)
            std::this_thread::yield();
        const auto off = send (juce::MidiMessage::noteOff (1, 40 + i % 40));
        played.push_back ({ (off.first - on.first) / 1000.0, (on.second + off.second) / 1000.0 });
        for (const auto end = nowMs() + random.nextDouble() * 5.0; nowMs() < end;)
            std::this_thread::yield();
    }

    done = true;
    device.join();
    reader.join();
    transport.stop (false, false);

    EXPECT_EQ (stepsBack.load(), 0) << "in " << reads.load() << " reads; the worst went back " << worstStep.load() * 1000.0 << " ms";

    ASSERT_EQ (track->getClips().size(), 1);
    auto* clip = dynamic_cast<engine::MidiClip*> (track->getClips()[0].get());
    ASSERT_NE (clip, nullptr);
    const auto& notes = clip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), played.size());
    const auto& tempo = edit->getTempoSequence();
    const double tolerance = blockMs / 1000.0 + worstLateness.load() / 1000.0;
    int wrong = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto length = tempo.toSeconds (notes[i].lengthBeats);
        if (std::abs (length - played[i].length) > tolerance + played[i].uncertainty)
        {
            if (++wrong <= 5)
                ADD_FAILURE() << "note " << i << " lasted " << played[i].length * 1000.0 << " ms, recorded " << length * 1000.0 << " ms";
        }
    }
    EXPECT_EQ (wrong, 0) << "of " << notes.size() << " notes";
}

// Switching a MIDI output off while a track holds a note on it sends the note-off first, however
// the output goes: disabled, unplugged, or plugged in again under a new port.
TEST (LiveDriver, AnOutputSwitchedOffMidNoteSendsTheNoteOffFirst)
{
    struct Case
    {
        const char* name;
        std::function<void (LiveTestEngine&)> switchOff;
    };
    auto rescanWith = [] (LiveTestEngine& t, juce::Array<engine::MidiPortInfo> outputs)
    {
        {
            std::lock_guard<std::mutex> l (t.midi->lock);
            t.midi->outputs = outputs;
        }
        t.devices().rescanMidiDeviceList();
        t.devices().dispatchPendingUpdates();
    };
    const Case cases[] = {
        { "disabled", [] (auto& t) { t.devices().findMidiOutputDeviceByName ("Synth Out")->setEnabled (false); } },
        { "unplugged", [&] (auto& t) { rescanWith (t, {}); } },
        { "plugged in again", [&] (auto& t) { rescanWith (t, ports ({ { "Synth Out", "30:0" } })); } },
    };

    for (auto& c : cases)
    {
        LiveTestEngine t;
        auto edit = t.makeEdit (1);
        auto* track = edit->getAudioTrack (0);
        track->setOutputToMidiDevice ("Synth Out");
        track->insertMIDIClip ("held", { 0.0, 8.0 })->getSequence().addNote (62, 0.0, 16.0, 100, 0);

        edit->getTransport().play();
        t.device().runSeconds (0.05);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return t.midi->wasSent (62, true); })) << c.name;
        const auto before = t.midi->numSent();

        c.switchOff (t);
        EXPECT_TRUE (t.midi->wasSent (62, false, before)) << c.name;

        t.device().runSeconds (0.05);
        runMessageLoopFor (20);
        EXPECT_FALSE (t.midi->wasSent (62, true, before)) << c.name << ": the note started again";
    }
}
