#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <functional>
#include <memory>

namespace engine
{

// A MIDI port as the back end lists it. The identifier is the back end's own (on Linux an
// ALSA client and port number, which changes whenever a device is plugged in again).
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage&) = 0;
};

// The MIDI ports of the machine. Tests supply fake ports through this interface.
class MidiBackend
{
public:
    virtual ~MidiBackend() = default;

    virtual juce::Array<MidiPortInfo> getInputs() = 0;
    virtual juce::Array<MidiPortInfo> getOutputs() = 0;

    // Messages of open inputs go to the message handler, on the back end's own threads.
    virtual void setInputOpen (const juce::String& identifier, bool shouldBeOpen) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    using MessageHandler = std::function<void (const juce::String& identifier, const juce::MidiMessage&)>;
    // Once this returns no call of the previous handler is under way; so it must not be
    // called while holding a lock that the handler takes.
    void setMessageHandler (MessageHandler);

protected:
    // Back-end threads hand what an open input received to the handler.
    void deliverMessage (const juce::String& identifier, const juce::MidiMessage&);

private:
    juce::CriticalSection handlerLock;
    MessageHandler handler;
};

// Real ports through JUCE. Inputs are opened through the audio device manager, so that an
// input enabled in the engine is the same as one enabled in JUCE's device manager.
class JuceMidiBackend : public MidiBackend, private juce::MidiInputCallback
{
public:
    explicit JuceMidiBackend (juce::AudioDeviceManager&);
    ~JuceMidiBackend() override;

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    void setInputOpen (const juce::String& identifier, bool shouldBeOpen) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    juce::AudioDeviceManager& audioDeviceManager;
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
};

// Supplies the audio device types of juce::AudioDeviceManager. Tests supply a dummy device.
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;
    virtual void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) = 0;
};

// ALSA and JACK.
class SystemAudioBackend : public AudioBackend
{
public:
    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;
};

// Identifiers that stay the same across rescans and reconnections: derived from the port
// names in list order; a repeated name gets " #2", " #3"... in order of appearance.
juce::StringArray makeStableMidiIdentifiers (const juce::String& prefix, const juce::StringArray& portNames);

} // namespace engine
