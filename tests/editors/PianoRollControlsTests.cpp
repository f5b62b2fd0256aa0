// The piano roll's toolbar and bottom bar, quantising, the velocity slider, auditioning, the
// timer that follows the host, closing, tooltips and the English texts.

#include "PianoRollTestHost.h"

#include "language/InterfaceTranslation.h"

namespace zendrel::test
{
namespace
{
// Drives a real piano roll editor against a test host, using synthetic clicks, drags and keys,
// then reads the host's call log, its undo stack and the editor's own copy of the clip. Edits
// travel from the editor to the host's model through callbacks; changes made in the model come
// back when a timer tick reads it, unless a gesture is in progress. Rig ties the two together and
// calls the tick by hand, so a test decides when the editor catches up. Taking the log also
// empties it, which lets each check cover just the calls since the previous one.
const std::vector<TestNote> threeNotes { { "c", 76, 0.0, 0.5, 100 }, { "a", 80, 1.0, 1.0, 80 }, { "b", 78, 2.0, 1.0, 90 } };
// The middle of note "a" in the starting view: the grid begins at x = 72 with 84 pixels per beat,
// so beat 1.5 is at 198. Rows are 10 pixels high.
const juce::Point<float> noteA { 198.0f, 103.0f };

// Pairs a host with an editor made from it.
struct Rig
{
    // The defaults give a four-beat clip starting at 0 with the three notes above.
    explicit Rig (std::vector<TestNote> notes = threeNotes, double clipStart = 0.0, double length = 4.0)
        : host (std::move (notes), clipStart, length, 0.0, length), editor (host.makeEditor())
    {
    }

    template <typename Type = juce::Component>
    Type& child (const char* name)
    {
        auto* c = findChild<Type> (*editor, name);
        EXPECT_NE (c, nullptr) << name;
        return *c;
    }

    // triggerClick posts the click instead of performing it, so the message loop has to run before
    // its effect can be checked.
    void press (const char* buttonName)
    {
        child<juce::TextButton> (buttonName).triggerClick();
        runMessageLoop();
    }

    // Calls the timer's handler directly, so a test need not wait for the real interval.
    void tick() { editor->timerCallback(); }

    // The host must be declared before the editor. Members are destroyed in reverse order, and an
    // editor that closes during a gesture or a sounding note still calls its host.
    PianoRollTestHost host;
    std::unique_ptr<PianoRollComponent> editor;
};

TEST (PianoRollControls, QuantiseBeginsOnlyWhenANoteWouldMove)
{
    {
        SCOPED_TRACE ("notes already on the grid");
        Rig rig;
        rig.press ("quantizeButton");
        // The notes start at 0, 1 and 2, so nothing would move: no begin is sent, and no empty
        // undo step is left behind.
        EXPECT_EQ (rig.host.takeLog(), "");
        EXPECT_TRUE (rig.host.undoStack.empty());
    }
    {
        SCOPED_TRACE ("halves go away from zero on the eighth grid");
        // An eighth is half a beat, and 1.25 / 0.5 = 2.5 rounds up to 3, giving 1.5. The second
        // note is already on the grid; one note that moves is enough to begin.
        Rig rig ({ { "h", 60, 1.25, 0.5 }, { "k", 62, 2.0, 0.5 } });
        rig.child<juce::ComboBox> ("gridCombo").setSelectedId (8);
        rig.press ("quantizeButton");
        EXPECT_EQ (rig.host.takeLog(), "begin | quantize 8");
        EXPECT_EQ (rig.host.undoStack.size(), 1u);
        EXPECT_EQ (rig.host.rebuilds, 1);
        EXPECT_DOUBLE_EQ (rig.host.note ("h")->startBeats, 1.5);

        // The editor reads the quantised clip back at its next idle tick.
        rig.tick();
        EXPECT_DOUBLE_EQ (rig.editor->getClipCopy().notes[0].startBeats, 1.5);
    }
}

TEST (PianoRollControls, VelocitySliderEditsEverySelectedNote)
{
    {
        SCOPED_TRACE ("a double-click sets the selection to 100 as one step committed at once");
        Rig rig;
        auto& slider = rig.child<juce::Slider> ("velocitySlider");
        // With nothing selected there is no velocity to edit.
        EXPECT_FALSE (slider.isEnabled());
        MouseGesture (*rig.editor).click (noteA);
        EXPECT_TRUE (slider.isEnabled());
        EXPECT_EQ (slider.getValue(), 80.0);

        pressKey (*rig.editor, 'a', mods (ctrl));
        EXPECT_EQ (slider.getValue(), 90.0);   // the primary note is now the last one selected
        MouseGesture (slider).doubleClick ({ 150.0f, 14.0f });
        // Note c is sent although it already has velocity 100: the slider writes to the whole
        // selection without skipping equal values.
        EXPECT_EQ (rig.host.takeLog(), "begin | velocity c 100 | velocity a 100 | velocity b 100 | commit");
        // Three velocity edits must cause one rebuild, not one for each note.
        EXPECT_EQ (rig.host.rebuilds, 1);
    }
    {
        SCOPED_TRACE ("a drag from 100 to 60 is one step, committed when it ends");
        Rig rig ({ { "v", 60, 0.0, 1.0, 100 }, { "w", 62, 1.0, 1.0, 70 } });
        pressKey (*rig.editor, 'a', mods (ctrl));
        auto& slider = rig.child<juce::Slider> ("velocitySlider");
        EXPECT_EQ (slider.getValue(), 70.0);
        // Brings both notes and the slider to 100, giving the drag a known starting value; its log
        // is then thrown away.
        MouseGesture (slider).doubleClick ({ 150.0f, 14.0f });
        rig.host.takeLog();

        MouseGesture g (slider);
        g.down ({ 150.0f, 14.0f });
        // The drag covers 80 pixels in steps of 10 and lowers the value by 40, so one pixel is
        // worth half a velocity unit.
        for (float dx = -10.0f; dx >= -80.0f; dx -= 10.0f)
            g.drag ({ 150.0f + dx, 14.0f });
        // Taking the log here also drops the drag's velocity calls, so the check after the release
        // sees the commit alone.
        EXPECT_FALSE (rig.host.takeLog().contains ("commit"));
        g.up ({ 70.0f, 14.0f });
        EXPECT_EQ (slider.getValue(), 60.0);
        EXPECT_EQ (rig.host.takeLog(), "commit");
        EXPECT_EQ (rig.host.undoStack.size(), 2u);   // the double-click, then the drag
        EXPECT_EQ (rig.host.note ("v")->velocity, 60);
        EXPECT_EQ (rig.host.note ("w")->velocity, 60);
    }
}

TEST (PianoRollControls, ZoomAndFramingButtons)
{
    Rig rig ({ { "x", 40, 0.0, 1.0 }, { "y", 52, 30.0, 2.0 } }, 0.0, 32.0);
    // 72 is the grid's left edge and 732 its width, so this is the horizontal middle.
    const auto centre = 72 + 732 / 2;
    const auto beatAtCentre = pianoroll::xToBeat (rig.editor->getView(), centre);

    rig.press ("zoomInTimeButton");
    EXPECT_NEAR (rig.editor->getView().pixelsPerBeat, 84.0 * 1.35, 1e-9);
    // Zooming in time keeps the beat at the centre in place, which means the view's start has to
    // shift along with the scale.
    EXPECT_NEAR (pianoroll::xToBeat (rig.editor->getView(), centre), beatAtCentre, 1e-9);
    rig.press ("zoomOutTimeButton");
    EXPECT_NEAR (rig.editor->getView().pixelsPerBeat, 84.0, 1e-9);

    rig.press ("zoomInPitchButton");
    // Pitch zoom uses the same factor of 1.35 on the initial row height of 10.
    EXPECT_NEAR (rig.editor->getView().rowHeight, 13.5, 1e-9);
    rig.press ("zoomOutPitchButton");
    EXPECT_NEAR (rig.editor->getView().rowHeight, 10.0, 1e-9);

    rig.press ("fitButton");
    const auto view = rig.editor->getView();
    // The whole clip of 32 beats is spread over the grid's 732 pixels.
    EXPECT_NEAR (view.pixelsPerBeat, 732.0 / 32.0, 1e-9);
    EXPECT_EQ (view.viewStartBeat, 0.0);
    EXPECT_EQ (view.topPitch, 54.0);
    // Pitches 40 to 52 take 13 rows, and two spare rows above and below make 17. That also puts
    // the top at 52 + 2 = 54.
    EXPECT_NEAR (view.rowHeight, 336.0 / 17.0, 1e-9);

    // The scroll bars follow the view, and scrolling them moves it.
    auto& vertical = *dynamic_cast<juce::ScrollBar*> (rig.editor->getChildren()[rig.editor->getNumChildComponents() - 1]);
    // The scroll bar runs from the top down while pitch runs upwards, so its start is 127 minus
    // the top pitch.
    EXPECT_NEAR (vertical.getCurrentRangeStart(), 127.0 - 54.0, 1e-9);
    // The synchronous notification makes the view move before the next line reads it.
    vertical.setCurrentRangeStart (0.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.editor->getView().topPitch, 127.0);
}

TEST (PianoRollControls, GridSeekToggleAndRuler)
{
    // An empty clip from beat 8 to 12, so positions in the clip and in the song differ.
    Rig rig ({}, 8.0);
    auto& toggle = rig.child<juce::TextButton> ("seekGridToggle");
    EXPECT_EQ (toggle.getButtonText(), "Seek grille : ON");

    MouseGesture (*rig.editor).click ({ 240.0f, 200.0f });
    // (240 - 72) / 84 is beat 2 of the clip, and the host is told the song position, 8 + 2 = 10.
    EXPECT_EQ (rig.host.takeLog(), "seek 10");

    rig.press ("seekGridToggle");
    EXPECT_EQ (toggle.getButtonText(), "Seek grille : OFF");
    MouseGesture (*rig.editor).click ({ 240.0f, 200.0f });
    EXPECT_EQ (rig.host.takeLog(), "");

    // The ruler always seeks, kept inside the clip.
    MouseGesture (*rig.editor).click ({ 240.0f, 45.0f });
    MouseGesture (*rig.editor).click ({ 700.0f, 45.0f });
    // The second click lies about 7.5 beats into a clip of 4, so it is held at the clip's end, 12.
    EXPECT_EQ (rig.host.takeLog(), "seek 10 | seek 12");
    EXPECT_EQ (rig.editor->getPlayheadPosition(), 12.0);
}

TEST (PianoRollControls, TimerFollowsTheHostWhileIdle)
{
    {
        SCOPED_TRACE ("an undo in the main window shows at the next tick; gone notes leave the selection");
        Rig rig;
        pressKey (*rig.editor, 'a', mods (ctrl));
        // A copy of the model taken before the move; assigning it back later stands for an undo
        // made outside the editor.
        const auto before = rig.host.model;
        pressKey (*rig.editor, juce::KeyPress::rightKey);
        rig.host.model = before;
        rig.host.model.removeMidiNote (rig.host.clipId, "b");
        rig.tick();
        EXPECT_EQ (rig.editor->getClipCopy().notes.size(), 2u);
        // Note a is back at beat 1, so the move made with the arrow key was dropped from the
        // editor's copy too.
        EXPECT_EQ (rig.editor->getClipCopy().notes[1].startBeats, 1.0);
        EXPECT_EQ (rig.editor->getSelectedNoteIds().joinIntoString (","), "c,a");
        // The primary note was b, the last one selected. Once it is gone, the role passes to the
        // last note that remains selected.
        EXPECT_EQ (rig.editor->getPrimaryNoteId(), "a");
    }
    {
        SCOPED_TRACE ("a gesture in progress is never overwritten");
        Rig rig;
        MouseGesture g (*rig.editor);
        g.down (noteA);
        // 84 pixels is one beat, enough to turn the press into a move.
        g.drag (noteA + juce::Point<float> (84.0f, 0.0f));
        rig.host.model.setMidiNoteVelocity (rig.host.clipId, "c", 5);
        rig.tick();
        // The tick falls inside the drag, so the host's new velocity must wait; it appears at the
        // first tick after the button is released.
        EXPECT_EQ (rig.editor->getClipCopy().notes[0].velocity, 100);
        g.up (noteA + juce::Point<float> (84.0f, 0.0f));
        rig.tick();
        EXPECT_EQ (rig.editor->getClipCopy().notes[0].velocity, 5);
    }
    {
        SCOPED_TRACE ("the playhead is read at every tick");
        Rig rig;
        rig.host.playhead = 2.5;
        rig.tick();
        EXPECT_EQ (rig.editor->getPlayheadPosition(), 2.5);
    }
}

TEST (PianoRollControls, ClosesOnceWhenItsClipHasGone)
{
    Rig rig;
    rig.host.model.instrumentTracks[0].clips.clear();
    rig.tick();
    // The second tick must not ask again: the log at the end holds a single close.
    rig.tick();
    EXPECT_TRUE (rig.editor->isCloseRequested());
    EXPECT_FALSE (rig.editor->isEnabled());
    EXPECT_EQ (rig.host.takeLog(), "");   // posted, not called inside the tick
    // The close request is delivered by the message loop, outside the timer callback that found
    // the clip missing.
    runMessageLoop (100);
    EXPECT_EQ (rig.host.takeLog(), "close");
}

TEST (PianoRollControls, ClosingInTheMiddleOfADragCommitsOnce)
{
    Rig rig;
    MouseGesture g (*rig.editor);
    g.down (noteA);
    g.drag (noteA + juce::Point<float> (84.0f, 0.0f));
    g.drag (noteA + juce::Point<float> (168.0f, 0.0f));
    // Destroys the editor without a mouse release, so the commit has to come from closing. Without
    // it the host would be left with a begun edit.
    rig.editor.reset();
    // Each timing entry gives note, pitch, start and length: two drags of 84 and 168 pixels move
    // the start from 1 to 2, then 3.
    EXPECT_EQ (rig.host.takeLog(), "begin | timing a 80 2 1 | timing a 80 3 1 | commit");
    EXPECT_EQ (rig.host.undoStack.size(), 1u);
    EXPECT_EQ (rig.host.rebuilds, 1);
}

TEST (PianoRollControls, AuditionNotes)
{
    {
        SCOPED_TRACE ("a timed note ends at the first tick after 180 ms");
        Rig rig;
        MouseGesture g (*rig.editor);
        g.down (noteA);
        // Ten pixels up is one row, so the note goes from pitch 80 to 81 and the new pitch sounds.
        g.drag (noteA + juce::Point<float> (0.0f, -10.0f));
        g.up (noteA + juce::Point<float> (0.0f, -10.0f));
        rig.tick();
        // Checked at once, while the 180 ms are still running, so no off is expected yet.
        EXPECT_EQ (rig.host.auditions.joinIntoString (","), "81 on");
        // Longer than 180 ms, yet the note ends only when the tick below notices that its time is
        // up.
        juce::Thread::sleep (200);
        rig.tick();
        EXPECT_EQ (rig.host.auditions.joinIntoString (","), "81 on,81 off");
    }
    {
        SCOPED_TRACE ("two new notes less than 180 ms apart: the first stops before the second sounds");
        Rig rig;
        MouseGesture (*rig.editor).doubleClick (gridPoint (3.0, 70));
        // Short enough that the first note is still due to sound when the second is made.
        runMessageLoop (60);
        MouseGesture (*rig.editor).doubleClick (gridPoint (3.0, 72));
        runMessageLoop (60);
        EXPECT_EQ (rig.host.auditions.joinIntoString (","), "70 on,70 off,72 on");
    }
    {
        SCOPED_TRACE ("closing the editor ends a sounding note");
        Rig rig;
        // x = 30 is left of the grid, on the keys, where a press sounds pitch 84. The button is
        // never released, so the off must come from the editor's destruction.
        MouseGesture (*rig.editor).down ({ 30.0f, 63.0f });
        rig.editor.reset();
        EXPECT_EQ (rig.host.auditions.joinIntoString (","), "84 on,84 off");
    }
}

TEST (PianoRollControls, EveryControlHasATooltip)
{
    Rig rig;
    // The failure message lists the controls that lack a tooltip, so the culprit can be read from
    // the test output.
    EXPECT_TRUE (controlsWithoutTooltip (*rig.editor).empty())
        << juce::StringArray (controlsWithoutTooltip (*rig.editor).data(), (int) controlsWithoutTooltip (*rig.editor).size())
               .joinIntoString (", ");
}

TEST (PianoRollControls, TextsInEnglish)
{
    // Declared before the rig so that texts the editor sets while it is being built are already in
    // English.
    const ScopedEnglish english;
    Rig rig;

    struct Expected
    {
        const char* name;
        const char* text;
        const char* tooltip;
    };
    const Expected buttons[] {
        { "quantizeButton", "Quantise", "Align note starts to the chosen grid" },
        { "zoomOutTimeButton", "Time −", "Show more time" },
        { "zoomInTimeButton", "Time +", "Widen the time axis" },
        { "zoomOutPitchButton", "Notes −", "Show more pitches" },
        { "zoomInPitchButton", "Notes +", "Enlarge notes vertically" },
        { "fitButton", "Fit", "Fit the clip and its notes" },
        { "seekGridToggle", "Grid seek: ON", "Let a click on the grid move the playhead" },
    };
    for (const auto& b : buttons)
    {
        auto& button = rig.child<juce::TextButton> (b.name);
        EXPECT_EQ (button.getButtonText(), juce::String::fromUTF8 (b.text)) << b.name;
        EXPECT_EQ (button.getTooltip(), juce::String::fromUTF8 (b.tooltip)) << b.name;
    }

    rig.press ("seekGridToggle");
    // The caption is written anew at each toggle, so this second text needs its own translation
    // check.
    EXPECT_EQ (rig.child<juce::TextButton> ("seekGridToggle").getButtonText(), "Grid seek: OFF");

    auto& slider = rig.child<juce::Slider> ("velocitySlider");
    // The leading space belongs to the suffix and separates it from the number.
    EXPECT_EQ (slider.getTextValueSuffix(), " vel.");
    EXPECT_EQ (slider.getTooltip(), "Double-click: nominal velocity (100)");
    EXPECT_EQ (rig.child<juce::ComboBox> ("gridCombo").getTooltip(), "Grid shared by note quantising, moving and trimming");
}

} // namespace
} // namespace zendrel::test
