#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include "support/IgnoreXErrors.h"

 #include <cstdlib>
 #include <string>

namespace
{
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
    zendrel::test::ignoreXErrorsLikeTheApplication();
#endif
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
