#pragma once

// What a window outside the main window needs to follow a change of interface language.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// The content of a window that stays open across a language change (the device settings window)
// and sets its texts again in the installed language. Editor windows are closed instead.
class InterfaceTextsRefresher
{
public:
    virtual ~InterfaceTextsRefresher() = default;
    virtual void refreshInterfaceTexts() = 0;
};

// Every window on the desktop that is, or holds as its content, an InterfaceTextsRefresher.
void refreshTextsOfOpenWindows();
} // namespace zendrel
