// Save and save as from the main component: a failed save leaves the previous file, the model and
// the project's state as they were; the name typed in the chooser always ends in ".zendrel"
// without silently replacing another file; the title follows the unsaved state, undo included.

#include "LiveShellSupport.h"

#include "language/InterfaceTranslation.h"
#include "model/DocumentTestSupport.h"
#include "platform/Folders.h"
#include "support/UiTestSupport.h"

#include <sys/stat.h>

namespace zendrel::test
{
namespace
{
// model() goes through main, so a test has to call makeMain() before using it or editTempo(). The
// boxes and choosers that the shell opens are recorded in dialogs, which also supplies the
// answers.
class Saving : public ShellFixture
{
protected:
    pedagogical::ProjectModel& model() { return MainComponentTestAccess::project (*main); }

    // A tempo edit through the edit road: one undo entry, the project modified.
    void editTempo (double tempo)
    {
        main->applyProjectEdit ("modifier la session", "Tempo", [tempo] (pedagogical::ProjectModel& p, juce::String& message) {
            return p.setTempo (tempo, message);
        });
    }

    // Creates the parent folder as well, so a test can name a project folder that does not exist
    // yet. A failed write is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    juce::File writeDocument (const juce::File& file, double tempo = 100.0)
    {
        pedagogical::ProjectModel document;
        document.tempo = tempo;
        juce::String error;
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (document.saveToFile (file, error, false)) << error;
        return file;
    }

    std::vector<RecordingDialogs::Shown> boxes() const { return dialogs.shownOfKind (RecordingDialogs::Kind::information); }
    std::vector<RecordingDialogs::Shown> choosers() const { return dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser); }
};

//==============================================================================
// A save the system refuses says which step failed, then the cause the system gave and what to
// do, in both languages; the document on disk, the model and the project's state stay as they
// were.
enum class Refusal
{
    fullDisk,     // a small tmpfs filled to 8 kB
    readOnlyDisk, // the same remounted read-only
    anotherUser   // a folder root made, written by "nobody"
};

// One row of the table below. The two byte counts decide which step runs out of room on the full
// disk. The messages hold the step's text alone; the test appends the cause, which depends on the
// refusal.
struct RefusalCase
{
    const char* name;
    Refusal refusal;
    size_t previousBytes; // the document on disk, grown to at least this
    size_t savedBytes;    // the project saved over it, grown to at least this
    bool withMedium;      // a 40 kB clip from outside the project folder, gathered by the save
    bool mediaFolder;     // the project's Media folder is still there (the rebuild made it)
    bool saveAs;          // saved as "copie.zendrel" beside it
    const char* title;
    const char* message;  // the step's text, in French then in English
    const char* englishTitle;
    const char* englishMessage;
};

class SaveRefusedBySystem : public Saving, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    // Until it goes, the process writes as "nobody", whom permissions stop as they do not stop root.
    struct AsAnotherUser
    {
        // The effective user changes only when the process is root; otherwise seteuid is not
        // called and switched stays false, which the test reads to arrange the refusal another
        // way.
        AsAnotherUser() : switched (geteuid() == 0 && ::seteuid (65534) == 0) {}
        ~AsAnotherUser()
        {
            // Going back works because the real user is still root; without it the rest of the
            // test process would run as "nobody".
            if (switched)
            {
                EXPECT_EQ (::seteuid (0), 0);
            }
        }
        const bool switched;
    };
};

TEST_P (SaveRefusedBySystem, NamesTheCauseAndWhatToDoAndKeepsTheDocument)
{
    const auto& c = GetParam();
    std::unique_ptr<documenttest::SmallFileSystem> fileSystem;
    documenttest::ScratchFolder scratch;
    auto folder = scratch.folder;
    if (c.refusal != Refusal::anotherUser)
    {
        fileSystem = std::make_unique<documenttest::SmallFileSystem> (c.refusal == Refusal::fullDisk ? "256k" : "1m");
        // Mounting needs rights that a test machine may not give; the case is then skipped, not
        // failed.
        if (! fileSystem->mounted)
            GTEST_SKIP() << "cannot mount a small file system here";
        folder = fileSystem->folder;
    }

    auto& m = makeMain();
    const auto file = folder.getChildFile ("song.zendrel");
    {
        juce::String error;
        // Written while the folder still accepts it: this is the version that the refused save has
        // to leave alone.
        ASSERT_TRUE (documenttest::grownToDocumentSize ({}, c.previousBytes).saveToFile (file, error, false)) << error;
    }
    // Loading makes this file the project's own, so that Ctrl+S writes to it without a chooser.
    m.loadProjectFromFile (file);
    ASSERT_EQ (m.getProjectFile(), file);
    model() = documenttest::grownToDocumentSize (model(), c.savedBytes);
    // take.wav lies in the home folder, outside the project, so the save has to copy it into
    // Media. It holds 0.4 * 48000 = 19200 samples, which cannot fit in the 8192 bytes left on the
    // full disk.
    if (c.withMedium)
        model().appendAudioClip (model().addAudioTrack (1, "Voix"), enginetest::writeDc (home.folder.getChildFile ("take.wav"), 1, 48000.0, 0.4, 0.25f),
                                 0.4);
    // The model was written to directly above; this edit goes through the shell and marks the
    // project as modified, a state the test expects to find again after the refusal.
    editTempo (90.0);
    // Comes after the edit, whose rebuild would make the folder again.
    if (! c.mediaFolder)
    {
        ASSERT_TRUE (folder.getChildFile ("Media").deleteRecursively());
    }
    // Both references, the model and the bytes on disk, are taken after the last edit and before
    // the disk refuses anything.
    const auto modelBefore = model();
    juce::MemoryBlock previous;
    ASSERT_TRUE (file.loadFileAsData (previous));
    const auto copy = folder.getChildFile ("copie.zendrel");
    dialogs.chosenFile = copy;

    juce::String cause;
    switch (c.refusal)
    {
        case Refusal::fullDisk:
            // 8192 bytes leave room for a document of about 1000 bytes but not for one of 40000,
            // which places the failure at the backup or at the temporary file.
            ASSERT_NE (documenttest::fillLeaving (folder, 8192), juce::File());
            cause = documenttest::diskFullCause();
            break;
        case Refusal::readOnlyDisk:
            ASSERT_TRUE (fileSystem->makeReadOnly());
            cause = documenttest::readOnlyDiskCause();
            break;
        case Refusal::anotherUser:
            // With 0755 the folder's owner may write and others may not, so "nobody" is refused
            // once the switch below is made.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
            cause = documenttest::writeDeniedCause();
            break;
    }

    {
        // The pointer ends with this block, so the process is back to its own user before the
        // permissions are restored and the files read back.
        const auto user = c.refusal == Refusal::anotherUser ? std::make_unique<AsAnotherUser>() : nullptr;
        if (user != nullptr && ! user->switched)
        {
            // Without root there is no other user to become, so the owner loses the write
            // permission too; the refusal and its cause are the same.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0); // not root: the folder says no
        }
        EXPECT_TRUE (m.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | (c.saveAs ? juce::ModifierKeys::shiftModifier : 0), 0)));
    }
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    // The first refused step ends the save with a single box: the title names the stage, and the
    // message joins the step and the cause.
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text (c.title));
    EXPECT_EQ (boxes()[0].message, utf8Text (c.message) + cause);

    juce::MemoryBlock now;
    ASSERT_TRUE (file.loadFileAsData (now));
    EXPECT_EQ (now, previous) << "the document on disk is untouched";
    EXPECT_FALSE (copy.exists());
    EXPECT_EQ (m.getProjectFile(), file);
    EXPECT_TRUE (m.hasUnsavedChanges());
    // Compared as document text, so a clip repointed to a copy in Media would show.
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), modelBefore));

    // The box was shown in French and its text is translated afterwards, so the step and the cause
    // have to be recognised as separate pieces of one composed message.
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (translateComposite (boxes()[0].title), utf8Text (c.englishTitle));
    const auto englishCause = c.refusal == Refusal::fullDisk
                                  ? "The disk is full: free some space and save again, or choose “Save as…” to save the project on another disk."
                              : c.refusal == Refusal::readOnlyDisk
                                  ? "This folder is on a read-only disk: nothing can be written there. Choose “Save as…” to save the project in another folder."
                                  : "You are not allowed to write in this folder. Choose “Save as…” to save the project in a folder of your own.";
    EXPECT_EQ (translateComposite (boxes()[0].message), utf8Text (c.englishMessage) + "\n\n" + utf8Text (englishCause));
    // The language outlives the test, and later ones compare French texts.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
}

// The rows follow the order of the save: gather media, keep the previous version in Backups, write
// the temporary file. With 8192 bytes free, a 40000-byte previous version fails in Backups; a
// 1000-byte one fits, and the 40000-byte project then fails as the temporary file. With a medium
// to gather, the Media step fails before Backups is reached. Save as finds no previous version
// under its new name, so it gets as far as the temporary file.
INSTANTIATE_TEST_SUITE_P (
    Table, SaveRefusedBySystem,
    ::testing::Values (
        RefusalCase { "full_disk_backup", Refusal::fullDisk, 40000, 1000, false, true, false, "Sauvegarde impossible",
                      "Impossible de préserver la version précédente dans Backups.", "Could not save", "Could not keep the previous version in Backups." },
        RefusalCase { "full_disk_document", Refusal::fullDisk, 1000, 40000, false, true, false, "Sauvegarde impossible",
                      "Impossible d'écrire le fichier temporaire.", "Could not save", "Could not write the temporary file." },
        RefusalCase { "full_disk_medium", Refusal::fullDisk, 1000, 1000, true, true, false, "Consolidation impossible",
                      "Impossible de copier le média : take.wav", "Could not consolidate", "Could not copy media: take.wav" },
        RefusalCase { "read_only_backups_folder", Refusal::readOnlyDisk, 1000, 1000, false, true, false, "Sauvegarde impossible",
                      "Impossible de créer le dossier Backups du projet.", "Could not save", "Could not create the project’s Backups folder." },
        // Without a medium to gather, the missing Media folder is not what stops the save.
        RefusalCase { "read_only_without_media_folder", Refusal::readOnlyDisk, 1000, 1000, false, false, false, "Sauvegarde impossible",
                      "Impossible de créer le dossier Backups du projet.", "Could not save", "Could not create the project’s Backups folder." },
        RefusalCase { "read_only_media_folder", Refusal::readOnlyDisk, 1000, 1000, true, false, false, "Consolidation impossible",
                      "Impossible de créer le dossier Media du projet.", "Could not consolidate", "Could not create the project’s Media folder." },
        RefusalCase { "another_user_backups_folder", Refusal::anotherUser, 1000, 1000, false, false, false, "Sauvegarde impossible",
                      "Impossible de créer le dossier Backups du projet.", "Could not save", "Could not create the project’s Backups folder." },
        RefusalCase { "another_user_save_as", Refusal::anotherUser, 1000, 1000, false, true, true, "Sauvegarde impossible",
                      "Impossible d'écrire le fichier temporaire.", "Could not save", "Could not write the temporary file." }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Saving, AFailedWriteLeavesNoGatheredMediaBehind)
{
    auto& m = makeMain();
    auto& track = model().addAudioTrack (1, "Voix");
    const auto source = writeDocument (home.folder.getChildFile ("elsewhere/take.wav")); // any file: gathering copies bytes
    model().appendAudioClip (track, source, 1.0);
    const auto folder = home.folder.getChildFile ("Projet");
    const auto file = writeDocument (folder.getChildFile ("song.zendrel"));
    // Only the document is read-only; its folder still accepts new files, so the absence of Media
    // afterwards is the save's doing and not the system's.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);

    m.saveProjectToFile (file);

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Sauvegarde impossible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Le fichier « song.zendrel » est en lecture seule : il n’a pas été remplacé. "
                                             "Rendez-le modifiable ou enregistrez sous un autre nom."));
    EXPECT_FALSE (folder.getChildFile ("Media").exists()) << "the copies and the folder made for them are removed";
    // The clip must keep its outside source: one pointing into the removed Media folder would have
    // lost its sound.
    EXPECT_EQ (model().tracks[0].clips[0].source, source);
    // The main component has not opened this file, and a failed save does not make it the
    // project's.
    EXPECT_EQ (m.getProjectFile(), juce::File());
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
}

// A project whose document the next open would refuse is not written: the box gives the size, and
// the file, the folder and the project's state stay as they were.
TEST_F (Saving, ADocumentTooLargeToOpenAgainIsNotWritten)
{
    auto& m = makeMain();
    const auto file = writeDocument (home.folder.getChildFile ("Projet/song.zendrel"));
    m.loadProjectFromFile (file);
    // 1.6 million bytes read as 2 MB in the box, and the limit below as 1 MB. The model is grown
    // in memory after a small document was loaded, so the save is what meets the limit, not the
    // opening.
    model() = documenttest::grownToDocumentSize (model(), 1'600'000);
    editTempo (90.0);
    juce::MemoryBlock previous;
    ASSERT_TRUE (file.loadFileAsData (previous));
    const documenttest::DocumentSizeLimit limit (1'000'000);

    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Sauvegarde impossible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Ce projet ferait un document de 2 Mo, au-delà des 1 Mo qu’un projet peut atteindre "
                                             "pour être rouvert. Rien n’a été écrit : retirez des notes ou des clips avant d’enregistrer."));
    juce::MemoryBlock now;
    ASSERT_TRUE (file.loadFileAsData (now));
    EXPECT_EQ (now, previous);
    // No Backups folder means that the size is checked before the previous version is copied.
    EXPECT_FALSE (file.getSiblingFile ("Backups").exists());
    EXPECT_TRUE (m.hasUnsavedChanges());

    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (translateComposite (boxes()[0].message),
               "This project would make a document of 2 MB, beyond the 1 MB a project can reach and still be opened again. "
               "Nothing was written: remove notes or clips before saving.");
    setActiveInterfaceLanguage (InterfaceLanguage::French);
}

TEST_F (Saving, ASaveDuringATakeIsRefusedWhenTheChooserAnswers)
{
    auto& m = makeMain();
    m.saveProjectAs();
    ASSERT_EQ (choosers().size(), 1u);
    // The chooser was opened before the take, when saving was still allowed, so the check has to
    // be made again when the answer comes. A check on opening alone would write the file here.
    MainComponentTestAccess::setTakeInProgress (m, true);

    const auto target = home.folder.getChildFile ("pendant.zendrel");
    ASSERT_TRUE (dialogs.chooseFileAnswer (target));

    EXPECT_FALSE (target.exists());
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Action indisponible pendant la prise");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de sauvegarder le projet."));
}

//==============================================================================
TEST_F (Saving, TheChooserStartsFromTheProjectAsAZendrelDocument)
{
    auto& m = makeMain();
    m.saveProject();
    ASSERT_EQ (choosers().size(), 1u) << "an untitled project is saved through the chooser";
    const auto untitled = choosers()[0].chooser; // a copy: choosers() returns a fresh vector
    EXPECT_EQ (untitled.title, "Enregistrer le projet Zendrel sous");
    EXPECT_EQ (untitled.mode, FileChooserRequest::Mode::saveFile);
    EXPECT_EQ (untitled.patterns, "*.zendrel");
    // The chooser warns about the name it was given; a name the shell changes afterwards needs a
    // question of its own.
    EXPECT_TRUE (untitled.warnAboutOverwriting);
    EXPECT_EQ (untitled.initialFileOrFolder, platform::userDocumentsFolder().getChildFile ("Projet Zendrel.zendrel"));

    m.loadProjectFromFile (writeDocument (home.folder.getChildFile ("ancien.json")));
    m.saveProject();
    ASSERT_EQ (choosers().size(), 2u) << "an old .json document is saved through the chooser";
    EXPECT_EQ (choosers()[1].chooser.initialFileOrFolder, home.folder.getChildFile ("ancien.zendrel"));
}

struct ChosenNameCase
{
    const char* name;
    const char* typed;
    bool zendrelExists;
    std::optional<QuestionAnswer> answer; // none: no question is expected
    bool written;
};

class SaveAsChosenName : public Saving, public ::testing::WithParamInterface<ChosenNameCase>
{
};

TEST_P (SaveAsChosenName, EndsInZendrelAndAsksBeforeReplacingAnotherFile)
{
    const auto& c = GetParam();
    auto& m = makeMain();
    // The tempos 133 and 77 tell the new project from the old one when the file is read back.
    model().tempo = 133.0;
    const auto folder = home.folder.getChildFile ("Projets");
    const auto target = folder.getChildFile ("Mon morceau.zendrel");
    // In the rows without an existing document the test does not create the folder either, so the
    // save has to.
    if (c.zendrelExists)
        writeDocument (target, 77.0);

    dialogs.chosenFile = folder.getChildFile (c.typed);
    dialogs.questionAnswer = c.answer;
    m.saveProjectAs();

    const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
    // A question is due when the corrected name, not the typed one, meets an existing file. Typing
    // "Mon morceau.zendrel" itself raises none, since the chooser was already asked to warn about
    // that name.
    ASSERT_EQ (questions.size(), c.answer.has_value() ? 1u : 0u);
    if (c.answer.has_value())
    {
        EXPECT_EQ (questions[0].title, "Remplacer le fichier ?");
        EXPECT_EQ (questions[0].message, utf8Text ("Un projet Zendrel est toujours enregistré avec l’extension .zendrel, et ce fichier existe déjà : ")
                                             + target.getFullPathName() + utf8Text ("\n\nLe remplacer ?"));
        EXPECT_EQ (questions[0].buttons, juce::StringArray ("Remplacer", "Annuler"));
    }

    pedagogical::ProjectModel onDisk;
    juce::String error;
    ASSERT_EQ (onDisk.loadFromFile (target, error), c.written || c.zendrelExists) << error;
    EXPECT_EQ (onDisk.tempo, c.written ? 133.0 : 77.0);
    EXPECT_EQ (m.getProjectFile(), c.written ? target : juce::File());
    // The row typed with .zendrel is let through, as its typed name is the target itself.
    EXPECT_FALSE (folder.getChildFile (c.typed).existsAsFile() && ! juce::String (c.typed).endsWith (".zendrel"))
        << "nothing is written under the typed extension";
    EXPECT_TRUE (boxes().empty());
}

// The typed extension is replaced, not added to: "Mon morceau.json" becomes "Mon morceau.zendrel".
// Dismissing the question has the same effect as declining it: the old file stays and the project
// remains untitled.
INSTANTIATE_TEST_SUITE_P (
    Table, SaveAsChosenName,
    ::testing::Values (ChosenNameCase { "without_extension", "Mon morceau", false, std::nullopt, true },
                       ChosenNameCase { "with_zendrel", "Mon morceau.zendrel", true, std::nullopt, true },
                       ChosenNameCase { "json_becomes_zendrel", "Mon morceau.json", false, std::nullopt, true },
                       ChosenNameCase { "json_over_an_existing_zendrel_replaced", "Mon morceau.json", true, QuestionAnswer::accepted, true },
                       ChosenNameCase { "json_over_an_existing_zendrel_kept", "Mon morceau.json", true, QuestionAnswer::declined, false },
                       ChosenNameCase { "question_dismissed", "Mon morceau", true, QuestionAnswer::dismissed, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (Saving, TheTitlesUnsavedMarkFollowsUndoBackToTheSavedState)
{
    juce::DocumentWindow window ("Zendrel", juce::Colours::black, 0);
    auto& m = makeMain();
    // The title is written to the window that holds the component. The window does not own m,
    // which belongs to the fixture, so m is taken out again at the end, before the window goes.
    window.setContentNonOwned (&m, true);
    // m was made before it had a window, so its title has to be asked for once.
    m.updateWindowTitle();
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Sans titre"));

    const auto file = home.folder.getChildFile ("Chanson.zendrel");
    dialogs.chosenFile = file;
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson"));

    editTempo (90.0);
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson *"));
    // A second edit puts the saved state two undo steps back: the first undo must keep the mark
    // and the second remove it.
    editTempo (80.0);
    m.undo();
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson *")) << "still one edit away from the saved state";
    m.undo();
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson")) << "back to the saved state";
    EXPECT_FALSE (m.hasUnsavedChanges());
    // Redo leaves the saved state again, and the Ctrl+S below makes this later point the saved
    // one.
    m.redo();
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson *"));

    // Ctrl+S saves to the same file, with a backup of the previous version.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (window.getName(), utf8Text ("Zendrel — Chanson"));
    // The first save found no file to keep, so the second one alone adds a backup.
    EXPECT_EQ (home.folder.getChildFile ("Backups").getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (choosers().size(), 1u);
    EXPECT_TRUE (boxes().empty());
    window.clearContentComponent();
}
//==============================================================================
struct StatusCase
{
    const char* name;
    double deviceRate;
    const char* text;
    bool warns;
};

class StatusLine : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P (StatusLine, StatesTheProjectFormatAndAnyMismatchWithTheInterface)
{
    const auto& c = GetParam();
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    EXPECT_EQ (makeStatusText (44100.0, 24, c.deviceRate), utf8Text (c.text));
    // Half a hertz apart, 44100.5 against 44100, counts as the same rate and raises no warning.
    // The text follows the same rule: its interface part appears in the mismatch row alone.
    EXPECT_EQ (sampleRatesDiffer (44100.0, c.deviceRate), c.warns);
}

INSTANTIATE_TEST_SUITE_P (
    Table, StatusLine,
    ::testing::Values (StatusCase { "interface_at_48k", 48000.0, "Projet : 44,1 kHz  |  Enregistrement : WAV 24 bits  |  Interface : 48,0 kHz ⚠", true },
                       StatusCase { "half_a_hertz_away", 44100.5, "Projet : 44,1 kHz  |  Enregistrement : WAV 24 bits", false }),
    [] (const auto& info) { return std::string (info.param.name); });

class StatusLabel : public LiveShellFixture
{
};

TEST_F (StatusLabel, TurnsAmberOnAMismatchAndExplainsItWhenClicked)
{
    auto& m = makeLiveMain();
    auto& label = MainComponentTestAccess::statusLabel (m);
    // Set on the model directly, so the label is refreshed by hand below.
    MainComponentTestAccess::project (m).sampleRate = 44100.0; // the dummy device runs at 48 kHz
    m.updateStatusLabel();

    EXPECT_TRUE (label.getText().endsWith (utf8Text ("  |  Interface : 48,0 kHz ⚠")));
    // One amber in three opacities, the first byte being alpha: ff for the text, 1f for the fill
    // and aa for the outline.
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffffc857));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0x1fffc857));
    EXPECT_EQ (label.findColour (juce::Label::outlineColourId), juce::Colour (0xaaffc857));
    EXPECT_EQ (label.getTooltip(), utf8Text ("Fréquences incompatibles — cliquez pour comprendre"));

    // The main component listens to the label's presses.
    m.mouseDown (MouseGesture (label).makeEvent (label.getLocalBounds().getCentre().toFloat(),
                                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, false));
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Fréquences incompatibles");
    EXPECT_TRUE (boxes()[0].message.startsWith (utf8Text ("Le projet est réglé sur 44,1 kHz, mais l’interface audio fonctionne à 48,0 kHz.")));

    // With both rates at 48 kHz the label has to return to its neutral colours and general
    // tooltip; a refresh that could only add the warning would fail here.
    MainComponentTestAccess::project (m).sampleRate = 48000.0;
    m.updateStatusLabel();
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffe9edf2));
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label.getTooltip(), utf8Text ("Fréquence d'échantillonnage et résolution des enregistrements"));
}
} // namespace
} // namespace zendrel::test
