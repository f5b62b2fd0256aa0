/*
 * Edits markers, the tempo, and the mix, recording flags, names and existence of tracks. Markers
 * stay sorted by time. A tempo change is first tested on the audio tracks and only then written,
 * so a refusal leaves the project untouched. The track setters look a track up by id and give
 * false when there is none; unlike the instrument setters they give true even when the value was
 * already there.
 */
#include "model/ProjectModel.h"
#include "model/ClipLookup.h"
#include "model/EditRules.h"
#include "model/FrenchText.h"

#include <set>

namespace pedagogical
{
namespace
{
    // The position in beats is the one that lasts, and seconds follow from it: beat 8 is at 4 s at
    // 120 beats per minute and at 8 s at 60.
    double startAtTempo (const AudioClip& clip, double tempo) noexcept
    {
        return clip.startBeats * 60.0 / tempo;
    }

    // The first pair of neighbouring clips that would overlap at the new tempo, or null.
    std::pair<const AudioClip*, const AudioClip*> firstOverlapAtTempo (const std::vector<AudioTrack>& tracks,
                                                                        double tempo)
    {
        for (const auto& track : tracks)
        {
            // Comparing neighbours is enough only while the clips are ordered by start. Starting
            // at 1 also leaves tracks with no clip or one clip without a pair.
            for (size_t i = 1; i < track.clips.size(); ++i)
            {
                const auto& first = track.clips[i - 1];
                const auto& second = track.clips[i];
                // Durations are in seconds and do not change with the tempo, so a faster tempo
                // pushes starts into the clip before. With clips at beats 0 and 4, a first clip of
                // 1.8 s fits at 120 (2 s apart) but overlaps at 150 (1.6 s apart).
                if (startAtTempo (first, tempo) + first.durationSeconds
                        > startAtTempo (second, tempo) + positionTolerance)
                    return { &first, &second };
            }
        }
        return { nullptr, nullptr };
    }

    // Serves audio and instrument tracks alike; a track type needs just these four fields. Level
    // and pan are limited to -60..12 and -1..1.
    template <typename Track>
    void storeMix (Track& track, double levelDb, double pan, bool muted, bool solo)
    {
        track.volumeDb = editrules::clampedLevel (levelDb, track.volumeDb, -60.0, 12.0);
        track.pan = editrules::clampedLevel (pan, track.pan, -1.0, 1.0);
        track.muted = muted;
        track.solo = solo;
    }
}

Marker& ProjectModel::addMarker (double timeSeconds, const juce::String& name)
{
    Marker marker;
    marker.id = createRecordId();
    marker.name = trimmedLimitedName (name);
    if (marker.name.isEmpty())
        marker.name = frenchText (u8"Repère");
    // An infinite time cannot be written to the document, so it falls back like NaN does.
    marker.timeSeconds = std::isfinite (timeSeconds) && timeSeconds > 0.0 ? timeSeconds : 0.0;

    // The marker is moved into the list and the sort may carry it anywhere, so it is found again
    // by its id. The returned reference holds until the list next changes.
    const auto newId = marker.id;
    markers.push_back (std::move (marker));
    // Stable, so markers at the same time keep the order in which they were added.
    std::stable_sort (markers.begin(), markers.end(),
                      [] (const Marker& a, const Marker& b) { return a.timeSeconds < b.timeSeconds; });
    return *editrules::findById (markers, newId);
}

// The id is taken by value: a reference to the marker's own id would change under the comparison
// while the list is being closed up.
bool ProjectModel::removeMarker (juce::String markerId)
{
    return std::erase_if (markers, [&] (const Marker& marker) { return marker.id == markerId; }) > 0;
}

bool ProjectModel::setTempo (double beatsPerMinute, juce::String& message)
{
    // A tempo that is not a number would move every clip to NaN.
    if (std::isnan (beatsPerMinute))
        return false;

    // Infinity passes the NaN test and ends at a limit, as 1000 ends at 240.
    const auto newTempo = std::clamp (beatsPerMinute, 40.0, 240.0);

    // Looks at the whole project before the first write. The message names the two clips; it is
    // not touched when the tempo is NaN.
    if (const auto [first, second] = firstOverlapAtTempo (tracks, newTempo); first != nullptr)
    {
        message = frenchText (u8"À ce tempo, les clips « ") + first->name
                + frenchText (u8" » et « ") + second->name
                + frenchText (u8" » se chevaucheraient. Écartez-les avant de changer le tempo.");
        return false;
    }

    tempo = newTempo;
    for (auto& track : tracks)
    {
        // The starts must be moved before the crossfades of the same track are tested, because
        // those tests are given the track with its clips.
        for (auto& clip : track.clips)
            clip.startSeconds = startAtTempo (clip, newTempo);

        track.crossfades.erase (removeDetachedCrossfades (track.crossfades.begin(), track.crossfades.end(), track),
                                track.crossfades.end());
        // A crossfade left behind by a split can still meet its right clip through a hair-wide
        // piece; it must sit on a junction to be read back.
        removeCrossfadesOffJunctions (track);
    }
    return true;
}

bool ProjectModel::setAudioTrackMix (const juce::String& trackId, double levelDb, double pan, bool muted, bool solo)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr)
        return false;
    storeMix (*track, levelDb, pan, muted, solo);
    return true;
}

bool ProjectModel::setInstrumentTrackMix (const juce::String& trackId, double levelDb, double pan, bool muted,
                                          bool solo)
{
    auto* track = editrules::findById (instrumentTracks, trackId);
    if (track == nullptr)
        return false;
    storeMix (*track, levelDb, pan, muted, solo);
    return true;
}

bool ProjectModel::setAudioTrackRecordInput (const juce::String& trackId, bool armed, const juce::String& inputName)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr)
        return false;
    track->recordArmed = armed;
    track->inputName = inputName;
    return true;
}

bool ProjectModel::setAudioTrackInputMonitoring (const juce::String& trackId, bool monitoring)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr)
        return false;
    track->inputMonitoring = monitoring;
    return true;
}

bool ProjectModel::setInstrumentTrackRecordArmed (const juce::String& trackId, bool armed)
{
    auto* track = editrules::findById (instrumentTracks, trackId);
    if (track == nullptr)
        return false;
    track->recordArmed = armed;
    return true;
}

bool ProjectModel::setInstrumentTrackInputMonitoring (const juce::String& trackId, bool monitoring)
{
    auto* track = editrules::findById (instrumentTracks, trackId);
    if (track == nullptr)
        return false;
    track->inputMonitoring = monitoring;
    return true;
}

bool ProjectModel::renameTrack (const juce::String& trackId, const juce::String& name)
{
    // A name that is blank after trimming is refused here, while addMarker puts a default in its
    // place.
    const auto newName = trimmedLimitedName (name);
    if (newName.isEmpty())
        return false;

    // The id is looked for among the audio tracks first, then among the instrument tracks.
    if (auto* track = editrules::findById (tracks, trackId))
    {
        track->name = newName;
        return true;
    }
    if (auto* track = editrules::findById (instrumentTracks, trackId))
    {
        track->name = newName;
        return true;
    }
    return false;
}

// By value, since the caller may pass the id held by the very track that is erased.
bool ProjectModel::removeTrack (juce::String trackId)
{
    std::set<juce::String> removedClipIds;
    const auto removedAudio = std::erase_if (tracks, [&] (const AudioTrack& track)
    {
        if (track.id != trackId)
            return false;
        // The clip ids are noted while the track still exists; after the erase nothing would tell
        // which repeats have lost their source.
        for (const auto& clip : track.clips)
            removedClipIds.insert (clip.id);
        return true;
    });

    // The instrument tracks are searched only when no audio track had the id. They need no such
    // repair, as the repeat links handled here sit on audio clips.
    if (removedAudio > 0)
    {
        // Repeats elsewhere of the removed clips become ordinary clips, as when one clip is removed;
        // a link to a missing clip would make the saved project unreadable.
        for (auto& track : tracks)
            for (auto& clip : track.clips)
                if (clip.repeatSourceId.isNotEmpty() && removedClipIds.count (clip.repeatSourceId) > 0)
                    clip.repeatSourceId = {};
        return true;
    }

    return std::erase_if (instrumentTracks, [&] (const InstrumentTrack& track) { return track.id == trackId; }) > 0;
}
}
