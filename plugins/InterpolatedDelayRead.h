#pragma once

#include <vector>

namespace pedagogical
{

// Reads a circular delay line delaySamples behind writeIndex, interpolating linearly between
// the two neighbouring samples. The delay is clamped to what the line can hold, so a
// setting that outgrows the line reads its oldest usable sample instead of wrapping round.
inline float readDelayLineInterpolated (const std::vector<float>& line, int writeIndex, double delaySamples) noexcept
{
    const int length = (int) line.size();

    if (length == 0)
        return 0.0f;

    const double maxDelay = length > 2 ? (double) (length - 2) : 0.0;
    const double delay = delaySamples < 0.0 ? 0.0 : (delaySamples > maxDelay ? maxDelay : delaySamples);

    double position = (double) writeIndex - delay;

    while (position < 0.0)
        position += (double) length;

    while (position >= (double) length)
        position -= (double) length;

    int index = (int) position;
    const auto fraction = (float) (position - (double) index);

    if (index >= length)
        index = 0;

    const int next = index + 1 < length ? index + 1 : 0;
    const float a = line[(size_t) index];
    return a + (line[(size_t) next] - a) * fraction;
}

} // namespace pedagogical
