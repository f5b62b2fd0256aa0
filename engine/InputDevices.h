#pragma once

#include "DeviceBackends.h"
#include "LevelMeasurer.h"
#include "Realtime.h"
#include <atomic>
#include <bitset>
#include <deque>
#include <memory>
#include <vector>

namespace engine
{

class DeviceManager;
class InputDeviceInstance;

// A source the edit can record from or monitor: an audio input (one channel or a stereo pair
// of the current audio device) or a MIDI input.
class InputDevice
{
public:
    enum class DeviceType { waveDevice, physicalMidiDevice, virtualMidiDevice };
    enum class MonitorMode { off, on, automatic };

    InputDevice (DeviceManager&, DeviceType, juce::String deviceID, juce::String name);
    virtual ~InputDevice() = default;

    DeviceManager& getDeviceManager() const noexcept { return manager; }
    DeviceType getDeviceType() const noexcept { return type; }
    bool isMidi() const noexcept { return type != DeviceType::waveDevice; }
    const juce::String& getDeviceID() const noexcept { return deviceID; }
    const juce::String& getName() const noexcept { return name; }

    // Persisted per machine.
    bool isEnabled() const noexcept { return enabled.load(); }
    virtual void setEnabled (bool);

    void setMonitorMode (MonitorMode m) noexcept { monitorMode.store (m); }
    MonitorMode getMonitorMode() const noexcept { return monitorMode.load(); }
    bool isMonitoring() const noexcept { return monitorMode.load() == MonitorMode::on; }

protected:
    DeviceManager& manager;
    const DeviceType type;
    const juce::String deviceID, name;
    std::atomic<bool> enabled { true };
    std::atomic<MonitorMode> monitorMode { MonitorMode::off };

    juce::String enabledKey() const;
    void loadEnabled (bool byDefault);

    JUCE_DECLARE_NON_COPYABLE (InputDevice)
};

// One input channel, or two adjacent ones as a stereo pair, of the current audio device.
class WaveInputDevice : public InputDevice
{
public:
    WaveInputDevice (DeviceManager&, juce::String name, int firstChannel, bool stereoPair);

    bool isStereoPair() const noexcept { return stereo; }
    int getFirstChannel() const noexcept { return firstChannel; }
    int getNumChannels() const noexcept { return stereo ? 2 : 1; }

    static juce::Array<int> getAvailableBitDepths() { return { 16, 24, 32 }; }
    // Refuses a depth that is not available; the previous one stays.
    bool setBitDepth (int bits);
    int getBitDepth() const noexcept { return bitDepth; }

    // Recordings are written as WAV; other formats are refused.
    bool setOutputFormat (const juce::String& formatName);
    juce::String getOutputFormat() const { return "WAV file"; }

    LevelMeasurer& getLevelMeasurer() noexcept { return levelMeasurer; }

private:
    const int firstChannel;
    const bool stereo;
    int bitDepth = 24;
    LevelMeasurer levelMeasurer;
};

// A MIDI input. Messages reach the instances of the edits (recording, monitoring) on the
// MIDI back end's thread.
class MidiInputDevice : public InputDevice
{
public:
    MidiInputDevice (DeviceManager&, DeviceType, juce::String deviceID, juce::String name);
    ~MidiInputDevice() override;

    // Recording settings the application sets; the engine records every note as played.
    bool recordingEnabled = true;
    bool mergeRecordings = false;
    bool replaceExistingClips = false;
    bool recordToNoteAutomation = false;
    juce::String quantisationType;
    void setChannelToUse (int channel) noexcept { channelToUse = channel; }
    void setChannelAllowed (int channel, bool allowed) noexcept;
    void setNoteFilterRange (int low, int high) noexcept { noteLow = low; noteHigh = high; }
    void setUseFullVelocity (bool b) noexcept { useFullVelocity = b; }
    void setMinimumLengthMs (double ms) noexcept { minimumLengthMs = ms; }

    // MIDI thread.
    void deliver (const juce::MidiMessage&);

    void addInstance (InputDeviceInstance*);
    void removeInstance (InputDeviceInstance*);

protected:
    int channelToUse = 0, noteLow = 0, noteHigh = 128;
    juce::uint32 allowedChannels = 0xffff;
    bool useFullVelocity = false;
    double minimumLengthMs = 0.0;
    juce::CriticalSection instanceLock;
    juce::Array<InputDeviceInstance*> instances;
};

// A port of the MIDI back end.
class PhysicalMidiInputDevice : public MidiInputDevice
{
public:
    PhysicalMidiInputDevice (DeviceManager&, juce::String deviceID, juce::String name, juce::String backendIdentifier);

    const juce::String& getBackendIdentifier() const noexcept { return backendIdentifier; }
    void setBackendIdentifier (const juce::String& id) { backendIdentifier = id; }
    void setEnabled (bool) override;

private:
    juce::String backendIdentifier;
};

// "All MIDI Ins": merges the listed physical inputs, or every enabled one with useAllInputs.
class VirtualMidiInputDevice : public MidiInputDevice
{
public:
    static constexpr const char* allMidiInsID = "all_midi_in";
    static constexpr const char* allMidiInsName = "All MIDI Ins";

    VirtualMidiInputDevice (DeviceManager&, juce::String deviceID, juce::String name);

    bool useAllInputs = true;
    juce::StringArray inputDevices;   // identifiers of the physical inputs gathered

    // Saves useAllInputs and inputDevices (joined by ";") and makes them effective.
    void saveProps();
    bool gathers (const juce::String& physicalID) const;

private:
    mutable juce::CriticalSection listLock;
    bool activeUseAll = true;
    juce::StringArray activeList;
    void loadProps();
};

// A MIDI output port. sendMessageNow may be called from any thread but the audio thread; the
// audio thread queues time-stamped messages that the engine's MIDI output thread sends (woken
// by the queueing, it sleeps otherwise). Whenever
// the port closes or changes (disabled, removed, plugged in again), every note it was sent and
// still sounds first gets its note-off.
class MidiOutputDevice
{
public:
    MidiOutputDevice (DeviceManager&, juce::String deviceID, juce::String name, juce::String backendIdentifier);
    ~MidiOutputDevice();

    const juce::String& getDeviceID() const noexcept { return deviceID; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getBackendIdentifier() const noexcept { return backendIdentifier; }
    void setBackendIdentifier (const juce::String& id) { backendIdentifier = id; }

    // Persisted per machine; the port is opened while enabled.
    bool isEnabled() const noexcept { return enabled.load(); }
    void setEnabled (bool);

    void sendMessageNow (const juce::MidiMessage&);

    // Audio thread: a short message to send at a time of juce::Time::getMillisecondCounterHiRes.
    bool queueMessage (const juce::MidiMessage&, double timeMs) noexcept ZENDREL_NONBLOCKING;
    // Any other thread: a message sent right after everything the audio thread has queued so far
    // (the note-offs of a graph that stopped being played).
    void queueAfterAudio (const juce::MidiMessage&);
    // Output thread: sends what is due; returns when the next queued message is due (infinite
    // when nothing is queued).
    double sendDueMessages (double nowMs);

private:
    DeviceManager& manager;
    const juce::String deviceID, name;
    juce::String backendIdentifier;
    std::atomic<bool> enabled { true };
    juce::CriticalSection portLock;
    std::unique_ptr<MidiOutputPort> port;
    std::array<std::bitset<128>, 16> soundingNotes;   // sent through the port, under portLock

    std::atomic<juce::uint64> numQueuedByAudio { 0 };
    juce::uint64 numTakenFromAudio = 0;                 // output thread
    struct AfterAudio
    {
        juce::uint64 afterQueued = 0;
        juce::MidiMessage message;
    };
    juce::CriticalSection afterAudioLock;
    std::deque<AfterAudio> afterAudio;

    struct Queued
    {
        double timeMs = 0.0;
        juce::uint8 bytes[3] {};
        int size = 0;
    };
    static constexpr int queueSize = 1024;
    juce::AbstractFifo fifo { queueSize };
    std::array<Queued, (size_t) queueSize> queue {};

    void openPort (bool shouldBeOpen);
    void sendAfterAudioUpTo (juce::uint64 numTaken);
    void followSoundingNotes (const juce::MidiMessage&);
    void sendNoteOffsForSoundingNotes (MidiOutputPort&) const;

    JUCE_DECLARE_NON_COPYABLE (MidiOutputDevice)
};

} // namespace engine
