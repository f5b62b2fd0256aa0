// The MIDI export command: the chooser it opens, the name it writes to, its report, and what it
// refuses. The file itself is read back by mido, an outside reader.

#include "app/ShellTestSupport.h"
#include "model/MidiFileTestSupport.h"
#include "platform/Folders.h"

namespace zendrel::test
{
namespace
{
    // Drives the export of a project's notes through the main component and checks three outcomes:
    // the dialogs recorded, the files left on disk and the project's own state. The fixture builds
    // a main component and an empty folder, and addNotes fills the model directly and then marks
    // that state as saved. A test then calls exportMidiToChosenFile as if the chooser had
    // answered, or opens the chooser itself. Dialogs pile up in one recorder, so a test that
    // exports repeatedly clears it between calls.
    juce::String fr (const char* text) { return juce::String::fromUTF8 (text); }
}

class MidiExport : public ShellFixture
{
protected:
    // The base set-up must come first, because home and the main component depend on it. The
    // folder lies inside the test's own home, so counting its files later sees just what the
    // exports wrote.
    void SetUp() override
    {
        ShellFixture::SetUp();
        makeMain();
        folder = home.folder.getChildFile ("exports");
        folder.createDirectory();
    }

    pedagogical::ProjectModel& model() { return MainComponentTestAccess::project (*main); }

    // A synthesiser track with two notes in a clip starting at beat 4, and a groovebox pattern.
    void addNotes (bool withGroovebox)
    {
        auto& lead = model().addInstrumentTrack ("Lead");
        auto& clip = model().addMidiClip (lead, 4.0, 4.0, "Motif");
        // Note positions count from the clip's start, so the second note, at 1.5 in a clip at beat
        // 4, sounds at beat 5.5.
        model().addMidiNote (clip, 60, 0.0, 1.0, 100);
        model().addMidiNote (clip, 64, 1.5, 0.5, 90);
        if (withGroovebox)
        {
            auto& drums = model().addInstrumentTrack ("Batterie");
            // Copied out of the track, so that the calls below do not depend on the reference
            // staying valid.
            const auto id = drums.id;
            ASSERT_TRUE (model().setInstrumentType (id, pedagogical::grooveboxInstrumentType, {}));
            ASSERT_TRUE (model().setGrooveboxStep (id, pedagogical::toInt (pedagogical::GrooveboxVoice::kick), 0, 3));
        }
        main->syncEngineFromProject (false);
        // Makes the filled project the saved one. Without this the added notes would already count
        // as unsaved changes, and a test could not tell whether the export caused any.
        main->rememberSavedProjectState();
    }

    // Returns a copy taken at the time of the call, so a test has to ask again after another
    // export.
    std::vector<RecordingDialogs::Shown> boxes() const { return dialogs.shownOfKind (RecordingDialogs::Kind::information); }

    juce::File folder;
};

TEST_F (MidiExport, WritesTheNotesAndReportsWhatItWrote)
{
    addNotes (true);
    const auto file = folder.getChildFile ("chanson.mid");
    main->exportMidiToChosenFile (file);

    const auto shown = boxes();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, fr ("Export MIDI terminé"));
    // Two notes from the clip plus the one groovebox step make 3. The closing sentence on the
    // eight-step cycle appears because a groovebox is among the tracks.
    EXPECT_EQ (shown[0].message, fr ("Pistes écrites : 2\nNotes écrites : 3\n\n") + file.getFullPathName()
                                     + fr ("\n\nLes patterns internes des Groovebox sont exportés sur un cycle de huit pas."));
    // Exporting is no edit: it neither marks the project as changed nor adds an undo step.
    EXPECT_FALSE (main->hasUnsavedChanges());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (*main), 0u);

    const auto read = miditest::readWithMido (file);
    EXPECT_EQ ((int) read["type"], 1);
    EXPECT_EQ ((int) read["ticksPerBeat"], 960);
    ASSERT_EQ (read["tracks"].size(), 3);   // the conductor, then one track per instrument track
    const auto& lead = read["tracks"][1];
    EXPECT_EQ (lead["name"].toString(), "Lead");
    ASSERT_EQ (lead["notes"].size(), 2);
    EXPECT_EQ ((int) lead["notes"][0]["tick"], 4 * 960);
    EXPECT_EQ ((int) lead["notes"][0]["note"], 60);
    // The clip's 4 beats plus 1.5 give 5.5 beats, which is tick 5280 at 960 ticks per beat. The
    // half-beat length gives 480.
    EXPECT_EQ ((int) lead["notes"][1]["tick"], (int) (5.5 * 960));
    EXPECT_EQ ((int) lead["notes"][1]["length"], 480);
    // Channel 10 is the percussion channel by General MIDI convention.
    EXPECT_EQ ((int) read["tracks"][2]["notes"][0]["channel"], 10);
}

TEST_F (MidiExport, TheNameKeepsMidOrMidiAndOtherwiseGetsMid)
{
    addNotes (false);

    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The check ignores case and keeps the spelling, as c.MID shows. Another extension is
    // replaced, not extended: d.txt becomes d.mid, not d.txt.mid. The base names differ, so no
    // pass meets a file from an earlier one.
    for (const auto& c : { Case { "a.midi", "a.midi" }, Case { "b.mid", "b.mid" }, Case { "c.MID", "c.MID" },
                           Case { "d.txt", "d.mid" }, Case { "e", "e.mid" } })
    {
        dialogs.shown.clear();
        main->exportMidiToChosenFile (folder.getChildFile (c.chosen));
        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.chosen;
        ASSERT_EQ (boxes().size(), 1u) << c.chosen;
        // The path ends the message here because there is no groovebox, whose extra sentence would
        // follow it.
        EXPECT_TRUE (boxes()[0].message.endsWith (written.getFullPathName())) << c.chosen;
    }
    EXPECT_FALSE (folder.getChildFile ("d.txt").exists());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 5);
}

// The chooser can warn just about the name it was given, chanson.txt, which does not exist. The
// clash arises when the extension changes, so the export has to ask for itself.
TEST_F (MidiExport, AMidNameThatExistsIsReplacedOnlyWhenTheUserSays)
{
    addNotes (false);
    const auto existing = folder.getChildFile ("chanson.mid");

    for (auto answer : { QuestionAnswer::declined, QuestionAnswer::accepted })
    {
        dialogs.shown.clear();
        // Restored on each pass, so both answers start from the same old content.
        existing.replaceWithText ("older notes");
        dialogs.questionAnswer = answer;
        main->exportMidiToChosenFile (folder.getChildFile ("chanson.txt"));

        const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
        ASSERT_EQ (questions.size(), 1u);
        EXPECT_EQ (questions[0].message, fr ("Le nom choisi reçoit l’extension .mid, et ce fichier existe déjà : ")
                                             + existing.getFullPathName() + fr ("\n\nLe remplacer ?"));
        if (answer == QuestionAnswer::accepted)
        {
            EXPECT_EQ (boxes().size(), 1u);
            EXPECT_EQ ((int) miditest::readWithMido (existing)["type"], 1);
        }
        else
        {
            EXPECT_TRUE (boxes().empty());
            EXPECT_EQ (existing.loadFileAsString(), "older notes");
        }
    }
}

TEST_F (MidiExport, RefusalsAndFailuresWriteNothing)
{
    const auto file = folder.getChildFile ("vide.mid");

    main->exportMidiToChosenFile (juce::File());   // the chooser was cancelled
    EXPECT_TRUE (dialogs.shown.empty());

    // The project is still empty here, so this call has to come before addNotes.
    main->exportMidiToChosenFile (file);
    auto shown = boxes();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, fr ("Export MIDI impossible"));
    EXPECT_EQ (shown[0].message, fr ("Le projet ne contient aucune note MIDI active à exporter."));

    // With notes present the take is the one reason left to refuse.
    addNotes (false);
    dialogs.shown.clear();
    MainComponentTestAccess::setTakeInProgress (*main, true);
    main->exportMidiToChosenFile (file);
    shown = boxes();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, fr ("Action indisponible pendant la prise"));
    EXPECT_EQ (shown[0].message, fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de créer le fichier MIDI du projet."));
    MainComponentTestAccess::setTakeInProgress (*main, false);

    // Covers the three calls above: cancelled, empty and during a take.
    EXPECT_FALSE (file.exists());
}

TEST_F (MidiExport, TheProjectMenuOpensAChooserNamedAfterTheProject)
{
    main->menuItemSelected (7, 0);
    auto choosers = dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Exporter le projet MIDI");
    EXPECT_EQ (choosers[0].chooser.mode, FileChooserRequest::Mode::saveFile);
    EXPECT_EQ (choosers[0].chooser.patterns, "*.mid");
    EXPECT_TRUE (choosers[0].chooser.warnAboutOverwriting);
    // A project that was never saved has no folder or name of its own, so the music folder and the
    // application's name stand in.
    EXPECT_EQ (choosers[0].chooser.initialFileOrFolder, platform::userMusicFolder().getChildFile ("Zendrel.mid"));
    // An empty answer cancels, which ends this request before the next chooser opens.
    dialogs.chooseFileAnswer ({});

    const auto project = folder.getChildFile ("Chanson.zendrel");
    main->saveProjectToFile (project);
    // Drops the first chooser from the record, so the count below is that of the second.
    dialogs.shown.clear();
    main->exportMidiFile();
    choosers = dialogs.shownOfKind (RecordingDialogs::Kind::fileChooser);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].chooser.initialFileOrFolder, folder.getChildFile ("Chanson.mid"));
}
} // namespace zendrel::test
