// The MiniLab 3 link: the classifiers, the pad colours, and the exact bytes it sends through the
// engine's (fake) MIDI ports when the link is made, when the pads change and when it ends.

#include "app/MiniLab3Controller.h"
#include "engine/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zendrel
{
namespace
{
using Bytes = std::vector<int>;

// Takes a message written with its 0xf0 and 0xf7 ends, as the constants below are, and drops both,
// because createSysExMessage puts them on again. Passing them through would frame the message
// twice.
juce::MidiMessage sysEx (const Bytes& withFrame)
{
    std::vector<juce::uint8> data;
    // The bound is written i + 1 < size so that an empty list gives no data instead of wrapping
    // the unsigned size below zero.
    for (size_t i = 1; i + 1 < withFrame.size(); ++i)
        data.push_back ((juce::uint8) withFrame[i]);
    return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
}

// Gives the raw message with its frame, so it can be compared directly with the constants below.
// Widening the bytes to int also makes a failed comparison print numbers instead of characters.
Bytes bytesOf (const juce::MidiMessage& message)
{
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

const Bytes identityRequest { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
const Bytes enterMessage { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x02, 0x40, 0x6a, 0x21, 0xf7 };
const Bytes thirdInitMessage { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x01, 0x00, 0x40, 0x03, 0xf7 };
const Bytes fourthInitMessage { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x01, 0x00, 0x40, 0x01, 0xf7 };
const Bytes exitMessage { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x02, 0x40, 0x6a, 0x20, 0xf7 };

// The three colour values follow the pad number directly. They are data bytes of a system
// exclusive message, so each must stay within 0 to 127.
Bytes perPad (int pad, int r, int g, int b)
{
    return { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x01, 0x16, pad, r, g, b, 0xf7 };
}

// One message carries the colours of a whole bank: ten leading bytes, three for each colour, then
// the end byte. With eight colours that makes 10 + 24 + 1 = 35 bytes.
Bytes bank (int kk, const std::vector<std::array<int, 3>>& colours)
{
    Bytes bytes { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x04, 0x02, 0x16, kk };
    for (auto& c : colours)
        bytes.insert (bytes.end(), c.begin(), c.end());
    bytes.push_back (0xf7);
    return bytes;
}

// Every pad of both banks in one colour, as mode 0 sends them: per pad, then by bank.
std::vector<Bytes> modeZeroUpdate (const std::vector<std::array<int, 3>>& colours)
{
    // The order matters, since the tests compare whole lists: pads 0x34 to 0x3b, pads 0x44 to
    // 0x4b, then the two bank messages, 16 + 2 = 18 in all. A step has the same colour in both
    // banks, so colours[2] goes to 0x36 and 0x46. The list must hold at least eight colours.
    std::vector<Bytes> expected;
    for (int base : { 0x34, 0x44 })
        for (int step = 0; step < 8; ++step)
            expected.push_back (perPad (base + step, colours[(size_t) step][0], colours[(size_t) step][1], colours[(size_t) step][2]));
    expected.push_back (bank (0x30, colours));
    expected.push_back (bank (0x40, colours));
    return expected;
}

// The same colour that the PadColours test expects for voice 5 at level 0. The link tests expect
// it on all eight steps when there is no pad display.
const std::vector<std::array<int, 3>> allDark (8, { 2, 4, 3 });

//==============================================================================
TEST (MiniLab3Classifiers, ModeAndStateReports)
{
    // Builds a well-formed report of ten data bytes in which only the last two vary: 0x62
    // announces a mode and 0x63 a state.
    const auto report = [] (int kind, int value) {
        return sysEx ({ 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x00, 0x40, kind, value, 0xf7 });
    };

    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        // An empty optional means that the parser must refuse the message. Both parsers see each
        // case, so a mode report must also be refused as a state, and the reverse.
        std::optional<int> mode, state;
    };
    // The accepted values are modes 1 to 3 and states 0 and 1; the neighbours 0 and 4, and state
    // 2, are refused. The later cases are near misses: one byte too many, one changed byte, a
    // message of the right length with other contents, and the same numbers in messages that are
    // not system exclusive.
    const Case cases[] {
        { "mode 1", report (0x62, 1), 1, {} },
        { "mode 3", report (0x62, 3), 3, {} },
        { "mode 0", report (0x62, 0), {}, {} },
        { "mode 4", report (0x62, 4), {}, {} },
        { "state 0", report (0x63, 0), {}, 0 },
        { "state 1", report (0x63, 1), {}, 1 },
        { "state 2", report (0x63, 2), {}, {} },
        { "11 data bytes", sysEx ({ 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x00, 0x40, 0x62, 0x02, 0x00, 0xf7 }), {}, {} },
        { "another maker", sysEx ({ 0xf0, 0x00, 0x20, 0x6c, 0x7f, 0x42, 0x02, 0x00, 0x40, 0x62, 0x02, 0xf7 }), {}, {} },
        { "the enter message", sysEx (enterMessage), {}, {} },
        { "a controller", cc (0x62, 2), {}, {} },
        { "a note", juce::MidiMessage::noteOn (1, 0x62, (juce::uint8) 2), {}, {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (MiniLab3Controller::parseModeSysEx (c.message), c.mode) << c.name;
        EXPECT_EQ (MiniLab3Controller::parseStateSysEx (c.message), c.state) << c.name;
    }
}

TEST (MiniLab3Classifiers, ButtonsAndKnobsByMode)
{
    // The expected answers of three classifiers for one message in one mode. A knob of -1 means
    // that the message is not a knob.
    struct Case
    {
        juce::MidiMessage message;
        int mode;
        bool modifier, voiceSelect;
        int knob;
    };
    const auto note = juce::MidiMessage::noteOn (1, 27, (juce::uint8) 100);
    // The same controller number changes meaning with the mode: 27 is the modifier in modes 0 and
    // 2 but not in 1, where 9 takes its place. Value 0 still counts as the modifier, so its
    // release can be recognised. Controller 74 is knob 0 in mode 0 but no knob in mode 2, and a
    // note numbered 27 is none of these controls.
    const Case cases[] {
        { cc (27, 127), 2, true, false, -1 },  { cc (27, 127), 1, false, false, -1 }, { cc (27, 0), 0, true, false, -1 },
        { cc (9, 127), 1, true, false, -1 },   { cc (9, 127), 3, true, false, -1 },   { cc (9, 127), 2, false, false, -1 },
        { cc (118, 1), 2, false, true, -1 },   { cc (118, 1), 3, false, false, -1 },  { cc (115, 1), 1, false, true, -1 },
        { cc (115, 1), 2, false, false, -1 },  { cc (115, 1), 7, false, true, -1 },   { cc (118, 1), 0, false, true, -1 },
        { cc (74, 10), 0, false, false, 0 },   { cc (71, 10), 1, false, false, 1 },   { cc (76, 10), 3, false, false, 2 },
        { cc (77, 10), 0, false, false, 3 },   { cc (93, 10), 0, false, false, 4 },   { cc (18, 10), 0, false, false, 5 },
        { cc (74, 10), 2, false, false, -1 },  { cc (75, 10), 0, false, false, -1 },  { note, 0, false, false, -1 },
    };
    for (const auto& c : cases)
    {
        const auto name = c.message.getDescription() + " in mode " + juce::String (c.mode);
        EXPECT_EQ (MiniLab3Controller::isModifierControl (c.message, c.mode), c.modifier) << name;
        EXPECT_EQ (MiniLab3Controller::isVoiceSelectControl (c.message, c.mode), c.voiceSelect) << name;
        EXPECT_EQ (MiniLab3Controller::getKnobIndex (c.message, c.mode), c.knob) << name;
    }
}

TEST (MiniLab3Classifiers, TransportButtons)
{
    // Controllers 105 to 109 give buttons 1 to 5, and 0 means no button. Values as low as 1 count
    // as a press, while value 0, the release, does not, so one push acts once. 104 and 110 check
    // both ends of the range.
    const std::pair<juce::MidiMessage, int> cases[] {
        { cc (105, 127), 1 }, { cc (106, 1), 2 }, { cc (107, 64), 3 }, { cc (108, 127), 4 }, { cc (109, 127), 5 },
        { cc (107, 0), 0 },   { cc (104, 127), 0 }, { cc (110, 127), 0 },
        { juce::MidiMessage::noteOn (1, 105, (juce::uint8) 100), 0 },
    };
    for (const auto& [message, button] : cases)
        EXPECT_EQ (MiniLab3Controller::getTransportButton (message), button) << message.getDescription();
}

TEST (MiniLab3Classifiers, PortNames)
{
    // Letter case, spaces, hyphens and underscores in the name make no difference, and a port
    // number may follow. The device name alone is not enough: the word MIDI is needed too, and
    // names that also contain MCU, HUI or ALV are refused even with it.
    const std::pair<const char*, bool> cases[] {
        { "MiniLab 3 MIDI", true },
        { "Minilab3:Minilab3 MIDI 28:0", true },
        { "MINILAB-3_MIDI", true },
        { "MiniLab 3", false },
        { "MiniLab3 MCU", false },
        { "MiniLab 3 MIDI MCU", false },
        { "MiniLab 3 DIN THRU", false },
        { "MiniLab3 MIDI ALV", false },
        { "Analog Lab MiniLab3 MIDI", false },
        { "MiniLab 3 HUI MIDI", false },
        { "KeyLab MIDI", false },
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ (MiniLab3Controller::isMiniLab3PortName (name), accepted) << name;
}

TEST (MiniLab3Classifiers, PadColours)
{
    // A currentStep of -1 means that no step is playing; 0 puts the playhead on the pad being
    // asked about.
    struct Case
    {
        const char* name;
        int voice, level, currentStep;
        MiniLab3Controller::PadColour colour;
    };
    // Playing brightens each component and holds it at 127. At level 0 the gain is 32, from 4, 3,
    // 1 to 36, 35, 33; at level 3 it is 24, so 79 and 33 become 103 and 57 while red is already at
    // 127. Out-of-range input gives a colour too: voice -1 reads as voice 0, level 7 as level 3
    // and level -2 as level 0.
    const Case cases[] {
        { "voice 0 at level 3", 0, 3, -1, { 127, 79, 33 } },
        { "voice 5 at level 0", 5, 0, -1, { 2, 4, 3 } },
        { "voice 3 at level 1", 3, 1, -1, { 17, 34, 39 } },
        { "voice 1 at level 2", 1, 2, -1, { 84, 35, 35 } },
        { "playing, level 0", 0, 0, 0, { 36, 35, 33 } },
        { "playing, level 3, held at 127", 0, 3, 0, { 127, 103, 57 } },
        { "a voice beyond the palette", 9, 3, -1, { 55, 104, 86 } },
        { "a negative voice", -1, 3, -1, { 127, 79, 33 } },
        { "a level above 3", 0, 7, -1, { 127, 79, 33 } },
        { "a negative level", 5, -2, -1, { 2, 4, 3 } },
    };
    for (const auto& c : cases)
    {
        GrooveboxPadState state;
        state.selectedVoice = c.voice;
        // All steps get the same level, so the result for pad 0 depends on the case's values
        // alone.
        state.stepLevels.fill (c.level);
        state.currentStep = c.currentStep;
        const auto colour = MiniLab3Controller::getPadColour (state, 0);
        EXPECT_EQ (colour.red, c.colour.red) << c.name;
        EXPECT_EQ (colour.green, c.colour.green) << c.name;
        EXPECT_EQ (colour.blue, c.colour.blue) << c.name;
    }
}

//==============================================================================
// A link on the engine's fake ports: the controller's input and output, and a keyboard.
class MiniLab3Link : public ::testing::Test
{
protected:
    MiniLab3Link()
    {
        // The input and the output share a name and an identifier, as two directions of one
        // device. The other port in each list checks that the link picks by name and not by
        // position.
        midi->inputs = enginetest::ports ({ { "Keys", "20:0" }, { "Minilab3 MIDI", "28:0" } });
        midi->outputs = enginetest::ports ({ { "Synth Out", "30:0" }, { "Minilab3 MIDI", "28:0" } });
        test.engine.setDeviceBackends (std::make_unique<enginetest::DummyAudioBackend>(),
                                       std::make_unique<enginetest::FakeMidiBackend> (midi));
    }

    // Hands over what was sent since the last call and empties the list, so each expectation
    // covers only the step before it. It also checks that nothing went to the other output.
    std::vector<Bytes> takeSent()
    {
        std::lock_guard<std::mutex> lock (midi->lock);
        std::vector<Bytes> sent;
        for (auto& s : midi->sent)
        {
            EXPECT_EQ (s.port, "Minilab3 MIDI");
            sent.push_back (bytesOf (s.message));
        }
        midi->sent.clear();
        return sent;
    }

    // Replaces both lists at once under the lock, which makes a device appear, vanish or come back
    // under another identifier as far as the back end is concerned.
    void setPorts (juce::Array<engine::MidiPortInfo> inputs, juce::Array<engine::MidiPortInfo> outputs)
    {
        std::lock_guard<std::mutex> lock (midi->lock);
        midi->inputs = std::move (inputs);
        midi->outputs = std::move (outputs);
    }

    // Expects the back end's identifier, such as "28:0", not the engine's, which starts with
    // "midiin:".
    bool inputOpen (const juce::String& id)
    {
        std::lock_guard<std::mutex> lock (midi->lock);
        return midi->openInputs.contains (id);
    }

    // Shared with the back end handed to the engine, so a test can change the ports and read the
    // traffic while the engine runs. Being declared before the engine, it is also destroyed after
    // it.
    std::shared_ptr<enginetest::FakeMidiBackend::State> midi = std::make_shared<enginetest::FakeMidiBackend::State>();
    enginetest::TestEngine test;
};

TEST_F (MiniLab3Link, SendsItsGreetingThenLightsThePadsAndSaysGoodbyeOnce)
{
    MiniLab3Controller link (test.engine);
    // Only a lower bound is checked, 4 x 3 = 12 ms, because a wait may last longer on a busy
    // machine. The whole greeting happens inside connect, so timing that call is enough.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (link.connect (false));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_GE (elapsed, 12.0) << "3 ms after each of the four messages, the last included";

    auto expected = std::vector<Bytes> { identityRequest, enterMessage, thirdInitMessage, fourthInitMessage };
    for (auto& pad : modeZeroUpdate (allDark))
        expected.push_back (pad);
    EXPECT_EQ (takeSent(), expected) << "no groovebox in front: every pad dark in the last voice's colour";

    link.shutdown();
    EXPECT_EQ (takeSent(), std::vector<Bytes> { exitMessage });
    EXPECT_FALSE (link.isConnected());
    link.shutdown();
    EXPECT_TRUE (takeSent().empty()) << "nothing more once the link is down";
}

TEST_F (MiniLab3Link, TheDestructorSaysGoodbyeWhileConnected)
{
    {
        // The inner scope ends the link before the messages are read; the greeting is drained
        // first so that only the goodbye remains.
        MiniLab3Controller link (test.engine);
        ASSERT_TRUE (link.connect (true));
        takeSent();
    }
    EXPECT_EQ (takeSent(), std::vector<Bytes> { exitMessage });
}

TEST_F (MiniLab3Link, GreetsAgainOnlyForAnotherOutput)
{
    MiniLab3Controller link (test.engine);
    ASSERT_TRUE (link.connect (true));
    takeSent();

    EXPECT_TRUE (link.connect (true));
    EXPECT_TRUE (takeSent().empty()) << "the same output keeps the link as it is";

    // Plugged in again: the same name under a new back-end identifier.
    setPorts (enginetest::ports ({ { "Minilab3 MIDI", "40:0" } }), enginetest::ports ({ { "Minilab3 MIDI", "40:0" } }));
    // The name has not changed, so it is the identifier that tells the link it faces another
    // output. It sends the full greeting again: four messages, then 18 for the pads.
    EXPECT_TRUE (link.connect (true));
    const auto sent = takeSent();
    ASSERT_EQ (sent.size(), 4u + 18u);
    EXPECT_EQ (sent[0], identityRequest);
    EXPECT_EQ (link.getOutputIdentifier(), "40:0");
}

TEST_F (MiniLab3Link, WithoutAnOutputItStaysDownButStillReadsTheInput)
{
    setPorts (enginetest::ports ({ { "Minilab3 MIDI", "28:0" } }), enginetest::ports ({ { "Synth Out", "30:0" } }));
    MiniLab3Controller link (test.engine);
    std::vector<juce::String> heardFrom;
    link.setMessageHandler ([&heardFrom] (const juce::String& id, const juce::String&, const juce::MidiMessage&) { heardFrom.push_back (id); });

    // The engine lists the port as an input of its own, disabled there: nobody holds it open.
    auto& devices = test.engine.getDeviceManager();
    // The device list is updated through a pending update, so it is dispatched here before the
    // port is looked up.
    devices.rescanMidiDeviceList();
    devices.dispatchPendingUpdates();
    const auto engineInput = devices.findMidiInputDeviceForID ("midiin:Minilab3 MIDI");
    ASSERT_NE (engineInput, nullptr);
    // With the engine's own hold on the port released, a port found open later can only have been
    // opened by the link.
    engineInput->setEnabled (false);
    ASSERT_FALSE (inputOpen ("28:0"));

    // The result tells whether messages can be sent, not whether the input was opened: it is false
    // here although the input is being read.
    EXPECT_FALSE (link.connect (false));
    EXPECT_FALSE (link.isConnected());
    EXPECT_TRUE (takeSent().empty());
    EXPECT_TRUE (link.ownsInputPort());
    EXPECT_TRUE (inputOpen ("28:0")) << "the link opened it itself";

    enginetest::sendFromPort (*midi, "28:0", cc (74, 10));
    EXPECT_EQ (heardFrom, std::vector<juce::String> { "midiin:Minilab3 MIDI" }) << "once, under the engine's identifier";

    EXPECT_FALSE (link.connect (true));
    EXPECT_FALSE (link.ownsInputPort()) << "told that the engine delivers it, the link lets go";
    EXPECT_FALSE (inputOpen ("28:0")) << "and nobody holds the disabled port any more";
}

TEST_F (MiniLab3Link, FallsBackOnTheSenderWhenItsOwnOutputWillNotOpen)
{
    // Still lists its outputs as usual but gives no port when asked to open one, so the link finds
    // its output by name and then has to send by another way.
    struct NoOpenOutputs : enginetest::FakeMidiBackend
    {
        using FakeMidiBackend::FakeMidiBackend;
        std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String&) override { return {}; }
    };
    test.engine.setDeviceBackends (std::make_unique<enginetest::DummyAudioBackend>(), std::make_unique<NoOpenOutputs> (midi));

    // Declared before the link: its destructor still says goodbye through the fallback.
    std::vector<Bytes> throughFallback;
    bool fallbackWorks = false;

    MiniLab3Controller link (test.engine);
    EXPECT_FALSE (link.connect (true)) << "neither a port nor a fallback";

    // Each message is recorded before the result is returned, so refused ones are counted as well.
    // That shows that all four greeting messages are tried, and that no pad message follows when
    // they all fail.
    link.setFallbackSender ([&] (const juce::MidiMessage& m) {
        throughFallback.push_back (bytesOf (m));
        return fallbackWorks;
    });
    EXPECT_FALSE (link.connect (true)) << "nothing of the greeting could be sent";
    EXPECT_EQ (throughFallback.size(), 4u);

    fallbackWorks = true;
    throughFallback.clear();
    EXPECT_TRUE (link.connect (true));
    ASSERT_EQ (throughFallback.size(), 4u + 18u);
    EXPECT_EQ (throughFallback[1], enterMessage);
}

TEST_F (MiniLab3Link, PadMessagesFollowTheModeAndGoOutOnlyOnChange)
{
    MiniLab3Controller link (test.engine);
    ASSERT_TRUE (link.connect (true));
    takeSent();

    GrooveboxPadState pads;
    pads.selectedVoice = 0;
    pads.stepLevels = { 3, 0, 0, 0, 0, 0, 0, 0 };
    pads.currentStep = 1;
    // The expected colours for voice 0: 4, 3, 1 for a dark step, the full colour for step 0 at
    // level 3, and the dark colour plus 32 for step 1, which is playing.
    std::vector<std::array<int, 3>> colours (8, { 4, 3, 1 });
    colours[0] = { 127, 79, 33 };
    colours[1] = { 36, 35, 33 };

    // No mode has been set yet, so the link is in mode 0 and sends both forms, 16 pad messages and
    // two bank messages.
    link.setPadDisplay (pads);
    EXPECT_EQ (takeSent(), modeZeroUpdate (colours));
    link.setPadDisplay (pads);
    EXPECT_TRUE (takeSent().empty()) << "the same display again sends nothing";

    link.setDeviceMode (2);
    EXPECT_EQ (takeSent(), (std::vector<Bytes> { bank (0x30, colours), bank (0x40, colours) })) << "mode 2 relights at once, by bank";

    link.setDeviceState (1);
    EXPECT_EQ (takeSent().size(), 2u) << "a new device state relights at once";
    link.setDeviceState (1);
    EXPECT_TRUE (takeSent().empty());

    link.setDeviceMode (1);
    EXPECT_TRUE (takeSent().empty()) << "mode 1 waits for the next change";
    // Moving the playhead gives mode 1 something to send: 16 pad messages and no bank message.
    // Step 2 is at index 2 in the first bank, pad 0x36, and at index 8 + 2 = 10 in the second, pad
    // 0x46.
    pads.currentStep = 2;
    link.setPadDisplay (pads);
    const auto perPadUpdate = takeSent();
    ASSERT_EQ (perPadUpdate.size(), 16u);
    EXPECT_EQ (perPadUpdate[0], perPad (0x34, 127, 79, 33));
    EXPECT_EQ (perPadUpdate[2], perPad (0x36, 36, 35, 33));
    EXPECT_EQ (perPadUpdate[10], perPad (0x46, 36, 35, 33));

    link.setDeviceMode (3);
    // The level changes and then the display is removed, so both calls bring a real difference;
    // the silence comes from the mode and not from an unchanged display.
    pads.stepLevels[5] = 2;
    link.setPadDisplay (pads);
    link.setPadDisplay (std::nullopt);
    EXPECT_TRUE (takeSent().empty()) << "mode 3 never lights the pads";

    link.setDeviceMode (0);
    // Lights the pads again so that removing the display is a change that must be sent. What this
    // step itself sends is drained unchecked.
    link.setPadDisplay (pads);
    takeSent();
    link.setPadDisplay (std::nullopt);
    EXPECT_EQ (takeSent(), modeZeroUpdate (allDark)) << "no groovebox in front any more";
}
} // namespace
} // namespace zendrel
