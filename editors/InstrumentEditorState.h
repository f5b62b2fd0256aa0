#pragma once

// The values the instrument editor and its host exchange, the ranges the editor holds them to,
// and the texts its knobs show and read. Free functions, so a test calls them without a window.

#include "model/InstrumentRecords.h"

#include <juce_core/juce_core.h>

namespace zendrel
{

// The synthesiser or sampler settings of an instrument track as its editor edits them.
struct InstrumentEditorState
{
    int isSampler = 0;   // 1: the track plays the sampler; 0: the synthesiser
    juce::String trackName;
    pedagogical::SynthState synth;
    juce::File samplerSource;
    int samplerRootNote = 60;
    pedagogical::SamplerState sampler;
};

// What the editor's meters and waveform show of the running instrument.
struct InstrumentEditorTelemetry
{
    double peakLeftDb = -60.0;
    double peakRightDb = -60.0;
    double samplerPosition = -1.0;   // fraction of the sample, -1 when nothing plays
};

// The state for an instrument track: its kind, name, both settings blocks, sample and root note.
InstrumentEditorState makeInstrumentEditorState (const pedagogical::InstrumentTrack& track);

// Enumerations outside their sets and non-finite values replaced, every field clamped, the
// sampler region ordered and at least 0.01 wide.
InstrumentEditorState sanitiseInstrumentEditorState (InstrumentEditorState state);

// Integers and flags equal, the same name and file, doubles within 1e-9.
bool instrumentEditorStatesEqual (const InstrumentEditorState& a, const InstrumentEditorState& b);

// Peaks limited to -100..0 dB (-60 when not finite), position to -1..1 (-1 when not finite).
InstrumentEditorTelemetry sanitiseInstrumentEditorTelemetry (InstrumentEditorTelemetry telemetry);

//==============================================================================
// Knob value texts, with the decimal comma in French.
namespace InstrumentValueText
{
juce::String frequency (double hz);           // 440 Hz, 1,50 kHz, 12,0 kHz
juce::String time (double seconds);           // 5,0 ms, 250 ms, 1,50 s
juce::String percentage (double fraction);    // 5,0 %, 70 %
juce::String level (double dB);               // −∞ dB, -6,0 dB, +1,5 dB
juce::String semitones (double value);        // +1 demi-ton, -5 demi-tons
juce::String noteName (double value);         // C3 (60)
juce::String resonance (double value);        // 0.15 shows as 3,0
juce::String lfoRate (double hz);             // 5,00 Hz
} // namespace InstrumentValueText

// Typed knob texts. The number may use a comma; a unit that the knob shows is honoured, so the
// text a knob displays reads back as its value ("1,5 kHz", "250 ms", "70 %").
namespace InstrumentTextValue
{
double number (const juce::String& text);     // the leading number, 0 when none
double frequency (const juce::String& text);
double time (const juce::String& text);
double percentage (const juce::String& text);
double resonance (const juce::String& text);
double level (const juce::String& text);      // "inf" or "∞" reads as -60 dB
// "C3 (60)" and "60" read 60; a note name alone ("F#4") reads its number.
double noteName (const juce::String& text);
} // namespace InstrumentTextValue

// The waveform's information line: the last auditioned note, the speed at which it plays the
// sample, and (with a sample of that many seconds) how long the region then lasts.
juce::String samplerInformationLine (const InstrumentEditorState& state, int lastNote, double sampleSeconds);

// The knob a controller number drives on the shown page in the editor's fixed mapping, or the
// empty text. The encoder (114, 28) and the reverse buttons (115, 118) are not knobs.
juce::String instrumentControllerTarget (int controllerNumber, bool samplerPage);

} // namespace zendrel
