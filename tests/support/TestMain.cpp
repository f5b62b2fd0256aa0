#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <cstdlib>
 #include <dlfcn.h>
 #include <string>

namespace
{
// JUCE installs its X error handlers only in a standalone application. A test process is not
// one, so Xlib's default handler would end it at the first harmless error — on a bare Xvfb
// without a window manager, JUCE sets window-manager properties whose atoms do not exist yet.
// Errors are ignored here as the application ignores them.
void ignoreXErrorsLikeTheApplication()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

// The display the test runner handed this test ("id:d<number>,slots:1"), when it hands them out:
// windows of tests running at the same time must not take each other's keyboard focus.
void useTheDisplayHandedOut()
{
    const char* group = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (group == nullptr)
        return;
    const std::string text (group);
    const auto start = text.find ("id:d");
    if (start == std::string::npos)
        return;
    const auto number = text.substr (start + 4, text.find (',', start) - (start + 4));
    setenv ("DISPLAY", (":" + number).c_str(), 1);
}
} // namespace
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    useTheDisplayHandedOut();
    ignoreXErrorsLikeTheApplication();
#endif
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
