#pragma once

// Where the instrument editor puts its bands, cards, knobs and rows, and the shapes its diagrams
// draw. Pure arithmetic, in integer pixels of the editor unless said otherwise.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zendrel
{

inline constexpr int instrumentEditorWidth = 1120;
inline constexpr int instrumentEditorHeight = 720;

struct InstrumentFrameLayout
{
    juce::Rectangle<int> header, outputMonitor, footer, content, keyboard;
    bool keyboardShown = false;
    float whiteKeyWidth = 0.0f;
};

// The keyboard shows from a height of 560.
InstrumentFrameLayout computeInstrumentFrameLayout (int width, int height);

// A knob placed at a point: its caption box, and its slider below the caption's 17 pixels.
struct KnobPlace
{
    juce::Rectangle<int> caption, slider;
};

KnobPlace placeKnob (juce::Rectangle<int> area);

struct SynthPageLayout
{
    enum Card { osc, filter, amp, lfo };
    std::array<juce::Rectangle<int>, 4> cards, diagrams;
    juce::Rectangle<int> waveformCombo, octaveCombo, lfoTargetCombo;
    int knobWidth = 0, knobHeight = 0;
    // In creation order: cutoff, resonance, attack, decay, sustain, release, LFO rate, LFO depth, level.
    std::array<juce::Rectangle<int>, 9> knobs;
};

// The four cards in a row from a content width of 840, in a 2 x 2 grid below.
SynthPageLayout computeSynthPageLayout (juce::Rectangle<int> content);

struct SamplerPageLayout
{
    juce::Rectangle<int> sourcePanel, sampleLabel, changeButton, waveform, infoStrip;
    juce::Rectangle<int> modeCombo, reverseToggle;
    int knobWidth = 0, knobHeight = 0;
    // START, END, TRANSPOSITION, NOTE RACINE, ATTAQUE, RELÂCHEMENT.
    std::array<juce::Rectangle<int>, 6> knobs;
};

SamplerPageLayout computeSamplerPageLayout (juce::Rectangle<int> content);

// The waveform display's wave area, for its own size: room above for the handle labels and below
// for the information line.
juce::Rectangle<int> waveformWaveArea (int width, int height);

// The captions of the region handles, each in a 48-pixel box above the wave: START's normally
// begins at its handle and END's ends at its own. When the two would meet, each turns to the
// outside of the region; at an edge of the display where it has no room, it stays inside and the
// other caption moves further out, so both stay whole and apart.
struct RegionCaptionBoxes
{
    juce::Rectangle<int> start, end;
    bool startLeftAligned = true, endLeftAligned = false;
};

RegionCaptionBoxes placeRegionCaptions (int startX, int endX, int startTextWidth, int endTextWidth, int displayWidth,
                                        int top);

//==============================================================================
// Diagram shapes, with the wave values from -1 to 1.

// One value of the oscillator preview at time t in cycles.
double oscillatorShape (int waveform, double t);

// The scope's value at phase c (0..1) of a cycle: the sampler's fixed blend, or the waveform.
double scopeShape (bool samplerPage, int waveform, double cycle);

// The filter curve's height as a fraction of the diagram, at position t along the 20 Hz–20 kHz
// axis (logarithmic): the passband at 0.5, rising to 0.5 + 0.32 × resonance at the cutoff.
double filterResponse (double cutoffHz, double resonance, double t);

// The envelope's corner points in the area: start, attack peak, decay end, release start, end.
std::array<juce::Point<float>, 5> envelopeCorners (juce::Rectangle<float> area, double attack, double decay, double sustain,
                                                    double release);

// The output monitor's bar: its fill width in pixels of 58 and its colour for a level in dB.
int outputBarWidth (double dB);
juce::Colour outputBarColour (double dB);

} // namespace zendrel
