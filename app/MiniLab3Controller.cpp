/*
 * Links a MiniLab 3 keyboard to the engine: finds its ports by name, greets it over System
 * Exclusive, paints its pads from a groovebox state and classifies its messages. connect opens the
 * ports and sends the greeting; shutdown sends the exit message and undoes the link. Outgoing
 * messages pass through sendMessage, to the open port or else the fallback sender. updatePadLights
 * draws from the stored mode and pad display and skips a state already sent unless forced. The
 * parsers are static, so a report changes nothing until its value is given to setDeviceMode or
 * setDeviceState.
 */
#include "app/MiniLab3Controller.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace zendrel
{
namespace
{
    // 00 20 6B: the maker's MIDI manufacturer identifier.
    juce::MidiMessage makeSysEx (std::initializer_list<juce::uint8> data)
    {
        const std::vector<juce::uint8> bytes (data);
        // createSysExMessage adds F0 and F7 itself, so callers list only the bytes between them.
        return juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
    }

    // A report: F0 00 20 6B 7F 42 02 00 40 <kind> <value> F7.
    std::optional<int> parseReport (const juce::MidiMessage& message, juce::uint8 kind, int lowest, int highest)
    {
        // The size leaves out F0 and F7: nine prefix bytes and one value make ten. Checking it
        // first keeps the reads below, up to data[9], inside the message.
        if (! message.isSysEx() || message.getSysExDataSize() != 10)
            return {};
        const juce::uint8 prefix[] = { 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x00, 0x40, kind };
        const auto* data = message.getSysExData();
        for (size_t i = 0; i < sizeof (prefix); ++i)
            if (data[i] != prefix[i])
                return {};
        const int value = data[9];
        if (value < lowest || value > highest)
            return {};
        return value;
    }

    bool isControllerNumber (const juce::MidiMessage& message, int mode, int inModeTwo, int inModesOneAndThree)
    {
        if (! message.isController())
            return false;
        const int number = message.getControllerNumber();
        if (mode == 2)
            return number == inModeTwo;
        if (mode == 1 || mode == 3)
            return number == inModesOneAndThree;
        // While the mode is not known (0), either number is accepted.
        return number == inModeTwo || number == inModesOneAndThree;
    }

    constexpr int palette[6][3] = {
        { 255, 159, 67 }, { 255, 107, 107 }, { 255, 209, 102 }, { 103, 199, 232 }, { 178, 138, 221 }, { 111, 208, 173 },
    };
    // Indexed by step level 0 to 3. Level 0 is dim, not black: a component of 255 still comes out
    // as 4.
    constexpr double brightnessByLevel[4] = { 0.035, 0.34, 0.66, 1.0 };

    // Pads 52..59 then 68..75, one message each.
    void addPerPadMessages (std::vector<juce::MidiMessage>& messages, const GrooveboxPadState& state)
    {
        // Both banks show the same eight steps: step 2 goes to 0x36 and 0x46. The colours need no
        // mask, as getPadColour keeps them within 0..127, the range of a SysEx data byte.
        for (const int bankBase : { 0x34, 0x44 })
            for (int step = 0; step < 8; ++step)
            {
                const auto colour = MiniLab3Controller::getPadColour (state, step);
                messages.push_back (makeSysEx ({ 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x01, 0x16, (juce::uint8) (bankBase + step),
                                                 (juce::uint8) colour.red, (juce::uint8) colour.green, (juce::uint8) colour.blue }));
            }
    }

    // One message per bank of eight pads.
    void addBulkMessages (std::vector<juce::MidiMessage>& messages, const GrooveboxPadState& state)
    {
        for (const juce::uint8 bank : { juce::uint8 (0x30), juce::uint8 (0x40) })
        {
            // Nine header bytes, then three for each of the eight steps in order: 33 bytes a
            // message.
            std::vector<juce::uint8> data { 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x04, 0x02, 0x16, bank };
            for (int step = 0; step < 8; ++step)
            {
                const auto colour = MiniLab3Controller::getPadColour (state, step);
                data.insert (data.end(), { (juce::uint8) colour.red, (juce::uint8) colour.green, (juce::uint8) colour.blue });
            }
            messages.push_back (juce::MidiMessage::createSysExMessage (data.data(), (int) data.size()));
        }
    }
} // namespace

//==============================================================================
MiniLab3Controller::MiniLab3Controller (engine::Engine& e) : engine (e)
{
}

MiniLab3Controller::~MiniLab3Controller()
{
    // The exit message may need the fallback sender, so shutdown runs before the callbacks are
    // dropped.
    shutdown();
    messageHandler = nullptr;
    fallbackSender = nullptr;
}

void MiniLab3Controller::setMessageHandler (MessageHandler handler)
{
    messageHandler = nullptr;
    messageHandler = std::move (handler);
}

void MiniLab3Controller::setFallbackSender (Sender sender)
{
    fallbackSender = nullptr;
    fallbackSender = std::move (sender);
}

// May be called repeatedly as ports come and go: ports still in place are kept, and the greeting
// goes out only for a new link or a changed output.
bool MiniLab3Controller::connect (bool inputDeliveredElsewhere)
{
    auto& devices = engine.getDeviceManager();
    auto& backend = devices.getMidiBackend();

    auto findPort = [] (const juce::Array<engine::MidiPortInfo>& ports) -> std::optional<engine::MidiPortInfo> {
        for (auto& port : ports)
            if (isMiniLab3PortName (port.name))
                return port;
        return {};
    };
    const auto output = findPort (backend.getOutputs());
    const auto input = findPort (backend.getInputs());

    if (inputDeliveredElsewhere || ! input.has_value())
    {
        inputPort.reset();
        inputIdentifier.clear();
    }
    else
    {
        inputIdentifier = input->identifier;
        // A tap already open on this port is kept. Otherwise the old one closes before the new one
        // opens, so the two never feed the handler together.
        if (inputPort == nullptr || inputPort->getBackendIdentifier() != input->identifier)
        {
            inputPort.reset();
            inputPort = devices.openMidiInputTap (input->identifier, *this);
        }
    }

    if (! output.has_value())
    {
        outputPort.reset();
        outputIdentifier.clear();
        connected = false;
        return false;
    }

    // Worked out before the identifier is overwritten below; afterwards a changed output would
    // look unchanged and get no greeting.
    const bool needsInitialisation = ! connected || outputIdentifier != output->identifier;
    if (outputIdentifier != output->identifier)
        outputPort.reset();
    outputIdentifier = output->identifier;
    if (outputPort == nullptr)
        outputPort = backend.openOutput (outputIdentifier);

    // A port that fails to open does not end the attempt while there is a fallback sender, which
    // sendMessage then uses.
    if (outputPort == nullptr && fallbackSender == nullptr)
    {
        connected = false;
        return false;
    }

    connected = true;
    if (! needsInitialisation)
        return true;

    // The controller needs a moment between the messages of its greeting.
    bool anySent = false;
    for (const auto& message : makeInitialisationMessages())
    {
        // The send stands first: the other way round, || would skip every message after the first
        // one that got through.
        anySent = sendMessage (message) || anySent;
        // Blocks the calling thread, for about 12 ms or more over the four messages.
        juce::Thread::sleep (3);
    }

    // One accepted message is enough. With none, connected returns to false, so the next connect
    // greets again.
    connected = anySent;
    if (! anySent)
        return false;

    lastSentValid = false;
    updatePadLights (true);
    return true;
}

void MiniLab3Controller::shutdown()
{
    // Sent while the output port and its identifier still exist, since sendMessage depends on
    // them.
    if (connected)
        sendMessage (makeExitMessage());

    inputPort.reset();
    outputPort.reset();
    inputIdentifier.clear();
    outputIdentifier.clear();
    connected = false;
    // Back to the unknown mode. The pad display is kept, so a later connect draws it again.
    mode = 0;
    lastSentValid = false;
}

bool MiniLab3Controller::sendMessage (const juce::MidiMessage& message)
{
    // An output that failed to open is tried again at each message for as long as its identifier
    // is set.
    if (outputPort == nullptr && outputIdentifier.isNotEmpty())
        outputPort = engine.getDeviceManager().getMidiBackend().openOutput (outputIdentifier);

    if (outputPort != nullptr)
    {
        outputPort->sendMessageNow (message);
        return true;
    }
    return fallbackSender != nullptr && fallbackSender (message);
}

//==============================================================================
void MiniLab3Controller::setDeviceMode (int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    // The message form depends on the mode, so what was sent under the old one no longer counts as
    // shown.
    lastSentValid = false;
    // In the other modes the next change of the pad state relights the pads.
    if (mode == 2)
        updatePadLights (true);
}

void MiniLab3Controller::setDeviceState (int newState)
{
    if (newState == deviceState)
        return;
    deviceState = newState;
    lastSentValid = false;
    updatePadLights (true);
}

void MiniLab3Controller::setPadDisplay (const std::optional<GrooveboxPadState>& display)
{
    if (display == padDisplay)
        return;
    // Stored even while unlinked; connect then draws it after the greeting.
    padDisplay = display;
    updatePadLights (false);
}

void MiniLab3Controller::updatePadLights (bool force)
{
    if (! connected || mode == 3)
        return;

    // With no editor in front, the pads show a default state in the last palette entry.
    GrooveboxPadState shown;
    if (padDisplay.has_value())
        shown = *padDisplay;
    else
        shown.selectedVoice = 5;

    if (! force && lastSentValid && shown == lastSent)
        return;

    std::vector<juce::MidiMessage> messages;
    // Mode 1 takes sixteen per-pad messages and mode 2 two bulk ones. Mode 0 gets both forms,
    // eighteen messages.
    if (mode == 0 || mode == 1)
        addPerPadMessages (messages, shown);
    if (mode == 0 || mode == 2)
        addBulkMessages (messages, shown);

    for (const auto& message : messages)
        sendMessage (message);

    lastSent = shown;
    lastSentValid = true;
}

MiniLab3Controller::PadColour MiniLab3Controller::getPadColour (const GrooveboxPadState& state, int step)
{
    // Out-of-range input is tolerated: a voice of 9 uses entry 5, and a step beyond stepLevels
    // counts as level 0.
    const auto& entry = palette[juce::jlimit (0, 5, state.selectedVoice)];
    const int level = juce::isPositiveAndBelow (step, (int) state.stepLevels.size()) ? juce::jlimit (0, 3, state.stepLevels[(size_t) step]) : 0;
    const double brightness = brightnessByLevel[level];
    const bool playing = step == state.currentStep;

    auto component = [&] (int value) {
        // Scales 0..255 to 0..127 and applies the brightness: 159 at level 1 gives 159 * 0.34 *
        // 127 / 255 = 26.9, so 27, or 51 while playing. The lift is larger at level 0, where 159
        // goes from 3 to 35.
        auto result = (int) std::lround ((double) value * brightness * 127.0 / 255.0);
        if (playing)
            result = juce::jmin (127, result + (level == 0 ? 32 : 24));
        return juce::jlimit (0, 127, result);
    };
    return { component (entry[0]), component (entry[1]), component (entry[2]) };
}

//==============================================================================
void MiniLab3Controller::handleIncomingMidiMessage (const juce::String& deviceID, const juce::String& name,
                                                    const juce::MidiMessage& message)
{
    // Runs on the MIDI thread without a lock, so the handler must be in place before connect opens
    // the tap.
    if (messageHandler != nullptr)
        messageHandler (deviceID, name, message);
}

std::array<juce::MidiMessage, 4> MiniLab3Controller::makeInitialisationMessages()
{
    // The first is the standard MIDI identity request, addressed to all devices.
    return { makeSysEx ({ 0x7e, 0x7f, 0x06, 0x01 }),
             makeSysEx ({ 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x02, 0x40, 0x6a, 0x21 }),
             makeSysEx ({ 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x01, 0x00, 0x40, 0x03 }),
             makeSysEx ({ 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x01, 0x00, 0x40, 0x01 }) };
}

juce::MidiMessage MiniLab3Controller::makeExitMessage()
{
    // Differs from the second greeting message only in its last byte, 0x20 instead of 0x21.
    return makeSysEx ({ 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x02, 0x40, 0x6a, 0x20 });
}

//==============================================================================
std::optional<int> MiniLab3Controller::parseModeSysEx (const juce::MidiMessage& message)
{
    // A reported 0 is refused, which keeps 0 free to mean that no mode is known.
    return parseReport (message, 0x62, 1, 3);
}

std::optional<int> MiniLab3Controller::parseStateSysEx (const juce::MidiMessage& message)
{
    return parseReport (message, 0x63, 0, 1);
}

bool MiniLab3Controller::isModifierControl (const juce::MidiMessage& message, int currentMode)
{
    // Matches on the number alone, so press and release both count; the value is left to the
    // caller.
    return isControllerNumber (message, currentMode, 27, 9);
}

bool MiniLab3Controller::isVoiceSelectControl (const juce::MidiMessage& message, int currentMode)
{
    return isControllerNumber (message, currentMode, 118, 115);
}

int MiniLab3Controller::getKnobIndex (const juce::MidiMessage& message, int currentMode)
{
    if (currentMode == 2 || ! message.isController())
        return -1;
    // The position is the knob's index: 74 gives 0 and 18 gives 5.
    constexpr int knobs[] = { 74, 71, 76, 77, 93, 18 };
    for (int i = 0; i < 6; ++i)
        if (message.getControllerNumber() == knobs[i])
            return i;
    return -1;
}

int MiniLab3Controller::getTransportButton (const juce::MidiMessage& message)
{
    // A value of 0 gives the same result as no button, so a release is not taken for a second
    // press.
    if (! message.isController() || message.getControllerValue() == 0)
        return 0;
    const int number = message.getControllerNumber();
    // 105 to 109 become 1 to 5, leaving 0 to mean none.
    return number >= 105 && number <= 109 ? number - 104 : 0;
}

bool MiniLab3Controller::isMiniLab3PortName (const juce::String& portName)
{
    // "MiniLab 3 MIDI" and "Minilab3_midi" both become minilab3midi. The words compared below must
    // therefore be lower case and free of separators.
    const auto name = portName.toLowerCase().removeCharacters (" -_");
    if (! name.contains ("minilab3") || ! name.contains ("midi"))
        return false;
    // Found anywhere in the name: "MiniLab3 DIN MIDI" has both required words but is refused for
    // din.
    for (auto* excluded : { "alv", "analoglab", "mcu", "hui", "thru", "din" })
        if (name.contains (excluded))
            return false;
    return true;
}
} // namespace zendrel
