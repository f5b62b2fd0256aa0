#pragma once

#include <juce_core/juce_core.h>

namespace pedagogical
{

/** A fresh random version-4 UUID as 32 lower-case hexadecimal digits, without dashes. */
juce::String createRecordId();

/** As the output of a track or group: the master strip. */
inline constexpr const char* masterOutputId = "master";

/** As the MIDI input of an instrument track: every MIDI input. */
inline constexpr const char* allMidiInputsId = "all_midi_in";

} // namespace pedagogical
