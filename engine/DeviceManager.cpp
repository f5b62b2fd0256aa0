#include "DeviceManager.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include "PropertyStorage.h"
#include "TransportControl.h"
#include <cmath>

namespace engine
{

namespace
{
    constexpr const char* audioSettingsKey = "audioDeviceSettings";
}

std::vector<WaveDeviceDescription> describeWaveInputs (const juce::StringArray& channelNames)
{
    std::vector<WaveDeviceDescription> result;
    juce::StringArray names;
    for (int i = 0; i < channelNames.size(); ++i)
    {
        auto n = channelNames[i].trim();
        names.add (n.isEmpty() ? "Input " + juce::String (i + 1) : n);
    }
    for (int i = 0; i < names.size(); ++i)
        result.push_back ({ names[i], i, false });
    for (int i = 0; i + 1 < names.size(); i += 2)
        result.push_back ({ names[i] + " + " + names[i + 1], i, true });
    return result;
}

//==============================================================================
class DeviceManager::OutputThread : public juce::Thread
{
public:
    explicit OutputThread (DeviceManager& dm) : juce::Thread ("MIDI output"), owner (dm) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            {
                const juce::ScopedLock sl (owner.midiListLock);
                for (auto& o : owner.midiOutputs)
                    o->sendDueMessages (now);
            }
            wait (1);
        }
    }

private:
    DeviceManager& owner;
};

//==============================================================================
void DeviceManager::BackendDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (backend != nullptr)
        backend->createDeviceTypes (types);
    else
        juce::AudioDeviceManager::createAudioDeviceTypes (types);
}

DeviceManager::DeviceManager (PropertyStorage& ps, std::unique_ptr<AudioBackend> audio, std::unique_ptr<MidiBackend> midi)
    : storage (ps), audioBackend (std::move (audio))
{
    if (audioBackend == nullptr)
        audioBackend = std::make_unique<SystemAudioBackend>();
    deviceManager.backend = audioBackend.get();

    midiBackend = midi != nullptr ? std::move (midi) : std::make_unique<JuceMidiBackend> (deviceManager);
    midiBackend->onMessage = [this] (const juce::String& id, const juce::MidiMessage& m) { handleMidiFromBackend (id, m); };

    deviceManager.addChangeListener (this);
    writerThread.startThread();
    outputThread = std::make_unique<OutputThread> (*this);
    outputThread->startThread();
}

DeviceManager::~DeviceManager()
{
    cancelPendingUpdate();
    closeDevices();
    deviceManager.removeChangeListener (this);
    setLiveTarget (nullptr);
    outputThread->stopThread (1000);
    writerThread.stopThread (2000);

    midiBackend->onMessage = nullptr;
    {
        const juce::ScopedLock sl (midiListLock);
        for (auto& d : midiInputs)
            if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (d.get()); p != nullptr && p->isEnabled())
                midiBackend->setInputOpen (p->getBackendIdentifier(), false);
        midiInputs.clear();
        midiOutputs.clear();
    }
    delete meteredInputs.exchange (nullptr);
    delete audioThreadOutputs.exchange (nullptr);
}

void DeviceManager::initialise (int numInputChannels, int numOutputChannels)
{
    const auto saved = storage.getCustomProperty (audioSettingsKey).toString();
    auto xml = saved.isNotEmpty() ? juce::parseXML (saved) : nullptr;
    deviceManager.initialise (numInputChannels, numOutputChannels, xml.get(), true);
    deviceManager.addAudioCallback (this);
    rebuildWaveDevices();
    rebuildMidiDevices();
    followDeviceFormat();
}

void DeviceManager::closeDevices()
{
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
}

double DeviceManager::getSampleRate() const
{
    if (auto* d = deviceManager.getCurrentAudioDevice(); d != nullptr && d->isOpen())
        return d->getCurrentSampleRate();
    return 0.0;
}

int DeviceManager::getBlockSize() const
{
    if (auto* d = deviceManager.getCurrentAudioDevice(); d != nullptr && d->isOpen())
        return d->getCurrentBufferSizeSamples();
    return 0;
}

void DeviceManager::saveSettings()
{
    if (auto xml = deviceManager.createStateXml())
        storage.setCustomProperty (audioSettingsKey, xml->toString());
}

void DeviceManager::dispatchPendingUpdates()
{
    handleUpdateNowIfNeeded();
}

void DeviceManager::rescanWaveDeviceList()
{
    waveRescanPending = true;
    triggerAsyncUpdate();
}

void DeviceManager::rescanMidiDeviceList()
{
    midiRescanPending = true;
    triggerAsyncUpdate();
}

void DeviceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rescanWaveDeviceList();
}

void DeviceManager::handleAsyncUpdate()
{
    if (waveRescanPending.exchange (false))
        rebuildWaveDevices();
    if (midiRescanPending.exchange (false))
        rebuildMidiDevices();
    followDeviceFormat();
    sendChangeMessage();
}

//==============================================================================
WaveInputDevice* DeviceManager::getWaveInDevice (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) waveInputs.size()) ? waveInputs[(size_t) index].get() : nullptr;
}

std::shared_ptr<WaveInputDevice> DeviceManager::getSharedWaveInDevice (int index) const
{
    return juce::isPositiveAndBelow (index, (int) waveInputs.size()) ? waveInputs[(size_t) index] : nullptr;
}

std::shared_ptr<MidiInputDevice> DeviceManager::findMidiInputDeviceForID (const juce::String& id) const
{
    for (auto& d : midiInputs)
        if (d->getDeviceID() == id)
            return d;
    return {};
}

std::shared_ptr<VirtualMidiInputDevice> DeviceManager::getAllMidiInsDevice() const
{
    return std::dynamic_pointer_cast<VirtualMidiInputDevice> (findMidiInputDeviceForID (VirtualMidiInputDevice::allMidiInsID));
}

MidiOutputDevice* DeviceManager::getMidiOutDevice (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) midiOutputs.size()) ? midiOutputs[(size_t) index].get() : nullptr;
}

std::shared_ptr<MidiOutputDevice> DeviceManager::findMidiOutputDeviceForID (const juce::String& id) const
{
    for (auto& d : midiOutputs)
        if (d->getDeviceID() == id)
            return d;
    return {};
}

std::shared_ptr<MidiOutputDevice> DeviceManager::findMidiOutputDeviceByName (const juce::String& name) const
{
    for (auto& d : midiOutputs)
        if (d->getName() == name)
            return d;
    return {};
}

//==============================================================================
void DeviceManager::rebuildWaveDevices()
{
    juce::StringArray names;
    if (auto* d = deviceManager.getCurrentAudioDevice(); d != nullptr && d->isOpen())
    {
        // The callback receives the active channels only, in order.
        const auto all = d->getInputChannelNames();
        const auto active = d->getActiveInputChannels();
        for (int i = 0; i < all.size(); ++i)
            if (active[i])
                names.add (all[i]);
    }

    std::vector<std::shared_ptr<WaveInputDevice>> rebuilt;
    for (auto& desc : describeWaveInputs (names))
    {
        std::shared_ptr<WaveInputDevice> kept;
        for (auto& old : waveInputs)
            if (old->getName() == desc.name && old->getFirstChannel() == desc.firstChannel && old->isStereoPair() == desc.stereo)
                kept = old;
        rebuilt.push_back (kept != nullptr ? kept : std::make_shared<WaveInputDevice> (*this, desc.name, desc.firstChannel, desc.stereo));
    }
    waveInputs = rebuilt;

    std::unique_ptr<std::vector<std::shared_ptr<WaveInputDevice>>> old (
        meteredInputs.exchange (new std::vector<std::shared_ptr<WaveInputDevice>> (rebuilt)));
    waitForAudioCallbackPass();
}

void DeviceManager::rebuildMidiDevices()
{
    const auto ins = midiBackend->getInputs();
    const auto outs = midiBackend->getOutputs();

    juce::StringArray inNames, outNames;
    for (auto& i : ins)
        inNames.add (i.name);
    for (auto& o : outs)
        outNames.add (o.name);
    const auto inIDs = makeStableMidiIdentifiers ("midiin:", inNames);
    const auto outIDs = makeStableMidiIdentifiers ("midiout:", outNames);

    std::vector<std::shared_ptr<MidiInputDevice>> newInputs;
    std::vector<std::shared_ptr<MidiOutputDevice>> newOutputs;
    std::vector<std::shared_ptr<MidiInputDevice>> goneInputs;

    for (int i = 0; i < ins.size(); ++i)
    {
        auto existing = std::dynamic_pointer_cast<PhysicalMidiInputDevice> (findMidiInputDeviceForID (inIDs[i]));
        if (existing != nullptr)
        {
            if (existing->getBackendIdentifier() != ins[i].identifier)
            {
                if (existing->isEnabled())
                    midiBackend->setInputOpen (existing->getBackendIdentifier(), false);
                existing->setBackendIdentifier (ins[i].identifier);
                if (existing->isEnabled())
                    midiBackend->setInputOpen (existing->getBackendIdentifier(), true);
            }
            newInputs.push_back (existing);
        }
        else
        {
            auto d = std::make_shared<PhysicalMidiInputDevice> (*this, inIDs[i], ins[i].name.trim(), ins[i].identifier);
            if (d->isEnabled())
                midiBackend->setInputOpen (d->getBackendIdentifier(), true);
            newInputs.push_back (d);
        }
    }

    for (auto& old : midiInputs)
        if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (old.get()))
            if (! inIDs.contains (p->getDeviceID()))
            {
                if (p->isEnabled())
                    midiBackend->setInputOpen (p->getBackendIdentifier(), false);
                goneInputs.push_back (old);
            }

    auto all = getAllMidiInsDevice();
    if (all == nullptr)
        all = std::make_shared<VirtualMidiInputDevice> (*this, VirtualMidiInputDevice::allMidiInsID, VirtualMidiInputDevice::allMidiInsName);
    newInputs.push_back (all);

    for (int i = 0; i < outs.size(); ++i)
    {
        auto existing = findMidiOutputDeviceForID (outIDs[i]);
        if (existing != nullptr)
        {
            if (existing->getBackendIdentifier() != outs[i].identifier)
            {
                existing->setBackendIdentifier (outs[i].identifier);
                existing->setEnabled (existing->isEnabled());
            }
            newOutputs.push_back (existing);
        }
        else
        {
            newOutputs.push_back (std::make_shared<MidiOutputDevice> (*this, outIDs[i], outs[i].name.trim(), outs[i].identifier));
        }
    }

    std::unique_ptr<std::vector<std::shared_ptr<MidiOutputDevice>>> old (
        audioThreadOutputs.exchange (new std::vector<std::shared_ptr<MidiOutputDevice>> (newOutputs)));
    waitForAudioCallbackPass();

    const juce::ScopedLock sl (midiListLock);
    midiInputs = std::move (newInputs);
    midiOutputs = std::move (newOutputs);
}

void DeviceManager::handleMidiFromBackend (const juce::String& backendID, const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (midiListLock);
    PhysicalMidiInputDevice* source = nullptr;
    for (auto& d : midiInputs)
        if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (d.get()); p != nullptr && p->getBackendIdentifier() == backendID)
            source = p;

    if (source == nullptr || ! source->isEnabled())
        return;

    source->deliver (m);
    for (auto& d : midiInputs)
        if (auto* v = dynamic_cast<VirtualMidiInputDevice*> (d.get()); v != nullptr && v->gathers (source->getDeviceID()))
            v->deliver (m);
}

//==============================================================================
void DeviceManager::attachContext (TransportControl& transport, EditPlaybackContext& context)
{
    context.setMidiOutputSink (this);
    context.setDrivenFromAnotherThread (running.load());
    setLiveTarget (new LiveTarget { &transport, &context });
}

void DeviceManager::detachContext (TransportControl& transport)
{
    if (auto* t = liveTarget.load(); t != nullptr && t->transport == &transport)
        setLiveTarget (nullptr);
}

void DeviceManager::setLiveTarget (LiveTarget* t)
{
    std::unique_ptr<LiveTarget> old (liveTarget.exchange (t));
    waitForAudioCallbackPass();
    if (old != nullptr && (t == nullptr || t->context != old->context))
        old->context->setDrivenFromAnotherThread (false);
}

void DeviceManager::waitForAudioCallbackPass() const
{
    const auto c = callbackCounter.load();
    if ((c & 1u) == 0)
        return;
    for (int i = 0; i < 2000 && callbackCounter.load() == c; ++i)
        juce::Thread::sleep (1);
}

void DeviceManager::followDeviceFormat()
{
    const auto rate = getSampleRate();
    const auto block = getBlockSize();
    auto* t = liveTarget.load();
    if (t == nullptr || rate <= 0.0 || block <= 0)
        return;
    auto* transport = t->transport;
    transport->setPlaybackFormat (rate, block);
}

double DeviceManager::getLiveEditTime (const TransportControl& transport) const noexcept
{
    auto& state = const_cast<TransportControl&> (transport).getPlayState();
    auto t = state.position.load();
    auto* target = liveTarget.load();
    if (target != nullptr && target->transport == &transport && running.load() && state.playing.load() && deviceRate > 0.0)
    {
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - lastCallbackMs.load()) / 1000.0;
        t += juce::jlimit (0.0, juce::jmax (1, getBlockSize()) / deviceRate, elapsed);
    }
    return t;
}

void DeviceManager::sendBlock (const juce::String& deviceName, const MidiMessageArray& midi, double blockStartEditSeconds,
                               double) noexcept ZENDREL_NONBLOCKING
{
    auto* outputs = audioThreadOutputs.load();
    if (outputs == nullptr)
        return;
    for (auto& o : *outputs)
    {
        if (o->getName() != deviceName)
            continue;
        const auto start = blockStartMs + 1000.0 * juce::jmax (0.0, blockStartEditSeconds - blockStartEditTime);
        for (auto& m : midi)
            o->queueMessage (m, start + 1000.0 * m.getTimeStamp());
        return;
    }
}

//==============================================================================
void DeviceManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    deviceRate = device->getCurrentSampleRate();
    click.prepare (deviceRate);
    running = true;
    if (auto* t = liveTarget.load())
        t->context->setDrivenFromAnotherThread (true);
    rescanWaveDeviceList();
}

void DeviceManager::audioDeviceStopped()
{
    running = false;
    if (auto* t = liveTarget.load())
        t->context->setDrivenFromAnotherThread (false);
}

void DeviceManager::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    processAudio (inputs, numInputs, outputs, numOutputs, numSamples);
}

void DeviceManager::processAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                  int numSamples) noexcept ZENDREL_NONBLOCKING
{
    callbackCounter.fetch_add (1);
    lastCallbackMs.store (juce::Time::getMillisecondCounterHiRes());
    liveInput = { inputs, numInputs, numSamples };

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

    auto* target = liveTarget.load();
    if (target == nullptr)
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
    }
    else
    {
        auto& state = target->transport->getPlayState();
        const auto requested = state.requestedPosition.load();
        blockStartEditTime = std::isnan (requested) ? state.position.load() : requested;
        blockStartMs = lastCallbackMs.load();

        target->context->process (outputs, numOutputs, numSamples);

        auto& edit = target->transport->getEdit();
        const bool playing = state.playing.load();
        const bool recording = target->transport->isRecording();
        const double punchIn = target->transport->getRecordPunchIn();
        const double rate = target->context->getSampleRate();
        const double t0 = state.position.load() - numSamples / rate;
        const int clickChannels = juce::jmin (2, numOutputs);

        const bool metronome = edit.clickTrackEnabled.load() && (! edit.clickTrackRecordingOnly.load() || recording);
        const bool countIn = recording && t0 < punchIn;

        if (playing && (metronome || countIn))
            click.addClicks (outputs, clickChannels, numSamples, t0, edit.getTempoSequence().getBpm(),
                             edit.clickTrackEmphasiseBars.load(), metronome ? std::numeric_limits<double>::infinity() : punchIn);
        else
            click.continueClick (outputs, clickChannels, numSamples);
    }

    liveInput = {};
    callbackCounter.fetch_add (1);
}

} // namespace engine
