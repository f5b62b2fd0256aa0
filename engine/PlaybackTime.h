#pragma once

#include <cmath>
#include <juce_core/juce_core.h>

namespace engine
{

// First sample index of a block starting at t0 whose time is at or after t, within 0..numSamples.
inline int sampleIndexAt (double t, double t0, double rate, int numSamples) noexcept
{
    const auto i = std::ceil ((t - t0) * rate - 1.0e-6);
    return (int) juce::jlimit (0.0, (double) numSamples, i);
}

// Two times within half a sample of each other: playback went on without a jump.
inline bool sameTime (double a, double b, double rate) noexcept
{
    return std::abs (a - b) * rate < 0.5;
}

} // namespace engine
