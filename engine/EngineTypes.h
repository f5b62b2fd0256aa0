#pragma once

#include <algorithm>

namespace engine
{

// A half-open range of edit time in seconds.
struct TimeRange
{
    double start = 0.0;
    double end = 0.0;

    double getStart() const noexcept  { return start; }
    double getEnd() const noexcept    { return end; }
    double getLength() const noexcept { return end - start; }
    bool isEmpty() const noexcept     { return ! (end > start); }
    bool contains (double t) const noexcept { return t >= start && t < end; }
    bool overlaps (TimeRange other) const noexcept { return other.start < end && start < other.end; }
};

// Where a clip sits on the timeline (seconds) and how far into its source it starts.
struct ClipPosition
{
    double start = 0.0;
    double end = 0.0;
    double offset = 0.0;

    TimeRange getTimeRange() const noexcept { return { start, end }; }
    double getLength() const noexcept { return end - start; }
};

} // namespace engine
