// The framework's X11 declarations (its display, its Xlib lock) come with the Xlib headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/QueuedWindowEvents.h"

#include <atomic>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

// Xlib's hook for the conversion of each event it queues (meant for extensions), last: its
// macros stay out of the framework's headers.
#include <X11/Xlibint.h>

namespace zendrel
{
namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    using WireToEvent = Bool (*) (::Display*, XEvent*, xEvent*);
    constexpr int firstEventType = 2, eventTypes = 128;

    // Xlib calls the converters with its display locked, on whichever thread reads: atomics and
    // a write to the eventfd only.
    struct Arrivals
    {
        WireToEvent converters[eventTypes] {};
        std::atomic<int> fd { -1 };
        std::atomic<bool> signalled { false };
        std::atomic<bool> input { false };
    };
    Arrivals noted;

    bool isInput (const XEvent& event)
    {
        constexpr int keyPressEvent = 2; // X.h's KeyPress, a name the framework's headers take back
        constexpr unsigned int buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
        return event.type == keyPressEvent || event.type == ButtonPress || event.type == ButtonRelease
               || (event.type == MotionNotify && (event.xmotion.state & buttons) != 0);
    }

    Bool convertAndNote (::Display* display, XEvent* event, xEvent* wire)
    {
        const auto queued = noted.converters[wire->u.u.type & 0x7f] (display, event, wire);
        if (queued)
        {
            if (isInput (*event))
                noted.input.store (true);
            if (const int fd = noted.fd.load(); fd >= 0 && ! noted.signalled.exchange (true))
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
            }
        }
        return queued;
    }
} // namespace

QueuedWindowEventsWatch::QueuedWindowEventsWatch (std::function<void()> inputCallback) : onInput (std::move (inputCallback))
{
    auto* display = frameworkDisplay();
    if (display == nullptr || noted.fd.load() >= 0)
        return; // one watch per display

    arrivalFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (arrivalFd < 0)
        return;
    noted.signalled = false;
    noted.input = false;
    noted.fd = arrivalFd;
    juce::LinuxEventLoop::registerFdCallback (arrivalFd, [this] (int) { eventsArrived(); });

    // A window of the framework's connection that nobody sees: an event sent to it with no mask
    // goes to that connection alone, and the framework ignores it (no window of its own).
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        wakeWindow = (unsigned long) XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                                    CopyFromParent, 0, nullptr);
        wakeAtom = (unsigned long) XInternAtom (display, "ZENDREL_WAKE", False);
        for (int type = firstEventType; type < eventTypes; ++type)
            noted.converters[type] = XESetWireToEvent (display, type, convertAndNote);
        XFlush (display);
    }

    // What arrived before the watch began.
    wakeIfEventsWait();
}

QueuedWindowEventsWatch::~QueuedWindowEventsWatch()
{
    if (arrivalFd < 0)
        return;

    if (auto* display = frameworkDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // A converter that another library set over this one since stays.
        for (int type = firstEventType; type < eventTypes; ++type)
            if (auto current = XESetWireToEvent (display, type, noted.converters[type]); current != convertAndNote)
                XESetWireToEvent (display, type, current);
        if (wakeWindow != 0)
            XDestroyWindow (display, (Window) wakeWindow);
        XFlush (display);
    }

    juce::LinuxEventLoop::unregisterFdCallback (arrivalFd);
    noted.fd = -1;
    ::close (arrivalFd);
}

void QueuedWindowEventsWatch::eventsArrived()
{
    std::uint64_t count = 0;
    while (::read (arrivalFd, &count, sizeof (count)) > 0)
    {
    }
    noted.signalled = false;

    if (noted.input.exchange (false) && onInput)
        onInput();
    wakeIfEventsWait();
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
