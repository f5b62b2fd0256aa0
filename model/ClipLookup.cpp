/*
 * Finds clips and tracks by id and keeps each track's clip and crossfade lists in order for the
 * editing operations. One set of templates searches both audio and instrument tracks, and thin
 * public functions choose the list. A search returns the first match, so callers that must rule
 * out a shared id count the matches as well. After changing starts, callers sort the clips first
 * and then drop the crossfades whose junction is gone.
 */
#include "model/ClipLookup.h"

#include <algorithm>

namespace pedagogical
{

namespace
{
    template <typename Tracks>
    ClipLocation findClipIn (const Tracks& tracks, const juce::String& clipId)
    {
        for (size_t t = 0; t < tracks.size(); ++t)
            for (size_t c = 0; c < tracks[t].clips.size(); ++c)
                if (tracks[t].clips[c].id == clipId)
                    return { static_cast<int> (t), static_cast<int> (c) };

        // A default location holds -1 twice, so isValid() is false for an unknown id.
        return {};
    }

    template <typename Tracks>
    int findTrackIn (const Tracks& tracks, const juce::String& trackId)
    {
        for (size_t t = 0; t < tracks.size(); ++t)
            if (tracks[t].id == trackId)
                return static_cast<int> (t);

        return -1;
    }

    // Clip lists are short and nearly sorted, so an insertion sort is cheap, and it keeps
    // equal starts in their order without the temporary buffer of std::stable_sort.
    template <typename Clip, typename Start>
    void sortByStart (std::vector<Clip>& clips, Start start)
    {
        for (size_t i = 1; i < clips.size(); ++i)
        {
            auto j = i;

            // The strict comparison stops at an equal start, which keeps the sort stable. Starts
            // 1, 4, 2 need one swap to become 1, 2, 4.
            while (j > 0 && start (clips[j]) < start (clips[j - 1]))
            {
                std::swap (clips[j], clips[j - 1]);
                --j;
            }
        }
    }

    template <typename Tracks>
    int countClipsIn (const Tracks& tracks, const juce::String& clipId)
    {
        int count = 0;

        for (const auto& track : tracks)
            for (const auto& clip : track.clips)
                if (clip.id == clipId)
                    ++count;

        // 0 means the id is unknown, and above 1 means it is ambiguous.
        return count;
    }
}

ClipLocation findAudioClipLocation (const ProjectModel& model, const juce::String& clipId)
{
    return findClipIn (model.tracks, clipId);
}

ClipLocation findMidiClipLocation (const ProjectModel& model, const juce::String& clipId)
{
    return findClipIn (model.instrumentTracks, clipId);
}

int findAudioTrackIndex (const ProjectModel& model, const juce::String& trackId)
{
    return findTrackIn (model.tracks, trackId);
}

int findInstrumentTrackIndex (const ProjectModel& model, const juce::String& trackId)
{
    return findTrackIn (model.instrumentTracks, trackId);
}

int countAudioClipsWithId (const ProjectModel& model, const juce::String& clipId)
{
    return countClipsIn (model.tracks, clipId);
}

int countMidiClipsWithId (const ProjectModel& model, const juce::String& clipId)
{
    return countClipsIn (model.instrumentTracks, clipId);
}

double secondsToBeats (double seconds, double tempo)
{
    // Tempo counts beats per minute: 3 s at 120 gives 6 beats.
    return seconds * tempo / 60.0;
}

void sortAudioClips (AudioTrack& track)
{
    sortByStart (track.clips, [] (const AudioClip& clip) { return clip.startSeconds; });
}

void sortMidiClips (InstrumentTrack& track)
{
    sortByStart (track.clips, [] (const MidiClip& clip) { return clip.startBeats; });
}

void removeCrossfadesOffJunctions (AudioTrack& track)
{
    auto& crossfades = track.crossfades;
    crossfades.erase (std::remove_if (crossfades.begin(), crossfades.end(), [&track] (const Crossfade& crossfade)
                      {
                          // A negative index means the two clips no longer form a junction on this
                          // track.
                          return findJunctionIndex (track, crossfade.leftClipId, crossfade.rightClipId) < 0;
                      }),
                      crossfades.end());
}

} // namespace pedagogical
