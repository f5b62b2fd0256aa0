#pragma once

#include "Realtime.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <semaphore.h>

namespace engine
{

// Wakes one sleeping thread from any other thread, the audio thread included. signal() takes
// no lock, allocates nothing and never waits: a POSIX semaphore's post is an atomic increment,
// plus one futex wake-up when the thread sleeps on it (juce::WaitableEvent locks a mutex).
class WakeSignal
{
public:
    WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy (&semaphore); }

    void signal() noexcept ZENDREL_NONBLOCKING
    {
        // One post per sleep is enough; more would only bring back-to-back empty wake-ups.
        if (! pending.exchange (true))
            sem_post (&semaphore);
    }

    // The sleeping thread: returns once signalled (also by a signal given since the last
    // return) or at untilMs, a time of juce::Time::getMillisecondCounterHiRes; never by itself
    // when untilMs is infinite.
    void wait (double untilMs) noexcept
    {
        if (std::isinf (untilMs) && untilMs > 0.0)
        {
            while (sem_wait (&semaphore) != 0 && errno == EINTR) {}
        }
        else
        {
            // Both clocks are CLOCK_MONOTONIC; the deadline is taken from the difference.
            auto delayMs = untilMs - juce::Time::getMillisecondCounterHiRes();
            delayMs = delayMs > 0.0 ? juce::jmin (delayMs, 86400000.0) : 0.0;
            timespec deadline {};
            clock_gettime (CLOCK_MONOTONIC, &deadline);
            const auto ns = (long long) deadline.tv_nsec + (long long) std::ceil (delayMs * 1.0e6);
            deadline.tv_sec += (time_t) (ns / 1000000000LL);
            deadline.tv_nsec = (long) (ns % 1000000000LL);
            while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {}
        }
        while (sem_trywait (&semaphore) == 0) {}
        // From here on a signal posts again: what it announces comes after what the caller
        // looks at next.
        pending.store (false);
    }

private:
    sem_t semaphore;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};

} // namespace engine
