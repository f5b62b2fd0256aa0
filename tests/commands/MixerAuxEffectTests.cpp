// An auxiliary effect edit as its editor commits it: only what the gesture changed reaches the
// model, the running effect of the return plays it as a rebuild would, and an edit meant for
// another effect than the return's changes nothing.

#include "MixerTestSupport.h"

#include "editors/AuxEditorParameters.h"

#include <engine/ChorusPlugin.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
namespace
{
// Each test here takes the editor's parameters as a snapshot, changes a copy and hands both to
// applyAuxEditorEdit. The result is then read back from the model, from the engine's tracks or
// from rendered audio, so a change that reaches one side but not the other shows.
class AuxEffectEdit : public MixerFixture
{
protected:
    // Has to cover the tail check below, which starts at 0.6 s and reads 0.8 s of samples, so up
    // to 1.4 s.
    static constexpr double renderSeconds = 1.5;

    // The mixing project with A's burst sent at 0 dB to a return running the effect, B muted.
    MixerFixture::Ids makeEffectProject (int effect)
    {
        auto ids = makeMixingProject();
        model().setAudioTrackSendLevel (ids.a, 0, 0.0);
        model().setAudioTrackMix (ids.b, 0.0, 0.0, true, false);
        model().setAuxEffect (ids.aux, effect);
        // The calls above change the model directly, so the sync comes last. Without it a render
        // would still play the return without its effect.
        m().syncEngineFromProject (false);
        return ids;
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return largestSampleDifference (a, b);
    }

    const pedagogical::AuxTrack& aux() { return model().auxTracks[0]; }
    AuxEditorParameters editorParameters() { return makeAuxEditorParameters (aux(), model().tempo); }
};

// Expected settings start as the model's own before the edit, and the case changes its fields in
// them. Comparing all the listed fields afterwards catches both a change that got lost and a field
// that moved although the gesture left it alone.
TEST_F (AuxEffectEdit, OnlyTheChangedFieldsReachTheModelAndTheRunningEffect)
{
    using Settings = pedagogical::AuxEffectSettings;
    struct Case
    {
        const char* name;
        int effect; // as the model numbers it
        std::function<void (AuxEditorParameters&)> change;
        std::function<void (Settings&)> expected; // what the change makes of the settings before it
    };
    // The two lambdas of a case state the same change in different units. The editor's 60.0
    // percent is 0.6 in the model, a chorus width of 50.0 is 0.5, and 333.4 ms becomes the whole
    // number 333, while feedback stays in percent on both sides.
    const Case cases[] = {
        { "reverb size 55 % to 60 %", 2, [] (auto& p) { p.reverbRoomSize = 60.0; }, [] (auto& s) { s.reverbRoomSize = 0.6; } },
        { "reverb decay and family", 2, [] (auto& p) { p.reverbDecaySeconds = 4.0; p.reverbFamily = 2; },
          [] (auto& s) { s.reverbDecaySeconds = 4.0; s.reverbFamily = 2; } },
        { "delay in milliseconds, rounded", 1, [] (auto& p) { p.delaySynchronised = false; p.delayLengthMs = 333.4; },
          [] (auto& s) { s.delayTimingMode = 1; s.delayLengthMs = 333; } },
        { "delay division and feedback", 1, [] (auto& p) { p.delayNoteDivision = 0; p.delayFeedbackPercent = 40.0; },
          [] (auto& s) { s.delayNoteDivision = 0; s.delayFeedbackPercent = 40.0; } },
        { "chorus width and depth", 3, [] (auto& p) { p.chorusWidth = 50.0; p.chorusDepthMs = 4.0; },
          [] (auto& s) { s.chorusWidth = 0.5; s.chorusDepthMs = 4.0; } },
    };

    for (auto& c : cases)
    {
        // Built again for each case, so the settings and the sound start from the project's own
        // values, not from the previous case's edit.
        makeEffectProject (c.effect);
        const auto before = editorParameters();
        auto after = before;
        c.change (after);
        // A field of another effect that the editor carries along never reaches the model.
        after.chorusSpeedHz = c.effect == 3 ? after.chorusSpeedHz : 5.0;
        // A delay case gets both stray values, a reverb case the chorus speed alone and a chorus
        // case the damping alone. They are left out of the expected settings, so a leak fails the
        // comparisons of chorusSpeedHz or reverbDamping below.
        after.reverbDamping = c.effect == 2 ? after.reverbDamping : 10.0;

        auto expected = makeAuxEffectSettings (aux());
        c.expected (expected);
        // Must be rendered before the edit, as the sound that the edited one has to differ from.
        const auto original = render (renderSeconds);

        m().applyAuxEditorEdit (model().auxTracks[0].id, before, after);

        const auto now = makeAuxEffectSettings (aux());
        // Whole-number fields are compared exactly. The others go through EXPECT_DOUBLE_EQ, which
        // allows for the last bits lost when percent is converted to a fraction.
        EXPECT_EQ (std::tuple (now.delayTimingMode, now.delayNoteDivision, now.delayLengthMs, now.reverbFamily),
                   std::tuple (expected.delayTimingMode, expected.delayNoteDivision, expected.delayLengthMs, expected.reverbFamily))
            << c.name;
        for (auto [got, wanted] : { std::pair (now.delayFeedbackPercent, expected.delayFeedbackPercent),
                                    std::pair (now.reverbRoomSize, expected.reverbRoomSize), std::pair (now.reverbDamping, expected.reverbDamping),
                                    std::pair (now.reverbDecaySeconds, expected.reverbDecaySeconds),
                                    std::pair (now.chorusDepthMs, expected.chorusDepthMs), std::pair (now.chorusSpeedHz, expected.chorusSpeedHz),
                                    std::pair (now.chorusWidth, expected.chorusWidth) })
            EXPECT_DOUBLE_EQ (got, wanted) << c.name;
        EXPECT_EQ (undoDepth(), 0u) << c.name << ": the editor's gesture start makes the entry";

        // Rendered before the forced sync, because after it the effect would hold the model's
        // values whether or not the edit had reached the running one.
        const auto inPlace = render (renderSeconds);
        EXPECT_GT (largestDifference (inPlace, original), 1.0e-3f) << c.name << ": heard";
        m().syncEngineFromProject (true);
        // The tolerance is a tenth of the difference that counts as heard, so an edit missing from
        // the running effect cannot pass as equal.
        EXPECT_LT (largestDifference (render (renderSeconds), inPlace), 1.0e-4f) << c.name << ": the running effect plays the model";
    }
}

TEST_F (AuxEffectEdit, SwitchingTheEffectOffSilencesTheReturnWithoutTouchingItsLevel)
{
    const auto ids = makeEffectProject (2);
    // A level other than 0 dB, so that a switch which reset or overwrote it would be noticed.
    model().setAuxTrackLevel (ids.aux, -4.0, false);
    m().syncEngineFromProject (false);
    const auto withReturn = render (renderSeconds);

    const auto before = editorParameters();
    auto after = before;
    after.effectEnabled = false;
    m().applyAuxEditorEdit (ids.aux, before, after);

    EXPECT_FALSE (aux().effectEnabled);
    EXPECT_EQ (aux().volumeDb, -4.0);
    // Engine tracks run A 0, B 1, group 2, return 3. Switching off mutes the track and leaves its
    // volume plugin at -4 dB, which is why switching on again needs no level to restore.
    EXPECT_TRUE (engineTrack (3).isMuted());
    EXPECT_NEAR (engineTrack (3).getVolumePlugin()->getVolumeDb(), -4.0f, 1.0e-4f);
    const auto silenced = render (renderSeconds);
    // The second argument of getMagnitude is a number of samples, not an end, so this looks at 0.6
    // s to 1.4 s.
    EXPECT_NEAR (silenced.getMagnitude (0, (int) (0.6 * rate), (int) (0.8 * rate)), 0.0f, 1.0e-6f) << "no tail once A stops";
    EXPECT_GT (withReturn.getMagnitude (0, (int) (0.6 * rate), (int) (0.8 * rate)), 1.0e-3f) << "the reverb's tail before";

    // And back on: the return plays again at its level.
    m().applyAuxEditorEdit (ids.aux, after, before);
    EXPECT_FALSE (engineTrack (3).isMuted());
    EXPECT_LT (largestDifference (render (renderSeconds), withReturn), 1.0e-4f);
}

TEST_F (AuxEffectEdit, AnEditForAnotherEffectOrNoChangeDoesNothing)
{
    const auto ids = makeEffectProject (2);
    // One text serves all the cases, since none of them may change the document.
    const auto text = documentText();
    auto reverb = editorParameters();

    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        { "a delay editor on a reverb return",
          [&] {
              auto before = reverb;
              // The editor's parameters count the delay as 0, where the model's setAuxEffect takes
              // 1 for it.
              before.effect = 0;
              auto after = before;
              after.delayFeedbackPercent = 50.0;
              m().applyAuxEditorEdit (ids.aux, before, after);
          } },
        { "an editor opened before the effect changed",
          [&] {
              auto after = reverb;
              after.effect = 2;
              after.chorusWidth = 10.0;
              m().applyAuxEditorEdit (ids.aux, reverb, after);
          } },
        { "no change", [&] { m().applyAuxEditorEdit (ids.aux, reverb, reverb); } },
        { "an auxiliary that is gone", [&] {
              auto after = reverb;
              after.reverbRoomSize = 10.0;
              m().applyAuxEditorEdit ("gone", reverb, after);
          } },
    };
    for (auto& c : cases)
    {
        c.edit();
        EXPECT_EQ (documentText(), text) << c.name;
    }

    // Removing the effect changes the document itself, so a new text is taken before the late
    // reverb edit is tried.
    model().setAuxEffect (ids.aux, 0);
    const auto withoutEffect = documentText();
    auto after = reverb;
    after.reverbRoomSize = 10.0;
    m().applyAuxEditorEdit (ids.aux, reverb, after);
    EXPECT_EQ (documentText(), withoutEffect) << "a return without effect";
}
} // namespace
} // namespace zendrel::test
