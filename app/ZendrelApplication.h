#pragma once

#include "app/QueuedWindowEvents.h"
#include "language/InterfaceLanguage.h"
#include "views/InterfaceLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zendrel
{
inline constexpr const char* headlessRenderSwitch = "--render-mixer-racks";

// The first token whose extension is "zendrel" or "json" (any case), without its quotes, as an
// absolute file; the empty file when none. Existence is not tested: opening reports that.
juce::File findProjectFileArgument (const juce::String& commandLine);

// Only a start whose first argument is the headless switch runs beside another instance: two
// interactive windows would share one recovery file.
bool isHeadlessRenderStart (const juce::StringArray& arguments);

// What a start does, step by step; the application performs the steps, tests record them.
class StartupActions
{
public:
    virtual ~StartupActions() = default;
    virtual void installCrashFilter() = 0;
    virtual void openSettings() = 0;
    virtual void chooseTypeface() = 0;
    virtual void useLanguageForThisRun (InterfaceLanguage) = 0;
    virtual void renderDemonstrationViews (const juce::File& folder) = 0; // sets the exit code and quits
    virtual void registerFileAssociation() = 0;
    virtual void createMainWindow (bool offerRecovery) = 0;
    virtual void openProjectInWindow (const juce::File& project) = 0;
};

// The start-up sequence for a command line: the crash filter before anything else, the settings,
// language and typeface before anything is drawn.
void runStartup (const juce::String& commandLine, StartupActions& actions);

//==============================================================================
class ZendrelApplication final : public juce::JUCEApplication
{
public:
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, bool offerRecovery);

        void closeButtonPressed() override;
        void requestQuit();

        // The window hands the keyboard focus it receives to the main component, whose keys are
        // the main window's: on a start the focus request may come before the window is active.
        void focusGained (FocusChangeType) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    ZendrelApplication() = default;
    ~ZendrelApplication() override;

    const juce::String getApplicationName() override { return "Zendrel"; }
    const juce::String getApplicationVersion() override { return "0.9.2"; }
    // The single-instance rule is settled before the framework starts (see main).
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // Declared first, so that it outlives every window drawn with it.
    InterfaceLookAndFeel lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QueuedWindowEventsWatch> queuedEventsWatch;

    class Startup;
};
} // namespace zendrel
