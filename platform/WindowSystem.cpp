#include "platform/WindowSystem.h"

#include <X11/Xlib.h>

namespace zendrel::platform
{
void createWindowManagerAtoms()
{
    static Display* display = nullptr;
    if (display != nullptr)
        return;
    // Xlib's thread support must be switched on before the process's first Xlib call; JUCE
    // switches it on too, but only when it opens its own display, after this one.
    XInitThreads();
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    static const char* names[] = { "WM_STATE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                   "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_PING" };
    for (auto* name : names)
        XInternAtom (display, name, False);
    XSync (display, False);
}
} // namespace zendrel::platform
