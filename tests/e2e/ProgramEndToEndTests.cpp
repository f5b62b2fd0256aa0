// The built program under the test display (a virtual X server in CI, with the JACK dummy server
// as its audio device when one runs). Screenshots go to the build folder's "e2e-screenshots".

#include "ProgramDriver.h"
#include "ScreenPixels.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>

#include <iostream>

namespace zendrel::e2e
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String mainTitle (const ProgramRun& run)
{
    return windowTitle (run.mainWindow());
}

class Program : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // No run of the test crashed on its way, even one whose exit nobody waited for.
        const auto crashRecords = user.home.getChildFile ("Desktop/Zendrel-Crash-Dumps").findChildFiles (juce::File::findFiles, false);
        EXPECT_TRUE (crashRecords.isEmpty()) << crashRecords.getFirst().loadFileAsString();
        user.home.deleteRecursively();
    }

    void SetUp() override
    {
        // A run without a display proves nothing, so it fails rather than skips.
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            << "no X display to run the program on (scripts/run-tests.sh starts one)";
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
    }

    // At the rate of the test's JACK server, so that no rate-mismatch explanation comes up.
    juce::File writeProject (const juce::File& file, double tempo)
    {
        pedagogical::ProjectModel model;
        model.tempo = tempo;
        model.sampleRate = 48000.0;
        juce::String error;
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (model.saveToFile (file, error, false)) << error;
        return file;
    }

    std::unique_ptr<ProgramRun> start (const juce::StringArray& arguments, const juce::File& workingFolder)
    {
        auto run = std::make_unique<ProgramRun> (program, user, workingFolder, arguments, log);
        EXPECT_TRUE (run->started());
        return run;
    }

    // Reads one pixel beside the toolbar until the window's background shows there, then keeps a
    // screenshot. The pixel is read straight from the X server, so the time is the paint's own.
    static bool waitUntilPainted (const ProgramRun& run, const juce::File& png, double* paintedAt = nullptr)
    {
        ScreenPixels pixels;
        juce::String window;
        const bool painted = waitUntil (
            [&] {
                // The window is looked up again when it went: the framework may replace it.
                if (window.isEmpty() || ! pixels.size ((unsigned long) window.getLargeIntValue()))
                    window = run.mainWindow();
                const auto id = (unsigned long) window.getLargeIntValue();
                const auto size = pixels.size (id);
                if (window.isEmpty() || ! size || pixels.pixel (id, size->first - 3, 60) != 0xff171a1fu)
                    return false;
                if (paintedAt != nullptr)
                    *paintedAt = juce::Time::getMillisecondCounterHiRes();
                return true;
            },
            15000, 2);
        if (painted)
            screenshot (window, png);
        return painted;
    }

    juce::File shot (const juce::String& name) const
    {
        return buildFolder.getChildFile ("e2e-screenshots").getChildFile (name + ".png");
    }

    const juce::File program { ZENDREL_PROGRAM };
    const juce::File buildFolder { ZENDREL_E2E_OUTPUT };
    const juce::String testName { ::testing::UnitTest::GetInstance()->current_test_info()->name() };
    // A short path: the single-instance socket lives in the run folder, and socket paths are short.
    UserFolders user { juce::File::createTempFile ("zendrel-e2e") };
    const juce::File log { buildFolder.getChildFile ("e2e-logs").getChildFile (testName + ".log") };
    const juce::File projects { user.home.getChildFile ("Projets") };
};

//==============================================================================
TEST_F (Program, OpensTheNamedProjectTakesASecondFromASecondStartAndQuitsOnSigterm)
{
    log.getParentDirectory().createDirectory();
    const auto first = writeProject (projects.getChildFile (utf8 ("Chanson d’été.zendrel")), 97.0);
    const auto second = writeProject (projects.getChildFile ("autre dossier/Refrain.zendrel"), 140.0);

    auto run = start ({ first.getFullPathName() }, user.home);
    ASSERT_TRUE (run->waitForMainWindow (15000).isNotEmpty()) << "no window; see " << log.getFullPathName();

    // The title as the window manager reads it, with its non-Latin-1 characters.
    EXPECT_TRUE (waitUntil ([&] { return mainTitle (*run) == utf8 ("Zendrel — Chanson d’été"); }, 15000))
        << mainTitle (*run);
    EXPECT_TRUE (waitUntilPainted (*run, shot ("opened-project")));

    // A second start from another folder, naming its project relatively, hands it over and ends.
    auto secondStart = start ({ "Refrain.zendrel" }, second.getParentDirectory());
    ASSERT_TRUE (secondStart->waitForExit (10000));
    EXPECT_EQ (secondStart->exitCode(), 0);
    EXPECT_TRUE (waitUntil ([&] { return mainTitle (*run) == utf8 ("Zendrel — Refrain"); }, 15000)) << mainTitle (*run);
    EXPECT_EQ (run->visibleWindows().size(), 1) << run->visibleWindows().joinIntoString (" ");
    screenshot (run->mainWindow(), shot ("handed-over-project"));

    // As if the autosave had written it: a quit without unsaved changes removes it.
    ASSERT_TRUE (user.recoveryFile().replaceWithText ("{}"));
    run->sendSignal (SIGTERM);
    ASSERT_TRUE (run->waitForExit (10000));
    EXPECT_EQ (run->exitCode(), 0);
    EXPECT_FALSE (user.recoveryFile().exists());
}

TEST_F (Program, SigtermWithUnsavedChangesAsksKeepsTheRecoveryFileAndQuitsOnlyWhenTheyAreAbandoned)
{
    log.getParentDirectory().createDirectory();
    const auto project = writeProject (projects.getChildFile ("Essai.zendrel"), 120.0);
    auto run = start ({ project.getFullPathName() }, user.home);
    ASSERT_TRUE (run->waitForMainWindow (15000).isNotEmpty());
    ASSERT_TRUE (waitUntil ([&] { return mainTitle (*run) == utf8 ("Zendrel — Essai"); }, 15000));

    // A new mono audio track from its key: the project now has unsaved changes.
    pressKeys (run->mainWindow(), "ctrl+shift+a");
    ASSERT_TRUE (waitUntil ([&] { return mainTitle (*run) == utf8 ("Zendrel — Essai *"); }, 5000))
        << "the key did not reach the main window: " << mainTitle (*run);

    // As if the autosave had written it.
    ASSERT_TRUE (user.recoveryFile().replaceWithText ("{}"));
    const auto question = utf8 ("Modifications non sauvegardées");
    auto askToQuit = [&] {
        run->sendSignal (SIGTERM);
        juce::String window;
        EXPECT_TRUE (waitUntil ([&] { return (window = run->findWindowTitled (question)).isNotEmpty(); }, 15000));
        return window;
    };

    // The question is up and the program waits for the answer with the recovery file in place.
    auto window = askToQuit();
    ASSERT_TRUE (window.isNotEmpty());
    screenshot (window, shot ("unsaved-changes-question"));
    EXPECT_FALSE (run->waitForExit (1500));
    EXPECT_TRUE (user.recoveryFile().exists());

    // Dismissed: the work stays open and unsaved, and the file with it.
    pressKeys (window, "Escape");
    ASSERT_TRUE (waitUntil ([&] { return run->findWindowTitled (question).isEmpty(); }, 15000));
    EXPECT_FALSE (run->waitForExit (1000));
    EXPECT_EQ (mainTitle (*run), utf8 ("Zendrel — Essai *"));
    EXPECT_TRUE (user.recoveryFile().exists());

    // Asked again and abandoned (Return): a clean exit that leaves neither the file nor a change.
    window = askToQuit();
    ASSERT_TRUE (window.isNotEmpty());
    pressKeys (window, "Return");
    ASSERT_TRUE (run->waitForExit (10000));
    EXPECT_EQ (run->exitCode(), 0);
    EXPECT_FALSE (user.recoveryFile().exists());
    pedagogical::ProjectModel saved;
    juce::String error;
    ASSERT_TRUE (saved.loadFromFile (project, error)) << error;
    EXPECT_TRUE (saved.tracks.empty());
}

TEST_F (Program, StartToFirstPaintedWindowAndTheAboutBox)
{
    log.getParentDirectory().createDirectory();
    auto run = start ({}, user.home);

    // First painted: the window's background is on screen beside the toolbar.
    double paintedAt = 0;
    ASSERT_TRUE (waitUntilPainted (*run, shot ("first-paint"), &paintedAt));
    const auto startToPaintMs = paintedAt - run->getStartTimeMs();
    std::cout << "[ BENCH    ] start to first painted window: " << juce::roundToInt (startToPaintMs) << " ms (goal <= 1000 ms)"
              << std::endl;
    RecordProperty ("startToFirstPaintMs", juce::roundToInt (startToPaintMs));
    buildFolder.getChildFile ("e2e-start-to-first-paint.txt")
        .replaceWithText ("start to first painted window: " + juce::String (juce::roundToInt (startToPaintMs)) + " ms (goal <= 1000 ms)\n");
    EXPECT_EQ (mainTitle (*run), utf8 ("Zendrel — Sans titre"));

    // Aide, then its last item.
    clickAt (run->mainWindow(), 530, 14);
    juce::Thread::sleep (300);
    pressKeys (run->mainWindow(), "Up");
    pressKeys (run->mainWindow(), "Return");
    juce::String about;
    ASSERT_TRUE (waitUntil ([&] { return (about = run->findWindowTitled (utf8 ("À propos de Zendrel"))).isNotEmpty(); }, 15000));
    screenshot (about, shot ("about-box"));
    pressKeys (about, "Escape");
    EXPECT_TRUE (waitUntil ([&] { return run->findWindowTitled (utf8 ("À propos de Zendrel")).isEmpty(); }, 15000));

    run->sendSignal (SIGTERM);
    ASSERT_TRUE (run->waitForExit (10000));
    EXPECT_EQ (run->exitCode(), 0);
}

TEST_F (Program, EnglishRun)
{
    log.getParentDirectory().createDirectory();
    user.chooseEnglish();
    const auto project = writeProject (projects.getChildFile ("Song.zendrel"), 100.0);
    auto run = start ({ project.getFullPathName() }, user.home);
    ASSERT_TRUE (run->waitForMainWindow (15000).isNotEmpty());
    EXPECT_TRUE (waitUntil ([&] { return mainTitle (*run) == utf8 ("Zendrel — Song"); }, 15000));
    EXPECT_TRUE (waitUntilPainted (*run, shot ("english")));

    clickAt (run->mainWindow(), 20, 14); // the first menu: Project
    juce::Thread::sleep (300);
    screenshot (run->mainWindow(), shot ("english-project-menu"));
    pressKeys (run->mainWindow(), "Escape");

    run->sendSignal (SIGTERM);
    ASSERT_TRUE (run->waitForExit (10000));
    EXPECT_EQ (run->exitCode(), 0);
}
} // namespace
} // namespace zendrel::e2e
