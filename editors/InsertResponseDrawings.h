#pragma once

#include "model/StandardInsertParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The insert editor's teaching drawings, computed from the settings (not measured from the
// audio): the equaliser's frequency response per stage and in total, the compressor's static
// curve and the gain reduction a short burst would cause over time. Each does nothing in an
// empty area.
namespace zendrel
{

// The frame of one drawing: panel, accent bar and title.
void drawGraphPanel (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent);

// Strokes the path in 4-pixel dashes.
void strokeDashedPath (juce::Graphics&, const juce::Path&, juce::Colour, float thickness);

//==============================================================================
// Where the equaliser's curves lie: 20 Hz to 20 kHz logarithmic across the plot, -24 dB at its
// bottom and +24 dB at its top.
struct EqualiserResponsePlot
{
    float x = 0, y = 0, width = 0, height = 0;

    float xForFrequency (double frequencyHz) const noexcept;
    float yForDb (double dB) const noexcept;    // values limited to ±24 dB, NaN read as 0
};

EqualiserResponsePlot makeEqualiserResponsePlot (juce::Rectangle<int> area) noexcept;

// The points of the curves, one every two plot columns and at the right edge: the six stages
// in signal order (high-pass, LF, LMF, HMF, HF, low-pass) and their sum.
struct EqualiserResponseCurves
{
    std::array<std::vector<juce::Point<float>>, 6> stages;
    std::vector<juce::Point<float>> total;
    std::vector<double> frequencies;    // of each point
};

EqualiserResponseCurves computeEqualiserResponseCurves (const pedagogical::StandardInsertParameters&, double sampleRate,
                                                        const EqualiserResponsePlot&);

// A shelf or bell counts as active from a gain of 0.0005 dB; a cut filter while switched on.
std::array<bool, 6> activeEqualiserStages (const pedagogical::StandardInsertParameters&) noexcept;

void drawEqualiserResponse (juce::Graphics&, juce::Rectangle<int> area, const pedagogical::StandardInsertParameters&,
                            double sampleRate);

//==============================================================================
// The burst of the time-response drawing: present from 0.18 s to 0.58 s of a 1.2 s plot, 12 dB
// above the threshold. The reduction it would cause at once (the dashed ideal) and, through a
// detector with the attack and release times, sampled at numSteps + 1 points over 1.2 s.
double idealBurstGainReduction (const pedagogical::StandardInsertParameters&) noexcept;
std::vector<double> theoreticalBurstGainReduction (const pedagogical::StandardInsertParameters&, int numSteps);

void drawCompressorCurve (juce::Graphics&, juce::Rectangle<int> area, const pedagogical::StandardInsertParameters&);
void drawEnvelopeResponse (juce::Graphics&, juce::Rectangle<int> area, const pedagogical::StandardInsertParameters&);

} // namespace zendrel
