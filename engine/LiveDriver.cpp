#include "LiveDriver.h"
#include "Edit.h"
#include "TransportControl.h"
#include <cmath>
#include "MessageThread.h"

namespace engine
{

double LiveClock::editTimeAt (double sample) const noexcept
{
    if (timeline.numParts == 0 || ! (sampleRate > 0.0))
        return 0.0;
    int part = 0;
    while (part + 1 < timeline.numParts && sample >= timeline.parts[(size_t) part + 1].start)
        ++part;
    const auto& p = timeline.parts[(size_t) part];
    return p.editTime + (playing ? (sample - p.start) / sampleRate : 0.0);
}

//==============================================================================
class LiveDriver::OutputThread : public juce::Thread
{
public:
    explicit OutputThread (LiveDriver& d) : juce::Thread ("MIDI output"), owner (d) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            {
                const juce::ScopedLock sl (owner.outputListLock);
                for (auto& o : owner.outputs)
                    o->sendDueMessages (now);
            }
            wait (1);
        }
    }

private:
    LiveDriver& owner;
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
    outputThread->stopThread (1000);
    // What is still queued (note-offs of a context just let go of) leaves now.
    for (auto& o : outputs)
        o->sendDueMessages (std::numeric_limits<double>::infinity());
    delete meteredInputs.exchange (nullptr);
    delete audioThreadOutputs.exchange (nullptr);
}

void LiveDriver::setMeteredInputs (const std::vector<std::shared_ptr<WaveInputDevice>>& inputs)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    std::unique_ptr<std::vector<std::shared_ptr<WaveInputDevice>>> old (
        meteredInputs.exchange (new std::vector<std::shared_ptr<WaveInputDevice>> (inputs)));
    waitForAudioCallbackPass();
}

void LiveDriver::setMidiOutputs (const std::vector<std::shared_ptr<MidiOutputDevice>>& newOutputs)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    std::unique_ptr<std::vector<std::shared_ptr<MidiOutputDevice>>> old (
        audioThreadOutputs.exchange (new std::vector<std::shared_ptr<MidiOutputDevice>> (newOutputs)));
    waitForAudioCallbackPass();
    const juce::ScopedLock sl (outputListLock);
    outputs = newOutputs;
}

//==============================================================================
void LiveDriver::attachContext (TransportControl& transport, EditPlaybackContext& context)
{
    context.setMidiOutputSink (this);
    context.setDrivenFromAnotherThread (running.load());
    setLiveTarget (new LiveTarget { &transport, &context });
}

void LiveDriver::detachContext (TransportControl& transport)
{
    if (auto* t = liveTarget.load(); t != nullptr && t->transport == &transport)
        setLiveTarget (nullptr);
}

void LiveDriver::setLiveTarget (LiveTarget* t)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // Nothing is played while the outgoing context releases its MIDI notes: until the next
    // target is in place, this thread is the only one queueing MIDI output.
    std::unique_ptr<LiveTarget> old (liveTarget.exchange (nullptr));
    waitForAudioCallbackPass();
    if (old != nullptr && (t == nullptr || t->context != old->context))
    {
        old->context->setDrivenFromAnotherThread (false);

        // Queued behind whatever the audio thread queued before, so sent after it.
        struct ReleaseNow : MidiOutputSink
        {
            explicit ReleaseNow (std::vector<std::shared_ptr<MidiOutputDevice>>* o) : list (o) {}
            void sendBlock (const juce::String& device, const MidiMessageArray& midi, int, double) noexcept override
            {
                if (list != nullptr)
                    for (auto& o : *list)
                        if (o->getName() == device)
                            for (auto& m : midi)
                                o->queueMessage (m, juce::Time::getMillisecondCounterHiRes());
            }
            std::vector<std::shared_ptr<MidiOutputDevice>>* list;
        } releaseNow (audioThreadOutputs.load());
        old->context->releaseMidiOutputs (releaseNow);
    }
    liveTarget.store (t);
}

void LiveDriver::waitForAudioCallbackPass() const
{
    const auto c = callbackCounter.load();
    if ((c & 1u) == 0)
        return;
    for (int i = 0; i < 2000 && callbackCounter.load() == c; ++i)
        juce::Thread::sleep (1);
}

void LiveDriver::followDeviceFormat (double rate, int block)
{
    if (auto* t = liveTarget.load(); t != nullptr && rate > 0.0 && block > 0)
        t->transport->setPlaybackFormat (rate, block);
}

//==============================================================================
bool LiveDriver::readClock (LiveClock& out) const noexcept
{
    int counter = 0;
    return publishedClock.readWithAttempts (out, counter, 3);
}

double LiveDriver::getLiveEditTime (const TransportControl& transport) const noexcept
{
    LiveClock c;
    if (! running.load() || ! readClock (c) || c.transport != &transport || ! c.playing || ! (c.sampleRate > 0.0))
        return transport.getPosition();

    // The sample the device is at now, within the latest callback's block; what the player
    // hears is that much older as the device's output latency.
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - c.callbackStartMs) * c.sampleRate / 1000.0;
    return c.editTimeAt (juce::jlimit (0.0, (double) c.numSamples, elapsed)) - c.outputLatency / c.sampleRate;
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
        publishedClock.write (clock);
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
    }
    else
    {
        // The clock is published before rendering, so that MIDI arriving during the callback
        // is stamped from this block's start, never from the previous one's.
        clock.transport = target->transport;
        clock.sampleRate = target->context->getSampleRate();
        clock.timeline = target->context->planBlock (numSamples);
        clock.playing = clock.timeline.playing;
        publishedClock.write (clock);

        target->context->renderBlock (outputs, numOutputs, clock.timeline);
        addClicks (*target, outputs, numOutputs, numSamples);
    }

    liveInput = {};
    callbackCounter.fetch_add (1);
}

void LiveDriver::addClicks (const LiveTarget& target, float* const* outputs, int numOutputs, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    auto& edit = target.transport->getEdit();
    const bool recording = target.transport->isRecording();
    const double punchIn = target.transport->getRecordPunchIn();
    const int clickChannels = juce::jmin (2, numOutputs);
    const bool metronome = edit.clickTrackEnabled.load() && (! edit.clickTrackRecordingOnly.load() || recording);
    const auto bpm = edit.getTempoSequence().getBpm();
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
                             edit.clickTrackEmphasiseBars.load(), metronome ? std::numeric_limits<double>::infinity() : punchIn);
        else
            click.continueClick (outputs, clickChannels, part.start, part.length);
    }
}

} // namespace engine
