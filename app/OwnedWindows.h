#pragma once

// The windows that belong to the main window: the editor windows, the device window, the
// session forms and every box. Each opens at its own size, centred over the main window, and the
// window manager keeps it above the main window (not above other programs):
//
//     auto window = std::make_unique<SomeWindow> (...);  // content and size set, not shown
//     showOverOwner (*window, mainComponent, [&] { window->setVisible (true); });

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zendrel
{
// The window that holds the main component, when one is on the screen.
juce::Component* findMainWindow();

// Puts the window on the desktop afresh, at its present size, centred over the owner's window
// (over the screen when the owner is null or not on the screen), marked as the owner's for the
// window manager and not always on top; then shows it (`show` makes it visible or enters the
// modal state) and returns once the window manager has put it on the screen. Call once the
// content and size are final. Under a window manager, a window that JUCE 7 shows as it comes may
// open small and in a corner: its size hints change while the window manager places it, and its
// first paint moves it to where the window manager had not put it yet.
void showOverOwner (juce::TopLevelWindow& window, juce::Component* owner, const std::function<void()>& show);
} // namespace zendrel
