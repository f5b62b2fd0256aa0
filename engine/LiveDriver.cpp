#include "LiveDriver.h"
#include "Edit.h"
#include "TransportControl.h"
#include <cmath>
#include "MessageThread.h"

namespace engine
{

double LiveClock::editTimeAt (double sample, int latency) const noexcept
{
    if (timeline.numParts == 0 || ! (sampleRate > 0.0))
        return 0.0;
    int part = 0;
    while (part + 1 < timeline.numParts && sample >= timeline.parts[(size_t) part + 1].start)
        ++part;
    const auto& p = timeline.parts[(size_t) part];
    if (! playing)
        return p.editTime - latency / sampleRate;
    // In samples first: the end of one block and the start of the next are then the same number.
    return (p.editSample + (sample - p.start) - latency) / sampleRate;
}

//==============================================================================
// Sleeps until the next queued message is due, or until a message is queued that is due
// sooner: with nothing queued it never wakes.
class LiveDriver::OutputThread : public juce::Thread
{
public:
    explicit OutputThread (LiveDriver& d) : juce::Thread ("MIDI output"), owner (d) {}

    // Any thread, the audio thread included: a message due at timeMs has been queued.
    void messageQueued (double timeMs) noexcept ZENDREL_NONBLOCKING
    {
        if (timeMs < sleepsUntilMs.load())
            wake.signal();
    }

    void stop()
    {
        signalThreadShouldExit();
        wake.signal();
        stopThread (1000);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // While it looks, anything queued wakes it again: it may have looked already.
            sleepsUntilMs.store (std::numeric_limits<double>::infinity());
            auto next = std::numeric_limits<double>::infinity();
            {
                const juce::ScopedLock sl (owner.outputListLock);
                const auto now = juce::Time::getMillisecondCounterHiRes();
                for (auto& o : owner.outputs)
                    next = std::min (next, o->sendDueMessages (now));
            }
            sleepsUntilMs.store (next);
            if (! threadShouldExit())
                wake.wait (next);
        }
    }

private:
    LiveDriver& owner;
    WakeSignal wake;
    std::atomic<double> sleepsUntilMs { std::numeric_limits<double>::infinity() };
};

//==============================================================================
LiveDriver::LiveDriver()
{
    outputThread = std::make_unique<OutputThread> (*this);
    outputThread->startThread();
}

LiveDriver::~LiveDriver()
{
    setLiveTarget (nullptr);
    stopTimer();
    runWaitingActions();
    outputThread->stop();
    // What is still queued (note-offs of a context just let go of) leaves now.
    for (auto& o : outputs)
        o->sendDueMessages (std::numeric_limits<double>::infinity());
    delete meteredInputs.exchange (nullptr);
    delete audioThreadOutputs.exchange (nullptr);
}

void LiveDriver::setMeteredInputs (const std::vector<std::shared_ptr<WaveInputDevice>>& inputs)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    std::shared_ptr<std::vector<std::shared_ptr<WaveInputDevice>>> old (
        meteredInputs.exchange (new std::vector<std::shared_ptr<WaveInputDevice>> (inputs)));
    afterAudioPass ([old] {});
}

void LiveDriver::setMidiOutputs (const std::vector<std::shared_ptr<MidiOutputDevice>>& newOutputs)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    std::shared_ptr<std::vector<std::shared_ptr<MidiOutputDevice>>> old (
        audioThreadOutputs.exchange (new std::vector<std::shared_ptr<MidiOutputDevice>> (newOutputs)));
    afterAudioPass ([old] {});
    std::vector<std::shared_ptr<MidiOutputDevice>> gone;
    {
        const juce::ScopedLock sl (outputListLock);
        gone = std::exchange (outputs, newOutputs);
    }
}

//==============================================================================
void LiveDriver::attachContext (TransportControl& transport, EditPlaybackContext& context)
{
    context.setMidiOutputSink (this);
    context.setDrivenFromAnotherThread (running.load());
    auto& edit = transport.getEdit();
    setLiveTarget (new LiveTarget { &transport, &context, &edit.getClickSettings(), &edit.getTempoSequence() });
}



void LiveDriver::detachContext (TransportControl& transport)
{
    if (auto* t = liveTarget.load(); t != nullptr && t->transport == &transport)
        setLiveTarget (nullptr);
}

void LiveDriver::setLiveTarget (LiveTarget* t)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    std::shared_ptr<LiveTarget> old (liveTarget.exchange (t));
    if (old == nullptr)
        return;
    const bool contextLeaves = t == nullptr || t->context != old->context;

    // Once the audio thread has left it, the outgoing context releases what it left sounding.
    afterAudioPass ([this, old, contextLeaves]
    {
        if (! contextLeaves)
            return;
        old->context->setDrivenFromAnotherThread (false);

        // Sent after whatever the audio thread queued before, whoever plays meanwhile.
        struct ReleaseAfterAudio : MidiOutputSink
        {
            explicit ReleaseAfterAudio (std::vector<std::shared_ptr<MidiOutputDevice>>* o) : list (o) {}
            void sendBlock (const juce::String& device, const MidiMessageArray& midi, int, double) noexcept override
            {
                if (list != nullptr)
                    for (auto& o : *list)
                        if (o->getName() == device)
                            for (auto& m : midi)
                                o->queueAfterAudio (m);
            }
            std::vector<std::shared_ptr<MidiOutputDevice>>* list;
        } release (audioThreadOutputs.load());
        old->context->releaseMidiOutputs (release);
    });
}

//==============================================================================
void LiveDriver::afterAudioPass (std::function<void()> action)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // Orders whatever the caller unlinked before the look at the counter: a callback that
    // starts after it can no longer reach what the action lets go of.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    waitingActions.push_back ({ callbackCounter.load(), std::move (action) });
    runPassedActions();
    if (! waitingActions.empty() && ! isTimerRunning())
        startTimer (5);
}

void LiveDriver::runPassedActions()
{
    // An action may hand over another one (a context freeing its plans): it joins the queue.
    if (std::exchange (runningActions, true))
        return;
    for (;;)
    {
        const auto now = callbackCounter.load();
        if (waitingActions.empty())
            break;
        auto& next = waitingActions.front();
        // Even: no callback was under way. Changed: the one that was has returned since.
        if ((next.callbackMark & 1u) != 0 && next.callbackMark == now)
            break;
        auto action = std::move (next.action);
        waitingActions.pop_front();
        action();
    }
    runningActions = false;
}

void LiveDriver::runWaitingActions()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    for (auto& a : waitingActions)
        a.callbackMark = 0;
    runPassedActions();
}

void LiveDriver::timerCallback()
{
    runPassedActions();
    if (waitingActions.empty())
        stopTimer();
}

void LiveDriver::followDeviceFormat (double rate, int block)
{
    if (auto* t = liveTarget.load(); t != nullptr && rate > 0.0 && block > 0)
        t->transport->setPlaybackFormat (rate, block);
}

//==============================================================================
bool LiveDriver::tryReadClock (LiveClock& out, int& copy, int& counter) const noexcept
{
    copy = publishedClockIndex.load();
    return publishedClocks[(size_t) copy].tryRead (out, counter);
}

bool LiveDriver::isClockStill (int copy, int counter) const noexcept
{
    return publishedClockIndex.load() == copy && publishedClocks[(size_t) copy].readCounter() == counter;
}

double LiveDriver::getLiveEditTime (const TransportControl& transport) const noexcept
{
    // What this thread read last of that transport: were every try to fail, it goes on from
    // there rather than from the transport's position, which is where the block being rendered
    // ends.
    thread_local struct { const LiveDriver* driver = nullptr; LiveClock clock; } lastRead;

    // A try fails only when the copy it reads is being written again, i.e. two callbacks
    // published during it: the other copy is whole meanwhile.
    LiveClock c;
    bool found = false;
    for (int attempt = 0; attempt < 64 && ! found; ++attempt)
    {
        int copy = 0, counter = 0;
        if (! tryReadClock (c, copy, counter))
            continue;
        if (running.load() && c.transport == &transport)
        {
            lastRead = { this, c };
            found = true;
            break;
        }
        // The device does not play it, as far as the latest callback tells: its position, unless
        // a callback has started playing it meanwhile (the position moves on before the clock of
        // that first block is out; a clock saying so is published before).
        const auto position = transport.getPosition();
        if (isClockStill (copy, counter))
            return position;
    }
    if (! found)
    {
        if (lastRead.driver != this || lastRead.clock.transport != &transport)
            return transport.getPosition();
        c = lastRead.clock;
    }

    if (! c.playing || ! (c.sampleRate > 0.0))
        return c.editTimeAt (0.0);

    // The sample the device is at now, within the latest callback's block; what the player
    // hears is that much older as the device's output latency, and never older than where
    // playback last started.
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - c.callbackStartMs) * c.sampleRate / 1000.0;
    return std::max (c.editTimeAt (juce::jlimit (0.0, (double) c.numSamples, elapsed), c.outputLatency),
                     c.resumeEditSample / c.sampleRate);
}

void LiveDriver::publishClock() noexcept ZENDREL_NONBLOCKING
{
    const int next = 1 - publishedClockIndex.load (std::memory_order_relaxed);
    publishedClocks[(size_t) next].write (clock);
    publishedClockIndex.store (next);
}

void LiveDriver::midiQueued (double timeMs) noexcept ZENDREL_NONBLOCKING
{
    outputThread->messageQueued (timeMs);
}

void LiveDriver::sendBlock (const juce::String& deviceName, const MidiMessageArray& midi, int blockOffset,
                            double sampleRate) noexcept ZENDREL_NONBLOCKING
{
    auto* list = audioThreadOutputs.load();
    if (list == nullptr || ! (sampleRate > 0.0))
        return;
    for (auto& o : *list)
    {
        if (o->getName() != deviceName)
            continue;
        // Sent when the audio of the same samples leaves the device.
        const auto startMs = clock.callbackStartMs + 1000.0 * (blockOffset + clock.outputLatency) / sampleRate;
        for (auto& m : midi)
            o->queueMessage (m, startMs + 1000.0 * m.getTimeStamp());
        return;
    }
}

//==============================================================================
void LiveDriver::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    deviceRate = device->getCurrentSampleRate();
    deviceInputLatency = juce::jmax (0, device->getInputLatencyInSamples());
    deviceOutputLatency = juce::jmax (0, device->getOutputLatencyInSamples());
    click.prepare (deviceRate);
    running = true;
    if (auto* t = liveTarget.load())
        t->context->setDrivenFromAnotherThread (true);
    if (onDeviceStarting)
        onDeviceStarting();
}

void LiveDriver::audioDeviceStopped()
{
    running = false;
    if (auto* t = liveTarget.load())
        t->context->setDrivenFromAnotherThread (false);
}

void LiveDriver::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                   int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    processAudio (inputs, numInputs, outputs, numOutputs, numSamples);
}

void LiveDriver::processAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                               int numSamples) noexcept ZENDREL_NONBLOCKING
{
    callbackCounter.fetch_add (1);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    liveInput = { inputs, numInputs, numSamples, deviceInputLatency.load(), deviceOutputLatency.load() };

    if (auto* list = meteredInputs.load())
    {
        for (auto& d : *list)
        {
            if (d->getFirstChannel() + d->getNumChannels() > numInputs || ! d->isEnabled())
                continue;
            float* chans[2] = { const_cast<float*> (inputs[d->getFirstChannel()]),
                                const_cast<float*> (inputs[d->getFirstChannel() + d->getNumChannels() - 1]) };
            juce::AudioBuffer<float> view (chans, d->getNumChannels(), numSamples);
            d->getLevelMeasurer().processBuffer (view, 0, numSamples);
        }
    }

    clock.callbackStartMs = startMs;
    clock.numSamples = numSamples;
    clock.inputLatency = liveInput.inputLatency;
    clock.outputLatency = liveInput.outputLatency;

    auto* target = liveTarget.load();
    if (target == nullptr)
    {
        clock.transport = nullptr;
        clock.playing = false;
        clock.timeline = {};
        publishClock();
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
    }
    else
    {
        // The clock is published before rendering, so that MIDI arriving during the callback
        // is stamped from this block's start, never from the previous one's.
        clock.sampleRate = target->context->getSampleRate();
        if (clock.transport != target->transport)
        {
            // The first block for this transport: its position moves on while the block is
            // planned, so a clock saying where it stands now goes out first.
            const auto position = target->transport->getPosition();
            clock.transport = target->transport;
            clock.playing = false;
            clock.timeline = {};
            clock.timeline.numParts = 1;
            clock.timeline.parts[0] = { 0, numSamples, position, false, position * clock.sampleRate };
            clock.resumeEditSample = position * clock.sampleRate;
            publishClock();
        }
        clock.timeline = target->context->planBlock (numSamples);
        clock.playing = clock.timeline.playing;
        for (int i = 0; i < clock.timeline.numParts; ++i)
            if (const auto& part = clock.timeline.parts[(size_t) i]; part.allNotesOff)
                clock.resumeEditSample = part.editSample;
        publishClock();

        target->context->renderBlock (outputs, numOutputs, clock.timeline);
        addClicks (*target, outputs, numOutputs, numSamples);
    }

    liveInput = {};
    callbackCounter.fetch_add (1);
}

void LiveDriver::addClicks (const LiveTarget& target, float* const* outputs, int numOutputs, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    const auto& settings = *target.click;
    const bool recording = target.transport->isRecording();
    const double punchIn = target.transport->getRecordPunchIn();
    const int clickChannels = juce::jmin (2, numOutputs);
    const bool metronome = settings.enabled.load() && (! settings.recordingOnly.load() || recording);
    const auto bpm = target.tempo->getBpm();
    const auto& timeline = clock.timeline;

    if (! timeline.playing)
    {
        click.continueClick (outputs, clickChannels, 0, numSamples);
        return;
    }

    for (int i = 0; i < timeline.numParts; ++i)
    {
        const auto& part = timeline.parts[(size_t) i];
        // During a count-in the click sounds up to the punch-in even with the metronome off.
        const bool countIn = recording && part.editTime < punchIn;
        if (metronome || countIn)
            click.addClicks (outputs, clickChannels, part.start, part.length, part.editTime, bpm,
                             settings.emphasiseBars.load(), metronome ? std::numeric_limits<double>::infinity() : punchIn);
        else
            click.continueClick (outputs, clickChannels, part.start, part.length);
    }
}

} // namespace engine
