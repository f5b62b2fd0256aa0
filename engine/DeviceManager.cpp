/*
 * Runs the audio device and the MIDI ports, and keeps the engine's lists of wave inputs, MIDI
 * inputs and MIDI outputs in step with the hardware. A rescan request only sets a flag and
 * triggers an async update; handleAsyncUpdate then rebuilds the lists on the message thread and
 * tells the change listeners. Rebuilding reuses the device objects that still match, so whoever
 * shares them keeps a current device. Incoming MIDI runs through handleMidiFromBackend under
 * midiListLock, which also guards the taps and listeners. Ports are opened and closed outside that
 * lock.
 */
#include "DeviceManager.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include "PropertyStorage.h"
#include "TransportControl.h"
#include <algorithm>
#include <cmath>
#include "MessageThread.h"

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
        // A channel without a name is numbered from 1: index 2 becomes "Input 3".
        names.add (n.isEmpty() ? "Input " + juce::String (i + 1) : n);
    }
    for (int i = 0; i < names.size(); ++i)
        result.push_back ({ names[i], i, false });
    // Pairs do not overlap: four channels give 0 + 1 and 2 + 3, and with an odd count the last
    // channel is offered only as mono.
    for (int i = 0; i + 1 < names.size(); i += 2)
        result.push_back ({ names[i] + " + " + names[i + 1], i, true });
    return result;
}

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
    // A plain pointer: audioBackend keeps the ownership. It is set before initialise, so that JUCE
    // finds the back end when it asks for the device types.
    deviceManager.backend = audioBackend.get();

    midiBackend = midi != nullptr ? std::move (midi) : std::make_unique<JuceMidiBackend> (deviceManager);
    midiBackend->setMessageHandler ([this] (const juce::String& id, const juce::MidiMessage& m) { handleMidiFromBackend (id, m); });

    deviceManager.addChangeListener (this);
    writerThread.startThread();
    // This only flags a rescan, so the lists are rebuilt later on the message thread and not while
    // the device is starting.
    liveDriver.onDeviceStarting = [this] { rescanWaveDeviceList(); };
}

DeviceManager::~DeviceManager()
{
    // Drops a rescan already queued; from here on the lists are only taken apart.
    cancelPendingUpdate();
    closeDevices();
    deviceManager.removeChangeListener (this);
    liveDriver.onDeviceStarting = nullptr;
    writerThread.stopThread (2000);

    // First no MIDI thread is in the handler any more (it takes midiListLock, so the lock is
    // not held here); then the inputs close, which may wait for their threads.
    midiBackend->setMessageHandler (nullptr);
    juce::StringArray openInputs;
    {
        const juce::ScopedLock sl (midiListLock);
        for (auto& d : midiInputs)
            if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (d.get()); p != nullptr && p->isEnabled())
                openInputs.add (p->getBackendIdentifier());
        // A tap that outlives its manager closes nothing later.
        for (auto* tap : midiInputTaps)
        {
            // A tap may hold open a port that the engine itself has disabled, so its identifier
            // counts too. A port used by both is listed once.
            openInputs.addIfNotAlreadyThere (tap->backendIdentifier);
            tap->manager = nullptr;
        }
        midiInputTaps.clear();
        midiInputListeners.clear();
    }
    for (auto& id : openInputs)
        midiBackend->setInputOpen (id, false);

    const juce::ScopedLock sl (midiListLock);
    midiInputs.clear();
    midiOutputs.clear();
}

void DeviceManager::initialise (int numInputChannels, int numOutputChannels)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto saved = storage.getCustomProperty (audioSettingsKey).toString();
    // With nothing saved, or with text that does not parse, xml is null and JUCE opens a default
    // device.
    auto xml = saved.isNotEmpty() ? juce::parseXML (saved) : nullptr;
    deviceManager.initialise (numInputChannels, numOutputChannels, xml.get(), true);
    deviceManager.addAudioCallback (&liveDriver.getDeviceCallback());
    // The first lists are built directly rather than through the async update, so the devices are
    // there when initialise returns.
    rebuildWaveDevices();
    rebuildMidiDevices();
    followDeviceFormat();
}

void DeviceManager::closeDevices()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    deviceManager.removeAudioCallback (&liveDriver.getDeviceCallback());
    deviceManager.closeAudioDevice();
    // No callback can be under way any more: what waited for one to return goes now.
    liveDriver.runWaitingActions();
}

double DeviceManager::getSampleRate() const
{
    if (auto* d = deviceManager.getCurrentAudioDevice(); d != nullptr && d->isOpen())
        return d->getCurrentSampleRate();
    // Without an open device the rate is 0, and so is the block size; followDeviceFormat passes
    // both on as they are.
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
    ENGINE_ASSERT_MESSAGE_THREAD;
    // JUCE gives null when no device settings were chosen explicitly; what was stored before then
    // stays.
    if (auto xml = deviceManager.createStateXml())
        storage.setCustomProperty (audioSettingsKey, xml->toString());
}

void DeviceManager::dispatchPendingUpdates()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // Runs a queued update at once on this thread, and does nothing when none is queued.
    handleUpdateNowIfNeeded();
}

void DeviceManager::rescanWaveDeviceList()
{
    // The flag goes up before the trigger, so the update that follows sees it. Several requests
    // made before that update lead to one rebuild.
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
    // The flag is cleared before the rebuild, not after it, so a request that arrives during the
    // rebuild stays pending for the next update.
    if (waveRescanPending.exchange (false))
        rebuildWaveDevices();
    if (midiRescanPending.exchange (false))
        rebuildMidiDevices();
    followDeviceFormat();
    // Sent last, so that listeners find the lists and the format already up to date.
    sendChangeMessage();
}

//==============================================================================
WaveInputDevice* DeviceManager::getWaveInDevice (int index) const noexcept
{
    // The plain pointer lasts only while the device object does, and a rescan may drop it from the
    // list. getSharedWaveInDevice gives a pointer that can be held longer.
    return juce::isPositiveAndBelow (index, (int) waveInputs.size()) ? waveInputs[(size_t) index].get() : nullptr;
}

std::shared_ptr<WaveInputDevice> DeviceManager::getSharedWaveInDevice (int index) const
{
    return juce::isPositiveAndBelow (index, (int) waveInputs.size()) ? waveInputs[(size_t) index] : nullptr;
}

std::shared_ptr<MidiInputDevice> DeviceManager::findMidiInputDeviceForID (const juce::String& id) const
{
    // No lock is taken, so this belongs on the message thread, where rebuildMidiDevices replaces
    // the list.
    for (auto& d : midiInputs)
        if (d->getDeviceID() == id)
            return d;
    return {};
}

std::shared_ptr<VirtualMidiInputDevice> DeviceManager::getAllMidiInsDevice() const
{
    // Null until the first MIDI rebuild has added the device to the list.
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
    // Where two ports share a name the first in the list is found; only the device ID tells them
    // apart.
    for (auto& d : midiOutputs)
        if (d->getName() == name)
            return d;
    return {};
}

//==============================================================================
void DeviceManager::rebuildWaveDevices()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    juce::StringArray names;
    if (auto* d = deviceManager.getCurrentAudioDevice(); d != nullptr && d->isOpen())
    {
        // The callback receives the active channels only, in order.
        const auto all = d->getInputChannelNames();
        const auto active = d->getActiveInputChannels();
        // With inputs A, B, C, D of which C and D are active, names holds C and D, and C becomes
        // channel 0.
        for (int i = 0; i < all.size(); ++i)
            if (active[i])
                names.add (all[i]);
    }

    std::vector<std::shared_ptr<WaveInputDevice>> rebuilt;
    for (auto& desc : describeWaveInputs (names))
    {
        std::shared_ptr<WaveInputDevice> kept;
        // Name, first channel and mono or stereo must all agree. If one differs a new object is
        // made, and the old one lives on only while someone else shares it.
        for (auto& old : waveInputs)
            if (old->getName() == desc.name && old->getFirstChannel() == desc.firstChannel && old->isStereoPair() == desc.stereo)
                kept = old;
        rebuilt.push_back (kept != nullptr ? kept : std::make_shared<WaveInputDevice> (*this, desc.name, desc.firstChannel, desc.stereo));
    }
    waveInputs = rebuilt;
    liveDriver.setMeteredInputs (rebuilt);
}

void DeviceManager::rebuildMidiDevices()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto ins = midiBackend->getInputs();
    const auto outs = midiBackend->getOutputs();

    juce::StringArray inNames, outNames;
    for (auto& i : ins)
        inNames.add (i.name);
    for (auto& o : outs)
        outNames.add (o.name);
    // Made from the whole list in port order, because the number a repeated name gets depends on
    // the ports before it.
    const auto inIDs = makeStableMidiIdentifiers ("midiin:", inNames);
    const auto outIDs = makeStableMidiIdentifiers ("midiout:", outNames);

    std::vector<std::shared_ptr<MidiInputDevice>> newInputs;
    std::vector<std::shared_ptr<MidiOutputDevice>> newOutputs;
    std::vector<std::shared_ptr<MidiInputDevice>> goneInputs;

    for (int i = 0; i < ins.size(); ++i)
    {
        // Matched by the stable ID, so a device that was plugged in again keeps its object even if
        // the back end now lists it under another identifier.
        auto existing = std::dynamic_pointer_cast<PhysicalMidiInputDevice> (findMidiInputDeviceForID (inIDs[i]));
        if (existing != nullptr)
        {
            if (existing->getBackendIdentifier() != ins[i].identifier)
            {
                // The old port is closed while the device still holds its identifier. It stays
                // open if a tap listens to it.
                if (existing->isEnabled())
                    setMidiInputPortOpen (existing->getBackendIdentifier(), false);
                {
                    // The MIDI thread compares identifiers under this lock.
                    const juce::ScopedLock sl (midiListLock);
                    existing->setBackendIdentifier (ins[i].identifier);
                }
                if (existing->isEnabled())
                    midiBackend->setInputOpen (existing->getBackendIdentifier(), true);
            }
            newInputs.push_back (existing);
        }
        else
        {
            auto d = std::make_shared<PhysicalMidiInputDevice> (*this, inIDs[i], ins[i].name.trim(), ins[i].identifier);
            // The new device is not yet in midiInputs, so until the list is replaced below,
            // messages from this port reach only taps.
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
                    setMidiInputPortOpen (p->getBackendIdentifier(), false);
                // This reference outlives the lock taken at the end, which is declared later and
                // so released first. A device that nobody else shares is thus destroyed after the
                // lock is released, not while MIDI threads wait for it.
                goneInputs.push_back (old);
            }

    // The virtual device is made once and carried over from rescan to rescan, so those who share
    // it keep it. It always goes after the physical inputs.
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
                // The identifier is set first, so that setEnabled runs with the new one.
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

    // This has to come before the moves below, which leave newOutputs empty.
    liveDriver.setMidiOutputs (newOutputs);

    // Held only to replace the lists. The scan above opens and closes ports and so must run
    // without it.
    const juce::ScopedLock sl (midiListLock);
    midiInputs = std::move (newInputs);
    midiOutputs = std::move (newOutputs);
}

void DeviceManager::handleMidiFromBackend (const juce::String& backendID, const juce::MidiMessage& m)
{
    // Held through the whole delivery, which is what lets the removal of a listener or tap wait
    // for calls under way. A listener must therefore not wait for the message thread, which may
    // itself be waiting for this lock.
    const juce::ScopedLock sl (midiListLock);
    PhysicalMidiInputDevice* source = nullptr;
    for (auto& d : midiInputs)
        if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (d.get()); p != nullptr && p->getBackendIdentifier() == backendID)
            source = p;

    // Taps hear a port only while the engine does not use it. Once the input is enabled its
    // messages go to the listeners instead, so one registered in both ways hears each message
    // once.
    if (source == nullptr || ! source->isEnabled())
    {
        for (auto* tap : midiInputTaps)
            if (tap->backendIdentifier == backendID)
                tap->listener.handleIncomingMidiMessage (tap->deviceID, tap->name, m);
        return;
    }

    // The physical device comes first, then the virtual devices that gather from it, and the
    // listeners last.
    source->deliver (m);
    for (auto& d : midiInputs)
        if (auto* v = dynamic_cast<VirtualMidiInputDevice*> (d.get()); v != nullptr && v->gathers (source->getDeviceID()))
            v->deliver (m);
    for (auto* listener : midiInputListeners)
        listener->handleIncomingMidiMessage (source->getDeviceID(), source->getName(), m);
}

//==============================================================================
void DeviceManager::addMidiInputListener (MidiInputListener& listener)
{
    const juce::ScopedLock sl (midiListLock);
    // Adding a listener twice has no further effect, so it is not called twice for one message.
    if (std::find (midiInputListeners.begin(), midiInputListeners.end(), &listener) == midiInputListeners.end())
        midiInputListeners.push_back (&listener);
}

void DeviceManager::removeMidiInputListener (MidiInputListener& listener)
{
    // Delivery runs under this lock: once it is taken no call is under way.
    const juce::ScopedLock sl (midiListLock);
    midiInputListeners.erase (std::remove (midiInputListeners.begin(), midiInputListeners.end(), &listener),
                              midiInputListeners.end());
}

DeviceManager::MidiInputTap::MidiInputTap (DeviceManager& dm, juce::String backendID, juce::String id, juce::String n,
                                           MidiInputListener& l)
    : manager (&dm), backendIdentifier (std::move (backendID)), deviceID (std::move (id)), name (std::move (n)), listener (l)
{
}

DeviceManager::MidiInputTap::~MidiInputTap()
{
    if (manager != nullptr)
        manager->closeMidiInputTap (*this);
}

std::unique_ptr<DeviceManager::MidiInputTap> DeviceManager::openMidiInputTap (const juce::String& backendIdentifier,
                                                                            MidiInputListener& listener)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // The identifier the engine gives, or will give at its next rescan, to the port.
    const auto ports = midiBackend->getInputs();
    juce::StringArray names;
    for (auto& p : ports)
        names.add (p.name);
    const auto ids = makeStableMidiIdentifiers ("midiin:", names);
    for (int i = 0; i < ports.size(); ++i)
    {
        if (ports[i].identifier != backendIdentifier)
            continue;
        std::unique_ptr<MidiInputTap> tap (new MidiInputTap (*this, backendIdentifier, ids[i], ports[i].name.trim(), listener));
        {
            // The tap is registered before its port opens, so that the first message already finds
            // it. The lock is released again before the opening.
            const juce::ScopedLock sl (midiListLock);
            midiInputTaps.push_back (tap.get());
        }
        midiBackend->setInputOpen (backendIdentifier, true);
        return tap;
    }
    // No port has this identifier: the caller gets an empty pointer and nothing was opened.
    return {};
}

void DeviceManager::closeMidiInputTap (MidiInputTap& tap)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    bool engineUsesIt = false;
    {
        const juce::ScopedLock sl (midiListLock);
        // Taken off the list first, so that isPortTapped no longer counts this tap. Otherwise the
        // port would be kept open by the very tap that is closing.
        midiInputTaps.erase (std::remove (midiInputTaps.begin(), midiInputTaps.end(), &tap), midiInputTaps.end());
        for (auto& d : midiInputs)
            if (auto* p = dynamic_cast<PhysicalMidiInputDevice*> (d.get());
                p != nullptr && p->isEnabled() && p->getBackendIdentifier() == tap.backendIdentifier)
                engineUsesIt = true;
    }
    // Decided under the lock but carried out after it. The port stays open if an enabled input or
    // another tap on the same port still needs it.
    setMidiInputPortOpen (tap.backendIdentifier, engineUsesIt);
}

bool DeviceManager::isPortTapped (const juce::String& backendID) const
{
    const juce::ScopedLock sl (midiListLock);
    for (auto* tap : midiInputTaps)
        if (tap->backendIdentifier == backendID)
            return true;
    return false;
}

// Never under midiListLock: closing a port may wait for its thread, which may be waiting for the lock.
void DeviceManager::setMidiInputPortOpen (const juce::String& backendIdentifier, bool engineUsesIt)
{
    // Either use keeps the port open: disabling an input that is tapped leaves it open, and it
    // closes only when neither needs it.
    midiBackend->setInputOpen (backendIdentifier, engineUsesIt || isPortTapped (backendIdentifier));
}

//==============================================================================
void DeviceManager::followDeviceFormat()
{
    liveDriver.followDeviceFormat (getSampleRate(), getBlockSize());
}

} // namespace engine
