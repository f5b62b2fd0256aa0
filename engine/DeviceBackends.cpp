/*
 * Connects the engine to MIDI ports and audio drivers through JUCE. Messages from enabled inputs
 * arrive at handleIncomingMidiMessage and pass through deliverMessage to the one handler set by
 * setMessageHandler. Outputs are opened separately, each wrapped as a MidiOutputPort that owns its
 * JUCE output. Port names are also turned here into identifiers that do not depend on the back
 * end's own.
 */
#include "DeviceBackends.h"

namespace engine
{

namespace
{
    juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& infos)
    {
        juce::Array<MidiPortInfo> result;
        for (auto& i : infos)
            result.add ({ i.name, i.identifier });
        return result;
    }

    class JuceOutputPort : public MidiOutputPort
    {
    public:
        explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}
        void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }
    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
}

void MidiBackend::setMessageHandler (MessageHandler h)
{
    // Waits for a call in progress, since deliverMessage holds the same lock while the handler
    // runs.
    const juce::ScopedLock sl (handlerLock);
    handler = std::move (h);
}

void MidiBackend::deliverMessage (const juce::String& identifier, const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (handlerLock);
    if (handler)
        handler (identifier, m);
}

JuceMidiBackend::JuceMidiBackend (juce::AudioDeviceManager& adm) : audioDeviceManager (adm)
{
    // An empty identifier registers for every enabled input rather than for one device.
    audioDeviceManager.addMidiInputDeviceCallback ({}, this);
}

JuceMidiBackend::~JuceMidiBackend()
{
    audioDeviceManager.removeMidiInputDeviceCallback ({}, this);
}

juce::Array<MidiPortInfo> JuceMidiBackend::getInputs()  { return toPortInfos (juce::MidiInput::getAvailableDevices()); }
juce::Array<MidiPortInfo> JuceMidiBackend::getOutputs() { return toPortInfos (juce::MidiOutput::getAvailableDevices()); }

void JuceMidiBackend::setInputOpen (const juce::String& identifier, bool shouldBeOpen)
{
    audioDeviceManager.setMidiInputDeviceEnabled (identifier, shouldBeOpen);
}

std::unique_ptr<MidiOutputPort> JuceMidiBackend::openOutput (const juce::String& identifier)
{
    // A port that cannot be opened gives an empty pointer, which the caller must check for.
    if (auto out = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (out));
    return {};
}

void JuceMidiBackend::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& m)
{
    if (source != nullptr)
        deliverMessage (source->getIdentifier(), m);
}

void SystemAudioBackend::createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // JUCE returns null for a driver type that the build does not support.
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add (alsa);
    if (auto* jack = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        types.add (jack);
}

juce::StringArray makeStableMidiIdentifiers (const juce::String& prefix, const juce::StringArray& portNames)
{
    juce::StringArray ids;
    juce::StringArray seen;
    for (auto& raw : portNames)
    {
        const auto name = raw.trim();
        // Ports Keys, Pad, Keys with the prefix "midiin:" give "midiin:Keys", "midiin:Pad" and
        // "midiin:Keys #2".
        int count = 1;
        for (auto& s : seen)
            if (s == name)
                ++count;
        seen.add (name);
        ids.add (prefix + name + (count > 1 ? " #" + juce::String (count) : juce::String()));
    }
    return ids;
}

} // namespace engine
