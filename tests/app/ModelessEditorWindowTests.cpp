// The window that hosts the editors: what it does with the keys its editor leaves, its size
// limits, where the keyboard focus goes, and closing itself.

#include "app/ModelessEditorWindow.h"

#include "ShellTestSupport.h"

namespace zendrel::test
{
namespace
{
// An editor that takes the keys it is told to take.
class StubEditor : public juce::Component
{
public:
    // With the default empty predicate the stub declines every key, so the key is left for the
    // window to handle.
    explicit StubEditor (std::function<bool (const juce::KeyPress&)> takesKey = {}) : takes (std::move (takesKey))
    {
        // The fixed-size rows of the size test expect a window of exactly these 500 by 300 pixels.
        setSize (500, 300);
    }

    // The null check comes first because calling an empty std::function throws.
    bool keyPressed (const juce::KeyPress& key) override { return takes != nullptr && takes (key); }

    std::function<bool (const juce::KeyPress&)> takes;
};

struct Calls
{
    int play = 0, undo = 0, redo = 0;
    // Whole key presses are kept, not a count, so that a test can compare the key code, modifiers
    // and text character that arrived.
    std::vector<juce::KeyPress> forwarded;
};

class EditorWindow : public ShellFixture
{
protected:
    // withUndo false: the window the groovebox editor uses.
    ModelessEditorWindow* open (const juce::String& id, juce::Component* editor, bool resizable = false, bool withUndo = true)
    {
        // The callbacks hold their own shared_ptr to the counters instead of the fixture's this,
        // so a call that runs late still has somewhere to count.
        auto c = calls;
        // With withUndo false both undo and redo are passed as empty functions, and the window
        // must then treat their keys in another way.
        auto* window = new ModelessEditorWindow (
            id, "Éditeur", editor, resizable, [c] { ++c->play; }, withUndo ? std::function<void()> ([c] { ++c->undo; }) : nullptr,
            withUndo ? std::function<void()> ([c] { ++c->redo; }) : nullptr, [c] (juce::KeyPress key) { c->forwarded.push_back (key); });
        windows.add (window);
        return window;
    }

    // Runs the message loop for 20 milliseconds, long enough for calls already posted to be
    // delivered. Assertions about undo, redo or forwarded keys belong after it, those about
    // playback before it.
    static void runPostedCalls() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    void TearDown() override
    {
        // Windows still open go before the base fixture is taken down. Some tests have closed
        // theirs by then, so this also runs with nothing left to close.
        closeEditorWindows (windows);
        ShellFixture::TearDown();
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    EditorWindowList windows;
};

//==============================================================================
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// One row of the key table: a key, whether the editor accepts it, and what must follow. playNow is
// checked as soon as the handler returns, while undo, redo and forwarded are checked once the
// message loop has run.
struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool editorTakesIt;
    // The handler's return value. It is also true when the editor took the key, in which case no
    // callback at all may run.
    bool consumed;
    int playNow; // called inside the key handler
    int undo, redo;
    bool forwarded;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo (const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorWindowKeys : public EditorWindow, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (EditorWindowKeys, TheEditorFirstThenPlaybackUndoAndTheMainShortcuts)
{
    const auto& c = GetParam();
    // The lambda refers to the parameter held by GoogleTest, not to a local copy, so it stays
    // valid until TearDown closes the window.
    auto* window = open ("aux:a", new StubEditor ([&c] (const juce::KeyPress&) { return c.editorTakesIt; }));

    EXPECT_EQ (window->keyPressed (c.key), c.consumed);
    EXPECT_EQ (calls->play, c.playNow);
    // The counters only go up, so a sum of zero means that neither callback has run.
    EXPECT_EQ (calls->undo + calls->redo, 0) << "undo and redo wait for the key handler to return";
    EXPECT_TRUE (calls->forwarded.empty()) << "so do the shortcuts";

    runPostedCalls();
    EXPECT_EQ (calls->undo, c.undo);
    EXPECT_EQ (calls->redo, c.redo);
    // A fatal assertion, because the first element is read just below.
    ASSERT_EQ (calls->forwarded.size(), c.forwarded ? 1u : 0u);
    // The parts are compared one by one because KeyPress equality is looser: it ignores the case
    // of letters and accepts a missing text character.
    if (c.forwarded)
    {
        EXPECT_EQ (calls->forwarded[0].getKeyCode(), c.key.getKeyCode());
        EXPECT_EQ (calls->forwarded[0].getModifiers(), c.key.getModifiers());
        EXPECT_EQ (calls->forwarded[0].getTextCharacter(), c.key.getTextCharacter());
    }
}

// Columns follow KeyCase. Take ctrl_z_undoes: the editor declines, the handler returns true with
// playback at 0, and after the loop undo is 1, redo 0 and nothing is forwarded. Several rows
// differ from a neighbour by one modifier to pin down a limit: Ctrl+Shift+A is forwarded, but
// adding Alt leaves it unconsumed. The row names become test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Table, EditorWindowKeys,
    ::testing::Values (
        KeyCase { "ctrl_z_undoes", juce::KeyPress ('z', ctrl, 0), false, true, 0, 1, 0, false },
        KeyCase { "ctrl_shift_z_redoes", juce::KeyPress ('Z', ctrl | shift, 0), false, true, 0, 0, 1, false },
        KeyCase { "ctrl_z_kept_by_the_editor", juce::KeyPress ('z', ctrl, 0), true, true, 0, 0, 0, false },
        KeyCase { "space_plays_at_once", juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '), false, true, 1, 0, 0, false },
        KeyCase { "shift_space_plays", juce::KeyPress (juce::KeyPress::spaceKey, shift, ' '), false, true, 1, 0, 0, false },
        KeyCase { "ctrl_space_is_not_taken", juce::KeyPress (juce::KeyPress::spaceKey, ctrl, 0), false, false, 0, 0, 0, false },
        KeyCase { "space_kept_by_the_editor", juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '), true, true, 0, 0, 0, false },
        KeyCase { "ctrl_s_saves_in_the_main_window", juce::KeyPress ('s', ctrl, 0), false, true, 0, 0, 0, true },
        KeyCase { "plain_s_splits", juce::KeyPress ('s', 0, 's'), false, true, 0, 0, 0, true },
        KeyCase { "plain_i_shows_the_inspector", juce::KeyPress ('i', 0, 'i'), false, true, 0, 0, 0, true },
        KeyCase { "plain_q_is_not_a_shortcut", juce::KeyPress ('q', 0, 'q'), false, false, 0, 0, 0, false },
        KeyCase { "ctrl_shift_a_adds_a_track", juce::KeyPress ('a', ctrl | shift, 0), false, true, 0, 0, 0, true },
        KeyCase { "ctrl_shift_alt_a_is_no_chord", juce::KeyPress ('a', ctrl | shift | alt, 0), false, false, 0, 0, 0, false },
        KeyCase { "ctrl_backspace_is_not_forwarded", juce::KeyPress (juce::KeyPress::backspaceKey, ctrl, 0), false, false, 0, 0, 0, false },
        KeyCase { "shift_backspace_deletes", juce::KeyPress (juce::KeyPress::backspaceKey, shift, 0), false, true, 0, 0, 0, true },
        KeyCase { "alt_backspace_deletes", juce::KeyPress (juce::KeyPress::backspaceKey, alt, 0), false, true, 0, 0, 0, true },
        KeyCase { "delete_deletes", juce::KeyPress (juce::KeyPress::deleteKey, 0, 0), false, true, 0, 0, 0, true },
        KeyCase { "alt_0_is_not_forwarded", juce::KeyPress ('0', alt, '0'), false, false, 0, 0, 0, false },
        KeyCase { "shift_keypad_0_switches_clips", juce::KeyPress (juce::KeyPress::numberPad0, shift, 0), false, true, 0, 0, 0, true },
        KeyCase { "a_shortcut_kept_by_the_editor", juce::KeyPress ('s', 0, 's'), true, true, 0, 0, 0, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorWindow, WithoutUndoCallbacksCtrlZGoesToTheMainWindowAsAShortcut)
{
    auto* window = open ("groovebox:t", new StubEditor(), false, false);

    // In the table this chord is a redo. Here there is no redo callback, so it must come out as a
    // forwarded key, with Shift intact.
    EXPECT_TRUE (window->keyPressed (juce::KeyPress ('z', ctrl | shift, 0)));
    runPostedCalls();

    ASSERT_EQ (calls->forwarded.size(), 1u);
    EXPECT_TRUE (calls->forwarded[0].getModifiers().isShiftDown());
}

TEST_F (EditorWindow, PostedCallsRunAfterTheWindowHasGone)
{
    auto* window = open ("midi:c", new StubEditor());
    // No message loop runs between these two keys and the closing of the window, so one undo and
    // one shortcut are still pending when it goes. Posted calls must therefore carry what they
    // need and not reach back through the window.
    window->keyPressed (juce::KeyPress ('z', ctrl, 0));
    window->keyPressed (juce::KeyPress ('s', ctrl, 0));

    // An undo closes every editor window before the posted calls run.
    closeEditorWindows (windows);
    runPostedCalls();

    EXPECT_EQ (calls->undo, 1);
    EXPECT_EQ (calls->forwarded.size(), 1u);
}

//==============================================================================
struct SizeCase
{
    const char* id;
    bool resizable;
    // Read only for resizable rows; the fixed-size rows leave them at 0.
    int minWidth, minHeight;
};

void PrintTo (const SizeCase& c, std::ostream* os)
{
    *os << c.id;
}

class EditorWindowSize : public EditorWindow, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P (EditorWindowSize, ResizableWindowsKeepTheirLimits)
{
    const auto& c = GetParam();
    auto* editor = new StubEditor();
    auto* window = open (c.id, editor, c.resizable);

    EXPECT_EQ (window->getComponentID(), c.id);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff22262d));
    EXPECT_EQ (window->getContentComponent(), editor);
    EXPECT_EQ (window->getEditor(), editor);
    EXPECT_FALSE (window->isVisible()) << "the opener shows it";
    EXPECT_EQ (window->isResizable(), c.resizable);

    // A fixed-size window has no limits to test, so its check ends with the editor's own size.
    if (! c.resizable)
    {
        EXPECT_EQ (window->getWidth(), 500) << "the window follows its editor";
        EXPECT_EQ (window->getHeight(), 300);
        return;
    }

    // This goes through the window's constrainer, which a plain setBounds would bypass. For the
    // instrument row, a request for 100 by 100 must give 900 by 600.
    window->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (window->getWidth(), c.minWidth);
    EXPECT_EQ (window->getHeight(), c.minHeight);
    window->setBoundsConstrained ({ 0, 0, 4000, 3000 });
    EXPECT_EQ (window->getWidth(), maximumEditorWindowWidth);
    EXPECT_EQ (window->getHeight(), maximumEditorWindowHeight);
}

// The two resizable rows differ only in their id and expected minimums, so the limits have to
// follow from the id.
INSTANTIATE_TEST_SUITE_P (Table, EditorWindowSize,
                          ::testing::Values (SizeCase { "instrument:t", true, 900, 600 }, SizeCase { "midi:c", true, 640, 420 },
                                             SizeCase { "insert:0:t:eq", false, 0, 0 }, SizeCase { "aux:a", false, 0, 0 }));

//==============================================================================
TEST (EditorWindowFocus, TheFirstVisibleEnabledFocusableDescendantDepthFirst)
{
    juce::Component root, hidden, disabled, panel, deep, later;
    // Children are searched in the order they are added here, so this list decides the expected
    // results.
    for (auto* c : { &hidden, &disabled, &panel, &later })
        root.addAndMakeVisible (c);
    panel.addAndMakeVisible (deep);
    // The panel is left out on purpose: it must be searched for its children although it does not
    // want the focus itself.
    for (auto* c : { &hidden, &disabled, &deep, &later })
        c->setWantsKeyboardFocus (true);
    hidden.setVisible (false);
    disabled.setEnabled (false);

    EXPECT_EQ (findFirstFocusableDescendant (root), &deep) << "inside the first considered child, before its later sibling";
    panel.setVisible (false);
    EXPECT_EQ (findFirstFocusableDescendant (root), &later) << "a hidden child's children are not considered";
    later.setWantsKeyboardFocus (false);
    EXPECT_EQ (findFirstFocusableDescendant (root), nullptr);
}

TEST_F (EditorWindow, TheEditorOrItsFirstFocusableChildTakesTheFocus)
{
    // The buttons are locals and the editor does not own them. They are destroyed at the end of
    // the test, detaching themselves from the editor before TearDown closes its window.
    auto* editor = new StubEditor();
    juce::TextButton first, second;
    editor->addAndMakeVisible (first);
    editor->addAndMakeVisible (second);
    first.setWantsKeyboardFocus (true);
    second.setWantsKeyboardFocus (true);
    auto* window = open ("aux:a", editor);
    // A component can hold the keyboard focus only while it is showing, so the window is shown and
    // brought forward first.
    window->setVisible (true);
    window->toFront (true);

    window->focusEditorContent();
    EXPECT_TRUE (first.hasKeyboardFocus (false));

    editor->setWantsKeyboardFocus (true);
    window->focusEditorContent();
    // The false argument leaves children out; with true, focus still sitting on the first button
    // would pass as well.
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "an editor that wants the focus takes it itself";
}

TEST_F (EditorWindow, TheCloseButtonDeletesTheWindowAndItsEditor)
{
    auto* editor = new StubEditor();
    // The safe pointer turns null when the component is deleted, so it can be read after the
    // editor has gone.
    juce::Component::SafePointer<juce::Component> watchedEditor (editor);
    auto* window = open ("midi:c", editor, true);
    window->setVisible (true);

    window->closeButtonPressed();

    EXPECT_EQ (watchedEditor.getComponent(), nullptr);
    // This lookup has to come before the isEmpty check, since it is the walk that drops the closed
    // window's entry.
    EXPECT_EQ (findEditorWindow (windows, "midi:c"), nullptr);
    EXPECT_TRUE (windows.isEmpty()) << "the entry of the closed window is dropped on the next walk";
}
} // namespace
} // namespace zendrel::test
