#pragma once

// When session settings count as changed, and whether a tempo can be adopted by a project.

#include "model/ProjectModel.h"

#include <cmath>

namespace zendrel
{
// Rates closer than 1 Hz are the same rate.
inline bool sampleRatesMatch (double a, double b) noexcept
{
    return std::abs (a - b) < 1.0;
}

// A tempo moves from 0.001 BPM on (the margin keeps 120.001 a move despite its binary form).
inline bool tempoMoves (double from, double to) noexcept
{
    return std::abs (to - from) >= 0.001 - 1.0e-9;
}

// Tries the tempo on a copy: false with the model's reason when audio clips would overlap. The
// project's own tempo always fits and leaves every clip where it is.
inline bool tempoFitsProject (const pedagogical::ProjectModel& project, double tempo, juce::String& message)
{
    if (tempo == project.tempo)
        return true;
    auto trial = project;
    return trial.setTempo (tempo, message);
}

// Media that a new sample rate would convert: an audio clip or a sampler's sample.
inline bool projectHoldsMedia (const pedagogical::ProjectModel& project)
{
    for (const auto& track : project.tracks)
        if (! track.clips.empty())
            return true;
    for (const auto& track : project.instrumentTracks)
        if (track.samplerSource.getFullPathName().isNotEmpty())
            return true;
    return false;
}
} // namespace zendrel
