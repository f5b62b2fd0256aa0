// A take survives a crash of the real program: a project is opened, its track armed with the R
// button and recorded with the toolbar's record button on the JACK server, the program is killed
// with SIGKILL while it records, and the next start's "Restaurer" brings the take back as a clip.

#include "ProgramDriver.h"
#include "model/ProjectModel.h"
#include "support/JackRequirement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace zendrel::e2e
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Places in the main window's content, from its fixed layout: the toolbar's third button
// (menu bar 28 px, toolbar row inset 8 px and 7 px, 44 px buttons 4 px apart), and the first
// track's R button (the arrangement below the 52 px toolbar row, its 34 px ruler, the button at
// 62..87 x 35..57 in the row).
const juce::Point<int> recordButton { 126, 54 };
const juce::Point<int> firstTrackArmButton { 74, 160 };

// The length the header of the only WAV file in the folder gives, or 0.
juce::int64 recordedSamples (const juce::File& folder)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() != 1)
        return 0;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (files[0].createInputStream().release(), true));
    return reader != nullptr ? reader->lengthInSamples : 0;
}

class TakeAfterKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            << "no X display to run the program on (scripts/run-tests.sh starts one)";
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
        if (runCommand ({ "jack_lsp" }).exitCode != 0)
            ZENDREL_SKIP_WITHOUT_JACK ("no JACK server answers: nothing to record from");
        log.getParentDirectory().createDirectory();
        log.deleteFile();
    }

    void TearDown() override
    {
        const auto crashRecords = user.home.getChildFile ("Desktop/Zendrel-Crash-Dumps").findChildFiles (juce::File::findFiles, false);
        EXPECT_TRUE (crashRecords.isEmpty()) << crashRecords.getFirst().loadFileAsString();
        user.home.deleteRecursively();
    }

    std::unique_ptr<ProgramRun> start (const juce::StringArray& arguments)
    {
        auto run = std::make_unique<ProgramRun> (program, user, user.home, arguments, log);
        EXPECT_TRUE (run->started());
        return run;
    }

    // A saved project with one mono audio track, at the JACK server's rate.
    juce::File writeProject() const
    {
        pedagogical::ProjectModel model;
        model.sampleRate = 48000.0;
        model.addAudioTrack (1, "Voix");
        juce::String error;
        projectFile.getParentDirectory().createDirectory();
        EXPECT_TRUE (model.saveToFile (projectFile, error, false)) << error;
        return projectFile;
    }

    // Arms the first track with its R button, records with the toolbar's button and kills the
    // program once the recording's header counts half a second; answers the samples counted.
    juce::int64 recordUntilKilled (ProgramRun& run, const juce::String& modifiedTitle)
    {
        clickAt (run.mainWindow(), firstTrackArmButton.x, firstTrackArmButton.y);
        EXPECT_TRUE (waitUntil ([&] { return windowTitle (run.mainWindow()) == modifiedTitle; }, 10000))
            << "arming did not change the project: " << windowTitle (run.mainWindow());
        clickAt (run.mainWindow(), recordButton.x, recordButton.y);

        juce::int64 samples = 0;
        const bool recording = waitUntil ([&] { return (samples = recordedSamples (media)) >= 24000; }, 20000);
        screenshot (run.mainWindow(), buildFolder.getChildFile ("e2e-screenshots/take-before-kill.png"));
        run.sendSignal (SIGKILL);
        EXPECT_TRUE (run.waitForExit (10000));
        EXPECT_TRUE (recording) << "the recording's header counts " << samples << " samples";
        return samples;
    }

    // The next start offers the session back; "Restaurer" is the first button (Return). The
    // restored session is written to the recovery file at once: answers it once its first track
    // holds a clip.
    pedagogical::ProjectModel restoreAtTheNextStart()
    {
        auto run = start ({});
        pedagogical::ProjectModel restored;
        if (run->waitForMainWindow (15000).isEmpty())
        {
            ADD_FAILURE() << "no window after the crash; see " << log.getFullPathName();
            return restored;
        }
        juce::String offer;
        if (! waitUntil ([&] { return (offer = run->findWindowTitled (utf8 ("Récupération disponible"))).isNotEmpty(); }, 15000))
        {
            ADD_FAILURE() << "no recovery offer";
            return restored;
        }
        pressKeys (offer, "Return");
        EXPECT_TRUE (waitUntil ([&] { return windowTitle (run->mainWindow()) == utf8 ("Zendrel — Sans titre *"); }, 15000))
            << windowTitle (run->mainWindow());
        screenshot (run->mainWindow(), buildFolder.getChildFile ("e2e-screenshots/take-restored.png"));

        juce::String error;
        EXPECT_TRUE (waitUntil ([&] { return restored.loadFromFile (user.recoveryFile(), error) && ! restored.tracks.empty()
                                             && ! restored.tracks[0].clips.empty(); },
                                10000))
            << error;
        return restored;
    }

    // Every sample the header counted, from the punch-in at 0.
    void expectTheTake (const pedagogical::ProjectModel& restored, juce::int64 samples) const
    {
        ASSERT_FALSE (restored.tracks.empty());
        ASSERT_FALSE (restored.tracks[0].clips.empty());
        const auto& clip = restored.tracks[0].clips[0];
        EXPECT_EQ (clip.source.getParentDirectory(), media);
        EXPECT_EQ (clip.startSeconds, 0.0);
        // Within the rounding of a document's number.
        EXPECT_GE (clip.durationSeconds * 48000.0, (double) samples - 0.01);
    }

    const juce::File program { ZENDREL_PROGRAM };
    const juce::File buildFolder { ZENDREL_E2E_OUTPUT };
    UserFolders user { juce::File::createTempFile ("zendrel-e2e") };
    const juce::File log { buildFolder.getChildFile ("e2e-logs/TakeAfterKill.log") };
    const juce::File projectFile { user.home.getChildFile ("Projets/Prise/Prise.zendrel") };
    const juce::File media { projectFile.getSiblingFile ("Media") };
};

TEST_F (TakeAfterKill, ArmRecordKillRestartRestaurerAndTheClipIsThere)
{
    auto first = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (first->waitForMainWindow (15000).isNotEmpty()) << "no window; see " << log.getFullPathName();
    ASSERT_TRUE (waitUntil ([&] { return windowTitle (first->mainWindow()) == utf8 ("Zendrel — Prise"); }, 15000));

    const auto samples = recordUntilKilled (*first, utf8 ("Zendrel — Prise *"));
    expectTheTake (restoreAtTheNextStart(), samples);
}

// An older run's recovery file offered at the start and closed with Escape: the session that
// follows is protected from its first change, its take included.
TEST_F (TakeAfterKill, AnOfferClosedWithEscapeLeavesTheNextSessionProtected)
{
    {
        pedagogical::ProjectModel older;
        older.addAudioTrack (1, "Ancienne");
        juce::String error;
        user.recoveryFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (older.saveToFile (user.recoveryFile(), error, false)) << error;
    }

    // The project named on the command line opens once the offer is answered.
    auto first = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (first->waitForMainWindow (15000).isNotEmpty()) << "no window; see " << log.getFullPathName();
    juce::String offer;
    ASSERT_TRUE (waitUntil ([&] { return (offer = first->findWindowTitled (utf8 ("Récupération disponible"))).isNotEmpty(); }, 15000))
        << "no recovery offer";
    pressKeys (offer, "Escape");
    ASSERT_TRUE (waitUntil ([&] { return windowTitle (first->mainWindow()) == utf8 ("Zendrel — Prise"); }, 15000))
        << windowTitle (first->mainWindow());
    EXPECT_FALSE (user.recoveryFile().exists());

    // A second track (Ctrl+Shift+A), then a take on the first.
    pressKeys (first->mainWindow(), "ctrl+shift+a");
    ASSERT_TRUE (waitUntil ([&] { return windowTitle (first->mainWindow()) == utf8 ("Zendrel — Prise *"); }, 10000))
        << windowTitle (first->mainWindow());
    const auto samples = recordUntilKilled (*first, utf8 ("Zendrel — Prise *"));

    const auto restored = restoreAtTheNextStart();
    ASSERT_EQ (restored.tracks.size(), 2u);
    EXPECT_EQ (restored.tracks[0].name, "Voix");
    expectTheTake (restored, samples);
}
} // namespace
} // namespace zendrel::e2e
