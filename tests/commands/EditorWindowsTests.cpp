// The main window's editor windows: one per id, brought to the front when asked again, closed by
// id or all at once, and the keys typed in them that reach the main window.

#include "app/LiveShellSupport.h"
#include "app/ModelessEditorWindow.h"

namespace zendrel::test
{
namespace
{
class EditorWindows : public LiveShellFixture
{
protected:
    // Returns a bare pointer because the window code takes the editor over and deletes it when its
    // window goes or when no window is made for it.
    static juce::Component* makeEditor()
    {
        auto* editor = new juce::Component();
        editor->setSize (400, 300);
        return editor;
    }

    EditorWindowList& windows() { return MainComponentTestAccess::editorWindows (*main); }
    EditorWindowList& grooveboxes() { return MainComponentTestAccess::grooveboxWindows (*main); }

    // Gives null when no open window has that id, since a cast of null stays null. Tests that
    // expect a window to be gone rely on this.
    ModelessEditorWindow* window (const juce::String& id)
    {
        return dynamic_cast<ModelessEditorWindow*> (findEditorWindow (windows(), id));
    }

    // A key typed in an editor window is acted on by a posted call, after keyPressed has returned.
    // Tests must let the message loop run before they look at the result.
    static void runPostedCalls() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }
};

TEST_F (EditorWindows, OneWindowPerIdAndAskingAgainBringsItBack)
{
    auto& m = makeLiveMain();
    auto* first = makeEditor();
    m.showModelessEditor ("aux:a", "Delay", first, false);
    auto* opened = window ("aux:a");
    ASSERT_NE (opened, nullptr);
    EXPECT_TRUE (opened->isVisible());
    EXPECT_EQ (opened->getEditor(), first);

    // Hiding the window makes the second request observable: it has to become visible again
    // without being replaced.
    opened->setVisible (false);
    // A safe pointer turns null when its component is deleted, so the test can check the deletion
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> second (makeEditor());
    m.showModelessEditor ("aux:a", "Delay", second.getComponent(), false);
    EXPECT_EQ (second.getComponent(), nullptr) << "the second editor is deleted";
    EXPECT_EQ (windows().size(), 1);
    EXPECT_TRUE (opened->isVisible()) << "the first window is shown again";
    EXPECT_EQ (opened->getEditor(), first);

    m.showModelessEditor ("aux:b", "Reverb", makeEditor(), false);
    EXPECT_EQ (windows().size(), 2);

    m.showModelessEditor ("aux:c", "Rien", nullptr, false);
    EXPECT_EQ (windows().size(), 2) << "no editor, no window";
}

TEST_F (EditorWindows, AWindowClosedByItsButtonOpensAgain)
{
    auto& m = makeLiveMain();
    m.showModelessEditor ("midi:c", "Clip", makeEditor(), true);
    // The window is closed from its own side, not through the main component, which must then stop
    // finding it under that id.
    window ("midi:c")->closeButtonPressed();
    EXPECT_FALSE (m.bringModelessEditorToFront ("midi:c"));

    auto* editor = makeEditor();
    m.showModelessEditor ("midi:c", "Clip", editor, true);
    ASSERT_NE (window ("midi:c"), nullptr);
    EXPECT_EQ (window ("midi:c")->getEditor(), editor);
    // A count of 2 would mean that the entry of the closed window had stayed in the list beside
    // the new one.
    EXPECT_EQ (windows().size(), 1) << "the closed window's entry is gone";
}

TEST_F (EditorWindows, ClosingByIdAndAllAtOnceInBothLists)
{
    auto& m = makeLiveMain();
    m.showModelessEditor ("aux:a", "Delay", makeEditor(), false);
    m.showModelessEditor ("midi:c", "Clip", makeEditor(), true);
    m.showModelessEditor ("instrument:t", "Synth", makeEditor(), true);
    // Closing by the button leaves an entry in the list that no longer leads to a window. The next
    // close by id has to clear it as well.
    window ("instrument:t")->closeButtonPressed();
    // These windows are put straight into the list, since closing them needs no groovebox track or
    // real editor.
    for (auto* id : { "groovebox:t", "groovebox:u" })
        grooveboxes().add (new ModelessEditorWindow (id, "Groovebox", makeEditor(), false, {}, {}, {}, {}));
    juce::Component::SafePointer<juce::Component> midi (window ("midi:c"));

    m.closeModelessEditorWindowWithId ("aux:a");
    EXPECT_EQ (window ("aux:a"), nullptr);
    // Of the three entries, "aux:a" was closed by id and "instrument:t" was already stale, which
    // leaves "midi:c".
    EXPECT_EQ (windows().size(), 1) << "the closed and the stale entries are dropped";
    m.closeModelessEditorWindowWithId ("aux:zz");
    EXPECT_NE (midi.getComponent(), nullptr) << "an id that is not open closes nothing";

    // Takes the bare track id and matches it to the window id "groovebox:t", so the window of
    // track "u" must stay.
    m.closeGrooveboxWindowForTrack ("t");
    ASSERT_EQ (grooveboxes().size(), 1);
    EXPECT_EQ (grooveboxes()[0]->getComponentID(), "groovebox:u");

    m.closeModelessEditorWindows();
    m.closeGrooveboxWindows();
    EXPECT_EQ (midi.getComponent(), nullptr);
    EXPECT_TRUE (windows().isEmpty());
    EXPECT_TRUE (grooveboxes().isEmpty());
}

//==============================================================================
// Keys typed in an editor window that leaves them, as the main window handles them.
struct ForwardedKeyCase
{
    const char* name;
    juce::KeyPress key;
    // Runs once the posted calls are done, so it sees the effect of the key and not just its
    // acceptance.
    std::function<void (MainComponent&)> expect;
};

// Lets the test framework name the case in its messages instead of dumping the bytes of the
// struct.
void PrintTo (const ForwardedKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeysFromAnEditor : public EditorWindows, public ::testing::WithParamInterface<ForwardedKeyCase>
{
};

TEST_P (KeysFromAnEditor, ReachTheMainWindow)
{
    auto& m = makeLiveMain();
    // The metronome goes on, then off, and the undo turns it on again, with one change on either
    // side. Undo leads back to off and redo leads forward to off, which is why both cases below
    // expect false.
    m.toggleMetronome(); // something to undo, and something to play
    m.toggleMetronome();
    m.undo();
    ASSERT_TRUE (model().metronomeEnabled);
    m.showModelessEditor ("aux:a", "Delay", makeEditor(), false);

    // The window claims the key at once, although the main window acts on it later.
    EXPECT_TRUE (window ("aux:a")->keyPressed (GetParam().key));
    runPostedCalls();

    GetParam().expect (m);
}

INSTANTIATE_TEST_SUITE_P (
    Table, KeysFromAnEditor,
    ::testing::Values (
        ForwardedKeyCase { "ctrl_z_undoes_and_closes_the_editors", juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0),
                           [] (MainComponent& m) {
                               EXPECT_FALSE (m.getProject().metronomeEnabled);
                               // An undo from the main window closes the open editors, unlike the
                               // undo of the MIDI editor tested further down.
                               EXPECT_TRUE (MainComponentTestAccess::editorWindows (m).isEmpty());
                           } },
        ForwardedKeyCase { "ctrl_shift_z_redoes",
                           juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
                           [] (MainComponent& m) { EXPECT_FALSE (m.getProject().metronomeEnabled); } },
        ForwardedKeyCase { "space_plays", juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '),
                           [] (MainComponent& m) { EXPECT_TRUE (m.getEdit()->getTransport().isPlaying()); } },
        ForwardedKeyCase { "i_shows_the_inspector", juce::KeyPress ('i', 0, 'i'),
                           [] (MainComponent& m) { EXPECT_TRUE (m.isInspectorShown()); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorWindows, AKeyPostedBeforeItsWindowOrTheMainWindowWentIsSafe)
{
    auto& m = makeLiveMain();
    m.toggleMetronome();
    m.showModelessEditor ("aux:a", "Delay", makeEditor(), false);
    // This only posts the undo. The window is closed before the call runs, so the call must not
    // depend on the window that sent it.
    window ("aux:a")->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    window ("aux:a")->closeButtonPressed();
    runPostedCalls();
    EXPECT_FALSE (model().metronomeEnabled) << "the undo typed in the closed window still happens";

    // Switches the metronome back on, so the next undo has something to take back.
    m.redo();
    m.showModelessEditor ("aux:a", "Delay", makeEditor(), false);
    window ("aux:a")->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    window ("aux:a")->keyPressed (juce::KeyPress ('i', 0, 'i'));
    // Two calls are still waiting when the main component is destroyed. Running the loop
    // afterwards checks that neither reaches it, so the test has no expectation to state:
    // finishing is the result.
    main.reset(); // closes the window too
    runPostedCalls();
}

//==============================================================================
TEST_F (EditorWindows, AnEditorsOwnUndoKeepsTheEditorWindowsOpen)
{
    auto& m = makeLiveMain();
    m.toggleMetronome();
    m.showModelessEditor ("midi:c", "Clip", makeEditor(), true);

    // The argument chooses the direction: false undoes and true redoes.
    m.undoRedoFromMidiEditor (false);
    EXPECT_FALSE (model().metronomeEnabled);
    EXPECT_NE (window ("midi:c"), nullptr);
    // The one change is already undone, so this call must add nothing to the redo side.
    m.undoRedoFromMidiEditor (false);
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 1u) << "nothing left to undo";

    // The metronome change is waiting to be redone, so a redo that slipped through during the take
    // would be seen.
    MainComponentTestAccess::setTakeInProgress (m, true);
    m.undoRedoFromMidiEditor (true);
    EXPECT_FALSE (model().metronomeEnabled) << "not during a take";
    EXPECT_TRUE (boxes().empty()) << "and silently";

    MainComponentTestAccess::setTakeInProgress (m, false);
    m.undoRedoFromMidiEditor (true);
    EXPECT_TRUE (model().metronomeEnabled);
    EXPECT_NE (window ("midi:c"), nullptr);
}
} // namespace
} // namespace zendrel::test
