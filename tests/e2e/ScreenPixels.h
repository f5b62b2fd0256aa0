#pragma once

// One pixel of a window as the X server holds it, read without a screenshot: cheap enough to
// poll every few milliseconds, so a first paint is timed to the millisecond. Kept apart from the
// framework's headers because Xlib's macros clash with its names.

#include <cstdint>
#include <optional>
#include <utility>

namespace zendrel::e2e
{
class ScreenPixels
{
public:
    ScreenPixels();   // on $DISPLAY
    ~ScreenPixels();

    // 0xAARRGGBB with opaque alpha; nothing when the window is gone, not shown or too small.
    std::optional<std::uint32_t> pixel (unsigned long window, int x, int y);
    // The window's size, when it is there.
    std::optional<std::pair<int, int>> size (unsigned long window);

    ScreenPixels (const ScreenPixels&) = delete;
    ScreenPixels& operator= (const ScreenPixels&) = delete;

private:
    void* display = nullptr;
};
} // namespace zendrel::e2e
