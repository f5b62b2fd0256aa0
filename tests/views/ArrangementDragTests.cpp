/*
 * Plays mouse gestures on the arrangement view and checks the exact list of hook calls that
 * results, arguments included. Most tests walk a table of Drag rows through run, which sends a
 * press, four evenly spaced moves and a release, then compares the calls and the number of undo
 * entries. Audio edits call their hooks while the pointer moves, whereas MIDI edits call theirs
 * once, at the release. The remaining tests drive a MouseGesture by hand to look at the view's
 * state between the press and the release. Expected values follow from the fixtures' clip
 * positions and scale, so changing either means working out the rows again.
 */
#include "ArrangementDragFixture.h"

namespace zendrel::test
{
namespace
{

// Positions convert as x = 196 + 90 * seconds: a1 spans x 286 to 376, and a press a few pixels
// inside either end trims instead of moving.
TEST_F (ArrangementDrags, SingleAudioMovesAndTrims)
{
    // Builds the log entry of a refusal. The message is compared whole, so rewording it in the
    // view breaks these rows.
    const auto refusal = [] (const char* text) { return "onMoveRefused " + utf8 (text).toStdString(); };

    // Four steps rarely give four calls, because a move to the position the clip already has is
    // not announced. In the first row the pointer travels 1 s in steps of 0.25 s: the starts 1.25,
    // 1.5, 1.75 and 2 snap to 1.5, 1.5, 2 and 2, hence two calls. Trim previews do repeat: the end
    // trim asks for ends of 2.5, 3, 3.5 and 4 s, and the last two are held at a2's start, giving a
    // length of 2 s three times.
    const Drag drags[] = {
        { "move on its own track, snapped to beats", {}, at (1.5, 0), at (2.5, 0), 0,
          { "onGestureStart", "onMoveAudioClip a1 A 1.5", "onMoveAudioClip a1 A 2" }, 1 },
        { "stops at its neighbour instead of being refused", {}, at (1.5, 0), at (4.5, 0), 0,
          { "onGestureStart", "onMoveAudioClip a1 A 2" }, 1 },
        { "to another track, touching its clip", {}, at (1.5, 0), at (3.5, 1), 0,
          { "onGestureStart", "onMoveAudioClip a1 A 1.5", "onMoveAudioClip a1 B 2", "onMoveAudioClip a1 B 2.5",
            "onMoveAudioClip a1 B 3" }, 1 },
        { "a mono clip released over a stereo track", {}, at (1.5, 0), at (3.5, 2), 0,
          { "onGestureStart", "onMoveAudioClip a1 B 2", refusal ("Clip mono : choisissez une piste mono") }, 1 },
        { "released over an instrument row: nothing applied", {}, at (1.5, 0), at (1.5, 3), 0,
          { refusal ("Destination non audio") }, 0 },
        { "with Alt the clip follows the pointer", {}, at (1.5, 0), px (349, 0), alt,
          { "onGestureStart", "onMoveAudioClip a1 A 1.05", "onMoveAudioClip a1 A 1.1", "onMoveAudioClip a1 A 1.15",
            "onMoveAudioClip a1 A 1.2" }, 1 },
        { "start trim to the left stops at the source start", {}, px (290, 0), px (200, 0), 0,
          { "onGestureStart", "onAudioClipTrimPreview a1 0.5 1.5 0", "onAudioClipTrimPreview a1 0.5 1.5 0",
            "onAudioClipTrimPreview a1 0.5 1.5 0" }, 1 },
        { "end trim to the right stops at the next clip", {}, px (372, 0), px (552, 0), 0,
          { "onGestureStart", "onAudioClipTrimPreview a1 1 1.5 0.5", "onAudioClipTrimPreview a1 1 2 0.5",
            "onAudioClipTrimPreview a1 1 2 0.5", "onAudioClipTrimPreview a1 1 2 0.5" }, 1 },
        { "end trim never leaves less than 50 ms", {}, px (372, 0), px (172, 0), 0,
          { "onGestureStart", "onAudioClipTrimPreview a1 1 0.5 0.5", "onAudioClipTrimPreview a1 1 0.05 0.5",
            "onAudioClipTrimPreview a1 1 0.05 0.5", "onAudioClipTrimPreview a1 1 0.05 0.5" }, 1 },
        { "a press and release without moving changes nothing", {}, at (1.5, 0), at (1.5, 0), 0, {}, 0 },
        { "dragged out of the view over the top", {}, at (1.5, 0), { 331.0f, -60.0f }, 0,
          { refusal ("Destination non audio") }, 0 },
        { "dragged out of the view on the left: stops at the project start", {}, at (1.5, 0), { -200.0f, 90.0f }, 0,
          { "onGestureStart", "onMoveAudioClip a1 A 0" }, 1 },
    };

    // Accepted steps edit the model through the hooks, and run resets the selection, the calls and
    // the undo stack but not the model. Without this copy a row would start where the previous one
    // left a1.
    const auto original = model;
    for (const auto& d : drags)
    {
        model = original;
        run (d);
    }

    // What the last accepted step left stays: the clip refused over the stereo track sits on B.
    model = original;
    // Picks the stereo row by its index, so a row inserted above it in the table has to shift this
    // number.
    run (drags[3]);
    // Stops the test here if the clip is gone, since the last check dereferences the pointer.
    ASSERT_NE (audio ("a1"), nullptr);
    EXPECT_EQ (model.tracks[1].clips.size(), 2u);
    EXPECT_DOUBLE_EQ (audio ("a1")->startSeconds, 2.0);
}

// A group moves or trims by one common offset, and it is accepted or refused as a whole.
TEST_F (ArrangementDrags, GroupedAudioMovesAndTrims)
{
    // Each offset counts from where the clips stand now, not from the press: the 1 s move arrives
    // as 0.5 and another 0.5. The suffix "undo" asks for an undo entry with the step and "-" means
    // the gesture already has one. In the refused start trim, b1 has no source before its start
    // (offset 0), although a1 has 0.5 s, so both attempts still carry "undo" and nothing is
    // recorded.
    const Drag drags[] = {
        { "grouped move: one undo entry at the first applied step", { "a1", "b1" }, at (1.5, 0), at (2.5, 0), 0,
          { "onMoveClips [a1,b1] 0.5 undo", "onMoveClips [a1,b1] 0.5 -" }, 1 },
        { "grouped move onto another track is refused at the release", { "a1", "b1" }, at (1.5, 0), at (1.5, 1), 0,
          { "onMoveRefused " + utf8 ("Déplacement groupé : conservez les pistes d’origine").toStdString() }, 0 },
        { "grouped end trim", { "a1", "b1" }, px (372, 0), px (417, 0), 0, { "onTrimAudioClips [a1,b1] end 0.5 undo" }, 1 },
        { "grouped start trim refused by the model", { "a1", "b1" }, px (290, 0), px (245, 0), 0,
          { "onTrimAudioClips [a1,b1] start -0.5 undo", "onTrimAudioClips [a1,b1] start -0.5 undo",
            "onMoveRefused " + utf8 ("Le trim groupé dépasserait le début du projet, la source audio ou la durée minimale.").toStdString() },
          0 },
    };

    const auto original = model;
    for (const auto& d : drags)
    {
        model = original;
        run (d);
    }

    // A refused first step does not use up the undo entry: the next applied step records it.
    model = original;
    view->setSelectedClips ({ "a2", "b1" }, "a2");
    calls.clear();
    undoStack.clear();
    MouseGesture mouse (*view);
    mouse.down (at (3.5, 0));
    mouse.drag (px (view->xOf (3.5) - 135, 0)); // b1 would start before 0 and a2 overlap a1
    mouse.drag (px (view->xOf (3.5) - 45, 0));
    mouse.up (px (view->xOf (3.5) - 45, 0));
    // The second offset is -0.5 rather than +1 because the refused step moved nothing. No refusal
    // is reported at the release either, as the last step was accepted.
    EXPECT_EQ (calls, (Calls { "onMoveClips [a2,b1] -1.5 undo", "onMoveClips [a2,b1] -0.5 undo" }));
    EXPECT_EQ (undoStack.size(), 1u);
    EXPECT_DOUBLE_EQ (audio ("b1")->startSeconds, 0.5);
    EXPECT_DOUBLE_EQ (audio ("a2")->startSeconds, 2.5);
}

// MIDI positions are in beats, and at tempo 120 one beat is 0.5 s or 45 px: m1 covers beats 2 to 4
// and m2 beats 8 to 10.
TEST_F (ArrangementDrags, MidiMovesAndTrimsCommitAtTheRelease)
{
    const auto refusal = [] (const char* text) { return "onMoveRefused " + utf8 (text).toStdString(); };

    // A single MIDI move onto an occupied place is refused, where an audio clip would stop at its
    // neighbour; trims do stop at a limit. The end trim travels 270 px, or 6 beats, which would
    // put the end at beat 10, but m2 holds it at 8, so the length is 6. The move beyond the right
    // edge travels 869 px, about 19.3 beats, and snaps from 21.3 to 21. Grouped moves are given in
    // seconds even for MIDI, grouped trims of MIDI clips in beats.
    const Drag drags[] = {
        { "move along its track", {}, at (1.5, 3), at (2.5, 3), 0, { "onMoveMidiClip m1 I 4" }, 1 },
        { "move to another instrument track", {}, at (1.5, 3), at (2.5, 4), 0, { "onMoveMidiClip m1 J 4" }, 1 },
        { "move onto the next clip", {}, at (1.5, 3), at (4.5, 3), 0, { refusal ("Zone occupée : aucun chevauchement MIDI") }, 0 },
        { "move onto an audio row", {}, at (1.5, 3), at (1.5, 0), 0,
          { refusal ("Destination non MIDI : choisissez une piste instrument") }, 0 },
        { "move over the headers", {}, at (1.5, 3), px (100, 3), 0, { refusal ("Déposez le clip dans la zone de montage") }, 0 },
        { "back where it started", {}, at (1.5, 3), at (1.5, 3), 0, {}, 0 },
        { "grouped move along the track", { "m1", "m2" }, at (1.5, 3), at (2.0, 3), 0,
          { "onMoveClips [m1,m2] 0.5 undo" }, 1 },
        { "grouped move to another track", { "m1", "m2" }, at (1.5, 3), at (1.5, 4), 0,
          { refusal ("Déplacement groupé : conservez les pistes d’origine") }, 0 },
        { "end trim stops at the next clip", {}, px (374, 3), px (644, 3), 0, { "onTrimMidiClip m1 2 6" }, 1 },
        { "start trim to the project start", {}, px (288, 3), px (108, 3), 0, { "onTrimMidiClip m1 0 4" }, 1 },
        { "start trim keeps a quarter beat", {}, px (288, 3), px (420, 3), alt, { "onTrimMidiClip m1 3.75 0.25" }, 1 },
        { "an unchanged trim calls nothing", {}, px (374, 3), px (378, 3), 0, {}, 0 },
        { "move released beyond the right edge of the view", {}, at (1.5, 3), { 1200.0f, 426.0f }, 0, { "onMoveMidiClip m1 I 21" }, 1 },
        { "grouped end trim", { "m1", "m2" }, px (374, 3), px (419, 3), 0, { "onTrimMidiClips [m1,m2] end 1 undo" }, 1 },
    };

    const auto original = model;
    for (const auto& d : drags)
    {
        model = original;
        run (d);
        // Both flags must be down after every row, including those that were refused or changed
        // nothing.
        EXPECT_FALSE (view->midiMoveActive);
        EXPECT_FALSE (view->midiTrimActive);
    }
}

// Three gestures share one model, so each starts from what the previous release left.
TEST_F (ArrangementDrags, PreviewsFollowTheDragUntilTheRelease)
{
    MouseGesture mouse (*view);
    mouse.down (at (1.5, 3));
    mouse.drag (at (2.5, 4));
    EXPECT_TRUE (view->midiMoveActive);
    EXPECT_TRUE (view->midiMoveValid);
    EXPECT_EQ (view->midiMoveTargetRow, 4);
    EXPECT_EQ (view->midiMoveStatus, utf8 ("Instrument J · 4,00 temps — destination valide"));
    // The target row follows the pointer even onto a row that cannot take the clip; only the valid
    // flag tells the two cases apart.
    mouse.drag (at (2.5, 0));
    EXPECT_EQ (view->midiMoveTargetRow, 0);
    EXPECT_FALSE (view->midiMoveValid);
    mouse.up (at (2.5, 0));
    EXPECT_EQ (view->midiMoveTargetRow, -1);

    // The refused release left m1 at beats 2 to 4, so its end is still at x 376 and this press
    // catches it. The 45 px that follow add one beat to its length of 2.
    mouse.down (px (374, 3));
    mouse.drag (px (419, 3));
    EXPECT_TRUE (view->midiTrimActive);
    EXPECT_DOUBLE_EQ (view->midiTrimPreviewLength, 3.0);
    mouse.up (px (419, 3));

    mouse.down (at (1.5, 0));
    // a1 is mono and row 2 is stereo, so the target is shown but marked invalid.
    mouse.drag (at (1.5, 2));
    EXPECT_TRUE (view->audioMoveTargetShown);
    EXPECT_FALSE (view->audioMoveTargetValid);
    EXPECT_EQ (view->audioMoveTargetRow, 2);
    mouse.drag (at (3.5, 1));
    EXPECT_TRUE (view->audioMoveTargetValid);
    EXPECT_EQ (view->audioDragStatus, utf8 ("Piste B · MONO — destination valide"));
    mouse.up (at (3.5, 1));
    EXPECT_FALSE (view->audioMoveTargetShown);
}

// Row 0: C1 [1, 2) and C2 [2, 3) touching (C2's source starts 1 s in), crossfaded over 0.2 s:
// the junction at x 376, crossfade handles at 367 and 385, fade handles on the clips' top edge.
class ArrangementHandles : public ArrangementDrags
{
protected:
    // Replaces the parent's setup without calling it, so the model holds only these two tracks.
    void SetUp() override
    {
        // The 1 s of source before c2 lets the junction move left: at its limit of 1.05 s, c2
        // needs 0.95 s of it.
        auto track = audioTrack ("A", 1, { audioClip ("c1", 1.0, 1.0, 0.0, 10.0), audioClip ("c2", 2.0, 1.0, 1.0, 10.0) });
        track.crossfades.push_back ({ "c1", "c2", 0.2 });
        model.tracks.push_back (track);
        model.instrumentTracks.push_back (instrumentTrack ("I"));
        makeView (1000, 600);
        view->seekOnTrackClick = false;
        view->setSelectedTracks ({ "A", "I" }, "A");
    }
};

TEST_F (ArrangementHandles, FadesGainCrossfadesAndJunctions)
{
    // The crossfade is centred on the junction, so a handle moved by 4.5 px (0.05 s) changes the
    // duration by 0.1 s: 0.2 becomes 0.3, then 0.4. Fades skip the grid, which is why the fade-out
    // grows by 34 px, or 0.377778 s, a step until it reaches the clip's length of 1 s. The
    // junction does snap: its first step, to 2.125 s, falls back to 2 and calls nothing.
    const Drag drags[] = {
        { "crossfade right handle outwards: twice the distance", {}, px (385, 0), px (403, 0), 0,
          { "onGestureStart", "onCrossfadeDurationPreview c1 c2 0.3", "onCrossfadeDurationPreview c1 c2 0.4",
            "onCrossfadeDurationPreview c1 c2 0.5", "onCrossfadeDurationPreview c1 c2 0.6" }, 1 },
        { "crossfade left handle outwards", {}, px (367, 0), px (349, 0), 0,
          { "onGestureStart", "onCrossfadeDurationPreview c1 c2 0.3", "onCrossfadeDurationPreview c1 c2 0.4",
            "onCrossfadeDurationPreview c1 c2 0.5", "onCrossfadeDurationPreview c1 c2 0.6" }, 1 },
        { "crossfade never below 10 ms", {}, px (385, 0), px (295, 0), 0,
          { "onGestureStart", "onCrossfadeDurationPreview c1 c2 0.01", "onCrossfadeDurationPreview c1 c2 0.01",
            "onCrossfadeDurationPreview c1 c2 0.01", "onCrossfadeDurationPreview c1 c2 0.01" }, 1 },
        { "fade-in, never snapped", {}, px (286, 0, 16), px (331, 0, 16), 0,
          { "onGestureStart", "onClipFadesPreview c1 0.125 0", "onClipFadesPreview c1 0.25 0", "onClipFadesPreview c1 0.375 0",
            "onClipFadesPreview c1 0.5 0" }, 1 },
        { "fade-in dragged left of the clip stays 0: nothing announced", {}, px (286, 0, 16), px (266, 0, 16), 0, {}, 0 },
        { "fade-out of c2 dragged past its fade-in", {}, px (466, 0, 16), px (330, 0, 16), 0,
          { "onGestureStart", "onClipFadesPreview c2 0 0.377778", "onClipFadesPreview c2 0 0.755556", "onClipFadesPreview c2 0 1",
            "onClipFadesPreview c2 0 1" }, 1 },
        { "gain line upwards: 0.25 dB a pixel", { "c1" }, px (331, 0, 45), px (331, 0, 35), 0,
          { "onGestureStart", "onClipGainPreview c1 0.625", "onClipGainPreview c1 1.25", "onClipGainPreview c1 1.875",
            "onClipGainPreview c1 2.5" }, 1 },
        { "junction snapped", {}, px (376, 0, 86), px (421, 0, 86), 0,
          { "onGestureStart", "onJunctionMovePreview c1 c2 2.5", "onJunctionMovePreview c1 c2 2.5", "onJunctionMovePreview c1 c2 2.5" }, 1 },
        { "junction stops 50 ms after the left clip's start", {}, px (376, 0, 86), px (176, 0, 86), 0,
          { "onGestureStart", "onJunctionMovePreview c1 c2 1.5", "onJunctionMovePreview c1 c2 1.05",
            "onJunctionMovePreview c1 c2 1.05", "onJunctionMovePreview c1 c2 1.05" }, 1 },
    };

    // The model is not restored between rows: the expected values count on these previews leaving
    // it alone. The second row starts from 0.2 s again after the first one previewed 0.6.
    for (const auto& d : drags)
    {
        view->clearClipSelection();
        run (d);
    }

    // A crossfade press selects its right clip; a junction press records both clips.
    view->clearClipSelection();
    MouseGesture (*view).click (px (385, 0));
    EXPECT_EQ (view->selectedClipIds, juce::StringArray ("c2"));
    EXPECT_EQ (view->junctionLeftClipId, "c1");
}

TEST_F (ArrangementHandles, ShiftRefinesTheGainAndAnyResultNearZeroIsZero)
{
    view->selectClip ("c1");
    // Shift is added only after the press, so the finer scale has to come from the keys held
    // during the drag.
    MouseGesture mouse (*view);
    calls.clear();
    mouse.down (px (331, 0, 45));
    mouse.withModifiers (juce::ModifierKeys::shiftModifier);
    // With Shift a pixel is worth 0.05 dB instead of 0.25. The steps give 0.1, 0.25, 0.4 and 0.5
    // dB; the first two count as zero, the gain the clip already has, so only the last two are
    // announced.
    for (int dy : { 2, 5, 8, 10 })
        mouse.drag (px (331, 0, 45 - dy));
    mouse.up (px (331, 0, 35));
    EXPECT_EQ (calls, (Calls { "onGestureStart", "onClipGainPreview c1 0.4", "onClipGainPreview c1 0.5" }));
}

TEST_F (ArrangementHandles, TimeRangeAndPlayhead)
{
    MouseGesture mouse (*view);
    calls.clear();
    mouse.dragFromTo (at (7.0, 0), at (6.0, 0)); // right to left
    // The bounds are kept in order whichever way the drag goes, while the anchor stays at the
    // pressed end, here the later one.
    EXPECT_DOUBLE_EQ (view->rangeStartSeconds, 6.0);
    EXPECT_DOUBLE_EQ (view->rangeEndSeconds, 7.0);
    EXPECT_DOUBLE_EQ (view->rangeAnchorSeconds, 7.0);
    EXPECT_TRUE (calls.empty()); // the playhead stays where it is unless asked

    // A press on a clip body keeps the range; a press on the empty timeline starts another.
    mouse.click (at (1.5, 0));
    EXPECT_DOUBLE_EQ (view->rangeEndSeconds, 7.0);

    view->seekOnTrackClick = true;
    calls.clear();
    // Snapping applies to the seek: 2.2 s goes to the beat at 2 s, and Alt in the next click keeps
    // 2.2.
    mouse.click (px (394, 0)); // 2.2 s
    mouse.withModifiers (juce::ModifierKeys::altModifier).click (px (394, 0));
    // The gesture keeps its keys until told otherwise, so Alt has to be cleared for the ruler drag
    // to snap. Its ends at 2.2 and 3.2 s become the range 2 to 3, and only one seek is made for
    // the whole drag.
    mouse.withModifiers ({}).dragFromTo ({ 394.0f, 10.0f }, { 484.0f, 10.0f }); // the ruler seeks whatever the option
    EXPECT_EQ (calls, (Calls { "onSeek 2", "onSeek 2.2", "onSeek 2" }));
    EXPECT_DOUBLE_EQ (view->rangeStartSeconds, 2.0);
    EXPECT_DOUBLE_EQ (view->rangeEndSeconds, 3.0);

    // The pointer ends far before time zero, and the range is cut at 0 instead of going negative.
    mouse.dragFromTo (at (5.0, 0), { -300.0f, 90.0f }); // past the left edge of the view
    EXPECT_DOUBLE_EQ (view->rangeStartSeconds, 0.0);
    EXPECT_DOUBLE_EQ (view->rangeEndSeconds, 5.0);

    // Clearing the clip selection drops the time range too.
    view->clearClipSelection();
    EXPECT_DOUBLE_EQ (view->rangeEndSeconds, 0.0);
}

} // namespace
} // namespace zendrel::test
