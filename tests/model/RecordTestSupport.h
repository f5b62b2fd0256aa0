#pragma once

#include "model/ProjectModel.h"
#include <limits>

namespace recordtest
{

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

inline pedagogical::AudioClip clipAt (const juce::String& id, double start, double duration,
                                      double sourceOffset = 0.0, double sourceDuration = 10.0)
{
    pedagogical::AudioClip clip;
    clip.id = id;
    clip.name = id;
    clip.startSeconds = start;
    clip.durationSeconds = duration;
    clip.sourceOffsetSeconds = sourceOffset;
    clip.sourceDurationSeconds = sourceDuration;
    return clip;
}

} // namespace recordtest
