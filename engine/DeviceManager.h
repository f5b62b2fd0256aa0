#pragma once

#include "DeviceBackends.h"
#include "InputDevices.h"
#include "LiveDriver.h"
#include "QuietTimeSliceThread.h"
#include "RecordingWriter.h"
#include <atomic>
#include <memory>
#include <vector>

namespace engine
{

class PropertyStorage;

// The machine's audio and MIDI devices, and the live driver that plays the current edit on
// them. Device lists are rebuilt on the message thread after a change of the audio device
// (asynchronously; dispatchPendingUpdates flushes) or a MIDI rescan. Settings belong to the
// machine: they live in the engine's property storage, never in an edit.
class DeviceManager : public juce::ChangeBroadcaster,
                      private juce::ChangeListener,
                      private juce::AsyncUpdater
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

    //==============================================================================
    // MIDI input for the application, on the back end's threads: the input's stable identifier
    // (as the engine's devices carry it), its name and the message.
    class MidiInputListener
    {
    public:
        virtual ~MidiInputListener() = default;
        virtual void handleIncomingMidiMessage (const juce::String& deviceID, const juce::String& name,
                                                const juce::MidiMessage&) = 0;
    };

    // Every message of every enabled physical input. Once removal returns no call is under way.
    void addMidiInputListener (MidiInputListener&);
    void removeMidiInputListener (MidiInputListener&);

    // A back-end input port kept open for one listener of its own, whether or not the engine
    // has it enabled. The listener hears the port only while no enabled input of the engine
    // delivers it to the listeners above, so that nothing arrives twice (back-end ports may be
    // shared). Once the tap is destroyed no call is under way and the port closes unless the
    // engine uses it.
    class MidiInputTap
    {
    public:
        ~MidiInputTap();
        const juce::String& getBackendIdentifier() const noexcept { return backendIdentifier; }

    private:
        friend class DeviceManager;
        MidiInputTap (DeviceManager&, juce::String backendID, juce::String deviceID, juce::String name, MidiInputListener&);
        DeviceManager* manager;
        const juce::String backendIdentifier, deviceID, name;
        MidiInputListener& listener;
        JUCE_DECLARE_NON_COPYABLE (MidiInputTap)
    };
    // Null when the back end lists no input with that identifier.
    std::unique_ptr<MidiInputTap> openMidiInputTap (const juce::String& backendIdentifier, MidiInputListener&);

    // Opens or closes a back-end input port for the engine; a port a tap holds stays open.
    void setMidiInputPortOpen (const juce::String& backendIdentifier, bool engineUsesIt);

    PropertyStorage& getPropertyStorage() const noexcept { return storage; }
    MidiBackend& getMidiBackend() noexcept { return *midiBackend; }
    RecordingThumbnailManager& getRecordingThumbnailManager() noexcept { return thumbnails; }
    QuietTimeSliceThread& getWriterThread() noexcept { return writerThread; }

    // The audio callback that plays the current edit, with its click, MIDI output and clock.
    LiveDriver& getLiveDriver() noexcept { return liveDriver; }
    bool isDeviceRunning() const noexcept { return liveDriver.isDeviceRunning(); }

private:
    PropertyStorage& storage;
    std::unique_ptr<AudioBackend> audioBackend;
    std::unique_ptr<MidiBackend> midiBackend;
    juce::CriticalSection deviceLock;
    RecordingThumbnailManager thumbnails;
    QuietTimeSliceThread writerThread { "Take writer" };   // 15 characters at most: the name the system shows

    std::vector<std::shared_ptr<WaveInputDevice>> waveInputs;
    std::vector<std::shared_ptr<MidiInputDevice>> midiInputs;
    std::vector<std::shared_ptr<MidiOutputDevice>> midiOutputs;
    mutable juce::CriticalSection midiListLock;   // MIDI and output threads read the lists
    std::vector<MidiInputListener*> midiInputListeners;   // under midiListLock
    std::vector<MidiInputTap*> midiInputTaps;             // under midiListLock
    std::atomic<bool> waveRescanPending { false }, midiRescanPending { false };

    LiveDriver liveDriver;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;

    void rebuildWaveDevices();
    void rebuildMidiDevices();
    void handleMidiFromBackend (const juce::String& backendID, const juce::MidiMessage&);
    void closeMidiInputTap (MidiInputTap&);
    bool isPortTapped (const juce::String& backendID) const;
    void followDeviceFormat();

    JUCE_DECLARE_NON_COPYABLE (DeviceManager)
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
