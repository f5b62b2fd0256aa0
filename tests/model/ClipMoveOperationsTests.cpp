/*
 * Exercises moving and trimming audio and MIDI clips on a ProjectModel, one at a time and in
 * groups. Most tests build a fresh arrangement, call an operation, then check its result, its
 * French message and the state of the model. A false result has two forms: with a message it is a
 * refusal, and with an empty message the request was too small to change anything. Audio positions
 * and deltas are in seconds and MIDI ones in beats, at two beats per second in the expected
 * values. The refusal tables depend on the clip positions set by makeArrangement, so moving a clip
 * there can change which check a row reaches.
 */
#include "ModelBuilders.h"
#include "ModelInvariants.h"
#include "model/FrenchText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace modeltest;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

/** Two mono tracks and a stereo one; "L" and "R" meet on "mono" with a crossfade. */
ProjectModel makeArrangement()
{
    // On "mono", "L" covers 0 to 2 s and "R" 2 to 4 s; "O" covers 10 to 12 s on "other". On
    // "keys", "M1" covers beats 0 to 4 and "M2" beats 8 to 12, which leaves four free beats
    // between them. Tests reach tracks by index, so the order of creation matters too.
    ProjectModel model;
    auto& mono = addTrack (model, "mono", 1);
    mono.name = "Voix";
    auto& other = addTrack (model, "other", 1);
    other.name = "Basse";
    addTrack (model, "stereo", 2);
    addClip (model, mono, "L", 0.0, 2.0, 0.0, 5.0);
    addClip (model, mono, "R", 2.0, 2.0, 1.0, 5.0);
    addClip (model, other, "O", 10.0, 2.0);
    // "L" has 3 s of source left after its end and "R" has 1 s before its start, so half a second
    // fits. Both clips must already touch when this is called. EXPECT_TRUE is needed here because
    // ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE (model.toggleCrossfade ("L", "R", 0.5));

    auto& keys = addInstrumentTrack (model, "keys");
    keys.name = "Clavier";
    addMidiClip (keys, "M1", 0.0, 4.0);
    addMidiClip (keys, "M2", 8.0, 4.0);
    addInstrumentTrack (model, "drums");
    return model;
}
}

TEST (MoveAudioClip, RefusalsComeInOrderAndChangeNothing)
{
    struct Case { const char* name; const char* clip; const char* track; double start; const char8_t* message; };
    // The first and third rows have several faults at once, which fixes the order of the checks:
    // position, then clip, then track. "keys" exists but is an instrument track, so it counts as
    // no destination. In the occupied rows, "L" would cover 11 to 13 s and meet "O", or 1 to 3 s
    // and meet "R".
    const Case cases[] = {
        { "negative start", "missing", "missing", -0.5, u8"La position demandée n’est pas valide." },
        { "NaN start", "L", "mono", notANumber, u8"La position demandée n’est pas valide." },
        { "missing clip", "missing", "missing", 1.0, u8"Le clip déplacé n’existe plus." },
        { "missing track", "L", "keys", 1.0, u8"La destination n’est pas une piste audio disponible." },
        { "mono clip", "L", "stereo", 1.0, u8"Un clip mono ne peut être déposé que sur une piste mono." },
        { "occupied", "L", "other", 11.0, u8"La piste « Basse » est déjà occupée à cet endroit." },
        { "occupied own track", "L", "mono", 1.0, u8"La piste « Voix » est déjà occupée à cet endroit." },
    };

    for (const auto& c : cases)
    {
        auto model = makeArrangement();
        // Taken before the call, so that a refusal which had already altered part of the model
        // would show up.
        const auto before = modelFingerprint (model);
        juce::String message;
        EXPECT_FALSE (model.moveAudioClip (c.clip, c.track, c.start, message)) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }

    auto model = makeArrangement();
    // The copy comes from a mono track and only its id is changed, so the refusal below must
    // follow from the track that holds the clip, not from the clip itself. The spot at 20 s on
    // "mono" is free, which rules out an occupied place as the cause.
    model.tracks[2].clips.push_back (model.tracks[0].clips[0]);
    model.tracks[2].clips[0].id = "S";
    juce::String message;
    EXPECT_FALSE (model.moveAudioClip ("S", "mono", 20.0, message));
    EXPECT_EQ (message, frenchText (u8"Un clip stéréo ne peut être déposé que sur une piste stéréo."));
}

TEST (MoveAudioClip, AMoveDropsTheClipsCrossfadesEvenOnItsOwnTrack)
{
    auto model = makeArrangement();
    juce::String message;
    // Half a microsecond counts as no move: the call returns false without a message and leaves
    // the crossfade alone.
    EXPECT_FALSE (model.moveAudioClip ("R", "mono", 2.0000005, message));
    EXPECT_TRUE (message.isEmpty());
    EXPECT_EQ (model.tracks[0].crossfades.size(), 1u);

    // One millisecond is a real move. The new place overlaps the old one almost entirely, so a
    // clip must not be tested against itself.
    EXPECT_TRUE (model.moveAudioClip ("R", "mono", 2.001, message));
    EXPECT_TRUE (model.tracks[0].crossfades.empty());
    // The position in beats has to follow the one in seconds: 2.001 s at two beats per second is
    // 4.002.
    EXPECT_DOUBLE_EQ (audioClip (model, "R")->startBeats, 4.002);
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (MoveAudioClip, ToAnotherTrackKeepsItsSettingsAndTheOrder)
{
    auto model = makeArrangement();
    // Values that differ from a new clip's, so that a move which rebuilt the clip instead of
    // carrying it over would be noticed.
    model.tracks[0].clips[0].gainDb = -4.0;
    model.tracks[0].clips[0].repeatSourceId = "O";
    juce::String message;
    ASSERT_TRUE (model.moveAudioClip ("L", "other", 1.0, message));

    const auto& other = model.tracks[1];
    ASSERT_EQ (other.clips.size(), 2u);
    // "L" arrives after "O" was added but starts earlier, at 1 s against 10 s, so it must be
    // inserted by start time and not appended.
    EXPECT_EQ (other.clips[0].id, "L");
    EXPECT_EQ (other.clips[0].startBeats, 2.0);
    EXPECT_EQ (other.clips[0].gainDb, -4.0);
    EXPECT_EQ (other.clips[0].repeatSourceId, "O");
    EXPECT_EQ (model.tracks[0].clips.size(), 1u);
    EXPECT_TRUE (model.tracks[0].crossfades.empty());
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (MoveMidiClip, RefusalsAndMoves)
{
    struct Case { const char* name; const char* clip; const char* track; double start; const char8_t* message; };
    // "L" is an audio clip, so the MIDI lookup does not find it. For "huge", the largest double
    // plus a length of 1.0e308 overflows to infinity: the start alone is valid and the end is not.
    // "M1" moved to beat 5 would end at 9 and overlap "M2", which starts at 8.
    const Case cases[] = {
        { "negative", "M1", "keys", -1.0, u8"La position MIDI demandée n’est pas valide." },
        { "missing clip", "L", "keys", 1.0, u8"Le clip MIDI déplacé n’existe plus." },
        { "audio track", "M1", "mono", 1.0, u8"La destination n’est pas une piste instrument ou MIDI disponible." },
        { "infinite end", "huge", "keys", std::numeric_limits<double>::max(), u8"La position de fin calculée pour le clip MIDI n’est pas valide." },
        { "occupied", "M1", "keys", 5.0, u8"La piste « Clavier » contient déjà un clip MIDI à cet endroit." },
    };

    for (const auto& c : cases)
    {
        auto model = makeArrangement();
        // It sits on "drums" because its enormous length would otherwise cover the clips on "keys"
        // and disturb the other rows.
        addMidiClip (model.instrumentTracks[1], "huge", 0.0, 1.0e308);
        const auto before = modelFingerprint (model);
        // Starting with text shows that the call replaces the message; further down, a move too
        // small to count must clear it.
        juce::String message = "stale";
        EXPECT_FALSE (model.moveMidiClip (c.clip, c.track, c.start, message)) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }

    auto model = makeArrangement();
    juce::String message = "stale";
    EXPECT_FALSE (model.moveMidiClip ("M2", "keys", 8.0000005, message));
    EXPECT_TRUE (message.isEmpty());
    // "M2" now covers beats 4 to 8 and starts exactly where "M1" ends. Touching is allowed;
    // overlapping is not.
    EXPECT_TRUE (model.moveMidiClip ("M2", "keys", 4.0, message));
    EXPECT_TRUE (model.moveMidiClip ("M1", "drums", 2.0, message));
    EXPECT_EQ (model.instrumentTracks[1].clips[0].id, "M1");
    // With "M1" gone to "drums", the first clip left on "keys" is "M2" at its new beat.
    EXPECT_EQ (model.instrumentTracks[0].clips[0].startBeats, 4.0);
    EXPECT_TRUE (holdsInvariants (model));
}

//==============================================================================
TEST (MoveClipsBy, RefusalsAreAllOrNothing)
{
    struct Case { const char* name; juce::StringArray ids; double audio, midi; const char8_t* message; };
    // Both deltas are checked even if the selection has no clip of that kind: the second row
    // selects audio and fails on its MIDI delta. For -3 s, "O" could go to 7 s, but "R" would land
    // at -1 s, so neither moves. "M1" moved by 5 beats would cover 5 to 9 and hit the unselected
    // "M2".
    const Case cases[] = {
        { "NaN delta", { "L" }, notANumber, 0.0, u8"Le déplacement groupé demande un delta audio et un delta MIDI valides." },
        { "infinite MIDI delta", { "L" }, 0.0, infinity, u8"Le déplacement groupé demande un delta audio et un delta MIDI valides." },
        { "missing clip", { "L", "gone" }, 1.0, 0.0, u8"Un clip de la sélection n’existe plus." },
        { "before the start", { "O", "R" }, -3.0, 0.0, u8"Le déplacement groupé placerait un clip audio avant le début du projet." },
        // "R" is shifted in the copy before "early" is refused.
        { "one clip before the start", { "R", "early" }, -1.5, 0.0, u8"Le déplacement groupé placerait un clip audio avant le début du projet." },
        { "MIDI before the start", { "M2", "M1" }, 0.0, -1.0, u8"Le déplacement groupé placerait un clip MIDI avant le début du projet." },
        { "hits a fixed clip", { "O" }, -8.5, 0.0, u8"La piste « Basse » est déjà occupée à la position demandée." },
        { "hits a fixed MIDI clip", { "M1" }, 0.0, 5.0, u8"La piste « Clavier » contient déjà un clip MIDI à la position demandée." },
    };

    for (const auto& c : cases)
    {
        auto model = makeArrangement();
        addClip (model, model.tracks[1], "early", 1.0, 0.5);
        // "O" moved by -8.5 s covers 1.5 to 3.5 s. It would merely touch "early", which ends at
        // 1.5 s, so a clip from 2 to 3 s is needed to provoke the collision.
        if (juce::String (c.name) == "hits a fixed clip")
            addClip (model, model.tracks[1], "fixed", 2.0, 1.0);

        const auto before = modelFingerprint (model);
        juce::String message;
        EXPECT_FALSE (model.moveClipsBy (c.ids, c.audio, c.midi, message)) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }

    auto model = makeArrangement();
    model.tracks[1].clips[0].id = "M1";   // the same id on an audio and a MIDI clip
    juce::String message;
    EXPECT_FALSE (model.moveClipsBy ({ "M1" }, 1.0, 1.0, message));
    EXPECT_EQ (message, frenchText (u8"La sélection contient un identifiant de clip ambigu."));
}

TEST (MoveClipsBy, CrossfadesSurviveOnlyWhenBothClipsMove)
{
    auto both = makeArrangement();
    juce::String message;
    // "L" is listed twice but must move once: it ends at 1.5 s, not at 3 s. The crossfade stays
    // because its two clips keep their junction.
    ASSERT_TRUE (both.moveClipsBy ({ "L", "R", "L" }, 1.5, 0.0, message));
    EXPECT_EQ (both.tracks[0].crossfades.size(), 1u);
    EXPECT_EQ (audioClip (both, "L")->startSeconds, 1.5);
    EXPECT_EQ (audioClip (both, "L")->startBeats, 3.0);
    EXPECT_TRUE (holdsInvariants (both));

    auto one = makeArrangement();
    // "R" goes to 3.5 s while "L" still ends at 2 s, so a crossfade between them would have no
    // junction left.
    ASSERT_TRUE (one.moveClipsBy ({ "R" }, 1.5, 0.0, message));
    EXPECT_TRUE (one.tracks[0].crossfades.empty());
    EXPECT_TRUE (holdsInvariants (one));
}

TEST (MoveClipsBy, ANegligibleAudioDeltaMovesOnlyMidiClips)
{
    auto model = makeArrangement();
    juce::String message;
    // The audio delta is zero, so "L" and "R" stay and keep their crossfade, while "M2" goes from
    // beat 8 to 9. The call still succeeds because one kind of clip moved.
    EXPECT_TRUE (model.moveClipsBy ({ "L", "R", "M2" }, 0.0, 1.0, message));
    EXPECT_EQ (audioClip (model, "L")->startSeconds, 0.0);
    EXPECT_EQ (midiClip (model, "M2")->startBeats, 9.0);
    EXPECT_EQ (model.tracks[0].crossfades.size(), 1u);

    // Only audio clips selected and no audio movement: nothing to do.
    EXPECT_FALSE (model.moveClipsBy ({ "L" }, 0.0000005, 1.0, message));
    // Like the single moves, a call with nothing to do returns false and leaves no message, so a
    // caller can tell it from a refusal.
    EXPECT_TRUE (message.isEmpty());
    EXPECT_FALSE (model.moveClipsBy ({}, 1.0, 1.0, message));
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (MoveClipsBy, SelectedClipsKeepTheirDistancesAcrossTracks)
{
    auto model = makeArrangement();
    juce::String message;
    // "L" moves into the place "R" leaves: selected clips are not tested against each other.
    ASSERT_TRUE (model.moveClipsBy ({ "L", "R", "O" }, 2.0, 0.0, message));
    // The clips lie on two tracks but share one delta, so "O" on "other" is still 10 s after "L".
    EXPECT_EQ (audioClip (model, "L")->startSeconds, 2.0);
    EXPECT_EQ (audioClip (model, "R")->startSeconds, 4.0);
    EXPECT_EQ (audioClip (model, "O")->startSeconds, 12.0);
    EXPECT_TRUE (holdsInvariants (model));
}

//==============================================================================
TEST (TrimAudioClips, LimitsAndRefusals)
{
    struct Case
    {
        const char* name;
        double duration, offset, sourceDuration;
        bool trimStart;
        double delta;
        bool accepted;
    };
    // A start trim adds the delta to start and offset and takes it from the duration; an end trim
    // adds it to the duration. So +1 s on 1.04 s leaves 40 ms and is refused, while +0.99 s leaves
    // 50 ms and passes. With offset 3, -1.5 s stays inside the source but would put the start at
    // -0.5 s. An end trim of 0.6 s needs 2.6 s of a 2.5 s source.
    const Case cases[] = {
        { "start +1 s on 1.04 s", 1.04, 0.0, 1.04, true, 1.0, false },
        { "start +0.99 s on 1.04 s", 1.04, 0.0, 1.04, true, 0.99, true },
        { "start -0.5 s at offset 0", 2.0, 0.0, 5.0, true, -0.5, false },
        { "start -0.5 s at offset 0.5", 2.0, 0.5, 5.0, true, -0.5, true },
        { "start before the project", 2.0, 3.0, 6.0, true, -1.5, false },
        { "end past the source", 2.0, 0.0, 2.5, false, 0.6, false },
        { "end up to the source", 2.0, 0.0, 2.5, false, 0.5, true },
        { "end below 50 ms", 2.0, 0.0, 2.0, false, -1.96, false },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        auto& track = addTrack (model, "t");
        // Starting at 1 s leaves room for the -0.5 s trims, so those rows depend on the source
        // offset and not on the start of the project.
        addClip (model, track, "c", 1.0, c.duration, c.offset, c.sourceDuration);
        const auto before = modelFingerprint (model);

        juce::String message;
        EXPECT_EQ (model.trimAudioClips ({ "c" }, c.trimStart, c.delta, message), c.accepted) << c.name;

        if (! c.accepted)
        {
            // The three limits share one message, so a failing row does not tell which limit was
            // applied; the row name does.
            EXPECT_EQ (message, frenchText (u8"Le trim groupé dépasserait le début du projet, la source audio ou la durée minimale.")) << c.name;
            EXPECT_EQ (modelFingerprint (model), before) << c.name;
        }

        EXPECT_TRUE (holdsInvariants (model)) << c.name;
    }
}

TEST (TrimAudioClips, ShorteningShortensTheFades)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    auto& clip = addClip (model, track, "c", 0.0, 4.0, 0.0, 4.0);
    clip.fadeInSeconds = 1.5;
    clip.fadeOutSeconds = 1.0;

    juce::String message;
    // Four seconds become two. The fade-in keeps its 1.5 s and the fade-out gets the remaining 0.5
    // s instead of its 1 s.
    ASSERT_TRUE (model.trimAudioClips ({ "c" }, false, -2.0, message));
    // The grouped trim replaced the model's vectors: look the clip up again.
    EXPECT_EQ (audioClip (model, "c")->fadeInSeconds, 1.5);
    EXPECT_EQ (audioClip (model, "c")->fadeOutSeconds, 0.5);

    // One second is left, which is shorter than the fade-in: it is cut to 1 s and nothing remains
    // for the fade-out. Together the fades must not exceed the duration.
    ASSERT_TRUE (model.trimAudioClips ({ "c" }, true, 1.0, message));
    EXPECT_EQ (audioClip (model, "c")->durationSeconds, 1.0);
    EXPECT_EQ (audioClip (model, "c")->fadeInSeconds, 1.0);
    EXPECT_EQ (audioClip (model, "c")->fadeOutSeconds, 0.0);
    // A start trim moves the clip on the timeline as well: 0 s plus 1 s is beat 2.
    EXPECT_EQ (audioClip (model, "c")->startBeats, 2.0);
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (TrimAudioClips, SelectionAndNeighbourRefusals)
{
    struct Case { const char* name; juce::StringArray ids; bool trimStart; double delta; const char8_t* message; };
    // The neighbour rows stay within the source, so only the other clip can stop them. "L" would
    // end at 2.5 s, past the start of "R" at 2 s, with 5 s of source available. "R" would start at
    // 1.1 s, inside "L", with its offset still at 0.1 s.
    const Case cases[] = {
        { "NaN delta", { "L" }, true, notANumber, u8"Le trim groupé demande un delta temporel valide." },
        { "missing clip", { "L", "gone" }, true, 0.1, u8"Un clip audio de la sélection n’existe plus." },
        { "MIDI clip", { "L", "M1" }, true, 0.1, u8"Le trim audio groupé ne peut contenir que des clips audio uniques." },
        { "meets a neighbour", { "L" }, false, 0.5, u8"Le trim groupé rencontrerait un clip voisin sur la piste « Voix »." },
        { "over a neighbour", { "R" }, true, -0.9, u8"Le trim groupé rencontrerait un clip voisin sur la piste « Voix »." },
    };

    for (const auto& c : cases)
    {
        auto model = makeArrangement();
        const auto before = modelFingerprint (model);
        juce::String message;
        EXPECT_FALSE (model.trimAudioClips (c.ids, c.trimStart, c.delta, message)) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }

    auto model = makeArrangement();
    juce::String message;
    // The same half-microsecond tolerance as for moves.
    EXPECT_FALSE (model.trimAudioClips ({ "L" }, true, 0.0000005, message));
    EXPECT_TRUE (message.isEmpty());
    // A trim drops the crossfades of the trimmed clips.
    EXPECT_TRUE (model.trimAudioClips ({ "L" }, false, -0.5, message));
    EXPECT_TRUE (model.tracks[0].crossfades.empty());
    EXPECT_TRUE (holdsInvariants (model));
}

//==============================================================================
TEST (TrimMidiClip, GrowsTheSourceAtTheFrontAndKeepsNotesInPlace)
{
    ProjectModel model;
    auto& track = addInstrumentTrack (model, "keys");
    // The notes below are read through this reference after several trims, so the test relies on
    // the single MIDI trim editing the clip in place.
    auto& clip = addMidiClip (track, "m", 4.0, 4.0);
    MidiNote note;
    note.id = "n";
    note.startBeats = 1.0;
    clip.notes.push_back (note);

    juce::String message;
    // The trim takes a new start and length, not deltas. Starting two beats earlier than the
    // source allows adds two beats at its front, so the offset stays 0 and the note goes from 1 to
    // 3 within the source.
    ASSERT_TRUE (model.trimMidiClip ("m", 2.0, 6.0, message));
    EXPECT_EQ (clip.startBeats, 2.0);
    EXPECT_EQ (clip.sourceOffsetBeats, 0.0);
    EXPECT_EQ (clip.sourceLengthBeats, 6.0);
    EXPECT_EQ (clip.notes[0].startBeats, 3.0);   // still at beat 5 on the timeline

    // Shortening never shrinks the source.
    ASSERT_TRUE (model.trimMidiClip ("m", 3.0, 1.0, message));
    // The start moved from beat 2 to 3, so the offset grows by one. Notes are placed relative to
    // the source, hence the note keeps its value.
    EXPECT_EQ (clip.sourceOffsetBeats, 1.0);
    EXPECT_EQ (clip.sourceLengthBeats, 6.0);
    EXPECT_EQ (clip.notes[0].startBeats, 3.0);

    // Growing past the end extends the source there.
    ASSERT_TRUE (model.trimMidiClip ("m", 3.0, 7.0, message));
    // Offset 1 plus length 7 needs 8 beats of source, more than the 6 it had.
    EXPECT_EQ (clip.sourceLengthBeats, 8.0);
    EXPECT_FALSE (model.trimMidiClip ("m", 3.0, 7.0000005, message));
    EXPECT_TRUE (message.isEmpty());
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (TrimMidiClip, Refusals)
{
    struct Case { const char* name; const char* clip; double start, length; const char8_t* message; };
    // "L" exists but is audio, so this call reports it as missing. In the infinite row each value
    // is finite and the sum overflows. With a length of 8.5 beats, "M1" would run half a beat into
    // "M2".
    const Case cases[] = {
        { "negative start", "M1", -1.0, 4.0, u8"Le trim MIDI demande une position ou une durée invalide." },
        { "too short", "M1", 0.0, 0.2, u8"Le trim MIDI demande une position ou une durée invalide." },
        { "NaN length", "M1", 0.0, notANumber, u8"Le trim MIDI demande une position ou une durée invalide." },
        { "missing", "L", 0.0, 4.0, u8"Le clip MIDI sélectionné n’existe plus." },
        { "infinite end", "M1", std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
          u8"La fin calculée du clip MIDI n’est pas valide." },
        { "neighbour", "M1", 0.0, 8.5,
          u8"La piste « Clavier » contient déjà un clip MIDI dans cette zone. Le trim s’arrête au bord du clip voisin." },
    };

    for (const auto& c : cases)
    {
        auto model = makeArrangement();
        const auto before = modelFingerprint (model);
        juce::String message;
        EXPECT_FALSE (model.trimMidiClip (c.clip, c.start, c.length, message)) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }
}

TEST (TrimMidiClips, GroupedTrimIsAllOrNothing)
{
    auto model = makeArrangement();
    const auto before = modelFingerprint (model);
    juce::String message;

    // Unlike the single trim, the grouped one tells an audio clip from an id that does not exist.
    EXPECT_FALSE (model.trimMidiClips ({ "M1", "L" }, false, 1.0, message));
    EXPECT_EQ (message, frenchText (u8"Le trim MIDI groupé ne peut contenir que des clips MIDI uniques."));
    EXPECT_FALSE (model.trimMidiClips ({ "M1", "gone" }, false, 1.0, message));
    EXPECT_EQ (message, frenchText (u8"Un clip MIDI de la sélection n’existe plus."));
    EXPECT_FALSE (model.trimMidiClips ({ "M1" }, false, infinity, message));
    EXPECT_EQ (message, frenchText (u8"Le trim MIDI groupé demande un delta musical valide."));

    // M2 would be trimmed first, but M1 is then refused: M2 stays as it was.
    EXPECT_FALSE (model.trimMidiClips ({ "M2", "M1" }, true, -1.0, message));
    EXPECT_EQ (message, frenchText (u8"Le trim MIDI demande une position ou une durée invalide."));
    EXPECT_EQ (modelFingerprint (model), before);

    // "M1" would grow from 4 to 8.5 beats and pass the start of "M2" at 8. The text is the same as
    // for a single trim.
    EXPECT_FALSE (model.trimMidiClips ({ "M1" }, false, 4.5, message));
    EXPECT_EQ (message, frenchText (u8"La piste « Clavier » contient déjà un clip MIDI dans cette zone. Le trim s’arrête au bord du clip voisin."));
    EXPECT_EQ (modelFingerprint (model), before);

    // "M2" appears twice but loses one beat, not two: its length goes from 4 to 3 and its offset
    // from 0 to 1.
    ASSERT_TRUE (model.trimMidiClips ({ "M2", "M1", "M2" }, true, 1.0, message));
    EXPECT_EQ (midiClip (model, "M1")->startBeats, 1.0);
    EXPECT_EQ (midiClip (model, "M2")->lengthBeats, 3.0);
    EXPECT_EQ (midiClip (model, "M2")->sourceOffsetBeats, 1.0);
    EXPECT_TRUE (holdsInvariants (model));
}
