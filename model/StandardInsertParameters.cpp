/*
 * Checks, limits and compares the equaliser and compressor settings of a strip. numericValues()
 * flattens the doubles into one array, which isValid() scans and operator== walks pair by pair, so
 * both see a double only when it is listed there. sanitised() instead names each field with its
 * own range and changes the copy it was given.
 */
#include "model/StandardInsertParameters.h"

#include <cmath>

namespace pedagogical
{

namespace
{
    // Absolute, and the same for decibels, hertz, milliseconds and ratios: 1000.0 and
    // 1000.0000000005 count as equal.
    constexpr double settingsTolerance = 1.0e-9;

    // Plain comparisons, so that a NaN is left as it is.
    double clampInto (double value, double minimum, double maximum)
    {
        // An infinity does compare, so it ends on a limit: a low gain of plus infinity becomes 20.
        if (value < minimum)
            return minimum;

        if (value > maximum)
            return maximum;

        return value;
    }
}

bool StandardInsertParameters::isValid() const
{
    for (auto value : numericValues())
        if (! std::isfinite (value))
            return false;

    return true;
}

StandardInsertParameters StandardInsertParameters::sanitised (StandardInsertParameters p)
{
    p.eqLowGainDb            = clampInto (p.eqLowGainDb, -20.0, 20.0);
    p.eqMidGainDb            = clampInto (p.eqMidGainDb, -20.0, 20.0);
    p.eqMidFrequencyHz       = clampInto (p.eqMidFrequencyHz, 100.0, 8000.0);
    p.eqMidQ                 = clampInto (p.eqMidQ, 0.1, 4.0);
    p.eqHighGainDb           = clampInto (p.eqHighGainDb, -20.0, 20.0);
    p.compressorThresholdDb  = clampInto (p.compressorThresholdDb, -40.0, 0.0);
    p.compressorRatio        = clampInto (p.compressorRatio, 1.1, 20.0);
    p.compressorAttackMs     = clampInto (p.compressorAttackMs, 0.3, 200.0);
    p.compressorReleaseMs    = clampInto (p.compressorReleaseMs, 10.0, 300.0);
    p.eqLowFrequencyHz       = clampInto (p.eqLowFrequencyHz, 20.0, 500.0);
    p.eqHighMidGainDb        = clampInto (p.eqHighMidGainDb, -20.0, 20.0);
    // Bands are limited one by one, not against each other: a mid frequency of 8000 may stand
    // above a high-mid frequency of 400.
    p.eqHighMidFrequencyHz   = clampInto (p.eqHighMidFrequencyHz, 400.0, 12000.0);
    p.eqHighMidQ             = clampInto (p.eqHighMidQ, 0.1, 4.0);
    p.eqHighFrequencyHz      = clampInto (p.eqHighFrequencyHz, 1000.0, 20000.0);
    p.eqHighPassFrequencyHz  = clampInto (p.eqHighPassFrequencyHz, 20.0, 2000.0);
    p.eqLowPassFrequencyHz   = clampInto (p.eqLowPassFrequencyHz, 1000.0, 20000.0);
    p.eqInputGainDb          = clampInto (p.eqInputGainDb, -24.0, 24.0);
    p.eqOutputGainDb         = clampInto (p.eqOutputGainDb, -24.0, 24.0);
    p.compressorInputGainDb  = clampInto (p.compressorInputGainDb, -24.0, 24.0);
    p.compressorOutputGainDb = clampInto (p.compressorOutputGainDb, -24.0, 24.0);
    return p;
}

bool StandardInsertParameters::operator== (const StandardInsertParameters& other) const
{
    if (eqHighPassEnabled != other.eqHighPassEnabled || eqLowPassEnabled != other.eqLowPassEnabled)
        return false;

    const auto mine = numericValues();
    const auto theirs = other.numericValues();

    // The test is a negated <= because a NaN fails every such comparison: settings holding one are
    // unequal to all others, even to themselves.
    for (size_t i = 0; i < mine.size(); ++i)
        if (! (std::abs (mine[i] - theirs[i]) <= settingsTolerance))
            return false;

    return true;
}

std::array<double, StandardInsertParameters::numNumericValues> StandardInsertParameters::numericValues() const
{
    // The array size is fixed by numNumericValues: one entry too many does not compile, while one
    // too few leaves a zero at the end.
    return { eqLowGainDb, eqMidGainDb, eqMidFrequencyHz, eqMidQ, eqHighGainDb,
             compressorThresholdDb, compressorRatio, compressorAttackMs, compressorReleaseMs,
             eqLowFrequencyHz, eqHighMidGainDb, eqHighMidFrequencyHz, eqHighMidQ, eqHighFrequencyHz,
             eqHighPassFrequencyHz, eqLowPassFrequencyHz,
             eqInputGainDb, eqOutputGainDb, compressorInputGainDb, compressorOutputGainDb };
}

} // namespace pedagogical
