// Incoming MIDI on the engine's fake ports: the activity count, the controller's mode and
// modifier, MIDI learn and its store, learned controls, the controller's transport buttons, knobs
// and pads, the pad lights, the rule that keeps a message from arriving twice, a flood from
// another thread, and teardown while messages keep coming.

#include "MidiTestSupport.h"

#include "editors/InstrumentEditorComponent.h"
#include "editors/InstrumentEditorState.h"

#include <thread>

namespace zendrel::test
{
namespace
{
// Sends MIDI messages from named fake ports into a main component and checks what they change:
// counters, learned mappings, the transport, the front editor's state and the bytes sent back to
// the controller. A test builds its component with makeMidiMain, optionally shows an editor as the
// active window, and sends. The send helper delivers a message and then runs the posted calls, so
// results can be read on the next line. Groovebox edits arrive in grooveState through the editor's
// commit callback. The last two tests use a sending thread of their own, where the order of
// joining, draining and teardown matters.
const juce::String assigned = utf8Text ("Le contrôle MIDI est maintenant affecté.");
// Shown when the knob belonged to a different control before. A control that merely changes its
// own knob gets the shorter message.
const juce::String assignedReplacing = utf8Text ("Le contrôle MIDI est maintenant affecté. Son ancienne affectation a été remplacée.");
const juce::String removed = utf8Text ("L’affectation MIDI de ce contrôle a été supprimée.");
const juce::String learning = utf8Text ("Manipulez maintenant un potentiomètre ou un fader MIDI. Échap annule l’apprentissage.");

// Has no set-up that builds the component, because the tests need it in different forms: with the
// timer stopped, with it running, rebuilt on the same store, or on another back end.
class MidiInput : public MidiFixture
{
protected:
    // A running total, so tests compare it before and after a message.
    juce::int64 activity() const { return MainComponentTestAccess::midiActivity (*main); }
    // Reads the state the editor last committed, not what it displays. Voices count from 0 and
    // start at 0 dB here.
    double volume (int voice) const { return grooveState.voices[(size_t) voice].volumeDb; }

    // Learns the next controller message for a control, from the given port.
    void learn (const juce::String& controlId, const char* port, const juce::MidiMessage& message)
    {
        // False asks to learn and true would remove the assignment. One completed learn leaves two
        // boxes, the prompt and then the result, so the result is at index 1.
        main->handleMidiLearnRequest (controlId, false);
        send (port, message);
    }
};

TEST_F (MidiInput, EveryMessageCountsButSensingAndClock)
{
    auto& m = makeMidiMain();
    // The flag says whether the message counts. MIDI start does count, though it is a system
    // real-time message like the two that are left out.
    const std::pair<juce::MidiMessage, bool> cases[] {
        { juce::MidiMessage (0xfe), false },
        { juce::MidiMessage::midiClock(), false },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), true },
        { juce::MidiMessage::noteOff (1, 60), true },
        { cc (1, 20), true },
        { juce::MidiMessage::pitchWheel (2, 9000), true },
        { juce::MidiMessage::programChange (3, 4), true },
        { juce::MidiMessage::midiStart(), true },
        { controllerReport (0x62, 1), true },
    };
    for (const auto& [message, counted] : cases)
    {
        const auto before = activity();
        send (keys, message);
        EXPECT_EQ (activity() - before, counted ? 1 : 0) << message.getDescription();
    }
    EXPECT_EQ (MainComponentTestAccess::controllerMode (m), 0) << "a mode report from another keyboard is no controller's";
    // The last message in the table came from the keyboard, so its port must be the one
    // remembered.
    EXPECT_EQ (MainComponentTestAccess::lastMidiDeviceIdHash (m), juce::String ("midiin:Keys").hashCode())
        << "the engine's identifier, the one tracks name as their input";
}

TEST_F (MidiInput, TheControllerReportsItsModeStateAndModifier)
{
    auto& m = makeMidiMain();
    // Building the component already sent a greeting and the pad lights. Taking them here lets the
    // counts below start from nothing.
    takeSentToController();

    send (minilab, controllerReport (0x62, 2));
    EXPECT_EQ (MainComponentTestAccess::controllerMode (m), 2);
    EXPECT_EQ (MainComponentTestAccess::controller (m).getMode(), 2);
    EXPECT_EQ (takeSentToController().size(), 2u) << "mode 2 relights the pads by bank at once";

    send (minilab, controllerReport (0x63, 1));
    EXPECT_EQ (takeSentToController().size(), 2u) << "a new device state relights them too";

    // In mode 2 the modifier is controller 27; controller 9 is an ordinary control there.
    send (minilab, cc (27, 127));
    EXPECT_TRUE (MainComponentTestAccess::controllerButtonHeld (m));
    // In mode 1 this would release the modifier. Still held afterwards, it shows that the mode
    // decides which controller number is listened to.
    send (minilab, cc (9, 0));
    EXPECT_TRUE (MainComponentTestAccess::controllerButtonHeld (m));
    send (minilab, cc (27, 0));
    EXPECT_FALSE (MainComponentTestAccess::controllerButtonHeld (m));
    send (keys, cc (27, 127));
    EXPECT_FALSE (MainComponentTestAccess::controllerButtonHeld (m)) << "another keyboard's controller 27 is no modifier";
}

TEST_F (MidiInput, LearnSavesTheMappingAndTheLearnedKnobMovesTheControl)
{
    auto& m = makeMidiMain();
    // A learned knob acts on the editor in the active window, so the groovebox has to be in front
    // before the moves below.
    showGroovebox();

    m.handleMidiLearnRequest ("groove-volume-2", false);
    auto boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Apprentissage MIDI");
    EXPECT_EQ (boxes[0].message, learning);

    send (keys, cc (20, 64, 3));
    boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Affectation MIDI");
    EXPECT_EQ (boxes[0].message, assigned);
    EXPECT_TRUE (MainComponentTestAccess::pendingMidiLearnTarget (m).isEmpty());
    // Had the value 64 been applied, the volume would read 64 / 127 * 66 - 60, about -26.7 dB.
    EXPECT_EQ (volume (2), 0.0) << "the learning message itself sets nothing";

    // Compared as text, so the order of the keys and the spacing are part of what is checked.
    const juce::String expectedStore = R"([{"target": "groove-volume-2", "device": "midiin:Keys", "channel": 3, "number": 20}])";
    EXPECT_EQ (storedMappings(), expectedStore);
    // Written to the properties file at once, not only kept in memory.
    const juce::PropertiesFile written (m.getEngine().getPropertyStorage().getPropertiesFile(), {});
    // A separate object reads the file from disk, so a value held just in the engine's memory
    // would not pass.
    EXPECT_EQ (written.getValue ("zendrelMidiLearnMappings"), expectedStore);

    struct Step
    {
        const char* port;
        juce::MidiMessage message;
        double volumeAfter;
    };
    // Values 0 to 127 span -60 to +6 dB. The three messages that must not match carry 0, so a
    // wrong match would show as a drop from 6 to -60.
    const Step steps[] {
        { keys, cc (20, 127, 3), 6.0 },
        { pads, cc (20, 0, 3), 6.0 },   // another device
        { keys, cc (20, 0, 4), 6.0 },   // another channel
        { keys, cc (21, 0, 3), 6.0 },   // another controller
        { keys, cc (20, 0, 3), -60.0 },
    };
    for (const auto& step : steps)
    {
        send (step.port, step.message);
        EXPECT_NEAR (volume (2), step.volumeAfter, 1e-9) << step.port << " " << step.message.getDescription();
    }
    // Moving a knob that is already learned opens no box.
    EXPECT_TRUE (takeBoxes().empty());
}

TEST_F (MidiInput, LearningAgainReplacesEscapeCancelsAndRemovalForgets)
{
    auto& m = makeMidiMain();

    learn ("groove-volume-0", keys, cc (30, 1));
    learn ("groove-volume-1", keys, cc (30, 1));
    auto boxes = takeBoxes();
    // Two learns give a prompt and a result each, so index 3 is the result of the second.
    ASSERT_EQ (boxes.size(), 4u);
    EXPECT_EQ (boxes[3].message, assignedReplacing) << "the knob moved from the first control to the second";
    // One knob serves one control: the earlier owner loses its entry when the knob is learned
    // again.
    EXPECT_EQ (mappings().count ("groove-volume-0"), 0u);

    learn ("groove-volume-1", keys, cc (31, 1));
    boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[1].message, assigned) << "a control's own earlier knob is replaced without a word";
    ASSERT_EQ (mappings().size(), 1u);
    EXPECT_EQ (mappings().at ("groove-volume-1").number, 31);

    // The same knob on another channel is another assignment.
    learn ("groove-volume-2", keys, cc (31, 1, 2));
    // The channel is part of a knob's identity. Controller 31 on channel 1 stays with the second
    // control, so nothing was replaced and the map grows to two.
    EXPECT_EQ (takeBoxes()[1].message, assigned);
    EXPECT_EQ (mappings().size(), 2u);

    m.handleMidiLearnRequest ("groove-volume-3", false);
    // True means the key was consumed. The controller message that follows then finds no learn
    // waiting for it.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    send (keys, cc (40, 1));
    EXPECT_EQ (mappings().count ("groove-volume-3"), 0u) << "Escape cancelled the learning";
    boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[1].message, utf8Text ("Apprentissage annulé."));

    m.handleMidiLearnRequest ("groove-volume-1", false);
    // Ends the learn begun on the line above and removes the stored assignment. The second removal
    // below finds nothing left and still reports the same message.
    m.handleMidiLearnRequest ("groove-volume-1", true);
    EXPECT_TRUE (MainComponentTestAccess::pendingMidiLearnTarget (m).isEmpty()) << "removal also ends its learning";
    m.handleMidiLearnRequest ("groove-volume-1", true);
    boxes = takeBoxes();
    // One prompt from the learn and one message from each of the two removals.
    ASSERT_EQ (boxes.size(), 3u);
    for (size_t i : { 1u, 2u })
    {
        EXPECT_EQ (boxes[i].title, "Affectation MIDI");
        EXPECT_EQ (boxes[i].message, removed) << "also when there was nothing to remove";
    }
    EXPECT_EQ (storedMappings(), R"([{"target": "groove-volume-2", "device": "midiin:Keys", "channel": 2, "number": 31}])");
}

TEST_F (MidiInput, TheStoreLoadsWhatIsWellFormedAndNothingElse)
{
    auto& m = makeMidiMain();
    auto& storage = m.getEngine().getPropertyStorage();

    using Expected = std::map<juce::String, std::tuple<juce::String, int, int>>;
    // Text that does not parse, or whose top level is no array, yields nothing. In an array a bad
    // entry is skipped alone: an empty target, or a number that is missing, not an integer or
    // outside 0 to 127. A channel is clamped instead, 20 to 16 and -3 to 0. When a target occurs
    // twice the later entry wins.
    const std::pair<const char*, Expected> cases[] {
        { "", {} },
        { "not json at all [", {} },
        { R"({"target": "a", "device": "", "channel": 1, "number": 1})", {} },
        { R"([{"target": "a", "device": "d", "channel": 1, "number": 7})", {} },
        { R"([1, "x", null, [], {"target": "a", "device": "d", "channel": 20, "number": 74}])", { { "a", { "d", 16, 74 } } } },
        { R"([{"target": "", "number": 1}, {"target": "b", "number": 128}, {"target": "c", "number": -1},
             {"target": "d"}, {"target": "e", "number": "12"}, {"target": "f", "number": 7.5}])", {} },
        { R"([{"target": "a", "number": 5, "channel": -3}, {"target": "a", "device": "k", "number": 6}])", { { "a", { "k", 0, 6 } } } },
    };
    for (const auto& [text, expected] : cases)
    {
        storage.setCustomProperty ("zendrelMidiLearnMappings", juce::String (text));
        // Loading replaces the mappings in memory instead of adding to them: the case that expects
        // none after the one that loads "a" depends on it.
        m.loadMidiLearnMappings();
        Expected loaded;
        for (auto& [target, mapping] : mappings())
            loaded[target] = { mapping.device, mapping.channel, mapping.number };
        EXPECT_EQ (loaded, expected) << text;
    }

    // At start: a malformed store loads as no mappings and learning works on from there.
    storage.setCustomProperty ("zendrelMidiLearnMappings", "[{\"target\": ");
    // Puts the broken text on disk before the engine goes, as the next component reads its store
    // from there. The storage reference must not be used after the reset.
    storage.flush();
    // Reset first, because assigning a new component would build it while the old one still lived.
    main.reset();
    makeMidiMain();
    EXPECT_TRUE (mappings().empty());
    // No editor is open, so learning itself does not need one.
    learn ("groove-volume-4", keys, cc (50, 9));
    EXPECT_EQ (mappings().size(), 1u);

    // And what was learned comes back at the next start.
    main.reset();
    makeMidiMain();
    ASSERT_EQ (mappings().count ("groove-volume-4"), 1u);
    EXPECT_EQ (mappings().at ("groove-volume-4").number, 50);
}

TEST_F (MidiInput, AMappingForAnyDeviceAndChannelAnswersEverywhere)
{
    auto& m = makeMidiMain();
    showGroovebox();
    // An empty device matches any port and channel 0 any channel. Both messages below differ in
    // port and in channel, and both move the control.
    m.getEngine().getPropertyStorage().setCustomProperty (
        "zendrelMidiLearnMappings", R"([{"target": "groove-volume-5", "device": "", "channel": 0, "number": 7}])");
    m.loadMidiLearnMappings();

    send (pads, cc (7, 127, 9));
    EXPECT_NEAR (volume (5), 6.0, 1e-9);
    send (keys, cc (7, 0, 16));
    EXPECT_NEAR (volume (5), -60.0, 1e-9);
}

TEST_F (MidiInput, TheControllersTransportButtons)
{
    auto& m = makeMidiMain();
    auto& transport = m.getEdit()->getTransport();
    m.getArrangementView()->rangeStartSeconds = 1.0;
    m.getArrangementView()->rangeEndSeconds = 3.0;

    send (minilab, cc (105, 127));
    EXPECT_TRUE (transport.isLooping()) << "105: loop";
    send (minilab, cc (105, 0));
    // The button acts on the press, value 127. If the release acted too, each push would switch
    // the loop on and off again.
    EXPECT_TRUE (transport.isLooping()) << "the release does nothing";
    send (keys, cc (105, 127));
    EXPECT_TRUE (transport.isLooping()) << "another keyboard's 105 is no transport button";
    send (minilab, cc (105, 127));
    EXPECT_FALSE (transport.isLooping());

    // Moved away from the start first, so that the return to 0 can be seen.
    transport.setPosition (5.0);
    send (minilab, cc (106, 127));
    EXPECT_EQ (transport.getPosition(), 0.0) << "106: stop, back to the start";

    send (minilab, cc (107, 127));
    send (minilab, cc (108, 127));
    send (minilab, cc (109, 127));
    const auto boxes = takeBoxes();
    // Three buttons were pressed and two of them answer with a refusal.
    ASSERT_EQ (boxes.size(), 2u) << "109 does nothing";
    EXPECT_EQ (boxes[0].title, utf8Text ("Aucun média")) << "107: play, refused in an empty project";
    EXPECT_EQ (boxes[1].title, utf8Text ("Aucune piste armée")) << "108: record, refused with nothing armed";

    // A learned assignment takes the button over.
    showGroovebox();
    learn ("groove-volume-3", minilab, cc (105, 127));
    send (minilab, cc (105, 127));
    // The press went to the learned volume, where 127 means +6 dB, and no longer toggles the loop.
    EXPECT_FALSE (transport.isLooping());
    EXPECT_NEAR (volume (3), 6.0, 1e-9);
}

TEST_F (MidiInput, TheControllersKnobsPadsAndVoiceButtonsDriveTheFrontGroovebox)
{
    makeMidiMain();
    auto* editor = showGroovebox();

    // Knob 1 (controller 74) catches voice 0's 0 dB (value 115) before it moves it.
    for (const int value : { 0, 50, 100 })
    {
        send (minilab, cc (74, value));
        EXPECT_EQ (volume (0), 0.0) << value;
    }
    // 114 is near enough to 115 to catch the value, and the volume follows from there: 114 / 127 *
    // 66 - 60 is about -0.76 dB.
    send (minilab, cc (74, 114));
    EXPECT_NEAR (volume (0), 114.0 / 127.0 * 66.0 - 60.0, 1e-9);
    send (keys, cc (74, 0));
    EXPECT_NEAR (volume (0), 114.0 / 127.0 * 66.0 - 60.0, 1e-9) << "another keyboard's 74 is no volume knob";

    // In mode 2 the knobs are the controller's own business.
    send (minilab, controllerReport (0x62, 2));
    send (minilab, cc (74, 120));
    EXPECT_NEAR (volume (0), 114.0 / 127.0 * 66.0 - 60.0, 1e-9);
    // Back to mode 1, because the modifier pressed further down is controller 9 in that mode.
    send (minilab, controllerReport (0x62, 1));

    const auto pad = juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100);
    send (minilab, pad);
    // Note 36 is the first step, and a velocity of 100 sets it to level 3.
    EXPECT_EQ (grooveState.voices[0].steps[0], 3);


    send (minilab, cc (9, 127)); // the modifier in mode 1
    send (minilab, pad);
    EXPECT_EQ (grooveState.voices[0].steps[0], 3) << "with the modifier held the pads stay out of it";
    send (minilab, cc (9, 0));
    send (minilab, pad);
    // A pad toggles: pressed again, the step that was at 3 goes back to 0.
    EXPECT_EQ (grooveState.voices[0].steps[0], 0);

    send (minilab, cc (115, 127));
    EXPECT_EQ (editor->getSelectedVoice(), 1) << "the voice button selects the next voice";
    send (minilab, juce::MidiMessage::noteOn (10, 44, (juce::uint8) 40));
    // Note 44 is eight above 36 and lands on step 0 again, now for the newly selected voice. The
    // softer velocity of 40 gives level 1.
    EXPECT_EQ (grooveState.voices[1].steps[0], 1) << "the second bank addresses the same eight steps";

    // While a learn waits for its knob, the pads leave the pattern alone (a knob, fader or
    // button moved then is the one learned).
    main->handleMidiLearnRequest ("groove-volume-2", false);
    send (minilab, juce::MidiMessage::noteOn (10, 37, (juce::uint8) 100));
    EXPECT_EQ (grooveState.voices[1].steps[1], 0);
    // Any port can finish the learn. This knob takes the waiting assignment, after which the same
    // pad works again.
    send (keys, cc (40, 127));
    send (minilab, juce::MidiMessage::noteOn (10, 37, (juce::uint8) 100));
    EXPECT_EQ (grooveState.voices[1].steps[1], 3) << "the learn is done";
}

TEST_F (MidiInput, WithoutAnActiveEditorLearnedControlsDoNothing)
{
    auto& m = makeMidiMain();
    showGroovebox();
    learn ("groove-volume-2", keys, cc (20, 1));

    // Hidden, not deleted: the editor still exists, but it is not the active window, and that
    // decides.
    grooveboxWindow->setVisible (false);
    send (keys, cc (20, 127));
    EXPECT_EQ (volume (2), 0.0);

    // Whatever the front window holds ends the handling: here nothing that takes MIDI.
    grooveboxWindow->setVisible (true);
    auto* other = new juce::Component();
    other->setSize (200, 100);
    // Registered in the groovebox list, though it holds a plain component. The real groovebox
    // stays visible behind it and must not receive the message instead.
    showActiveWindow (MainComponentTestAccess::grooveboxWindows (m), "groovebox:u", other);
    send (keys, cc (20, 127));
    EXPECT_EQ (volume (2), 0.0);
}

TEST_F (MidiInput, TheFrontInstrumentEditorTakesLearnedControlsAndItsOwnMap)
{
    auto& m = makeMidiMain();
    InstrumentEditorState state;
    state.trackName = "Synth";
    // Collects each committed state. The callback holds a reference to it, so it is declared
    // before the editor.
    std::vector<InstrumentEditorState> commits;
    auto* editor = new InstrumentEditorComponent (
        state, {}, [&commits] (const InstrumentEditorState&, const InstrumentEditorState& after) { commits.push_back (after); },
        {}, {}, {}, {}, {});
    editor->setSize (1000, 700);
    showActiveWindow (MainComponentTestAccess::editorWindows (m), "instrument:t", editor);

    // Its own map: controller 74 is the cutoff, set asynchronously by the knob.
    send (keys, cc (74, 127));
    // The knob's change is posted, so the commit may come after send has returned. The loop runs
    // until it does.
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([&commits] { return ! commits.empty(); }));
    EXPECT_NEAR (commits.back().synth.cutoffHz, 20000.0, 1e-6);

    // A learned assignment, applied at once.
    learn ("instrument-synth-cutoff", keys, cc (40, 5));
    // Clears earlier commits, so that what is read next can come from the learned knob alone.
    commits.clear();
    send (keys, cc (40, 0));
    // No waiting here: a learned control is applied within send. The value 0 is the low end of the
    // cutoff range, 20 Hz, as 127 was the high end.
    ASSERT_FALSE (commits.empty());
    EXPECT_NEAR (commits.back().synth.cutoffHz, 20.0, 1e-6);
}

TEST_F (MidiInput, PadLightsFollowTheFrontGroovebox)
{
    auto& m = makeMidiMain();
    const auto greeting = takeSentToController();
    // 4 messages of greeting and 18 for the lights. A new link later in the test is recognised by
    // the same total.
    ASSERT_EQ (greeting.size(), 4u + 18u) << "linked at construction";

    MainComponentTestAccess::tick (m, 1);
    EXPECT_TRUE (takeSentToController().empty()) << "still no groovebox in front";

    showGroovebox();
    // Sets the second step, so the second light message is the one whose last three values differ
    // between lit here and dark below.
    send (minilab, juce::MidiMessage::noteOn (10, 37, (juce::uint8) 127));
    MainComponentTestAccess::tick (m, 1);
    const auto lit = takeSentToController();
    ASSERT_EQ (lit.size(), 18u);
    EXPECT_EQ (lit[0], (std::vector<int> { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x01, 0x16, 0x34, 4, 3, 1, 0xf7 }));
    EXPECT_EQ (lit[1], (std::vector<int> { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x01, 0x16, 0x35, 127, 79, 33, 0xf7 }));
    MainComponentTestAccess::tick (m, 1);
    // Lights are sent when they differ from what was sent before, so an idle tick costs the port
    // nothing.
    EXPECT_TRUE (takeSentToController().empty()) << "nothing changed";

    // Deleted while its pointer is still in the component's list, which has to notice by itself.
    // The fixture's safe pointer becomes null, so TearDown deletes nothing twice.
    delete grooveboxWindow.getComponent();
    MainComponentTestAccess::tick (m, 1);
    const auto dark = takeSentToController();
    ASSERT_EQ (dark.size(), 18u) << "the last groovebox closed: the pads go dark";
    EXPECT_EQ (dark[1], (std::vector<int> { 0xf0, 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x01, 0x16, 0x35, 2, 4, 3, 0xf7 }));
    EXPECT_TRUE (MainComponentTestAccess::grooveboxWindows (m).isEmpty()) << "the gone window left the list";

    // Every 60 ticks the controller is searched for again: the same output is no new link.
    MainComponentTestAccess::tick (m, 60);
    EXPECT_TRUE (takeSentToController().empty());
    {
        // The state is shared with the back end, so it is changed under its lock. The block ends
        // before the tick, because the mutex is not recursive and must be free for later users.
        std::lock_guard<std::mutex> lock (midi->lock);
        // The name stays and the identifier changes from 28:0 to 29:0. That is enough to count as
        // a new device.
        midi->outputs = enginetest::ports ({ { "Minilab3 MIDI", "29:0" } });
    }
    MainComponentTestAccess::tick (m, 60);
    EXPECT_EQ (takeSentToController().size(), 4u + 18u) << "plugged in again: greeted again";
}

// ALSA ports are shared: the controller's messages must reach the handler once, whether the
// engine delivers its input or the link reads it itself.
TEST_F (MidiInput, AControllerMessageArrivesOnceWhoeverReadsThePort)
{
    auto& m = makeMidiMain();
    auto& link = MainComponentTestAccess::controller (m);
    auto controllerInput = m.getEngine().getDeviceManager().findMidiInputDeviceForID ("midiin:Minilab3 MIDI");
    ASSERT_NE (controllerInput, nullptr);

    // Gives the number of times one message was handled: 0 when nobody reads the port, 1 when one
    // reader does, and 2 if both the engine and the link passed it on.
    auto countedPerMessage = [&] {
        const auto before = activity();
        send (minilab, cc (80, 1));
        return activity() - before;
    };
    auto searchAgain = [&] {
        // The search comes at 60 ticks, so setting the counter to 59 lets a single tick trigger
        // it.
        MainComponentTestAccess::setControllerSearchTicks (m, 59);
        MainComponentTestAccess::tick (m, 1);
    };

    EXPECT_FALSE (link.ownsInputPort()) << "the engine delivers it";
    EXPECT_EQ (countedPerMessage(), 1);

    controllerInput->setEnabled (false);
    EXPECT_EQ (countedPerMessage(), 0) << "until the next search nobody reads it";
    searchAgain();
    EXPECT_TRUE (link.ownsInputPort());
    EXPECT_EQ (countedPerMessage(), 1);

    controllerInput->setEnabled (true);
    // The link still holds the port from the last search while the engine delivers again, so for
    // this moment there are two readers and one of them must stay silent.
    EXPECT_EQ (countedPerMessage(), 1) << "enabled again before the next search: still once";
    searchAgain();
    // The search gives the port back to the engine once its input is enabled.
    EXPECT_FALSE (link.ownsInputPort());
    EXPECT_EQ (countedPerMessage(), 1);
}

//==============================================================================
// 100,000 messages from another thread while the timer runs: every one counted, the pending learn
// completed by the first controller message, the learned control left at the last value sent.
TEST_F (MidiInput, AFloodFromAnotherThreadWhileTheTimerRuns)
{
    // The timer keeps running here, unlike in the other tests built this way, because its work on
    // the message thread has to overlap with the flood.
    auto& m = makeMidiMain (true);
    showGroovebox();
    m.handleMidiLearnRequest ("groove-volume-1", false);
    // Drops the prompt, so the one box expected at the end is the result of the learn.
    takeBoxes();

    constexpr int total = 100000;
    std::atomic<bool> finished { false };
    std::thread sender ([this, &finished] {
        for (int i = 0; i < total; ++i)
        {
            switch (i % 4)
            {
                // The first message sent, with i = 0, is this one, so it completes the learn with
                // controller 20 on channel 2. Later ones move the learned volume.
                case 0: enginetest::sendFromPort (*midi, keys, cc (20, i % 128, 2)); break;
                case 1: enginetest::sendFromPort (*midi, pads, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)); break;
                // Alternates between the two controller numbers that serve as the modifier: i = 2
                // sends 27 and i = 6 sends 9.
                case 2: enginetest::sendFromPort (*midi, minilab, cc (i % 8 == 2 ? 27 : 9, i % 3)); break;
                default: enginetest::sendFromPort (*midi, minilab, juce::MidiMessage::noteOff (10, 40)); break;
            }
        }
        finished = true;
    });

    ASSERT_TRUE (m.isTimerRunning());
    const bool done = enginetest::runMessageLoopUntil ([&finished] { return finished.load(); }, 120000);
    // Joined before the assertion below, which may leave the test: destroying a thread that is
    // still joinable ends the process.
    sender.join();
    ASSERT_TRUE (done);
    // The sender has finished, but calls it posted may still be waiting. The checks below need
    // them done.
    runPostedCalls();

    EXPECT_EQ (activity(), total);
    ASSERT_EQ (mappings().count ("groove-volume-1"), 1u);
    const auto& mapping = mappings().at ("groove-volume-1");
    EXPECT_EQ (mapping.device, "midiin:Keys");
    EXPECT_EQ (mapping.channel, 2);
    EXPECT_EQ (mapping.number, 20);
    const auto boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 1u) << "one learn, one box";
    EXPECT_EQ (boxes[0].message, assigned);

    // Volume messages have an i divisible by 4, so the last is 99996, whose remainder by 128 is
    // 28. That gives 28 / 127 * 66 - 60, about -45.4 dB.
    const int lastValue = (total - 4) % 128;
    EXPECT_NEAR (volume (1), lastValue / 127.0 * 66.0 - 60.0, 1e-9) << "the last message sent is the last applied";
}

// Messages keep arriving while the main component goes and after it has gone: the ones already
// posted find it gone and do nothing, later ones never reach it.
TEST_F (MidiInput, MessagesDuringAndAfterTeardownDoNothing)
{
    struct FloodingBackend : enginetest::FakeMidiBackend
    {
        using FakeMidiBackend::FakeMidiBackend;
        // Stops and joins in this destructor, while the members and the base class that the thread
        // uses still exist. The joinable test covers a back end that was never started.
        ~FloodingBackend() override
        {
            stop = true;
            if (flood.joinable())
                flood.join();
        }
        // Kept apart from construction, so messages begin once the component is complete and a
        // learn is pending.
        void start()
        {
            flood = std::thread ([this] {
                for (int i = 0; ! stop.load(); ++i)
                {
                    deliver ("20:0", i % 2 == 0 ? cc (20, i % 128) : juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
                    deliver ("28:0", cc (105, 127));
                    ++delivered;
                    // Gives other threads a turn now and then, since this loop never waits.
                    if (i % 64 == 0)
                        std::this_thread::yield();
                }
            });
        }
        std::thread flood;
        std::atomic<bool> stop { false };
        std::atomic<int> delivered { 0 };
    };

    FloodingBackend* backend = nullptr;
    main = std::make_unique<MainComponent> (false, [&backend, state = midi] (engine::Engine& e) {
        auto owned = std::make_unique<FloodingBackend> (state);
        // Noted before ownership moves to the engine. The pointer is valid until the component is
        // reset below and must not be used after that.
        backend = owned.get();
        e.setDeviceBackends (std::make_unique<NoAudioBackend>(), std::move (owned));
        e.getDeviceManager().initialise (2, 2);
    });
    main->getArrangementView()->rangeEndSeconds = 2.0;
    main->handleMidiLearnRequest ("groove-volume-0", false);
    takeBoxes();

    backend->start();
    // This waits on the message thread without running its loop. Messages are counted as they
    // arrive, while the calls they post pile up, so the learn cannot complete before the reset.
    while (MainComponentTestAccess::midiActivity (*main) < 2000)
        std::this_thread::yield();

    main.reset(); // the flood goes on until the engine lets go of its back end
    runPostedCalls();
    // A second round also runs what the calls of the first round may have posted.
    runPostedCalls();

    // A completed learn would have shown its result box, so an empty record means the posted calls
    // did nothing.
    EXPECT_TRUE (takeBoxes().empty()) << "the learn still pending when the component went never completed";
}
} // namespace
} // namespace zendrel::test
