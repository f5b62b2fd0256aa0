/*
 * Resolves which MIDI input an instrument track listens to and builds the texts for its sends. The
 * effective id and name give every all-inputs track the same pair, however it was stored, so
 * comparing two tracks needs no special case.
 */
#include "views/TrackRouting.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{

bool usesAllMidiInputs (const pedagogical::InstrumentTrack& track)
{
    if (track.midiInputId == pedagogical::allMidiInputsId)
        return true;

    // The name counts only when the id is empty; a specific id wins over it.
    return track.midiInputId.isEmpty() && (track.midiInputName.isEmpty() || track.midiInputName == allMidiInputsName);
}

juce::String effectiveMidiInputId (const pedagogical::InstrumentTrack& track)
{
    return usesAllMidiInputs (track) ? juce::String (pedagogical::allMidiInputsId) : track.midiInputId;
}

juce::String effectiveMidiInputName (const pedagogical::InstrumentTrack& track)
{
    return usesAllMidiInputs (track) ? juce::String (allMidiInputsName) : track.midiInputName;
}

bool instrumentTracksShareMidiInput (const pedagogical::InstrumentTrack& a, const pedagogical::InstrumentTrack& b)
{
    const auto idA = effectiveMidiInputId (a), idB = effectiveMidiInputId (b);

    // Ids decide only when both tracks have one. Otherwise names are compared, so a track with an
    // id and one without still match if both are named "Keys".
    if (idA.isNotEmpty() && idB.isNotEmpty())
        return idA == idB;

    return effectiveMidiInputName (a) == effectiveMidiInputName (b);
}

juce::String formatSendLevel (double dB)
{
    // The negated test also sends NaN down this branch.
    if (! (dB > sendOffThresholdDb))
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");

    return formatLocalisedNumber (dB, 1) + " dB";
}

juce::String sendStateLabel (double dB, bool muted)
{
    if (muted)
        return "MUTE";

    return dB <= sendOffThresholdDb ? "SILENCE" : "ACTIF";
}

juce::String auxSendLabel (const std::vector<pedagogical::AuxTrack>& auxTracks, int auxIndex)
{
    // The index counts from zero: 0 gives "AUX 1".
    const auto label = "AUX " + juce::String (auxIndex + 1);

    // An index outside the list still gets the plain numbered label.
    if (juce::isPositiveAndBelow (auxIndex, (int) auxTracks.size()))
    {
        const auto& name = auxTracks[(size_t) auxIndex].name;

        if (name.isNotEmpty() && name != label)
            return label + juce::String::fromUTF8 (" \xe2\x80\x94 ") + name;
    }

    return label;
}

} // namespace zendrel
