#pragma once

#include "model/ProjectModel.h"

namespace pedagogical
{

// Lookups and upkeep shared by the clip operations. Ids are compared exactly; the first
// match wins.

struct ClipLocation
{
    int track = -1;
    int clip = -1;

    bool isValid() const noexcept    { return track >= 0 && clip >= 0; }
};

ClipLocation findAudioClipLocation (const ProjectModel& model, const juce::String& clipId);
ClipLocation findMidiClipLocation (const ProjectModel& model, const juce::String& clipId);

int findAudioTrackIndex (const ProjectModel& model, const juce::String& trackId);
int findInstrumentTrackIndex (const ProjectModel& model, const juce::String& trackId);

int countAudioClipsWithId (const ProjectModel& model, const juce::String& clipId);
int countMidiClipsWithId (const ProjectModel& model, const juce::String& clipId);

/** An audio clip's start in beats at the given tempo. */
double secondsToBeats (double seconds, double tempo);

/** Sorts by start, keeping the order of equal starts. */
void sortAudioClips (AudioTrack& track);
void sortMidiClips (InstrumentTrack& track);

/** Drops the crossfades whose clips are no longer neighbours that meet: a clip dropped into
    the hair-wide gap of a junction would otherwise leave a crossfade that cannot be read back. */
void removeCrossfadesOffJunctions (AudioTrack& track);

} // namespace pedagogical
