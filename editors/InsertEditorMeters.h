#pragma once

#include <plugins/StandardInsertTelemetry.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The insert editor's input, output and gain-reduction meters: what the host reads from the
// running plugin, the ballistics the editor applies to it, and the drawing of both kinds of meter.
namespace zendrel
{

// One reading of the insert's plugin, as the host hands it to the editor. The default record
// is "no plugin": peaks at the -100 dB floor, no reduction, no channels.
struct InsertEditorTelemetry
{
    float inputPeakLeftDb = -100.0f;
    float inputPeakRightDb = -100.0f;
    float outputPeakLeftDb = -100.0f;
    float outputPeakRightDb = -100.0f;
    float gainReductionDb = 0.0f;
    int inputChannels = 0;
    int outputChannels = 0;
    int counter = 0;            // changes when the plugin publishes a new meter block
    bool pluginFound = false;
    bool pluginEnabled = false;
};

// A linear peak in dB with -100 dB as the floor (0 and below read as the floor).
float linearPeakToMeterDb (float peak) noexcept;

// The reading of a plugin that is found and switched on: its meter block in dB, the gain
// reduction and the counter as read, both channel counts set to the strip's (the block's own
// counts are not used). A disabled plugin reads as { pluginFound = true } and nothing more.
InsertEditorTelemetry makeInsertEditorTelemetry (const pedagogical::StandardInsertTelemetry& meters, int stripChannels) noexcept;

// What the meters show, updated once per processed editor tick.
struct InsertMeterState
{
    static constexpr int inputLeft = 0, inputRight = 1, outputLeft = 2, outputRight = 3;

    std::array<float, 4> shownPeaksDb { -100.0f, -100.0f, -100.0f, -100.0f };
    float shownGainReductionDb = 0.0f;
    int shownInputChannels = 0;
    int shownOutputChannels = 0;
    int lastTelemetryCounter = 0;
    int staleTicks = 0;          // readings in a row that repeated the counter
    bool pluginFound = false;
    bool pluginEnabled = false;

    // Peaks rise at once and fall 0.75 dB per tick; the reduction rises at once and recovers
    // 0.65 dB per tick; after more than three ticks without a new block the meters fall to rest.
    void update (const InsertEditorTelemetry&) noexcept;
};

// 0..1 of the bar, piecewise linear over the marks 0, 3, 6, 12, 24 and 48 dB.
float gainReductionToProportion (float gainReductionDb) noexcept;

// A titled level meter: scale, one bar (mono) or two, the unit; "INDISP." without a plugin,
// "BYPASS" while it is off.
void drawLevelMeter (juce::Graphics&, juce::Rectangle<int> area, float leftDb, float rightDb, int channels,
                     const juce::String& title, bool pluginFound, bool pluginEnabled);

// The gain-reduction bar growing downwards, its scale and its value.
void drawGainReductionMeter (juce::Graphics&, juce::Rectangle<int> area, float shownGainReductionDb, bool pluginFound,
                             bool pluginEnabled);

void drawGainReductionScale (juce::Graphics&, juce::Rectangle<int> labelArea, juce::Rectangle<int> barArea,
                             juce::Colour labelColour, juce::Colour lineColour);

} // namespace zendrel
