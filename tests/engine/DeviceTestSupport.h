/*
 * Replaces the audio and MIDI hardware with objects in memory, so that tests can run the engine's
 * device layer. LiveTestEngine hands both back ends to the engine, and the tests drive them from
 * outside. MIDI input goes from sendFromPort through the back end into the engine; MIDI output
 * ends in a log in FakeMidiBackend::State, shared by test, back end and open ports under one lock.
 * Audio moves only when a block is asked for, by runBlock, which records the output, or by a
 * ScopedPump thread, which discards it. The message loop helpers run the message thread's work
 * until a result can be checked.
 */
#pragma once

#include "EngineTestSupport.h"
#include "support/JackRequirement.h"
#include <engine/DeviceManager.h>
#include <engine/Edit.h>
#include <engine/InputDeviceInstance.h>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace enginetest
{

inline juce::Array<engine::MidiPortInfo> ports (std::initializer_list<engine::MidiPortInfo> list)
{
    juce::Array<engine::MidiPortInfo> a;
    for (auto& p : list)
        a.add (p);
    return a;
}

//==============================================================================
// MIDI ports held in memory. Tests change the port list, then rescan, and send messages as
// the MIDI thread would.
class FakeMidiBackend : public engine::MidiBackend
{
public:
    struct Sent
    {
        // The name of the output, not the identifier it was opened with: openOutput looks up by
        // identifier but gives the Port the name.
        juce::String port;
        juce::MidiMessage message;
        double timeMs = 0.0;   // juce::Time::getMillisecondCounterHiRes when it left
    };

    // Held by shared_ptr from the test, the back end and each Port, so the log can still be read
    // after the engine has destroyed its back end. The lock guards the arrays and the log; the
    // atomics are used without it.
    struct State
    {
        std::mutex lock;
        juce::Array<engine::MidiPortInfo> inputs, outputs;
        juce::StringArray openInputs;
        std::vector<Sent> sent;
        // concurrentSends is the number of sendMessageNow calls in progress. overlaps goes up when
        // a send starts while another is still running, so a test can check that the engine sends
        // from one thread at a time.
        std::atomic<int> concurrentSends { 0 }, overlaps { 0 };
        std::atomic<FakeMidiBackend*> backend { nullptr };

        // Whether a note-on (or note-off) for the note was sent at or after index `from`.
        bool wasSent (int note, bool on, size_t from = 0)
        {
            std::lock_guard<std::mutex> l (lock);
            // By JUCE's defaults a note-on with velocity 0 counts as a note-off here. A `from` at
            // or past the end of the log finds nothing.
            for (size_t i = from; i < sent.size(); ++i)
                if ((on ? sent[i].message.isNoteOn() : sent[i].message.isNoteOff()) && sent[i].message.getNoteNumber() == note)
                    return true;
            return false;
        }

        // A count taken before an action can be passed to wasSent as `from`, so that only messages
        // sent after that action are searched.
        size_t numSent()
        {
            std::lock_guard<std::mutex> l (lock);
            return sent.size();
        }
    };

    // Publishes itself in the shared state, which is how sendFromPort finds the back end once the
    // engine owns it. The destructor clears the pointer again.
    explicit FakeMidiBackend (std::shared_ptr<State> s) : state (std::move (s)) { state->backend = this; }
    ~FakeMidiBackend() override { state->backend = nullptr; }

    // As the back end's MIDI thread would.
    void deliver (const juce::String& id, const juce::MidiMessage& m) { deliverMessage (id, m); }

    juce::Array<engine::MidiPortInfo> getInputs() override  { std::lock_guard<std::mutex> l (state->lock); return state->inputs; }
    juce::Array<engine::MidiPortInfo> getOutputs() override { std::lock_guard<std::mutex> l (state->lock); return state->outputs; }

    // An identifier is listed once however often it is opened, so a single close is enough to make
    // sendFromPort drop its messages.
    void setInputOpen (const juce::String& id, bool open) override
    {
        std::lock_guard<std::mutex> l (state->lock);
        if (open)
            state->openInputs.addIfNotAlreadyThere (id);
        else
            state->openInputs.removeString (id);
    }

    // Shares ownership of the state, so a port that outlives the back end can still record what it
    // sends.
    class Port : public engine::MidiOutputPort
    {
    public:
        Port (std::shared_ptr<State> s, juce::String n) : state (std::move (s)), name (std::move (n)) {}
        void sendMessageNow (const juce::MidiMessage& m) override
        {
            // fetch_add returns the value before the addition, so anything but 0 means another
            // send has begun and not ended. This has to happen before the lock is taken: inside it
            // the sends would be serialised and no overlap could show. If A raises the count from
            // 0 to 1 and B then reads 1, overlaps becomes 1.
            if (state->concurrentSends.fetch_add (1) != 0)
                state->overlaps.fetch_add (1);
            {
                std::lock_guard<std::mutex> l (state->lock);
                state->sent.push_back ({ name, m, juce::Time::getMillisecondCounterHiRes() });
            }
            state->concurrentSends.fetch_sub (1);
        }
    private:
        std::shared_ptr<State> state;
        juce::String name;
    };

    std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String& id) override
    {
        // An identifier missing from the current output list gives a null port. The name is copied
        // into the port, so a later change to the list does not alter what an open port logs.
        std::lock_guard<std::mutex> l (state->lock);
        for (auto& o : state->outputs)
            if (o.identifier == id)
                return std::make_unique<Port> (state, o.name);
        return {};
    }

private:
    std::shared_ptr<State> state;
};

// Sends a message from the port with that back-end identifier, when the port is open.
inline void sendFromPort (FakeMidiBackend::State& s, const juce::String& backendId, const juce::MidiMessage& m)
{
    {
        // The lock is given up before the message is delivered. The mutex is not recursive, so a
        // handler that answers by sending to a Port on this thread would otherwise deadlock.
        std::lock_guard<std::mutex> l (s.lock);
        if (! s.openInputs.contains (backendId))
            return;
    }
    // The pointer is null once the back end has been destroyed, and the message is then dropped.
    if (auto* backend = s.backend.load())
        backend->deliver (backendId, m);
}

//==============================================================================
// An audio device whose callbacks the test drives, block by block, on its own thread.
class DummyAudioDevice : public juce::AudioIODevice
{
public:
    DummyAudioDevice (int numIns, double r, int block, int inLatency = 0, int outLatency = 0)
        : juce::AudioIODevice ("Dummy", "Dummy"), numInputs (numIns), rate (r), blockSize (block),
          inputLatency (inLatency), outputLatency (outLatency) {}

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < numInputs; ++i)
            names.add ("In " + juce::String (i + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    // The requested rate and block size are ignored; the device keeps those it was constructed
    // with. The input set matters, as its number of set bits decides how many channels each block
    // carries.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        opened = true;
        return {};
    }
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // The callback prepares itself before it is published under the lock, so a running pump
        // cannot hand it a block too early. The call is made outside the lock, which callBlock
        // also takes.
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
        std::lock_guard<std::mutex> l (callLock);
        callback = cb;
    }
    void stop() override
    {
        juce::AudioIODeviceCallback* cb = nullptr;
        {
            // callBlock holds this lock for the whole callback, so taking it waits for a block in
            // progress, and no later block reaches the old callback. The exchange also makes a
            // second stop, such as the one in close, do nothing, so audioDeviceStopped is called
            // once per start.
            std::lock_guard<std::mutex> l (callLock);
            cb = std::exchange (callback, nullptr);
        }
        if (cb != nullptr)
            cb->audioDeviceStopped();
    }
    ~DummyAudioDevice() override { close(); }

    // While it exists, silent blocks keep coming from another thread, as from a running
    // device (the engine waits for the audio thread to take a new render plan).
    struct ScopedPump
    {
        explicit ScopedPump (DummyAudioDevice& d) : device (d), thread ([this] { run(); }) {}
        // Waits for the current block and sleep to end. The device is held by reference and must
        // outlive the pump.
        ~ScopedPump() { done = true; thread.join(); }
        void run()
        {
            while (! done)
            {
                // Goes straight to callBlock, so neither `output` nor samplesRun changes and a
                // test's recording keeps its sample positions.
                device.callBlock (nullptr);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }
        DummyAudioDevice& device;
        std::atomic<bool> done { false };
        // Declared last because members are initialised in this order, and run() reads device and
        // done as soon as the thread starts.
        std::thread thread;
    };
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    // Latencies are only reported to the host; runBlock does not shift its samples by them.
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }

    // One block: input channel c, sample i = in (c, n) where n counts samples since the start;
    // the stereo output is appended to `output`.
    void runBlock (const std::function<float (int, juce::int64)>& in = {})
    {
        // Only active inputs are counted, so the c passed to `in` runs over the open channels, not
        // over all numInputs.
        const int numIns = activeIns.countNumberOfSetBits();
        juce::AudioBuffer<float> ins (juce::jmax (1, numIns), blockSize), outs (2, blockSize);
        ins.clear();
        if (in)
            for (int c = 0; c < numIns; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ins.setSample (c, i, in (c, samplesRun + i));
        callBlock (&ins, &outs);
        const int at = output.getNumSamples();
        // Keeps what was recorded and grows by one block: with 256-sample blocks the third one is
        // copied to sample 512.
        output.setSize (2, at + blockSize, true);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, at, outs, c, 0, blockSize);
        samplesRun += blockSize;
    }

    void runSeconds (double seconds, const std::function<float (int, juce::int64)>& in = {})
    {
        // Rounds up to whole blocks. 0.1 s at 48 kHz with 256-sample blocks is 18.75 blocks, so 19
        // are run and 4864 samples recorded.
        for (auto n = (int) std::ceil (seconds * rate / blockSize); --n >= 0;)
            runBlock (in);
    }

    // Null `ins` means silence and null `outs` means the result is thrown away. The lock is held
    // during the callback, so blocks from a test and from a pump follow one another. Without a
    // callback nothing is written to `outs`.
    void callBlock (juce::AudioBuffer<float>* ins, juce::AudioBuffer<float>* outs = nullptr)
    {
        const int numIns = activeIns.countNumberOfSetBits();
        // At least one channel is allocated even with no active inputs, while the callback is
        // still told that there are 0.
        juce::AudioBuffer<float> silentIn (juce::jmax (1, numIns), blockSize), spareOut (2, blockSize);
        silentIn.clear();
        if (ins == nullptr)
            ins = &silentIn;
        if (outs == nullptr)
            outs = &spareOut;
        std::lock_guard<std::mutex> l (callLock);
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (ins->getArrayOfReadPointers(), numIns, outs->getArrayOfWritePointers(), 2,
                                                        blockSize, {});
    }

    const int numInputs;
    const double rate;
    const int blockSize;
    const int inputLatency, outputLatency;
    juce::int64 samplesRun = 0;
    juce::AudioBuffer<float> output { 2, 0 };

private:
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::mutex callLock;
};

class DummyAudioBackend : public engine::AudioBackend
{
public:
    DummyAudioBackend (int ins = 4, double r = 48000.0, int block = 256) : numInputs (ins), rate (r), blockSize (block) {}

    class Type : public juce::AudioIODeviceType
    {
    public:
        explicit Type (DummyAudioBackend& b) : juce::AudioIODeviceType ("Dummy"), backend (b) {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Dummy" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        // Reads the back end's settings when the device is created, so later changes reach only
        // devices created after them. The caller owns the device, and the back end must outlive
        // this type.
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            return new DummyAudioDevice (backend.numInputs, backend.rate, backend.blockSize, backend.inputLatency, backend.outputLatency);
        }
    private:
        DummyAudioBackend& backend;
    };

    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { types.add (new Type (*this)); }

    int numInputs;
    double rate;
    int blockSize;
    int inputLatency = 0, outputLatency = 0;
};

// Null when no device is open or the current one is not a DummyAudioDevice.
inline DummyAudioDevice* getDummyDevice (engine::DeviceManager& dm)
{
    return dynamic_cast<DummyAudioDevice*> (dm.deviceManager.getCurrentAudioDevice());
}

//==============================================================================
// Outputs a constant level while a note is held: velocity / 127, silence after the note-off;
// 0.5 while it is told to play on its own. Counts its calls.
class HoldSynthPlugin : public engine::Plugin
{
public:
    explicit HoldSynthPlugin (const engine::PluginCreationInfo& i) : Plugin (i) {}
    juce::String getName() const override { return "Hold synth"; }
    juce::String getPluginType() override { return "testHoldSynth"; }
    void initialise (const engine::PluginInitialisationInfo&) override {}
    void deinitialise() override {}
    bool takesMidiInput() override { return true; }
    bool isSynth() override { return true; }
    bool producesAudioWhenNoAudioInput() override { return true; }
    int getNumOutputChannelsGivenInputs (int) override { return 2; }
    bool isPlayingOnItsOwn() const noexcept override { return ownClock.load(); }

    void applyToBuffer (const engine::PluginRenderContext& rc) override
    {
        // Counted before the buffers are checked, so calls without audio or MIDI count too.
        calls.fetch_add (1);
        if (rc.destBuffer == nullptr || rc.bufferForMidiMessages == nullptr)
            return;
        int at = 0;
        // Writes the level in force from `at` up to `until`, then moves on. With a note-on at
        // sample 48, samples 0 to 47 keep the old level and the new one starts at 48. This relies
        // on messages being in time order; the level carries over into the next block.
        auto fill = [&] (int until)
        {
            for (int ch = 0; ch < rc.destBuffer->getNumChannels(); ++ch)
                for (int i = at; i < until; ++i)
                    rc.destBuffer->setSample (ch, rc.bufferStartSample + i, ownClock.load() ? 0.5f : level);
            at = until;
        };
        for (auto& m : *rc.bufferForMidiMessages)
        {
            // Timestamps are taken as seconds from the block start and converted at a fixed 48
            // kHz, the rate LiveTestEngine sets. The limit keeps the writes inside the block.
            fill (juce::jlimit (0, rc.bufferNumSamples, (int) std::lround (m.getTimeStamp() * 48000.0)));
            if (m.isNoteOn())
                level = m.getVelocity() / 127.0f;
            else if (m.isNoteOff() || m.isAllNotesOff())
                level = 0.0f;
        }
        // Applied after the messages, so the block is silent from the last message to its end,
        // whatever level the messages set.
        if (rc.bufferForMidiMessages->isAllNotesOff)
            level = 0.0f;
        fill (rc.bufferNumSamples);
    }

    float level = 0.0f;
    std::atomic<int> calls { 0 };
    // Atomic so that a test can switch it while another thread renders. While true it overrides
    // `level`, which still follows the notes.
    std::atomic<bool> ownClock { false };
};

// An engine with a dummy audio device (4 inputs, 48 kHz, 256-sample blocks) and fake MIDI ports.
struct LiveTestEngine : public TestEngine
{
    explicit LiveTestEngine (bool openDevice = true, int numInputs = 4, int inputLatency = 0, int outputLatency = 0,
                             int blockSize = 256)
    {
        midi = std::make_shared<FakeMidiBackend::State>();
        // The ports are listed and the latencies set before setDeviceBackends, since the engine
        // may ask for them from then on and `audio` is empty after the move.
        midi->inputs = ports ({ { "Keys", "20:0" }, { "Pads", "24:0" } });
        midi->outputs = ports ({ { "Synth Out", "28:0" } });
        auto audio = std::make_unique<DummyAudioBackend> (numInputs, 48000.0, blockSize);
        audio->inputLatency = inputLatency;
        audio->outputLatency = outputLatency;
        engine.setDeviceBackends (std::move (audio), std::make_unique<FakeMidiBackend> (midi));
        if (openDevice)
            engine.getDeviceManager().initialise (numInputs, 2);
    }

    engine::DeviceManager& devices() { return engine.getDeviceManager(); }
    // Dereferences without a check, so a dummy device has to be open: with openDevice false,
    // initialise the device manager first.
    DummyAudioDevice& device() { return *getDummyDevice (devices()); }

    std::shared_ptr<FakeMidiBackend::State> midi;
};

// Returns the first instance whose device has exactly this name, or null. The pointer is borrowed
// from the edit.
inline engine::InputDeviceInstance* findInstance (engine::Edit& edit, const juce::String& deviceName)
{
    for (auto* i : edit.getAllInputDevices())
        if (i->getInputDevice().getName() == deviceName)
            return i;
    return nullptr;
}

inline void runMessageLoopFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until pred holds or the time is out; a dummy device goes on running meanwhile.
inline bool runMessageLoopUntil (const std::function<bool()>& pred, int timeoutMs = 5000, DummyAudioDevice* device = nullptr)
{
    // Declared outside the `if` so that the pump runs for the whole wait; its thread is joined on
    // either return.
    std::unique_ptr<DummyAudioDevice::ScopedPump> pump;
    if (device != nullptr)
        pump = std::make_unique<DummyAudioDevice::ScopedPump> (*device);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout, and the last 5 ms of messages still count.
    while (! pred())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runMessageLoopFor (5);
    }
    return true;
}

} // namespace enginetest
