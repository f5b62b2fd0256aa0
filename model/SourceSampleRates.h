#pragma once

#include <cmath>

namespace pedagogical
{

/** Media play at the project's rate through libsamplerate, and are converted to a new project
    rate by resampling: both handle a ratio of at most 256 either way. */
inline constexpr double maximumResampleRatio = 256.0;

/** The source rates a project at projectRate plays and converts, in whole hertz. */
struct SourceSampleRateRange
{
    double lowest = 0.0;
    double highest = 0.0;

    bool contains (double rate) const noexcept { return std::isfinite (rate) && rate >= lowest && rate <= highest; }
};

inline SourceSampleRateRange convertibleSourceRates (double projectRate) noexcept
{
    return { std::ceil (projectRate / maximumResampleRatio), std::floor (projectRate * maximumResampleRatio) };
}

} // namespace pedagogical
