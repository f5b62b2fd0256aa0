// Crash recovery (the autosave's conditions, the offer at start and its three answers, and the
// start that names a project) and the project commands (open, load, new, discard question).

#include "app/LiveShellSupport.h"
#include "app/SessionDialogs.h"
#include "model/DocumentTestSupport.h"

namespace zendrel::test
{
namespace
{
// Turns the whole model into indented JSON with up to 15 decimals, so two states can be compared
// as plain strings. A field missing from toJson() would escape such a comparison.
juce::String documentText (const pedagogical::ProjectModel& model)
{
    return juce::JSON::toString (model.toJson(), false, 15);
}

// Common base of every suite here. It plants project documents on disk before a window exists and
// reads back what the window writes. A recovery file has to be in place before makeLiveMain
// (true), since the question about it is raised during that start.
class Recovery : public LiveShellFixture
{
protected:
    // Spelled out here instead of asking the window, so tests can use it before the window is made
    // and after main.reset().
    juce::File recoveryTarget() const { return recoveryFolder().getChildFile ("recuperation.zendrel"); }

    // A project document written by the model, with a track of that name.
    juce::File writeProject (const juce::String& fileName, const juce::String& trackName)
    {
        pedagogical::ProjectModel model;
        model.addAudioTrack (1, trackName);
        const auto file = home.folder.getChildFile (fileName);
        juce::String error;
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns a file.
        EXPECT_TRUE (model.saveToFile (file, error, false)) << error;
        return file;
    }

    // Leaves a recovery file as a crashed run would. An ASSERT failing in here ends only this
    // helper, and the calling test goes on.
    void writeRecoveryFile (const juce::String& trackName)
    {
        // The move below needs its destination folder, which no window has had the chance to
        // create yet.
        recoveryFolder().createDirectory();
        const auto written = writeProject ("secours.zendrel", trackName);
        ASSERT_TRUE (written.moveFileTo (recoveryTarget()));
    }

    // Adds a track, lets the autosave run and reads the recovery file back.
    pedagogical::ProjectModel addATrackAndReadTheAutosave (MainComponent& m)
    {
        // The new track is also what makes the project modified; without a change the autosave
        // writes nothing and the read below would fail.
        m.addAudioTrack (1);
        // One full period is enough wherever the tick count stood, so this works in a session that
        // has already ticked. No take may be in progress.
        MainComponentTestAccess::tick (m, ticksPerAutosave);
        pedagogical::ProjectModel read;
        juce::String error;
        EXPECT_TRUE (read.loadFromFile (recoveryTarget(), error)) << error;
        return read;
    }

    // Ticks are driven by hand, so no real time passes. 900 ticks stand for 30 seconds, that is 30
    // ticks per second.
    static constexpr int ticksPerAutosave = 900;
};

//==============================================================================
struct AutosaveCase
{
    // Becomes the suffix of the generated test name, where googletest accepts only letters, digits
    // and underscores.
    const char* name;
    bool modified;
    bool takeBusy;
    // Whether the recovery file must exist once tick 900 has passed.
    bool written;
};

class Autosave : public Recovery, public ::testing::WithParamInterface<AutosaveCase>
{
};

TEST_P (Autosave, WritesTheModifiedProjectEvery900TicksOutsideTakes)
{
    auto& m = makeLiveMain();
    // The metronome serves as the change because it is stored in the document: it starts off, so
    // reading it back as on proves that the file holds this session's state.
    if (GetParam().modified)
        m.toggleMetronome();
    MainComponentTestAccess::setTakeInProgress (m, GetParam().takeBusy);

    // Both sides of the boundary are checked: after 899 ticks there is no file in any of the
    // cases, and the single tick that follows makes 900 and writes it if the conditions hold.
    MainComponentTestAccess::tick (m, ticksPerAutosave - 1);
    EXPECT_FALSE (recoveryTarget().exists()) << "not before 30 seconds";
    MainComponentTestAccess::tick (m, 1);
    EXPECT_EQ (recoveryTarget().existsAsFile(), GetParam().written);

    if (GetParam().written)
    {
        pedagogical::ProjectModel read;
        juce::String error;
        ASSERT_TRUE (read.loadFromFile (recoveryTarget(), error)) << error;
        EXPECT_TRUE (read.metronomeEnabled);
        EXPECT_TRUE (m.hasUnsavedChanges()) << "an autosave is not a save";
        EXPECT_FALSE (recoveryFolder().getChildFile ("Backups").exists()) << "no backup copy";
    }
    // Holds for all three cases: a skipped autosave is as silent as a successful one.
    EXPECT_TRUE (boxes().empty());
}

// The third case differs from the first only by the take, so it shows that a take alone holds back
// a write that was otherwise due.
INSTANTIATE_TEST_SUITE_P (Conditions, Autosave,
                          ::testing::Values (AutosaveCase { "modified", true, false, true },
                                             AutosaveCase { "unmodified", false, false, false },
                                             AutosaveCase { "during_a_take", true, true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Recovery, AFailedAutosaveSaysSoAndChangesNothing)
{
    auto& m = makeLiveMain();
    m.toggleMetronome();
    // A folder where the file should be: the document cannot replace it.
    ASSERT_TRUE (recoveryTarget().createDirectory());

    // One period gives one attempt, hence exactly one message below.
    MainComponentTestAccess::tick (m, ticksPerAutosave);

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Autosauvegarde impossible");
    // The failure must not mark the work as saved, or closing would no longer warn about it.
    EXPECT_TRUE (m.hasUnsavedChanges());
}

//==============================================================================
TEST_F (Recovery, RestoreBringsTheWorkBackUntitledAndUnsaved)
{
    writeRecoveryFile ("Prise perdue");
    // Set before the window is made: the question comes up during the start and takes this answer
    // at once, so the track is already there when makeLiveMain returns.
    dialogs.questionAnswer = QuestionAnswer::accepted;
    auto& m = makeLiveMain (true);

    const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].title, utf8Text ("Récupération disponible"));
    EXPECT_EQ (questions[0].message,
               utf8Text ("Une session de secours indique que l’application ne s’est pas fermée normalement. Voulez-vous la restaurer ?"));
    EXPECT_EQ (questions[0].buttons, (juce::StringArray { "Restaurer", "Ignorer" }));

    ASSERT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (model().tracks[0].name, "Prise perdue");
    // The restored name has to reach the audio engine's edit as well as the model.
    EXPECT_EQ (m.getEdit()->getAudioTrack (0)->getName(), "Prise perdue");
    EXPECT_TRUE (m.hasUnsavedChanges());
    // An empty file means untitled: the session must not take the recovery file for its own
    // project file.
    EXPECT_EQ (m.getProjectFile(), juce::File());
    // Restoring is a starting point and not an edit, so undo cannot take the recovered work away.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
    EXPECT_TRUE (recoveryTarget().existsAsFile()) << "kept until the work is saved";

    // From now on the file is this run's: the autosave replaces it.
    m.toggleMetronome();
    MainComponentTestAccess::tick (m, ticksPerAutosave);
    pedagogical::ProjectModel read;
    juce::String error;
    ASSERT_TRUE (read.loadFromFile (recoveryTarget(), error));
    // The planted document was written with the metronome off, so finding it on shows that the
    // file was rewritten.
    EXPECT_TRUE (read.metronomeEnabled);
}

// The offered file is the previous run's while the question waits for its answer; any answer but
// "Restaurer" deletes it, and the session is then autosaved from its first change.
class AnswerOtherThanRestore : public Recovery, public ::testing::WithParamInterface<QuestionAnswer>
{
};

// Two starts run in turn on the same file: the first is closed with its question unanswered, the
// second gets the answer after an autosave period and an undo.
TEST_P (AnswerOtherThanRestore, DeletesTheOfferedFileAndTheSessionIsAutosavedFromItsFirstChange)
{
    writeRecoveryFile ("Ancienne");
    juce::MemoryBlock offered;
    ASSERT_TRUE (recoveryTarget().loadFileAsData (offered));
    // Compares byte for byte. It is also false when the file cannot be read, so a deletion counts
    // as a change.
    const auto unchanged = [&] {
        juce::MemoryBlock now;
        return recoveryTarget().loadFileAsData (now) && now == offered;
    };

    // Unanswered, nothing this run does touches it: not an autosave, not a return to the saved
    // state, not a clean exit.
    makeLiveMain (true);
    // A clean exit while the question is still open. Elsewhere such an exit removes the recovery
    // file; here it must leave it, because it still belongs to the earlier run.
    main.reset();
    dialogs.answerQuestion (GetParam()); // the box outlived its window: the answer finds nobody
    ASSERT_TRUE (unchanged());
    auto& m = makeLiveMain (true);
    // The first window's question was used up by the answer above, so the one pending here comes
    // from the second start.
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);
    m.toggleMetronome();
    // The project is modified for the whole period, so an autosave is due and only the open
    // question holds it back.
    MainComponentTestAccess::tick (m, ticksPerAutosave);
    // Undoing the only change brings the project back to its saved state, the second occasion on
    // which the file could be removed.
    m.undo();
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_TRUE (unchanged());

    dialogs.answerQuestion (GetParam());
    EXPECT_FALSE (recoveryTarget().exists());
    EXPECT_TRUE (model().tracks.empty());

    // The answer frees the file name: the next period writes to it.
    const auto read = addATrackAndReadTheAutosave (m);
    ASSERT_EQ (read.tracks.size(), 1u);
    // Any name but the old one shows that the file comes from this session and not from the
    // previous run.
    EXPECT_NE (read.tracks[0].name, "Ancienne");
    EXPECT_TRUE (boxes().empty());
}

// The naming lambda tells only these two answers apart; a third value would also be called
// "dismiss" and clash.
INSTANTIATE_TEST_SUITE_P (Answers, AnswerOtherThanRestore, ::testing::Values (QuestionAnswer::declined, QuestionAnswer::dismissed),
                          [] (const auto& info) { return std::string (info.param == QuestionAnswer::declined ? "ignore" : "dismiss"); });

// A file that cannot be restored is kept under a name of its own, which the message gives: the
// session's autosaves write the usual name and leave it alone.
TEST_F (Recovery, ADamagedFileIsNamedAndKeptApartFromTheSessionsAutosaves)
{
    recoveryFolder().createDirectory();
    // Not valid JSON, so accepting the offer leads to a failed restore.
    ASSERT_TRUE (recoveryTarget().replaceWithText ("{ pas un projet"));
    dialogs.questionAnswer = QuestionAnswer::accepted;
    auto& m = makeLiveMain (true);

    const auto kept = recoveryFolder().getChildFile ("recuperation-conservee.zendrel");
    const auto shown = boxes();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, utf8Text ("Récupération impossible"));
    // Only the end is compared, because the reader's own explanation comes first and its wording
    // is not fixed here.
    EXPECT_TRUE (shown[0].message.endsWith (utf8Text ("\n\nLe fichier de secours est conservé ici :\n") + kept.getFullPathName()))
        << shown[0].message;
    EXPECT_TRUE (model().tracks.empty());

    // Writes a new file under the usual name, which would have overwritten the damaged one had it
    // stayed there.
    EXPECT_EQ (addATrackAndReadTheAutosave (m).tracks.size(), 1u);

    // The clean exit deletes the session's own file, while the kept one must survive with its text
    // unaltered.
    main.reset();
    EXPECT_FALSE (recoveryTarget().exists());
    EXPECT_EQ (kept.loadFileAsString(), "{ pas un projet");
}

// A document refused for its size says so and gives it, offered back after a crash as when opened.
TEST_F (Recovery, ADocumentTooLargeToOpenSaysHowLargeItIs)
{
    recoveryFolder().createDirectory();
    juce::String error;
    // Saved before the lowered limit is put in place, so that only the reading meets it.
    ASSERT_TRUE (documenttest::grownToDocumentSize ({}, 1'600'000).saveToFile (recoveryTarget(), error, false)) << error;
    const auto named = home.folder.getChildFile ("grand.zendrel");
    // Copied before the start, because the failed restore moves the recovery file to its other
    // name.
    ASSERT_TRUE (recoveryTarget().copyFileTo (named));
    // A named local, so the limit lasts until the end of the test and covers both attempts. The
    // document of 1,600,000 is shown as 2 Mo and the limit of 1,000,000 as 1 Mo.
    const documenttest::DocumentSizeLimit limit (1'000'000);
    const auto refusal = utf8Text ("Ce document fait 2 Mo, au-delà des 1 Mo qu’un projet peut atteindre : "
                                   "l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur.");

    dialogs.questionAnswer = QuestionAnswer::accepted;
    auto& m = makeLiveMain (true);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Récupération impossible"));
    EXPECT_EQ (boxes()[0].message, refusal + utf8Text ("\n\nLe fichier de secours est conservé ici :\n")
                                       + recoveryFolder().getChildFile ("recuperation-conservee.zendrel").getFullPathName());

    // The same content through the ordinary way of opening: same refusal, another title, and no
    // kept-file line since the user's file stays where it is.
    m.loadProjectFromFile (named);
    ASSERT_EQ (boxes().size(), 2u);
    EXPECT_EQ (boxes()[1].title, "Ouverture impossible");
    EXPECT_EQ (boxes()[1].message, refusal);
    EXPECT_TRUE (model().markers.empty());
}

//==============================================================================
struct NamedStartCase
{
    const char* name;
    QuestionAnswer answer;
    const char* trackShown;   // the track of the project that ends up open
    // State right after the answer; the clean exit removes the file in every case.
    bool fileKept;
    bool projectOpened;
};

class StartNamingAProject : public Recovery, public ::testing::WithParamInterface<NamedStartCase>
{
};

// The project named at the start waits behind the recovery question, and the answer decides which
// of the two documents ends up open.
TEST_P (StartNamingAProject, AsksAboutTheRecoveryFileFirst)
{
    const auto& c = GetParam();
    writeRecoveryFile ("Secours");
    const auto named = writeProject ("chanson.zendrel", "Chanson");

    // As a start with a project on the command line: the window, then the project.
    auto& m = makeLiveMain (true);
    // Called while the question is pending, so the request has to be remembered and not carried
    // out.
    m.openProjectFile (named);
    EXPECT_TRUE (model().tracks.empty()) << "nothing opens before the answer";
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);

    dialogs.answerQuestion (c.answer);

    ASSERT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (model().tracks[0].name, c.trackShown);
    // Compares two booleans: after a restore the session is untitled, so its project file must
    // differ from the named one.
    EXPECT_EQ (m.getProjectFile() == named, c.projectOpened);
    EXPECT_EQ (recoveryTarget().existsAsFile(), c.fileKept);
    main.reset();
    EXPECT_FALSE (recoveryTarget().existsAsFile()) << "after a clean exit";
}

// Restoring gives up the named project: "Secours" is open and its file stays until exit. The other
// two answers delete the file and then open "Chanson".
INSTANTIATE_TEST_SUITE_P (
    Answers, StartNamingAProject,
    ::testing::Values (NamedStartCase { "restore", QuestionAnswer::accepted, "Secours", true, false },
                       NamedStartCase { "ignore", QuestionAnswer::declined, "Chanson", false, true },
                       NamedStartCase { "dismiss", QuestionAnswer::dismissed, "Chanson", false, true }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class ProjectCommands : public Recovery
{
};

struct RefusedDocumentCase
{
    const char* name;
    const char* fileName;
    const char* content;
    const char* message; // empty: any message of the reader
};

class RefusedDocument : public ProjectCommands, public ::testing::WithParamInterface<RefusedDocumentCase>
{
};

TEST_P (RefusedDocument, KeepsTheOpenProjectAndItsHistory)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    m.toggleMetronome();
    // Taken after the toggle, so the text includes an unsaved change that a partial load would
    // lose.
    const auto before = documentText (model());
    const auto file = home.folder.getChildFile (c.fileName);
    ASSERT_TRUE (file.replaceWithText (c.content));

    m.loadProjectFromFile (file);

    EXPECT_EQ (documentText (model()), before);
    // The one step is the metronome toggle: the refused load neither clears the history nor adds
    // to it.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_EQ (m.getProjectFile(), juce::File());
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Ouverture impossible");
    if (juce::String (c.message).isNotEmpty())
        EXPECT_EQ (boxes()[0].message, utf8Text (c.message));
    else
        EXPECT_TRUE (boxes()[0].message.isNotEmpty());
}

// Each case stops at a different point: the file extension, the JSON syntax, the document type,
// the format version (9 is refused as too recent) and a file with no content.
INSTANTIATE_TEST_SUITE_P (
    Kinds, RefusedDocument,
    ::testing::Values (
        RefusedDocumentCase { "wrong_extension", "projet.txt", "{}", "Choisissez un projet .zendrel ou un ancien projet .json." },
        RefusedDocumentCase { "not_json", "projet.zendrel", "{ pas du json", "" },
        RefusedDocumentCase { "other_document", "projet.json", "{\"documentType\": \"Autre\", \"formatVersion\": 8}", "" },
        RefusedDocumentCase { "future_version", "projet.zendrel", "{\"documentType\": \"ZendrelProject\", \"formatVersion\": 9}", "" },
        RefusedDocumentCase { "empty_file", "vide.zendrel", "", "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ProjectCommands, OpeningReplacesTheProjectWithoutHistoryOrUnsavedChanges)
{
    const auto file = writeProject ("morceau.zendrel", "Guitare");
    auto& m = makeLiveMain();
    m.toggleMetronome();
    // Planted after the start so that no question is raised about it. Its content does not matter:
    // only its removal by the opening is checked.
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));

    // Unsaved changes are confirmed first; "Annuler" keeps everything.
    m.openProject();
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);
    EXPECT_EQ (dialogs.shown.back().title, utf8Text ("Modifications non sauvegardées"));
    dialogs.answerQuestion (QuestionAnswer::declined);
    // Declining ends the command before any file is asked for.
    EXPECT_TRUE (dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser).empty());

    m.openProject();
    dialogs.answerQuestion (QuestionAnswer::accepted);
    const auto choosers = dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].chooser.patterns, "*.zendrel;*.json");
    dialogs.chooseFileAnswer (file);

    ASSERT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (model().tracks[0].name, "Guitare");
    EXPECT_EQ (m.getProjectFile(), file);
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (m.getRecoveryFile().exists());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
    // With an empty history undo must do nothing, in particular not bring back the replaced
    // project.
    m.undo();
    EXPECT_EQ (model().tracks.size(), 1u);
}

TEST_F (ProjectCommands, ADiscardConfirmedDuringATakeIsRefused)
{
    auto& m = makeLiveMain();
    m.toggleMetronome();
    m.openProject();
    // Set between the question and its answer: the command was allowed when it was asked for, so
    // the take must be checked again when the answer arrives.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 1);
    dialogs.answerQuestion (QuestionAnswer::accepted);

    EXPECT_TRUE (dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser).empty());
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de abandonner la session."));
}

TEST_F (ProjectCommands, ANewProjectStartsCleanWithTheChosenSettings)
{
    auto& m = makeLiveMain();
    // Gives the old session a track and an unsaved change, so the empty, unmodified project below
    // is a real result.
    m.importAudioFileToTrack (wav ("a.wav", 1), 0.0, true, {});
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));

    // Called directly, this creates the project without the discard question, which belongs to
    // newProject().
    m.createNewProject (48000.0, 16, 90.0);

    EXPECT_TRUE (model().tracks.empty());
    EXPECT_EQ (model().sampleRate, 48000.0);
    EXPECT_EQ (model().recordingBitDepth, 16);
    EXPECT_EQ (model().tempo, 90.0);
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (m.getRecoveryFile().exists());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
    EXPECT_EQ (m.getEdit()->getTempoSequence().getBpm(), 90.0);
    EXPECT_TRUE (boxes().empty()) << "the dummy device runs at 48 kHz like the project";
}
} // namespace
} // namespace zendrel::test

namespace zendrel::test
{
namespace
{
// Finds a modal dialog by its title, or returns null. Passing false to isCurrentlyModal accepts a
// dialog that has another modal component above it.
juce::DialogWindow* findOpenDialog (const juce::String& title)
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (dialog->getName() == title && dialog->isCurrentlyModal (false))
                return dialog;
    return nullptr;
}

TEST_F (ProjectCommands, NewProjectAsksFirstThenCreatesTheSessionFromTheForm)
{
    auto& m = makeLiveMain();
    m.toggleMetronome();

    m.newProject();
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);
    dialogs.answerQuestion (QuestionAnswer::declined);
    EXPECT_EQ (findOpenDialog ("Nouveau projet"), nullptr);
    // The metronome set before the command is still on, so declining left the session alone.
    EXPECT_TRUE (model().metronomeEnabled);

    // The second attempt goes through Ctrl+N, which must report the key as handled and ask the
    // same question.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('n', juce::ModifierKeys::ctrlModifier, 0)));
    dialogs.answerQuestion (QuestionAnswer::accepted);
    auto* dialog = findOpenDialog ("Nouveau projet");
    ASSERT_NE (dialog, nullptr);
    auto* form = dynamic_cast<NewProjectComponent*> (dialog->getContentComponent());
    ASSERT_NE (form, nullptr);

    // The rate box is selected by item id, and id 3 yields 96000; in the bit depth box the id is
    // the depth itself.
    form->sampleRateBox.setSelectedId (3);
    form->bitDepthBox.setSelectedId (32);
    form->tempoSlider.setValue (87.0);
    // Calls the handler directly: triggerClick() would only post a message, and the checks below
    // would run before the session was made.
    form->createButton.onClick();

    // Off again, as in a fresh model: the old session was replaced and not just given new
    // settings.
    EXPECT_FALSE (model().metronomeEnabled);
    EXPECT_EQ (model().sampleRate, 96000.0);
    EXPECT_EQ (model().recordingBitDepth, 32);
    EXPECT_EQ (model().tempo, 87.0);
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (dialog->isCurrentlyModal (false)) << "the form closes once the session is made";

    // The device runs at 48 kHz: the project's 96 kHz is explained straight away.
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Fréquences incompatibles"));
}
} // namespace
} // namespace zendrel::test
