/*
 * Checks how a command line becomes a start, without starting the application. One table feeds
 * command lines to findProjectFileArgument and compares the file found. Another gives runStartup a
 * recorder that performs nothing and appends a text per action, so comparing whole lists catches a
 * missing, extra or reordered step. The last test puts argument lists, already split, to
 * isHeadlessRenderStart.
 */
#include "app/ZendrelApplication.h"

#include <gtest/gtest.h>

namespace zendrel::test
{
namespace
{
struct ProjectArgumentCase
{
    const char* commandLine;
    const char* expected; // relative to the working directory when not absolute; "" for none
};

class ProjectArgument : public ::testing::TestWithParam<ProjectArgumentCase>
{
};

TEST_P (ProjectArgument, FirstProjectDocumentOfTheCommandLine)
{
    const auto& c = GetParam();
    const auto found = findProjectFileArgument (juce::String::fromUTF8 (c.commandLine));
    const juce::String expected = juce::String::fromUTF8 (c.expected);
    // getChildFile with an empty path gives the working directory itself, so a line without a
    // document is compared with a null File. An absolute path comes back from getChildFile
    // unchanged.
    if (expected.isEmpty())
        EXPECT_EQ (found, juce::File());
    else
        EXPECT_EQ (found, juce::File::getCurrentWorkingDirectory().getChildFile (expected));
}

// Quotes keep spaces inside one argument; tabs and newlines separate arguments as spaces do. The
// extension matches in upper or lower case but must end the name: archive.zendrel.bak is passed
// over. Of two documents the first wins, and demo/../songs/a.Zendrel is found as songs/a.Zendrel.
INSTANTIATE_TEST_SUITE_P (
    Table, ProjectArgument,
    ::testing::Values (ProjectArgumentCase { "\"/home/léa/Mes projets/Chanson d'été.zendrel\"", "/home/léa/Mes projets/Chanson d'été.zendrel" },
                       ProjectArgumentCase { "/data/OLD.JSON", "/data/OLD.JSON" },
                       ProjectArgumentCase { "notes.txt /data/b.zendrel /data/c.zendrel", "/data/b.zendrel" },
                       ProjectArgumentCase { "--verbose\tdemo/../songs/a.Zendrel", "songs/a.Zendrel" },
                       ProjectArgumentCase { "\"two words.txt\"\n\"x y/z.json\"", "x y/z.json" },
                       ProjectArgumentCase { "archive.zendrel.bak readme", "" },
                       ProjectArgumentCase { "", "" }));

//==============================================================================
struct RecordingStartup : StartupActions
{
    juce::StringArray steps;
    void installCrashFilter() override { steps.add ("crash filter"); }
    void openSettings() override { steps.add ("settings"); }
    void chooseTypeface() override { steps.add ("typeface"); }
    void useLanguageForThisRun (InterfaceLanguage l) override { steps.add (l == InterfaceLanguage::English ? "english" : "french"); }
    // The full path is kept so that the table can check how a relative or absent folder is
    // resolved.
    void renderDemonstrationViews (const juce::File& folder) override { steps.add ("render " + folder.getFullPathName()); }
    void registerFileAssociation() override { steps.add ("association"); }
    void createMainWindow (bool offerRecovery) override { steps.add (offerRecovery ? "window, recovery offered" : "window"); }
    void openProjectInWindow (const juce::File& f) override { steps.add ("open " + f.getFileName()); }
};

struct StartupCase
{
    const char* commandLine;
    std::vector<const char*> steps; // "%tmp%" and "%cwd%" stand for the folders
};

class Startup : public ::testing::TestWithParam<StartupCase>
{
};

TEST_P (Startup, CrashFilterFirstSettingsAndTypefaceBeforeAnythingIsDrawn)
{
    RecordingStartup recorder;
    runStartup (GetParam().commandLine, recorder);

    juce::StringArray expected;
    // Both folders depend on the machine, so they are filled in when the test runs.
    for (auto* step : GetParam().steps)
        expected.add (juce::String (step)
                          .replace ("%tmp%", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName())
                          .replace ("%cwd%", juce::File::getCurrentWorkingDirectory().getFullPathName()));
    EXPECT_EQ (recorder.steps, expected);
}

// With the switch first, the start ends after the rendering, with no association and no window.
// The folder follows the switch, then the language: EN gives English, its absence French.
INSTANTIATE_TEST_SUITE_P (
    Table, Startup,
    ::testing::Values (
        StartupCase { "", { "crash filter", "settings", "typeface", "association", "window, recovery offered" } },
        StartupCase { "/songs/a.zendrel", { "crash filter", "settings", "typeface", "association", "window, recovery offered", "open a.zendrel" } },
        StartupCase { "--render-mixer-racks \"/out put\" EN", { "crash filter", "settings", "typeface", "english", "render /out put" } },
        StartupCase { "--render-mixer-racks out", { "crash filter", "settings", "typeface", "french", "render %cwd%/out" } },
        StartupCase { "--render-mixer-racks", { "crash filter", "settings", "typeface", "french", "render %tmp%/zendrel-mixer-racks" } },
        // Elsewhere than first, the switch starts an ordinary window.
        StartupCase { "/songs/a.zendrel --render-mixer-racks", { "crash filter", "settings", "typeface", "association", "window, recovery offered", "open a.zendrel" } }));

// The switch counts in first place only and its case matters. An empty list is not a headless
// start, just as the empty command line above opens a window.
TEST (Startup, OnlyAFirstHeadlessSwitchRunsBesideAnotherInstance)
{
    EXPECT_TRUE (isHeadlessRenderStart ({ "--render-mixer-racks", "/out" }));
    EXPECT_FALSE (isHeadlessRenderStart ({ "/songs/a.zendrel", "--render-mixer-racks" }));
    EXPECT_FALSE (isHeadlessRenderStart ({ "--RENDER-MIXER-RACKS" }));
    EXPECT_FALSE (isHeadlessRenderStart ({}));
}
} // namespace
} // namespace zendrel::test
