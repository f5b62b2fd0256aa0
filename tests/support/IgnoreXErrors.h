#pragma once

#if JUCE_LINUX
 #include <dlfcn.h>

namespace zendrel::test
{
// JUCE installs its X error handlers only in a standalone application. A test or bench process is
// not one, so Xlib's default handler would end it at the first harmless error — on a bare Xvfb
// without a window manager, JUCE sets window-manager properties whose atoms do not exist yet.
// Errors are ignored here as the application ignores them.
inline void ignoreXErrorsLikeTheApplication()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace zendrel::test
#endif
