#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// Small rules shared by the instrument, MIDI, bus, marker and tempo operations.
namespace pedagogical::editrules
{
    // Settings and levels count as unchanged within this.
    inline constexpr double settingTolerance = 1.0e-9;

    inline bool nearlyEqual (double a, double b, double tolerance) noexcept
    {
        return std::abs (a - b) <= tolerance;
    }

    // A level that is not a number keeps the current one: storing NaN would make
    // the project unwritable.
    inline double clampedLevel (double requested, double current, double minimum, double maximum) noexcept
    {
        if (std::isnan (requested))
            return current;
        return std::clamp (requested, minimum, maximum);
    }
}
