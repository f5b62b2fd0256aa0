// A timer's pace: full rate while something moves, a slow watch or a stop once a grace has passed
// with nothing moving, back to the full rate at once when woken; a timer its owner stopped stays
// stopped.

#include "views/TimerPace.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
struct QuietTimer final : juce::Timer
{
    void timerCallback() override {}
};

struct PaceCase
{
    const char* what;
    int restIntervalMs;
};

class TimerPaces : public ::testing::TestWithParam<PaceCase>
{
protected:
    void quietTicks (TimerPace& pace, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            pace.settle (false);
    }
};

TEST_P (TimerPaces, SlowOrStopAfterTheGraceAndComeBackAtOnce)
{
    const auto rest = GetParam().restIntervalMs;
    QuietTimer timer;
    TimerPace pace (timer, 33, rest);
    timer.startTimer (33);

    quietTicks (pace, TimerPace::graceTicks - 1);
    EXPECT_EQ (timer.getTimerInterval(), 33) << "within the grace";
    pace.settle (true);
    quietTicks (pace, TimerPace::graceTicks - 1);
    EXPECT_EQ (timer.getTimerInterval(), 33) << "a movement starts the grace again";

    quietTicks (pace, 1);
    EXPECT_TRUE (pace.isResting());
    EXPECT_EQ (timer.isTimerRunning(), rest > 0);
    if (rest > 0)
    {
        EXPECT_EQ (timer.getTimerInterval(), rest);
        // A tick at rest stands for the full-rate ticks it replaces, even when a wake-up came
        // before it; ticks that follow at once (a test's) stand for one each.
        pace.beginTick();
        EXPECT_EQ (pace.beginTick(), 1);
        juce::Thread::sleep (rest + 20);
        TimerPace::wakeAll();
        EXPECT_EQ (pace.beginTick(), rest / 33);
        pace.settle (false);
        juce::Thread::sleep (rest + 20);
        EXPECT_EQ (pace.beginTick(), 1) << "at the full rate a tick is one tick, however late";
        quietTicks (pace, TimerPace::graceTicks);
    }

    TimerPace::wakeAll();
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);

    // A movement seen by a tick at rest brings the full rate back too.
    quietTicks (pace, TimerPace::graceTicks);
    pace.settle (true);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);

    // Stopped by its owner, the timer stays stopped whatever wakes the paces.
    timer.stopTimer();
    quietTicks (pace, TimerPace::graceTicks);
    TimerPace::wakeAll();
    pace.settle (true);
    EXPECT_FALSE (timer.isTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (Table, TimerPaces,
                          ::testing::Values (PaceCase { "a slow watch at rest", 200 }, PaceCase { "stopped at rest", 0 }),
                          [] (const auto& info) { return std::string (info.param.restIntervalMs > 0 ? "Watch" : "Stop"); });
} // namespace
} // namespace zendrel
