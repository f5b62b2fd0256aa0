#include "EditPlaybackContext.h"
#include "Edit.h"
#include "RenderPlan.h"
#include <cmath>
#include <set>
#include <thread>

namespace engine
{

namespace
{
    constexpr double minLoopLength = 0.01;
}

EditPlaybackContext::EditPlaybackContext (Edit& e, PlayState& s, double rate, int blockSize, bool forRendering)
    : edit (e), state (s), sampleRate (rate), maxBlockSize (juce::jmax (16, blockSize)), rendering (forRendering)
{
    positionSamples = state.position.load() * sampleRate;
    unloopedSamples = state.unloopedPosition.load() * sampleRate;
    rebuild();
}

EditPlaybackContext::~EditPlaybackContext()
{
    jassert (! driven.load());
    std::unique_ptr<RenderPlan> neverTaken (pending.exchange (nullptr));
    collectRetiredPlans();
    std::unique_ptr<RenderPlan> plan (current);
    current = nullptr;

    if (plan != nullptr)
        for (auto* p : plan->getAllPlugins())
            p->baseClassDeinitialise();
}

void EditPlaybackContext::setDrivenFromAnotherThread (bool isDriven) noexcept
{
    driven.store (isDriven);
}

// A plan the audio thread has just taken: wait the moment it needs to finish the swap, so that
// `current` is stable (it changes only when a plan is pending, and only this thread makes one).
void EditPlaybackContext::waitForSwapInProgress()
{
    while (swapsDone.load (std::memory_order_acquire) != plansHandedOver)
        std::this_thread::yield();
}

void EditPlaybackContext::collectRetiredPlans()
{
    for (auto* plan = retiredHead.exchange (nullptr, std::memory_order_acquire); plan != nullptr;)
    {
        auto* next = plan->nextRetired;
        finishSwap (plan);
        plan = next;
    }
}

void EditPlaybackContext::rebuild()
{
    // A plan handed over earlier but never taken (the driver stalled) was never seen by the
    // audio thread: it is simply replaced.
    if (std::unique_ptr<RenderPlan> stale { pending.exchange (nullptr) })
        --plansHandedOver;
    waitForSwapInProgress();
    collectRetiredPlans();

    auto plan = std::make_unique<RenderPlan> (edit, sampleRate, maxBlockSize, rendering, current);

    // Only plugins that the running plan does not use may be (re)initialised here; the
    // first plan of a context initialises everything, at this context's rate.
    std::set<Plugin*> running;
    if (current != nullptr)
        for (auto* p : current->getAllPlugins())
            running.insert (p);

    for (auto* p : plan->getAllPlugins())
    {
        const bool sameFormat = p->isInitialised() && p->getSampleRate() == sampleRate && p->getBlockSize() == maxBlockSize;
        if (firstBuild || (running.count (p) == 0 && ! sameFormat))
        {
            p->baseClassDeinitialise();
            p->baseClassInitialise ({ sampleRate, maxBlockSize, state.position.load() });
        }
        else if (running.count (p) == 0)
        {
            p->reset();
        }
    }
    firstBuild = false;

    auto swapInPlace = [this] (RenderPlan* newPlan)
    {
        auto* old = current;
        if (old != nullptr)
            newPlan->takeStateFrom (*old);
        current = newPlan;
        finishSwap (old);
    };

    if (! driven.load())
    {
        // No other thread runs the graph.
        swapInPlace (plan.release());
        return;
    }

    ++plansHandedOver;
    pending.store (plan.release(), std::memory_order_release);

    for (int waited = 0; swapsDone.load (std::memory_order_acquire) != plansHandedOver; ++waited)
    {
        if (! driven.load())
        {
            // The driver stopped calling: take the plan back and swap here.
            if (auto* mine = pending.exchange (nullptr))
            {
                --plansHandedOver;
                swapInPlace (mine);
                return;
            }
        }
        else if (waited > 2000)
        {
            // A stalled driver: it takes the plan, before calling anything, when it resumes.
            return;
        }
        juce::Thread::sleep (1);
    }

    collectRetiredPlans();
}

void EditPlaybackContext::finishSwap (RenderPlan* oldPlan)
{
    std::unique_ptr<RenderPlan> old (oldPlan);
    if (old == nullptr)
        return;

    std::set<Plugin*> stillUsed;
    for (auto* p : current->getAllPlugins())
        stillUsed.insert (p);
    for (auto* p : old->getAllPlugins())
        if (stillUsed.count (p) == 0)
            p->baseClassDeinitialise();
}

void EditPlaybackContext::takePendingPlan() noexcept ZENDREL_NONBLOCKING
{
    auto* plan = pending.exchange (nullptr, std::memory_order_acq_rel);
    if (plan == nullptr)
        return;

    if (auto* old = current)
    {
        plan->takeStateFrom (*old);
        old->nextRetired = retiredHead.load (std::memory_order_relaxed);
        while (! retiredHead.compare_exchange_weak (old->nextRetired, old, std::memory_order_release, std::memory_order_relaxed)) {}
    }
    current = plan;
    swapsDone.fetch_add (1, std::memory_order_release);
}

void EditPlaybackContext::process (float* const* output, int numOutputChannels, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    // Decaying filters and tails must not fall into slow denormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;
    takePendingPlan();

    for (int ch = 0; ch < numOutputChannels; ++ch)
        juce::FloatVectorOperations::clear (output[ch], numSamples);

    if (current == nullptr)
        return;

    const bool playing = state.playing.load();
    bool allNotesOff = false;

    const auto requested = state.requestedPosition.exchange (std::numeric_limits<double>::quiet_NaN());
    if (! std::isnan (requested))
    {
        positionSamples = requested * sampleRate;
        unloopedSamples = positionSamples;
        allNotesOff = true;
    }

    if (playing != wasPlaying)
        allNotesOff = true;
    wasPlaying = playing;

    for (int done = 0; done < numSamples;)
    {
        int length = juce::jmin (maxBlockSize, numSamples - done);
        bool wrap = false;

        const auto loopStart = state.loopStart.load() * sampleRate;
        const auto loopEnd = state.loopEnd.load() * sampleRate;
        if (playing && state.looping.load() && (loopEnd - loopStart) >= minLoopLength * sampleRate
            && positionSamples < loopEnd && positionSamples + length >= loopEnd)
        {
            length = juce::jlimit (1, length, (int) std::ceil (loopEnd - positionSamples - 1.0e-6));
            wrap = positionSamples + length >= loopEnd - 1.0e-6;
        }

        current->process (output, numOutputChannels, done, length, positionSamples / sampleRate, playing, allNotesOff,
                          midiOutputSink.load (std::memory_order_relaxed));
        allNotesOff = false;

        if (playing)
        {
            positionSamples += length;
            unloopedSamples += length;
        }
        if (wrap)
        {
            positionSamples = loopStart;
            allNotesOff = true;
        }
        done += length;
    }

    state.position.store (positionSamples / sampleRate);
    state.unloopedPosition.store (unloopedSamples / sampleRate);
}

} // namespace engine
