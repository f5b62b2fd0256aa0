#pragma once

// The window every editor opens in, beside the main window, and the lists the main window keeps
// of them.
//
// An editor host (a MainComponent operation) builds its editor, gives it its size, and hands it
// over with a window id:
//
//     auto* editor = new InsertEditorComponent (...);
//     editor->setSize (720, 480);
//     showModelessEditor ("insert:" + juce::String (target.kind) + ":" + target.id + (equaliser ? ":eq" : ":comp"),
//                         title, editor, false);
//
// showModelessEditor takes ownership of the editor at once. When a window with that id is open
// it is shown, raised and focused and the new editor is deleted; a host that must not build its
// editor twice asks bringModelessEditorToFront (id) first. Otherwise a ModelessEditorWindow
// opens at the editor's size, centred over the main window and kept above it (showOver), and
// the editor gets the keyboard focus once the window shows. Window ids:
//
//     "instrument:" + track id    resizable, 900 x 600 to 1800 x 1200
//     "insert:" + kind + ":" + strip id + ":eq" or ":comp"   (kind 0 audio track, 1 instrument
//                                  track, 2 group, 3 master with an empty id)
//     "aux:" + auxiliary id
//     "midi:" + clip id           resizable, 640 x 420 to 1800 x 1200
//     "groovebox:" + track id     in the groovebox list (see below)
//
// The window deletes itself, and the editor with it, when its close button is pressed; the main
// window holds weak references only, and closes windows by id (closeModelessEditorWindowWithId,
// closeGrooveboxWindowForTrack) or all at once (closeModelessEditorWindows,
// closeGrooveboxWindows) when the model they show is replaced. An editor that wants to close
// itself asks the main window to close its id; it never deletes its window.
//
// Keys: the editor sees every key first. What it leaves, the window routes to the main window:
// Space (without Ctrl) toggles playback at once; Ctrl+Z and Ctrl+Shift+Z undo and redo, posted
// to run after the key handler returns; the main window's shortcuts (isMainWindowShortcut) are
// posted to the main window's key handler. The posted calls hold copies of the callbacks, never
// the window, so an undo that closes every editor window runs safely.
//
// The groovebox editor opens in this class too, listed in the main window's grooveboxWindows so
// that the controller's pads find it: made without undo and redo callbacks (both empty), its
// window hands Ctrl+Z and Ctrl+Shift+Z to the main window's key handler as shortcuts instead.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zendrel
{
class ModelessEditorWindow final : public juce::DocumentWindow
{
public:
    // The editor passes to the window, which takes its size. The window is placed on the desktop
    // but not shown.
    ModelessEditorWindow (const juce::String& windowId, const juce::String& title, juce::Component* editor, bool resizable,
                          std::function<void()> onTogglePlayback, std::function<void()> onUndo, std::function<void()> onRedo,
                          std::function<void (juce::KeyPress)> onForwardKey);
    ~ModelessEditorWindow() override;

    // Puts the window on the screen afresh at its size, centred over the owner's window and kept
    // above it by the window manager, and brings it to the front.
    void showOver (juce::Component& owner);

    // The editor, or null once it is gone.
    juce::Component* getEditor() const noexcept { return editor.getComponent(); }

    // The editor takes the keyboard focus when it wants it, else its first focusable child.
    void focusEditorContent();

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

private:
    juce::Component::SafePointer<juce::Component> editor;
    std::function<void()> onTogglePlayback, onUndo, onRedo;
    std::function<void (juce::KeyPress)> onForwardKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelessEditorWindow)
};

// The smallest size a resizable editor window may take: 900 x 600 for an instrument editor,
// 640 x 420 for any other.
juce::Point<int> minimumEditorWindowSize (const juce::String& windowId);
constexpr int maximumEditorWindowWidth = 1800;
constexpr int maximumEditorWindowHeight = 1200;

// Depth first in child order, among visible and enabled components only: the first descendant
// that wants the keyboard focus, or null.
juce::Component* findFirstFocusableDescendant (juce::Component& root);

//==============================================================================
// The main window's lists of editor windows: weak references in opening order. Every walk goes
// from the most recent entry back and drops the entries of windows that have gone.
using EditorWindowList = juce::Array<juce::Component::SafePointer<juce::Component>>;

juce::Component* findEditorWindow (EditorWindowList& windows, const juce::String& windowId);

// Shows, raises and focuses the window with that id (its editor takes the focus); false when none is open.
bool bringEditorWindowToFront (EditorWindowList& windows, const juce::String& windowId);

// Deletes every window with that id, with its editor, at once.
void closeEditorWindowsWithId (EditorWindowList& windows, const juce::String& windowId);

// Empties the list, then deletes every window that was in it.
void closeEditorWindows (EditorWindowList& windows);
} // namespace zendrel
