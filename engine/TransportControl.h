#pragma once

#include "EngineTypes.h"
#include "Realtime.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace engine
{

class Edit;
class EditPlaybackContext;

// The play state shared by a playback context (audio thread) and whoever drives it.
// The audio thread owns the position; others request changes through atomics.
struct PlayState
{
    std::atomic<bool> playing { false };
    std::atomic<double> position { 0.0 };          // seconds, written by the audio thread
    std::atomic<double> unloopedPosition { 0.0 };
    std::atomic<double> requestedPosition { std::numeric_limits<double>::quiet_NaN() };
    std::atomic<bool> looping { false };
    std::atomic<double> loopStart { 0.0 }, loopEnd { 0.0 };
    bool isRendering = false;
};

// Whatever calls a live context's process() from its own thread (the audio device callback).
class PlaybackContextDriver
{
public:
    virtual ~PlaybackContextDriver() = default;
    // Message thread. With a context, start calling its process(); with null, stop calling it.
    // The audio thread may still be inside the previous context when this returns.
    virtual void attachContext (EditPlaybackContext*) = 0;
    // Message thread: runs the action once the audio thread can no longer be inside a context
    // attached before the call. By default at once, for a driver whose attachContext returns
    // only when the previous context is no longer in use.
    virtual void afterAudioPass (std::function<void()> action) { action(); }
};

// Play, stop, position and loop of one edit, and its playback context.
class TransportControl : private juce::AsyncUpdater
{
public:
    explicit TransportControl (Edit&);
    ~TransportControl() override;

    void play (bool justSendMMC = false);
    void stop (bool discardRecordings = false, bool clearDevices = false, bool canSendMMCStop = true);
    bool isPlaying() const noexcept { return state.playing.load(); }
    bool isRecording() const noexcept { return recording.load(); }

    // Starts recording the armed inputs at the current position P; with a count-in the
    // transport starts one or two bars before P with the click on. Does nothing (and
    // isRecording stays false) when no input is armed, unless allowed.
    void record (bool justSendMMC = false, bool allowRecordingIfNoInputsArmed = false);
    double getRecordPunchIn() const noexcept { return recordPunchIn.load(); }

    Edit& getEdit() const noexcept { return edit; }

    // While playing, the jump happens at the next block.
    void setPosition (double seconds);
    double getPosition() const noexcept;
    double getUnloopedPosition() const noexcept { return state.unloopedPosition.load(); }

    // Loop: wraps from end to start when on and the range is at least 0.01 s.
    void setLoopRange (TimeRange);
    TimeRange getLoopRange() const noexcept { return { state.loopStart.load(), state.loopEnd.load() }; }
    void setLooping (bool shouldLoop) noexcept { state.looping.store (shouldLoop); }
    bool isLooping() const noexcept { return state.looping.load(); }

    // Rate and block size of the live context (the device's, once a device drives it).
    void setPlaybackFormat (double sampleRate, int maxBlockSize);
    double getPlaybackSampleRate() const noexcept { return sampleRate; }
    int getPlaybackBlockSize() const noexcept { return blockSize; }

    // The live driver of this edit's contexts; null for none (tests, offline use).
    void setContextDriver (PlaybackContextDriver*);

    // A context freed while the live device may still be inside it (a stalled callback) goes
    // once the device has left it; a context allocated meanwhile prepares its plugins and is
    // played only then, since the two share them.
    void ensureContextAllocated (bool alwaysReallocate = false);
    void freePlaybackContext();
    bool isPlayContextActive() const noexcept { return context != nullptr; }
    // Message thread: a context freed earlier may still be in use by the live device.
    bool isLiveGraphStillInUse() const noexcept { return contextsLeaving > 0; }
    EditPlaybackContext* getCurrentPlaybackContext() const noexcept { return context.get(); }

    // Rebuilds the render plan of the context, if any: now when `now`, else asynchronously.
    void editStructureChanged (bool now);
    // Runs a pending asynchronous rebuild at once, or drops it.
    void dispatchPendingUpdates();
    void cancelPendingUpdates() { cancelPendingUpdate(); }

    PlayState& getPlayState() noexcept { return state; }

private:
    Edit& edit;
    PlayState state;

public:
    // The loop switch, as a property: transport.looping = true.
    std::atomic<bool>& looping { state.looping };

private:
    std::unique_ptr<EditPlaybackContext> context;
    std::atomic<bool> recording { false };
    std::atomic<double> recordPunchIn { 0.0 };
    double sampleRate = 44100.0;
    int blockSize = 512;
    PlaybackContextDriver* driver = nullptr;
    int contextsLeaving = 0;             // freed, the device may still be inside
    juce::uint32 contextGeneration = 0;  // one more for every context allocated

    void handleAsyncUpdate() override;

    // The live device (LivePlayback.cpp).
    void useDeviceFormat();
    void stopRecording (bool discard);

    JUCE_DECLARE_NON_COPYABLE (TransportControl)
};

} // namespace engine
