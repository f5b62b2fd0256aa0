/*
 * Slows or stops a timer after a run of quiet ticks and restores its full interval on a wake. Each
 * pace registers itself in a shared list for its lifetime, which lets one call wake them all.
 */
#include "views/TimerPace.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zendrel
{
namespace
{
    std::vector<TimerPace*>& livePaces()
    {
        static std::vector<TimerPace*> paces;
        return paces;
    }
} // namespace

TimerPace::TimerPace (juce::Timer& t, int fullInterval, int restInterval)
    : timer (t), fullIntervalMs (fullInterval), restIntervalMs (restInterval)
{
    livePaces().push_back (this);
}

TimerPace::~TimerPace()
{
    auto& paces = livePaces();
    paces.erase (std::remove (paces.begin(), paces.end(), this), paces.end());
}

void TimerPace::settle (bool moving)
{
    // The pace changes first, as the tick limit depends on whether it now rests: intervals of 33
    // and 250 ms give 250 / 33 = 7.
    changePace (moving);
    // A wake-up before the next tick does not shorten the time that tick stands for.
    mostPerTick = resting && restIntervalMs > 0 ? std::max (1, restIntervalMs / fullIntervalMs) : 1;
}

void TimerPace::changePace (bool moving)
{
    if (moving)
    {
        quietTicks = 0;
        if (resting)
            wake();
        return;
    }

    // Quiet ticks must be consecutive, since movement resets the count; the fifteenth starts the
    // rest.
    if (resting || ++quietTicks < graceTicks)
        return;

    resting = true;
    if (! timer.isTimerRunning())
        return;
    if (restIntervalMs > 0)
    {
        timer.startTimer (restIntervalMs);
    }
    else
    {
        timer.stopTimer();
        stoppedAtRest = true;
    }
}

void TimerPace::wake()
{
    quietTicks = 0;
    if (! resting)
        return;

    resting = false;
    // The flag tells a timer stopped here from one its owner stopped, which must not restart.
    if (timer.isTimerRunning() || std::exchange (stoppedAtRest, false))
        timer.startTimer (fullIntervalMs);
}

int TimerPace::beginTick() noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction stays right when the millisecond counter wraps.
    const auto elapsedTicks = lastTickMs == 0 ? 1 : (int) std::lround ((double) (now - lastTickMs) / fullIntervalMs);
    lastTickMs = now;
    tickWeight = std::clamp (elapsedTicks, 1, mostPerTick);
    return tickWeight;
}

void TimerPace::wakeAll()
{
    for (auto* pace : livePaces())
        pace->wake();
}
} // namespace zendrel
