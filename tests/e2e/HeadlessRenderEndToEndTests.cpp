// The built program started with "--render-mixer-racks": it paints the demonstration views into a
// temporary folder without a window and reports the result in its exit code.

#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zendrel::e2e
{
namespace
{
struct ExpectedImage
{
    const char* name;
    int width, height;
};

// Every image of one render, at scale 1.
const ExpectedImage expectedImages[] = {
    { "rack-audio-deplie-aux0", 1000, 380 },
    { "rack-audio-deplie-aux1", 1000, 380 },
    { "rack-audio-deplie", 1000, 380 },
    { "rack-replie", 1000, 270 },
    { "rack-groupes-replies", 1000, 270 },
    { "navigation-debut", 1000, 270 },
    { "navigation-milieu", 1000, 270 },
    { "navigation-fin", 1000, 270 },
    { "navigation-selection-revelee", 1000, 270 },
    { "rack-groupe-deplie", 1000, 380 },
    { "rack-groupe-et-piste-deplies", 1000, 380 },
    { "rack-instrument-deplie", 1000, 380 },
    { "rack-groovebox-deplie", 1000, 380 },
    { "mixeur-compact", 1000, 200 },
    { "piano-roll", 820, 570 },
    { "piano-roll-large", 1100, 570 },
    { "arrangement-clips-desactives", 1000, 482 },
    { "arrangement-navigation-fin", 1000, 482 },
    { "arrangement-enregistrement", 1000, 482 },
    { "arrangement-enregistrement-debut", 1000, 482 },
    { "arrangement-finalisation", 1000, 482 },
    { "arrangement-decompte", 1000, 482 },
};

// The render scale the program inherits, for one run (unset when empty).
class ScopedRenderScale
{
public:
    explicit ScopedRenderScale (const char* value)
    {
        if (const auto* old = std::getenv (name))
            saved = old;
        if (value != nullptr && *value != 0)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~ScopedRenderScale()
    {
        if (saved)
            ::setenv (name, saved->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    static constexpr const char* name = "ZENDREL_RENDER_SCALE";
    std::optional<std::string> saved;
};

class HeadlessRender : public ::testing::Test
{
protected:
    // The render itself needs no display; only the interactive instance beside it does.
    void SetUp() override
    {
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
        log.getParentDirectory().createDirectory();
        log.deleteFile();
    }

    void TearDown() override { user.home.deleteRecursively(); }

    // The program's exit code; -100 when it did not end in time.
    int render (const juce::File& folder, const char* language = nullptr, const char* scale = nullptr)
    {
        juce::StringArray arguments { "--render-mixer-racks", folder.getFullPathName() };
        if (language != nullptr)
            arguments.add (language);

        ScopedRenderScale renderScale (scale);
        ProgramRun run (program, user, user.home, arguments, log);
        if (! run.started())
            return -101;
        if (! run.waitForExit (60000))
            return -100;
        return run.exitCode();
    }

    juce::String logText() const { return log.loadFileAsString(); }

    const juce::File program { ZENDREL_PROGRAM };
    const juce::File buildFolder { ZENDREL_E2E_OUTPUT };
    const juce::String testName { ::testing::UnitTest::GetInstance()->current_test_info()->name() };
    UserFolders user { juce::File::createTempFile ("zendrel-render") };
    const juce::File log { buildFolder.getChildFile ("e2e-logs").getChildFile ("HeadlessRender-" + testName.replaceCharacter ('/', '-') + ".log") };
};

juce::Image loadPng (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::PNGImageFormat png;
    return png.canUnderstand (in) && in.setPosition (0) ? png.decodeImage (in) : juce::Image();
}

//==============================================================================
struct ImageRun
{
    const char* language; // third argument, or null
    const char* scale;    // ZENDREL_RENDER_SCALE
    int copyScale;        // 0: no scaled copies
};

class HeadlessRenderImages : public HeadlessRender, public ::testing::WithParamInterface<ImageRun>
{
};

TEST_P (HeadlessRenderImages, EveryImageDecodesAtItsSizeWithItsScaledCopy)
{
    const auto& r = GetParam();
    const auto folder = user.home.getChildFile ("out");
    ASSERT_EQ (render (folder, r.language, r.scale), 0) << logText();

    for (const auto& expected : expectedImages)
    {
        SCOPED_TRACE (expected.name);
        const auto image = loadPng (folder.getChildFile (juce::String (expected.name) + ".png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (expected.width, expected.height));

        const auto copyFile = folder.getChildFile (juce::String (expected.name) + "@2x.png");
        if (r.copyScale == 0)
        {
            EXPECT_FALSE (copyFile.exists());
            continue;
        }
        const auto copy = loadPng (copyFile);
        ASSERT_TRUE (copy.isValid());
        EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (expected.width * r.copyScale, expected.height * r.copyScale));
    }

    // The images and their copies, nothing else (the demonstration's audio file is never written).
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories),
               (int) std::size (expectedImages) * (r.copyScale == 0 ? 1 : 2));

    // Nothing of an interactive start: no file association, no settings written.
    EXPECT_FALSE (user.home.getChildFile (".local/share/applications").exists());
    EXPECT_FALSE (user.settingsFile().exists());
}

INSTANTIATE_TEST_SUITE_P (Runs, HeadlessRenderImages,
                          ::testing::Values (ImageRun { nullptr, "1", 0 }, ImageRun { "en", "2", 2 }));

TEST_F (HeadlessRender, AFolderThatCannotBeCreatedFailsAtOnce)
{
    const auto plainFile = user.home.getChildFile ("a file");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));

    EXPECT_EQ (render (plainFile.getChildFile ("images")), 1) << logText();
    EXPECT_TRUE (plainFile.existsAsFile());
    EXPECT_TRUE (logText().contains ("creating the folder")) << logText();
}

TEST_F (HeadlessRender, AnImageThatCannotBeWrittenFailsTheRunWhichStillWritesTheOthers)
{
    const auto folder = user.home.getChildFile ("out");
    // A folder in the way of one image: it can be neither deleted nor opened for writing.
    const auto blocked = folder.getChildFile ("navigation-milieu.png");
    ASSERT_TRUE (blocked.createDirectory().wasOk() && blocked.getChildFile ("keep").replaceWithText ("x"));
    // An image from an earlier run is replaced.
    const auto stale = folder.getChildFile ("piano-roll.png");
    ASSERT_TRUE (stale.replaceWithText ("stale"));

    EXPECT_EQ (render (folder), 1) << logText();
    EXPECT_TRUE (logText().contains ("navigation-milieu failed")) << logText();

    for (const auto& expected : expectedImages)
    {
        const juce::String name (expected.name);
        EXPECT_EQ (loadPng (folder.getChildFile (name + ".png")).isValid(), name != "navigation-milieu") << name;
    }
    EXPECT_TRUE (blocked.isDirectory());
}

TEST_F (HeadlessRender, RunsBesideAnInteractiveInstance)
{
    // Without a display this proves nothing, so it fails rather than skips.
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "no X display to run the interactive program on (scripts/run-tests.sh starts one)";

    ProgramRun interactive (program, user, user.home, {}, log);
    ASSERT_TRUE (interactive.started());
    ASSERT_TRUE (interactive.waitForMainWindow (15000).isNotEmpty()) << logText();

    // Not handed over to the running instance: it renders itself.
    const auto folder = user.home.getChildFile ("out");
    EXPECT_EQ (render (folder), 0) << logText();
    EXPECT_TRUE (loadPng (folder.getChildFile ("arrangement-decompte.png")).isValid());

    EXPECT_TRUE (interactive.isRunning());
    EXPECT_EQ (interactive.visibleWindows().size(), 1);

    interactive.sendSignal (SIGTERM);
    EXPECT_TRUE (interactive.waitForExit (10000));
}

TEST_F (HeadlessRender, RendersInTheLanguageAskedForAndLeavesTheSavedOneAsItWas)
{
    const struct
    {
        const char* saved; // null: no settings file yet
        const char* language;
    } cases[] = { { "fr", "en" }, { "en", nullptr }, { nullptr, "EN" } };
    juce::StringArray groupImages;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.saved != nullptr ? c.saved : "none") + " / " + (c.language != nullptr ? c.language : "fr"));
        user.settingsFile().deleteFile();
        if (c.saved != nullptr)
        {
            juce::PropertiesFile settings (user.settingsFile(), makeInterfaceSettingsOptions());
            settings.setValue ("interfaceLanguage", c.saved);
            ASSERT_TRUE (settings.saveIfNeeded());
        }
        const auto before = user.settingsFile().loadFileAsString();
        const auto folder = user.home.getChildFile ("out-" + juce::String (groupImages.size()));

        EXPECT_EQ (render (folder, c.language), 0) << logText();

        EXPECT_EQ (user.settingsFile().exists(), c.saved != nullptr);
        EXPECT_EQ (user.settingsFile().loadFileAsString(), before);
        juce::MemoryBlock png;
        folder.getChildFile ("rack-groupes-replies.png").loadFileAsData (png);
        groupImages.add (png.toBase64Encoding());
    }

    // The group strips carry translated names: the language of the run shows, whatever was saved.
    EXPECT_NE (groupImages[0], groupImages[1]);
    EXPECT_EQ (groupImages[0], groupImages[2]);
}
} // namespace
} // namespace zendrel::e2e
