#pragma once

#include "model/ProjectModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace pedagogical
{

/** What an import did, for the caller's summary and selection. Reset at entry. */
struct MidiFileImportReport
{
    int midiFileType = 1;
    int tracksCreated = 0;
    int notesImported = 0;
    int grooveboxTracks = 0;
    double fileTempo = 120.0;
    bool tempoAdopted = false;
    bool severalTempos = false;
    bool meterNotFourFour = false;
    juce::StringArray createdTrackIds;
    juce::StringArray createdClipIds;

    // What the summary tells the learner. severalTempos and meterNotFourFour count events, and
    // a file commonly repeats its one tempo and its one 4/4 signature at tick 0 in every track.
    bool tempoValuesDiffer = false;      // the usable tempo events hold more than one tempo
    bool meterOtherThanFourFour = false; // some time signature is not 4/4
};

/** A note as read from the file, in beats from the file's start. */
struct ImportedNote
{
    int noteNumber = 60;
    int velocity = 100;
    double startBeats = 0.0;
    double lengthBeats = 0.0625;
};

/** The notes of one source track on one channel; it becomes one instrument track. */
struct MidiImportBucket
{
    int trackIndex = 0;
    int channel = 1;
    juce::String name;
    std::vector<ImportedNote> notes;
};

/** Reads a Standard MIDI File into new instrument tracks, one per source track and channel
    that carries notes. All or nothing: on failure the model is unchanged and the message
    (French) says why. The file tempo replaces the project tempo only when adoptTempo is true
    and it lies within 40..240. */
bool readMidiFileIntoProject (const juce::File& file, ProjectModel& model, bool adoptTempo,
                              MidiFileImportReport& report, juce::String& errorMessage);

/** The same import from the bytes of a stream, from the reading of the data on. */
bool readMidiStreamIntoProject (juce::InputStream& stream, ProjectModel& model, bool adoptTempo,
                                MidiFileImportReport& report, juce::String& errorMessage);

/** The tempo of the earliest usable tempo event (at equal times, the latest track's), or 120.
    tempoEventCount receives how many tempo events the file holds. */
double findMidiFileTempo (const juce::MidiFile& midiFile, int& tempoEventCount);

/** True unless the file has no time signature or exactly one, in 4/4. */
bool midiFileMeterIsUnsupported (const juce::MidiFile& midiFile);

/** True when the file's usable tempo events do not all give the same tempo. */
bool midiFileTempoValuesDiffer (const juce::MidiFile& midiFile);

/** True when one of the file's time signatures is not 4/4. */
bool midiFileHasMeterOtherThanFourFour (const juce::MidiFile& midiFile);

/** The first non-blank track name of the sequence, trimmed and cut to 48 characters, or
    "MIDI " and the track's number counted from 1. */
juce::String midiTrackName (const juce::MidiMessageSequence& track, int trackNumber);

/** The bucket of (trackIndex, channel), appended with the given name when missing. */
MidiImportBucket& findOrAddImportBucket (std::vector<MidiImportBucket>& buckets, int trackIndex, int channel,
                                         const juce::String& name);

} // namespace pedagogical
