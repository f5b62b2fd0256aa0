#pragma once

// The groovebox editor's arithmetic: voices, the ranges a pattern is held to, the volume and
// tempo texts, the controller's pad levels and knob pickup, and the layout. Free functions, so
// a test calls them without a window.

#include "editors/GrooveboxPadState.h"
#include "model/InstrumentRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace zendrel
{

inline constexpr int grooveboxEditorWidth = 1020;
inline constexpr int grooveboxEditorHeight = 548;

//==============================================================================
// Voices. Labels, variant names and level names are French; they are translated where shown.

// "KICK", "SNARE", "HH FERMÉ", "HH OUVERT", "CLAP", and "PERC" for any other index.
juce::String getGrooveboxVoiceLabel (int voice);

// The voice's sounds in variant order; any index other than 0..4 gives the percussion's.
juce::StringArray getGrooveboxVariantNames (int voice);

juce::Colour getGrooveboxVoiceColour (int voice);

// "désactivée", "faible", "moyenne", "forte" for levels 0..3.
juce::String getGrooveboxLevelName (int level);

// The step fill: the empty-step grey at level 0, else the voice colour at 38, 68 or 96 %.
juce::Colour grooveboxLevelColour (juce::Colour voiceColour, int level);

//==============================================================================
// Tempo 40..240 (120 when not finite), levels 0..3, volumes -60..+6 dB (0 when not finite),
// variants within the voice's sounds. The sync mode is kept as it is.
pedagogical::GrooveboxState sanitiseGrooveboxState (pedagogical::GrooveboxState state);

// Same sync mode, variants and levels; tempo and volumes within 1e-9.
bool grooveboxStatesEqual (const pedagogical::GrooveboxState& a, const pedagogical::GrooveboxState& b);

// "−∞ dB" at -59.99 and below; otherwise a sign for positive values, one decimal and " dB".
juce::String formatGrooveVolume (double volumeDb);

// Any "inf" or "∞" reads as -60; otherwise the digits, signs and separators of the text.
double parseGrooveVolume (const juce::String& text);

// The tempo box's text: the value rounded and " BPM".
juce::String formatGrooveTempo (double bpm);
double parseGrooveTempo (const juce::String& text);

// The nearest integer, a half going to the even neighbour (as controller values are matched).
int roundHalfToEven (double value);

// The level a pad hit gives from its velocity (1..127): soft below 0.34, medium below 0.67.
int grooveboxLevelFromVelocity (int velocity);

//==============================================================================
// A controller knob catches the on-screen volume before it moves it, so the sound never jumps.
struct GrooveboxKnobPickup
{
    int lastControllerValue = -1;
    std::optional<double> lastSetVolumeDb;
    bool pickedUp = false;
};

// The volume a controller value (0..127) gives: 0 is -60 dB, 127 is +6 dB.
double grooveboxVolumeFromControllerValue (int value);

// The controller value closest to a volume (halves to even).
int grooveboxControllerValueForVolume (double volumeDb);

// The volume a controller message sets, or nothing while the knob has not caught the current
// volume yet. The record remembers the knob's last value and whether it has caught up.
std::optional<double> applyGrooveboxKnobPickup (GrooveboxKnobPickup& pickup, double currentVolumeDb, int controllerValue);

//==============================================================================
struct GrooveboxLayout
{
    struct Row
    {
        juce::Rectangle<int> row, label, variant, volume;
        std::array<juce::Rectangle<int>, pedagogical::GrooveboxState::stepCount> steps;
    };

    juce::Rectangle<int> header, transportPanel, columnHeaders, legend;
    juce::Rectangle<int> syncCombo, tempoSlider, transportButton;
    std::array<Row, pedagogical::grooveboxVoiceCount> rows;
    juce::Rectangle<int> stepCells;   // the union of every row's step cells
    int rowHeight = 0;
};

GrooveboxLayout computeGrooveboxLayout (juce::Rectangle<int> bounds);

} // namespace zendrel
