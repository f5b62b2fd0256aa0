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

    // Called at the start of each tick, for the duties that count time in full-rate ticks
    // whatever the pace: how many full-rate ticks the tick stands for. One at the full rate, as
    // many as have passed since the previous tick at rest (at most a rest interval's worth).
    int beginTick() noexcept;
    int ticksPerTick() const noexcept { return tickWeight; }

    // Every pace of the program back to its full rate.
    static void wakeAll();

    // Quiet ticks at the full rate before the pace slows.
    static constexpr int graceTicks = 15;

private:
    juce::Timer& timer;
    const int fullIntervalMs, restIntervalMs;
    void changePace (bool moving);

    int quietTicks = 0, tickWeight = 1, mostPerTick = 1;
    juce::uint32 lastTickMs = 0;
    bool resting = false;
    bool stoppedAtRest = false;

    JUCE_DECLARE_NON_COPYABLE (TimerPace)
};
} // namespace zendrel
