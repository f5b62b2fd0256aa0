#pragma once

#include "ClickGenerator.h"
#include "EditPlaybackContext.h"
#include "InputDevices.h"
#include "Realtime.h"
#include "SequenceLockedRecord.h"
#include "WakeSignal.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine
{

class TransportControl;

// Where the live device is in edit time: taken at the start of each audio callback and read by
// MIDI input (time stamps), MIDI output (send times), the click and recording (punch-in).
struct LiveClock
{
    double callbackStartMs = 0.0;     // juce::Time::getMillisecondCounterHiRes at the callback's start
    double sampleRate = 0.0;
    int numSamples = 0;
    int inputLatency = 0, outputLatency = 0;   // samples, as the device reports them
    bool playing = false;
    const void* transport = nullptr;  // whose edit time this is; null when nothing is attached
    BlockTimeline timeline;
    // Where playback last started, jumped or wrapped, in samples: until the audio played from
    // there is heard, what is heard counts as being there.
    double resumeEditSample = 0.0;

    // Edit time of a (fractional) sample of the callback's block, less `latency` samples. For a
    // contiguous play it never decreases from one sample to a later one, across blocks too.
    double editTimeAt (double sample, int latency = 0) const noexcept;
};

struct ClickSettings;
class TempoSequence;

// The live audio callback of the device: plays the playback context of one transport, meters
// the wave inputs, adds the click, routes MIDI-output tracks to the MIDI outputs (sent on time
// by its own thread) and keeps the live clock.
class LiveDriver : public MidiOutputSink,
                   private juce::AudioIODeviceCallback,
                   private juce::Timer
{
public:
    LiveDriver();
    ~LiveDriver() override;

    juce::AudioIODeviceCallback& getDeviceCallback() noexcept { return *this; }
    // Called (on the thread that starts the device) once a device is about to call back.
    std::function<void()> onDeviceStarting;

    // Message thread: the inputs the callback meters, and the outputs MIDI tracks reach.
    void setMeteredInputs (const std::vector<std::shared_ptr<WaveInputDevice>>&);
    void setMidiOutputs (const std::vector<std::shared_ptr<MidiOutputDevice>>&);

    // Message thread. One transport's playback context at a time is played. A context that
    // stops being played first gets the note-offs of whatever it left sounding on MIDI outputs.
    void attachContext (TransportControl&, EditPlaybackContext&);
    void detachContext (TransportControl&);
    // The attached transport follows the device's rate and block size.
    void followDeviceFormat (double sampleRate, int blockSize);

    bool isDeviceRunning() const noexcept { return running.load(); }

    // Message thread: runs the action once no audio callback that was under way at the call is
    // still running: at once when none is, else on the message thread after that callback has
    // returned (however long it stays), or when the device is closed. This is how whatever the
    // audio thread may still be using is let go of: nothing here ever waits for the audio thread.
    // Actions run in the order they were handed over.
    void afterAudioPass (std::function<void()> action);
    // Message thread, once no callback can run (the device is closed): runs every waiting action.
    void runWaitingActions();
    // Message thread: runs the waiting actions whose callback has returned (a timer does it too).
    void runPassedActions();

    // The input of the block being processed (audio thread only).
    struct LiveInput
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
        int inputLatency = 0, outputLatency = 0;   // samples
    };
    const LiveInput& getLiveInput() const noexcept { return liveInput; }

    // Any thread: the edit time the player of that transport hears now, which MIDI played now
    // belongs to. The transport's position when the device does not play it. While the device
    // plays on, one thread's readings never go back (a jump or a loop aside).
    double getLiveEditTime (const TransportControl&) const noexcept;

    // Any thread, the audio thread included: a MIDI output has queued a message due at timeMs
    // (a time of juce::Time::getMillisecondCounterHiRes). The MIDI output thread sleeps until the
    // next queued message is due; this wakes it when the new one is due sooner.
    void midiQueued (double timeMs) noexcept ZENDREL_NONBLOCKING;

    // Audio thread: queues a track's MIDI for the output with that name, to be sent when the
    // audio of the same samples is heard.
    void sendBlock (const juce::String& deviceName, const MidiMessageArray&, int blockOffset,
                    double sampleRate) noexcept ZENDREL_NONBLOCKING override;

    // Drives the callback as the device does.
    void processAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    // What the audio thread reaches of the transport it plays; taken when the context is
    // attached, so that the callback never goes through the edit itself.
    struct LiveTarget
    {
        TransportControl* transport = nullptr;
        EditPlaybackContext* context = nullptr;
        const ClickSettings* click = nullptr;
        const TempoSequence* tempo = nullptr;
    };

    std::atomic<LiveTarget*> liveTarget { nullptr };
    std::atomic<std::vector<std::shared_ptr<WaveInputDevice>>*> meteredInputs { nullptr };
    std::atomic<std::vector<std::shared_ptr<MidiOutputDevice>>*> audioThreadOutputs { nullptr };
    // Odd while a callback runs.
    std::atomic<juce::uint32> callbackCounter { 0 };
    std::atomic<bool> running { false };
    std::atomic<int> deviceInputLatency { 0 }, deviceOutputLatency { 0 };
    double deviceRate = 0.0;
    LiveInput liveInput;
    LiveClock clock;                               // audio thread
    // Two copies, published in turn: a reader always finds the latest whole one.
    std::array<SequenceLockedRecord<LiveClock>, 2> publishedClocks;
    std::atomic<int> publishedClockIndex { 0 };
    ClickGenerator click;

    // Message thread: actions waiting for the callback under way when they were handed over.
    struct WaitingAction
    {
        juce::uint32 callbackMark = 0;
        std::function<void()> action;
    };
    std::deque<WaitingAction> waitingActions;
    bool runningActions = false;

    // What the MIDI output thread sends from.
    juce::CriticalSection outputListLock;
    std::vector<std::shared_ptr<MidiOutputDevice>> outputs;
    class OutputThread;
    std::unique_ptr<OutputThread> outputThread;

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

    void setLiveTarget (LiveTarget*);
    void addClicks (const LiveTarget&, float* const* outputs, int numOutputs, int numSamples) noexcept ZENDREL_NONBLOCKING;
    void publishClock() noexcept ZENDREL_NONBLOCKING;
    // One try at the latest whole clock, with the copy and the counter it was read at.
    bool tryReadClock (LiveClock&, int& copy, int& counter) const noexcept;
    bool isClockStill (int copy, int counter) const noexcept;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (LiveDriver)
};

// Connects one edit's transport to the device: its playback contexts are played live.
class LiveContextDriver : public PlaybackContextDriver
{
public:
    LiveContextDriver (LiveDriver& d, TransportControl& t) : driver (d), transport (t) {}
    ~LiveContextDriver() override { driver.detachContext (transport); }

    void attachContext (EditPlaybackContext* context) override
    {
        if (context != nullptr)
            driver.attachContext (transport, *context);
        else
            driver.detachContext (transport);
    }

    void afterAudioPass (std::function<void()> action) override { driver.afterAudioPass (std::move (action)); }

private:
    LiveDriver& driver;
    TransportControl& transport;
};

} // namespace engine
