/*
 * Turns recorded takes into MIDI clips on their instrument tracks, all of them or none.
 * commitMidiTakes works in two phases: it first checks each non-empty take against the limits, the
 * clips already on its track and the takes accepted before it, then builds the clips and appends
 * them. A refusal returns from the first phase, so the tracks are as they were, createdClipIds is
 * empty and message holds the reason in French.
 */
#include "model/ProjectModel.h"
#include "model/ClipLookup.h"
#include "model/EditRules.h"
#include "model/FrenchText.h"

namespace pedagogical
{
namespace
{

    bool isSoundTakeWindow (const MidiTake& take) noexcept
    {
        // The window is the stretch of source the clip plays: offset 2 with length 4 ends at 6,
        // which fits a 6-beat source. Two finite values can still add up to infinity, hence the
        // tests on both sums.
        const auto windowEnd = take.sourceOffsetBeats + take.lengthBeats;
        return std::isfinite (take.startBeats) && take.startBeats >= 0.0
            && std::isfinite (take.lengthBeats) && take.lengthBeats >= 0.25
            && std::isfinite (take.sourceOffsetBeats) && take.sourceOffsetBeats >= 0.0
            && std::isfinite (take.sourceLengthBeats) && take.sourceLengthBeats >= 0.25
            && std::isfinite (windowEnd) && std::isfinite (take.startBeats + take.lengthBeats)
            && windowEnd <= take.sourceLengthBeats + positionTolerance;
    }

    bool isSoundCapturedNote (const CapturedMidiNote& note, double sourceLengthBeats) noexcept
    {
        // A note must lie within the whole source, not within the take's window: in an 8-beat
        // source a note from 7 to 8 passes even when the window ends at 4.
        const auto end = note.startBeats + note.lengthBeats;
        return note.noteNumber >= 0 && note.noteNumber <= 127
            && note.velocity >= 1 && note.velocity <= 127
            && std::isfinite (note.startBeats) && note.startBeats >= 0.0
            && std::isfinite (note.lengthBeats) && note.lengthBeats >= 0.0625
            && std::isfinite (end) && end <= sourceLengthBeats + positionTolerance;
    }

    // Borrowed pointers: take points into the caller's vector and track into the model, so neither
    // container may be resized between acceptance and the append.
    struct AcceptedTake
    {
        const MidiTake* take;
        InstrumentTrack* track;
    };

    MidiClip makeClipFromTake (const MidiTake& take)
    {
        MidiClip clip;
        clip.id = createRecordId();
        clip.name = trimmedLimitedName (take.clipName);
        if (clip.name.isEmpty())
            clip.name = "Prise MIDI";
        clip.startBeats = take.startBeats;
        clip.lengthBeats = take.lengthBeats;
        clip.sourceOffsetBeats = take.sourceOffsetBeats;
        clip.sourceLengthBeats = take.sourceLengthBeats;
        clip.enabled = true;

        // Note times are copied unshifted, in source time; the offset is carried by the clip
        // alone.
        for (const auto& captured : take.notes)
        {
            MidiNote note;
            note.id = createRecordId();
            note.noteNumber = captured.noteNumber;
            note.startBeats = captured.startBeats;
            note.lengthBeats = captured.lengthBeats;
            note.velocity = captured.velocity;
            clip.notes.push_back (std::move (note));
        }

        std::stable_sort (clip.notes.begin(), clip.notes.end(),
                          [] (const MidiNote& a, const MidiNote& b) { return a.startBeats < b.startBeats; });
        return clip;
    }
}

bool ProjectModel::commitMidiTakes (const std::vector<MidiTake>& takes, std::vector<juce::String>& createdClipIds,
                                    juce::String& message)
{
    createdClipIds.clear();
    message = {};

    std::vector<AcceptedTake> accepted;

    for (const auto& take : takes)
    {
        // Skipped before the track lookup, so an empty take on a deleted track is no error. It
        // yields no id either, so createdClipIds can be shorter than takes and does not match it
        // by index.
        if (take.notes.empty())
            continue;

        auto* track = findInstrumentTrack (take.trackId);
        if (track == nullptr)
        {
            message = frenchText (u8"La prise MIDI vise une piste instrument qui n’existe plus.");
            return false;
        }

        if (! isSoundTakeWindow (take))
        {
            message = frenchText (u8"Une prise MIDI possède une position, une durée ou une fenêtre source invalide.");
            return false;
        }

        for (const auto& note : take.notes)
        {
            if (! isSoundCapturedNote (note, take.sourceLengthBeats))
            {
                message = frenchText (u8"Une note de la prise MIDI est hors limites du contenu source.");
                return false;
            }
        }

        for (const auto& clip : track->clips)
        {
            if (spansCollide (take.startBeats, take.lengthBeats, clip.startBeats, clip.lengthBeats))
            {
                message = frenchText (u8"La piste « ") + track->name
                        + frenchText (u8" » contient déjà un clip MIDI dans la zone de la prise.");
                return false;
            }
        }

        // Accepted takes are not yet among track->clips, so the loop above cannot see them;
        // without this comparison two takes of one commit could land on the same beats.
        for (const auto& earlier : accepted)
        {
            if (earlier.track == track
                && spansCollide (take.startBeats, take.lengthBeats,
                                            earlier.take->startBeats, earlier.take->lengthBeats))
            {
                message = frenchText (u8"Deux prises MIDI se chevauchent sur la piste « ") + track->name
                        + frenchText (u8" ».");
                return false;
            }
        }

        accepted.push_back ({ &take, track });
    }

    // Every take passed, so nothing below can fail and the model changes in one go.
    std::vector<MidiClip> clips;
    clips.reserve (accepted.size());
    for (const auto& entry : accepted)
    {
        clips.push_back (makeClipFromTake (*entry.take));
        createdClipIds.push_back (clips.back().id);
    }

    // Both vectors share one index because clips was filled in the order of accepted. The ids were
    // copied out earlier, as the clips are moved from here.
    for (size_t i = 0; i < accepted.size(); ++i)
        accepted[i].track->clips.push_back (std::move (clips[i]));

    for (const auto& entry : accepted)
        sortMidiClips (*entry.track);
    return true;
}
}
