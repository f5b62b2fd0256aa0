#pragma once

#include "InputDevices.h"
#include "RecordingWriter.h"
#include "TransportControl.h"
#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <limits>
#include <atomic>
#include <memory>
#include <vector>

namespace engine
{

class AudioTrack;
class Edit;
class MidiMessageArray;

// Messages captured from a MIDI input while recording, time-stamped in edit seconds; the
// message thread reads each once, in order.
class LiveMidiBuffer
{
public:
    void add (const juce::MidiMessage&);
    // Moves every queued message into dest (appended).
    void readAll (std::vector<juce::MidiMessage>& dest);
    int getNumQueued() const;

private:
    mutable juce::CriticalSection lock;
    std::vector<juce::MidiMessage> queued;
};

// An input device as one edit uses it: the tracks it targets, which of them record, and the
// recordings under way.
class InputDeviceInstance
{
public:
    static constexpr int maxTargets = 8;

    InputDeviceInstance (Edit&, std::shared_ptr<InputDevice>);
    ~InputDeviceInstance();

    Edit& edit;
    TransportControl& transport;
    InputDevice& owner;
    InputDevice& getInputDevice() const noexcept { return owner; }
    bool isMidi() const noexcept { return owner.isMidi(); }

    // Targets; moveToTrack removes the other targets.
    juce::Result setTarget (AudioTrack&, bool moveToTrack);
    juce::Result removeTarget (AudioTrack&);
    bool isOnTargetTrack (const AudioTrack&, int index = 0) const;
    juce::Array<AudioTrack*> getTargetTracks() const;

    // Arming, per target; ignored for a track that is not a target.
    void setRecordingEnabled (const AudioTrack&, bool);
    bool isRecordingEnabled (const AudioTrack&) const;
    bool isArmed() const;

    // Capturing for the track now: the transport records and its punch-in has been reached.
    bool isRecording (const AudioTrack&) const;
    // Still capturing, or holding data not yet written and turned into a clip.
    bool isRecordingActive (const AudioTrack&) const;
    bool isRecordingActive() const;
    // Where the recording for the track starts (NaN when none).
    double getPunchInTime (const AudioTrack&) const;
    juce::File getRecordingFile (const AudioTrack&) const;

    // MIDI inputs: what the current recording captures, in edit seconds.
    std::shared_ptr<LiveMidiBuffer> getLiveMidiBuffer() const noexcept { return liveMidi; }

    //==============================================================================
    // Engine side.
    struct Target
    {
        AudioTrack* track = nullptr;              // message thread; the render plan is rebuilt after a change
        std::atomic<bool> armed { false };
        // Recording state.
        std::atomic<RecordingWriter*> writer { nullptr };
        std::atomic<bool> capturing { false };
        std::atomic<bool> active { false };
        double punchIn = std::numeric_limits<double>::quiet_NaN();
        double stopTime = 0.0;
        bool discard = false;
        std::unique_ptr<RecordingWriter> ownedWriter;
        std::vector<juce::MidiMessage> midiTake; // under midiLock
    };

    // Audio thread, from the render plan's node of the target's track.
    void processLiveAudio (Target&, juce::AudioBuffer<float>& buffer, int channels, int inputOffset, int numSamples,
                           double t0, double sampleRate, bool playing) noexcept ZENDREL_NONBLOCKING;
    // The targets of a track (for the render plan).
    Target* getTargetFor (const AudioTrack&) noexcept;

    // MIDI thread.
    void handleIncomingMidi (const juce::MidiMessage&);

    // Message thread, before the instance goes: no MIDI, writer or audio thread reaches it
    // through its device or its writers any more. A callback already inside the graph may still.
    void disconnect();

    // Message thread, from the transport.
    juce::Result prepareRecording (double punchIn, double sampleRate);
    void startPreparedRecording();
    void stopRecording (double stopTime, bool discard);
    void abandonPreparedRecording();
    // Makes the clips of finished recordings; true when something is still being written.
    bool finishCompletedRecordings();

private:
    std::shared_ptr<InputDevice> device;
    std::array<Target, (size_t) maxTargets> targets;
    std::shared_ptr<LiveMidiBuffer> liveMidi;
    juce::CriticalSection midiLock;
    std::atomic<bool> midiRecording { false };

    Target* find (const AudioTrack&) const noexcept;
    void makeMidiClip (Target&);

    JUCE_DECLARE_NON_COPYABLE (InputDeviceInstance)
};

// The input device instances of one edit, made for the enabled devices of the engine.
class EditInputDevices : private juce::AsyncUpdater
{
public:
    explicit EditInputDevices (Edit&);
    ~EditInputDevices() override;

    // What the edit's transport hands its playback contexts to.
    PlaybackContextDriver& getLiveDriver() noexcept { return *liveDriver; }

    // Message thread, before the edit goes: nothing but a callback already inside the graph
    // reaches the instances any more.
    void disconnect();

    // Brings the instances in line with the engine's devices, then returns them.
    juce::Array<InputDeviceInstance*> getAllInputDevices();
    // The instances as they are, without looking at the devices (render plan).
    juce::Array<InputDeviceInstance*> getInstances() const;
    InputDeviceInstance* getInputFor (const InputDevice&);

    bool isAnyArmed() const;
    bool isAnyRecordingActive() const;

    // Transport.
    bool startRecording (double punchIn);
    void stopRecording (double stopTime, bool discard);

    // Writer threads call this when a file is complete; the clips are made on the message thread.
    void recordingCompleted() { triggerAsyncUpdate(); }

    // The recordings turned into clips since the last call that lost samples (written as
    // silence) or could not be written whole (a full disk: the clip holds what was written).
    std::vector<RecordingReport> takeRecordingReports();
    void addRecordingReport (const RecordingReport& r) { reports.push_back (r); }
    void dispatchPendingUpdates() { handleUpdateNowIfNeeded(); }

private:
    Edit& edit;
    std::vector<std::unique_ptr<InputDeviceInstance>> instances;
    std::unique_ptr<PlaybackContextDriver> liveDriver;
    std::vector<RecordingReport> reports;

    void sync();
    void handleAsyncUpdate() override;
};

// Name of the folder file for a new recording of a track, unused so far.
juce::File makeRecordingFile (const juce::File& folder, const juce::String& trackName);

} // namespace engine
