/*
 * Computes the equaliser's frequency response and the compressor's static curve from a strip's
 * settings. Each path first copies the settings into the plugin's own parameter type and passes
 * them through sanitiseParameters, so later steps work on limited values. The equaliser is then
 * split in two: designEqualiserResponse builds the stages once, and evaluateEqualiserResponse
 * reads that design at a frequency. The compressor needs no design step and is computed point by
 * point. Nothing is kept between calls.
 */
#include "editors/InsertResponse.h"

#include <cmath>

namespace zendrel
{

using pedagogical::EqualiserStage;
using pedagogical::StandardCompressorPlugin;
using pedagogical::StandardEqualiserPlugin;

StandardEqualiserPlugin::Parameters makeEqualiserParameters (const pedagogical::StandardInsertParameters& s) noexcept
{
    StandardEqualiserPlugin::Parameters p;
    p.inputGainDb = (float) s.eqInputGainDb;
    p.highPassEnabled = s.eqHighPassEnabled;
    p.highPassFrequencyHz = (float) s.eqHighPassFrequencyHz;
    p.lowGainDb = (float) s.eqLowGainDb;
    p.lowFrequencyHz = (float) s.eqLowFrequencyHz;
    p.midGainDb = (float) s.eqMidGainDb;
    p.midFrequencyHz = (float) s.eqMidFrequencyHz;
    p.midQ = (float) s.eqMidQ;
    p.highMidGainDb = (float) s.eqHighMidGainDb;
    p.highMidFrequencyHz = (float) s.eqHighMidFrequencyHz;
    p.highMidQ = (float) s.eqHighMidQ;
    p.highGainDb = (float) s.eqHighGainDb;
    p.highFrequencyHz = (float) s.eqHighFrequencyHz;
    p.lowPassEnabled = s.eqLowPassEnabled;
    p.lowPassFrequencyHz = (float) s.eqLowPassFrequencyHz;
    p.outputGainDb = (float) s.eqOutputGainDb;
    return p;
}

StandardCompressorPlugin::Parameters makeCompressorParameters (const pedagogical::StandardInsertParameters& s) noexcept
{
    StandardCompressorPlugin::Parameters p;
    p.inputGainDb = (float) s.compressorInputGainDb;
    p.thresholdDb = (float) s.compressorThresholdDb;
    p.ratio = (float) s.compressorRatio;
    p.attackMs = (float) s.compressorAttackMs;
    p.releaseMs = (float) s.compressorReleaseMs;
    p.outputGainDb = (float) s.compressorOutputGainDb;
    return p;
}

double usableResponseSampleRate (double sampleRate) noexcept
{
    // The finite test comes first, so NaN and infinity also take the fallback; exactly 1000 is
    // kept and 999 is replaced.
    return std::isfinite (sampleRate) && sampleRate >= 1000.0 ? sampleRate : 44100.0;
}

double biquadMagnitudeDb (const juce::IIRCoefficients& k, double frequencyHz, double sampleRate) noexcept
{
    // The five coefficients are already divided by a0, which is why the denominator below starts
    // with a plain 1.
    const double b0 = k.coefficients[0], b1 = k.coefficients[1], b2 = k.coefficients[2];
    const double a1 = k.coefficients[3], a2 = k.coefficients[4];

    const double w = 6.283185307179586 * frequencyHz / sampleRate;
    const double c = std::cos (w), s = std::sin (w);
    // The double angle comes from the first sine and cosine: cos 2w here, and sin 2w as 2 s c in
    // the two sums below.
    const double c2 = c * c - s * s;

    const double denominator = std::hypot (1.0 + a1 * c + a2 * c2, -a1 * s - 2.0 * a2 * s * c);
    // A pole on the unit circle or an unusable coefficient gives the -240 dB floor instead of a
    // division by almost nothing.
    if (! std::isfinite (denominator) || denominator <= 2.220446049250313e-16)
        return 20.0 * std::log10 (1.0e-12);

    const double numerator = std::hypot (b0 + b1 * c + b2 * c2, -b1 * s - 2.0 * b2 * s * c);
    return 20.0 * std::log10 (std::max (numerator / denominator, 1.0e-12));
}

EqualiserDesign designEqualiserResponse (const pedagogical::StandardInsertParameters& parameters, double sampleRate) noexcept
{
    EqualiserDesign design;
    // The corrected rate is stored with the stages, because evaluation must use the very rate they
    // were designed for.
    design.sampleRate = usableResponseSampleRate (sampleRate);

    const auto settings = pedagogical::sanitiseParameters (makeEqualiserParameters (parameters));
    design.stages = pedagogical::designEqualiserStages (settings, design.sampleRate);
    design.highPassEnabled = settings.highPassEnabled;
    design.lowPassEnabled = settings.lowPassEnabled;
    design.inputGainDb = settings.inputGainDb;
    design.outputGainDb = settings.outputGainDb;
    return design;
}

EqualiserResponse evaluateEqualiserResponse (const EqualiserDesign& design, double frequencyHz) noexcept
{
    const double f = pedagogical::limitFrequencyToSampleRate (std::isfinite (frequencyHz) ? frequencyHz : 1000.0,
                                                              design.sampleRate);
    // The enum value is the index into the stages, so their order must stay that of
    // EqualiserStage.
    const auto stage = [&] (EqualiserStage s) {
        return biquadMagnitudeDb (design.stages[(size_t) s], f, design.sampleRate);
    };

    EqualiserResponse r;
    r.inputGainDb = design.inputGainDb;
    r.outputGainDb = design.outputGainDb;

    // A pass filter that is off is not evaluated; its field keeps the default 0 dB and leaves the
    // sum unchanged.
    if (design.highPassEnabled)
        r.highPassDb = stage (EqualiserStage::highPass);

    r.lowShelfDb = stage (EqualiserStage::lowShelf);
    r.lowMidDb = stage (EqualiserStage::midPeak);
    r.highMidDb = stage (EqualiserStage::highMidPeak);
    r.highShelfDb = stage (EqualiserStage::highShelf);

    if (design.lowPassEnabled)
        r.lowPassDb = stage (EqualiserStage::lowPass);

    // The stages are in series, so their gains multiply and their decibels add. A shelf at +6 and
    // a bell at -2 give 4 dB of filters; with +3 in and -1 out the total is 6 dB.
    r.filtersDb = r.highPassDb + r.lowShelfDb + r.lowMidDb + r.highMidDb + r.highShelfDb + r.lowPassDb;
    r.totalDb = r.filtersDb + r.inputGainDb + r.outputGainDb;
    return r;
}

EqualiserResponse computeEqualiserResponse (const pedagogical::StandardInsertParameters& parameters, double frequencyHz,
                                            double sampleRate) noexcept
{
    // The stages are designed again on each call, so a loop over frequencies should hold one
    // design instead.
    return evaluateEqualiserResponse (designEqualiserResponse (parameters, sampleRate), frequencyHz);
}

CompressorCurvePoint computeCompressorCurvePoint (const pedagogical::StandardInsertParameters& parameters, double inputDb) noexcept
{
    const auto settings = pedagogical::sanitiseParameters (makeCompressorParameters (parameters));

    CompressorCurvePoint point;
    // Each level builds on the one before. An input of -10 dB with +2 dB of input gain arrives at
    // -8; 9 dB of reduction brings it to -17, and +3 dB of output gain to -14.
    point.levelAfterInputDb = (std::isfinite (inputDb) ? inputDb : -160.0) + settings.inputGainDb;
    point.gainReductionDb = pedagogical::compressorGainReductionDb ((float) point.levelAfterInputDb, settings.thresholdDb,
                                                                    settings.ratio);
    point.levelAfterCompressionDb = point.levelAfterInputDb - point.gainReductionDb;
    point.outputLevelDb = point.levelAfterCompressionDb + settings.outputGainDb;
    return point;
}

double compressorGainReductionAt (const pedagogical::StandardInsertParameters& parameters, double inputDb) noexcept
{
    return computeCompressorCurvePoint (parameters, inputDb).gainReductionDb;
}

} // namespace zendrel
