#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace pedagogical
{

/** A note as the recording captured it; it gets an id only when its take is committed. */
struct CapturedMidiNote
{
    int noteNumber = 60;
    double startBeats = 0.0;      // source time
    double lengthBeats = 0.0;
    int velocity = 100;
};

/** One recorded passage on one instrument track, turned into a MIDI clip by the take commit. */
struct MidiTake
{
    juce::String trackId;
    juce::String clipName;
    double startBeats = 0.0;
    double lengthBeats = 0.0;
    double sourceOffsetBeats = 0.0;
    double sourceLengthBeats = 0.0;
    std::vector<CapturedMidiNote> notes;
};

} // namespace pedagogical
