#pragma once

#include "Realtime.h"
#include "TransportControl.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <memory>

namespace engine
{

class ClipReadAhead;
class Edit;
class InputDevice;
class InputDeviceInstance;
class MidiInputDevice;
class RenderPlan;
class MidiMessageArray;

// Receives, on the audio thread, the MIDI of every track whose output is a MIDI device
// (after its plugins; from a muted or solo-silenced track only the note-offs of what it left
// sounding). Timestamps are seconds from the part of the driver's block that starts at
// blockOffset samples. Implementations must not lock, allocate or wait.
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;
    virtual void sendBlock (const juce::String& deviceName, const MidiMessageArray& midi,
                            int blockOffset, double sampleRate) noexcept = 0;
};

// How one block of the driver maps onto edit time: contiguous parts, split where playback
// jumps back to the loop start.
struct BlockTimeline
{
    static constexpr int maxParts = 8;

    struct Part
    {
        int start = 0, length = 0;    // samples of the driver's block
        double editTime = 0.0;        // at the part's first sample
        bool allNotesOff = false;     // playback started, stopped, jumped or wrapped here
        double editSample = 0.0;      // editTime in samples: the next part of a contiguous play
                                      // starts exactly where this one ends
    };

    std::array<Part, maxParts> parts {};
    int numParts = 0;
    bool playing = false;
};

// Runs an edit's graph. The same code serves the live device callback and the offline
// renderer: the driver calls process() block by block.
//
// The graph follows a render plan, an immutable description of the edit built on the
// message thread. A structural change builds a new plan and hands it over atomically; the
// audio thread picks it up at the start of its next block and the message thread frees the
// old one afterwards. Nothing on the audio path locks, allocates or waits, and nothing on the
// message thread waits for the audio thread.
class EditPlaybackContext : private juce::Timer
{
public:
    // Without preparePluginsNow the plugins are neither initialised nor released until
    // preparePlugins(): they may still be in use by a callback inside another context.
    EditPlaybackContext (Edit&, PlayState&, double sampleRate, int maxBlockSize, bool forRendering,
                         bool preparePluginsNow = true);
    ~EditPlaybackContext() override;

    // Message thread, before any driver calls: initialises every plugin of the graph at this
    // context's rate.
    void preparePlugins();

    Edit& getEdit() const noexcept { return edit; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    // Message thread: builds a plan from the edit as it is now and puts it in place. When a
    // driver runs on another thread the plan is handed over and taken at the driver's next
    // block: a block under way finishes with the old plan, whose objects stay alive until the
    // message thread retires it (plugins it alone used are deinitialised then). With a driver
    // that no longer calls, the plan waits for it, or is put in place once it says it stopped.
    void rebuild();

    // A live driver calls process() from its own thread; it says so here (and must stop
    // calling before it says false). Without a driver, whoever calls process() is the audio thread.
    void setDrivenFromAnotherThread (bool) noexcept;

    // The edit's instance of an input device (the instances belong to the edit, so they outlive
    // a reallocated context); adding a MIDI input's instance makes sure it exists.
    InputDeviceInstance* getInputFor (InputDevice*) const;
    void addMidiInputDeviceInstance (MidiInputDevice&);

    // Message thread: the play position was moved, or playback started; clip audio there is
    // read ahead at once.
    void positionChanged();

    // Set before a driver runs (or while none does).
    void setMidiOutputSink (MidiOutputSink* sink) noexcept { midiOutputSink.store (sink); }

    // Audio thread: renders numSamples (any number: long blocks are split internally) into
    // the first two output channels, others cleared, and advances the play state.
    void process (float* const* output, int numOutputChannels, int numSamples) noexcept ZENDREL_NONBLOCKING;

    // The same in two steps, for a driver that needs the block's edit times before rendering:
    // planBlock takes a new render plan, applies a requested jump and the loop, and advances
    // the play state; renderBlock renders what it planned.
    BlockTimeline planBlock (int numSamples) noexcept ZENDREL_NONBLOCKING;
    void renderBlock (float* const* output, int numOutputChannels, const BlockTimeline&) noexcept ZENDREL_NONBLOCKING;

    // Message thread, once no driver calls process() any more: the note-offs of every note the
    // graph left sounding on a MIDI output.
    void releaseMidiOutputs (MidiOutputSink&);

    // Any thread: whether the latest block ran any track, bus or the master. False once the
    // transport is stopped and nothing can sound: then no meter of the edit rises until the
    // transport starts, an input is monitored, MIDI reaches a track or a plugin plays on its own.
    bool isGraphRunning() const noexcept { return graphRan.load (std::memory_order_relaxed); }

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
    // Message thread: the plan the audio thread plays or has taken to play next, and the one
    // handed over after it, not known to be taken yet. The message thread never reads
    // `current` while a driver may be swapping it.
    int plansHandedOver = 0;
    RenderPlan* playingPlan = nullptr;
    RenderPlan* handedOverPlan = nullptr;
    std::atomic<bool> driven { false };
    std::atomic<MidiOutputSink*> midiOutputSink { nullptr };
    std::atomic<bool> graphRan { true };
    bool firstBuild = true;
    bool pluginsPrepared = true;
    std::unique_ptr<ClipReadAhead> readAhead;   // live playback only

    // Audio-thread play state.
    double positionSamples = 0.0;
    double unloopedSamples = 0.0;
    bool wasPlaying = false;

    void takePendingPlan() noexcept ZENDREL_NONBLOCKING;
    void swapInPlace (RenderPlan*);
    void timerCallback() override;
    void finishSwap (RenderPlan* old);
    // Takes back the plan handed over and not taken yet, if any (null when it was taken).
    RenderPlan* takeBackPendingPlan();
    void collectRetiredPlans();

    JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
};

} // namespace engine
