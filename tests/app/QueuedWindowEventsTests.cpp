#include <gtest/gtest.h>

#include "app/QueuedWindowEvents.h"
#include "tests/support/DesktopTestSupport.h"

#include <X11/keysym.h>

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

    // One event of that type, as the server hands it on, sent by another client.
    void sendTo (::Window window, int type, unsigned int state)
    {
        auto* other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);
        XEvent event {};
        event.type = type;
        event.xany.window = window;
        if (type == MotionNotify)
        {
            event.xmotion.root = DefaultRootWindow (other);
            event.xmotion.x = event.xmotion.y = 30;
            event.xmotion.state = state;
            event.xmotion.same_screen = True;
        }
        else if (type == ButtonPress)
        {
            event.xbutton.root = DefaultRootWindow (other);
            event.xbutton.x = event.xbutton.y = 30;
            event.xbutton.button = Button1;
            event.xbutton.same_screen = True;
        }
        else
        {
            event.xkey.root = DefaultRootWindow (other);
            event.xkey.keycode = XKeysymToKeycode (other, XK_space);
            event.xkey.same_screen = True;
        }
        XSendEvent (other, window, False, NoEventMask, &event);
        XSync (other, False);
        XCloseDisplay (other);
    }

    struct ShownWindow
    {
        ShownWindow()
        {
            counter.setSize (200, 120);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (&counter, true);
            window.centreWithSize (200, 120);
            window.setVisible (true);
        }

        ::Window handle() { return (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle(); }

        juce::DocumentWindow window { "queued", juce::Colours::black, 0 };
        ClickCounter counter;
    };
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

// A key, a button or a drag reaching the program is told to the watch's owner as soon as the
// framework has read it (the timers then run at their full rate); a plain move of the pointer is not.
TEST (QueuedWindowEvents, KeysButtonsAndDragsAreToldAsTheyArriveAndAPlainMoveIsNot)
{
    struct Arrival
    {
        const char* what;
        int type;
        unsigned int state;
        bool told;
    };
    const Arrival arrivals[] = {
        { "a key", 2 /* KeyPress */, 0, true },
        { "a button", ButtonPress, 0, true },
        { "a drag", MotionNotify, Button1Mask, true },
        { "a plain move", MotionNotify, 0, false },
    };

    ShownWindow shown;
    ASSERT_TRUE (test::dispatchUntil ([&] { return shown.window.isShowing(); }));
    test::dispatchUntil ([] { return false; }, 200);

    int told = 0;
    QueuedWindowEventsWatch watch ([&told] { ++told; });
    for (const auto& arrival : arrivals)
    {
        told = 0;
        sendTo (shown.handle(), arrival.type, arrival.state);
        if (arrival.told)
            EXPECT_TRUE (test::dispatchUntil ([&] { return told > 0; }, 3000)) << arrival.what;
        else
        {
            test::dispatchUntil ([] { return false; }, 300);
            EXPECT_EQ (told, 0) << arrival.what;
        }
    }
}
} // namespace zendrel
