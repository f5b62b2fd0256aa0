/*
 * Translates between integer enumeration values and their text names, and checks that a value is
 * in range. Each enumeration has one table in which the position of a name is its value, and three
 * small templates do the work for all of them. Unknown input is reported rather than corrected: a
 * value out of range gives an empty name, and an unknown name gives -1. The groovebox functions
 * add the number of variants per voice.
 */
#include "model/Enumerations.h"

#include <array>

namespace pedagogical
{

namespace
{
    // The order of the names is part of their meaning: "saw" is waveform 2 because it stands
    // third. Inserting or reordering entries changes the value of the names after them, so the
    // tables have to stay in step with the enumerations.
    constexpr std::array waveformNames          { "sine", "triangle", "saw", "square" };
    constexpr std::array lfoTargetNames         { "pitch", "filter", "amplitude" };
    constexpr std::array samplerModeNames       { "oneShot", "gate", "loop" };
    constexpr std::array auxEffectNames         { "none", "delay", "reverb", "chorus" };
    constexpr std::array delayTimingModeNames   { "synchronised", "milliseconds" };
    constexpr std::array delayNoteDivisionNames { "quarter", "eighth", "dottedEighth", "eighthTriplet", "sixteenth" };
    constexpr std::array reverbFamilyNames      { "room", "hall", "plate", "chamber" };
    constexpr std::array grooveboxSyncModeNames { "project", "standalone" };
    constexpr std::array grooveboxVoiceNames    { "kick", "snare", "closedHiHat", "openHiHat", "clap", "percussion" };

    // Stops the build when a voice is added on one side only. It compares the counts, not the
    // order.
    static_assert (grooveboxVoiceNames.size() == grooveboxVoiceCount);

    // The array is passed only so that its length N can be deduced; its contents are not read.
    template <size_t N>
    constexpr bool isIndexOf (const std::array<const char*, N>&, int value)
    {
        return value >= 0 && value < static_cast<int> (N);
    }

    template <size_t N>
    const char* nameIn (const std::array<const char*, N>& names, int value)
    {
        // The range test comes first, because a negative value cast to size_t would become a huge
        // index.
        return isIndexOf (names, value) ? names[static_cast<size_t> (value)] : "";
    }

    // The comparison is exact and includes case, so "Saw" gives -1 while "saw" gives 2.
    template <size_t N>
    int indexOfName (const std::array<const char*, N>& names, const juce::String& name)
    {
        for (size_t i = 0; i < N; ++i)
            if (name == names[i])
                return static_cast<int> (i);

        return -1;
    }
}

const char* waveformName (int value)                          { return nameIn (waveformNames, value); }
bool isValidWaveform (int value)                              { return isIndexOf (waveformNames, value); }
int waveformFromName (const juce::String& name)               { return indexOfName (waveformNames, name); }

const char* lfoTargetName (int value)                         { return nameIn (lfoTargetNames, value); }
bool isValidLfoTarget (int value)                             { return isIndexOf (lfoTargetNames, value); }
int lfoTargetFromName (const juce::String& name)              { return indexOfName (lfoTargetNames, name); }

const char* samplerModeName (int value)                       { return nameIn (samplerModeNames, value); }
bool isValidSamplerMode (int value)                           { return isIndexOf (samplerModeNames, value); }
int samplerModeFromName (const juce::String& name)            { return indexOfName (samplerModeNames, name); }

const char* auxEffectName (int value)                         { return nameIn (auxEffectNames, value); }
// "none" is an entry of its own at position 0, so it counts as a valid effect.
bool isValidAuxEffect (int value)                             { return isIndexOf (auxEffectNames, value); }
int auxEffectFromName (const juce::String& name)              { return indexOfName (auxEffectNames, name); }

const char* delayTimingModeName (int value)                   { return nameIn (delayTimingModeNames, value); }
bool isValidDelayTimingMode (int value)                       { return isIndexOf (delayTimingModeNames, value); }
int delayTimingModeFromName (const juce::String& name)        { return indexOfName (delayTimingModeNames, name); }

const char* delayNoteDivisionName (int value)                 { return nameIn (delayNoteDivisionNames, value); }
bool isValidDelayNoteDivision (int value)                     { return isIndexOf (delayNoteDivisionNames, value); }
int delayNoteDivisionFromName (const juce::String& name)      { return indexOfName (delayNoteDivisionNames, name); }

const char* reverbFamilyName (int value)                      { return nameIn (reverbFamilyNames, value); }
bool isValidReverbFamily (int value)                          { return isIndexOf (reverbFamilyNames, value); }
int reverbFamilyFromName (const juce::String& name)           { return indexOfName (reverbFamilyNames, name); }

const char* grooveboxSyncModeName (int value)                 { return nameIn (grooveboxSyncModeNames, value); }
bool isValidGrooveboxSyncMode (int value)                     { return isIndexOf (grooveboxSyncModeNames, value); }
int grooveboxSyncModeFromName (const juce::String& name)      { return indexOfName (grooveboxSyncModeNames, name); }

const char* grooveboxVoiceName (int voiceIndex)               { return nameIn (grooveboxVoiceNames, voiceIndex); }

int grooveboxVoiceFromIndex (int index)
{
    // Returns a usable index unchanged and turns anything else into -1: 5 stays 5, while 6 becomes
    // -1.
    return isIndexOf (grooveboxVoiceNames, index) ? index : -1;
}

int grooveboxVariantCount (int voiceIndex)
{
    if (! isIndexOf (grooveboxVoiceNames, voiceIndex))
        return 0;

    // The clap has two variants and the other five voices have three. An index outside the table
    // has already returned 0, so a loop over its variants does not run.
    return voiceIndex == toInt (GrooveboxVoice::clap) ? 2 : 3;
}

bool isBuiltInInstrumentType (const juce::String& instrumentType)
{
    // The type must match one of the three constants exactly, including case.
    return instrumentType == synthInstrumentType
        || instrumentType == samplerInstrumentType
        || instrumentType == grooveboxInstrumentType;
}

} // namespace pedagogical
