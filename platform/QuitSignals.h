#pragma once

// SIGINT and SIGTERM ask the application to quit the way the close button does, so unsaved
// changes are confirmed first. JUCE's own SIGINT handler would quit at once (and the clean exit
// would delete the recovery file); this one replaces it.

#include <functional>

namespace zendrel::platform
{
// From now on each SIGINT or SIGTERM calls onQuitRequest on the message thread. Install after the
// message manager exists (it installs its own SIGINT handler).
void routeQuitSignals (std::function<void()> onQuitRequest);

// Back to the default dispositions; no call is posted afterwards.
void stopRoutingQuitSignals();
} // namespace zendrel::platform
