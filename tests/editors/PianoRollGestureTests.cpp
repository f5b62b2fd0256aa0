// Mouse, wheel and keyboard gestures on the piano roll, driven by real events, with the callbacks
// they send and what they leave in the host's model.

#include "PianoRollTestHost.h"

namespace zendrel::test
{
namespace
{
// c: 76 at 0..0.5, a: 80 at 1..2, b: 78 at 2..3 (clip order c, a, b).
const std::vector<TestNote> threeNotes { { "c", 76, 0.0, 0.5, 100 }, { "a", 80, 1.0, 1.0, 100 }, { "b", 78, 2.0, 1.0, 90 } };

// Note centres in the default view, which puts beat 0 at x 72 with 84 pixels per beat and pitch 84
// at y 58 with 10-pixel rows. The middle of a is beat 1.5, so x is 72 + 126 = 198; pitch 80 is
// four rows down, so its row starts at y 98 and 103 is its middle.
const juce::Point<float> noteA { 198.0f, 103.0f };
const juce::Point<float> noteB { 282.0f, 123.0f };
const juce::Point<float> noteC { 93.0f, 143.0f };

// A host with its model and an editor on top of it. The tests build a fresh one for each scenario,
// so selection, clipboard, log and undo stack start from nothing.
struct Rig
{
    // A negative source length stands for offset plus length, which lets the source end exactly
    // where the clip's window ends. Tests that need hidden material past the window pass a length
    // of their own.
    explicit Rig (std::vector<TestNote> notes = threeNotes, double clipStart = 0.0, double length = 4.0,
                  double sourceOffset = 0.0, double sourceLength = -1.0, double beatsPerBar = 4.0)
        : host (std::move (notes), clipStart, length, sourceOffset, sourceLength < 0.0 ? sourceOffset + length : sourceLength),
          editor (host.makeEditor (beatsPerBar))
    {
    }

    MouseGesture mouse (int modifierFlags = 0) { return MouseGesture (*editor, mods (modifierFlags)); }

    void click (juce::Point<float> at, int modifierFlags = 0) { mouse (modifierFlags).click (at); }

    // Sends a single drag event straight to the end point, with no steps between. Tests that look
    // at the state during a drag drive a MouseGesture themselves.
    void dragBy (juce::Point<float> from, juce::Point<float> by, int modifierFlags = 0)
    {
        auto g = mouse (modifierFlags);
        g.down (from);
        g.drag (from + by);
        g.up (from + by);
    }

    bool key (int keyCode, int modifierFlags = 0, juce::juce_wchar character = 0)
    {
        return pressKey (*editor, keyCode, mods (modifierFlags), character);
    }

    // The combo's item ids are the grid divisions: 4 gives steps of one beat. Tests that leave
    // this alone run on the sixteenth grid, 0.25 beat.
    void setGrid (int division) { findChild<juce::ComboBox> (*editor, "gridCombo")->setSelectedId (division); }

    // Keeps the order the editor reports, so a comparison checks the order of the ids as well as
    // which ones are selected.
    juce::String selection() const { return editor->getSelectedNoteIds().joinIntoString (","); }

    // Must stay declared before the editor: the constructor makes the editor from the host, and
    // members are destroyed in reverse order, so the editor goes first while its host still
    // exists.
    PianoRollTestHost host;
    // Held by pointer so that a test can destroy the editor early and go on using the host.
    std::unique_ptr<PianoRollComponent> editor;
};

TEST (PianoRollGestures, ClickSelection)
{
    struct Click
    {
        juce::Point<float> at;
        int modifiers;
    };
    struct Case
    {
        const char* what;
        bool selectAllFirst;
        std::vector<Click> clicks;
        const char* selection;
        const char* primary;
    };
    // Selecting all gives c, a, b in clip order with b as primary. Taking b out therefore hands
    // the primary to a, the last one left, while taking c out leaves b in place.
    const Case cases[] {
        { "a plain click selects one note", false, { { noteA, 0 } }, "a", "a" },
        { "a plain click on another note replaces it", false, { { noteA, 0 }, { noteB, 0 } }, "b", "b" },
        { "shift adds", false, { { noteA, 0 }, { noteB, shift } }, "a,b", "b" },
        { "ctrl removes the only note", false, { { noteA, 0 }, { noteA, ctrl } }, "", "" },
        { "ctrl-click on the primary of three: the last one left is primary", true, { { noteB, ctrl } }, "c,a", "a" },
        { "ctrl-click on another keeps the primary", true, { { noteC, ctrl } }, "a,b", "b" },
        { "a plain click inside a group keeps the group", true, { { noteA, 0 } }, "c,a,b", "a" },
        { "a click on empty grid clears", true, { { { 500.0f, 300.0f }, 0 } }, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        if (c.selectAllFirst)
        {
            // Stops the test here on failure, because the clicks below mean something else when
            // they start from an empty selection.
            ASSERT_TRUE (rig.key ('a', ctrl));
        }
        for (const auto& click : c.clicks)
            rig.click (click.at, click.modifiers);

        EXPECT_EQ (rig.selection(), c.selection);
        EXPECT_EQ (rig.editor->getPrimaryNoteId(), c.primary);
        // Selecting is no edit; an empty-grid click only moves the playhead.
        EXPECT_FALSE (rig.host.takeLog().contains ("begin"));
    }
}

TEST (PianoRollGestures, MovingNotesIsOneStepWithOneCommit)
{
    struct Case
    {
        const char* what;
        std::vector<TestNote> notes;
        bool selectAll;
        juce::Point<float> from, by;
        int modifiers;
        const char* log;
    };
    // A drag of 92.4 pixels is 1.1 beats, which would put a at 2.1; on the 0.25 grid that snaps to
    // 2, and alt keeps 2.1. Upwards is negative y, so -20 pixels is two semitones higher. The log
    // entries read id, pitch, start, length. The one-pixel drag is too small to count as a move,
    // so not even a begin is sent.
    const Case cases[] {
        { "snapped to the sixteenth", threeNotes, false, noteA, { 92.4f, 0.0f }, 0, "begin | timing a 80 2 1 | commit" },
        { "alt follows the pointer", threeNotes, false, noteA, { 92.4f, 0.0f }, alt, "begin | timing a 80 2.1 1 | commit" },
        { "two rows up", threeNotes, false, noteA, { 0.0f, -20.0f }, 0, "begin | timing a 82 1 1 | commit" },
        { "a group keeps its shape", threeNotes, true, noteA, { 84.0f, 10.0f }, 0,
          "begin | timing c 75 1 0.5 | timing a 79 2 1 | timing b 77 3 1 | commit" },
        { "a press without movement changes nothing", threeNotes, false, noteA, { 1.0f, 1.0f }, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (c.notes);
        if (c.selectAll)
            rig.key ('a', ctrl);

        rig.dragBy (c.from, c.by, c.modifiers);
        EXPECT_EQ (rig.host.takeLog(), c.log);

        // An expected log that is empty means no undo step and no rebuild. Otherwise there is
        // exactly one of each, however many notes moved.
        const int steps = juce::String (c.log).isEmpty() ? 0 : 1;
        EXPECT_EQ ((int) rig.host.undoStack.size(), steps);
        EXPECT_EQ (rig.host.rebuilds, steps);
    }

    // A group whose highest note is 125, dragged up by five rows, rises by two semitones.
    Rig high ({ { "hi", 125, 0.0, 1.0 }, { "lo", 100, 1.0, 1.0 } });
    // One wheel unit scrolls 12 percent of the 33.6 visible rows, about 4 rows. Going from 84 to
    // 127 takes 11 units, so 20 surely reach the upper limit, where the view stops.
    for (int i = 0; i < 20; ++i)
        high.mouse().wheel ({ 300.0f, 200.0f }, 0.0f, 1.0f);   // up to pitch 127
    high.key ('a', ctrl);
    const auto view = high.editor->getView();
    // Asked from the scrolled view, since the fixed points above hold for the default view alone.
    // Adding 5 pixels puts the press in the middle of the 10-pixel row.
    const auto hiRow = (float) pianoroll::pitchToY (view, 125);
    high.dragBy ({ 100.0f, hiRow + 5.0f }, { 0.0f, -50.0f });
    EXPECT_EQ (high.host.takeLog(), "begin | timing hi 127 0 1 | timing lo 102 1 1 | commit");
}

TEST (PianoRollGestures, MovedNotesReachTheModelAndSoundTheAnchor)
{
    Rig rig;
    rig.key ('a', ctrl);
    // One beat right and one row up, applied alike to all three notes. The pressed note a is the
    // anchor, so it alone is heard, at its new pitch 81.
    rig.dragBy (noteA, { 84.0f, -10.0f });

    EXPECT_EQ (rig.host.note ("a")->startBeats, 2.0);
    EXPECT_EQ (rig.host.note ("a")->noteNumber, 81);
    EXPECT_EQ (rig.host.note ("c")->startBeats, 1.0);
    EXPECT_EQ (rig.host.note ("b")->noteNumber, 79);
    // The editor's copy follows at once and stays sorted by start.
    EXPECT_EQ (rig.editor->getClipCopy().notes[0].id, "c");
    // The anchor's new pitch sounds as a short audition note.
    EXPECT_EQ (rig.host.auditions.joinIntoString (","), "81 on");
}

TEST (PianoRollGestures, TrimmingBothEdges)
{
    // Lengths in beats that come out at a chosen pixel width under the default 84 pixels per beat,
    // because the width of the trim zones depends on the note's width in pixels.
    const double twentyPixels = 20.0 / 84.0;
    const double sixPixels = 6.0 / 84.0;
    struct Case
    {
        const char* what;
        std::vector<TestNote> notes;
        juce::Point<float> press;
        float dx;
        int modifiers;
        const char* log;
    };
    // A 20-pixel note has 7-pixel edge zones, so a press 3 pixels in takes the start. Moving it 21
    // pixels left is 0.25 beat: the start goes to 0.75 and the end stays at 1.238095, leaving
    // 0.488095. Note a ends at x 240, so 238 is in its end zone. A 6-pixel note has zones of one
    // pixel, which leaves its middle free for moving.
    const Case cases[] {
        { "3 pixels inside a 20-pixel note trims its start", { { "s", 80, 1.0, twentyPixels } }, { 159.0f, 103.0f }, -21.0f, 0,
          "begin | timing s 80 0.75 0.488095 | commit" },
        { "the right edge trims the end", threeNotes, { 238.0f, 103.0f }, 42.0f, 0, "begin | timing a 80 1 1.5 | commit" },
        { "alt trims without snapping", threeNotes, { 238.0f, 103.0f }, 30.0f, alt, "begin | timing a 80 1 1.357143 | commit" },
        { "never shorter than a sixteenth of a beat", threeNotes, { 238.0f, 103.0f }, -300.0f, 0,
          "begin | timing a 80 1 0.0625 | commit" },
        { "the end stops at the window's end", threeNotes, { 238.0f, 103.0f }, 600.0f, 0, "begin | timing a 80 1 3 | commit" },
        { "the middle of a 6-pixel note moves it", { { "m", 80, 1.0, sixPixels } }, { 159.0f, 103.0f }, 84.0f, 0,
          "begin | timing m 80 2 0.071429 | commit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (c.notes);
        rig.dragBy (c.press, { c.dx, 0.0f }, c.modifiers);
        EXPECT_EQ (rig.host.takeLog(), c.log);
    }

    // A note cut by the window's start offers no start trim: pressing its left end moves it.
    Rig cut ({ { "w", 80, 1.0, 2.0 } }, 0.0, 4.0, 2.0, 8.0);
    // The note covers source beats 1 to 3 and the window opens at source beat 2, so the visible
    // piece runs from x 72 to 156 and x 74 is just inside its left end. The logged start is in
    // source beats: 1 + 1 = 2.
    cut.dragBy ({ 74.0f, 103.0f }, { 84.0f, 0.0f });
    EXPECT_EQ (cut.host.takeLog(), "begin | timing w 80 2 2 | commit");
}

TEST (PianoRollGestures, RubberBandSelection)
{
    {
        SCOPED_TRACE ("a band over two notes");
        Rig rig;
        auto g = rig.mouse();
        // The band ends at y 125 while b's rectangle reaches 127, so touching a note is enough and
        // it need not be enclosed. Note c lies lower, from y 139.
        g.down ({ 120.0f, 95.0f });
        g.drag ({ 250.0f, 125.0f });
        // Checked before the release, because the selection follows the band while it is being
        // dragged.
        EXPECT_EQ (rig.selection(), "a,b");
        EXPECT_EQ (rig.editor->getPrimaryNoteId(), "b");
        g.up ({ 250.0f, 125.0f });
        EXPECT_EQ (rig.host.takeLog(), "");   // a band never seeks
    }
    {
        SCOPED_TRACE ("additive band keeps the earlier selection");
        Rig rig;
        rig.click (noteC);
        rig.host.takeLog();
        auto g = rig.mouse (shift);
        // This band overlaps a's last pixels in x but starts below its row, so b is the one note
        // it adds.
        g.down ({ 230.0f, 115.0f });
        g.drag ({ 250.0f, 125.0f });
        g.up ({ 250.0f, 125.0f });
        EXPECT_EQ (rig.selection(), "c,b");
    }
    {
        SCOPED_TRACE ("a band under 4 x 4 pixels selects nothing and seeks on release");
        // The clip starts at beat 8 to show that seeks are in arrangement beats. The release point
        // counts, not the press: 8 + (123 - 72) / 84 = 8.607143.
        Rig rig (threeNotes, 8.0);
        rig.click (noteA);
        auto g = rig.mouse();
        g.down ({ 120.0f, 95.0f });
        g.drag ({ 123.0f, 98.0f });
        // The earlier selection of a is already gone during the drag, before the release decides
        // that this was a click.
        EXPECT_EQ (rig.selection(), "");
        g.up ({ 123.0f, 98.0f });
        EXPECT_EQ (rig.host.takeLog(), "seek 8.607143");
    }
}

TEST (PianoRollGestures, VelocityStrokes)
{
    {
        SCOPED_TRACE ("a stroke from empty lane space draws over the stems it crosses");
        Rig rig;
        auto g = rig.mouse();
        // Heights map to velocity as (499 - y) * 1.4 + 1. The line passes a's stem, x 156, at y
        // 444.7, which gives 77, and b's stem, x 240, at y 468.2, which gives 44. The stem of c at
        // x 72 is left of the press and stays as it was.
        g.down ({ 100.0f, 429.0f });
        g.drag ({ 250.0f, 471.0f });
        g.up ({ 250.0f, 471.0f });
        EXPECT_EQ (rig.host.takeLog(), "begin | velocity a 77 | velocity b 44 | commit");
        EXPECT_EQ (rig.host.note ("b")->velocity, 44);
    }
    {
        SCOPED_TRACE ("a stroke begun on a selected stem of a group moves the whole group");
        Rig rig ({ { "c", 76, 0.0, 0.5, 60 }, { "a", 80, 1.0, 1.0, 100 }, { "b", 78, 2.0, 1.0, 90 } });
        rig.key ('a', ctrl);
        auto g = rig.mouse();
        // The press alone already brings c and b to 100. Note a has that velocity, so no change is
        // sent for it; the drag to y 464 then sets all three to 50.
        g.down ({ 156.0f, 428.0f });   // a's stem, at velocity 100
        g.drag ({ 156.0f, 464.0f });
        g.up ({ 156.0f, 464.0f });
        EXPECT_EQ (rig.host.takeLog(),
                   "begin | velocity c 100 | velocity b 100 | velocity c 50 | velocity a 50 | velocity b 50 | commit");
        EXPECT_EQ (rig.selection(), "c,a,b");
    }
    {
        SCOPED_TRACE ("a stroke on one stem stays on it until the pointer has moved 12 pixels sideways");
        Rig rig;
        auto g = rig.mouse();
        g.down ({ 156.0f, 428.0f });
        g.drag ({ 156.0f, 464.0f });
        EXPECT_EQ (rig.host.takeLog(), "begin | velocity a 50");
        // Ten pixels sideways is still below the limit, so the stroke stays on a. The height is
        // the same as before, so there is no new velocity to send.
        g.drag ({ 166.0f, 464.0f });
        EXPECT_EQ (rig.host.takeLog(), "");
        // From there on it is a line from the press, over every stem it passes.
        g.drag ({ 250.0f, 464.0f });
        // The line now runs from the press at (156, 428) to (250, 464). Its starting height puts a
        // back to 100, undoing the 50 from before, and it meets b's stem at y 460.2, which is 55.
        g.up ({ 250.0f, 464.0f });
        EXPECT_EQ (rig.host.takeLog(), "velocity a 100 | velocity b 55 | commit");
    }
}

TEST (PianoRollGestures, DoubleClickCreatesANote)
{
    {
        SCOPED_TRACE ("the last step of a 4-beat clip on the quarter grid");
        Rig rig;
        rig.setGrid (4);
        // The start goes down to the step that contains the pointer, not to the nearest one: 3.6
        // becomes 3, where rounding would give 4 and a note outside the clip. The seek shows
        // 3.595238 because the pointer position is cut to whole pixels: 302 / 84.
        MouseGesture (*rig.editor).doubleClick (gridPoint (3.6, 70));
        const auto& added = rig.host.clip().notes.back();
        EXPECT_EQ (rig.host.takeLog(), "seek 3.595238 | begin | add 70 3 1 100");
        EXPECT_EQ (added.startBeats, 3.0);
        EXPECT_EQ (rig.selection(), added.id);
        EXPECT_EQ (rig.host.undoStack.size(), 1u);

        // The new note sounds 35 ms later, for 180 ms.
        EXPECT_TRUE (rig.host.auditions.isEmpty());
        // Waits past the 35 ms delay but not until the note's end, so one "on" without its "off"
        // is expected.
        runMessageLoop (80);
        EXPECT_EQ (rig.host.auditions.joinIntoString (","), "70 on");
    }
    {
        SCOPED_TRACE ("dragging in the same press lengthens the new note within its step");
        Rig rig;
        auto g = rig.mouse();
        const auto at = gridPoint (1.1, 70);
        g.click (at);
        // The second press, the double click and the drag are sent one by one, so that the button
        // is still down when the note appears and the drag belongs to the same press.
        g.down (at, 2);
        rig.editor->mouseDoubleClick (g.makeEvent (at, mods (juce::ModifierKeys::leftButtonModifier), 2, false));
        // The id is given when the note is added, so it is read from the new primary note to build
        // the expected log.
        const auto id = rig.editor->getPrimaryNoteId();
        // 84 pixels add one beat to the 0.25 the note began with. Its start stays at 1, and
        // creation and lengthening share one undo step.
        g.drag (at + juce::Point<float> (84.0f, 0.0f));
        g.up (at + juce::Point<float> (84.0f, 0.0f));
        EXPECT_EQ (rig.host.takeLog(), "seek 1.095238 | begin | add 70 1 0.25 100 | timing " + id + " 70 1 1.25 | commit");
        EXPECT_EQ (rig.host.undoStack.size(), 1u);
    }
    {
        SCOPED_TRACE ("on a note nothing is added");
        Rig rig;
        MouseGesture (*rig.editor).doubleClick (noteA);
        EXPECT_EQ (rig.host.takeLog(), "");
    }
    {
        SCOPED_TRACE ("a refused note leaves the selection alone and plays nothing");
        Rig rig;
        // The host still logs the attempted add, so the log shows the request although no note
        // results.
        rig.host.refuseAdds = true;
        MouseGesture (*rig.editor).doubleClick (gridPoint (3.1, 70));
        // The second press's empty-grid click still moves the playhead when it is released.
        EXPECT_EQ (rig.host.takeLog(), "seek 3.095238 | begin | add 70 3 0.25 100 | seek 3.095238");
        // Long enough for the delayed audition to have sounded if one had been scheduled; checking
        // at once would prove nothing.
        runMessageLoop (80);
        EXPECT_TRUE (rig.host.auditions.isEmpty());
    }
}

TEST (PianoRollGestures, DeletingNotesRebuildsOnce)
{
    {
        SCOPED_TRACE ("Delete removes every selected note in one step with one commit");
        Rig rig;
        rig.key ('a', ctrl);
        EXPECT_TRUE (rig.key (juce::KeyPress::deleteKey));
        EXPECT_EQ (rig.host.takeLog(), "begin | remove c | remove a | remove b | commit");
        EXPECT_EQ (rig.host.rebuilds, 1);
        EXPECT_EQ (rig.host.undoStack.size(), 1u);
        EXPECT_TRUE (rig.host.clip().notes.empty());
        EXPECT_TRUE (rig.editor->getClipCopy().notes.empty());
        EXPECT_EQ (rig.selection(), "");
    }
    {
        SCOPED_TRACE ("Backspace does the same");
        Rig rig;
        rig.click (noteB);
        EXPECT_TRUE (rig.key (juce::KeyPress::backspaceKey));
        EXPECT_EQ (rig.host.takeLog(), "begin | remove b | commit");
    }
    {
        SCOPED_TRACE ("a right click deletes the note under it, alone when it was not selected");
        Rig rig;
        rig.click (noteA);
        // Note a is selected at this point, so the log shows that a right click outside the
        // selection leaves the selected notes in the model.
        MouseGesture (*rig.editor, rightButton()).click (noteB);
        EXPECT_EQ (rig.host.takeLog(), "begin | remove b | commit");
        EXPECT_NE (rig.host.note ("a"), nullptr);
    }
    {
        SCOPED_TRACE ("a right click on a selected note deletes the selection");
        Rig rig;
        rig.key ('a', ctrl);
        MouseGesture (*rig.editor, rightButton()).click (noteB);
        EXPECT_EQ (rig.host.takeLog(), "begin | remove c | remove a | remove b | commit");
        EXPECT_EQ (rig.host.rebuilds, 1);
    }
}

TEST (PianoRollGestures, ArrangementShortcutsStayInTheEditor)
{
    struct Case
    {
        const char* what;
        int keyCode, modifiers;
        juce::juce_wchar character;
        bool consumed;
    };
    // These run with nothing selected and an empty clipboard. The editing keys must be consumed
    // even when they have nothing to do, because JUCE offers an unconsumed key to the parent
    // components next, where it could act on the arrangement. Control combinations carry their
    // control character, such as 4 for Ctrl+D.
    const Case cases[] {
        { "Delete", juce::KeyPress::deleteKey, 0, 0, true },
        { "Backspace", juce::KeyPress::backspaceKey, 0, 0, true },
        { "Shift+Backspace", juce::KeyPress::backspaceKey, shift, 0, true },
        { "Ctrl+D", 'D', ctrl, 4, true },
        { "Ctrl+X", 'X', ctrl, 24, true },
        { "R", 'r', 0, 'r', true },
        { "S", 's', 0, 's', true },
        { "0", '0', 0, '0', true },
        { "keypad 0", juce::KeyPress::numberPad0, 0, '0', true },
        { "Escape", juce::KeyPress::escapeKey, 0, 0, true },
        { "Ctrl+C", 'C', ctrl, 3, true },
        { "Ctrl+V", 'V', ctrl, 22, true },
        { "I (inspector) goes on", 'i', 0, 'i', false },
        { "Ctrl+S (save) goes on", 'S', ctrl, 19, false },
        { "Ctrl+N goes on", 'N', ctrl, 14, false },
        { "Ctrl+Shift+A (new track) goes on", 'A', ctrl | shift, 1, false },
        { "Alt+0 goes on", '0', alt, '0', false },
        { "an arrow with nothing selected goes on", juce::KeyPress::leftKey, 0, 0, false },
        { "a plain letter goes on", 'q', 0, 'q', false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        EXPECT_EQ (rig.key (c.keyCode, c.modifiers, c.character), c.consumed);
        EXPECT_EQ (rig.host.takeLog(), "");
        EXPECT_EQ (rig.host.clip().notes.size(), 3u);
    }
}

TEST (PianoRollGestures, CopyPasteAndRepeat)
{
    {
        SCOPED_TRACE ("Ctrl+V pastes at the playhead snapped to the grid; what falls past the end is left out");
        Rig rig;
        rig.key ('a', ctrl);
        rig.key ('C', ctrl, 3);
        // 2.1 snaps to 2 on the 0.25 grid. The copied notes keep their distances of 0, 1 and 2
        // beats, so they would land at 2, 3 and 4; the last starts at the window's end and is
        // dropped.
        rig.host.playhead = 2.1;
        EXPECT_TRUE (rig.key ('V', ctrl, 22));
        EXPECT_EQ (rig.host.takeLog(), "begin | add 76 2 0.5 100 | add 80 3 1 100 | commit");
        // The pasted notes replace the old selection: two are selected now, where three were
        // before.
        EXPECT_EQ (rig.editor->getSelectedNoteIds().size(), 2);
        EXPECT_EQ (rig.editor->getClipCopy().notes.size(), 5u);
        EXPECT_EQ (rig.host.undoStack.size(), 1u);
    }

    struct PasteCase
    {
        const char* what;
        double playhead;
        const char* log;
    };
    // The clip covers arrangement beats 8 to 12. Note a was copied from beat 1 and lands at 0, so
    // the earliest copied note is moved to the paste position rather than keeping its own offset.
    // With the playhead at 20 no note fits, and the begin is followed by neither an add nor a
    // commit.
    const PasteCase pastes[] {
        { "a playhead before the clip pastes at its start", 2.0, "begin | add 80 0 1 100 | commit" },
        { "a playhead past the clip's end pastes nothing", 20.0, "begin" },
        { "no playhead at all pastes at the start", -1.0, "begin | add 80 0 1 100 | commit" },
    };
    for (const auto& c : pastes)
    {
        SCOPED_TRACE (c.what);
        Rig rig (threeNotes, 8.0);
        rig.click (noteA);
        rig.key ('c', ctrl);
        rig.host.takeLog();
        rig.host.playhead = c.playhead;
        rig.key ('v', ctrl);
        EXPECT_EQ (rig.host.takeLog(), c.log);
    }

    {
        SCOPED_TRACE ("Ctrl+R lands whole grid steps after the selection, in a window that starts inside its source");
        // In window beats the notes start at 0.2 and 1.0 and the selection ends at 1.5. Its length
        // of 1.3 is rounded up to 2 whole steps, so the copies land at 2.2 and 3.
        Rig rig ({ { "x", 60, 1.2, 0.5 }, { "y", 62, 2.0, 0.5 } }, 0.0, 4.0, 1.0, 8.0);
        rig.setGrid (4);
        rig.key ('a', ctrl);
        EXPECT_TRUE (rig.key ('R', ctrl, 18));
        EXPECT_EQ (rig.host.takeLog(), "begin | add 60 2.2 0.5 100 | add 62 3 0.5 100 | commit");
        // The log gives added notes in window beats while the model stores source beats, so the
        // offset of 1 comes on top of 2.2. Index 2 is the first copy, behind x and y.
        EXPECT_NEAR (rig.host.clip().notes[2].startBeats, 3.2, 1e-9);   // in source beats
    }
    {
        SCOPED_TRACE ("an empty clipboard pastes nothing and begins nothing");
        Rig rig;
        // Notes were copied in the blocks above, so this also checks that a clipboard does not
        // carry over into a new rig.
        rig.key ('v', ctrl);
        rig.key ('r', ctrl);
        EXPECT_EQ (rig.host.takeLog(), "");
    }
}

TEST (PianoRollGestures, ArrowKeysMoveTheSelectionOneStepEach)
{
    struct Case
    {
        int keyCode, modifiers;
        const char* log;
    };
    const Case cases[] {
        { juce::KeyPress::rightKey, 0, "begin | timing a 80 1.25 1 | commit" },
        { juce::KeyPress::leftKey, 0, "begin | timing a 80 0.75 1 | commit" },
        { juce::KeyPress::rightKey, shift, "begin | timing a 80 4 1 | commit" },   // one bar of 3 beats
        { juce::KeyPress::upKey, 0, "begin | timing a 81 1 1 | commit" },
        { juce::KeyPress::downKey, 0, "begin | timing a 79 1 1 | commit" },
        { juce::KeyPress::upKey, shift, "begin | timing a 92 1 1 | commit" },
        { juce::KeyPress::downKey, shift, "begin | timing a 68 1 1 | commit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.log);
        // Eight beats leave room for the move by a whole bar, which puts a at 4 to 5. Bars of 3
        // beats make the bar step differ from a fixed step of 4.
        Rig rig (threeNotes, 0.0, 8.0, 0.0, 8.0, 3.0);
        rig.click (noteA);
        EXPECT_TRUE (rig.key (c.keyCode, c.modifiers));
        EXPECT_EQ (rig.host.takeLog(), c.log);
        EXPECT_EQ (rig.host.rebuilds, 1);
    }

    // At the top of the range nothing moves and no step begins.
    Rig top ({ { "t", 127, 1.0, 1.0 } });
    top.key ('a', ctrl);
    // The key is consumed although the note cannot rise, unlike an arrow pressed with nothing
    // selected.
    EXPECT_TRUE (top.key (juce::KeyPress::upKey));
    EXPECT_EQ (top.host.takeLog(), "");
}

TEST (PianoRollGestures, UndoRedoAndPlaybackKeys)
{
    Rig rig;
    EXPECT_TRUE (rig.key ('Z', ctrl, 26));
    EXPECT_TRUE (rig.key ('Z', ctrl | shift, 26));
    EXPECT_EQ (rig.host.takeLog(), "");   // posted, not run inside the key handler
    runMessageLoop();
    EXPECT_EQ (rig.host.takeLog(), "undo | redo");

    rig.host.canUndo = false;
    EXPECT_TRUE (rig.key ('z', ctrl, 26));
    // The loop has to run before the check, since an undo that was wrongly posted would otherwise
    // go unseen.
    runMessageLoop();
    EXPECT_EQ (rig.host.takeLog(), "");

    EXPECT_TRUE (rig.key (juce::KeyPress::spaceKey, 0, ' '));
    EXPECT_EQ (rig.host.takeLog(), "play");

    // The posted undo runs even when the editor has gone in the meantime (the main window's undo
    // may close it).
    rig.host.canUndo = true;
    rig.key ('z', ctrl, 26);
    // The posted call must not depend on the editor, which is destroyed between the key and the
    // message loop. The host lives on to receive the undo.
    rig.editor.reset();
    runMessageLoop();
    EXPECT_EQ (rig.host.takeLog(), "undo");
}

TEST (PianoRollGestures, WheelScrollsAndZooms)
{
    const juce::Point<float> at { 300.0f, 200.0f };
    struct Case
    {
        const char* what;
        juce::Point<float> position;
        int modifiers;
        float dx, dy;
        std::function<void (const pianoroll::PianoRollView&)> check;
    };
    // The extent visible in the default view, 33.6 rows and about 8.71 beats. One wheel unit
    // scrolls 12 percent of it, so the distance follows the zoom.
    const double rows = 336.0 / 10.0, beats = 732.0 / 84.0;
    const Case cases[] {
        { "up shows higher pitches", at, 0, 0.0f, 1.0f, [&] (auto& v) { EXPECT_NEAR (v.topPitch, 84.0 + rows * 0.12, 1e-6); } },
        { "down shows lower pitches", at, 0, 0.0f, -1.0f, [&] (auto& v) { EXPECT_NEAR (v.topPitch, 84.0 - rows * 0.12, 1e-6); } },
        { "shift scrolls time", at, shift, 0.0f, -1.0f, [&] (auto& v) { EXPECT_NEAR (v.viewStartBeat, beats * 0.12, 1e-6); } },
        { "a sideways wheel scrolls time", at, 0, -1.0f, 0.2f, [&] (auto& v) { EXPECT_NEAR (v.viewStartBeat, beats * 0.12, 1e-6); } },
        { "ctrl zooms time around the pointer", at, ctrl, 0.0f, 1.0f,
          [&] (auto& v) {
              // One wheel unit zooms by 2 to the power 0.8, about 1.74. The pointer at x 300 is
              // 228 pixels into the grid, beat 2.714, and that beat has to stay under it.
              EXPECT_NEAR (v.pixelsPerBeat, 84.0 * std::pow (2.0, 0.8), 1e-6);
              EXPECT_NEAR (pianoroll::xToBeat (v, 300), 228.0 / 84.0, 1e-6);
          } },
        { "alt zooms pitches around the pointer", at, alt, 0.0f, 1.0f,
          [&] (auto& v) {
              EXPECT_NEAR (v.rowHeight, 10.0 * std::pow (2.0, 0.8), 1e-6);
              // y 200 is 142 pixels below the grid's top, in the row 14 below pitch 84, and the
              // same pitch stays under the pointer after the zoom.
              EXPECT_EQ (pianoroll::yToPitch (v, 200), 70);
          } },
        { "over the keyboard strip", { 30.0f, 200.0f }, 0, 0.0f, 1.0f, [&] (auto& v) { EXPECT_GT (v.topPitch, 84.0); } },
        { "over the toolbar nothing happens", { 300.0f, 10.0f }, 0, 0.0f, 1.0f, [&] (auto& v) { EXPECT_EQ (v.topPitch, 84.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A 32-beat clip leaves room to scroll. With 4 beats the whole clip fits in the view, so
        // the start would be clamped to 0 and the time cases could not move.
        Rig rig (threeNotes, 0.0, 32.0);
        rig.mouse (c.modifiers).wheel (c.position, c.dx, c.dy);
        c.check (rig.editor->getView());
    }
}

TEST (PianoRollGestures, MiddleButtonPansWithThePointer)
{
    Rig rig (threeNotes, 0.0, 32.0);
    MouseGesture g (*rig.editor, mods (juce::ModifierKeys::middleButtonModifier));
    g.down ({ 300.0f, 200.0f });
    g.drag ({ 216.0f, 220.0f });
    g.up ({ 216.0f, 220.0f });
    // The content follows the pointer: 84 pixels left brings the view one beat later, and 20
    // pixels down brings two higher rows into view at the top.
    EXPECT_NEAR (rig.editor->getView().viewStartBeat, 1.0, 1e-9);
    EXPECT_NEAR (rig.editor->getView().topPitch, 86.0, 1e-9);
    EXPECT_EQ (rig.host.takeLog(), "");
}

TEST (PianoRollGestures, KeyboardStripAuditions)
{
    Rig rig;
    auto g = rig.mouse();
    g.down ({ 30.0f, 63.0f });
    g.drag ({ 30.0f, 64.0f });     // same key: nothing new
    g.drag ({ 200.0f, 73.0f });    // sideways off the strip: only the height counts
    // The grid is 336 pixels high, so its last pixel is 335 below the top, in the row 33 below
    // pitch 84: key 51. Changing keys ends the old note before the new one starts, and the release
    // ends the last.
    g.drag ({ 30.0f, 2000.0f });   // below the grid: the lowest visible key
    g.up ({ 30.0f, 2000.0f });
    EXPECT_EQ (rig.host.auditions.joinIntoString (","), "84 on,84 off,83 on,83 off,51 on,51 off");
    EXPECT_EQ (rig.host.takeLog(), "");
}

} // namespace
} // namespace zendrel::test
