#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <csignal>

namespace zendrel::platform
{
namespace
{
TEST (QuitSignals, TerminateAndInterruptAskToQuitOnTheMessageThread)
{
    int requests = 0;
    bool onMessageThread = true;
    routeQuitSignals ([&] {
        ++requests;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    ::raise (SIGTERM);
    ::raise (SIGINT);
    for (int i = 0; i < 100 && requests < 2; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // The process is still here: neither signal ended it.
    EXPECT_EQ (requests, 2);
    EXPECT_TRUE (onMessageThread);
    stopRoutingQuitSignals();

    struct sigaction current {};
    ::sigaction (SIGTERM, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_DFL);
}
} // namespace
} // namespace zendrel::platform
