#pragma once

// The pace of a window's timer. It ticks at its full rate while something shown can change by
// itself (the playhead moving, a meter falling, a take growing, an animation); once a short grace
// has passed with nothing moving, it slows to a watch of a few ticks a second, or stops when
// nothing can start moving without an outside event. Whatever may start a movement (a key, a
// click, the transport, a device change, a MIDI message, a change of the project) wakes every
// pace of the program at once.
//
// The pace changes the interval of a timer its owner runs; a timer its owner stopped stays stopped.
// Message thread only.

#include <juce_events/juce_events.h>

namespace zendrel
{
class TimerPace
{
public:
    // restIntervalMs 0: the timer stops at rest.
    TimerPace (juce::Timer& timer, int fullIntervalMs, int restIntervalMs);
    ~TimerPace();

    // Called at the end of each tick: whether anything shown may still move by itself.
    void settle (bool moving);
    // Back to the full rate at once.
    void wake();

    bool isResting() const noexcept { return resting; }
    // How many full-rate ticks the tick that runs now stands for: 1 at the full rate, more at rest.
    int ticksPerTick() const noexcept;

    // Every pace of the program back to its full rate.
    static void wakeAll();

    // Quiet ticks at the full rate before the pace slows.
    static constexpr int graceTicks = 15;

private:
    juce::Timer& timer;
    const int fullIntervalMs, restIntervalMs;
    int quietTicks = 0;
    bool resting = false;
    bool stoppedAtRest = false;

    JUCE_DECLARE_NON_COPYABLE (TimerPace)
};
} // namespace zendrel
