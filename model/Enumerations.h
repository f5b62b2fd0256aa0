#pragma once

#include <juce_core/juce_core.h>

namespace pedagogical
{

// The model stores each enumeration as an int and the document writes it as its text name.

enum class Waveform : int { sine = 0, triangle = 1, saw = 2, square = 3 };
enum class LfoTarget : int { pitch = 0, filter = 1, amplitude = 2 };
enum class SamplerMode : int { oneShot = 0, gate = 1, loop = 2 };
enum class AuxEffect : int { none = 0, delay = 1, reverb = 2, chorus = 3 };
enum class DelayTimingMode : int { synchronised = 0, milliseconds = 1 };
enum class DelayNoteDivision : int { quarter = 0, eighth = 1, dottedEighth = 2, eighthTriplet = 3, sixteenth = 4 };
enum class ReverbFamily : int { room = 0, hall = 1, plate = 2, chamber = 3 };
enum class GrooveboxSyncMode : int { project = 0, standalone = 1 };
enum class GrooveboxVoice : int { kick = 0, snare = 1, closedHiHat = 2, openHiHat = 3, clap = 4, percussion = 5 };

/** The int an enumerator is stored as. */
template <typename Enumeration>
constexpr int toInt (Enumeration value) noexcept    { return static_cast<int> (value); }

// Name functions give the empty text outside the enumeration; validity functions are true
// only for the listed values; the "FromName" functions give -1 for an unknown name
// (exact, case-sensitive comparison).

const char* waveformName (int value);
bool isValidWaveform (int value);
int waveformFromName (const juce::String& name);

const char* lfoTargetName (int value);
bool isValidLfoTarget (int value);
int lfoTargetFromName (const juce::String& name);

const char* samplerModeName (int value);
bool isValidSamplerMode (int value);
int samplerModeFromName (const juce::String& name);

const char* auxEffectName (int value);
bool isValidAuxEffect (int value);
int auxEffectFromName (const juce::String& name);

const char* delayTimingModeName (int value);
bool isValidDelayTimingMode (int value);
int delayTimingModeFromName (const juce::String& name);

const char* delayNoteDivisionName (int value);
bool isValidDelayNoteDivision (int value);
int delayNoteDivisionFromName (const juce::String& name);

const char* reverbFamilyName (int value);
bool isValidReverbFamily (int value);
int reverbFamilyFromName (const juce::String& name);

const char* grooveboxSyncModeName (int value);
bool isValidGrooveboxSyncMode (int value);
int grooveboxSyncModeFromName (const juce::String& name);

constexpr int grooveboxVoiceCount = 6;

/** The voice's text name for 0 to 5, the empty text otherwise. */
const char* grooveboxVoiceName (int voiceIndex);

/** The index itself for 0 to 5, -1 otherwise. */
int grooveboxVoiceFromIndex (int index);

/** How many sound variants a voice has: 2 for the clap, 3 for the others, 0 outside 0 to 5. */
int grooveboxVariantCount (int voiceIndex);

// Instrument types of an instrument track: the three built-in instruments, or "external"
// for a track that drives an external MIDI output.
inline constexpr const char* synthInstrumentType = "synth";
inline constexpr const char* samplerInstrumentType = "sampler";
inline constexpr const char* grooveboxInstrumentType = "groovebox";
inline constexpr const char* externalInstrumentType = "external";

/** True for "synth", "sampler" and "groovebox" exactly. */
bool isBuiltInInstrumentType (const juce::String& instrumentType);

} // namespace pedagogical
