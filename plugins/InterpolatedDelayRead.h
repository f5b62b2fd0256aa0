#pragma once

#include <algorithm>
#include <vector>

namespace pedagogical
{

// Where a read delaySamples behind a write index falls in a circular line: the sample at
// `index`, then `fraction` of the way to the one after it (which wraps to the line's start).
// The delay is clamped to what the line can hold, so a setting that outgrows the line reads its
// oldest usable sample instead of wrapping round. Integer and float arithmetic only, with one
// conditional wrap: the same index and the same fraction as a position w - d worked out in
// double, since both the whole part of d and 1 minus its fraction are exact in float.
struct DelayReadPosition
{
    int index = 0;
    float fraction = 0.0f;

    DelayReadPosition() = default;

    DelayReadPosition (int length, int writeIndex, float delaySamples) noexcept
    {
        const float maxDelay = length > 2 ? (float) (length - 2) : 0.0f;
        const float delay = delaySamples > 0.0f ? std::min (delaySamples, maxDelay) : 0.0f;
        const int whole = (int) delay;
        const float part = delay - (float) whole;
        const bool between = part > 0.0f;

        index = writeIndex - whole - (between ? 1 : 0);
        if (index < 0)
            index += length;
        fraction = between ? 1.0f - part : 0.0f;
    }

    // The same read one sample later, as the write index moves on.
    void advance (int length) noexcept
    {
        if (++index == length)
            index = 0;
    }
};

// Linear interpolation between line[index] and the sample after it.
inline float readDelayLineAt (const float* line, int length, int index, float fraction) noexcept
{
    const int next = index + 1 < length ? index + 1 : 0;
    const float a = line[index];
    return a + (line[next] - a) * fraction;
}

// Reads a circular delay line delaySamples behind writeIndex, interpolating linearly between
// the two neighbouring samples; an empty line reads 0.
inline float readDelayLineInterpolated (const float* line, int length, int writeIndex, float delaySamples) noexcept
{
    if (length == 0)
        return 0.0f;

    const DelayReadPosition p (length, writeIndex, delaySamples);
    return readDelayLineAt (line, length, p.index, p.fraction);
}

inline float readDelayLineInterpolated (const std::vector<float>& line, int writeIndex, float delaySamples) noexcept
{
    return readDelayLineInterpolated (line.data(), (int) line.size(), writeIndex, delaySamples);
}

} // namespace pedagogical
