#include "EditPlaybackContext.h"
#include "ClipReadAhead.h"
#include "Edit.h"
#include "RenderPlan.h"
#include <cmath>
#include <set>
#include <utility>
#include "MessageThread.h"

namespace engine
{

namespace
{
    constexpr double minLoopLength = 0.01;
    constexpr int retireIntervalMs = 20;
}

EditPlaybackContext::EditPlaybackContext (Edit& e, PlayState& s, double rate, int blockSize, bool forRendering,
                                          bool preparePluginsNow)
    : edit (e), state (s), sampleRate (rate), maxBlockSize (juce::jmax (16, blockSize)), rendering (forRendering),
      pluginsPrepared (preparePluginsNow)
{
    positionSamples = state.position.load() * sampleRate;
    unloopedSamples = state.unloopedPosition.load() * sampleRate;
    if (! rendering)
        readAhead = std::make_unique<ClipReadAhead> (edit.getEngine().getAudioFileCache().getReadAheadThread(), state);
    rebuild();
}

EditPlaybackContext::~EditPlaybackContext()
{
    jassert (! driven.load());
    stopTimer();
    readAhead.reset();
    std::unique_ptr<RenderPlan> neverTaken (takeBackPendingPlan());
    collectRetiredPlans();
    std::unique_ptr<RenderPlan> plan (current);
    current = nullptr;

    if (plan != nullptr && pluginsPrepared)
        for (auto* p : plan->getAllPlugins())
            p->baseClassDeinitialise();
}

void EditPlaybackContext::preparePlugins()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    jassert (! driven.load());
    if (std::exchange (pluginsPrepared, true))
        return;
    if (current != nullptr)
        for (auto* p : current->getAllPlugins())
        {
            p->baseClassDeinitialise();
            p->baseClassInitialise ({ sampleRate, maxBlockSize, state.position.load() });
        }
    firstBuild = false;
}

void EditPlaybackContext::setDrivenFromAnotherThread (bool isDriven) noexcept
{
    driven.store (isDriven);
}

RenderPlan* EditPlaybackContext::takeBackPendingPlan()
{
    auto* notTaken = pending.exchange (nullptr);
    if (notTaken != nullptr)
        --plansHandedOver;
    else if (handedOverPlan != nullptr)
        playingPlan = handedOverPlan;    // the audio thread has it, or is putting it in place
    handedOverPlan = nullptr;
    return notTaken;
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
    jassert (rendering || isMessageThreadOrNone());
    // A plan handed over earlier but never taken (the driver stalled) was never seen by the
    // audio thread: it is simply replaced.
    std::unique_ptr<RenderPlan> stale (takeBackPendingPlan());
    collectRetiredPlans();

    auto plan = std::make_unique<RenderPlan> (edit, sampleRate, maxBlockSize, rendering, playingPlan);
    if (readAhead != nullptr)
        readAhead->setClips (plan->getWaveClips());

    // Only plugins that the running plan does not use may be (re)initialised here; the
    // first plan of a context initialises everything, at this context's rate.
    std::set<Plugin*> running;
    if (playingPlan != nullptr)
        for (auto* p : playingPlan->getAllPlugins())
            running.insert (p);

    for (auto* p : pluginsPrepared ? plan->getAllPlugins() : std::vector<Plugin*>())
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
    firstBuild = firstBuild && ! pluginsPrepared;

    if (stale != nullptr && pluginsPrepared)
    {
        // What only the replaced plan used was prepared for nothing.
        for (auto* p : plan->getAllPlugins())
            running.insert (p);
        for (auto* p : stale->getAllPlugins())
            if (running.count (p) == 0)
                p->baseClassDeinitialise();
    }

    if (! driven.load())
    {
        // No other thread runs the graph.
        swapInPlace (plan.release());
        return;
    }

    // The audio thread takes the plan before anything else at its next block; the plan it lets
    // go of is retired here afterwards. Nothing waits for a device that may never call again.
    ++plansHandedOver;
    handedOverPlan = plan.release();
    pending.store (handedOverPlan, std::memory_order_seq_cst);
    startTimer (retireIntervalMs);
}

void EditPlaybackContext::positionChanged()
{
    if (readAhead != nullptr)
        readAhead->wakeUp();
}

// Only while no driver calls: `current` is this thread's then.
void EditPlaybackContext::swapInPlace (RenderPlan* newPlan)
{
    auto* old = current;
    if (old != nullptr)
        newPlan->takeStateFrom (*old);
    current = newPlan;
    playingPlan = newPlan;
    finishSwap (old);
}

void EditPlaybackContext::timerCallback()
{
    if (! driven.load())
    {
        // The driver stopped after the hand-over: the plan is put in place here.
        if (auto* mine = takeBackPendingPlan())
            swapInPlace (mine);
    }

    // Every plan handed over has been taken and the one it replaced retired.
    if (pending.load() == nullptr && swapsDone.load (std::memory_order_acquire) == plansHandedOver)
    {
        takeBackPendingPlan();
        collectRetiredPlans();
        stopTimer();
    }
    else
    {
        collectRetiredPlans();
    }
}

void EditPlaybackContext::finishSwap (RenderPlan* oldPlan)
{
    std::unique_ptr<RenderPlan> old (oldPlan);
    if (old == nullptr || ! pluginsPrepared)
        return;

    // The plan being played and the one handed over may use its plugins.
    std::set<Plugin*> stillUsed;
    for (auto* plan : { playingPlan, handedOverPlan })
        if (plan != nullptr && plan != old.get())
            for (auto* p : plan->getAllPlugins())
                stillUsed.insert (p);
    for (auto* p : old->getAllPlugins())
        if (stillUsed.count (p) == 0)
            p->baseClassDeinitialise();
}

void EditPlaybackContext::takePendingPlan() noexcept ZENDREL_NONBLOCKING
{
    auto* plan = pending.exchange (nullptr, std::memory_order_seq_cst);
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
    const auto timeline = planBlock (numSamples);
    renderBlock (output, numOutputChannels, timeline);
}

BlockTimeline EditPlaybackContext::planBlock (int numSamples) noexcept ZENDREL_NONBLOCKING
{
    takePendingPlan();

    BlockTimeline timeline;
    const bool playing = state.playing.load();
    timeline.playing = playing;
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
        int length = numSamples - done;
        bool wrap = false;

        const auto loopStart = state.loopStart.load() * sampleRate;
        const auto loopEnd = state.loopEnd.load() * sampleRate;
        // Beyond the parts a block can hold (a loop far shorter than the block), playback
        // runs on past the loop end until the next block.
        if (playing && state.looping.load() && (loopEnd - loopStart) >= minLoopLength * sampleRate
            && positionSamples < loopEnd && positionSamples + length >= loopEnd
            && timeline.numParts < BlockTimeline::maxParts - 1)
        {
            length = juce::jlimit (1, length, (int) std::ceil (loopEnd - positionSamples - 1.0e-6));
            wrap = positionSamples + length >= loopEnd - 1.0e-6;
        }

        timeline.parts[(size_t) timeline.numParts++] = { done, length, positionSamples / sampleRate, allNotesOff, positionSamples };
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
    return timeline;
}

void EditPlaybackContext::renderBlock (float* const* output, int numOutputChannels, const BlockTimeline& timeline) noexcept ZENDREL_NONBLOCKING
{
    // Decaying filters and tails must not fall into slow denormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;

    int numSamples = 0;
    for (int i = 0; i < timeline.numParts; ++i)
        numSamples += timeline.parts[(size_t) i].length;
    for (int ch = 0; ch < numOutputChannels; ++ch)
        juce::FloatVectorOperations::clear (output[ch], numSamples);

    if (current == nullptr)
    {
        graphRan.store (false, std::memory_order_relaxed);
        return;
    }

    auto* sink = midiOutputSink.load (std::memory_order_relaxed);
    bool ranAny = false;
    for (int i = 0; i < timeline.numParts; ++i)
    {
        const auto& part = timeline.parts[(size_t) i];
        bool allNotesOff = part.allNotesOff;
        for (int done = 0; done < part.length;)
        {
            const int length = juce::jmin (maxBlockSize, part.length - done);
            const double editTime = part.editTime + (timeline.playing ? done / sampleRate : 0.0);
            ranAny = current->process (output, numOutputChannels, part.start + done, length, editTime, timeline.playing, allNotesOff, sink)
                  || ranAny;
            allNotesOff = false;
            done += length;
        }
    }
    graphRan.store (ranAny, std::memory_order_relaxed);
}

void EditPlaybackContext::releaseMidiOutputs (MidiOutputSink& sink)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    jassert (! driven.load());
    if (current != nullptr)
        current->releaseMidiOutputs (sink);
}

} // namespace engine
