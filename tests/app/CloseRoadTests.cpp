/*
 * Follows a request to close, and then a request to open a project, through the questions that may
 * stand in its way. The dialogs are recorded instead of shown, so a request returns while its
 * question is still pending and the test supplies the answer afterwards. Whether a close went
 * through is read from a counter that the close action raises. The opening tests read the
 * project's tempo instead, using values that differ between the old and the new project.
 */
#include "ShellTestSupport.h"

namespace zendrel::test
{
namespace
{
class CloseRoad : public ShellFixture
{
protected:
    int closes = 0;
    // The action captures the fixture, which outlives the main component, so it can still be
    // called after that component is destroyed.
    std::function<void()> closeAction() { return [this] { ++closes; }; }
};

TEST_F (CloseRoad, WithoutUnsavedChangesClosesAtOnceWithoutAsking)
{
    auto& m = makeMain();
    m.requestClose (closeAction());
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (dialogs.shown.empty());
}

TEST_F (CloseRoad, UnsavedChangesAreConfirmedThroughTheQuestion)
{
    auto& m = makeMain();
    MainComponentTestAccess::pushUndo (m);
    ASSERT_TRUE (m.hasUnsavedChanges());

    // The accepting answer must come last: the counter is expected to be 0 after each request, and
    // accepting raises it to 1. The first two answers leave the changes unsaved, so the next
    // request has to ask again, which gives three questions in total.
    for (auto answer : { QuestionAnswer::declined, QuestionAnswer::dismissed, QuestionAnswer::accepted })
        {
            m.requestClose (closeAction());
            EXPECT_EQ (closes, 0);
            ASSERT_TRUE (dialogs.answerQuestion (answer));
        }
    EXPECT_EQ (closes, 1);

    ASSERT_EQ (dialogs.shown.size(), 3u);
    EXPECT_EQ (dialogs.shown[0].kind, RecordingDialogs::Kind::question);
    EXPECT_EQ (dialogs.shown[0].title, utf8Text ("Modifications non sauvegardées"));
    EXPECT_EQ (dialogs.shown[0].message, utf8Text ("La session contient des modifications non sauvegardées. Les abandonner ?"));
    EXPECT_EQ (dialogs.shown[0].buttons, juce::StringArray ({ "Abandonner", "Annuler" }));
}

TEST_F (CloseRoad, EnglishQuestion)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeMain();
    MainComponentTestAccess::setModified (m, true);
    m.requestClose (closeAction());
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Unsaved changes");
    EXPECT_EQ (dialogs.shown[0].buttons, juce::StringArray ({ "Discard", "Cancel" }));
}

TEST_F (CloseRoad, RefusedWhileATakeIsStillTurningIntoClipsAndNeverClosesLater)
{
    auto& m = makeMain();
    MainComponentTestAccess::setModified (m, true);
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 1);
    m.requestClose (closeAction());

    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, RecordingDialogs::Kind::information);
    EXPECT_EQ (dialogs.shown[0].title, utf8Text ("Fermeture différée"));
    EXPECT_EQ (dialogs.shown[0].message, utf8Text ("La prise est encore en cours de synchronisation. Attendez qu’elle apparaisse "
                                                   "comme clip avant de sauvegarder ou quitter."));

    // With the countdown back at 0 nothing blocks a close any more. Running the loop gives a
    // remembered request the chance to act, so a counter still at 0 shows that the refusal was
    // final.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (dialogs.pendingQuestionCount(), 0u);
}

TEST_F (CloseRoad, ClosingTheComponentDeletesTheRecoveryFileEvenWithUnsavedChanges)
{
    auto& m = makeMain();
    // The path is fetched first because destroying the component below leaves the reference m
    // dangling.
    const auto recovery = m.getRecoveryFile();
    ASSERT_TRUE (recovery.replaceWithText ("{}"));
    MainComponentTestAccess::setModified (m, true);
    main.reset();
    EXPECT_FALSE (recovery.exists());
}

TEST_F (CloseRoad, AnActionConfirmedAfterTheComponentWentDoesNothing)
{
    auto& m = makeMain();
    MainComponentTestAccess::setModified (m, true);
    m.requestClose (closeAction());
    main.reset();
    // The question outlives the component and can still be answered, so the true result shows that
    // the answer arrived and that the action was dropped afterwards.
    ASSERT_TRUE (dialogs.answerQuestion (QuestionAnswer::accepted));
    EXPECT_EQ (closes, 0);
}

//==============================================================================
class OpeningAProject : public ShellFixture
{
protected:
    juce::File writeProject (const juce::String& name)
    {
        pedagogical::ProjectModel model;
        // The tempo of 97 differs from the 120 of a fresh project, so reading it back proves that
        // the file was loaded.
        model.tempo = 97.0;
        const auto file = home.folder.getChildFile (name);
        juce::String error;
        EXPECT_TRUE (model.saveToFile (file, error, false)) << error;
        return file;
    }
};

TEST_F (OpeningAProject, NamesTheWindowAfterTheDocument)
{
    juce::DocumentWindow window ("Zendrel", juce::Colours::black, 0);
    auto& m = makeMain();
    window.setContentNonOwned (&m, true);

    m.openProjectFile (writeProject (utf8Text ("Chanson d’été.zendrel")));
    EXPECT_EQ (m.getProject().tempo, 97.0);
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson d’été"));
    // The window does not own its content; the fixture does. It is detached here, before the
    // window goes out of scope.
    window.clearContentComponent();
}

TEST_F (OpeningAProject, UnsavedChangesAreConfirmedFirst)
{
    auto& m = makeMain();
    MainComponentTestAccess::setModified (m, true);
    m.openProjectFile (writeProject ("a.zendrel"));
    // The call has returned with the question still open, so the fresh project's 120 must remain
    // until the answer.
    EXPECT_EQ (m.getProject().tempo, 120.0);
    ASSERT_TRUE (dialogs.answerQuestion (QuestionAnswer::accepted));
    EXPECT_EQ (m.getProject().tempo, 97.0);
}

struct RefusedDocumentCase
{
    const char* fileName;
    const char* contents;
    const char* message; // empty: the reader's own message
};

class RefusedDocuments : public OpeningAProject, public ::testing::WithParamInterface<RefusedDocumentCase>
{
};

TEST_P (RefusedDocuments, KeepTheOpenProjectAndSayWhy)
{
    auto& m = makeMain();
    // A tempo of 133 is neither the default 120 nor the 97 of the written files, so a project that
    // was reset or replaced would show. Writing the field directly raises no unsaved-changes
    // question, which leaves the refusal as the single dialog expected below.
    MainComponentTestAccess::project (m).tempo = 133.0;
    const auto file = home.folder.getChildFile (GetParam().fileName);
    ASSERT_TRUE (file.replaceWithText (GetParam().contents));

    m.openProjectFile (file);

    EXPECT_EQ (m.getProject().tempo, 133.0);
    EXPECT_EQ (m.getProjectFile(), juce::File());
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Ouverture impossible");
    if (*GetParam().message != 0)
        EXPECT_EQ (dialogs.shown[0].message, utf8Text (GetParam().message));
    else
        EXPECT_TRUE (dialogs.shown[0].message.isNotEmpty());
}

// The three documents fail at different points: an extension that is not accepted, text that is
// not valid JSON, and valid JSON that declares another document type.
INSTANTIATE_TEST_SUITE_P (Table, RefusedDocuments,
                          ::testing::Values (RefusedDocumentCase { "notes.txt", "{}", "Choisissez un projet .zendrel ou un ancien projet .json." },
                                             RefusedDocumentCase { "broken.zendrel", "{ not json", "" },
                                             RefusedDocumentCase { "other.json", "{\"documentType\": \"Autre\"}", "" }));
} // namespace
} // namespace zendrel::test
