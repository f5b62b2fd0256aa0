// The main component's side of the rebuild: what it puts back around a fresh edit (arming,
// monitoring, playhead, thumbnails, tempo label), the modified state it recomputes, the one
// missing-media report, and the audio import that ends in a rebuild.

#include "LiveShellSupport.h"

#include "engine/InputDeviceInstance.h"

namespace zendrel::test
{
namespace
{
// Gives the tests here their own suite name and otherwise uses the fixture as it is.
class EngineSync : public LiveShellFixture
{
};

// Building an edit clears arming and monitoring in the model, so the component has to put them
// back. This test checks the model, the engine's inputs and the modified state after such a round.
TEST_F (EngineSync, ARebuildRestoresArmingMonitoringAndThePlayheadAndLeavesAnUnchangedProjectUnmodified)
{
    auto& m = makeLiveMain();
    auto& voice = model().addAudioTrack (1, "Voix");
    voice.inputName = "In 2";
    const auto voiceId = voice.id;
    const auto keysId = model().addInstrumentTrack ("Clavier").id;
    // Arming needs a live edit with its inputs, so a first rebuild comes before the calls below.
    // From here on tracks are found by id, not through the earlier reference.
    m.syncEngineFromProject (false);

    ASSERT_TRUE (m.setTrackRecordArmed (voiceId, true, true));
    m.setTrackInputMonitoring (keysId, true, true);
    ASSERT_TRUE (model().findInstrumentTrack (keysId)->inputMonitoring);
    ASSERT_TRUE (boxes().empty()) << boxes()[0].message;

    // The armed state is the saved one, and a recovery file waits to be deleted.
    m.rememberSavedProjectState();
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));
    // A position other than zero, so that a kept playhead differs from one that was reset.
    m.getEdit()->getTransport().setPosition (3.5);

    // With true the playhead is carried over to the new edit; the last call of this test passes
    // false and expects 0.
    m.syncEngineFromProject (true);

    // Fetched again after the rebuild, because the component now holds a new edit.
    auto& edit = *m.getEdit();
    EXPECT_NEAR (edit.getTransport().getPosition(), 3.5, 1.0e-9);
    EXPECT_TRUE (model().findAudioTrack (voiceId)->recordArmed);
    EXPECT_TRUE (model().findInstrumentTrack (keysId)->inputMonitoring);

    auto* in2 = findInputInstance (edit, "In 2");
    ASSERT_NE (in2, nullptr);
    // The model's flags alone would not prove that recording works, so the input is also checked
    // on the engine's side: routed to track 0 and enabled for recording there.
    EXPECT_TRUE (in2->isOnTargetTrack (*edit.getAudioTrack (0)));
    EXPECT_TRUE (in2->isRecordingEnabled (*edit.getAudioTrack (0)));
    // The instrument names no input and therefore listens to the combined MIDI input. Its engine
    // track is 1, after the single audio track.
    auto* allMidi = findInputInstance (edit, engine::VirtualMidiInputDevice::allMidiInsName);
    ASSERT_NE (allMidi, nullptr);
    EXPECT_TRUE (allMidi->isOnTargetTrack (*edit.getAudioTrack (1)));
    EXPECT_TRUE (allMidi->getInputDevice().isMonitoring());

    // The saved state contains the armed track. Had the flags not been restored, the model would
    // differ from it and the project would count as modified.
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (m.getRecoveryFile().exists());
    EXPECT_TRUE (boxes().empty());

    m.syncEngineFromProject (false);
    EXPECT_EQ (m.getEdit()->getTransport().getPosition(), 0.0);
}

TEST_F (EngineSync, ATrackWhoseInputIsGoneComesOutDisarmedAndTheProjectModified)
{
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (2, "Guitare");
    track.inputName = "Carte disparue";
    // Set directly in the model, so the saved state has the track armed although no such input
    // exists.
    track.recordArmed = true;
    const auto id = track.id;
    m.rememberSavedProjectState();
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));

    m.syncEngineFromProject (true);

    // The rebuild cannot arm the track and leaves it disarmed. That differs from the saved state,
    // so the project counts as modified and the recovery file must stay.
    EXPECT_FALSE (model().findAudioTrack (id)->recordArmed);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Aucune entrée compatible");
    EXPECT_TRUE (boxes()[0].message.startsWith (utf8Text ("L’entrée assignée « Carte disparue » est absente")));
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_TRUE (m.getRecoveryFile().exists());
}

TEST_F (EngineSync, TheSameMissingMediaAreReportedOnceAndANewOneAgain)
{
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (1, "Piste");
    // Only a path; the file is never created.
    const auto gone = home.folder.getChildFile ("absent.wav");
    model().appendAudioClip (track, gone, 1.0).name = "Prise";
    const auto trackId = track.id;

    // A drag rebuilds at every step.
    for (int step = 0; step < 3; ++step)
        m.syncEngineFromProject (true);

    // Three rebuilds with the same missing file give one box, which spares the user a message at
    // each step of a drag.
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Médias manquants"));
    EXPECT_TRUE (boxes()[0].message.contains (utf8Text ("Piste — Prise — introuvable : ") + gone.getFullPathName()));

    // A second missing file changes what there is to report, so another box appears. The boxes
    // accumulate, hence index 1 below.
    model().appendAudioClip (*model().findAudioTrack (trackId), home.folder.getChildFile ("autre.wav"), 1.0).name = "Autre";
    m.syncEngineFromProject (true);
    ASSERT_EQ (boxes().size(), 2u);
    EXPECT_TRUE (boxes()[1].message.contains ("autre.wav"));
}

TEST_F (EngineSync, TheRebuildFollowsTheModelThumbnailsAndTempoLabel)
{
    auto& m = makeLiveMain();
    // Written straight into the model, so the label can only show it if the rebuild refreshes it.
    // The fraction also tests the decimal comma.
    model().tempo = 97.5;
    auto& track = model().addAudioTrack (1, "Piste");
    auto& clip = model().appendAudioClip (track, wav ("a.wav", 1), 1.0);
    const auto clipId = clip.id;
    // Selected before the rebuild, so that the empty selection checked below is the work of the
    // rebuild.
    m.getArrangementView()->setSelectedClips ({ clipId }, clipId);

    m.syncEngineFromProject (false);

    EXPECT_EQ (MainComponentTestAccess::tempoLabel (m).getText(), utf8Text ("97,5 BPM  ·  4/4"));
    ASSERT_EQ (MainComponentTestAccess::audioClips (m).size(), 1u);
    EXPECT_EQ (MainComponentTestAccess::audioClips (m)[0].first, clipId);
    ASSERT_EQ (m.getArrangementView()->thumbnails.size(), 1u);
    EXPECT_TRUE (m.getArrangementView()->selectedClipIds.isEmpty()) << "the selection pointed into the old edit";
    EXPECT_TRUE (m.hasUnsavedChanges()) << "the model differs from the saved default";
}

//==============================================================================
struct ImportCase
{
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int fileChannels;
    double fileRate;
    int targetChannels;      // 0: no target
    double time;
    double occupiedFrom;     // a clip already on the target from here for 1 s; negative: none
    // When false, the test checks the refusal and returns, and the fields after this one are not
    // used.
    bool imported;
    const char* noticeTitle; // empty: no notice
    const char* noticeStart;
    bool onTarget;
    // Differs from the requested time when that is negative: -3 s becomes 0.
    double expectedStart;
};

// Joins the live fixture with one table row for each run.
class AudioImport : public LiveShellFixture, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P (AudioImport, PlacesTheFileOrSaysWhy)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    juce::String targetId;
    if (c.targetChannels > 0)
    {
        auto& target = model().addAudioTrack (c.targetChannels, "Cible");
        targetId = target.id;
        if (c.occupiedFrom >= 0.0)
        {
            auto& existing = model().appendAudioClip (target, wav ("occupant.wav", c.targetChannels), 1.0);
            existing.startSeconds = c.occupiedFrom;
        }
        // A track behind the target, so that a new track placed at the end of the list can be told
        // from one placed right after the target.
        model().addAudioTrack (1, "Après");
    }
    m.syncEngineFromProject (false);
    const auto tracksBefore = model().tracks.size();
    // Another file than the occupant's, so that searching by source finds only the imported clip.
    const auto file = wav ("son.wav", c.fileChannels, c.fileRate);

    EXPECT_EQ (m.importAudioFileToTrack (file, c.time, true, targetId), c.imported);

    if (! c.imported)
    {
        EXPECT_EQ (model().tracks.size(), tracksBefore);
        // A refused import must leave no undo step; a successful one, checked below, leaves
        // exactly one, even if it also created a track.
        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
        ASSERT_EQ (boxes().size(), 1u);
        EXPECT_EQ (boxes()[0].title, "Format non pris en charge");
        EXPECT_EQ (boxes()[0].message, utf8Text ("Utilisez un fichier WAV ou AIFF mono ou stéréo valide."));
        return;
    }

    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);
    const pedagogical::AudioTrack* holder = nullptr;
    for (auto& t : model().tracks)
        for (auto& clip : t.clips)
            if (clip.source == file)
                holder = &t;
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->id == targetId, c.onTarget);
    // Holds for the target as well as for a new track: a file is placed only where the channel
    // count matches.
    EXPECT_EQ (holder->channels, c.fileChannels);
    // The import is appended, so it is the last clip even when the target already held one.
    const auto& clip = holder->clips.back();
    EXPECT_EQ (clip.startSeconds, c.expectedStart);
    // The tempo is the model's initial one, at which a second is two beats: a start of 1.5 s is
    // beat 3.
    EXPECT_NEAR (clip.startBeats, c.expectedStart * 2.0, 1.0e-12);
    EXPECT_EQ (clip.sourceSampleRate, c.fileRate);
    EXPECT_NEAR (clip.durationSeconds, 1.0, 1.0e-9);
    if (! c.onTarget && targetId.isNotEmpty())
    {
        EXPECT_EQ (model().tracks[1].id, holder->id) << "the new track comes right after the target";
    }
    if (! c.onTarget)
    {
        // A new track takes the file's name without its extension.
        EXPECT_EQ (holder->name, "son");
    }

    // The occupant is a playable clip too, so the cases that have one expect two.
    ASSERT_EQ (MainComponentTestAccess::audioClips (m).size(), c.occupiedFrom >= 0.0 ? 2u : 1u) << "the clip plays";

    const auto shown = boxes();
    if (juce::String (c.noticeTitle).isEmpty())
    {
        EXPECT_TRUE (shown.empty());
    }
    else
    {
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, utf8Text (c.noticeTitle));
        EXPECT_TRUE (shown[0].message.startsWith (utf8Text (c.noticeStart))) << shown[0].message;
    }
}

// The occupied rows depend on clips of 1 s. An import at 0.5 s runs to 1.5 s and overlaps the
// occupant at 1 to 2 s, so it gets a new track. One at 2 s begins just where the occupant ends and
// stays on the target.
INSTANTIATE_TEST_SUITE_P (
    Table, AudioImport,
    ::testing::Values (
        ImportCase { "mono_new_track", 1, 48000.0, 0, 2.0, -1.0, true, "", "", false, 2.0 },
        ImportCase { "negative_time_lands_at_zero", 2, 44100.0, 0, -3.0, -1.0, true, "", "", false, 0.0 },
        ImportCase { "on_a_free_matching_target", 1, 48000.0, 1, 1.5, -1.0, true, "", "", true, 1.5 },
        ImportCase { "mono_on_stereo_target", 1, 48000.0, 2, 0.0, -1.0, true, "Piste appropriée créée",
                     "Le média est mono et la piste visée est stéréo.", false, 0.0 },
        ImportCase { "stereo_on_mono_target", 2, 48000.0, 1, 0.0, -1.0, true, "Piste appropriée créée",
                     "Le média est stéréo et la piste visée est mono.", false, 0.0 },
        ImportCase { "target_occupied", 1, 48000.0, 1, 0.5, 1.0, true, "Piste appropriée créée",
                     "La piste visée est compatible mais déjà occupée", false, 0.5 },
        ImportCase { "touching_is_not_occupied", 1, 48000.0, 1, 2.0, 1.0, true, "", "", true, 2.0 },
        // Any rate the resampler takes to the project's rate.
        ImportCase { "a_4_khz_recording", 1, 4000.0, 0, 0.0, -1.0, true, "", "", false, 0.0 },
        ImportCase { "lowest_rate", 1, 8000.0, 0, 0.0, -1.0, true, "", "", false, 0.0 },
        ImportCase { "three_channels", 3, 48000.0, 0, 0.0, -1.0, false, "", "", false, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Runs once outside the table, so it has no row and must not call GetParam.
TEST_F (AudioImport, ANonAudioFileIsRefused)
{
    auto& m = makeLiveMain();
    const auto text = home.folder.getChildFile ("notes.wav");
    // The name ends in .wav but the content is text, so the refusal has to come from reading the
    // file and not from its extension.
    ASSERT_TRUE (text.replaceWithText ("pas du son"));
    EXPECT_FALSE (m.importAudioFileToTrack (text, 0.0, true, {}));
    EXPECT_TRUE (model().tracks.empty());
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Format non pris en charge");
}
} // namespace
} // namespace zendrel::test
