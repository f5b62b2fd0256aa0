#pragma once

#include "ClickGenerator.h"
#include "DeviceBackends.h"
#include "InputDevices.h"
#include "EditPlaybackContext.h"
#include "Realtime.h"
#include "RecordingWriter.h"
#include <atomic>
#include <memory>
#include <vector>

namespace engine
{

class PropertyStorage;
class TransportControl;
class EditPlaybackContext;

// The machine's audio and MIDI devices, and the live audio callback that plays the current
// edit. Device lists are rebuilt on the message thread after a change of the audio device
// (asynchronously; dispatchPendingUpdates flushes) or a MIDI rescan. Settings belong to the
// machine: they live in the engine's property storage, never in an edit.
class DeviceManager : public juce::ChangeBroadcaster,
                      public MidiOutputSink,
                      private juce::ChangeListener,
                      private juce::AsyncUpdater,
                      private juce::AudioIODeviceCallback
{
public:
    // Null back ends mean the system's (ALSA and JACK, JUCE's MIDI ports).
    DeviceManager (PropertyStorage&, std::unique_ptr<AudioBackend> = nullptr, std::unique_ptr<MidiBackend> = nullptr);
    ~DeviceManager() override;

    // The JUCE device manager holding the audio device (its device types come from the back end).
    struct BackendDeviceManager : public juce::AudioDeviceManager
    {
        AudioBackend* backend = nullptr;
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;
    };
    BackendDeviceManager deviceManager;

    // Opens the saved audio device (or the default one) and scans the MIDI ports.
    void initialise (int numInputChannels = 2, int numOutputChannels = 2);
    // Closes the audio device; the engine plays nothing live until it is opened again.
    void closeDevices();

    // 0 when no device runs.
    double getSampleRate() const;
    int getBlockSize() const;

    // Writes the audio device settings to the property storage.
    void saveSettings();

    // For callers that serialise device changes; the audio path never takes it.
    juce::CriticalSection& getDeviceLock() noexcept { return deviceLock; }

    // Rebuilds now whatever device change is still waiting.
    void dispatchPendingUpdates();
    void rescanWaveDeviceList();
    void rescanMidiDeviceList();

    int getNumWaveInDevices() const noexcept { return (int) waveInputs.size(); }
    WaveInputDevice* getWaveInDevice (int index) const noexcept;
    std::shared_ptr<WaveInputDevice> getSharedWaveInDevice (int index) const;

    // Physical inputs then the virtual "all_midi_in".
    std::vector<std::shared_ptr<MidiInputDevice>> getMidiInDevices() const { return midiInputs; }
    std::shared_ptr<MidiInputDevice> findMidiInputDeviceForID (const juce::String&) const;
    std::shared_ptr<VirtualMidiInputDevice> getAllMidiInsDevice() const;

    int getNumMidiOutDevices() const noexcept { return (int) midiOutputs.size(); }
    MidiOutputDevice* getMidiOutDevice (int index) const noexcept;
    std::shared_ptr<MidiOutputDevice> findMidiOutputDeviceForID (const juce::String&) const;
    // The first output with that name.
    std::shared_ptr<MidiOutputDevice> findMidiOutputDeviceByName (const juce::String&) const;

    PropertyStorage& getPropertyStorage() const noexcept { return storage; }
    MidiBackend& getMidiBackend() noexcept { return *midiBackend; }
    RecordingThumbnailManager& getRecordingThumbnailManager() noexcept { return thumbnails; }
    juce::TimeSliceThread& getWriterThread() noexcept { return writerThread; }

    //==============================================================================
    // Live playback: one transport's playback context at a time is played by the device.
    void attachContext (TransportControl&, EditPlaybackContext&);
    void detachContext (TransportControl&);
    bool isDeviceRunning() const noexcept { return running.load(); }

    // Returns once no audio callback that began before the call is still running.
    void waitForAudioCallbackPass() const;

    // The input of the block being processed (audio thread only).
    struct LiveInput
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
    };
    const LiveInput& getLiveInput() const noexcept { return liveInput; }

    // Edit time now for the attached transport, between two callbacks (any thread).
    double getLiveEditTime (const TransportControl&) const noexcept;

    // Audio thread: queues a track's MIDI for the output with that name, time-stamped.
    void sendBlock (const juce::String& deviceName, const MidiMessageArray&, double blockStartEditSeconds,
                    double sampleRate) noexcept ZENDREL_NONBLOCKING override;

    // Drives the callback as the device does (the dummy devices of tests use it through JUCE).
    void processAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    PropertyStorage& storage;
    std::unique_ptr<AudioBackend> audioBackend;
    std::unique_ptr<MidiBackend> midiBackend;
    juce::CriticalSection deviceLock;
    RecordingThumbnailManager thumbnails;
    juce::TimeSliceThread writerThread { "Recording writer" };

    std::vector<std::shared_ptr<WaveInputDevice>> waveInputs;
    std::vector<std::shared_ptr<MidiInputDevice>> midiInputs;
    std::vector<std::shared_ptr<MidiOutputDevice>> midiOutputs;
    mutable juce::CriticalSection midiListLock;   // MIDI and output threads read the lists
    std::atomic<bool> waveRescanPending { false }, midiRescanPending { false };

    // What the audio callback reads.
    struct LiveTarget
    {
        TransportControl* transport = nullptr;
        EditPlaybackContext* context = nullptr;
    };
    std::atomic<LiveTarget*> liveTarget { nullptr };
    std::atomic<std::vector<std::shared_ptr<WaveInputDevice>>*> meteredInputs { nullptr };
    std::atomic<std::vector<std::shared_ptr<MidiOutputDevice>>*> audioThreadOutputs { nullptr };
    double blockStartEditTime = 0.0, blockStartMs = 0.0;   // audio thread
    mutable std::atomic<juce::uint32> callbackCounter { 0 };
    std::atomic<bool> running { false };
    std::atomic<double> lastCallbackMs { 0.0 };
    double deviceRate = 0.0;
    LiveInput liveInput;
    ClickGenerator click;

    class OutputThread;
    std::unique_ptr<OutputThread> outputThread;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

    void rebuildWaveDevices();
    void rebuildMidiDevices();
    void handleMidiFromBackend (const juce::String& backendID, const juce::MidiMessage&);
    void followDeviceFormat();
    void setLiveTarget (LiveTarget*);

    friend class MidiOutputDevice;

    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
};

// Connects one edit's transport to the device: its playback contexts are played live.
class LiveContextDriver : public PlaybackContextDriver
{
public:
    LiveContextDriver (DeviceManager& dm, TransportControl& t) : manager (dm), transport (t) {}
    ~LiveContextDriver() override { manager.detachContext (transport); }

    void attachContext (EditPlaybackContext* context) override
    {
        if (context != nullptr)
            manager.attachContext (transport, *context);
        else
            manager.detachContext (transport);
    }

private:
    DeviceManager& manager;
    TransportControl& transport;
};

// Device names for the current audio device's input channels: one per channel, then one per
// adjacent pair (1+2, 3+4...), as "name" and "first + second".
struct WaveDeviceDescription
{
    juce::String name;
    int firstChannel = 0;
    bool stereo = false;
};
std::vector<WaveDeviceDescription> describeWaveInputs (const juce::StringArray& channelNames);

} // namespace engine
