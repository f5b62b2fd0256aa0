// The framework's X11 declarations (its display, its Xlib lock) come with the Xlib headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/QueuedWindowEvents.h"

namespace zendrel
{
namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
} // namespace

QueuedWindowEventsWatch::QueuedWindowEventsWatch()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;

    // A window of the framework's connection that nobody sees: an event sent to it with no mask
    // goes to that connection alone, and the framework ignores it (no window of its own).
    juce::XWindowSystemUtilities::ScopedXLock lock;
    wakeWindow = (unsigned long) XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                                CopyFromParent, 0, nullptr);
    wakeAtom = (unsigned long) XInternAtom (display, "ZENDREL_WAKE", False);
    XFlush (display);
    startTimer (40);
}

QueuedWindowEventsWatch::~QueuedWindowEventsWatch()
{
    stopTimer();
    if (auto* display = frameworkDisplay(); display != nullptr && wakeWindow != 0)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XDestroyWindow (display, (Window) wakeWindow);
        XFlush (display);
    }
}

bool QueuedWindowEventsWatch::wakeIfEventsWait()
{
    auto* display = frameworkDisplay();
    if (display == nullptr || wakeWindow == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (XEventsQueued (display, QueuedAlready) == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) wakeWindow;
    event.xclient.message_type = (Atom) wakeAtom;
    event.xclient.format = 32;
    XSendEvent (display, (Window) wakeWindow, False, NoEventMask, &event);
    XFlush (display);
    return true;
}
} // namespace zendrel
