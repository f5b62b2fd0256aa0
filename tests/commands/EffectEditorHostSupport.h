#pragma once

// The effect editors as the main component opens them: the editor inside the window of an id,
// and one processed tick of its timer.

#include "MixerTestSupport.h"

#include "app/ModelessEditorWindow.h"

namespace zendrel::test
{
inline ModelessEditorWindow* editorWindowWithId (MainComponent& main, const juce::String& windowId)
{
    return dynamic_cast<ModelessEditorWindow*> (findEditorWindow (MainComponentTestAccess::editorWindows (main), windowId));
}

// The editor of that class in the window with that id, or null.
template <typename Editor>
Editor* openedEditor (MainComponent& main, const juce::String& windowId)
{
    auto* window = editorWindowWithId (main, windowId);
    return window != nullptr ? dynamic_cast<Editor*> (window->getEditor()) : nullptr;
}

// One processed tick of an editor's timer: a window in the background works on every sixth.
template <typename Editor>
void pollOnce (Editor& editor)
{
    auto* window = editor.template findParentComponentOfClass<juce::DocumentWindow>();
    const int ticks = window != nullptr && ! window->isActiveWindow() ? 6 : 1;
    for (int i = 0; i < ticks; ++i)
        editor.timerCallback();
}
} // namespace zendrel::test
