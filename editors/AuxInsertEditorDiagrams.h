#pragma once

#include "editors/AuxEditorParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The teaching diagrams of the auxiliary editor, drawn from the settings alone (they illustrate,
// they are not computed from the audio): the train of echoes of the delay, the anatomy of the
// reverb and the modulated delay time of the chorus. The geometry is computed apart from the
// painting so that it can be checked by value; the noise is a closed formula, so a repaint
// never flickers.
namespace zendrel
{

// The delay time the diagram shows: the tempo's division when synchronised (at 120 BPM when
// the tempo is not usable, and not limited further), else the millisecond time within 10..2000.
double effectiveDelayMs (const AuxEditorParameters&) noexcept;

struct ReverbFamilyProfile
{
    double density = 0.72;   // number of early reflections and roughness of the tail
    double level = 0.78;     // raises the reflections
    double spread = 0.70;    // stretches their time span
    juce::String label;      // translated
};

ReverbFamilyProfile reverbFamilyProfile (int family);

// A fixed pseudo-random value in -1..1.
double diagramNoise (int k) noexcept;

// The plot of a diagram and its time axis: t seconds of a total lie at x + width × t / total.
struct DiagramPlot
{
    float x = 0, y = 0, width = 0, height = 0;
    double totalSeconds = 1.0;

    float timeToX (double seconds) const noexcept;
};

//==============================================================================
struct EchoMark
{
    int index = 1;             // 1 is the first echo
    double timeSeconds = 0.0;
    double amplitude = 1.0;
    float x = 0;
    float laneY = 0;
    float halfHeight = 0;
    bool rightLane = false;    // ping-pong: even echoes sound on the right
};

struct EchoTrainLayout
{
    DiagramPlot plot;
    float mid = 0;
    std::vector<EchoMark> echoes;   // at most 12
};

EchoTrainLayout computeEchoTrain (const AuxEditorParameters&, juce::Rectangle<int> diagramArea);

// "Croche 1/8 · 120 BPM  →  250 ms", or "Millisecondes  →  110 ms".
juce::String echoTrainCaption (const AuxEditorParameters&);

//==============================================================================
struct ReflectionMark
{
    double timeSeconds = 0.0;
    double amplitude = 0.0;
    float x = 0;
    float endY = 0;    // even reflections rise above the middle, odd ones fall below
};

struct ReverbAnatomyLayout
{
    DiagramPlot plot;
    float mid = 0;
    double firstArrivalSeconds = 0.0;   // pre-delay plus the room's first path
    double tailStartSeconds = 0.0;
    std::vector<ReflectionMark> reflections;   // 5..20
    std::vector<juce::Point<float>> tailUpper, tailLower, tailNoisy;   // 260 points each
};

ReverbAnatomyLayout computeReverbAnatomy (const AuxEditorParameters&, juce::Rectangle<int> diagramArea);

// "claire", "équilibrée" or "sombre" (translated) from the damping.
juce::String reverbToneWord (double dampingPercent);
// "ROOM · arrivée 25 ms · équilibrée".
juce::String reverbAnatomyCaption (const AuxEditorParameters&);

//==============================================================================
struct ChorusModulationLayout
{
    float centreY = 0;
    float amplitude = 0;   // pixels above and below the centre line
    std::vector<juce::Point<float>> left, right;   // 221 points each over 1.5 s
};

ChorusModulationLayout computeChorusModulation (const AuxEditorParameters&, juce::Rectangle<int> diagramArea);

//==============================================================================
void drawDiagramFrame (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title);
void drawTimeGrid (juce::Graphics&, const DiagramPlot&);

void drawEchoTrain (juce::Graphics&, juce::Rectangle<int> area, const AuxEditorParameters&);
void drawReverbAnatomy (juce::Graphics&, juce::Rectangle<int> area, const AuxEditorParameters&);
void drawChorusModulation (juce::Graphics&, juce::Rectangle<int> area, const AuxEditorParameters&);

} // namespace zendrel
