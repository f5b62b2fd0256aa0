#pragma once

// Marks a function that runs on the audio thread. In the RealtimeSanitizer build every
// lock, allocation or blocking call made inside it (directly or below) is reported.
#if defined(__clang__) && __clang_major__ >= 20
 #define ZENDREL_NONBLOCKING [[clang::nonblocking]]
#else
 #define ZENDREL_NONBLOCKING
#endif

#include <atomic>
#include <cmath>

namespace engine
{

// Raises an atomic to at least value without locking: peaks written by the audio thread
// and taken by the message thread.
inline void raiseAtomicMaximum (std::atomic<float>& target, float value) noexcept
{
    float seen = target.load (std::memory_order_relaxed);
    while (value > seen && ! target.compare_exchange_weak (seen, value, std::memory_order_relaxed)) {}
}

// A sample rate that is not finite or not above 0 counts as 44100.
inline double usableSampleRate (double rate) noexcept
{
    return (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
}

// Runs f as if on the audio thread: tests wrap the calls that must stay real-time safe.
template <typename Fn>
void callInRealtimeContext (Fn&& f) ZENDREL_NONBLOCKING
{
    f();
}

} // namespace engine
