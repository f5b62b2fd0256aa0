#pragma once

// A virtual display of its own with a real window manager on it (openbox, as on a desktop), for
// the runs that check what a window manager does with the program's windows: where it puts them,
// how it stacks them. Started before the test talks to any display: this process's DISPLAY
// points at it while it lives, so the program, xdotool and the screenshots use it too. Kept apart
// from the framework's headers because Xlib's macros clash with its names.

#include <optional>
#include <string>
#include <vector>

namespace zendrel::e2e
{
struct ScreenArea
{
    int x = 0, y = 0, width = 0, height = 0;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

class WindowManagerDesktop
{
public:
    WindowManagerDesktop (int width, int height);
    ~WindowManagerDesktop();

    // Both servers answer; false when either could not start (the reason is in describeFailure).
    bool isReady() const { return display != nullptr && windowManagerRuns; }
    std::string describeFailure() const { return failure; }

    // A window's client area on the screen, as the server holds it once the window manager has
    // placed it (xwininfo's "absolute" corner); nothing when the window is gone or not shown.
    std::optional<ScreenArea> clientArea (unsigned long window);

    // The window manager's stacking of the windows it manages, bottom first.
    std::vector<unsigned long> stackingOrder();
    // True when `upper` lies above `lower` in that stacking.
    bool isStackedAbove (unsigned long upper, unsigned long lower);

    // The window the window manager keeps this one above (WM_TRANSIENT_FOR), or 0.
    unsigned long ownerOf (unsigned long window);

    // Asks the window to close as its title bar's close button does (WM_DELETE_WINDOW).
    void requestClose (unsigned long window);

    WindowManagerDesktop (const WindowManagerDesktop&) = delete;
    WindowManagerDesktop& operator= (const WindowManagerDesktop&) = delete;

private:
    void* display = nullptr;
    int serverPid = -1, windowManagerPid = -1;
    bool windowManagerRuns = false;
    std::string previousDisplay, failure, windowManagerHome;
};
} // namespace zendrel::e2e
