// The editor windows of the main window: one per window id, opened beside the main window, kept
// as weak references, closed by id or all at once when what they show is replaced.

#include "app/MainComponent.h"
#include "app/ModelessEditorWindow.h"

namespace zendrel
{
void MainComponent::showModelessEditor (const juce::String& windowId, const juce::String& title, juce::Component* editor,
                                        bool resizable)
{
    if (editor == nullptr)
        return;

    std::unique_ptr<juce::Component> owned (editor);
    if (bringModelessEditorToFront (windowId))
        return;

    // The window outlives nothing of this component: every callback goes through a weak reference.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    auto* window = new ModelessEditorWindow (
        windowId, title, owned.release(), resizable,
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->togglePlayPause();
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->undo();
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->redo();
        },
        [safeThis] (juce::KeyPress key) {
            if (safeThis != nullptr)
                safeThis->keyPressed (key);
        });

    editorWindows.add (window);
    window->showOver (*this);

    // The editor takes the focus once the window shows.
    juce::Component::SafePointer<ModelessEditorWindow> safeWindow (window);
    juce::MessageManager::callAsync ([safeWindow] {
        if (safeWindow != nullptr)
            safeWindow->focusEditorContent();
    });
}

bool MainComponent::bringModelessEditorToFront (const juce::String& windowId)
{
    return bringEditorWindowToFront (editorWindows, windowId);
}

void MainComponent::closeModelessEditorWindowWithId (const juce::String& windowId)
{
    closeEditorWindowsWithId (editorWindows, windowId);
}

void MainComponent::closeModelessEditorWindows()
{
    closeEditorWindows (editorWindows);
}

void MainComponent::closeGrooveboxWindowForTrack (const juce::String& trackId)
{
    closeEditorWindowsWithId (grooveboxWindows, "groovebox:" + trackId);
}

void MainComponent::closeGrooveboxWindows()
{
    closeEditorWindows (grooveboxWindows);
}

// For an editor that shows the model it asked to change: the piano roll stays open and follows.
void MainComponent::undoRedoFromMidiEditor (bool redo)
{
    auto& from = redo ? redoStack : undoStack;
    auto& to = redo ? undoStack : redoStack;
    if (from.empty() || isTakeBusy())
        return;

    swapInUndoEntry (from, to, false);
}
} // namespace zendrel
