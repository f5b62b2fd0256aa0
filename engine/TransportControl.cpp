/*
 * Runs play, stop, seek and loop for one edit and owns the lifetime of its playback context.
 * Controls reach the audio thread through the atomics in state, while contexts are built, freed
 * and rebuilt on the message thread. With a driver, a freed context is first detached, then
 * destroyed by an action the driver runs once the audio thread has left it; contextsLeaving counts
 * those still waiting. A new context is attached only after that.
 */
#include "TransportControl.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include "MessageThread.h"

namespace engine
{

TransportControl::TransportControl (Edit& e) : edit (e) {}

TransportControl::~TransportControl()
{
    cancelPendingUpdate();
    context.reset();
}

// A pending rebuild runs before playing is set, so playback starts on the current plan. While the
// edit renders no context is allocated, hence the null check below.
void TransportControl::play (bool)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    ensureContextAllocated();
    dispatchPendingUpdates();
    state.playing.store (true);
    // Clip audio is read ahead while playing only.
    if (context != nullptr)
        context->positionChanged();
}

void TransportControl::stop (bool discardRecordings, bool, bool)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    stopRecording (discardRecordings);
    state.playing.store (false);
}

void TransportControl::setPosition (double seconds)
{
    if (! std::isfinite (seconds))
        return;
    seconds = juce::jmax (0.0, seconds);
    if (context != nullptr)
        state.requestedPosition.store (seconds);
    // Read back at once; the audio thread confirms it at its next block.
    state.position.store (seconds);
    state.unloopedPosition.store (seconds);
    if (context != nullptr)
        context->positionChanged();
}

double TransportControl::getPosition() const noexcept
{
    // NaN means no jump is waiting; otherwise the requested time wins over the stored position.
    const auto requested = state.requestedPosition.load();
    return std::isnan (requested) ? state.position.load() : requested;
}

void TransportControl::setLoopRange (TimeRange range)
{
    if (! std::isfinite (range.start) || ! std::isfinite (range.end))
        return;
    // Reversed ends are swapped and the start is held at 0: 8 to 2 becomes 2 to 8, and -1 to 4
    // becomes 0 to 4.
    const auto s = juce::jmax (0.0, juce::jmin (range.start, range.end));
    const auto e = juce::jmax (range.start, range.end);
    state.loopStart.store (s);
    state.loopEnd.store (e);
}

void TransportControl::setPlaybackFormat (double rate, int maxBlockSize)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // Written as a negation so that a NaN rate is refused too.
    if (! (rate > 0.0) || maxBlockSize <= 0)
        return;
    if (rate == sampleRate && maxBlockSize == blockSize)
        return;
    sampleRate = rate;
    blockSize = maxBlockSize;
    if (context != nullptr)
        ensureContextAllocated (true);
}

void TransportControl::ensureContextAllocated (bool alwaysReallocate)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (edit.isRendering())
        return;
    if (context != nullptr && ! alwaysReallocate)
        return;
    // Read before the old context is freed, since freeing clears the flag.
    const bool wasPlaying = state.playing.load();
    freePlaybackContext();
    cancelPendingUpdate();
    useDeviceFormat();
    // A driver that runs its actions at once has already brought the count back to 0 here.
    const bool deviceLeftThePrevious = contextsLeaving == 0 || driver == nullptr;
    context = std::make_unique<EditPlaybackContext> (edit, state, sampleRate, blockSize, false, deviceLeftThePrevious);
    const auto generation = ++contextGeneration;
    state.playing.store (wasPlaying);
    if (driver == nullptr)
        return;

    auto attach = [this, generation]
    {
        // When deferred, this may run after the context was freed or replaced; the generation
        // tells a newer context from the one this action was made for.
        if (context == nullptr || contextGeneration != generation)
            return;   // freed meanwhile
        context->preparePlugins();
        context->setDrivenFromAnotherThread (true);
        driver->attachContext (context.get());
    };
    if (deviceLeftThePrevious)
        attach();
    else
        driver->afterAudioPass (attach);
}

void TransportControl::setContextDriver (PlaybackContextDriver* newDriver)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (newDriver == driver)
        return;
    // The old context must go while driver still points to the old driver, which has to detach it.
    // Freeing also clears playing, so the new context starts stopped.
    const bool hadContext = context != nullptr;
    freePlaybackContext();
    driver = newDriver;
    if (hadContext)
        ensureContextAllocated();
}

void TransportControl::freePlaybackContext()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    cancelPendingUpdate();
    if (context == nullptr)
        return;
    stopRecording (false);
    state.playing.store (false);
    if (driver != nullptr)
    {
        // A callback may still be inside it (a stalled device): it goes when that has returned.
        driver->attachContext (nullptr);
        ++contextsLeaving;
        // Shared ownership because std::function needs a copyable callable, which a captured
        // unique_ptr would prevent.
        std::shared_ptr<EditPlaybackContext> leaving (std::move (context));
        driver->afterAudioPass ([this, leaving]() mutable
        {
            leaving->setDrivenFromAnotherThread (false);
            leaving.reset();
            --contextsLeaving;
        });
        return;
    }
    context->setDrivenFromAnotherThread (false);
    context.reset();
}

void TransportControl::editStructureChanged (bool now)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (context == nullptr)
        return;
    if (now)
    {
        // This rebuild covers the queued one, which would only repeat the work.
        cancelPendingUpdate();
        context->rebuild();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void TransportControl::dispatchPendingUpdates()
{
    if (isUpdatePending())
        handleUpdateNowIfNeeded();
}

void TransportControl::handleAsyncUpdate()
{
    if (context != nullptr)
        context->rebuild();
}

} // namespace engine
