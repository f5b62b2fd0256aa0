#pragma once

#include <array>

namespace pedagogical
{

/** The settings of a strip's equaliser and compressor inserts. Whether each insert runs
    is held by the strip itself, not here. */
struct StandardInsertParameters
{
    double eqLowGainDb = 0.0;
    double eqMidGainDb = 0.0;
    double eqMidFrequencyHz = 1000.0;
    double eqMidQ = 1.0;
    double eqHighGainDb = 0.0;
    double compressorThresholdDb = -18.0;
    double compressorRatio = 4.0;
    double compressorAttackMs = 10.0;
    double compressorReleaseMs = 100.0;
    double eqLowFrequencyHz = 100.0;
    double eqHighMidGainDb = 0.0;
    double eqHighMidFrequencyHz = 5000.0;
    double eqHighMidQ = 1.0;
    double eqHighFrequencyHz = 10000.0;
    bool eqHighPassEnabled = false;
    double eqHighPassFrequencyHz = 80.0;
    bool eqLowPassEnabled = false;
    double eqLowPassFrequencyHz = 18000.0;
    double eqInputGainDb = 0.0;
    double eqOutputGainDb = 0.0;
    double compressorInputGainDb = 0.0;
    double compressorOutputGainDb = 0.0;

    static constexpr int numNumericValues = 20;

    /** True when every double is finite; the two switches are not looked at. */
    bool isValid() const;

    /** Each double clamped into the range the plugins accept. NaN passes through, so test
        isValid() first. */
    static StandardInsertParameters sanitised (StandardInsertParameters parameters);

    /** Equal within 1e-9 per double, switches exactly. */
    bool operator== (const StandardInsertParameters& other) const;
    bool operator!= (const StandardInsertParameters& other) const     { return ! operator== (other); }

    /** The 20 doubles in declaration order, switches left out. */
    std::array<double, numNumericValues> numericValues() const;
};

} // namespace pedagogical
