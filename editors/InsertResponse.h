#pragma once

#include "model/StandardInsertParameters.h"

#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>

#include <array>

// What a strip's equaliser and compressor do to a signal, computed from their settings with the
// plugins' own design functions, so that a drawing shows exactly the filters and the gain
// computer that are heard. Pure functions: whatever a record holds (NaN, values out of range),
// they give finite answers.
namespace zendrel
{

// The strip's settings as the plugins take them (every double narrowed to float, unclamped:
// the plugins clamp what they receive).
pedagogical::StandardEqualiserPlugin::Parameters makeEqualiserParameters (const pedagogical::StandardInsertParameters&) noexcept;
pedagogical::StandardCompressorPlugin::Parameters makeCompressorParameters (const pedagogical::StandardInsertParameters&) noexcept;

// 44100 Hz in place of a rate that is not finite or below 1000 Hz.
double usableResponseSampleRate (double sampleRate) noexcept;

// Every stage's contribution at one frequency, in dB.
struct EqualiserResponse
{
    double highPassDb = 0.0;    // 0 while the high-pass is off
    double lowShelfDb = 0.0;
    double lowMidDb = 0.0;
    double highMidDb = 0.0;
    double highShelfDb = 0.0;
    double lowPassDb = 0.0;     // 0 while the low-pass is off
    double inputGainDb = 0.0;
    double outputGainDb = 0.0;
    double filtersDb = 0.0;     // the six stages, levels excluded
    double totalDb = 0.0;       // filters and both levels
};

// The six stages designed once, for evaluating many frequencies (a drawing designs once per paint).
struct EqualiserDesign
{
    std::array<juce::IIRCoefficients, pedagogical::numEqualiserStages> stages;
    bool highPassEnabled = false;
    bool lowPassEnabled = false;
    double inputGainDb = 0.0;
    double outputGainDb = 0.0;
    double sampleRate = 44100.0;
};

EqualiserDesign designEqualiserResponse (const pedagogical::StandardInsertParameters&, double sampleRate) noexcept;
EqualiserResponse evaluateEqualiserResponse (const EqualiserDesign&, double frequencyHz) noexcept;

// A frequency that is not finite is read as 1000 Hz; every frequency is kept between 10 Hz and
// what the sample rate can carry.
EqualiserResponse computeEqualiserResponse (const pedagogical::StandardInsertParameters&, double frequencyHz,
                                            double sampleRate) noexcept;

// The magnitude of one second-order section on the unit circle, never below -240 dB.
double biquadMagnitudeDb (const juce::IIRCoefficients&, double frequencyHz, double sampleRate) noexcept;

// One point of the compressor's static curve, in dB.
struct CompressorCurvePoint
{
    double levelAfterInputDb = 0.0;
    double gainReductionDb = 0.0;
    double levelAfterCompressionDb = 0.0;
    double outputLevelDb = 0.0;
};

// An input level that is not finite is read as -160 dB.
CompressorCurvePoint computeCompressorCurvePoint (const pedagogical::StandardInsertParameters&, double inputDb) noexcept;
double compressorGainReductionAt (const pedagogical::StandardInsertParameters&, double inputDb) noexcept;

} // namespace zendrel
