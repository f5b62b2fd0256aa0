/*
 * Builds small models by hand for tests, with ids the test chooses so that it can find its tracks
 * and clips again. The add functions put tracks into a model and clips into a track, keep the
 * clips sorted, and return a reference for further changes. The two lookups go the other way, from
 * an id to a pointer. References and pointers lead into the model's own vectors, so they last only
 * until those vectors move their elements.
 */
#pragma once

// Small builders for hand-made test models: tracks and clips with chosen ids and windows.

#include "model/ClipLookup.h"
#include "model/ProjectModel.h"

namespace modeltest
{
using namespace pedagogical;

// The builders reserve room so that references to earlier tracks stay valid in a test.
constexpr size_t reservedTracks = 16;

// Capacity for 16 tracks is reserved before adding, so earlier references survive up to the
// sixteenth track; a seventeenth may move them all.
inline AudioTrack& addTrack (ProjectModel& model, const juce::String& id, int channels = 1)
{
    model.tracks.reserve (reservedTracks);
    auto& track = model.addAudioTrack (channels, id);
    track.id = id;
    return track;
}

/** A clip showing [offset, offset + duration) of a source file sourceDuration long, placed
    at start and kept in order. */
inline AudioClip& addClip (ProjectModel& model, AudioTrack& track, const juce::String& id, double start, double duration,
                           double offset = 0.0, double sourceDuration = -1.0)
{
    AudioClip clip;
    clip.id = id;
    clip.name = id;
    clip.source = juce::File ("/media/" + id + ".wav");
    clip.startSeconds = start;
    // Beats are worked out from the tempo at this moment, so set the tempo before adding clips. At
    // 120 BPM a start of 2 s gives beat 4.
    clip.startBeats = secondsToBeats (start, model.tempo);
    clip.durationSeconds = duration;
    clip.sourceOffsetSeconds = offset;
    // Without a positive source length the source ends where the window ends: offset 1 and
    // duration 2 give a source of 3 s.
    clip.sourceDurationSeconds = sourceDuration > 0.0 ? sourceDuration : offset + duration;
    track.clips.push_back (clip);
    sortAudioClips (track);

    // Sorting may have moved the new clip away from the end, so it is found again by its id.
    for (auto& placed : track.clips)
        if (placed.id == id)
            return placed;

    return track.clips.back();
}

inline InstrumentTrack& addInstrumentTrack (ProjectModel& model, const juce::String& id)
{
    model.instrumentTracks.reserve (reservedTracks);
    InstrumentTrack track;
    track.id = id;
    track.name = id;
    model.instrumentTracks.push_back (track);
    return model.instrumentTracks.back();
}

inline MidiClip& addMidiClip (InstrumentTrack& track, const juce::String& id, double startBeats, double lengthBeats,
                              double sourceOffsetBeats = 0.0, double sourceLengthBeats = -1.0)
{
    MidiClip clip;
    clip.id = id;
    clip.name = id;
    clip.startBeats = startBeats;
    clip.lengthBeats = lengthBeats;
    clip.sourceOffsetBeats = sourceOffsetBeats;
    // As for audio clips, a length that is not positive means that the source ends with the
    // window.
    clip.sourceLengthBeats = sourceLengthBeats > 0.0 ? sourceLengthBeats : sourceOffsetBeats + lengthBeats;
    track.clips.push_back (clip);
    sortMidiClips (track);

    for (auto& placed : track.clips)
        if (placed.id == id)
            return placed;

    return track.clips.back();
}

// Gives null when no audio clip has this id.
inline const AudioClip* audioClip (const ProjectModel& model, const juce::String& id)
{
    const auto location = findAudioClipLocation (model, id);
    return location.isValid() ? &model.tracks[(size_t) location.track].clips[(size_t) location.clip] : nullptr;
}

inline const MidiClip* midiClip (const ProjectModel& model, const juce::String& id)
{
    const auto location = findMidiClipLocation (model, id);
    return location.isValid() ? &model.instrumentTracks[(size_t) location.track].clips[(size_t) location.clip] : nullptr;
}

} // namespace modeltest
