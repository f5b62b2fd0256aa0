#pragma once

// For tests whose windows are on the test display: the message loop runs until what the test
// waits for has happened (a window shown, a box closed, a tip up), never for a fixed time.

#include <juce_events/juce_events.h>

#include <functional>

namespace zendrel::test
{
// False when it has not happened within the time-out (a failure, not a wait).
inline bool dispatchUntil (const std::function<bool()>& isDone, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! isDone())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace zendrel::test
