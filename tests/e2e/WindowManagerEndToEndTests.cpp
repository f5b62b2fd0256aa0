// The program on a desktop with a real window manager (openbox on a virtual display of the test's
// own), driven with the mouse as a learner drives it: every editor window opens at its size over
// the main window and stays above it, boxes come one at a time and answer the mouse, the recovery
// offer after a crash comes in front, the editor windows show their tooltips, and the desktop's
// own file chooser (zenity) never leaves the boxes blocked. What is checked is the window
// manager's own answer: where it put each window and how it stacks them. Screenshots go to the
// build folder's "e2e-screenshots".

#include "ProgramDriver.h"
#include "WindowManagerDesktop.h"
#include "model/ProjectModel.h"
#include "support/DesktopChooserPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace zendrel::e2e
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

unsigned long idOf (const juce::String& window)
{
    return (unsigned long) window.getLargeIntValue();
}

std::string describe (const ScreenArea& a)
{
    return std::to_string (a.width) + " x " + std::to_string (a.height) + " at (" + std::to_string (a.x) + ", " + std::to_string (a.y) + ")";
}

// Places in the main window's client area, which opens at 1180 x 760: the menu bar (28 px) and
// the toolbar (52 px) on top, the arrangement below them (a ruler of 34 px, then rows of 112 px
// for the instrument tracks in order), the mixer on the bottom 270 px while no strip is unfolded,
// with the master strip at its right edge (142 px) and the auxiliaries left of it (110 px each).
constexpr int mainWidth = 1180, mainHeight = 760;
constexpr int arrangementTop = 80, mixerTop = mainHeight - 270;
constexpr int masterLeft = mainWidth - 142;

struct Spot
{
    int x, y;
};

// A place on the same control, moved on every other opening.
Spot alternate (Spot spot, int opening, int dx) { return { spot.x + (opening % 2 == 0 ? dx : 0), spot.y }; }

// The last 17 px of a row's instrument chooser open its instrument.
Spot instrumentOpener (int row) { return { 172, arrangementTop + 34 + 112 * row + 46 }; }
constexpr Spot midiClipOfFirstRow { 240, arrangementTop + 34 + 56 };
constexpr Spot masterEqualiser { masterLeft + 42, mixerTop + 71 };
constexpr Spot masterCompressor { masterLeft + 98, mixerTop + 71 };
Spot auxEffectButton (int aux, int auxCount) { return { masterLeft - 110 * auxCount + 110 * aux + 40, mixerTop + 85 }; }
constexpr Spot playButton { 30, 54 };
constexpr Spot clickButton { 174, 54 };
constexpr Spot projectMenu { 26, 14 };

// The gestures are public: the tables of cases use them.
class WindowManagerRun : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (desktop.isReady()) << desktop.describeFailure();
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
        log.getParentDirectory().createDirectory();
    }

    void TearDown() override
    {
        if (run != nullptr)
        {
            run->sendSignal (SIGKILL);
            run->waitForExit (5000);
        }
        // No run of the test crashed on its way.
        const auto crashRecords = user.home.getChildFile ("Desktop/Zendrel-Crash-Dumps").findChildFiles (juce::File::findFiles, false);
        EXPECT_TRUE (crashRecords.isEmpty()) << crashRecords.getFirst().loadFileAsString();
        user.home.deleteRecursively();
    }

    // A synthesiser track with a MIDI clip, a groovebox track, a delay return and a reverb return.
    juce::File writeProject()
    {
        pedagogical::ProjectModel model;
        model.sampleRate = 48000.0;
        auto& synth = model.addInstrumentTrack ("Synthé");
        model.addMidiClip (synth, 0.0, 4.0, "Motif");
        auto& drums = model.addInstrumentTrack ("Batterie");
        const auto drumsId = drums.id;
        model.setInstrumentType (drumsId, pedagogical::grooveboxInstrumentType, {});
        for (const auto effect : { pedagogical::AuxEffect::delay, pedagogical::AuxEffect::reverb })
            model.setAuxEffect (model.addAuxTrack()->id, (int) effect);

        const auto file = user.home.getChildFile ("Projets/Fenetres.zendrel");
        file.getParentDirectory().createDirectory();
        juce::String error;
        EXPECT_TRUE (model.saveToFile (file, error, false)) << error;
        return file;
    }

    // Starts the program and waits until the window manager shows its main window.
    juce::String start (const juce::StringArray& arguments)
    {
        run = std::make_unique<ProgramRun> (program, user, user.home, arguments, log);
        EXPECT_TRUE (run->started());
        juce::String window;
        EXPECT_TRUE (waitUntil (
            [&] {
                window = run->mainWindow();
                const auto area = window.isNotEmpty() ? desktop.clientArea (idOf (window)) : std::nullopt;
                return area.has_value() && area->width == mainWidth && area->height == mainHeight;
            },
            20000))
            << "no main window of its size on the screen; see " << log.getFullPathName();
        return window;
    }

    // The program's windows that the window manager manages beside the main window: its menus
    // and tooltips are not managed.
    juce::StringArray otherWindows (const juce::String& main)
    {
        const auto managed = desktop.stackingOrder();
        juce::StringArray others;
        for (auto& window : run->visibleWindows())
            if (window != main && std::find (managed.begin(), managed.end(), idOf (window)) != managed.end())
                others.addIfNotAlreadyThere (window);
        return others;
    }

    // Waits for the one window that opens beside the main window.
    juce::String waitForOtherWindow (const juce::String& main, int timeoutMs = 10000)
    {
        juce::String found;
        waitUntil (
            [&] {
                const auto others = otherWindows (main);
                found = others.size() == 1 ? others[0] : juce::String();
                return found.isNotEmpty() && desktop.clientArea (idOf (found)).has_value();
            },
            timeoutMs);
        return found;
    }

    // The tooltip lets clicks through to nothing: a click waits until none covers its place.
    void click (const juce::String& window, Spot spot, int clicks = 1)
    {
        runCommand ({ "xdotool", "mousemove", "--window", window, juce::String (spot.x), juce::String (spot.y) });
        if (const auto area = desktop.clientArea (idOf (window)))
            waitUntil ([&] { return ! isUnderTooltip (area->x + spot.x, area->y + spot.y); }, 2000);
        runCommand ({ "xdotool", "click", "--repeat", juce::String (clicks), "--delay", "80", "1" });
    }

    bool isUnderTooltip (int x, int y)
    {
        for (auto& window : run->visibleWindows())
            if (windowTitle (window) == "tooltip")
                if (const auto tip = desktop.clientArea (idOf (window)))
                    if (x >= tip->x && x < tip->x + tip->width && y >= tip->y && y < tip->y + tip->height)
                        return true;
        return false;
    }

    // Opens the Projet menu with the mouse and picks its n-th item with the arrow keys.
    void chooseProjectMenuItem (const juce::String& main, int item, int opening = 1)
    {
        const auto before = run->visibleWindows();
        click (main, alternate (projectMenu, opening, 14));
        // The menu is a window of its own: wait until it is there before typing into it (a window
        // that was closing may leave the list as it comes).
        ASSERT_TRUE (waitUntil (
            [&] {
                for (auto& window : run->visibleWindows())
                    if (! before.contains (window))
                        return true;
                return false;
            },
            5000))
            << "no menu";
        juce::String keys;
        for (int i = 0; i < item; ++i)
            keys << "Down ";
        runCommand (juce::StringArray::fromTokens ("xdotool key --clearmodifiers " + keys + "Return", " ", ""));
    }

    juce::String describeWindows()
    {
        juce::StringArray titles;
        for (auto& window : run->visibleWindows())
            titles.add (window + " " + windowTitle (window));
        return titles.joinIntoString (", ");
    }

    // The screen's pixels in that area, kept as a PNG.
    juce::Image screenshotOf (const ScreenArea& area, const juce::File& png)
    {
        png.getParentDirectory().createDirectory();
        const auto screen = png.getSiblingFile (png.getFileNameWithoutExtension() + "-screen.png");
        runCommand ({ "import", "-silent", "-window", "root", screen.getFullPathName() });
        const auto whole = juce::ImageFileFormat::loadFrom (screen);
        screen.deleteFile();
        if (! whole.isValid())
            return {};
        const auto image = whole.getClippedImage ({ area.x, area.y, area.width, area.height }).createCopy();
        png.deleteFile();
        juce::FileOutputStream out (png);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    juce::Image screenshotOf (const juce::String& window, const juce::File& png)
    {
        const auto area = desktop.clientArea (idOf (window));
        return area ? screenshotOf (*area, png) : juce::Image();
    }

    juce::File shot (const juce::String& name) const { return buildFolder.getChildFile ("e2e-screenshots").getChildFile (name + ".png"); }

    WindowManagerDesktop desktop { 1600, 1000 };
    // The program shows its own chooser window unless a test gives it the desktop's.
    std::optional<test::ScopedPathWithoutDesktopChoosers> path { std::in_place };
    const juce::File program { ZENDREL_PROGRAM };
    const juce::File buildFolder { ZENDREL_E2E_OUTPUT };
    const juce::String testName { ::testing::UnitTest::GetInstance()->current_test_info()->name() };
    UserFolders user { juce::File::createTempFile ("zendrel-wm") };
    const juce::File log { buildFolder.getChildFile ("e2e-logs").getChildFile (testName + ".log") };
    std::unique_ptr<ProgramRun> run;

    // Waits until the window manager shows the window as the check expects; the area it last
    // showed in any case.
    std::optional<ScreenArea> waitForArea (const juce::String& window, const std::function<bool (const ScreenArea&)>& isExpected)
    {
        std::optional<ScreenArea> area;
        waitUntil ([&] { return (area = desktop.clientArea (idOf (window))).has_value() && isExpected (*area); }, 3000);
        return area;
    }

    // Closes it as its title bar's close button does, and waits until it has gone.
    bool close (const juce::String& window)
    {
        desktop.requestClose (idOf (window));
        return waitUntil ([&] { return ! desktop.clientArea (idOf (window)).has_value(); }, 10000);
    }
};

//==============================================================================
struct EditorWindowCase
{
    const char* name;
    int width, height; // the editor's own size
    Spot control;      // a control with a tooltip, in the editor window
    // Successive openings alternate between two places on their control, so that no two clicks
    // make a double-click.
    std::function<void (WindowManagerRun&, const juce::String& main, int opening)> open;
};

class EachEditorWindow : public WindowManagerRun,
                              public ::testing::WithParamInterface<EditorWindowCase>
{
};

// Every opening, the window manager shows the editor at its own size with its centre on the main
// window's centre (a window put in a corner, or shown at the framework's 128 x 128 before its
// size arrived, fails), and keeps it as the main window's.
TEST_P (EachEditorWindow, OpensAtItsSizeCentredOverTheMainWindowTwentyTimes)
{
    const auto main = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (main.isNotEmpty());
    const auto mainArea = *desktop.clientArea (idOf (main));
    ASSERT_EQ (mainArea.width, mainWidth);

    for (int opening = 1; opening <= 20; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        GetParam().open (*this, main, opening);
        const auto editor = waitForOtherWindow (main);
        ASSERT_TRUE (editor.isNotEmpty()) << "not one window beside the main window: " << describeWindows();

        const auto area = waitForArea (editor, [&] (const ScreenArea& a) {
            return a.width == GetParam().width && a.height == GetParam().height && std::abs (a.centreX() - mainArea.centreX()) <= 1
                   && std::abs (a.centreY() - mainArea.centreY()) <= 1;
        });
        ASSERT_TRUE (area.has_value());
        EXPECT_EQ (area->width, GetParam().width) << describe (*area);
        EXPECT_EQ (area->height, GetParam().height) << describe (*area);
        EXPECT_NEAR (area->centreX(), mainArea.centreX(), 1) << describe (*area) << " over the main window's " << describe (mainArea);
        EXPECT_NEAR (area->centreY(), mainArea.centreY(), 1) << describe (*area) << " over the main window's " << describe (mainArea);
        EXPECT_EQ (desktop.ownerOf (idOf (editor)), idOf (main)) << "the window manager does not know it as the main window's";
        if (HasFailure())
        {
            screenshotOf (editor, shot (juce::String ("placement-") + GetParam().name));
            return;
        }
        ASSERT_TRUE (close (editor));
    }
}

// The pointer resting on a control of the window brings that control's tooltip up over it.
TEST_P (EachEditorWindow, ShowsTheTooltipOfAHoveredControl)
{
    const auto main = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (main.isNotEmpty());
    GetParam().open (*this, main, 1);
    const auto editor = waitForOtherWindow (main);
    ASSERT_TRUE (editor.isNotEmpty()) << "not one window beside the main window: " << describeWindows();
    const auto area = waitForArea (editor, [] (const ScreenArea&) { return true; });
    ASSERT_TRUE (area.has_value());

    const auto spot = GetParam().control;
    runCommand ({ "xdotool", "mousemove", "--window", editor, juce::String (spot.x), juce::String (spot.y) });
    juce::String tip;
    ASSERT_TRUE (waitUntil (
        [&] {
            for (auto& window : run->visibleWindows())
                if (windowTitle (window) == "tooltip")
                    tip = window;
            return tip.isNotEmpty();
        },
        5000))
        << "no tooltip over the " << GetParam().name << " window";

    // Beside the pointer, in front, with its text drawn.
    const auto tipArea = desktop.clientArea (idOf (tip));
    ASSERT_TRUE (tipArea.has_value());
    const int pointerX = area->x + spot.x, pointerY = area->y + spot.y;
    EXPECT_LT (std::abs (tipArea->centreX() - pointerX), tipArea->width / 2 + 40) << describe (*tipArea);
    EXPECT_LT (std::abs (tipArea->centreY() - pointerY), tipArea->height / 2 + 40) << describe (*tipArea);
    const auto image = screenshotOf (*tipArea, shot (juce::String ("tooltip-") + GetParam().name));
    ASSERT_TRUE (image.isValid());
    juce::Array<juce::Colour> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.addIfNotAlreadyThere (image.getPixelAt (x, y));
    EXPECT_GT (colours.size(), 3) << "the tooltip shows no text";
}

INSTANTIATE_TEST_SUITE_P (
    Editors, EachEditorWindow,
    ::testing::Values (
        EditorWindowCase { "synthesiser", 1120, 720, { 379, 360 } /* cutoff knob */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (instrumentOpener (0), n, 10)); } },
        EditorWindowCase { "groovebox", 1020, 548, { 956, 176 } /* kick volume */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (instrumentOpener (1), n, 10)); } },
        EditorWindowCase { "piano_roll", 820, 570, { 500, 545 } /* "Quantifier" */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (midiClipOfFirstRow, n, 40), 2); } },
        EditorWindowCase { "equaliser", 980, 580, { 248, 156 } /* low gain */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (masterEqualiser, n, 12)); } },
        EditorWindowCase { "compressor", 720, 580, { 172, 167 } /* threshold */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (masterCompressor, n, 15)); } },
        EditorWindowCase { "delay", 820, 460, { 714, 207 } /* feedback */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (auxEffectButton (0, 2), n, 20)); } },
        EditorWindowCase { "reverb", 820, 460, { 545, 187 } /* decay */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.click (main, alternate (auxEffectButton (1, 2), n, 20)); } },
        EditorWindowCase { "session_settings", 460, 258, { 300, 75 } /* tempo */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.chooseProjectMenuItem (main, 9, n); } },
        EditorWindowCase { "devices", 760, 620, { 695, 588 } /* "Fermer" */, [] (WindowManagerRun& t, const juce::String& main, int n) { t.chooseProjectMenuItem (main, 10, n); } },
        EditorWindowCase { "new_project", 460, 220, { 300, 127 } /* tempo */, [] (WindowManagerRun&, const juce::String& main, int) { pressKeys (main, "ctrl+n"); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A click on the main window raises it; the editor windows stay above it, being its own.
TEST_F (WindowManagerRun, AnEditorStaysAboveTheMainWindowWhenPlayIsClicked)
{
    const auto main = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (main.isNotEmpty());

    for (const auto opener : { masterEqualiser, auxEffectButton (1, 2), instrumentOpener (1) })
    {
        click (main, opener);
        const auto editor = waitForOtherWindow (main);
        ASSERT_TRUE (editor.isNotEmpty());
        ASSERT_TRUE (waitUntil ([&] { return desktop.isStackedAbove (idOf (editor), idOf (main)); }, 5000));

        for (int press = 0; press < 2; ++press) // play, then pause
        {
            click (main, playButton);
            // The click has reached the window manager once it gave the main window the focus.
            ASSERT_TRUE (waitUntil ([&] { return runCommand ({ "xdotool", "getactivewindow" }).output.trim() == main; }, 5000))
                << "active: " << windowTitle (runCommand ({ "xdotool", "getactivewindow" }).output.trim()) << " windows: " << describeWindows();
            EXPECT_TRUE (desktop.isStackedAbove (idOf (editor), idOf (main))) << "the editor fell behind the main window";
        }
        if (HasFailure())
            screenshotOf (main, shot ("editor-behind-main-window"));
        ASSERT_TRUE (close (editor));
    }
}

//==============================================================================
// A learner plays in the main window and explores the editor with the mouse: the editor's
// controls explain themselves while the main window holds the focus.
TEST_F (WindowManagerRun, AnEditorShowsItsTooltipsWhileTheMainWindowHasTheFocus)
{
    const auto main = start ({ writeProject().getFullPathName() });
    ASSERT_TRUE (main.isNotEmpty());
    click (main, instrumentOpener (0));
    const auto editor = waitForOtherWindow (main);
    ASSERT_TRUE (editor.isNotEmpty()) << "no synthesiser window: " << describeWindows();
    const auto area = waitForArea (editor, [] (const ScreenArea& a) { return a.width == 1120; });
    ASSERT_TRUE (area.has_value());

    for (const auto focusing : { Spot { 14, 54 } /* play */, Spot { 14, 54 } /* pause */, Spot { 12, 400 } /* a track header */ })
    {
        click (main, focusing);
        ASSERT_TRUE (waitUntil ([&] { return runCommand ({ "xdotool", "getactivewindow" }).output.trim() == main; }, 5000))
            << "active: " << windowTitle (runCommand ({ "xdotool", "getactivewindow" }).output.trim());

        // The resonance knob, then the cutoff knob: a fresh rest on a control each time.
        for (const auto knob : { Spot { 462, 360 }, Spot { 379, 360 } })
        {
            runCommand ({ "xdotool", "mousemove", "--window", editor, juce::String (knob.x), juce::String (knob.y) });
            juce::String tip;
            const auto tipShows = waitUntil (
                [&] {
                    for (auto& window : run->visibleWindows())
                        if (windowTitle (window) == "tooltip")
                            tip = window;
                    return tip.isNotEmpty();
                },
                4000);
            const auto active = runCommand ({ "xdotool", "getactivewindow" }).output.trim();
            if (! tipShows)
                screenshotOf (*area, shot ("no-tooltip-while-main-window-focused"));
            ASSERT_TRUE (tipShows) << "no tooltip over the editor while the window " << windowTitle (active).toStdString() << " has the focus";
            EXPECT_EQ (active, main) << "hovering gave the editor the focus";

            const auto tipArea = desktop.clientArea (idOf (tip));
            ASSERT_TRUE (tipArea.has_value());
            const auto image = screenshotOf (*tipArea, shot ("tooltip-main-window-focused"));
            juce::Array<juce::Colour> colours;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    colours.addIfNotAlreadyThere (image.getPixelAt (x, y));
            EXPECT_GT (colours.size(), 3) << "the tooltip shows no text";
        }
    }
}

//==============================================================================
// Three files that are no audio files: three boxes, one at a time, each over the main window,
// each closed with a click on its button; then the main window answers the mouse again.
TEST_F (WindowManagerRun, DamagedImportsGiveOneBoxAtATimeThatTheMouseAnswers)
{
    const auto music = user.home.getChildFile ("Music");
    music.createDirectory();
    for (auto* name : { "basse.wav", "choeur.wav", "voix.wav" })
        music.getChildFile (name).replaceWithText ("RIFF, mais pas un fichier WAV");

    const auto main = start ({});
    ASSERT_TRUE (main.isNotEmpty());
    chooseProjectMenuItem (main, 2); // Importer audio…
    const auto chooser = waitForOtherWindow (main);
    ASSERT_TRUE (chooser.isNotEmpty()) << "no file chooser";

    // The chooser lists the music folder (once it has read it): a click in its list, then every
    // file, then Return.
    const auto chooserArea = desktop.clientArea (idOf (chooser));
    ASSERT_TRUE (chooserArea.has_value());
    EXPECT_EQ (desktop.ownerOf (idOf (chooser)), idOf (main));
    screenshotOf (*chooserArea, shot ("audio-import-chooser"));
    bool chosen = false;
    for (int attempt = 0; attempt < 5 && ! chosen; ++attempt)
    {
        click (chooser, { chooserArea->width / 2, chooserArea->height / 2 });
        runCommand ({ "xdotool", "key", "--clearmodifiers", "Home", "shift+End", "Return" });
        chosen = waitUntil ([&] { return ! desktop.clientArea (idOf (chooser)).has_value(); }, 2000);
    }
    ASSERT_TRUE (chosen) << "the chooser did not take the files";

    const auto title = utf8 ("Format non pris en charge");
    for (int box = 1; box <= 3; ++box)
    {
        SCOPED_TRACE ("box " + std::to_string (box));
        juce::String window;
        ASSERT_TRUE (waitUntil ([&] { return (window = run->findWindowTitled (title)).isNotEmpty(); }, 10000));
        const auto area = waitForArea (window, [] (const ScreenArea&) { return true; });
        ASSERT_TRUE (area.has_value());
        EXPECT_EQ (otherWindows (main), juce::StringArray (window)) << "more than one box on the screen: " << describeWindows();
        EXPECT_EQ (desktop.ownerOf (idOf (window)), idOf (main));
        EXPECT_TRUE (desktop.isStackedAbove (idOf (window), idOf (main)));
        if (box == 1)
            screenshotOf (window, shot ("damaged-import-box"));

        // Its one button, centred on the bottom row of the box.
        click (window, { area->width / 2, juce::roundToInt (area->height * 0.95) - 20 });
        ASSERT_TRUE (waitUntil ([&] { return ! desktop.clientArea (idOf (window)).has_value(); }, 5000)) << "the click did not close the box";
    }
    EXPECT_TRUE (otherWindows (main).isEmpty()) << otherWindows (main).joinIntoString (" ");

    // The main window takes clicks again: the metronome switch marks the project modified.
    click (main, clickButton);
    EXPECT_TRUE (waitUntil ([&] { return windowTitle (main).endsWith ("*"); }, 5000)) << windowTitle (main);
}

//==============================================================================
// After a kill -9 the next start offers the recovery file in front of the main window, and a
// click on "Restaurer" brings the work back.
TEST_F (WindowManagerRun, TheRecoveryOfferAfterAKillComesInFrontAndAnswersTheMouse)
{
    auto main = start ({});
    ASSERT_TRUE (main.isNotEmpty());
    run->sendSignal (SIGKILL);
    ASSERT_TRUE (run->waitForExit (5000));

    // As the autosave of the killed run left it.
    pedagogical::ProjectModel lost;
    lost.sampleRate = 48000.0;
    lost.addInstrumentTrack ("Prise perdue");
    juce::String error;
    user.recoveryFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (lost.saveToFile (user.recoveryFile(), error, false)) << error;

    main = start ({});
    ASSERT_TRUE (main.isNotEmpty());
    const auto title = utf8 ("Récupération disponible");
    juce::String offer;
    ASSERT_TRUE (waitUntil ([&] { return (offer = run->findWindowTitled (title)).isNotEmpty(); }, 15000));
    const auto area = waitForArea (offer, [] (const ScreenArea&) { return true; });
    ASSERT_TRUE (area.has_value());
    EXPECT_EQ (desktop.ownerOf (idOf (offer)), idOf (main));
    EXPECT_TRUE (waitUntil ([&] { return desktop.isStackedAbove (idOf (offer), idOf (main)); }, 5000)) << "the offer is behind the main window";

    // "Restaurer" is the left of its two buttons on the bottom row: the first long run of pixels
    // unlike the box's background there, once the box has painted itself.
    const auto buttonRow = juce::roundToInt (area->height * 0.95) - 20;
    int left = -1, right = -1;
    const auto findFirstButton = [&] {
        const auto image = screenshotOf (offer, shot ("recovery-offer"));
        if (! image.isValid() || buttonRow < 0 || buttonRow >= image.getHeight())
            return false;
        const auto background = image.getPixelAt (8, buttonRow);
        for (int x = 8, runStart = -1; x < image.getWidth() - 8 && right < 0; ++x)
        {
            if (image.getPixelAt (x, buttonRow) != background)
            {
                runStart = runStart < 0 ? x : runStart;
            }
            else if (runStart >= 0)
            {
                if (x - runStart >= 30)
                    std::tie (left, right) = std::make_pair (runStart, x);
                runStart = -1;
            }
        }
        return right > left;
    };
    ASSERT_TRUE (waitUntil (findFirstButton, 10000, 200)) << "no button found on the box's bottom row";
    click (offer, { (left + right) / 2, buttonRow });

    ASSERT_TRUE (waitUntil ([&] { return ! desktop.clientArea (idOf (offer)).has_value(); }, 5000)) << "the click did not answer the offer";
    EXPECT_TRUE (waitUntil ([&] { return windowTitle (main).endsWith ("*"); }, 5000)) << "not restored: " << windowTitle (main);
    EXPECT_TRUE (user.recoveryFile().existsAsFile()) << "kept until the work is saved";
}
//==============================================================================
// The program's own chooser window under a window manager, with keys as a person types them: it
// comes with its name box ready, Escape closes it from there, and a full path typed there with
// one Return saves the project at that path.
TEST_F (WindowManagerRun, TheChooserWindowClosesOnEscapeAndSavesAtATypedPathWithOneReturn)
{
    const auto main = start ({});
    ASSERT_TRUE (main.isNotEmpty());
    const auto type = [] (const juce::String& text) { runCommand ({ "xdotool", "type", "--delay", "20", text }); };

    pressKeys (main, "ctrl+o");
    auto chooser = waitForOtherWindow (main);
    ASSERT_TRUE (chooser.isNotEmpty()) << "no chooser: " << describeWindows();
    EXPECT_EQ (windowTitle (chooser), utf8 ("Ouvrir un projet Zendrel"));
    type ("chanson");
    runCommand ({ "xdotool", "key", "--clearmodifiers", "Escape" });
    ASSERT_TRUE (waitUntil ([&] { return ! desktop.clientArea (idOf (chooser)).has_value(); }, 5000)) << "Escape left the chooser open";

    const auto target = user.home.getChildFile ("Projets/Essai");
    target.getParentDirectory().createDirectory();
    pressKeys (main, "ctrl+shift+s");
    chooser = waitForOtherWindow (main);
    ASSERT_TRUE (chooser.isNotEmpty()) << "no chooser: " << describeWindows();
    runCommand ({ "xdotool", "key", "--clearmodifiers", "ctrl+a" });
    type (target.getFullPathName());
    if (const auto area = desktop.clientArea (idOf (chooser)))
        screenshotOf (*area, shot ("save-as-chooser-typed-path"));
    runCommand ({ "xdotool", "key", "--clearmodifiers", "Return" });
    EXPECT_TRUE (waitUntil ([&] { return target.withFileExtension ("zendrel").existsAsFile(); }, 10000)) << "one Return did not save there";
    EXPECT_TRUE (waitUntil ([&] { return ! desktop.clientArea (idOf (chooser)).has_value(); }, 5000));
}

//==============================================================================
// With Debian's zenity, as on a desktop that has its own chooser: Ctrl+O opens it, a second
// Ctrl+O from the main window opens no second one, and once Escape has closed it the boxes show
// again: closing the window with unsaved changes asks about them.
TEST_F (WindowManagerRun, AfterTheDesktopsChooserWasAskedTwiceTheUnsavedChangesQuestionShows)
{
    ASSERT_TRUE (path->findOnPreviousPath ("zenity").existsAsFile()) << "zenity is not installed (scripts/install-deps.sh installs it)";
    path.reset();

    const auto main = start ({});
    ASSERT_TRUE (main.isNotEmpty());
    const auto choosers = [] {
        auto windows = juce::StringArray::fromLines (
            runCommand ({ "xdotool", "search", "--onlyvisible", "--name", "^" + utf8 ("Ouvrir un projet Zendrel") + "$" }).output.trim());
        windows.removeEmptyStrings();
        return windows;
    };

    pressKeys (main, "ctrl+o");
    juce::StringArray shown;
    ASSERT_TRUE (waitUntil ([&] { return (shown = choosers()).size() == 1 && desktop.clientArea (idOf (shown[0])).has_value(); }, 20000))
        << "no zenity window: " << choosers().joinIntoString (" ");
    screenshotOf (*desktop.clientArea (idOf (shown[0])), shot ("desktop-chooser"));

    pressKeys (main, "ctrl+o");
    EXPECT_FALSE (waitUntil ([&] { return choosers() != shown; }, 3000)) << "the second Ctrl+O replaced the chooser or added one";

    pressKeys (shown[0], "Escape");
    ASSERT_TRUE (waitUntil ([&] { return choosers().isEmpty(); }, 10000)) << "Escape left zenity open";

    pressKeys (main, "ctrl+shift+a"); // a new audio track: unsaved changes
    ASSERT_TRUE (waitUntil ([&] { return windowTitle (main).endsWith ("*"); }, 5000)) << windowTitle (main);
    desktop.requestClose (idOf (main));
    juce::String question;
    ASSERT_TRUE (waitUntil ([&] { return (question = run->findWindowTitled (utf8 ("Modifications non sauvegardées"))).isNotEmpty(); }, 10000))
        << "no question: the boxes stay blocked; windows: " << describeWindows();
    const auto area = waitForArea (question, [] (const ScreenArea&) { return true; });
    ASSERT_TRUE (area.has_value());
    EXPECT_EQ (desktop.ownerOf (idOf (question)), idOf (main));
    screenshotOf (*area, shot ("unsaved-changes-after-desktop-chooser"));
}
} // namespace
} // namespace zendrel::e2e
