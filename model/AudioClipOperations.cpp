/*
 * Edits the audio tracks and clips of a project in place: adding tracks, then placing, splitting,
 * copying, removing and adjusting clips. Clips are found by id, and an edit that can be refused
 * makes its checks before it touches the model, answering with an empty id or false. Crossfades
 * and repeats refer to clips by id, so edits that change which clips exist or which are neighbours
 * also update those links. Inserting or erasing can move the stored objects, so ids are copied out
 * before a clip is moved and references should not be kept across edits.
 */
#include "model/ClipLookup.h"
#include "model/FrenchText.h"
#include "model/ProjectModel.h"

#include <algorithm>
#include <cmath>

namespace pedagogical
{

namespace
{
    // A cut must lie more than this far from both ends, so neither part is empty or shorter than a
    // millisecond.
    constexpr double minimumSplitDistanceSeconds = 0.001;
    constexpr double gainToleranceDb = 1.0e-6;
    constexpr double minimumClipGainDb = -24.0;
    constexpr double maximumClipGainDb = 12.0;

    AudioTrack makeAudioTrack (int channels, const juce::String& name, int defaultNumber)
    {
        AudioTrack track;
        track.id = createRecordId();
        track.channels = channels;
        // A blank name could not be read back from the document, so it gets the default too.
        track.name = isBlankName (name) ? "Audio " + juce::String (defaultNumber) : name;
        return track;
    }

    juce::String clipNameForFile (const juce::File& source)
    {
        // A file named ".wav" has no name without its extension; a blank clip name could not
        // be read back from the document.
        if (const auto name = source.getFileNameWithoutExtension(); ! isBlankName (name))
            return name;

        if (const auto fullName = source.getFileName(); ! isBlankName (fullName))
            return fullName;

        return "Clip";
    }

    // Disabled clips count as well: the test looks at their span only.
    bool collidesWithAnyClip (const AudioTrack& track, double start, double duration)
    {
        return std::any_of (track.clips.begin(), track.clips.end(), [&] (const AudioClip& clip)
        {
            return spansCollide (start, duration, clip.startSeconds, clip.durationSeconds);
        });
    }
}

//==============================================================================
AudioTrack& ProjectModel::addAudioTrack (int channels, const juce::String& name)
{
    // The default number is the track count plus one, whatever names the existing tracks carry.
    tracks.push_back (makeAudioTrack (channels, name, static_cast<int> (tracks.size()) + 1));
    return tracks.back();
}

AudioTrack& ProjectModel::insertAudioTrackAfter (const juce::String& trackId, int channels, const juce::String& name)
{
    const auto index = findAudioTrackIndex (*this, trackId);

    // An unknown id is not a failure: the track goes to the end instead.
    if (index < 0)
        return addAudioTrack (channels, name);

    auto track = makeAudioTrack (channels, name, static_cast<int> (tracks.size()) + 1);
    return *tracks.insert (tracks.begin() + index + 1, std::move (track));
}

// The clip covers its whole source. Its start keeps the default of AudioClip, and nothing is
// checked for collisions or sorted here, so placing it is up to the caller.
AudioClip& ProjectModel::appendAudioClip (AudioTrack& track, const juce::File& source, double durationSeconds)
{
    AudioClip clip;
    clip.id = createRecordId();
    clip.name = clipNameForFile (source);
    clip.source = source;
    clip.durationSeconds = durationSeconds;
    clip.sourceDurationSeconds = durationSeconds;
    track.clips.push_back (std::move (clip));
    return track.clips.back();
}

juce::String ProjectModel::splitAudioClip (const juce::String& clipId, double timeSeconds)
{
    const auto location = findAudioClipLocation (*this, clipId);

    if (! location.isValid())
        return {};

    auto& track = tracks[(size_t) location.track];
    auto& left = track.clips[(size_t) location.clip];
    // Both ends are read before the left part is shortened below.
    const auto start = left.startSeconds;
    const auto end = left.endSeconds();

    // Written so that a NaN time is refused as well.
    if (! (timeSeconds > start + minimumSplitDistanceSeconds && timeSeconds < end - minimumSplitDistanceSeconds))
        return {};

    // The copy keeps the name, gain, source and repeat link; only the values that depend on the
    // cut are changed. A clip from 10 s to 14 s with a source offset of 1 s, cut at 12.5 s, leaves
    // 2.5 s on the left; the right part starts at 12.5 s, lasts 1.5 s and has an offset of 3.5 s.
    auto right = left;
    right.id = createRecordId();
    right.startSeconds = timeSeconds;
    right.startBeats = secondsToBeats (timeSeconds, tempo);
    right.durationSeconds = end - timeSeconds;
    right.sourceOffsetSeconds += timeSeconds - start;
    right.fadeInSeconds = 0.0;
    // A fade longer than its part would make the clip unreadable.
    right.fadeOutSeconds = std::min (right.fadeOutSeconds, right.durationSeconds);

    left.durationSeconds = timeSeconds - start;
    // The cut falls inside continuous sound, so neither part fades there: the left part keeps only
    // its fade-in and the right part only its fade-out.
    left.fadeOutSeconds = 0.0;
    left.fadeInSeconds = std::min (left.fadeInSeconds, left.durationSeconds);

    // The right part now forms the junction the split clip formed as a left clip, with the
    // same handle, so its crossfade follows it.
    for (auto& crossfade : track.crossfades)
        if (crossfade.leftClipId == clipId)
            crossfade.leftClipId = right.id;

    const auto rightId = right.id;
    // Placed directly after the left part, which keeps the clips in time order. left must not be
    // used after this line, since the insertion may move it.
    track.clips.insert (track.clips.begin() + location.clip + 1, std::move (right));
    return rightId;
}

// message is written only on refusal and is not cleared on success, so the returned id is what
// tells the outcome.
juce::String ProjectModel::duplicateAudioClip (const juce::String& clipId, bool asRepeat, juce::String& message)
{
    const auto location = findAudioClipLocation (*this, clipId);

    if (! location.isValid())
    {
        message = frenchText (u8"Le clip sélectionné n'existe plus.");
        return {};
    }

    auto& track = tracks[(size_t) location.track];
    const auto& source = track.clips[(size_t) location.clip];

    auto duplicate = source;
    duplicate.id = createRecordId();
    duplicate.startSeconds = source.startSeconds + source.durationSeconds;
    duplicate.startBeats = secondsToBeats (duplicate.startSeconds, tempo);

    if (asRepeat)
    {
        // Repeating a repeat links to the first source, not to the clip in between: if B repeats
        // A, a repeat of B also points to A. Links therefore do not form chains here.
        duplicate.repeatSourceId = source.repeatSourceId.isNotEmpty() ? source.repeatSourceId : source.id;
    }
    else
    {
        duplicate.repeatSourceId = {};
        duplicate.name = source.name + " copie";
    }

    // The source clip is tested too, and it ends exactly where the duplicate starts, so this
    // relies on spans that merely touch not counting as a collision.
    if (collidesWithAnyClip (track, duplicate.startSeconds, duplicate.durationSeconds))
    {
        message = frenchText (u8"L'espace suivant le clip est occupé. Déplacez le clip ou libérez une zone avant de recommencer.");
        return {};
    }

    // The first clip that starts later marks the place, which keeps an ordered list ordered; with
    // none, the duplicate goes last.
    const auto position = std::find_if (track.clips.begin(), track.clips.end(), [&] (const AudioClip& clip)
    {
        return clip.startSeconds > duplicate.startSeconds;
    });

    const auto newId = duplicate.id;
    track.clips.insert (position, std::move (duplicate));
    // Done after the insertion, because the clips on either side of the new one may no longer be
    // neighbours.
    removeCrossfadesOffJunctions (track);
    return newId;
}

juce::String ProjectModel::pasteAudioClip (const AudioClip& clip, int clipboardChannels, const juce::String& targetTrackId,
                                           double startSeconds, juce::String& message)
{
    // Cleared first, so a successful paste leaves no earlier refusal behind.
    message = {};

    if (! (std::isfinite (startSeconds) && startSeconds >= 0.0
           && std::isfinite (clip.durationSeconds) && clip.durationSeconds > 0.0))
    {
        message = frenchText (u8"Le presse-papiers contient un clip audio ou une position invalide.");
        return {};
    }

    auto* track = findAudioTrack (targetTrackId);

    if (track == nullptr)
    {
        message = frenchText (u8"Sélectionnez explicitement une piste audio avant de coller.");
        return {};
    }

    if (clipboardChannels != track->channels)
    {
        message = clipboardChannels == 1
                    ? frenchText (u8"Le presse-papiers contient un clip mono : sélectionnez une piste audio mono.")
                    : frenchText (u8"Le presse-papiers contient un clip stéréo : sélectionnez une piste audio stéréo.");
        return {};
    }

    // Two finite values can still add up to infinity, as 1e308 + 1e308 does.
    if (! std::isfinite (startSeconds + clip.durationSeconds))
    {
        message = frenchText (u8"La position de fin calculée pour le collage n’est pas valide.");
        return {};
    }

    if (collidesWithAnyClip (*track, startSeconds, clip.durationSeconds))
    {
        // These two pieces around the name are also a composite frame of the interface
        // translation; if the wording differs there, the message stays in French.
        message = frenchText (u8"La piste « ") + track->name
                + frenchText (u8" » est déjà occupée à la tête de lecture. Déplacez la tête ou choisissez une zone libre.");
        return {};
    }

    auto pasted = clip;
    pasted.id = createRecordId();
    pasted.name = clip.name + " copie";
    pasted.startSeconds = startSeconds;
    pasted.startBeats = secondsToBeats (startSeconds, tempo);
    // A pasted clip stands on its own, even when the copied one was a repeat.
    pasted.repeatSourceId = {};

    const auto newId = pasted.id;
    track->clips.push_back (std::move (pasted));
    sortAudioClips (*track);
    removeCrossfadesOffJunctions (*track);
    return newId;
}

// clipId is taken by value because a caller may pass the id held by the clip itself. The erase
// would destroy that string, and it is still needed for the crossfades and repeats afterwards.
bool ProjectModel::removeAudioClip (juce::String clipId)
{
    bool removed = false;

    for (auto& track : tracks)
    {
        const auto before = track.clips.size();
        track.clips.erase (std::remove_if (track.clips.begin(), track.clips.end(),
                                           [&] (const AudioClip& clip) { return clip.id == clipId; }),
                           track.clips.end());

        if (track.clips.size() != before)
        {
            removed = true;
            break;
        }
    }

    if (! removed)
        return false;

    removeCrossfadesOfClip (clipId);

    // Repeats of the removed clip stay and become independent clips, so none points to a missing
    // source.
    for (auto& track : tracks)
        for (auto& clip : track.clips)
            if (clip.repeatSourceId == clipId)
                clip.repeatSourceId = {};

    return true;
}

bool ProjectModel::setClipEnabled (const juce::String& clipId, bool enabled)
{
    if (clipId.isEmpty())
        return false;

    // Audio and MIDI clips are counted together: 0 means unknown and 2 or more means ambiguous,
    // and both are refused.
    if (countAudioClipsWithId (*this, clipId) + countMidiClipsWithId (*this, clipId) != 1)
        return false;

    auto setFlag = [enabled] (bool& flag)
    {
        if (flag == enabled)
            return false;

        flag = enabled;
        return true;
    };

    if (const auto audio = findAudioClipLocation (*this, clipId); audio.isValid())
        return setFlag (tracks[(size_t) audio.track].clips[(size_t) audio.clip].enabled);

    // Exactly one clip has this id and it is not an audio clip, so the MIDI lookup needs no check
    // of its own.
    const auto midi = findMidiClipLocation (*this, clipId);
    return setFlag (instrumentTracks[(size_t) midi.track].clips[(size_t) midi.clip].enabled);
}

bool ProjectModel::setAudioClipGain (const juce::String& clipId, double gainDb)
{
    const auto location = findAudioClipLocation (*this, clipId);

    // A NaN gain would be stored and make the clip unreadable.
    if (! location.isValid() || std::isnan (gainDb))
        return false;

    auto& clip = tracks[(size_t) location.track].clips[(size_t) location.clip];
    // Values out of range are limited, not refused: 30 dB and positive infinity both become 12 dB.
    const auto clamped = std::clamp (gainDb, minimumClipGainDb, maximumClipGainDb);

    // Compared after clamping, so asking for 30 dB on a clip already at 12 dB reports no change.
    // False thus means either refused or unchanged.
    if (std::abs (clamped - clip.gainDb) <= gainToleranceDb)
        return false;

    clip.gainDb = clamped;
    return true;
}

// Null for an unknown id. The pointer leads into tracks, so it should not be kept once tracks are
// added or removed.
AudioTrack* ProjectModel::findAudioTrack (const juce::String& trackId)
{
    const auto index = findAudioTrackIndex (*this, trackId);
    return index >= 0 ? &tracks[(size_t) index] : nullptr;
}

const AudioTrack* ProjectModel::findAudioTrack (const juce::String& trackId) const
{
    const auto index = findAudioTrackIndex (*this, trackId);
    return index >= 0 ? &tracks[(size_t) index] : nullptr;
}

} // namespace pedagogical
