#pragma once

// What a window outside the main window needs to follow a change of interface language.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// A window, or a window's content, that stays open across a language change (the device settings
// window) and sets its texts again in the installed language. Editor windows are closed instead.
class InterfaceTextsRefresher
{
public:
    virtual ~InterfaceTextsRefresher() = default;
    virtual void refreshInterfaceTexts() = 0;
};

// Every window on the desktop that is an InterfaceTextsRefresher, and every such window content:
// a window and its content each refresh their own texts.
void refreshTextsOfOpenWindows();
} // namespace zendrel
