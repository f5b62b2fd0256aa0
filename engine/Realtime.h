#pragma once

// Marks a function that runs on the audio thread. In the RealtimeSanitizer build every
// lock, allocation or blocking call made inside it (directly or below) is reported.
#if defined(__clang__) && __clang_major__ >= 20
 #define ZENDREL_NONBLOCKING [[clang::nonblocking]]
#else
 #define ZENDREL_NONBLOCKING
#endif

namespace engine
{

// Runs f as if on the audio thread: tests wrap the calls that must stay real-time safe.
template <typename Fn>
void callInRealtimeContext (Fn&& f) ZENDREL_NONBLOCKING
{
    f();
}

} // namespace engine
