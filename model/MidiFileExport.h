#pragma once

#include "model/ProjectModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedagogical
{

/** What an export wrote, for the caller's summary. Zeroed at entry. */
struct MidiFileExportReport
{
    int tracksWritten = 0;      // instrument tracks; the conductor track is not counted
    int notesWritten = 0;       // clip notes and groovebox steps together
    int grooveboxNotes = 0;
};

inline constexpr int exportTicksPerQuarterNote = 960;

/** Writes the audible notes of the project as a type-1 Standard MIDI File at 960 ticks per
    quarter note: a conductor track, then one track per instrument track that plays something.
    The file goes through a temporary sibling that then replaces the destination, so the
    destination is either replaced whole or left as it was. False with a French message. */
bool writeProjectMidiFile (const juce::File& destination, const ProjectModel& model, MidiFileExportReport& report,
                           juce::String& errorMessage);

/** Adds a message at a time in beats (never below 0) as ticks at 960 per quarter note. */
void addEventAtBeats (juce::MidiMessageSequence& sequence, juce::MidiMessage message, double beats);

/** Adds a note-on and its note-off, the note at least 1/16 beat long; nothing for a start or
    length that is not finite, a negative start or a length of 0 or less. latestEndBeats grows
    to the note's end. Returns whether the note was added. */
bool addExportNote (juce::MidiMessageSequence& sequence, int channel, int noteNumber, int velocity,
                    double startBeats, double lengthBeats, double& latestEndBeats);

/** Microseconds per quarter note of the conductor track for a project tempo (limited to 40..240). */
int exportTempoMicrosecondsPerQuarterNote (double tempo);

/** The channel an instrument track's notes go out on: 10 for the groovebox, else its own. */
int exportChannelOf (const InstrumentTrack& track);

} // namespace pedagogical
