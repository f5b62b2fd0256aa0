#pragma once

#include "Realtime.h"
#include "TransportControl.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

namespace engine
{

class Edit;
class InputDevice;
class InputDeviceInstance;
class MidiInputDevice;
class RenderPlan;
class MidiMessageArray;

// Receives, on the audio thread, the MIDI of every track whose output is a MIDI device
// (after its plugins; nothing from a muted or solo-silenced track). Timestamps are seconds
// from blockStart. Implementations must not lock, allocate or wait.
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;
    virtual void sendBlock (const juce::String& deviceName, const MidiMessageArray& midi,
                            double blockStartEditSeconds, double sampleRate) noexcept = 0;
};

// Runs an edit's graph. The same code serves the live device callback and the offline
// renderer: the driver calls process() block by block.
//
// The graph follows a render plan, an immutable description of the edit built on the
// message thread. A structural change builds a new plan and hands it over atomically; the
// audio thread picks it up at the start of its next block and the message thread frees the
// old one. Nothing on the audio path locks, allocates or waits.
class EditPlaybackContext
{
public:
    EditPlaybackContext (Edit&, PlayState&, double sampleRate, int maxBlockSize, bool forRendering);
    ~EditPlaybackContext();

    Edit& getEdit() const noexcept { return edit; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    // Message thread: builds a plan from the edit as it is now and puts it in place. When a
    // driver runs on another thread this waits (a block or two) until the audio thread has
    // taken the new plan, so that whatever the old plan held is no longer used on return.
    void rebuild();

    // A live driver calls process() from its own thread; it says so here (and must stop
    // calling before it says false). Without a driver, whoever calls process() is the audio thread.
    void setDrivenFromAnotherThread (bool) noexcept;

    // The edit's instance of an input device (the instances belong to the edit, so they outlive
    // a reallocated context); adding a MIDI input's instance makes sure it exists.
    InputDeviceInstance* getInputFor (InputDevice*) const;
    void addMidiInputDeviceInstance (MidiInputDevice&);

    // Set before a driver runs (or while none does).
    void setMidiOutputSink (MidiOutputSink* sink) noexcept { midiOutputSink.store (sink); }

    // Audio thread: renders numSamples (any number: long blocks are split internally) into
    // the first two output channels, others cleared, and advances the play state.
    void process (float* const* output, int numOutputChannels, int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    Edit& edit;
    PlayState& state;
    const double sampleRate;
    const int maxBlockSize;
    const bool rendering;

    RenderPlan* current = nullptr;              // the audio thread's
    std::atomic<RenderPlan*> pending { nullptr };
    std::atomic<RenderPlan*> retiredHead { nullptr }; // plans the audio thread let go of
    std::atomic<int> swapsDone { 0 };
    int plansHandedOver = 0;                           // message thread
    std::atomic<bool> driven { false };
    std::atomic<MidiOutputSink*> midiOutputSink { nullptr };
    bool firstBuild = true;

    // Audio-thread play state.
    double positionSamples = 0.0;
    double unloopedSamples = 0.0;
    bool wasPlaying = false;

    void takePendingPlan() noexcept ZENDREL_NONBLOCKING;
    void processBlock (float* const* output, int numOutputChannels, int offset, int numSamples) noexcept ZENDREL_NONBLOCKING;
    void finishSwap (RenderPlan* old);
    void waitForSwapInProgress();
    void collectRetiredPlans();

    JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
};

} // namespace engine
