#pragma once

#include "editors/InsertEditorComponent.h"

#include <utility>
#include <vector>

// Where the insert editor's controls, meters and drawings sit. The equaliser is 980 × 580
// pixels, the compressor 720 × 580; only the on/off switch follows the width.
namespace zendrel
{

struct InsertEditorLayout
{
    juce::Rectangle<int> effectEnabledSwitch;
    juce::Rectangle<int> highPassSwitch, lowPassSwitch;     // empty for the compressor
    std::vector<std::pair<InsertEditorComponent::ControlId, juce::Rectangle<int>>> knobCells;
    juce::Rectangle<int> inputMeter, outputMeter, gainReductionMeter;
    juce::Rectangle<int> equaliserResponse, compressorCurve, envelope;
};

InsertEditorLayout makeInsertEditorLayout (bool isEqualiser, int width);

struct InsertSectionPanel
{
    juce::Rectangle<int> area;
    juce::String title;     // translated
    juce::Colour accent;
};

std::vector<InsertSectionPanel> insertSectionPanels (bool isEqualiser);

// A rounded panel with a tint of its accent, an accent bar and a centred title.
void drawSectionPanel (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent);

} // namespace zendrel
