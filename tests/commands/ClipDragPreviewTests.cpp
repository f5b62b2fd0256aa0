// The bodies of the arrangement's drag hooks: single-clip steps change model and engine clips in
// place under the drag's one undo entry; crossfade junctions follow their clips in the engine;
// grouped and MIDI commits go through the model and rebuild.

#include "commands/ClipTestSupport.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
// Two mono clips touch at 2.0 s on the first track: the left one spans 0.0 to 2.0 s from the start
// of its media, the right one 2.0 to 3.5 s from 0.5 s into its own. That half second is what the
// right clip can reveal to the left of the junction. The other tracks are a mono destination and a
// stereo one that must refuse these clips.
class ClipDrags : public ClipCommandFixture
{
public:
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        voice = addTrack (1, "Voix").id;
        choir = addTrack (1, "Choeur").id;
        wide = addTrack (2, "Nappe").id;
        left = addClip (voice, ramp ("left.wav"), 0.0, 2.0, 0.0);
        right = addClip (voice, ramp ("right.wav"), 2.0, 1.5, 0.5);
        build();
        // The drag's undo entry, as the hook wiring makes it.
        view().onGestureStart = [this] { m().beginGesture(); };
        view().seekOnTrackClick = false;
    }

    // The crossfade is written straight into the model with no undo entry, and the rebuild then
    // gives the engine clips their overlap. A test can therefore start from an existing crossfade
    // without counting the step that made it.
    void crossfade (double seconds)
    {
        model().tracks[0].crossfades.push_back ({ left, right, seconds });
        build();
    }

    // Tests give mouse positions in seconds and track rows, which the view turns into pixels. A
    // dragged time makes the same trip back, so results of mouse gestures are compared with a
    // tolerance.
    juce::Point<float> at (double seconds, int row, int dy = 56)
    {
        return { (float) view().xOf (seconds), (float) (view().rowTop (row) + dy) };
    }

    engine::ClipPosition enginePosition (const juce::String& id) { return engineClip (id).getPosition(); }

    juce::String voice, choir, wide, left, right;
};

//==============================================================================
TEST_F (ClipDrags, AMoveWithinItsTrackStepsInPlaceUnderOneUndoEntry)
{
    const auto before = documentText();
    const auto* edit = m().getEdit();
    MouseGesture mouse (view());
    mouse.down (at (3.0, 0));

    for (double step : { 3.2, 3.4, 3.6 })
    {
        mouse.drag (at (step, 0));
        // The press at 3.0 s lands 1.0 s into the clip, and the clip moves by the distance dragged
        // since then. A drag to 3.2 s thus gives 2.0 + 0.2 = 2.2 s, and the pointer keeps its
        // place inside the clip.
        const double expected = 2.0 + (step - 3.0);
        SCOPED_TRACE (expected);
        EXPECT_NEAR (clip (right)->startSeconds, expected, 0.02);
        EXPECT_NEAR (clip (right)->startBeats, clip (right)->startSeconds * 2.0, 1.0e-9);
        // The model start is only near the expected time because of the pixels, but the engine
        // must match the model exactly. Length and source offset must not change, since a move
        // shifts the clip without trimming it.
        EXPECT_DOUBLE_EQ (enginePosition (right).start, clip (right)->startSeconds);
        EXPECT_DOUBLE_EQ (enginePosition (right).getLength(), 1.5);
        EXPECT_DOUBLE_EQ (enginePosition (right).offset, 0.5);
        EXPECT_EQ (undoDepth(), 1u);
        EXPECT_EQ (m().getEdit(), edit);
    }
    mouse.up (at (3.6, 0));

    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (boxes().empty());
    expectEditPlaysTheModel (4.5, "moved in place");
    m().undo();
    EXPECT_EQ (documentText(), before);
}

TEST_F (ClipDrags, AMoveToAnotherTrackRebuildsAndSelectsTheClip)
{
    MouseGesture mouse (view());
    mouse.down (at (2.5, 0));
    mouse.drag (at (2.5, 1));
    mouse.drag (at (2.7, 1));
    mouse.up (at (2.7, 1));

    EXPECT_TRUE (model().tracks[0].clips.size() == 1u && model().tracks[1].clips.size() == 1u);
    EXPECT_EQ (view().selectedClipId, right);
    EXPECT_EQ (undoDepth(), 1u);
    expectEditPlaysTheModel (4.5, "moved across");

    // What the model refuses is said and changes nothing.
    const auto doc = documentText();
    // The command is called directly here to check its return value as well as its dialog: the
    // clip is mono and the destination stereo, and the document must stay as it was.
    EXPECT_FALSE (m().moveAudioClip (right, wide, 0.0));
    expectOneBox (fr ("Déplacement impossible"), fr ("Un clip mono ne peut être déposé que sur une piste mono."), "refused");
    EXPECT_EQ (documentText(), doc);

    // A step of less than a microsecond is no move.
    EXPECT_FALSE (m().moveAudioClip (right, choir, clip (right)->startSeconds + 5.0e-7));
}

TEST_F (ClipDrags, TrimmingAClipDropsItsCrossfadeAndPutsTheNeighbourBack)
{
    crossfade (0.4);
    // Half of the 0.4 s crossfade lies on each side of 2.0 s, so the left engine clip runs to 2.2
    // s. This is checked first because the later return to 2.0 s would prove nothing if the
    // overlap had never existed.
    ASSERT_DOUBLE_EQ (enginePosition (left).end, 2.2);

    MouseGesture mouse (view());
    // The press lands two pixels before the clip's end, close enough to take the edge instead of
    // the body. Dragging it to 3.2 s leaves about 3.2 - 2.0 = 1.2 s. The trimmed edge is the one
    // away from the junction, yet the crossfade is still dropped.
    mouse.down (at (3.5, 0) - juce::Point<float> (2.0f, 0.0f));
    mouse.drag (at (3.2, 0));
    mouse.up (at (3.2, 0));

    EXPECT_TRUE (model().tracks[0].crossfades.empty());
    EXPECT_NEAR (clip (right)->durationSeconds, 1.2, 0.05);
    EXPECT_DOUBLE_EQ (enginePosition (left).end, 2.0);
    EXPECT_DOUBLE_EQ (engineClip (left).getFadeOut(), 0.0);
    EXPECT_DOUBLE_EQ (enginePosition (right).start, 2.0);
    EXPECT_EQ (undoDepth(), 1u);
    expectEditPlaysTheModel (4.0, "trimmed");
}

TEST_F (ClipDrags, ACrossfadeOverlapsTheEngineClipsAroundTheJunction)
{
    m().beginGesture();
    crossfade (0.5);
    // Shrinking to 0.2 s puts 0.1 s on each side of the junction: the left engine clip ends at 2.1
    // s, the right one starts at 1.9 s and its offset falls from 0.5 to 0.4 s to reveal that
    // material. Both fades last the whole 0.2 s.
    m().previewCrossfadeDuration (left, right, 0.2);

    EXPECT_DOUBLE_EQ (model().tracks[0].crossfades[0].durationSeconds, 0.2);
    EXPECT_DOUBLE_EQ (enginePosition (left).start, 0.0);
    EXPECT_NEAR (enginePosition (left).end, 2.1, 1.0e-9);
    EXPECT_DOUBLE_EQ (engineClip (left).getFadeOut(), 0.2);
    EXPECT_NEAR (enginePosition (right).start, 1.9, 1.0e-9);
    EXPECT_NEAR (enginePosition (right).offset, 0.4, 1.0e-9);
    EXPECT_DOUBLE_EQ (engineClip (right).getFadeIn(), 0.2);
    // The model keeps the clips touching.
    EXPECT_DOUBLE_EQ (clip (left)->endSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (clip (right)->startSeconds, 2.0);
    expectEditPlaysTheModel (4.0, "crossfade");
}

// The right clip starts 0.5 s into its media and the left one leaves 2 s after its end: the
// junction allows 1 s of crossfade before the roll.
TEST_F (ClipDrags, ARolledJunctionKeepsShrinksOrDropsItsCrossfadeWithTheMediaMargins)
{
    struct Case
    {
        double junction;
        double crossfade; // 0: none left
    };
    const Case cases[] = {
        { 2.3, 0.5 },   // margins grow
        { 1.8, 0.5 },   // 0.6 s allowed
        { 1.7, 0.4 },   // 0.4 s allowed: shrinks
        { 1.504, 0.0 }, // under 10 ms allowed: dropped
        { 1.5, 0.0 },   // no margin at all
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.junction);
        // The previous roll changed both clips and perhaps the crossfade, so the starting state is
        // written back and rebuilt. Without this, the margins of a case would depend on the ones
        // before it.
        model().tracks[0].clips[0].durationSeconds = 2.0;
        model().tracks[0].clips[1] = *clip (right);
        auto& r = model().tracks[0].clips[1];
        r.startSeconds = 2.0;
        r.durationSeconds = 1.5;
        r.sourceOffsetSeconds = 0.5;
        model().tracks[0].crossfades = { { left, right, 0.5 } };
        build();

        m().beginGesture();
        m().previewJunctionMove (left, right, c.junction);

        EXPECT_DOUBLE_EQ (clip (left)->durationSeconds, c.junction);
        EXPECT_DOUBLE_EQ (clip (right)->startSeconds, c.junction);
        // A roll moves the shared edge and leaves the right clip's end at 3.5 s, so its source
        // offset moves with the junction: at 1.7 s it becomes 0.5 - 0.3 = 0.2 s. Twice that margin
        // gives the 0.4 s of crossfade still allowed there.
        EXPECT_NEAR (clip (right)->sourceOffsetSeconds, 0.5 + c.junction - 2.0, 1.0e-12);
        EXPECT_NEAR (clip (right)->endSeconds(), 3.5, 1.0e-12);
        const auto& crossfades = model().tracks[0].crossfades;
        EXPECT_EQ (crossfades.size(), c.crossfade > 0.0 ? 1u : 0u);
        if (c.crossfade > 0.0 && ! crossfades.empty())
        {
            EXPECT_NEAR (crossfades[0].durationSeconds, c.crossfade, 1.0e-9);
        }

        // The document the roll leaves reads back.
        const auto file = home.folder.getChildFile ("roll.zendrel");
        juce::String error;
        ASSERT_TRUE (model().saveToFile (file, error, false)) << error;
        pedagogical::ProjectModel reopened;
        EXPECT_TRUE (reopened.loadFromFile (file, error)) << error;

        expectEditPlaysTheModel (4.0, "rolled");
    }
}

//==============================================================================
class SelectedFades : public ClipCommandFixture
{
public:
    // The three clips differ on purpose. The second lasts only 0.3 s, so its fade meets its limit
    // early, and the third is already at the +12 dB ceiling. The gesture begins last because the
    // previews measure from the values held at that moment.
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        const auto track = addTrack (1, "Voix").id;
        const auto media = ramp ("ramp.wav");
        ids.add (addClip (track, media, 0.0, 1.0));
        ids.add (addClip (track, media, 1.5, 0.3));
        ids.add (addClip (track, media, 2.0, 1.0));
        auto& clips = model().tracks[0].clips;
        clips[0].fadeInSeconds = 0.1;
        clips[1].fadeInSeconds = 0.05;
        clips[2].fadeInSeconds = 0.3;
        clips[2].gainDb = 12.0;
        clips[0].gainDb = -3.0;
        build();
        view().setSelectedClips (ids, ids[0]);
        m().beginGesture();
    }

    juce::StringArray ids;
};

TEST_F (SelectedFades, AFadeStepMovesEverySelectedClipByTheSameAmountFromTheGestureStart)
{
    for (int step = 0; step < 3; ++step) // repeated steps to the same place do not accumulate
        m().previewClipFades (ids[0], 0.3, 0.0);

    // The dragged clip goes from 0.1 to 0.3 s, a change of 0.2 s, which takes the others from 0.05
    // to 0.25 s and from 0.3 to 0.5 s. Adding the change to the current values instead would raise
    // them at each of the three passes.
    EXPECT_DOUBLE_EQ (clip (ids[0])->fadeInSeconds, 0.3);
    EXPECT_DOUBLE_EQ (clip (ids[1])->fadeInSeconds, 0.25);
    EXPECT_DOUBLE_EQ (clip (ids[2])->fadeInSeconds, 0.5);
    for (auto& id : ids)
        EXPECT_DOUBLE_EQ (engineClip (id).getFadeIn(), clip (id)->fadeInSeconds) << id;

    m().previewClipFades (ids[0], 0.6, 0.0);
    // The change is now 0.5 s, which would give this clip a fade of 0.55 s, longer than its 0.3 s.
    EXPECT_DOUBLE_EQ (clip (ids[1])->fadeInSeconds, 0.3); // clamped to its duration
    EXPECT_DOUBLE_EQ (clip (ids[2])->fadeInSeconds, 0.8);
    EXPECT_EQ (undoDepth(), 1u);
    expectEditPlaysTheModel (3.5, "fades");
}

TEST_F (SelectedFades, AGainStepStopsAtTwelveDecibelsAndLeavesUnchangedClipsAlone)
{
    // The engine gain is set apart from the model's 12 dB to act as a marker: any write by the
    // preview would replace the 5 dB that is checked below.
    engineClip (ids[2]).setGainDB (5.0f); // a clip already at +12 dB is not written again

    m().previewClipGain (ids[0], 20.0);

    EXPECT_DOUBLE_EQ (clip (ids[0])->gainDb, 12.0);
    EXPECT_DOUBLE_EQ (clip (ids[1])->gainDb, 12.0);
    EXPECT_DOUBLE_EQ (clip (ids[2])->gainDb, 12.0);
    EXPECT_FLOAT_EQ (engineClip (ids[0]).getGainDB(), 12.0f);
    EXPECT_FLOAT_EQ (engineClip (ids[1]).getGainDB(), 12.0f);
    EXPECT_FLOAT_EQ (engineClip (ids[2]).getGainDB(), 5.0f);

    // Back down: each clip moves from its gain at the gesture start.
    m().previewClipGain (ids[0], -9.0);
    // Going from -3 to -9 dB is a change of -6 dB from the gesture start, so the others land on 0
    // - 6 = -6 dB and 12 - 6 = 6 dB. Counting from the clamped values would lose the original
    // differences between the clips.
    EXPECT_DOUBLE_EQ (clip (ids[0])->gainDb, -9.0);
    EXPECT_DOUBLE_EQ (clip (ids[1])->gainDb, -6.0);
    EXPECT_DOUBLE_EQ (clip (ids[2])->gainDb, 6.0);
    EXPECT_EQ (undoDepth(), 1u);
}

TEST_F (SelectedFades, ADragOutsideTheSelectionActsOnTheDraggedClipAlone)
{
    view().setSelectedClips (juce::StringArray (ids[1]), ids[1]);
    m().previewClipGain (ids[0], 0.0);
    EXPECT_DOUBLE_EQ (clip (ids[0])->gainDb, 0.0);
    // The dragged clip rises by 3 dB, so a value of 3.0 here would mean that the selected clip had
    // followed it. The third clip could not reveal this, as it is already at the ceiling.
    EXPECT_DOUBLE_EQ (clip (ids[1])->gainDb, 0.0);
    EXPECT_DOUBLE_EQ (clip (ids[2])->gainDb, 12.0);

    // Previews of clips that are gone change nothing.
    const auto doc = documentText();
    m().previewClipFades ("gone", 0.5, 0.5);
    m().previewAudioClipTrim ("gone", 1.0, 1.0, 0.0);
    m().previewJunctionMove ("gone", ids[1], 1.0);
    EXPECT_EQ (documentText(), doc);
}

//==============================================================================
TEST_F (ClipDrags, GroupedMovesAndTrimsPushOneEntryOnTheirFirstStepAndKeepTheSelection)
{
    const juce::StringArray both { left, right };
    view().setSelectedClips (both, right);
    juce::String error;

    EXPECT_TRUE (m().moveSelectedClipsBy (both, 0.5, true, error));
    // These steps add up, unlike the fade and gain previews: 0.5 + 0.25 puts the left clip at 0.75
    // s. The flag is true only on the first step of a gesture, which pushes the entry that covers
    // the later ones.
    EXPECT_TRUE (m().moveSelectedClipsBy (both, 0.25, false, error));
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_DOUBLE_EQ (clip (left)->startSeconds, 0.75);
    EXPECT_EQ (view().selectedClipIds, both);
    EXPECT_EQ (view().selectedClipId, right);

    // Refused: the model's reason, nothing changed.
    const auto doc = documentText();
    // Moving back 5.0 s would put the left clip at -4.25 s. The reason comes back through the
    // error string, and no dialog opens for it. The whole group stays in place, including the clip
    // that was not the first to cross zero.
    EXPECT_FALSE (m().moveSelectedClipsBy (both, -5.0, false, error));
    EXPECT_EQ (error, fr ("Le déplacement groupé placerait un clip audio avant le début du projet."));
    EXPECT_EQ (documentText(), doc);
    EXPECT_EQ (undoDepth(), 1u);

    // With false as the second argument, the -0.25 s shortens both clips, from 2.0 to 1.75 s and
    // from 1.5 to 1.25 s. The true flag starts a new gesture, hence the second undo entry.
    EXPECT_TRUE (m().trimSelectedAudioClips (both, false, -0.25, true, error)) << error;
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_DOUBLE_EQ (clip (left)->durationSeconds, 1.75);
    EXPECT_DOUBLE_EQ (clip (right)->durationSeconds, 1.25);
    EXPECT_EQ (view().selectedClipIds, both);
    EXPECT_TRUE (boxes().empty());
    expectEditPlaysTheModel (4.5, "grouped");
}

TEST_F (ClipDrags, MidiCommitsPushTheirEntryRebuildAndSelect)
{
    auto& keys = model().addInstrumentTrack ("Clavier");
    const auto keysId = keys.id;
    const auto a = model().addMidiClip (keys, 0.0, 4.0, "A").id;
    model().addMidiClip (keys, 8.0, 4.0, "B");
    const auto padsId = model().addInstrumentTrack ("Pads").id;
    build();

    EXPECT_TRUE (m().trimMidiClip (a, 1.0, 2.0));
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (view().selectedClipId, a);

    // Clip B begins at beat 8, so a trim that reaches past it is refused, and the entry count
    // stays at one. This command opens its own dialog.
    EXPECT_FALSE (m().trimMidiClip (a, 1.0, 9.0));
    expectOneBox (fr ("Trim MIDI impossible"),
                  fr ("La piste « Clavier » contient déjà un clip MIDI dans cette zone. Le trim s’arrête au bord du clip voisin."), "trim");
    EXPECT_EQ (undoDepth(), 1u);

    juce::String error;
    // The clip keeps its id when it changes track, so it can be selected again after the rebuild.
    // The mixer selection must follow it to the new track.
    EXPECT_TRUE (m().moveMidiClipTo (a, padsId, 2.0, error));
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_EQ (model().instrumentTracks[1].clips.size(), 1u);
    EXPECT_EQ (view().selectedClipId, a);
    EXPECT_EQ (m().getMixerView()->getSelectedTrackId(), padsId);

    // Beat 8 on the first instrument track is where clip B starts, so the move back is refused.
    // Its reason goes into the error string, and the box count below stays at the one left by the
    // refused trim.
    EXPECT_FALSE (m().moveMidiClipTo (a, keysId, 8.0, error));
    EXPECT_EQ (error, fr ("La piste « Clavier » contient déjà un clip MIDI à cet endroit."));
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_EQ (boxes().size(), 1u); // the view shows the move's refusal
}
} // namespace
} // namespace zendrel::test
