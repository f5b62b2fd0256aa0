#include <gtest/gtest.h>

#include "app/QueuedWindowEvents.h"
#include "tests/support/DesktopTestSupport.h"

// After gtest: Xlib's macros would clash with its names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
namespace
{
    struct ClickCounter final : juce::Component
    {
        void mouseUp (const juce::MouseEvent&) override { ++clicks; }
        int clicks = 0;
    };

    // A click on the window, as the server hands it on, sent by another client.
    void clickOn (::Window window)
    {
        auto* other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);
        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow (other);
            event.xbutton.x = event.xbutton.y = 20;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            XSendEvent (other, window, False, NoEventMask, &event);
        }
        XSync (other, False);
        XCloseDisplay (other);
    }

    ::Display* frameworkDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }
} // namespace

// A click that a round trip outside the framework's handler pulled into Xlib's queue is answered
// although nothing else arrives on the connection afterwards.
TEST (QueuedWindowEvents, AClickPulledIntoTheQueueByARoundTripIsAnswered)
{
    juce::DocumentWindow window ("queued", juce::Colours::black, 0);
    ClickCounter counter;
    counter.setSize (200, 120);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&counter, true);
    window.centreWithSize (200, 120);
    window.setVisible (true);
    ASSERT_TRUE (test::dispatchUntil ([&] { return window.isShowing(); }));
    test::dispatchUntil ([] { return false; }, 200); // the window's first paints and mapping are handled

    QueuedWindowEventsWatch watch;
    clickOn ((::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (frameworkDisplay(), False); // the click is read with the reply, and the socket is drained
        ASSERT_GT (XEventsQueued (frameworkDisplay(), QueuedAlready), 0);
    }

    EXPECT_TRUE (test::dispatchUntil ([&] { return counter.clicks == 1; }, 3000));
}

TEST (QueuedWindowEvents, AnEmptyQueueSendsNothing)
{
    QueuedWindowEventsWatch watch;
    test::dispatchUntil ([] {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return XEventsQueued (frameworkDisplay(), QueuedAlready) == 0;
    });
    EXPECT_FALSE (watch.wakeIfEventsWait());
}
} // namespace zendrel
