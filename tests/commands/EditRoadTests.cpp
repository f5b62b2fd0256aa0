// The edit road: the take guard, whole-model undo entries, undo and redo across kinds of
// change, the 100-entry limit, the gesture entry, and the modified state.

#include "app/LiveShellSupport.h"

namespace zendrel::test
{
namespace
{
// Turns the whole model into one JSON string, so that a single comparison covers every serialised
// field. Fifteen decimal places keep small numeric differences from being rounded away.
juce::String documentText (const pedagogical::ProjectModel& model)
{
    return juce::JSON::toString (model.toJson(), false, 15);
}

class EditRoad : public LiveShellFixture
{
protected:
    // An edit through the road that appends a track.
    bool addTrack (const juce::String& name, const juce::String& action = "modifier une piste")
    {
        // The road hands the callback the model to change and a message to fill. Returning true
        // reports success, so the message stays unnamed here: this edit has no failure to explain.
        return main->applyProjectEdit (action, "Création impossible", [name] (pedagogical::ProjectModel& model, juce::String&) {
            model.addAudioTrack (1, name);
            return true;
        });
    }

    // The edit plays what the model holds: one engine track per model record, named after it.
    void expectEditFollowsModel()
    {
        // Compares by position, so a swapped order fails as surely as a wrong name. The edit may
        // hold more tracks than the model, hence the lower bound, which also stops the loop from
        // reaching a missing engine track.
        auto& edit = *main->getEdit();
        ASSERT_GE (edit.getNumAudioTracks(), (int) model().tracks.size());
        for (size_t i = 0; i < model().tracks.size(); ++i)
            EXPECT_EQ (edit.getAudioTrack ((int) i)->getName(), model().tracks[i].name);
    }
};

//==============================================================================
struct UndoCase
{
    const char* name;
    std::function<void (MainComponent&, const juce::File& media)> change;
};

class UndoRedo : public EditRoad, public ::testing::WithParamInterface<UndoCase>
{
};

TEST_P (UndoRedo, BringsTheModelBackAndTheEditWithIt)
{
    auto& m = makeLiveMain();
    // Several cases work on tracks[0], so one track must exist before the change runs. Its own
    // undo entry lies below the one under test.
    addTrack ("Batterie");
    const auto before = documentText (model());
    const auto media = wav ("boucle.wav", 1);

    GetParam().change (m, media);
    const auto after = documentText (model());
    // A change that did nothing would make the comparison after undo pass without proving
    // anything.
    ASSERT_NE (after, before);
    EXPECT_TRUE (m.hasUnsavedChanges());

    m.undo();
    EXPECT_EQ (documentText (model()), before);
    expectEditFollowsModel();
    // The click and the count-in belong to the edit itself, not to a track, so the track
    // comparison above would miss them.
    EXPECT_EQ (m.getEdit()->clickTrackEnabled.load(), model().metronomeEnabled);
    EXPECT_EQ (m.getEdit()->getCountInMode(), model().countInBars);

    m.redo();
    EXPECT_EQ (documentText (model()), after);
    expectEditFollowsModel();
    EXPECT_EQ (m.getEdit()->clickTrackEnabled.load(), model().metronomeEnabled);
    // The single undo left one entry to redo, and the redo used it up.
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 0u);
    EXPECT_TRUE (boxes().empty());
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, UndoRedo,
    ::testing::Values (
        UndoCase { "discrete_edit", [] (MainComponent& m, const juce::File&) {
                      m.applyProjectEdit ("modifier une piste", "Renommage impossible", [] (pedagogical::ProjectModel& model, juce::String&) {
                          return model.renameTrack (model.tracks[0].id, "Percussions");
                      });
                  } },
        UndoCase { "tempo", [] (MainComponent& m, const juce::File&) {
                      m.applyProjectEdit ("modifier la session", "Tempo incompatible", [] (pedagogical::ProjectModel& model, juce::String& message) {
                          return model.setTempo (96.0, message);
                      });
                  } },
        UndoCase { "metronome", [] (MainComponent& m, const juce::File&) { m.toggleMetronome(); } },
        UndoCase { "snap", [] (MainComponent& m, const juce::File&) { m.handleSnapMenuResult (16); } },
        UndoCase { "count_in", [] (MainComponent& m, const juce::File&) { m.handleCountInMenuResult (11); } },
        UndoCase { "import", [] (MainComponent& m, const juce::File& media) { m.importAudioFileToTrack (media, 1.0, true, {}); } },
        UndoCase { "gesture", [] (MainComponent& m, const juce::File&) {
                      // The entry is taken once, before the hundred direct writes that follow.
                      // They carry the first mix value from -0.1 down to -10.0, and one undo must
                      // go back to the value before the first of them.
                      m.beginGesture();
                      auto& model = MainComponentTestAccess::project (m);
                      for (int step = 1; step <= 100; ++step)
                          model.setAudioTrackMix (model.tracks[0].id, -0.1 * step, 0.0, false, false);
                  } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (EditRoad, AFailedOperationShowsItsMessageAndLeavesEverythingAsItWas)
{
    auto& m = makeLiveMain();
    addTrack ("Basse");
    const auto before = documentText (model());
    const auto depth = MainComponentTestAccess::undoDepth (m);
    // Going back and forth once returns to the same document and the same undo depth, with nothing
    // left to redo. The failures below are then measured against a history that has been used.
    m.undo();
    m.redo();
    ASSERT_EQ (MainComponentTestAccess::redoDepth (m), 0u);

    // An operation that changes part of the model and then fails: the road puts it back.
    EXPECT_FALSE (m.applyProjectEdit ("modifier une piste", "Renommage impossible", [] (pedagogical::ProjectModel& model, juce::String& message) {
        // The write comes before the failure, so an unchanged document afterwards proves that the
        // half-done work was taken back.
        model.tracks[0].name = "moitié faite";
        message = juce::String::fromUTF8 ("Le nom est déjà pris.");
        return false;
    }));
    // Nothing to do: no message at all.
    EXPECT_FALSE (m.applyProjectEdit ("modifier une piste", "Renommage impossible", [] (pedagogical::ProjectModel&, juce::String&) { return false; }));

    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), depth);
    expectEditFollowsModel();
    // Two operations failed but one box appeared: the road shows a box when the callback filled
    // the message, with the third argument as its title.
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Renommage impossible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Le nom est déjà pris."));
}

TEST_F (EditRoad, DuringATakeEditsAreRefusedWithTheActionAndUndoRedoDoNothingSilently)
{
    auto& m = makeLiveMain();
    addTrack ("Voix");
    addTrack ("Chœurs");
    // Leaves one entry on each side. With an empty history, undo and redo would do nothing anyway
    // and the take would not be tested.
    m.undo();
    const auto before = documentText (model());
    // A countdown that has not reached zero counts as a take, so no recording has to run.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 1);

    EXPECT_FALSE (addTrack ("Refusée", juce::String::fromUTF8 ("renommer une piste")));
    m.undo();
    m.redo();

    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 1u);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Action indisponible pendant la prise");
    // The action text is inserted at the end of this sentence, which is why actions are written as
    // lower-case infinitive phrases.
    EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de renommer une piste."));
}

TEST_F (EditRoad, KeepsAHundredEntriesAndANewEditClearsRedo)
{
    auto& m = makeLiveMain();
    // The entries hold the states before each edit, with 0 to 100 tracks. The limit drops the
    // empty one, so the hundred undos go from 101 tracks down to 1.
    for (int i = 1; i <= 101; ++i)
        addTrack ("Piste " + juce::String (i));
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 100u);

    for (int i = 0; i < 100; ++i)
        m.undo();
    // The entry before the first edit was dropped: the oldest state left holds the first track.
    ASSERT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (model().tracks[0].name, "Piste 1");
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 100u);
    // With the history used up, one more undo must leave the model alone.
    m.undo();
    EXPECT_EQ (model().tracks.size(), 1u);

    // Brings back the second track and leaves 99 entries to redo, so the new edit has something to
    // clear.
    m.redo();
    addTrack ("Nouvelle");
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 0u);
    EXPECT_EQ (model().tracks.back().name, "Nouvelle");

    // The first step of a gesture is an edit too.
    m.undo();
    ASSERT_EQ (MainComponentTestAccess::redoDepth (m), 1u);
    m.beginGesture();
    EXPECT_EQ (MainComponentTestAccess::redoDepth (m), 0u);
    ASSERT_TRUE (MainComponentTestAccess::gestureSnapshot (m).has_value());
    EXPECT_EQ (documentText (*MainComponentTestAccess::gestureSnapshot (m)), documentText (model()));
}

TEST_F (EditRoad, AnEditAndItsUndoLeaveNoUnsavedChangesAndNoRecoveryFile)
{
    auto& m = makeLiveMain();
    // Written by hand so that its removal can be seen. The edit must keep it, and the undo that
    // returns to the saved state must delete it.
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));

    addTrack ("Brouillon");
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_TRUE (m.getRecoveryFile().exists());

    m.undo();
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (m.getRecoveryFile().exists());

    // A gesture that changes nothing keeps the mark until the next recomputation.
    m.beginGesture();
    // Opening a gesture sets the mark before any value moves. The sync then compares the model
    // with the saved state and takes the mark off again.
    EXPECT_TRUE (m.hasUnsavedChanges());
    m.syncEngineFromProject (true);
    EXPECT_FALSE (m.hasUnsavedChanges());
}

TEST_F (EditRoad, UndoKeepsTheSelectedClipsThatStillExist)
{
    auto& m = makeLiveMain();
    const auto media = wav ("a.wav", 1);
    m.importAudioFileToTrack (media, 0.0, true, {});
    const auto keptId = model().tracks[0].clips[0].id;
    const auto trackId = model().tracks[0].id;
    // Goes onto the track made by the first import, so one undo removes this clip and leaves the
    // track and its first clip.
    m.importAudioFileToTrack (media, 2.0, true, trackId);
    const auto goneId = model().tracks[0].clips[1].id;

    auto& view = *m.getArrangementView();
    // The main selection is the clip about to vanish, so the undo must also move it to the clip
    // that remains. The redo brings the clip back but does not select it again.
    view.setSelectedClips ({ keptId, goneId }, goneId);
    m.undo();
    EXPECT_EQ (view.selectedClipIds, juce::StringArray { keptId });
    EXPECT_EQ (view.selectedClipId, keptId);

    m.redo();
    EXPECT_EQ (view.selectedClipIds, juce::StringArray { keptId });
}
} // namespace
} // namespace zendrel::test
