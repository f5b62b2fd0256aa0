#include "DeviceTestSupport.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

using namespace enginetest;

namespace
{
    // The names stay in the manager's own order, so comparing the lists checks the order as well
    // as the content.
    juce::StringArray waveNames (engine::DeviceManager& dm)
    {
        juce::StringArray names;
        for (int i = 0; i < dm.getNumWaveInDevices(); ++i)
            names.add (dm.getWaveInDevice (i)->getName());
        return names;
    }

    juce::StringArray midiInIDs (engine::DeviceManager& dm)
    {
        juce::StringArray ids;
        for (auto& d : dm.getMidiInDevices())
            ids.add (d->getDeviceID());
        return ids;
    }
}

TEST (DeviceManager, NoDeviceMeansRateZeroAndNoInputs)
{
    // With false the engine starts without opened devices, which leaves the state before
    // initialise() visible.
    LiveTestEngine t (false);
    EXPECT_EQ (t.devices().getSampleRate(), 0.0);
    EXPECT_EQ (t.devices().getNumWaveInDevices(), 0);

    t.devices().initialise (4, 2);
    EXPECT_EQ (t.devices().getSampleRate(), 48000.0);

    t.devices().closeDevices();
    EXPECT_EQ (t.devices().getSampleRate(), 0.0);
}

TEST (DeviceManager, WaveInputsAreMonoChannelsThenAdjacentPairs)
{
    LiveTestEngine t;
    EXPECT_EQ (waveNames (t.devices()), juce::StringArray ({ "In 1", "In 2", "In 3", "In 4", "In 1 + In 2", "In 3 + In 4" }));
    EXPECT_FALSE (t.devices().getWaveInDevice (1)->isStereoPair());
    EXPECT_TRUE (t.devices().getWaveInDevice (5)->isStereoPair());
    // Channels count from zero: index 5 is the second pair, In 3 + In 4, and starts at channel 2.
    EXPECT_EQ (t.devices().getWaveInDevice (5)->getFirstChannel(), 2);

    // An odd channel count leaves the last channel without a pair.
    const juce::StringArray three { "a", "b", "" };
    auto described = engine::describeWaveInputs (three);
    // Three channels give three mono inputs and one pair. The blank third name is replaced by one
    // made from its number, counted from one.
    ASSERT_EQ (described.size(), 4u);
    EXPECT_EQ (described[2].name, "Input 3");
    EXPECT_EQ (described[3].name, "a + b");
}

TEST (DeviceManager, EnabledStatesArePersistedPerMachine)
{
    LiveTestEngine t;
    t.devices().getWaveInDevice (1)->setEnabled (false);
    t.devices().findMidiInputDeviceForID ("midiin:Pads")->setEnabled (false);
    t.devices().findMidiOutputDeviceByName ("Synth Out")->setEnabled (false);
    // Disabling an input also closes its port; Pads sits on 24:0 and Keys on 20:0.
    EXPECT_FALSE (t.midi->openInputs.contains ("24:0"));

    // A new device manager over the same storage finds the same states.
    t.engine.setDeviceBackends (std::make_unique<DummyAudioBackend>(), std::make_unique<FakeMidiBackend> (t.midi));
    // The new back ends start without opened devices, so the manager must be initialised again
    // before there is anything to look up. The engine, and with it the property storage, stays the
    // same.
    t.devices().initialise (4, 2);
    EXPECT_FALSE (t.devices().getWaveInDevice (1)->isEnabled());
    EXPECT_TRUE (t.devices().getWaveInDevice (0)->isEnabled());
    EXPECT_FALSE (t.devices().findMidiInputDeviceForID ("midiin:Pads")->isEnabled());
    EXPECT_TRUE (t.devices().findMidiInputDeviceForID ("midiin:Keys")->isEnabled());
    EXPECT_FALSE (t.devices().findMidiOutputDeviceByName ("Synth Out")->isEnabled());
    EXPECT_TRUE (t.midi->openInputs.contains ("20:0"));
    EXPECT_FALSE (t.midi->openInputs.contains ("24:0"));
}

TEST (DeviceManager, OnlyAvailableBitDepthsAreAccepted)
{
    LiveTestEngine t;
    auto* in = t.devices().getWaveInDevice (0);
    struct Case { int bits; bool accepted; };
    for (auto c : { Case { 16, true }, Case { 8, false }, Case { 24, true }, Case { 20, false }, Case { 32, true }, Case { 64, false }, Case { 0, false } })
    {
        // A refused depth must leave the last accepted one in place, so this is read afresh for
        // each case: 20 is refused and 24 stays, then 64 and 0 are refused and 32 stays.
        const auto before = in->getBitDepth();
        EXPECT_EQ (in->setBitDepth (c.bits), c.accepted) << c.bits;
        EXPECT_EQ (in->getBitDepth(), c.accepted ? c.bits : before) << c.bits;
    }
    EXPECT_TRUE (in->setOutputFormat ("WAV file"));
    EXPECT_FALSE (in->setOutputFormat ("AIFF file"));
}

TEST (DeviceManager, MidiIdentifiersComeFromPortNamesAndSurviveARescan)
{
    LiveTestEngine t;
    EXPECT_EQ (midiInIDs (t.devices()), juce::StringArray ({ "midiin:Keys", "midiin:Pads", "all_midi_in" }));
    auto keys = t.devices().findMidiInputDeviceForID ("midiin:Keys");

    // Replugged: new ALSA client numbers, another port with a repeated name.
    {
        std::lock_guard<std::mutex> l (t.midi->lock);
        t.midi->inputs = ports ({ { "Pads", "31:0" }, { "Keys", "30:0" }, { "Keys", "32:0" } });
    }
    t.devices().rescanMidiDeviceList();
    // Two ports and the merged all_midi_in device. The rescan has been requested but not yet
    // carried out, so the old count still stands.
    EXPECT_EQ (midiInIDs (t.devices()).size(), 3); // asynchronous

    const auto start = juce::Time::getMillisecondCounter();
    // The wait allows a full second, so a slow rescan fails the 100 ms check below with its
    // measured time instead of just timing out here.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return midiInIDs (t.devices()).size() == 4; }, 1000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 100u);

    // The list follows the new port order. The first port named Keys keeps the plain ID and the
    // second gets a number, so what was stored for midiin:Keys still finds a device although its
    // port is now 30:0.
    EXPECT_EQ (midiInIDs (t.devices()), juce::StringArray ({ "midiin:Pads", "midiin:Keys", "midiin:Keys #2", "all_midi_in" }));
    EXPECT_EQ (t.devices().findMidiInputDeviceForID ("midiin:Keys"), keys) << "the same device object is kept";
    EXPECT_TRUE (t.midi->openInputs.contains ("30:0"));
    EXPECT_FALSE (t.midi->openInputs.contains ("20:0")) << "the old port is closed";
}

TEST (DeviceManager, AllMidiInsMergesListedOrAllEnabledInputs)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    auto* capture = new MidiCapturePlugin ({ *edit, MidiCapturePlugin::xmlTypeName, true });
    track->getPluginList().insertPlugin (engine::Plugin::Ptr (capture), 0);

    auto all = t.devices().getAllMidiInsDevice();
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->getName(), "All MIDI Ins");
    all->setMonitorMode (engine::InputDevice::MonitorMode::on);

    auto* instance = edit->getEditInputDevices().getInputFor (*all);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->setTarget (*track, true).wasOk());
    // The transport is never started here; the allocated playback context is what lets runBlock()
    // carry live notes to the capture plugin.
    edit->getTransport().ensureContextAllocated();

    // An enabled port counts only if it is also wanted: with useAll set the list is not needed,
    // without it a port must be listed, and a disabled port stays silent even when listed. An
    // empty list without useAll means no input, not all of them.
    struct Case { bool useAll; juce::StringArray list; bool padsEnabled; std::vector<int> heard; };
    const std::vector<Case> cases {
        { true,  {},                              true,  { 60, 61 } },
        { true,  {},                              false, { 60 } },
        { false, { "midiin:Pads" },               true,  { 61 } },
        { false, { "midiin:Keys", "midiin:Pads" }, false, { 60 } },
        { false, {},                              true,  {} },
    };

    for (auto& c : cases)
    {
        all->useAllInputs = c.useAll;
        all->inputDevices = c.list;
        all->saveProps();
        t.devices().findMidiInputDeviceForID ("midiin:Pads")->setEnabled (c.padsEnabled);

        // Notes of the previous case are dropped first, so each comparison sees only what this
        // case let through.
        capture->clear();
        sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        sendFromPort (*t.midi, "24:0", juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
        // Both notes are sent before the block runs, so one block has to deliver them, in the
        // order they were sent.
        t.device().runBlock();

        std::vector<int> heard;
        for (auto& e : capture->notes (true))
            heard.push_back (e.note);
        EXPECT_EQ (heard, c.heard) << "useAll " << c.useAll << " list " << c.list.joinIntoString (";");
    }

    // The last case left an empty list, which is stored as an empty string. Several IDs are joined
    // with semicolons, in list order.
    EXPECT_EQ (t.engine.getPropertyStorage().getCustomProperty ("virtualMidiIn_all_midi_in_inputDevices").toString(), "");
    all->inputDevices = { "midiin:Keys", "midiin:Pads" };
    all->saveProps();
    EXPECT_EQ (t.engine.getPropertyStorage().getCustomProperty ("virtualMidiIn_all_midi_in_inputDevices").toString(),
               "midiin:Keys;midiin:Pads");
}

TEST (DeviceManager, MidiOutputsAreFoundByNameAndSendFromManyThreads)
{
    LiveTestEngine t (false);
    {
        std::lock_guard<std::mutex> l (t.midi->lock);
        // The ports are set before initialise(), so the first scan already finds them and no
        // rescan has to be awaited.
        t.midi->outputs = ports ({ { "Synth", "40:0" }, { "Drums", "41:0" } });
    }
    t.devices().initialise (4, 2);
    ASSERT_EQ (t.devices().getNumMidiOutDevices(), 2);
    EXPECT_EQ (t.devices().findMidiOutputDeviceByName ("Drums")->getDeviceID(), "midiout:Drums");
    EXPECT_EQ (t.devices().findMidiOutputDeviceByName ("Bass"), nullptr);

    auto synth = t.devices().findMidiOutputDeviceByName ("Synth");
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing n while the threads
    // run. Each thread plays on a channel of its own, 1 to 4.
    for (int n = 0; n < 4; ++n)
        threads.emplace_back ([&, n] {
            for (int i = 0; i < 200; ++i)
                synth->sendMessageNow (juce::MidiMessage::noteOn (n + 1, i % 128, (juce::uint8) 1));
        });
    // All senders must have finished before the list of sent messages is read below, as it is read
    // there without the lock.
    for (auto& th : threads)
        th.join();

    EXPECT_EQ (t.midi->sent.size(), 800u);
    EXPECT_EQ (t.midi->overlaps.load(), 0) << "sends to one port never overlap";

    synth->setEnabled (false);
    // Each thread went through notes 0 to 127 and then 0 to 71 again. A note started twice is
    // released once, so 4 channels give 512 note-offs rather than 800.
    const auto released = t.midi->sent.size() - 800u;
    EXPECT_EQ (released, 4u * 128u) << "a note-off for each note left sounding";
    synth->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));
    // The count stays at 1312: a disabled output drops the message.
    EXPECT_EQ (t.midi->sent.size(), 800u + released);
}

// Walks one input through its states in order: not armed, targeted, moved, targeted again and at
// last recording. Later steps depend on the targets left by earlier ones.
TEST (DeviceManager, ArmingRules)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (2);
    auto other = t.makeEdit (1);
    auto& transport = edit->getTransport();
    auto* track = edit->getAudioTrack (0);

    auto* in = findInstance (*edit, "In 1");
    ASSERT_NE (in, nullptr);

    // Nothing armed: record does not start.
    transport.record (false, false);
    EXPECT_FALSE (transport.isRecording());
    EXPECT_FALSE (transport.isPlaying());

    EXPECT_TRUE (in->setTarget (*other->getAudioTrack (0), false).failed()) << "a track of another edit";

    // Arming a track that is not a target is ignored.
    in->setRecordingEnabled (*track, true);
    EXPECT_FALSE (in->isRecordingEnabled (*track));

    ASSERT_TRUE (in->setTarget (*track, false).wasOk());
    EXPECT_TRUE (in->isOnTargetTrack (*track));
    // The second argument is moveToTrack. With false a target is added to those already there;
    // with true the new track replaces them.
    EXPECT_TRUE (in->setTarget (*edit->getAudioTrack (1), true).wasOk());
    EXPECT_FALSE (in->isOnTargetTrack (*track)) << "moveToTrack leaves the other targets";
    EXPECT_TRUE (in->removeTarget (*track).failed());
    // The move above took this track off the input, so it is made a target again for the recording
    // at the end. The second track stays a target as well.
    ASSERT_TRUE (in->setTarget (*track, false).wasOk());

    // A disabled device refuses targets and disappears from the edit's instances.
    t.devices().getWaveInDevice (2)->setEnabled (false);
    EXPECT_EQ (findInstance (*edit, "In 3"), nullptr);

    // Armed but the edit has no folder to record into: recording does not start.
    auto unbound = engine::createEmptyEdit (t.engine, {});
    unbound->ensureNumberOfAudioTracks (1);
    auto* uin = findInstance (*unbound, "In 1");
    ASSERT_TRUE (uin->setTarget (*unbound->getAudioTrack (0), true).wasOk());
    // The input has a target and is armed, so the only thing left to stop the recording is the
    // edit's lack of a folder.
    uin->setRecordingEnabled (*unbound->getAudioTrack (0), true);
    unbound->getTransport().record (false, false);
    EXPECT_FALSE (unbound->getTransport().isRecording());
    unbound.reset();

    // While recording, targets stay put.
    in->setRecordingEnabled (*track, true);
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    EXPECT_TRUE (in->isRecordingActive (*track));
    // Both ways of changing targets are refused: taking the recording track away, and moving the
    // input to another one.
    EXPECT_TRUE (in->removeTarget (*track).failed());
    EXPECT_TRUE (in->setTarget (*edit->getAudioTrack (1), true).failed());
    transport.stop (true, false);
    EXPECT_FALSE (transport.isRecording());
}

TEST (DeviceManager, AudioDeviceChangeRebuildsInputsAsynchronously)
{
    LiveTestEngine t;
    int changes = 0;
    struct Counter : juce::ChangeListener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; }
    } counter (changes);
    t.devices().addChangeListener (&counter);

    auto setup = t.devices().deviceManager.getAudioDeviceSetup();
    // JUCE ignores the explicit channel set while the default channels are in use, so this has to
    // be off for the two channels below to count.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, 2, true);
    ASSERT_TRUE (t.devices().deviceManager.setAudioDeviceSetup (setup, true).isEmpty());

    // Runs the rebuild that the device change left pending, so the names can be checked without
    // waiting for the message loop.
    t.devices().dispatchPendingUpdates();
    EXPECT_EQ (waveNames (t.devices()), juce::StringArray ({ "In 1", "In 2", "In 1 + In 2" }));
    // Change messages arrive through the message loop and may be merged, hence a check for at
    // least one instead of an exact count.
    runMessageLoopFor (20);
    EXPECT_GE (changes, 1);
    // The counter is declared after the engine and destroyed before it, so it must be taken off
    // the list while it still exists.
    t.devices().removeChangeListener (&counter);
}

namespace
{
    // MIDI inputs as JUCE runs them: each open input has a thread delivering what it receives,
    // and closing the input waits for that thread to finish.
    class StreamingMidiBackend : public engine::MidiBackend
    {
    public:
        // Threads still running are stopped here, before any member goes: they use the backend
        // itself, and destroying a std::thread that is still joinable ends the program.
        ~StreamingMidiBackend() override
        {
            for (auto& [id, input] : open)
                input->stop();
        }

        juce::Array<engine::MidiPortInfo> getInputs() override  { return ports ({ { "Keys", "20:0" } }); }
        juce::Array<engine::MidiPortInfo> getOutputs() override { return {}; }
        std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String&) override { return {}; }

        // Opening an open input or closing a closed one does nothing, so a repeated request
        // neither starts a second thread nor touches a missing entry.
        void setInputOpen (const juce::String& id, bool shouldBeOpen) override
        {
            if (shouldBeOpen && open.count (id) == 0)
                open[id] = std::make_unique<Input> (*this, id);
            else if (! shouldBeOpen && open.count (id) != 0)
            {
                // Blocks until the thread has returned from its current delivery. A caller holding
                // a lock that the message handler needs would therefore wait for ever. The thread
                // must also be joined before the erase destroys it.
                open[id]->stop();
                open.erase (id);
            }
        }

        std::atomic<int> delivered { 0 };

    private:
        struct Input
        {
            Input (StreamingMidiBackend& b, juce::String i) : backend (b), id (std::move (i)), thread ([this] { run(); }) {}
            void run()
            {
                while (! stopping.load())
                {
                    backend.deliverMessage (id, juce::MidiMessage::controllerEvent (1, 1, 64));
                    backend.delivered.fetch_add (1);
                }
            }
            void stop()
            {
                // The flag is set before the join, or the loop in run() would never end. A second
                // call is harmless, as the thread is no longer joinable then.
                stopping.store (true);
                if (thread.joinable())
                    thread.join();
            }
            StreamingMidiBackend& backend;
            juce::String id;
            std::atomic<bool> stopping { false };
            // Declared last because it starts running in the constructor: members are initialised
            // in declaration order, so the backend, the id and the flag are ready before run()
            // reads them.
            std::thread thread;
        };

        std::map<juce::String, std::unique_ptr<Input>> open;
    };
}

// The device manager goes while a MIDI thread is delivering: the handler is let go of first,
// then the inputs close without holding the lock the handler waits on.
TEST (DeviceManager, GoesWhileMidiArrivesWithoutDeadlock)
{
    // Whether a delivery is under way at the moment of destruction depends on timing, so the whole
    // sequence is repeated with a new engine each round.
    for (int round = 0; round < 5; ++round)
    {
        TestEngine te;
        auto backend = std::make_unique<StreamingMidiBackend>();
        // Taken before the backend is moved into the engine. It is valid only until the back ends
        // are replaced below.
        auto* streaming = backend.get();
        te.engine.setDeviceBackends (std::make_unique<DummyAudioBackend>(), std::move (backend));
        te.engine.getDeviceManager().initialise (2, 2);
        // A hundred deliveries show that the MIDI thread is up and sending before the manager is
        // taken down.
        while (streaming->delivered.load() < 100)
            std::this_thread::yield();

        // A deadlock never returns: the watchdog ends the run with a message instead.
        std::atomic<bool> gone { false };
        std::thread watchdog ([&]
        {
            // Looks every millisecond, for roughly ten seconds at most, so a normal round is not
            // held up by the watchdog.
            for (int ms = 0; ms < 10000 && ! gone.load(); ++ms)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (! gone.load())
            {
                std::fprintf (stderr, "the device manager's destructor deadlocked with the MIDI thread\n");
                std::abort();
            }
        });
        te.engine.setDeviceBackends (nullptr, nullptr);
        gone.store (true);
        watchdog.join();
    }
}

// Ports plugged in again under new back-end identifiers while messages keep arriving: the MIDI
// thread reads the identifiers the rescan rewrites (a data race the thread sanitizer reports
// when the rescan writes them outside the lock).
TEST (DeviceManager, RescansWhileMidiArrivesKeepDeliveringToTheSameDevice)
{
    LiveTestEngine t;
    auto keys = t.devices().findMidiInputDeviceForID ("midiin:Keys");
    auto edit = t.makeEdit (1);
    auto* in = edit->getEditInputDevices().getInputFor (*keys);
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*edit->getAudioTrack (0), true).wasOk());
    keys->setMonitorMode (engine::InputDevice::MonitorMode::on);

    std::atomic<bool> done { false };
    std::thread midiThread ([&]
    {
        // Sends from both identifiers on every pass, so messages keep arriving at the current port
        // whichever one the rescan has just made valid.
        while (! done.load())
            for (auto* id : { "20:0", "40:0" })
                sendFromPort (*t.midi, id, juce::MidiMessage::controllerEvent (1, 1, 64));
    });

    for (int i = 0; i < 200; ++i)
    {
        {
            std::lock_guard<std::mutex> l (t.midi->lock);
            // The input starts on 20:0 and the first pass moves it to 40:0, so every pass really
            // changes the identifier. The lock is needed because the MIDI thread uses the same
            // fake ports.
            t.midi->inputs = ports ({ { "Keys", i % 2 == 0 ? "40:0" : "20:0" }, { "Pads", "24:0" } });
        }
        t.devices().rescanMidiDeviceList();
        // Carries out each rescan at once; otherwise the requests would wait for the message loop,
        // which does not run inside this loop.
        t.devices().dispatchPendingUpdates();
    }
    done.store (true);
    midiThread.join();
    EXPECT_EQ (t.devices().findMidiInputDeviceForID ("midiin:Keys"), keys);
    EXPECT_EQ (keys->getDeviceID(), "midiin:Keys");
}

// The application hears every enabled input; a tap holds one port open for a reader of its own
// and hears it only while no enabled input delivers it, so nothing arrives twice.
TEST (DeviceManager, ListenersHearEnabledInputsAndATapItsPortOnlyWhileTheEngineDoesNot)
{
    struct Recorder : engine::DeviceManager::MidiInputListener
    {
        void handleIncomingMidiMessage (const juce::String& id, const juce::String& name, const juce::MidiMessage& m) override
        {
            heard.add (id + "/" + name + "/" + juce::String (m.getNoteNumber()));
        }
        // Hands over what was heard and empties the list, so each check covers only the messages
        // since the one before. The checks follow play() directly, without a message loop in
        // between.
        juce::StringArray take() { return std::exchange (heard, {}); }
        juce::StringArray heard;
    };

    LiveTestEngine t;
    auto pads = t.devices().findMidiInputDeviceForID ("midiin:Pads");
    auto isOpen = [&t] (const char* id) { std::lock_guard<std::mutex> l (t.midi->lock); return t.midi->openInputs.contains (id); };
    auto play = [&t] (const char* port, int note) { sendFromPort (*t.midi, port, juce::MidiMessage::noteOn (1, note, (juce::uint8) 90)); };

    Recorder application, reader;
    t.devices().addMidiInputListener (application);
    // A tap is opened with the port's identifier, not the device ID, and an unknown port gives
    // null. The returned object holds the tap, and destroying it ends it.
    auto tap = t.devices().openMidiInputTap ("24:0", reader);
    ASSERT_NE (tap, nullptr);
    EXPECT_EQ (t.devices().openMidiInputTap ("99:0", reader), nullptr);

    play ("20:0", 60);
    play ("24:0", 61);
    EXPECT_EQ (application.take(), juce::StringArray ({ "midiin:Keys/Keys/60", "midiin:Pads/Pads/61" }));
    EXPECT_TRUE (reader.take().isEmpty()) << "the engine delivers Pads itself";

    // From here no enabled input uses 24:0, so the messages go to the reader instead of the
    // application, still under the device's ID and name.
    pads->setEnabled (false);
    EXPECT_TRUE (isOpen ("24:0")) << "the tap keeps the port open";
    play ("24:0", 62);
    EXPECT_TRUE (application.take().isEmpty());
    EXPECT_EQ (reader.take(), juce::StringArray ("midiin:Pads/Pads/62"));

    tap.reset();
    EXPECT_FALSE (isOpen ("24:0")) << "nobody wants it any more";
    play ("24:0", 63);
    EXPECT_TRUE (reader.take().isEmpty());

    pads->setEnabled (true);
    EXPECT_TRUE (isOpen ("24:0"));
    // The port is open again at this point, so the silence checked next comes from removing the
    // listener and not from a closed port.
    t.devices().removeMidiInputListener (application);
    play ("24:0", 64);
    EXPECT_TRUE (application.take().isEmpty());
}
