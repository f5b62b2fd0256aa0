#pragma once

#include "model/Records.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zendrel
{

// The engine's virtual device that merges every MIDI input.
inline constexpr const char* allMidiInputsName = "All MIDI Ins";

//==============================================================================
// MIDI input of an instrument track. Every comparison is exact (case-sensitive).

// The track listens to every input: the id "all_midi_in", or no id with no name or the
// all-inputs device's name.
bool usesAllMidiInputs (const pedagogical::InstrumentTrack& track);
juce::String effectiveMidiInputId (const pedagogical::InstrumentTrack& track);
juce::String effectiveMidiInputName (const pedagogical::InstrumentTrack& track);

bool instrumentTracksShareMidiInput (const pedagogical::InstrumentTrack& a, const pedagogical::InstrumentTrack& b);

//==============================================================================
// Send levels run from -60 dB (off) to 0 dB; anything at or below -59.9 dB counts as off.

inline constexpr double sendOffThresholdDb = -59.9;
inline constexpr double sendMinimumDb = -60.0;

// "−∞" when off, else the level with one decimal in the interface's number format and " dB".
juce::String formatSendLevel (double dB);
// "MUTE", "SILENCE" or "ACTIF".
juce::String sendStateLabel (double dB, bool muted);
// "AUX n", then " — " and the auxiliary's name when it has one that says something more.
juce::String auxSendLabel (const std::vector<pedagogical::AuxTrack>& auxTracks, int auxIndex);

} // namespace zendrel
