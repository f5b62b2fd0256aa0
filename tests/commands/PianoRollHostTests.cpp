// The piano roll hosted by the main window: how it opens, what its gestures (real mouse and key
// events on the hosted editor) leave in the project, on the undo stack and in the running edit,
// and how it ends when its clip or its window goes.

#include "ClipTestSupport.h"
#include "app/ModelessEditorWindow.h"
#include "commands/ClipMenus.h"
#include "editors/PianoRollTestHost.h"

#include <engine/MidiClip.h>

namespace zendrel::test
{
namespace
{
// c: 76 at 0..0.5, a: 80 at 1..2, b: 78 at 2..3 (velocity 90), in a 4-beat clip at beat 4.
const juce::Point<float> noteA { 198.0f, 103.0f };
// Each note reads number, start, length, velocity, with times in beats from the clip's start. The
// notes follow the model's order, so a change of order makes the comparison fail too.
constexpr const char* threeNotes = "76 0 0.5 100, 80 1 1 100, 78 2 1 90";

// The model, audible and engine lists all go through this one format, which lets them be compared
// as plain text and gives readable failures.
juce::String describeNote (int noteNumber, double start, double length, int velocity)
{
    return juce::String (noteNumber) + " " + formatNumber (start) + " " + formatNumber (length) + " " + juce::String (velocity);
}

// Holds one instrument track with one MIDI clip. Tests that need other notes change the clip and
// call build again.
class PianoRollHost : public ClipCommandFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, since model() is used straight after.
        ClipCommandFixture::SetUp();
        auto& track = model().addInstrumentTrack ("Piano");
        trackId = track.id;
        auto& clip = model().addMidiClip (track, 4.0, 4.0, "Motif");
        // Fields are id, note number, start, length and velocity. Starts count from the clip and
        // not from the project, so note "a" at 1 sounds on project beat 5.
        clip.notes = { { "c", 76, 0.0, 0.5, 100 }, { "a", 80, 1.0, 1.0, 100 }, { "b", 78, 2.0, 1.0, 90 } };
        clipId = clip.id;
        // Built last, so that the engine clip already holds the three notes when a test starts.
        build();
    }

    // Null when no window is open for the clip. Tests use that both to see that one opened and to
    // see that it closed.
    ModelessEditorWindow* window (const juce::String& id)
    {
        return dynamic_cast<ModelessEditorWindow*> (findEditorWindow (MainComponentTestAccess::editorWindows (m()), "midi:" + id));
    }

    ModelessEditorWindow* window() { return window (clipId); }

    // Uses EXPECT and not ASSERT because a function that returns a value can't contain a fatal
    // assertion.
    PianoRollComponent& openEditor()
    {
        m().showMidiEditor (clipId);
        auto* opened = window();
        EXPECT_NE (opened, nullptr);
        auto* editor = opened != nullptr ? dynamic_cast<PianoRollComponent*> (opened->getEditor()) : nullptr;
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // A key typed in the editor's window: the editor sees it first, the window routes the rest.
    bool type (int keyCode, int modifierFlags = 0, juce::juce_wchar character = 0)
    {
        // The result tells whether the editor or its window consumed the key.
        return window()->keyPressed (juce::KeyPress (keyCode, mods (modifierFlags), character));
    }

    // Gives an empty text for a clip without notes and also for one that doesn't exist, so tests
    // that delete the clip look it up separately.
    juce::String modelNotes (const juce::String& id)
    {
        juce::StringArray notes;
        if (const auto* clip = model().findMidiClip (id))
            for (const auto& n : clip->notes)
                notes.add (describeNote (n.noteNumber, n.startBeats, n.lengthBeats, n.velocity));
        return notes.joinIntoString (", ");
    }

    juce::String modelNotes() { return modelNotes (clipId); }

    // What the model's clip plays, as the engine clip should hold it.
    juce::String audibleNotes()
    {
        // Each note is reduced to the part that falls inside the clip, and one wholly outside is
        // left out, because the raw model notes may reach further than what is played.
        juce::StringArray notes;
        if (const auto* clip = model().findMidiClip (clipId))
            for (const auto& n : clip->notes)
                if (const auto range = pedagogical::getVisibleNoteRange (*clip, n); range.visible)
                    notes.add (describeNote (n.noteNumber, range.startBeats, range.lengthBeats, n.velocity));
        return notes.joinIntoString (", ");
    }

    juce::String engineNotes()
    {
        juce::StringArray notes;
        // An entry may have no engine clip behind it, hence the null check. Notes are listed as
        // the sequence holds them, so the engine must agree with the model on order as well.
        for (auto& [id, clip] : MainComponentTestAccess::midiClips (m()))
            if (id == clipId && clip != nullptr)
                for (const auto& n : clip->getSequence())
                    notes.add (describeNote (n.noteNumber, n.startBeat, n.lengthBeats, n.velocity));
        return notes.joinIntoString (", ");
    }

    size_t redoDepth() { return MainComponentTestAccess::redoDepth (m()); }
    // A running count, so a test takes it before a gesture and looks at the difference.
    juce::int64 auditionRequests() { return MainComponentTestAccess::auditionRequests (m()); }

    // Kept as ids because tests undo, rebuild and delete; each use looks the record up again and
    // can find that it is gone.
    juce::String trackId, clipId;
};

//==============================================================================
TEST_F (PianoRollHost, OpensOneResizableWindowPerClipWithTheClipAndItsBars)
{
    auto& editor = openEditor();
    auto* opened = window();
    EXPECT_EQ (opened->getName(), fr ("Piano roll — Motif"));
    EXPECT_TRUE (opened->isResizable());
    // Fatal, because the four limits below are read through this pointer.
    ASSERT_NE (opened->getConstrainer(), nullptr);
    EXPECT_EQ (opened->getConstrainer()->getMinimumWidth(), 640);
    EXPECT_EQ (opened->getConstrainer()->getMinimumHeight(), 420);
    EXPECT_EQ (opened->getConstrainer()->getMaximumWidth(), 1800);
    EXPECT_EQ (opened->getConstrainer()->getMaximumHeight(), 1200);
    // The editor works on a copy of the clip, which must already be filled when the window
    // appears.
    EXPECT_EQ (editor.getClipCopy().notes.size(), 3u);
    EXPECT_EQ (editor.getBeatsPerBar(), 4.0);
    EXPECT_EQ (undoDepth(), 0u) << "opening changes nothing";

    // Asked again, the open window comes back with its editor.
    opened->setVisible (false);
    m().showMidiEditor (clipId);
    EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 1);
    EXPECT_EQ (window(), opened);
    // The same editor object, so whatever state it held is kept.
    EXPECT_EQ (opened->getEditor(), &editor);
    EXPECT_TRUE (opened->isVisible());

    // Bars follow the time signature: numerator x 4 / denominator, a denominator under 2 counting as 1.
    const struct
    {
        int numerator, denominator;
        double beats;
    } signatures[] { { 3, 4, 3.0 }, { 6, 8, 3.0 }, { 7, 8, 3.5 }, { 2, 1, 8.0 } };
    // Worked through: 6/8 is 6 x 4 / 8 = 3 beats, 7/8 is 3.5, and 2/1 is 2 x 4 / 1 = 8.
    for (const auto& s : signatures)
    {
        // Closed before each signature, since asking for an open clip only brings back the
        // existing editor, with the bar length it was given on opening.
        m().closeModelessEditorWindows();
        model().numerator = s.numerator;
        model().denominator = s.denominator;
        EXPECT_EQ (openEditor().getBeatsPerBar(), s.beats) << s.numerator << "/" << s.denominator;
    }
}

TEST_F (PianoRollHost, RefusedDuringATakeAndSilentForAClipThatIsGone)
{
    MainComponentTestAccess::setTakeInProgress (m(), true);
    m().showMidiEditor (clipId);
    expectOneBox (fr ("Éditeur MIDI verrouillé"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant d’ouvrir le piano-roll."), "take");
    EXPECT_EQ (window(), nullptr);

    // The take ends first, so that the silence for the missing clip isn't mixed up with the take's
    // refusal.
    MainComponentTestAccess::setTakeInProgress (m(), false);
    m().showMidiEditor ("no-such-clip");
    EXPECT_TRUE (MainComponentTestAccess::editorWindows (m()).isEmpty());
    // The one box is still the refusal from the first half.
    EXPECT_EQ (boxes().size(), 1u);
}

// The arrangement's double-click, the MIDI clip menu and a new MIDI clip all open the piano roll.
TEST_F (PianoRollHost, EveryRoadToTheEditorOpensIt)
{
    // Instrument tracks are kept apart from model().tracks, and this clip's track is the first of
    // them, so its row index is the size of that list. The centre of the body stays clear of the
    // clip's edges.
    const auto body = view()
                          .geometry()
                          .midiClipBody ((int) model().tracks.size(), 4.0, 4.0, model().tempo)
                          .getCentre()
                          .toFloat();
    MouseGesture (view()).doubleClick (body);
    ASSERT_NE (window(), nullptr);
    // Closed again so that the next road has to open the window itself.
    window()->closeButtonPressed();
    EXPECT_EQ (window(), nullptr);

    MouseGesture (view(), rightButton()).click (body);
    const auto menus = dialogs.shownOfKind (RecordingDialogs::Kind::menu);
    ASSERT_EQ (menus.size(), 1u);
    // Only the first menu item is looked at: opening the editor must lead the menu and be enabled.
    juce::PopupMenu::MenuItemIterator items (menus[0].menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, clipmenu::midiOpenEditor);
    EXPECT_TRUE (items.getItem().isEnabled);
    ASSERT_TRUE (dialogs.chooseMenuItem (clipmenu::midiOpenEditor));
    ASSERT_NE (window(), nullptr);
    // Neither road has changed the project, so the single entry at the end belongs to the new
    // clip.
    EXPECT_EQ (undoDepth(), 0u);

    m().createMidiClip (trackId, 12.0);
    // The creation selects the new clip, which is how its id is found here.
    const auto newId = view().selectedClipId;
    ASSERT_NE (newId, clipId);
    ASSERT_NE (window (newId), nullptr) << "the new clip opens in its own window";
    EXPECT_EQ (window (newId)->getName(), fr ("Piano roll — Clip MIDI"));
    // The first clip's window stays open beside the new one, as windows are kept per clip.
    EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 2);
    EXPECT_EQ (undoDepth(), 1u);
}

//==============================================================================
// One gesture on the hosted editor: the notes it leaves in the model, its undo entries, whether
// the edit was rebuilt (an added note is played in place instead).
struct GestureCase
{
    const char* name;
    // The key function is passed in because the fixture's type method is protected and the table's
    // lambdas are not members.
    std::function<void (PianoRollComponent&, std::function<bool (int, int)> type, MainComponent&)> gesture;
    const char* notesAfter;
    size_t undoEntries;
    // Decided by comparing edit pointers before and after the gesture.
    bool rebuilt;
};

// GoogleTest calls this to describe the parameter; without it, a struct holding a std::function
// would be printed as raw bytes.
void PrintTo (const GestureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every row starts from the three notes of the fixture and an empty undo stack.
class HostedGestures : public PianoRollHost, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P (HostedGestures, ReachTheModelTheUndoStackAndTheEngine)
{
    const auto& c = GetParam();
    auto& editor = openEditor();
    // Taken after the editor has opened, so that it is exactly the state the undo below must
    // restore.
    const auto before = documentText();
    const auto* editBefore = m().getEdit();
    // The expected texts in the table assume these notes, so a different start stops the test
    // here.
    ASSERT_EQ (modelNotes(), threeNotes);

    c.gesture (editor, [this] (int keyCode, int modifierFlags) { return type (keyCode, modifierFlags); }, m());

    EXPECT_EQ (modelNotes(), c.notesAfter);
    EXPECT_EQ (undoDepth(), c.undoEntries);
    EXPECT_EQ (m().getEdit() != editBefore, c.rebuilt);
    // Checked whether or not the edit was rebuilt: a note added in place must reach the engine
    // clip too.
    EXPECT_EQ (engineNotes(), audibleNotes()) << "the engine plays what the model holds";
    EXPECT_TRUE (boxes().empty());

    // A gesture that made no entry has nothing to undo.
    if (c.undoEntries == 0)
        return;

    // Undo typed in the editor restores the model of the gesture's start and leaves it open.
    EXPECT_TRUE (type ('z', ctrl));
    // Lets work posted to the message thread finish before the document is compared.
    runMessageLoop();
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (redoDepth(), 1u);
    ASSERT_NE (window(), nullptr);
    EXPECT_EQ (engineNotes(), audibleNotes());
    // The editor reads the clip again on its timer. Calling the tick directly makes that happen
    // now, without waiting for the clock.
    editor.timerCallback();
    EXPECT_EQ (editor.getClipCopy().notes.size(), 3u) << "the editor shows the restored clip";
}

// The press at beat 1.1 creates a quarter-beat note at 1. With the button still down, 84 pixels
// add one beat, giving the 1.25 in the table, and creation and lengthening share one undo entry.
void doubleClickAndLengthen (PianoRollComponent& editor)
{
    MouseGesture g (editor);
    const auto at = gridPoint (1.1, 70);
    g.click (at);
    g.down (at, 2);
    // The double-click is delivered by hand between the second press and the drag, the order in
    // which a real mouse sends it. A complete double-click gesture would release the button before
    // the drag.
    editor.mouseDoubleClick (g.makeEvent (at, mods (juce::ModifierKeys::leftButtonModifier), 2, false));
    g.drag (at + juce::Point<float> (84.0f, 0.0f));
    g.up (at + juce::Point<float> (84.0f, 0.0f));
}

// The grid starts at x = 72 with 84 pixels to a beat. Note a therefore spans 156 to 240, and noteA
// at 198 is its middle. The trim rows press 2 pixels inside an edge, at 158 or 238, and 42 pixels
// change the length by half a beat.
void dragBy (PianoRollComponent& editor, juce::Point<float> from, juce::Point<float> by, int modifierFlags = 0)
{
    MouseGesture g (editor, mods (modifierFlags));
    g.down (from);
    g.drag (from + by);
    g.up (from + by);
}

// The moves drag 92.4 pixels, 1.1 beats: from 1 to 2.1, which snaps to 2 unless alt is held. A
// note at 2.1 is listed after b at 2, hence the changed order in that row. The velocity stroke
// runs from x = 100 to 250, so it crosses the starts of a at 156 and b at 240 but not that of c at
// 72, whose velocity stays at 100.
INSTANTIATE_TEST_SUITE_P (
    Table, HostedGestures,
    ::testing::Values (
        GestureCase { "double_click_adds_a_note_played_in_place",
                      [] (auto& editor, auto, auto&) { MouseGesture (editor).doubleClick (gridPoint (3.1, 70)); },
                      "76 0 0.5 100, 80 1 1 100, 78 2 1 90, 70 3 0.25 100", 1, false },
        GestureCase { "double_click_and_drag_lengthens_in_the_same_step",
                      [] (auto& editor, auto, auto&) { doubleClickAndLengthen (editor); },
                      "76 0 0.5 100, 80 1 1 100, 70 1 1.25 100, 78 2 1 90", 1, true },
        GestureCase { "move_snaps_to_the_grid", [] (auto& editor, auto, auto&) { dragBy (editor, noteA, { 92.4f, 0.0f }); },
                      "76 0 0.5 100, 80 2 1 100, 78 2 1 90", 1, true },
        GestureCase { "move_with_alt_follows_the_pointer",
                      [] (auto& editor, auto, auto&) { dragBy (editor, noteA, { 92.4f, -10.0f }, alt); },
                      "76 0 0.5 100, 78 2 1 90, 81 2.1 1 100", 1, true },
        GestureCase { "trim_end", [] (auto& editor, auto, auto&) { dragBy (editor, { 238.0f, 103.0f }, { 42.0f, 0.0f }); },
                      "76 0 0.5 100, 80 1 1.5 100, 78 2 1 90", 1, true },
        GestureCase { "trim_start", [] (auto& editor, auto, auto&) { dragBy (editor, { 158.0f, 103.0f }, { -42.0f, 0.0f }); },
                      "76 0 0.5 100, 80 0.5 1.5 100, 78 2 1 90", 1, true },
        GestureCase { "rubber_band_only_selects",
                      [] (auto& editor, auto, auto&) { dragBy (editor, { 120.0f, 95.0f }, { 130.0f, 30.0f }); }, threeNotes, 0,
                      false },
        GestureCase { "velocity_stroke_ends_with_one_rebuild",
                      [] (auto& editor, auto, auto&) { dragBy (editor, { 100.0f, 429.0f }, { 150.0f, 42.0f }); },
                      "76 0 0.5 100, 80 1 1 77, 78 2 1 44", 1, true },
        GestureCase { "copy_and_paste_at_the_playhead",
                      [] (auto& editor, auto type, auto& m) {
                          // The click selects note a, and copying takes the selection.
                          MouseGesture (editor).click (noteA);
                          type ('c', ctrl);
                          m.getEdit()->getTransport().setPosition (3.5); // beat 7: the clip's fourth beat
                          // The paste lands at 7 - 4 = 3 in the clip, since the playhead is in
                          // project beats and notes count from the clip's start.
                          type ('v', ctrl);
                      },
                      "76 0 0.5 100, 80 1 1 100, 78 2 1 90, 80 3 1 100", 1, true },
        GestureCase { "repeat_after_the_selection",
                      [] (auto& editor, auto type, auto&) {
                          MouseGesture (editor).click (noteA);
                          // The copy starts where the selection ends: a covers 1 to 2, so its
                          // repeat is at 2, listed after b, which was already there.
                          type ('r', ctrl);
                      },
                      "76 0 0.5 100, 80 1 1 100, 78 2 1 90, 80 2 1 100", 1, true },
        GestureCase { "delete_every_selected_note_in_one_step",
                      [] (auto&, auto type, auto&) {
                          // Selects all three notes, so the deletion must remove them under a
                          // single undo entry.
                          type ('a', ctrl);
                          type (juce::KeyPress::deleteKey, 0);
                      },
                      "", 1, true },
        GestureCase { "right_click_deletes_a_note",
                      [] (auto& editor, auto, auto&) { MouseGesture (editor, rightButton()).click (noteA); },
                      "76 0 0.5 100, 78 2 1 90", 1, true },
        GestureCase { "arrow_key_moves_one_grid_step",
                      [] (auto& editor, auto type, auto&) {
                          MouseGesture (editor).click (noteA);
                          // One step of the grid is a quarter beat, from 1 to 1.25.
                          type (juce::KeyPress::rightKey, 0);
                      },
                      "76 0 0.5 100, 80 1.25 1 100, 78 2 1 90", 1, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PianoRollHost, QuantisingRebuildsOnlyWhenNotesMove)
{
    // The first note lies off the grid at 0.1 and moves to 0; the second is already on it and must
    // stay.
    model().findMidiClip (clipId)->notes = { { "o", 60, 0.1, 0.5, 100 }, { "p", 62, 1.0, 0.5, 100 } };
    // Rebuilt because the notes were replaced in the model directly and the engine clip still had
    // the old ones.
    build();
    auto& editor = openEditor();
    auto* quantise = findChild<juce::TextButton> (editor, "quantizeButton");
    ASSERT_NE (quantise, nullptr);

    const auto* edit = m().getEdit();
    quantise->onClick(); // at once: the editor's own timer must not tick in between
    EXPECT_EQ (modelNotes(), "60 0 0.5 100, 62 1 0.5 100");
    EXPECT_EQ (undoDepth(), 1u);
    // A different pointer shows that moving a note did rebuild the edit.
    EXPECT_NE (m().getEdit(), edit);
    EXPECT_EQ (engineNotes(), audibleNotes());

    // Before its next tick the editor still shows the old notes and begins a step: the model
    // reports no change, so the host leaves the engine alone and only the step's entry stays.
    edit = m().getEdit();
    quantise->onClick();
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_EQ (m().getEdit(), edit);

    // Once the editor has read the quantised clip back, the button asks nothing of the host.
    editor.timerCallback();
    quantise->onClick();
    EXPECT_EQ (undoDepth(), 2u) << "already on the grid";
    EXPECT_EQ (m().getEdit(), edit);
}

// During a take the editor still edits (its steps keep their entries) but its undo and redo
// wait, without a word: the take owns the history until its clips exist.
TEST_F (PianoRollHost, UndoFromTheEditorWaitsForTheTakeSilently)
{
    m().toggleMetronome(); // an earlier step, so that both stacks hold an entry below
    auto& editor = openEditor();
    // One beat to the right moves note a from 1 to 2. The step is undone at once, to leave it on
    // the redo stack.
    dragBy (editor, noteA, { 84.0f, 0.0f });
    EXPECT_TRUE (type ('z', ctrl));
    runMessageLoop();
    ASSERT_EQ (modelNotes(), threeNotes);
    // The metronome step is left to undo and the drag is left to redo, so both keys would have
    // something to do if the take didn't hold them back.
    ASSERT_EQ (undoDepth(), 1u);
    ASSERT_EQ (redoDepth(), 1u);
    editor.timerCallback();
    const auto before = documentText();

    MainComponentTestAccess::setTakeInProgress (m(), true);
    for (const auto redo : { false, true })
    {
        // The key counts as consumed although nothing happens, so it isn't passed on to anything
        // else.
        EXPECT_TRUE (type ('z', redo ? ctrl | shift : ctrl));
        runMessageLoop();
        EXPECT_EQ (documentText(), before) << (redo ? "redo" : "undo");
        EXPECT_EQ (undoDepth(), 1u);
        EXPECT_EQ (redoDepth(), 1u);
        EXPECT_TRUE (boxes().empty());
        // The waiting keys must not close the editor either.
        EXPECT_NE (window(), nullptr);
    }

    MainComponentTestAccess::setTakeInProgress (m(), false);
    // Redo works again as soon as the take ends, and the keys pressed meanwhile were dropped and
    // not queued: this first redo brings back the drag.
    EXPECT_TRUE (type ('z', ctrl | shift));
    runMessageLoop();
    EXPECT_EQ (modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
    EXPECT_EQ (engineNotes(), audibleNotes());
}

// The editor's playhead is on the project's timeline: at 120 BPM, beat 8 is 4 s.
TEST_F (PianoRollHost, SeeksAndReadsThePlayheadInProjectBeats)
{
    auto& editor = openEditor();
    // Beat 2 of the clip is project beat 4 + 2 = 6, which at 120 BPM is 3 s.
    MouseGesture (editor).click ({ 72.0f + 2.0f * 84.0f, 46.0f }); // the ruler at the clip's third beat
    EXPECT_DOUBLE_EQ (m().getEdit()->getTransport().getPosition(), 3.0);

    m().getEdit()->getTransport().setPosition (4.0);
    // The editor picks up the transport's position on its tick, so the tick is made by hand.
    editor.timerCallback();
    EXPECT_DOUBLE_EQ (editor.getPlayheadPosition(), 8.0);

    // Seconds and beats can't be converted without a tempo. The click below is on the clip's first
    // beat, which was 2 s at 120 BPM, so a seek that still happened would move the playhead away
    // from 4 s.
    model().tempo = 0.0;
    MouseGesture (editor).click ({ 72.0f, 46.0f });
    EXPECT_DOUBLE_EQ (m().getEdit()->getTransport().getPosition(), 4.0) << "no tempo, no seek";
    editor.timerCallback();
    // -1 stands for no position, as the clip has no beats to place the playhead on.
    EXPECT_EQ (editor.getPlayheadPosition(), -1.0);
}

//==============================================================================
// Keys typed in the piano roll's window: the editor keeps those that would edit the arrangement
// behind it, the window hands the main window its shortcuts, and undo keeps the editor open.
struct HostedKeyCase
{
    const char* name;
    juce::KeyPress key;
    // Receives the document from before and after the key, so one row can require that nothing
    // changed while another looks at the window's state.
    std::function<void (MainComponent&, const juce::String& documentBefore, const juce::String& documentAfter)> expect;
};

void PrintTo (const HostedKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostedKeys : public PianoRollHost, public ::testing::WithParamInterface<HostedKeyCase>
{
};

// The key goes to the editor's window and not to the main window, so each row shows both who acts
// on it and that it was consumed.
TEST_P (HostedKeys, ReachTheirOwner)
{
    m().toggleMetronome(); // an earlier step of the main window, for undo
    // The clip is also selected in the arrangement, so a delete, duplicate or disable key that got
    // through would really change it.
    view().setSelectedClips (juce::StringArray (clipId), clipId);
    openEditor();
    // Taken after the metronome step, so that step isn't counted as a change made by the key.
    const auto before = documentText();

    EXPECT_TRUE (window()->keyPressed (GetParam().key)) << "consumed by the editor or its window";
    runMessageLoop();

    GetParam().expect (m(), before, documentText());
}

// Shared by the keys that act on the arrangement's selection; with no note selected they must
// still stop at the editor.
void expectUnchanged (MainComponent&, const juce::String& before, const juce::String& after)
{
    EXPECT_EQ (after, before);
}

// The first four keys must not touch the selected clip. The others must reach the main window even
// though the piano roll has the focus, and undo must do so without closing it.
INSTANTIATE_TEST_SUITE_P (
    Table, HostedKeys,
    ::testing::Values (
        HostedKeyCase { "delete_without_notes_keeps_the_selected_clip", juce::KeyPress (juce::KeyPress::deleteKey), expectUnchanged },
        HostedKeyCase { "backspace_without_notes_keeps_the_selected_clip", juce::KeyPress (juce::KeyPress::backspaceKey),
                        expectUnchanged },
        HostedKeyCase { "ctrl_d_duplicates_nothing", juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0), expectUnchanged },
        HostedKeyCase { "zero_keeps_the_clip_enabled", juce::KeyPress ('0', 0, '0'), expectUnchanged },
        HostedKeyCase { "i_shows_the_inspector", juce::KeyPress ('i', 0, 'i'),
                        [] (MainComponent& m, auto&, auto&) { EXPECT_TRUE (m.isInspectorShown()); } },
        HostedKeyCase { "ctrl_shift_i_adds_an_instrument_track",
                        juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
                        [] (MainComponent& m, auto&, auto&) { EXPECT_EQ (m.getProject().instrumentTracks.size(), 2u); } },
        HostedKeyCase { "space_plays", juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '),
                        [] (MainComponent& m, auto&, auto&) { EXPECT_TRUE (m.getEdit()->getTransport().isPlaying()); } },
        HostedKeyCase { "ctrl_z_undoes_and_keeps_the_editor_open", juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0),
                        [] (MainComponent& m, auto&, auto&) {
                            // The toggle at the start of the test switched the metronome on, so
                            // off means that step was undone.
                            EXPECT_FALSE (m.getProject().metronomeEnabled);
                            EXPECT_EQ (MainComponentTestAccess::editorWindows (m).size(), 1);
                        } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A note drawn while the transport runs goes into the running edit: playback goes on, and the
// note sounds when playback next enters the clip (here the loop's next turn).
TEST_F (PianoRollHost, ANoteAddedWhilePlayingIsHeardAtItsNextPass)
{
    auto* clip = model().findMidiClip (clipId);
    // Moved to the start so that the clip fills the loop exactly and each turn begins with its
    // first note.
    clip->startBeats = 0.0;
    // A short first note leaves the rest of the turn silent, which is what makes the drawn note
    // measurable.
    clip->notes = { { "first", 60, 0.0, 0.25, 100 } };
    build();
    auto& editor = openEditor();
    findChild<juce::TextButton> (editor, "seekGridToggle")->triggerClick(); // clicks in the grid leave the playhead
    // triggerClick only posts the click, so the toggle changes when the message loop runs.
    runMessageLoop();

    auto& device = *enginetest::getDummyDevice (m().getEngine().getDeviceManager());
    // Emptied so that sample 0 of the recording is the moment playback starts, and times below can
    // be read as seconds of output.
    device.output.setSize (2, 0);
    auto* edit = m().getEdit();
    edit->getTransport().setLoopRange ({ 0.0, 2.0 }); // the clip's four beats at 120 BPM
    edit->getTransport().setLooping (true);
    m().togglePlayPause();
    device.runSeconds (0.5);
    const auto position = edit->getTransport().getPosition();
    // Confirms that playback was running; otherwise the checks for an undisturbed transport would
    // prove nothing.
    ASSERT_GT (position, 0.4);

    const auto requestsBefore = auditionRequests();
    // 3.05 snaps to beat 3, and the click is aimed a little inside the cell, away from its edge.
    MouseGesture (editor).doubleClick (gridPoint (3.05, 72)); // beat 3: 1.5 s into each turn
    EXPECT_EQ (modelNotes(), "60 0 0.25 100, 72 3 0.25 100");
    EXPECT_EQ (m().getEdit(), edit) << "no rebuild";
    EXPECT_TRUE (edit->getTransport().isPlaying());
    // The device renders only when told to, so the position can't have moved on by itself: any
    // difference would be a seek or a restart.
    EXPECT_DOUBLE_EQ (edit->getTransport().getPosition(), position);
    EXPECT_EQ (engineNotes(), audibleNotes());

    // The running playback takes the clip's new notes, and the drawn note's short audition
    // (180 ms of the editor's clock) ends before the device runs on.
    // Its note-on and note-off reach the host whenever the message thread gets to them.
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([&] { return auditionRequests() >= requestsBefore + 2 && ! editor.isAuditionSounding(); }, 10000))
        << "the audition never ended";
    // With the half second already played this makes 4 s, two full turns of the 2 s loop.
    device.runSeconds (3.5);
    // Gives the peak of the first channel between two times, turned into sample indices with the
    // sample rate.
    const auto peakBetween = [&device] (double from, double to) {
        const auto start = (int) (from * rate);
        return device.output.getMagnitude (0, start, (int) (to * rate) - start);
    };
    // The second turn starts at 2 s, and a quarter beat at 120 BPM lasts 0.125 s.
    EXPECT_GT (peakBetween (2.0, 2.125), 0.01f) << "the loop's second turn plays the first note";
    // The window starts well after the first note has ended and stops just short of the new one,
    // so sound here would mean a hanging or early note.
    EXPECT_LT (peakBetween (3.0, 3.45), 1.0e-4f) << "silence before the new note";
    // Beat 3 of the second turn is 2 + 1.5 = 3.5 s, and the new note also lasts 0.125 s.
    EXPECT_GT (peakBetween (3.5, 3.625), 0.01f) << "the new note sounds";
}

//==============================================================================
TEST_F (PianoRollHost, TheEditorClosesWhenItsClipIsDeleted)
{
    auto& editor = openEditor();
    view().setSelectedClips (juce::StringArray (clipId), clipId);
    // The deletion goes through the command, so it leaves the first of the two undo entries
    // counted below.
    m().deleteSelectedClips();
    ASSERT_EQ (model().findMidiClip (clipId), nullptr);
    ASSERT_NE (window(), nullptr) << "the editor learns it at its next look at the clip";

    // Until then its gestures find no clip: the step's undo entry stays, nothing else changes.
    const auto before = documentText();
    // Drawn before the editor's next tick, while it still shows its old copy of a clip the model
    // no longer has.
    MouseGesture (editor).doubleClick (gridPoint (3.1, 70));
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_EQ (documentText(), before);

    // The tick finds the clip gone, and the message loop then lets the window close.
    editor.timerCallback();
    runMessageLoop();
    EXPECT_EQ (window(), nullptr);
    EXPECT_TRUE (MainComponentTestAccess::editorWindows (m()).isEmpty());
}

// A drag under way when the window goes: its changes reach the engine once, as one undo entry.
class ClosedMidDrag;

// The functions take the fixture by reference, so the forward declaration above is enough here and
// the table can use the full class later.
struct CloseCase
{
    const char* name;
    std::function<void (MainComponent&, ClosedMidDrag&)> close;
    // Empty for the row that destroys the main window, because the test returns before calling it.
    std::function<void (MainComponent&, ClosedMidDrag&)> expect;
};

void PrintTo (const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The using lines make protected members public, since the table's lambdas are not members and
// have to reach them through the fixture.
class ClosedMidDrag : public PianoRollHost, public ::testing::WithParamInterface<CloseCase>
{
public:
    using PianoRollHost::audibleNotes;
    using PianoRollHost::clipId;
    using PianoRollHost::engineNotes;
    using PianoRollHost::main;
    using PianoRollHost::modelNotes;
    using PianoRollHost::redoDepth;
    using PianoRollHost::trackId;
    using PianoRollHost::window;
};

TEST_P (ClosedMidDrag, CommitsOnceAsOneUndoEntry)
{
    auto& editor = openEditor();
    const auto* edit = m().getEdit();
    // The gesture never sends a release, so the drag is still open when the window goes.
    MouseGesture g (editor);
    g.down (noteA);
    g.drag (noteA + juce::Point<float> (84.0f, 0.0f));
    // The model follows the pointer during the drag, and its undo entry already exists; only the
    // engine is behind.
    ASSERT_EQ (modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
    ASSERT_EQ (undoDepth(), 1u);
    ASSERT_EQ (m().getEdit(), edit) << "the engine waits for the end of the drag";

    GetParam().close (m(), *this);
    // Once the main window is gone, m() has nothing to refer to. That row only requires that
    // closing in the middle of a drag ends without a crash.
    if (main == nullptr)
        return;
    EXPECT_EQ (window(), nullptr);
    GetParam().expect (m(), *this);
    // The engine must have caught up whatever closed the window. After the track's deletion undone
    // twice it holds the original notes, and after a new project both lists are empty.
    EXPECT_EQ (engineNotes(), audibleNotes());
}

// The undo row differs from undo typed in the editor: called on the main window during a drag, it
// closes the piano roll. The pending drag still becomes one entry, which is then undone and can be
// redone.
INSTANTIATE_TEST_SUITE_P (
    Table, ClosedMidDrag,
    ::testing::Values (
        CloseCase { "close_button", [] (auto&, auto& t) { t.window()->closeButtonPressed(); },
                    [] (auto& m, auto& t) {
                        EXPECT_EQ (t.modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
                        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);
                        // Spelled out as well as compared with the audible notes, so the moved
                        // note is known to have reached the engine.
                        EXPECT_EQ (t.engineNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
                    } },
        CloseCase { "language_switch", [] (auto& m, auto&) { m.switchInterfaceLanguage (InterfaceLanguage::English); },
                    [] (auto& m, auto& t) {
                        EXPECT_EQ (t.modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
                        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);
                    } },
        CloseCase { "main_window_undo", [] (auto& m, auto&) { m.undo(); },
                    [] (auto& m, auto& t) {
                        // The drag's entry moves from undo to redo, so the stack is empty and the
                        // notes are back where they began.
                        EXPECT_EQ (t.modelNotes(), threeNotes);
                        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
                        EXPECT_EQ (t.redoDepth(), 1u);
                        m.redo();
                        EXPECT_EQ (t.modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
                    } },
        CloseCase { "track_deletion", [] (auto& m, auto& t) { m.deleteTrack (t.trackId); },
                    [] (auto& m, auto& t) {
                        EXPECT_EQ (m.getProject().findMidiClip (t.clipId), nullptr);
                        // One entry for the drag and one for the deletion, kept apart so that the
                        // first undo brings the track back with the note still moved.
                        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 2u);
                        m.undo();
                        EXPECT_EQ (t.modelNotes(), "76 0 0.5 100, 80 2 1 100, 78 2 1 90");
                        m.undo();
                        EXPECT_EQ (t.modelNotes(), threeNotes);
                    } },
        CloseCase { "new_project", [] (auto& m, auto&) { m.createNewProject (48000.0, 24, 100.0); },
                    [] (auto& m, auto& t) {
                        // The new project starts without the old tracks and with both history
                        // stacks empty, so the interrupted drag can't be undone into it.
                        EXPECT_TRUE (m.getProject().instrumentTracks.empty());
                        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
                        EXPECT_EQ (t.redoDepth(), 0u);
                    } },
        CloseCase { "main_window_closed", [] (auto&, auto& t) { t.main.reset(); }, {} }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel::test
