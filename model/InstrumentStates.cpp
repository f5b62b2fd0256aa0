/*
 * Range checks and tolerant equality for the synth and sampler settings. A state is invalid as
 * soon as one checked setting is out of range or not finite; nothing is clamped here. Choices and
 * integers are compared exactly and the continuous settings within a small tolerance, so a tiny
 * rounding error does not count as an edit. ProjectModel's setters rely on both: they turn down an
 * invalid state and report no change for an equal one.
 */
#include "model/InstrumentRecords.h"

#include <cmath>

namespace pedagogical
{

namespace
{
    constexpr double settingsTolerance = 1.0e-9;

    // Both ends are allowed, so a cutoff of exactly 20 or 20000 Hz passes.
    bool finiteWithin (double value, double minimum, double maximum)
    {
        return std::isfinite (value) && value >= minimum && value <= maximum;
    }

    // The tolerance is absolute, whatever the size of the values: 0.5 and 0.500001 differ. NaN
    // equals nothing, itself included.
    bool nearlyEqual (double a, double b)
    {
        return std::abs (a - b) <= settingsTolerance;
    }
}

bool SynthState::isValid() const
{
    return isValidWaveform (waveform)
        && octave >= -1 && octave <= 1
        && finiteWithin (cutoffHz, 20.0, 20000.0)
        && finiteWithin (resonance, 0.0, 1.0)
        && finiteWithin (attackSeconds, 0.001, 5.0)
        && finiteWithin (decaySeconds, 0.001, 5.0)
        && finiteWithin (sustainLevel, 0.0, 1.0)
        && finiteWithin (releaseSeconds, 0.01, 10.0)
        && isValidLfoTarget (lfoTarget)
        && finiteWithin (lfoRateHz, 0.1, 20.0)
        && finiteWithin (lfoDepth, 0.0, 1.0)
        && finiteWithin (masterLevelDb, -60.0, 0.0);
}

bool SynthState::operator== (const SynthState& other) const
{
    return waveform == other.waveform
        && octave == other.octave
        && lfoTarget == other.lfoTarget
        && nearlyEqual (cutoffHz, other.cutoffHz)
        && nearlyEqual (resonance, other.resonance)
        && nearlyEqual (attackSeconds, other.attackSeconds)
        && nearlyEqual (releaseSeconds, other.releaseSeconds)
        && nearlyEqual (masterLevelDb, other.masterLevelDb)
        && nearlyEqual (decaySeconds, other.decaySeconds)
        && nearlyEqual (sustainLevel, other.sustainLevel)
        && nearlyEqual (lfoRateHz, other.lfoRateHz)
        && nearlyEqual (lfoDepth, other.lfoDepth);
}

bool SamplerState::isValid() const
{
    // Two ratios in range are not enough: the end must also lie at least minimumWindow after the
    // start.
    return finiteWithin (startRatio, 0.0, 1.0)
        && finiteWithin (endRatio, 0.0, 1.0)
        && endRatio - startRatio >= minimumWindow
        && transposeSemitones >= -12 && transposeSemitones <= 12
        && isValidSamplerMode (mode)
        && finiteWithin (attackSeconds, 0.0, 1.0)
        && finiteWithin (releaseSeconds, 0.0, 2.0);
}

bool SamplerState::operator== (const SamplerState& other) const
{
    return transposeSemitones == other.transposeSemitones
        && mode == other.mode
        && reverse == other.reverse
        && nearlyEqual (startRatio, other.startRatio)
        && nearlyEqual (endRatio, other.endRatio)
        && nearlyEqual (attackSeconds, other.attackSeconds)
        && nearlyEqual (releaseSeconds, other.releaseSeconds);
}

} // namespace pedagogical
