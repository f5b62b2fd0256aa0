// The editors' MIDI through their hosts: a control learned from its right-click menu and then
// moved by the learned knob changes the model and the running plugin with one undo entry per
// move; the audition keyboard plays the track's instrument with the transport stopped.

#include "InstrumentHostSupport.h"

namespace zendrel::test
{
namespace
{
// Runs the editors inside a live main component and compares three things after each gesture: the
// project model, the undo depth and the running plugin. A case names a control by component ID and
// carries one function that reads the model and one that checks the plugin, so the same test body
// serves synthesiser and groovebox. The order of messages matters: the first controller message
// after the menu choice is taken by the learning, and only later ones set the value. The audition
// test shares just the fixture; it presses keys on the editor's keyboard state and renders the
// dummy device by hand.
struct LearnCase
{
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* type;
    const char* controlId;
    std::function<double (const pedagogical::InstrumentTrack&)> value;
    // Returns void because ASSERT_NE compiles only in such a function; a failed one leaves this
    // function, not the test that called it.
    std::function<void (MainComponent&, const juce::String& trackId, double value)> expectPlugin;
};

class ControlLearnedThroughTheHost : public InstrumentHostFixture, public ::testing::WithParamInterface<LearnCase>
{
protected:
    std::vector<RecordingDialogs::Shown> takeBoxes()
    {
        // Copied before the record is emptied, so each call yields only the boxes shown since the
        // last one.
        auto shown = dialogs.shownOfKind (RecordingDialogs::Kind::information);
        dialogs.shown.clear();
        return shown;
    }
};

TEST_P (ControlLearnedThroughTheHost, FollowsTheKnobWithOneUndoEntryPerMove)
{
    const auto& c = GetParam();
    const auto id = makeInstrumentProject (c.type);
    const bool groovebox = juce::String (c.type) == pedagogical::grooveboxInstrumentType;
    main->showInstrumentEditor (id);
    // The two editors are unrelated classes held in separate window lists; the casts give the
    // conditional one common type.
    juce::Component* editor = groovebox ? (juce::Component*) grooveboxEditor (id) : (juce::Component*) instrumentEditor (id);
    ASSERT_NE (editor, nullptr);

    auto& knob = controlWithId<juce::Slider> (*editor, c.controlId);
    // The event is built on the knob but handed straight to the editor's mouseDown.
    editor->mouseDown (MouseGesture (knob).makeEvent ({ 20.0f, 20.0f }, rightButton(), 1, false));
    auto* menu = findOpenMenu();
    ASSERT_NE (menu, nullptr);
    chooseMenuItem (*menu, 1);
    // The menu delivers its choice through the message loop, so the box can be expected only after
    // it has run.
    enginetest::runMessageLoopFor (60);
    auto boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Apprentissage MIDI");

    // The learned knob speaks to the front-most active editor window; the closed menu may leave
    // the focus elsewhere for a while without a window manager.
    auto* window = dynamic_cast<juce::TopLevelWindow*> (editor->getTopLevelComponent());
    ASSERT_NE (window, nullptr);
    window->toFront (true);
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([window] { return window->isActiveWindow(); }, 5000)) << "no window manager gave the focus";

    // Read before any controller message, to tell a learning message that sets nothing from one
    // that moves the control.
    const auto original = c.value (track (id));
    const auto control = [&] (int value) {
        // Channel, controller number and port name stay fixed, so each call speaks for the same
        // physical knob.
        main->applyIncomingControlMessage (juce::MidiMessage::controllerEvent (3, 20, value), false, "midiin:Keys", false, 0);
    };
    control (64);
    boxes = takeBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Affectation MIDI");
    EXPECT_DOUBLE_EQ (c.value (track (id)), original) << "the learning message itself sets nothing";
    EXPECT_EQ (undoDepth(), 0u);

    // 0 and 127 are the ends of a controller's range; comparing only their order leaves the
    // mapping curve free.
    control (0);
    const auto lowest = c.value (track (id));
    EXPECT_LT (lowest, original);
    EXPECT_EQ (undoDepth(), 1u);
    c.expectPlugin (*main, id, lowest);

    control (127);
    const auto highest = c.value (track (id));
    EXPECT_GT (highest, lowest);
    EXPECT_EQ (undoDepth(), 2u) << "each move its own entry";
    c.expectPlugin (*main, id, highest);

    // One undo must lead back to the lowest value, not the original: the two moves were not
    // merged, and the plugin follows the undo too.
    main->undo();
    EXPECT_DOUBLE_EQ (c.value (track (id)), lowest);
    c.expectPlugin (*main, id, lowest);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ControlLearnedThroughTheHost,
    ::testing::Values (
        LearnCase { "synthesiser_cutoff", "synth", "instrument-synth-cutoff", [] (auto& t) { return t.synth.cutoffHz; },
                    [] (MainComponent& m, const juce::String& id, double hz) {
                        auto* t = findInstrumentEngineTrack (m.getEdit(), m.getProject(), id);
                        ASSERT_NE (t, nullptr);
                        // The model holds hertz and the plugin's filter a note number, so the
                        // expected value is converted before comparing.
                        EXPECT_NEAR (t->getPluginList().findFirst<engine::FourOscPlugin>()->filterFreq.get(), cutoffToFilterNote (hz), 1.0e-3);
                    } },
        LearnCase { "groovebox_snare_volume", "groovebox", "groove-volume-1", [] (auto& t) { return t.groovebox.voices[1].volumeDb; },
                    [] (MainComponent& m, const juce::String& id, double dB) {
                        auto* plugin = m.findGrooveboxPlugin (id);
                        ASSERT_NE (plugin, nullptr);
                        // The plugin holds a gain, not decibels: the value is checked in the model
                        // here, then the plugin against parameters built from that same model.
                        EXPECT_NEAR (m.getProject().findInstrumentTrack (id)->groovebox.voices[1].volumeDb, dB, 1.0e-9);
                        EXPECT_FLOAT_EQ (plugin->getParameters().voices[1].gain,
                                         makeGrooveboxPluginParameters (m.getProject().findInstrumentTrack (id)->groovebox, false).voices[1].gain);
                    } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (InstrumentHostFixture, TheAuditionKeyboardPlaysTheInstrumentWithTheTransportStopped)
{
    for (const auto* type : { "synth", "sampler" })
    {
        SCOPED_TRACE (type);
        const auto id = makeInstrumentProject (type);
        main->showInstrumentEditor (id);
        auto* editor = instrumentEditor (id);
        ASSERT_NE (editor, nullptr);
        enginetest::runMessageLoopFor (60);

        // Peak of the last 0.1 s on the first channel, 4800 samples at 48 kHz, or of the whole
        // output if shorter.
        const auto recent = [this] {
            auto& out = device().output;
            const int n = juce::jmin (out.getNumSamples(), (int) (0.1 * device().rate));
            return out.getMagnitude (0, out.getNumSamples() - n, n);
        };
        // The track has a note at time zero, so silence here shows that the stopped transport does
        // not play it.
        device().runSeconds (0.2);
        EXPECT_LT (recent(), 1.0e-4f);

        // The sampler's root note, so its sine sounds at the recorded pitch.
        editor->getKeyboardState().noteOn (1, playedNote, 0.8f);
        enginetest::runMessageLoopFor (60);
        device().runSeconds (0.3);
        EXPECT_GT (recent(), 0.05f) << "the held key sounds";
        EXPECT_FALSE (main->getEdit()->getTransport().isPlaying());

        editor->getKeyboardState().noteOff (1, playedNote, 0.0f);
        enginetest::runMessageLoopFor (20);
        // Leaves the release time to fade; only the last 0.1 s is then measured.
        device().runSeconds (3.0);
        EXPECT_LT (recent(), 1.0e-3f) << "released, it ends";
        EXPECT_EQ (undoDepth(), 0u) << "auditioning is not an edit";
    }
}
} // namespace
} // namespace zendrel::test
