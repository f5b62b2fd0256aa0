#pragma once

#include "editors/GrooveboxPadState.h"
#include "engine/Engine.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zendrel
{
// The link to a MiniLab 3 keyboard controller: its ports found by name, the System Exclusive
// messages at link and exit, the pad lights drawn from the front-most groovebox editor, and the
// classifiers the main window's MIDI handler uses. What a classified message does is the main
// window's business.
//
// The ports are the engine's MIDI back end's, so the link and the engine share one view of the
// machine's MIDI. Back-end input ports may be shared by several readers: the link opens the
// controller's input itself only when the engine does not already deliver it to the main window,
// and the engine hands a tapped port's messages on only while no enabled engine input delivers
// them, so a message never arrives twice.
class MiniLab3Controller : public engine::DeviceManager::MidiInputListener
{
public:
    // Receives every message of the link's own input port: the input's stable identifier, its
    // name and the message, on the MIDI thread.
    using MessageHandler = std::function<void (const juce::String& deviceID, const juce::String& name, const juce::MidiMessage&)>;
    using Sender = std::function<bool (const juce::MidiMessage&)>;

    explicit MiniLab3Controller (engine::Engine& engine);
    ~MiniLab3Controller() override;

    // Set both before the first connect; they are not changed afterwards.
    void setMessageHandler (MessageHandler handler);
    void setFallbackSender (Sender sender);

    // Finds and opens the ports; inputDeliveredElsewhere: the engine already hands the
    // controller's input to the main window, so the link does not open it. True when linked.
    bool connect (bool inputDeliveredElsewhere);
    void shutdown();
    bool sendMessage (const juce::MidiMessage& message);

    void setDeviceMode (int newMode);
    void setDeviceState (int newState);
    // Empty when no groovebox editor is in front.
    void setPadDisplay (const std::optional<GrooveboxPadState>& display);

    bool isConnected() const noexcept { return connected; }
    int getMode() const noexcept { return mode; }
    // The back-end identifiers of the ports in use (empty when none), and whether the link
    // holds the controller's input open itself.
    const juce::String& getInputIdentifier() const noexcept { return inputIdentifier; }
    const juce::String& getOutputIdentifier() const noexcept { return outputIdentifier; }
    bool ownsInputPort() const noexcept { return inputPort != nullptr; }

    // MIDI thread: the link's own input port.
    void handleIncomingMidiMessage (const juce::String& deviceID, const juce::String& name,
                                    const juce::MidiMessage& message) override;

    //==============================================================================
    // Pure, callable from any thread.
    static std::optional<int> parseModeSysEx (const juce::MidiMessage&);
    static std::optional<int> parseStateSysEx (const juce::MidiMessage&);
    static bool isModifierControl (const juce::MidiMessage&, int mode);
    static bool isVoiceSelectControl (const juce::MidiMessage&, int mode);
    static int getKnobIndex (const juce::MidiMessage&, int mode);
    static int getTransportButton (const juce::MidiMessage&);
    static bool isMiniLab3PortName (const juce::String& portName);

    // The four messages the link sends when it is made, in order, and the one it sends at its end.
    static std::array<juce::MidiMessage, 4> makeInitialisationMessages();
    static juce::MidiMessage makeExitMessage();

    // The colour (0..127 per component) of step `step` of a pad state: the voice's palette entry
    // at the brightness of the step's level, raised when the step is the one playing.
    struct PadColour
    {
        int red = 0, green = 0, blue = 0;
        bool operator== (const PadColour& other) const { return red == other.red && green == other.green && blue == other.blue; }
    };
    static PadColour getPadColour (const GrooveboxPadState& state, int step);

private:
    engine::Engine& engine;
    Sender fallbackSender;
    MessageHandler messageHandler;
    std::unique_ptr<engine::DeviceManager::MidiInputTap> inputPort;
    std::unique_ptr<engine::MidiOutputPort> outputPort;
    juce::String inputIdentifier;
    juce::String outputIdentifier;
    int mode = 0;
    int deviceState = 0;
    std::optional<GrooveboxPadState> padDisplay;
    GrooveboxPadState lastSent;
    bool lastSentValid = false;
    bool connected = false;

    void updatePadLights (bool force);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniLab3Controller)
};
} // namespace zendrel
