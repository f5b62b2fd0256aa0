/*
 * Reads single pixels of an X window by fetching a 1 x 1 image from the server and converting it
 * to 0xAARRGGBB. A pixel request first goes through the size query, so a window that is gone, not
 * viewable or too small gives nothing before an image is asked for. Both share the connection
 * opened at construction and give nothing when that failed.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

namespace zendrel::e2e
{
namespace
{
    // A window may go between the question and the answer; that must not end the test.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

ScreenPixels::ScreenPixels()
{
    // Holds for the whole process, not just this connection; Xlib's default handler would exit on
    // a BadWindow.
    XSetErrorHandler (ignoreErrors);
    display = XOpenDisplay (nullptr);
}

ScreenPixels::~ScreenPixels()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

std::optional<std::pair<int, int>> ScreenPixels::size (unsigned long window)
{
    if (display == nullptr)
        return std::nullopt;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (asDisplay (display), (Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    return std::make_pair (attributes.width, attributes.height);
}

std::optional<std::uint32_t> ScreenPixels::pixel (unsigned long window, int x, int y)
{
    const auto bounds = size (window);
    if (! bounds || x < 0 || y < 0 || x >= bounds->first || y >= bounds->second)
        return std::nullopt;

    auto* image = XGetImage (asDisplay (display), (Window) window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;

    const auto value = XGetPixel (image, 0, 0);
    auto channel = [value] (unsigned long mask) {
        // A zero mask has no set bit to stop the loop below.
        if (mask == 0)
            return 0u;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        // Scales the field to 0..255: mask 0xf800 gives shift 11, and a full field of 31 becomes
        // 31 * 255 / 31 = 255.
        return (unsigned) (((value & mask) >> shift) * 255 / (mask >> shift));
    };
    const std::uint32_t argb = 0xff000000u | (channel (image->red_mask) << 16) | (channel (image->green_mask) << 8) | channel (image->blue_mask);
    XDestroyImage (image);
    return argb;
}
} // namespace zendrel::e2e
