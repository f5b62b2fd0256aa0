/*
 * Talks to the X server over a connection of its own to create atoms, tie a window to its owner
 * and place a window by its client area. Placement takes two steps around the moment the window is
 * shown: placeWindow asks for the frame's size and sets position and size hints beforehand, and
 * waitUntilPlaced checks the result afterwards and moves the window if needed. Requests are
 * followed by XSync, because the window itself is shown over another connection and the server
 * keeps no order between the two.
 */
#include "platform/WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace zendrel::platform
{
namespace
{
    Display* openDisplay()
    {
        // The initialiser runs once, so a failed open is remembered as null and not tried again.
        // Callers test for null and then do nothing.
        static Display* display = [] {
            // Xlib's thread support must be switched on before the process's first Xlib call; JUCE
            // switches it on too, but only when it opens its own display, after this one.
            XInitThreads();
            return XOpenDisplay (nullptr);
        }();
        return display;
    }

    Window asWindow (void* handle)
    {
        return (Window) reinterpret_cast<std::uintptr_t> (handle);
    }

    bool windowManagerSupports (Display* display, const char* name)
    {
        // False creates the atom if the server lacks it, so wanted is a real atom even when no
        // window manager has ever named it.
        const auto wanted = XInternAtom (display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_SUPPORTED", False), 0, 1024, False,
                                XA_ATOM, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            for (unsigned long i = 0; i < count && ! found; ++i)
                found = reinterpret_cast<Atom*> (data)[i] == wanted;
            XFree (data);
        }
        return found;
    }

    // Border widths in pixels, in the order the property stores them: left, right, top, bottom.
    struct FrameExtents
    {
        long left = 0, right = 0, top = 0, bottom = 0;
    };

    // Empty when the window has no such property yet, or one that is not four 32-bit values.
    // Callers can thus tell an unknown frame from one with zero borders.
    std::optional<FrameExtents> readFrameExtents (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<FrameExtents> extents;
        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                                &format, &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            if (format == 32 && count == 4)
            {
                // Xlib hands out format 32 data as an array of long, even where long has 64 bits,
                // so the values must not be read as 32-bit integers.
                const auto* values = reinterpret_cast<long*> (data);
                extents = FrameExtents { values[0], values[1], values[2], values[3] };
            }
            XFree (data);
        }
        return extents;
    }

    // The frame the window manager will draw around the window once it shows; none without a
    // window manager that tells.
    FrameExtents askForFrameExtents (Display* display, Window window)
    {
        // Without this test, a window manager that ignores the request would cost the full wait
        // below for each window.
        if (! windowManagerSupports (display, "_NET_REQUEST_FRAME_EXTENTS"))
            return {};

        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        // The event goes to the root window with the substructure masks, which is where a window
        // manager listens; the window it concerns is named inside the event.
        XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XSync (display, False);

        // The window manager answers at once; one that does not is not waited for long.
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            // Polled about once a millisecond, for roughly 0.3 seconds in all. After that the
            // frame counts as zero wide, and waitUntilPlaced can still correct the position.
            if (const auto extents = readFrameExtents (display, window))
                return *extents;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return {};
    }
} // namespace

void createWindowManagerAtoms()
{
    auto* display = openDisplay();
    if (display == nullptr)
        return;

    static const char* names[] = { "WM_STATE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                   "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_PING" };
    for (auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);
}

void keepWindowAboveOwner (void* window, void* owner)
{
    auto* display = openDisplay();
    if (display == nullptr || window == nullptr || owner == nullptr)
        return;

    XSetTransientForHint (display, asWindow (window), asWindow (owner));
    // Another connection maps the window: the hint must be on the server before the map request.
    XSync (display, False);
}

void placeWindow (void* window, const WindowPlacement& placement)
{
    auto* display = openDisplay();
    if (display == nullptr || window == nullptr)
        return;

    // The position is that of the frame, the size that of the client area. With a left border of 4
    // and a title bar of 30, a client corner wanted at (100, 100) gives a position of (96, 70),
    // while width and height stay as asked.
    const auto handle = asWindow (window);
    const auto frame = askForFrameExtents (display, handle);

    XSizeHints hints {};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize | PWinGravity;
    hints.x = placement.x - (int) frame.left;
    hints.y = placement.y - (int) frame.top;
    hints.width = placement.width;
    hints.height = placement.height;
    hints.min_width = placement.minimumWidth;
    hints.min_height = placement.minimumHeight;
    hints.max_width = placement.maximumWidth;
    hints.max_height = placement.maximumHeight;
    // With this gravity the window manager puts the frame's top left corner at the given position,
    // which is what the subtraction above relies on.
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints (display, handle, &hints);
    XMoveResizeWindow (display, handle, hints.x, hints.y, (unsigned) placement.width, (unsigned) placement.height);
    // Another connection maps the window: all of this must be on the server before the map request.
    XSync (display, False);
}

void waitUntilPlaced (void* window, const WindowPlacement& placement)
{
    auto* display = openDisplay();
    if (display == nullptr || window == nullptr)
        return;

    const auto handle = asWindow (window);
    // The client area's top left corner in root coordinates, or nothing until the window is
    // viewable. Translating (0, 0) also works once the window manager has put the window inside a
    // frame, when the window's own x and y are relative to that frame.
    auto clientCorner = [display, handle]() -> std::optional<std::pair<int, int>> {
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes (display, handle, &attributes) == 0 || attributes.map_state != IsViewable
            || ! XTranslateCoordinates (display, handle, DefaultRootWindow (display), 0, 0, &x, &y, &child))
            return std::nullopt;
        return std::make_pair (x, y);
    };
    // Tests before each sleep, so a condition that already holds costs no delay. Round trips to
    // the server come on top of the given milliseconds.
    auto waitFor = [] (int milliseconds, const auto& isDone) {
        for (int attempt = 0; attempt < milliseconds && ! isDone(); ++attempt)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    std::optional<std::pair<int, int>> corner;
    waitFor (500, [&] { return (corner = clientCorner()).has_value(); });
    const auto frame = readFrameExtents (display, handle);
    // Nothing to correct if the window never showed, its frame is unknown, or it already sits in
    // the right place.
    if (! corner || ! frame || *corner == std::make_pair (placement.x, placement.y))
        return;

    // If the frame was taken as zero earlier, a window asked for at (100, 100) may show its client
    // area at (104, 130). Moving the frame to (96, 70) brings the client corner back to (100,
    // 100).
    XMoveWindow (display, handle, placement.x - (int) frame->left, placement.y - (int) frame->top);
    XSync (display, False);
    // The outcome is not checked: if the window manager refuses the move, the function returns
    // after the wait all the same.
    waitFor (200, [&] { return clientCorner() == std::make_pair (placement.x, placement.y); });
}
} // namespace zendrel::platform
