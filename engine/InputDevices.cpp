/*
 * Keeps the enabled state and settings of audio and MIDI devices in the property storage, passes
 * incoming MIDI to the registered instances, and sends outgoing MIDI through a port. Outgoing
 * messages take two routes: direct sends under the port lock, and a lock-free queue filled by the
 * audio thread and drained by sendDueMessages. Messages from queueAfterAudio wait in a separate
 * list until the queue has been drained past the point where they were added. Both routes end in
 * sendMessageNow, which notes what is sounding so that openPort can release it before the port
 * changes.
 */
#include "InputDevices.h"
#include "DeviceManager.h"
#include "InputDeviceInstance.h"
#include "PropertyStorage.h"

namespace engine
{

namespace
{
    // Stored flags come back as text; a missing one is empty.
    bool readFlag (PropertyStorage& storage, const juce::String& key, bool byDefault)
    {
        const auto v = storage.getCustomProperty (key).toString().trim();
        if (v.isEmpty())
            return byDefault;
        // "1" passes the integer test; "true" parses as 0 and needs the text comparison. Other
        // text without a leading number, such as "yes", reads as false, not as the default.
        return v.getIntValue() != 0 || v.equalsIgnoreCase ("true");
    }
}

//==============================================================================
InputDevice::InputDevice (DeviceManager& dm, DeviceType t, juce::String id, juce::String n)
    : manager (dm), type (t), deviceID (std::move (id)), name (std::move (n))
{
}

juce::String InputDevice::enabledKey() const
{
    return "deviceEnabled_" + deviceID;
}

void InputDevice::loadEnabled (bool byDefault)
{
    enabled.store (readFlag (manager.getPropertyStorage(), enabledKey(), byDefault));
}

void InputDevice::setEnabled (bool shouldBeEnabled)
{
    enabled.store (shouldBeEnabled);
    manager.getPropertyStorage().setCustomProperty (enabledKey(), shouldBeEnabled);
}

//==============================================================================
WaveInputDevice::WaveInputDevice (DeviceManager& dm, juce::String n, int first, bool stereoPair)
    : InputDevice (dm, DeviceType::waveDevice, "wavein:" + n, n), firstChannel (first), stereo (stereoPair)
{
    loadEnabled (true);
}

bool WaveInputDevice::setBitDepth (int bits)
{
    if (! getAvailableBitDepths().contains (bits))
        return false;
    bitDepth = bits;
    return true;
}

bool WaveInputDevice::setOutputFormat (const juce::String& formatName)
{
    return formatName.containsIgnoreCase ("WAV");
}

//==============================================================================
MidiInputDevice::MidiInputDevice (DeviceManager& dm, DeviceType t, juce::String id, juce::String n)
    : InputDevice (dm, t, std::move (id), std::move (n))
{
}

MidiInputDevice::~MidiInputDevice() = default;

void MidiInputDevice::setChannelAllowed (int channel, bool allowed) noexcept
{
    if (channel < 1 || channel > 16)
        return;
    // Channel 1 is bit 0, so channel 10 maps to 1 << 9 = 0x200.
    const auto bit = 1u << (unsigned) (channel - 1);
    allowedChannels = allowed ? (allowedChannels | bit) : (allowedChannels & ~bit);
}

void MidiInputDevice::addInstance (InputDeviceInstance* i)
{
    const juce::ScopedLock sl (instanceLock);
    // A second entry for the same instance would hand it each message twice.
    instances.addIfNotAlreadyThere (i);
}

// Takes the lock that deliver holds while it calls the instances, so once this returns no other
// thread is still delivering to the removed one.
void MidiInputDevice::removeInstance (InputDeviceInstance* i)
{
    const juce::ScopedLock sl (instanceLock);
    instances.removeAllInstancesOf (i);
}

void MidiInputDevice::deliver (const juce::MidiMessage& m)
{
    if (! isEnabled())
        return;
    const juce::ScopedLock sl (instanceLock);
    for (auto* i : instances)
        i->handleIncomingMidi (m);
}

//==============================================================================
PhysicalMidiInputDevice::PhysicalMidiInputDevice (DeviceManager& dm, juce::String id, juce::String n, juce::String backendID)
    : MidiInputDevice (dm, DeviceType::physicalMidiDevice, std::move (id), std::move (n)), backendIdentifier (std::move (backendID))
{
    loadEnabled (true);
}

void PhysicalMidiInputDevice::setEnabled (bool shouldBeEnabled)
{
    InputDevice::setEnabled (shouldBeEnabled);
    manager.setMidiInputPortOpen (backendIdentifier, shouldBeEnabled);
}

//==============================================================================
VirtualMidiInputDevice::VirtualMidiInputDevice (DeviceManager& dm, juce::String id, juce::String n)
    : MidiInputDevice (dm, DeviceType::virtualMidiDevice, std::move (id), std::move (n))
{
    loadEnabled (true);
    loadProps();
}

void VirtualMidiInputDevice::loadProps()
{
    auto& storage = manager.getPropertyStorage();
    useAllInputs = readFlag (storage, "virtualMidiIn_" + deviceID + "_useAllInputs", true);
    inputDevices = juce::StringArray::fromTokens (storage.getCustomProperty ("virtualMidiIn_" + deviceID + "_inputDevices").toString(), ";", {});
    inputDevices.removeEmptyStrings();

    // The public fields are edited without a lock; gathers reads only these copies, so an edit
    // takes effect when saveProps copies it over.
    const juce::ScopedLock sl (listLock);
    activeUseAll = useAllInputs;
    activeList = inputDevices;
}

void VirtualMidiInputDevice::saveProps()
{
    auto& storage = manager.getPropertyStorage();
    storage.setCustomProperty ("virtualMidiIn_" + deviceID + "_useAllInputs", useAllInputs);
    // loadProps splits at ";", so an identifier must not contain one.
    storage.setCustomProperty ("virtualMidiIn_" + deviceID + "_inputDevices", inputDevices.joinIntoString (";"));

    const juce::ScopedLock sl (listLock);
    activeUseAll = useAllInputs;
    activeList = inputDevices;
}

bool VirtualMidiInputDevice::gathers (const juce::String& physicalID) const
{
    const juce::ScopedLock sl (listLock);
    return activeUseAll || activeList.contains (physicalID);
}

//==============================================================================
MidiOutputDevice::MidiOutputDevice (DeviceManager& dm, juce::String id, juce::String n, juce::String backendID)
    : manager (dm), deviceID (std::move (id)), name (std::move (n)), backendIdentifier (std::move (backendID))
{
    enabled.store (readFlag (manager.getPropertyStorage(), "deviceEnabled_" + deviceID, true));
    openPort (enabled.load());
}

MidiOutputDevice::~MidiOutputDevice()
{
    openPort (false);
}

// Replaces the port, or just closes it when shouldBeOpen is false. The new port is opened before
// the lock is taken, so senders are not held up by the opening.
void MidiOutputDevice::openPort (bool shouldBeOpen)
{
    std::unique_ptr<MidiOutputPort> newPort;
    if (shouldBeOpen)
        newPort = manager.getMidiBackend().openOutput (backendIdentifier);
    const juce::ScopedLock sl (portLock);
    // What still sounds is released through the port it was sent to, and through the new one
    // too: a device plugged in again is reached there.
    if (port != nullptr)
        sendNoteOffsForSoundingNotes (*port);
    if (port != nullptr && newPort != nullptr)
        sendNoteOffsForSoundingNotes (*newPort);
    // Cleared only after both ports have had their note-offs, since both passes read the same
    // bits.
    for (auto& channel : soundingNotes)
        channel.reset();
    // newPort now holds the old port. It was declared before the lock, so the old port is
    // destroyed after the lock is released.
    std::swap (port, newPort);
}

void MidiOutputDevice::sendNoteOffsForSoundingNotes (MidiOutputPort& target) const
{
    for (int ch = 0; ch < 16; ++ch)
        for (int note = 0; note < 128; ++note)
            if (soundingNotes[(size_t) ch][(size_t) note])
                target.sendMessageNow (juce::MidiMessage::noteOff (ch + 1, note));
}

void MidiOutputDevice::followSoundingNotes (const juce::MidiMessage& m)
{
    // A note-on with velocity 0 counts as a note-off in JUCE and clears its bit. Called under
    // portLock.
    if (m.isNoteOnOrOff() || m.isAllNotesOff() || m.isAllSoundOff())
    {
        auto& channel = soundingNotes[(size_t) juce::jlimit (1, 16, m.getChannel()) - 1];
        if (m.isNoteOn())
            channel.set ((size_t) m.getNoteNumber());
        else if (m.isNoteOff())
            channel.reset ((size_t) m.getNoteNumber());
        else
            channel.reset();
    }
}

void MidiOutputDevice::setEnabled (bool shouldBeEnabled)
{
    enabled.store (shouldBeEnabled);
    manager.getPropertyStorage().setCustomProperty ("deviceEnabled_" + deviceID, shouldBeEnabled);
    // On disabling, sendMessageNow already refuses new messages, while the note-offs still go out
    // because openPort writes to the port directly.
    openPort (shouldBeEnabled);
}

void MidiOutputDevice::sendMessageNow (const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (portLock);
    if (port != nullptr && enabled.load())
    {
        port->sendMessageNow (m);
        followSoundingNotes (m);
    }
}

void MidiOutputDevice::queueAfterAudio (const juce::MidiMessage& m)
{
    {
        const juce::ScopedLock sl (afterAudioLock);
        // The stamp is the number of messages queued by the audio thread so far: with 5 queued,
        // this one waits until the output thread has taken 5.
        afterAudio.push_back ({ numQueuedByAudio.load(), m });
    }
    // Minus infinity marks it as due at once, ahead of any real time.
    manager.getLiveDriver().midiQueued (-std::numeric_limits<double>::infinity());
}

void MidiOutputDevice::sendAfterAudioUpTo (juce::uint64 numTaken)
{
    // Collected under the list lock but sent after its release, so queueAfterAudio never waits for
    // the port.
    std::vector<juce::MidiMessage> due;
    {
        const juce::ScopedLock sl (afterAudioLock);
        while (! afterAudio.empty() && afterAudio.front().afterQueued <= numTaken)
        {
            due.push_back (afterAudio.front().message);
            afterAudio.pop_front();
        }
    }
    for (auto& m : due)
        sendMessageNow (m);
}

bool MidiOutputDevice::queueMessage (const juce::MidiMessage& m, double timeMs) noexcept ZENDREL_NONBLOCKING
{
    const auto size = m.getRawDataSize();
    // A queue slot holds three bytes, so longer messages such as sysex are refused.
    if (! enabled.load() || size > 3 || size <= 0)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;

    // With one slot requested, only one of the two regions is non-empty.
    auto& q = queue[(size_t) (size1 > 0 ? start1 : start2)];
    q.timeMs = timeMs;
    q.size = size;
    for (int i = 0; i < size; ++i)
        q.bytes[i] = m.getRawData()[i];
    fifo.finishedWrite (1);
    numQueuedByAudio.fetch_add (1);
    manager.getLiveDriver().midiQueued (timeMs);
    return true;
}

// Looks only at the head of the queue: with nowMs 100 and a head due at 105 it returns 105, even
// if a message due at 90 stands behind it.
double MidiOutputDevice::sendDueMessages (double nowMs)
{
    auto next = std::numeric_limits<double>::infinity();
    for (;;)
    {
        sendAfterAudioUpTo (numTakenFromAudio);
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            break;
        const auto& q = queue[(size_t) (size1 > 0 ? start1 : start2)];
        if (q.timeMs > nowMs)
        {
            next = q.timeMs;
            break;
        }
        // Copied before finishedRead, after which the audio thread may overwrite the slot.
        const juce::MidiMessage m (q.bytes, q.size);
        fifo.finishedRead (1);
        // Counted even if sendMessageNow then drops the message because the port is disabled;
        // otherwise the after-audio messages would wait forever.
        ++numTakenFromAudio;
        sendMessageNow (m);
    }
    // Picks up messages added since the check at the top of the last pass.
    sendAfterAudioUpTo (numTakenFromAudio);
    return next;
}

} // namespace engine
