#pragma once

#include "ClickGenerator.h"
#include "EditPlaybackContext.h"
#include "InputDevices.h"
#include "Realtime.h"
#include "SequenceLockedRecord.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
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

    // Edit time of a (fractional) sample of the callback's block.
    double editTimeAt (double sample) const noexcept;
};

// The live audio callback of the device: plays the playback context of one transport, meters
// the wave inputs, adds the click, routes MIDI-output tracks to the MIDI outputs (sent on time
// by its own thread) and keeps the live clock.
class LiveDriver : public MidiOutputSink,
                   private juce::AudioIODeviceCallback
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

    // Returns once no audio callback that began before the call is still running; does not
    // wait for a device that is not inside a callback.
    void waitForAudioCallbackPass() const;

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
    // belongs to. The transport's position when the device does not play it.
    double getLiveEditTime (const TransportControl&) const noexcept;
    // Any thread: the clock of the latest callback (false when it was being written, three times).
    bool readClock (LiveClock&) const noexcept;

    // Audio thread: queues a track's MIDI for the output with that name, to be sent when the
    // audio of the same samples is heard.
    void sendBlock (const juce::String& deviceName, const MidiMessageArray&, int blockOffset,
                    double sampleRate) noexcept ZENDREL_NONBLOCKING override;

    // Drives the callback as the device does.
    void processAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    struct LiveTarget
    {
        TransportControl* transport = nullptr;
        EditPlaybackContext* context = nullptr;
    };

    std::atomic<LiveTarget*> liveTarget { nullptr };
    std::atomic<std::vector<std::shared_ptr<WaveInputDevice>>*> meteredInputs { nullptr };
    std::atomic<std::vector<std::shared_ptr<MidiOutputDevice>>*> audioThreadOutputs { nullptr };
    mutable std::atomic<juce::uint32> callbackCounter { 0 };
    std::atomic<bool> running { false };
    std::atomic<int> deviceInputLatency { 0 }, deviceOutputLatency { 0 };
    double deviceRate = 0.0;
    LiveInput liveInput;
    LiveClock clock;                               // audio thread
    SequenceLockedRecord<LiveClock> publishedClock;
    ClickGenerator click;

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

private:
    LiveDriver& driver;
    TransportControl& transport;
};

} // namespace engine
