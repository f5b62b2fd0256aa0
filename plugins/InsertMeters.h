#pragma once

#include "StandardInsertTelemetry.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace pedagogical
{

namespace insertmeters
{

// Ballistics of the insert meters: peaks fall 60 dB in 0.6 s, gain reduction 30 dB per second.
inline float peakFallFactor (double seconds) noexcept
{
    return (float) std::pow (0.001, seconds / 0.6);
}

inline float heldGainReductionAfterBlock (float held, float blockGainReductionDb, double seconds) noexcept
{
    return std::max (held - (float) (30.0 * seconds), blockGainReductionDb);
}

// Raises a block peak; a sample that is not finite says nothing about the level and would
// otherwise hold the meter at infinity.
inline void raisePeak (float& peak, float sample) noexcept
{
    const float magnitude = std::abs (sample);
    if (magnitude > peak && std::isfinite (magnitude))
        peak = magnitude;
}

} // namespace insertmeters

// The held peaks of an insert's input and output, left and right.
struct InsertPeakMeters
{
    std::array<float, 2> heldInput {};
    std::array<float, 2> heldOutput {};

    void update (const std::array<float, 2>& blockInput, const std::array<float, 2>& blockOutput, double seconds) noexcept
    {
        const float fall = insertmeters::peakFallFactor (seconds);
        for (size_t c = 0; c < 2; ++c)
        {
            heldInput[c] = std::max (heldInput[c] * fall, blockInput[c]);
            heldOutput[c] = std::max (heldOutput[c] * fall, blockOutput[c]);
        }
    }

    void clear() noexcept
    {
        heldInput = {};
        heldOutput = {};
    }

    StandardInsertTelemetry snapshot (float gainReductionDb, int numChannels) const noexcept
    {
        StandardInsertTelemetry t;
        t.inputPeakLeft = heldInput[0];
        t.inputPeakRight = heldInput[1];
        t.outputPeakLeft = heldOutput[0];
        t.outputPeakRight = heldOutput[1];
        t.gainReductionDb = gainReductionDb;
        t.inputChannels = numChannels;
        t.outputChannels = numChannels;
        return t;
    }
};

} // namespace pedagogical
