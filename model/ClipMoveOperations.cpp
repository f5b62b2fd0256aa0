/*
 * Moves and trims audio and MIDI clips, one at a time or as a group. Single edits make their
 * checks on the model itself and write only once these have passed. Group edits work on a full
 * copy that replaces the model at the very end, so a refusal halfway leaves the model as it was.
 * Refusals return false with a French message, while an empty selection or a change within
 * positionTolerance returns false without one. After a change the clip lists are sorted again, and
 * audio edits also remove the crossfades that the edit has broken.
 */
#include "model/ClipLookup.h"
#include "model/FrenchText.h"
#include "model/ProjectModel.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pedagogical
{

namespace
{
    // NaN and both infinities fail as well as negative values, so an accepted start can be
    // compared and sorted.
    bool isFiniteNonNegative (double value)
    {
        return std::isfinite (value) && value >= 0.0;
    }

    bool isSignificant (double delta)
    {
        // Callers rule out NaN beforehand. Here it would count as no movement, because a
        // comparison with NaN is false.
        return std::abs (delta) > positionTolerance;
    }

    // Keeps the first of each repeated id, in the order given. trimMidiClips depends on this: it
    // applies its delta once per listed id, so an id given twice would be trimmed twice.
    juce::StringArray withoutRepeats (const juce::StringArray& ids)
    {
        juce::StringArray unique;

        for (const auto& id : ids)
            unique.addIfNotAlreadyThere (id);

        return unique;
    }

    // The track name goes between the opening quotation mark and closingText, so closingText has
    // to begin with the closing mark.
    juce::String trackMessage (const juce::String& trackName, const char8_t* closingText)
    {
        return frenchText (u8"La piste « ") + trackName + frenchText (closingText);
    }

    // Matches by clip id alone: a crossfade goes as soon as either of its clips is in the set,
    // whichever edge of the clip was edited.
    bool removeCrossfadesNamingAny (AudioTrack& track, const std::set<juce::String>& clipIds)
    {
        const auto before = track.crossfades.size();
        track.crossfades.erase (std::remove_if (track.crossfades.begin(), track.crossfades.end(),
                                                [&] (const Crossfade& crossfade)
                                                {
                                                    return clipIds.count (crossfade.leftClipId) > 0
                                                        || clipIds.count (crossfade.rightClipId) > 0;
                                                }),
                                track.crossfades.end());
        return track.crossfades.size() != before;
    }

    /** Shifts the selected audio clips of the copy; returns false with a message on refusal. */
    bool shiftAudioClips (ProjectModel& copy, const std::set<juce::String>& selection, double delta,
                          std::set<juce::String>& moved, juce::String& message)
    {
        // Clips are changed one by one, so a refusal can leave earlier ones already shifted. The
        // caller must then discard the whole copy.
        for (auto& track : copy.tracks)
        {
            for (auto& clip : track.clips)
            {
                if (selection.count (clip.id) == 0)
                    continue;

                const auto start = clip.startSeconds + delta;

                // One clip out of range refuses the whole group: with a delta of -3 s, a clip at 2
                // s would land at -1 s. The second test catches an end that overflows although the
                // start is finite.
                if (! (isFiniteNonNegative (start) && std::isfinite (start + clip.durationSeconds)))
                {
                    message = frenchText (u8"Le déplacement groupé placerait un clip audio avant le début du projet.");
                    return false;
                }

                clip.startSeconds = start;
                // The start is held both in seconds and in beats, so the two have to change
                // together.
                clip.startBeats = secondsToBeats (start, copy.tempo);

                // A finite start can still overflow once it is multiplied by the tempo.
                if (! std::isfinite (clip.startBeats))
                {
                    message = frenchText (u8"La position musicale calculée pour un clip audio n’est pas valide.");
                    return false;
                }

                moved.insert (clip.id);
            }
        }

        return true;
    }

    // MIDI starts are held in beats, so the delta is added with no tempo conversion. The ids join
    // the same moved set as the audio ids. That stays unambiguous because moveClipsBy has checked
    // that each id names one clip across both kinds.
    bool shiftMidiClips (ProjectModel& copy, const std::set<juce::String>& selection, double delta,
                         std::set<juce::String>& moved, juce::String& message)
    {
        for (auto& track : copy.instrumentTracks)
        {
            for (auto& clip : track.clips)
            {
                if (selection.count (clip.id) == 0)
                    continue;

                const auto start = clip.startBeats + delta;

                if (! (isFiniteNonNegative (start) && std::isfinite (start + clip.lengthBeats)))
                {
                    message = frenchText (u8"Le déplacement groupé placerait un clip MIDI avant le début du projet.");
                    return false;
                }

                clip.startBeats = start;
                moved.insert (clip.id);
            }
        }

        return true;
    }

    // Tests each moved clip against the clips outside the selection. Selected clips are skipped
    // because those on the same list shift by the same delta and keep their distances. This also
    // keeps a clip from being tested against itself. The span function gives start and length in
    // the unit of the clip type, seconds or beats.
    template <typename Clip, typename Span>
    bool movedClipHitsOthers (const std::vector<Clip>& clips, const std::set<juce::String>& moved,
                              const std::set<juce::String>& selection, Span span)
    {
        for (const auto& clip : clips)
        {
            if (moved.count (clip.id) == 0)
                continue;

            for (const auto& other : clips)
            {
                if (selection.count (other.id) > 0)
                    continue;

                const auto [a, la] = span (clip);
                const auto [b, lb] = span (other);

                if (spansCollide (a, la, b, lb))
                    return true;
            }
        }

        return false;
    }

    std::pair<double, double> audioSpan (const AudioClip& clip)   { return { clip.startSeconds, clip.durationSeconds }; }
    std::pair<double, double> midiSpan (const MidiClip& clip)     { return { clip.startBeats, clip.lengthBeats }; }

    /** Applies a trim to one audio clip; returns false with a message on refusal. */
    bool trimAudioClip (AudioClip& clip, bool trimStart, double delta, double tempo, juce::String& message)
    {
        // A start trim keeps the end of the clip in place and moves the source offset along with
        // the start, so the remaining audio stays where it was. With start 10, duration 4, offset
        // 1 and delta 0.5, the result is 10.5, 3.5 and 1.5, still ending at 14. An end trim
        // changes the duration only, here to 4.5.
        const auto start = trimStart ? clip.startSeconds + delta : clip.startSeconds;
        const auto duration = trimStart ? clip.durationSeconds - delta : clip.durationSeconds + delta;
        const auto offset = trimStart ? clip.sourceOffsetSeconds + delta : clip.sourceOffsetSeconds;

        const bool allFinite = std::isfinite (start) && std::isfinite (duration) && std::isfinite (offset)
                            && std::isfinite (start + duration) && std::isfinite (offset + duration);

        // The tolerance on the source length lets a clip reach the very end of its source without
        // being refused over a rounding difference. A negative delta on a start trim needs that
        // much unused source before the offset.
        if (! allFinite || start < 0.0 || duration < minimumAudioClipSeconds || offset < 0.0
            || offset + duration > clip.sourceDurationSeconds + positionTolerance)
        {
            message = frenchText (u8"Le trim groupé dépasserait le début du projet, la source audio ou la durée minimale.");
            return false;
        }

        clip.startSeconds = start;
        clip.startBeats = secondsToBeats (start, tempo);
        clip.durationSeconds = duration;
        clip.sourceOffsetSeconds = offset;
        // The fade-in is cut first and the fade-out gets what is left, so together they fit the
        // new duration. With a duration of 1.0, fades of 0.7 and 0.6 become 0.7 and 0.3.
        clip.fadeInSeconds = std::min (clip.fadeInSeconds, duration);
        clip.fadeOutSeconds = std::min (clip.fadeOutSeconds, duration - clip.fadeInSeconds);

        // The clip has already been changed here, so a false result relies on the caller dropping
        // its copy.
        if (! std::isfinite (clip.startBeats))
        {
            message = frenchText (u8"La position musicale calculée après le trim audio n’est pas valide.");
            return false;
        }

        return true;
    }
}

//==============================================================================
bool ProjectModel::moveAudioClip (const juce::String& clipId, const juce::String& destinationTrackId,
                                  double newStartSeconds, juce::String& message)
{
    if (! isFiniteNonNegative (newStartSeconds))
    {
        message = frenchText (u8"La position demandée n’est pas valide.");
        return false;
    }

    const auto location = findAudioClipLocation (*this, clipId);

    if (! location.isValid())
    {
        message = frenchText (u8"Le clip déplacé n’existe plus.");
        return false;
    }

    const auto destinationIndex = findAudioTrackIndex (*this, destinationTrackId);

    if (destinationIndex < 0)
    {
        message = frenchText (u8"La destination n’est pas une piste audio disponible.");
        return false;
    }

    auto& source = tracks[(size_t) location.track];
    auto& destination = tracks[(size_t) destinationIndex];

    // A clip can only change to a track with the same channel count.
    if (source.channels != destination.channels)
    {
        message = source.channels == 1
                    ? frenchText (u8"Un clip mono ne peut être déposé que sur une piste mono.")
                    : frenchText (u8"Un clip stéréo ne peut être déposé que sur une piste stéréo.");
        return false;
    }

    const bool sameTrack = location.track == destinationIndex;
    const auto& moving = source.clips[(size_t) location.clip];

    for (size_t i = 0; i < destination.clips.size(); ++i)
    {
        // The clip must not be tested against its own old place, or a short shift would be
        // refused: a 4 s clip going from 10 s to 11 s overlaps its former span.
        if (sameTrack && static_cast<int> (i) == location.clip)
            continue;

        const auto& other = destination.clips[i];

        if (spansCollide (newStartSeconds, moving.durationSeconds, other.startSeconds, other.durationSeconds))
        {
            message = trackMessage (destination.name, u8" » est déjà occupée à cet endroit.");
            return false;
        }
    }

    // This has to come before the crossfades are removed, otherwise a clip dropped back where it
    // was would lose them. Between two tracks the same start is still a real move.
    if (sameTrack && std::abs (newStartSeconds - moving.startSeconds) <= positionTolerance)
        return false;

    // Nothing refuses the move from here on, so the model may be changed. Leaving its place ends
    // the junctions that the clip had.
    removeCrossfadesOfClip (clipId);

    // The copy is taken before the erase, which invalidates the moving reference. Source and
    // destination may be the same track, so the clip leaves the list before it is added again.
    auto clip = moving;
    source.clips.erase (source.clips.begin() + location.clip);
    clip.startSeconds = newStartSeconds;
    clip.startBeats = secondsToBeats (newStartSeconds, tempo);
    destination.clips.push_back (std::move (clip));
    sortAudioClips (destination);
    // Needs the sorted list, because the right clip of a junction is the one that follows the left
    // clip there.
    removeCrossfadesOffJunctions (destination);
    return true;
}

bool ProjectModel::moveMidiClip (const juce::String& clipId, const juce::String& destinationTrackId,
                                 double newStartBeats, juce::String& message)
{
    message = {};

    if (! isFiniteNonNegative (newStartBeats))
    {
        message = frenchText (u8"La position MIDI demandée n’est pas valide.");
        return false;
    }

    const auto location = findMidiClipLocation (*this, clipId);

    if (! location.isValid())
    {
        message = frenchText (u8"Le clip MIDI déplacé n’existe plus.");
        return false;
    }

    const auto destinationIndex = findInstrumentTrackIndex (*this, destinationTrackId);

    if (destinationIndex < 0)
    {
        message = frenchText (u8"La destination n’est pas une piste instrument ou MIDI disponible.");
        return false;
    }

    auto& source = instrumentTracks[(size_t) location.track];
    auto& destination = instrumentTracks[(size_t) destinationIndex];
    const auto& moving = source.clips[(size_t) location.clip];

    // Start and length can each be finite and still overflow when added, so the end is checked
    // before the spans are compared.
    if (! std::isfinite (newStartBeats + moving.lengthBeats))
    {
        message = frenchText (u8"La position de fin calculée pour le clip MIDI n’est pas valide.");
        return false;
    }

    const bool sameTrack = location.track == destinationIndex;

    for (size_t i = 0; i < destination.clips.size(); ++i)
    {
        if (sameTrack && static_cast<int> (i) == location.clip)
            continue;

        const auto& other = destination.clips[i];

        if (spansCollide (newStartBeats, moving.lengthBeats, other.startBeats, other.lengthBeats))
        {
            message = trackMessage (destination.name, u8" » contient déjà un clip MIDI à cet endroit.");
            return false;
        }
    }

    // Only a move within one track can be a move to the same place. With another destination track
    // the clip changes lists even at an equal start.
    if (sameTrack && std::abs (newStartBeats - moving.startBeats) <= positionTolerance)
        return false;

    // As with audio, the clip is copied out before the erase invalidates the reference to it. No
    // crossfades need upkeep here, since they are kept on the audio tracks.
    auto clip = moving;
    source.clips.erase (source.clips.begin() + location.clip);
    clip.startBeats = newStartBeats;
    destination.clips.push_back (std::move (clip));
    sortMidiClips (destination);
    return true;
}

bool ProjectModel::moveClipsBy (const juce::StringArray& clipIds, double audioDeltaSeconds, double midiDeltaBeats,
                                juce::String& message)
{
    message = {};

    if (! (std::isfinite (audioDeltaSeconds) && std::isfinite (midiDeltaBeats)))
    {
        message = frenchText (u8"Le déplacement groupé demande un delta audio et un delta MIDI valides.");
        return false;
    }

    const auto ids = withoutRepeats (clipIds);

    if (ids.isEmpty())
        return false;

    for (const auto& id : ids)
    {
        // An id must name exactly one clip over audio and MIDI together. The later steps select by
        // id alone, so two clips sharing an id would both be shifted.
        const auto count = countAudioClipsWithId (*this, id) + countMidiClipsWithId (*this, id);

        if (count != 1)
        {
            message = count == 0 ? frenchText (u8"Un clip de la sélection n’existe plus.")
                                 : frenchText (u8"La sélection contient un identifiant de clip ambigu.");
            return false;
        }
    }

    const std::set<juce::String> selection (ids.begin(), ids.end());
    std::set<juce::String> moved;
    // Every change below goes to the copy, because a shift or a collision test can still refuse
    // after some clips have moved.
    auto copy = *this;

    // Each delta is judged separately. With 0 s and 2 beats, the selected audio clips stay where
    // they are and are not entered in moved.
    if (isSignificant (audioDeltaSeconds) && ! shiftAudioClips (copy, selection, audioDeltaSeconds, moved, message))
        return false;

    const bool midiMoves = isSignificant (midiDeltaBeats);

    if (midiMoves && ! shiftMidiClips (copy, selection, midiDeltaBeats, moved, message))
        return false;

    // Reached when the deltas apply to nothing selected, for example an audio delta with only MIDI
    // clips in the selection.
    if (moved.empty())
        return false;

    for (auto& track : copy.tracks)
    {
        // Collisions are tested once all clips have been shifted, so the result does not depend on
        // the order in which they moved.
        if (movedClipHitsOthers (track.clips, moved, selection, audioSpan))
        {
            message = trackMessage (track.name, u8" » est déjà occupée à la position demandée.");
            return false;
        }

        sortAudioClips (track);

        // Two clips that moved together still meet; a crossfade with one fixed clip no longer does.
        track.crossfades.erase (std::remove_if (track.crossfades.begin(), track.crossfades.end(),
                                                [&] (const Crossfade& crossfade)
                                                {
                                                    // True when exactly one of the two clips moved. If
                                                    // both or neither moved, the crossfade stays and is
                                                    // checked against the junctions in the next step.
                                                    return (moved.count (crossfade.leftClipId) > 0)
                                                        != (moved.count (crossfade.rightClipId) > 0);
                                                }),
                                track.crossfades.end());
        removeCrossfadesOffJunctions (track);
    }

    // The instrument tracks are left alone when the beat delta is negligible, since none of their
    // clips has moved.
    if (midiMoves)
    {
        for (auto& track : copy.instrumentTracks)
        {
            if (movedClipHitsOthers (track.clips, moved, selection, midiSpan))
            {
                message = trackMessage (track.name, u8" » contient déjà un clip MIDI à la position demandée.");
                return false;
            }

            sortMidiClips (track);
        }
    }

    *this = std::move (copy);
    return true;
}

bool ProjectModel::trimAudioClips (const juce::StringArray& clipIds, bool trimStart, double deltaSeconds,
                                   juce::String& message)
{
    message = {};

    if (! std::isfinite (deltaSeconds))
    {
        message = frenchText (u8"Le trim groupé demande un delta temporel valide.");
        return false;
    }

    const auto ids = withoutRepeats (clipIds);

    if (ids.isEmpty() || ! isSignificant (deltaSeconds))
        return false;

    for (const auto& id : ids)
    {
        const auto audioCount = countAudioClipsWithId (*this, id);
        const auto midiCount = countMidiClipsWithId (*this, id);

        if (audioCount == 0 && midiCount == 0)
        {
            message = frenchText (u8"Un clip audio de la sélection n’existe plus.");
            return false;
        }

        // A single MIDI clip in the selection refuses the whole trim. The delta is in seconds and
        // only the audio tracks are visited below, so the clip would otherwise be passed over in
        // silence.
        if (audioCount != 1 || midiCount != 0)
        {
            message = frenchText (u8"Le trim audio groupé ne peut contenir que des clips audio uniques.");
            return false;
        }
    }

    const std::set<juce::String> selection (ids.begin(), ids.end());
    auto copy = *this;

    for (auto& track : copy.tracks)
    {
        bool trimmedHere = false;

        for (auto& clip : track.clips)
        {
            if (selection.count (clip.id) == 0)
                continue;

            if (! trimAudioClip (clip, trimStart, deltaSeconds, copy.tempo, message))
                return false;

            trimmedHere = true;
        }

        // Tracks without a trimmed clip are left as they are, and their spacing cannot refuse the
        // trim.
        if (! trimmedHere)
            continue;

        sortAudioClips (track);

        // Once sorted, comparing each clip with the next one is enough. Trimmed clips are tested
        // against each other too: with clips at 5 to 8 s and 8 to 10 s, a start trim of -1 s puts
        // the second at 7 s, before the first one ends, and is refused.
        for (size_t i = 1; i < track.clips.size(); ++i)
        {
            if (track.clips[i - 1].endSeconds() > track.clips[i].startSeconds + positionTolerance)
            {
                message = frenchText (u8"Le trim groupé rencontrerait un clip voisin sur la piste « ")
                        + track.name + frenchText (u8" ».");
                return false;
            }
        }

        // A trim drops the crossfades at both ends of the clip, including the one at the edge that
        // did not move.
        removeCrossfadesNamingAny (track, selection);
    }

    *this = std::move (copy);
    return true;
}

bool ProjectModel::trimMidiClip (const juce::String& clipId, double newStartBeats, double newLengthBeats,
                                 juce::String& message)
{
    message = {};

    // The new window is given as absolute values, not as a delta, and all its limits are checked
    // before the clip is looked up.
    if (! (isFiniteNonNegative (newStartBeats) && std::isfinite (newLengthBeats) && newLengthBeats >= minimumMidiClipBeats))
    {
        message = frenchText (u8"Le trim MIDI demande une position ou une durée invalide.");
        return false;
    }

    const auto location = findMidiClipLocation (*this, clipId);

    if (! location.isValid())
    {
        message = frenchText (u8"Le clip MIDI sélectionné n’existe plus.");
        return false;
    }

    auto& track = instrumentTracks[(size_t) location.track];
    auto& clip = track.clips[(size_t) location.clip];
    const auto newEnd = newStartBeats + newLengthBeats;

    if (! std::isfinite (newEnd))
    {
        message = frenchText (u8"La fin calculée du clip MIDI n’est pas valide.");
        return false;
    }

    for (size_t i = 0; i < track.clips.size(); ++i)
    {
        if (static_cast<int> (i) == location.clip)
            continue;

        if (spansCollide (newStartBeats, newLengthBeats, track.clips[i].startBeats, track.clips[i].lengthBeats))
        {
            message = trackMessage (track.name,
                                    u8" » contient déjà un clip MIDI dans cette zone. Le trim s’arrête au bord du clip voisin.");
            return false;
        }
    }

    // The source grows to contain the new window and never shrinks.
    const auto origin = clip.startBeats - clip.sourceOffsetBeats;
    const auto sourceEnd = origin + clip.sourceLengthBeats;
    // The origin is the timeline position of beat 0 of the source. Take a clip at 8 with offset 2
    // and source length 6: its source runs from 6 to 12. A new window from 4 to 12 gives origin 4,
    // offset 0 and source length 8. A window from 7 to 12 stays inside the source and only changes
    // the offset, to 1.
    const auto newOrigin = std::min (newStartBeats, origin);
    const auto newSourceEnd = std::max (newEnd, sourceEnd);
    const auto newOffset = newStartBeats - newOrigin;
    const auto newSourceLength = newSourceEnd - newOrigin;

    if (! (std::isfinite (newOrigin) && std::isfinite (newSourceEnd) && std::isfinite (newOffset)
           && std::isfinite (newSourceLength)))
    {
        message = frenchText (u8"L’étendue calculée du conteneur MIDI n’est pas valide.");
        return false;
    }

    const auto unchanged = [] (double a, double b) { return std::abs (a - b) <= positionTolerance; };

    // The source values are compared as well, because an unchanged window that reaches past its
    // source still makes the source grow.
    if (unchanged (newStartBeats, clip.startBeats) && unchanged (newLengthBeats, clip.lengthBeats)
        && unchanged (newOffset, clip.sourceOffsetBeats) && unchanged (newSourceLength, clip.sourceLengthBeats))
        return false;

    // Notes count from the source's origin: when it moves earlier they shift later by as
    // much, so that they keep their place on the timeline.
    if (const auto growth = origin - newOrigin; growth > positionTolerance)
        for (auto& note : clip.notes)
            note.startBeats += growth;

    clip.startBeats = newStartBeats;
    clip.lengthBeats = newLengthBeats;
    clip.sourceOffsetBeats = newOffset;
    clip.sourceLengthBeats = newSourceLength;
    // The clip reference points at a slot of this list, so its fields are written before the sort
    // moves clips between slots.
    sortMidiClips (track);
    return true;
}

bool ProjectModel::trimMidiClips (const juce::StringArray& clipIds, bool trimStart, double deltaBeats,
                                  juce::String& message)
{
    message = {};

    if (! std::isfinite (deltaBeats))
    {
        message = frenchText (u8"Le trim MIDI groupé demande un delta musical valide.");
        return false;
    }

    const auto ids = withoutRepeats (clipIds);

    if (ids.isEmpty() || ! isSignificant (deltaBeats))
        return false;

    for (const auto& id : ids)
    {
        const auto audioCount = countAudioClipsWithId (*this, id);
        const auto midiCount = countMidiClipsWithId (*this, id);

        if (audioCount == 0 && midiCount == 0)
        {
            message = frenchText (u8"Un clip MIDI de la sélection n’existe plus.");
            return false;
        }

        if (midiCount != 1 || audioCount != 0)
        {
            message = frenchText (u8"Le trim MIDI groupé ne peut contenir que des clips MIDI uniques.");
            return false;
        }
    }

    auto copy = *this;

    for (const auto& id : ids)
    {
        // Looked up again for each id, because the previous trim sorted its track and may have
        // changed the positions. The checks above guarantee that the id is found.
        const auto location = findMidiClipLocation (copy, id);
        const auto& clip = copy.instrumentTracks[(size_t) location.track].clips[(size_t) location.clip];
        // A start trim keeps the end: start 4 and length 8 with delta 1 become 5 and 7, still
        // ending at 12. An end trim by 1 gives length 9.
        const auto start = trimStart ? clip.startBeats + deltaBeats : clip.startBeats;
        const auto length = trimStart ? clip.lengthBeats - deltaBeats : clip.lengthBeats + deltaBeats;

        if (! (std::isfinite (start) && std::isfinite (length)))
        {
            message = frenchText (u8"L’étendue calculée pour le trim MIDI groupé n’est pas valide.");
            return false;
        }

        juce::String clipMessage;

        // trimMidiClip applies its own limits, collision test and source growth to the copy. It
        // returns false with an empty message when it finds nothing to change. Within a group that
        // counts as a failure, so a general message takes its place.
        if (! copy.trimMidiClip (id, start, length, clipMessage))
        {
            message = clipMessage.isNotEmpty()
                        ? clipMessage
                        : frenchText (u8"Le trim MIDI groupé n’a pas pu modifier toute la sélection.");
            return false;
        }
    }

    *this = std::move (copy);
    return true;
}

} // namespace pedagogical
