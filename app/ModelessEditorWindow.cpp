/*
 * Hosts one editor in a desktop window of its own, routes the keys the editor leaves to callbacks,
 * and looks after lists of such windows. The window owns the editor as its content, while the
 * lists hold weak references that turn null when a window is deleted. A window is found again by
 * its component ID, set once in the constructor. Callbacks may close the window that calls them,
 * so they run from copies, and all but the playback toggle are posted.
 */
#include "app/ModelessEditorWindow.h"

#include "app/MainComponent.h"
#include "app/OwnedWindows.h"

namespace zendrel
{
namespace
{
    const juce::Colour editorWindowBackground { 0xff22262d };

    bool isCtrlZ (const juce::KeyPress& key)
    {
        // Shift is not looked at, so Ctrl+Shift+Z matches too and the caller tells undo from redo.
        return key.getModifiers().withoutMouseButtons().isCtrlDown()
               && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == 'z';
    }

    // Posted calls run after the key handler has returned, when the window may already be gone:
    // they own what they run.
    void post (std::function<void()> action)
    {
        juce::MessageManager::callAsync ([action = std::move (action)] {
            // Either of undo and redo may be empty while the other is set.
            if (action)
                action();
        });
    }
} // namespace

juce::Point<int> minimumEditorWindowSize (const juce::String& windowId)
{
    return windowId.startsWith ("instrument:") ? juce::Point<int> { 900, 600 } : juce::Point<int> { 640, 420 };
}

juce::Component* findFirstFocusableDescendant (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        // A hidden or disabled child rules out its whole subtree.
        if (! child->isVisible() || ! child->isEnabled())
            continue;
        if (child->getWantsKeyboardFocus())
            return child;
        if (auto* found = findFirstFocusableDescendant (*child))
            return found;
    }
    return nullptr;
}

//==============================================================================
ModelessEditorWindow::ModelessEditorWindow (const juce::String& windowId, const juce::String& title, juce::Component* editorToOwn,
                                            bool resizable, std::function<void()> togglePlayback, std::function<void()> undo,
                                            std::function<void()> redo, std::function<void (juce::KeyPress)> forwardKey)
    : juce::DocumentWindow (title, editorWindowBackground, juce::DocumentWindow::closeButton, true),
      editor (editorToOwn),
      onTogglePlayback (std::move (togglePlayback)),
      onUndo (std::move (undo)),
      onRedo (std::move (redo)),
      onForwardKey (std::move (forwardKey))
{
    setComponentID (windowId);
    setUsingNativeTitleBar (true);
    // The second argument makes the window take the editor's size, so the editor must be sized
    // beforehand.
    if (editorToOwn != nullptr)
        setContentOwned (editorToOwn, true);

    setResizable (resizable, resizable);
    if (resizable)
    {
        const auto minimum = minimumEditorWindowSize (windowId);
        // JUCE applies the limits to the present bounds at once, so an editor smaller than the
        // minimum is enlarged here.
        setResizeLimits (minimum.x, minimum.y, maximumEditorWindowWidth, maximumEditorWindowHeight);
    }
}

ModelessEditorWindow::~ModelessEditorWindow() = default;

void ModelessEditorWindow::showOver (juce::Component& owner)
{
    // showOverOwner calls this back before it returns, once the window has been placed, so
    // capturing this is sound.
    showOverOwner (*this, &owner, [this] {
        setVisible (true);
        toFront (true);
    });
}

void ModelessEditorWindow::focusEditorContent()
{
    auto* content = editor.getComponent();
    if (content == nullptr)
        return;

    // The search below covers descendants only, so the editor itself is tried first.
    if (content->getWantsKeyboardFocus() && content->isEnabled())
        content->grabKeyboardFocus();
    else if (auto* child = findFirstFocusableDescendant (*content))
        child->grabKeyboardFocus();
}

bool ModelessEditorWindow::keyPressed (const juce::KeyPress& key)
{
    // JUCE offers a key to the focused component and then to its parents. This direct call reaches
    // the editor when the window itself has the focus.
    if (auto* content = editor.getComponent(); content != nullptr && content->keyPressed (key))
        return true;

    const auto modifiers = key.getModifiers().withoutMouseButtons();

    // A window made without undo and redo leaves Ctrl+Z to the main window's own handler.
    if ((onUndo != nullptr || onRedo != nullptr) && isCtrlZ (key))
    {
        // This test comes before the shortcut test below, so a window with its own undo or redo
        // does not forward Ctrl+Z.
        post (modifiers.isShiftDown() ? onRedo : onUndo);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! modifiers.isCtrlDown())
    {
        // A copy: playback may close this window.
        if (auto toggle = onTogglePlayback)
            toggle();
        // The window may be gone by now, so no member may be read here. Space is consumed even
        // when the callback is empty.
        return true;
    }

    if (isMainWindowShortcut (key))
    {
        post ([forward = onForwardKey, key] {
            if (forward)
                forward (key);
        });
        return true;
    }

    return false;
}

void ModelessEditorWindow::closeButtonPressed()
{
    // Takes the editor along and requires a window made with new. Lists still naming it drop the
    // entry on a later walk.
    delete this;
}

//==============================================================================
juce::Component* findEditorWindow (EditorWindowList& windows, const juce::String& windowId)
{
    // Going backwards, a removal shifts only entries already visited. The walk ends at the first
    // match, so dead entries before it stay for now.
    for (int i = windows.size(); --i >= 0;)
    {
        auto* window = windows.getReference (i).getComponent();
        if (window == nullptr)
            windows.remove (i);
        else if (window->getComponentID() == windowId)
            return window;
    }
    return nullptr;
}

bool bringEditorWindowToFront (EditorWindowList& windows, const juce::String& windowId)
{
    auto* window = findEditorWindow (windows, windowId);
    if (window == nullptr)
        return false;

    // Must come before the focus calls: JUCE gives the keyboard focus only to a component that is
    // showing.
    window->setVisible (true);
    window->toFront (true);
    // The list holds plain components, so a window of another class takes the focus itself.
    if (auto* editorWindow = dynamic_cast<ModelessEditorWindow*> (window))
        editorWindow->focusEditorContent();
    else
        window->grabKeyboardFocus();
    return true;
}

void closeEditorWindowsWithId (EditorWindowList& windows, const juce::String& windowId)
{
    for (int i = windows.size(); --i >= 0;)
    {
        auto* window = windows.getReference (i).getComponent();
        if (window == nullptr)
        {
            windows.remove (i);
        }
        else if (window->getComponentID() == windowId)
        {
            // Removed before the delete, so code run by the closing editor cannot find this entry.
            // The walk goes on, as several windows may share an id.
            windows.remove (i);
            delete window;
        }
    }
}

void closeEditorWindows (EditorWindowList& windows)
{
    // The member list is empty before any window goes, so that nothing a closing editor calls
    // finds a half-closed list.
    auto closing = std::move (windows);
    windows.clear();
    // If deleting one window takes another with it, that one's weak reference is null by its turn,
    // and deleting null does nothing.
    for (auto& window : closing)
        delete window.getComponent();
}
} // namespace zendrel
