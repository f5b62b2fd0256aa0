/*
 * Takes the program from its command line to a main window or a headless render, and back down
 * again. initialise() passes a Startup object to runStartup(), which decides the steps and their
 * order while Startup carries them out. If that leaves a window, the hand-over and quit signal
 * handlers are installed; shutdown() stops them before it destroys the window. A project named at
 * the start and one named by another instance are both found by findProjectFileArgument(). The
 * close button and a system quit both end in MainWindow::requestQuit(), which lets the main
 * component decide when to quit.
 */
#include "app/ZendrelApplication.h"

#include "app/MainComponent.h"
#include "app/OwnedWindows.h"
#include "platform/CommandLine.h"
#include "platform/CrashRecord.h"
#include "platform/FileAssociation.h"
#include "platform/Folders.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "views/InterfaceTypeface.h"

#include "ZendrelBinaryData.h"

#include <cstdio>

namespace zendrel
{
// The first token with the project extension wins and later ones are ignored. Whether the file
// exists is not checked here; an empty file means that no project was named.
juce::File findProjectFileArgument (const juce::String& commandLine)
{
    for (auto& token : platform::splitCommandLine (commandLine))
    {
        const auto path = platform::unquoteToken (token);
        if (path.isEmpty() || ! platform::hasProjectDocumentExtension (path))
            continue;
        // getChildFile resolves a relative path against the working directory and normalises "..".
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
    return {};
}

bool isHeadlessRenderStart (const juce::StringArray& arguments)
{
    // Only the first argument counts; the switch further along does not start a render.
    return ! arguments.isEmpty() && arguments[0] == headlessRenderSwitch;
}

void runStartup (const juce::String& commandLine, StartupActions& actions)
{
    // Installed first, so that it covers the steps after it.
    actions.installCrashFilter();
    actions.openSettings();
    actions.chooseTypeface();

    const auto tokens = platform::splitCommandLine (commandLine);
    if (! tokens.isEmpty() && tokens[0] == headlessRenderSwitch)
    {
        // The tokens are the switch, the folder and the language, so a language can only follow a
        // folder. "en" in either case gives English, anything else or nothing French.
        const bool english = tokens.size() >= 3 && tokens[2].equalsIgnoreCase ("en");
        actions.useLanguageForThisRun (english ? InterfaceLanguage::English : InterfaceLanguage::French);
        const auto folder = tokens.size() >= 2
                                ? juce::File::getCurrentWorkingDirectory().getChildFile (platform::unquoteToken (tokens[1]))
                                : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zendrel-mixer-racks");
        actions.renderDemonstrationViews (folder);
        // Leaves the main window unmade, which is how initialise() knows to install no handlers.
        return;
    }

    actions.registerFileAssociation();
    // Recovery is offered at every start: a named project opens once the question is answered,
    // so that it never deletes a recovery file nobody has read.
    const auto project = findProjectFileArgument (commandLine);
    actions.createMainWindow (true);
    // Must follow createMainWindow(), because openProjectInWindow() uses the window without a test
    // for null.
    if (project != juce::File())
        actions.openProjectInWindow (project);
}

//==============================================================================
class ZendrelApplication::Startup final : public StartupActions
{
public:
    explicit Startup (ZendrelApplication& a) : app (a) {}

    void installCrashFilter() override { platform::installCrashRecordHandler(); }
    void openSettings() override { openInterfaceSettings(); }
    void useLanguageForThisRun (InterfaceLanguage language) override { setActiveInterfaceLanguage (language); }

    void chooseTypeface() override
    {
        // The framework keeps only the address of this member, so it is withdrawn in shutdown()
        // and in the destructor.
        juce::LookAndFeel::setDefaultLookAndFeel (&app.lookAndFeel);
        // A missing typeface is reported but does not stop the start.
        if (! useInterfaceTypeface())
            std::fprintf (stderr, "The typeface %s is not installed (Debian package fonts-dejavu-core); "
                                  "texts use the system's sans-serif typeface.\n", interfaceTypefaceName);
    }

    void renderDemonstrationViews (const juce::File& folder) override
    {
        // The exit code tells the caller how the render went: 0 for success, 1 for failure.
        app.setApplicationReturnValue (MainComponent::renderMixerRackPreviewsForTesting (folder) ? 0 : 1);
        app.quit();
    }

    void registerFileAssociation() override
    {
        platform::registerProjectFileAssociation (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                                  platform::userDataHome(),
                                                  juce::String::fromUTF8 (ZendrelBinaryData::zendrel_logo_svg,
                                                                          ZendrelBinaryData::zendrel_logo_svgSize));
    }

    void createMainWindow (bool offerRecovery) override
    {
        // Destroys an earlier window before the next is built; the assignment alone would have
        // both alive for a while.
        app.mainWindow.reset();
        app.mainWindow = std::make_unique<MainWindow> (app.getApplicationName(), offerRecovery);
    }

    void openProjectInWindow (const juce::File& project) override
    {
        if (auto* content = dynamic_cast<MainComponent*> (app.mainWindow->getContentComponent()))
            content->openProjectFile (project);
        app.mainWindow->toFront (true);
    }

private:
    ZendrelApplication& app;
};

//==============================================================================
ZendrelApplication::~ZendrelApplication()
{
    // The window goes first, since its components may draw with the look, and the default look is
    // withdrawn before the member it points to is destroyed. After a normal shutdown() both lines
    // find nothing left to do.
    mainWindow.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void ZendrelApplication::initialise (const juce::String& commandLine)
{
    Startup startup (*this);
    runStartup (commandLine, startup);
    // No window means that a headless render has run and the program is about to quit.
    if (mainWindow == nullptr)
        return;
    // A key, a click or a drag may start what the timers show: they run at once at their full rate.
    queuedEventsWatch = std::make_unique<QueuedWindowEventsWatch> ([] { TimerPace::wakeAll(); });

    // Both arrive on other threads; the window acts on the message thread.
    platform::setHandOverHandler ([] (const juce::String& handedOver) {
        // The text is copied into the message, and the application is looked up only when the
        // message runs, as it may have gone by then.
        juce::MessageManager::callAsync ([handedOver] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->anotherInstanceStarted (handedOver);
        });
    });
    platform::routeQuitSignals ([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

void ZendrelApplication::shutdown()
{
    // The order matters: both sources of outside calls stop before the window they act on goes,
    // and the settings stay open until the window has been destroyed.
    platform::stopRoutingQuitSignals();
    platform::stopAcceptingHandOvers();
    queuedEventsWatch.reset();
    mainWindow.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    closeInterfaceSettings();
}

void ZendrelApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    // A message queued earlier can arrive when there is no window.
    if (mainWindow == nullptr)
        return;
    const auto project = findProjectFileArgument (commandLine);
    // A second start without a project changes nothing here, and the window is not raised either.
    if (project == juce::File())
        return;
    if (auto* content = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        content->openProjectFile (project);
    mainWindow->toFront (true);
}

void ZendrelApplication::systemRequestedQuit()
{
    // With a window, the main component is asked first; without one there is nothing to ask.
    if (mainWindow != nullptr)
        mainWindow->requestQuit();
    else
        quit();
}

//==============================================================================
ZendrelApplication::MainWindow::MainWindow (const juce::String& name, bool offerRecovery)
    : juce::DocumentWindow (name, juce::Colour (0xff171a1f), juce::DocumentWindow::allButtons, true)
{
    // A box the main component asks for while it is built (the recovery offer) opens over the
    // window once the window is on the screen.
    const ScopedBoxHold boxesWaitForTheWindow;

    setUsingNativeTitleBar (true);
    // The window takes ownership of the component and fits its own size to it.
    setContentOwned (new MainComponent (offerRecovery), true);
    setResizable (true, true);
    setResizeLimits (1180, 650, 4096, 2160);
    showOverOwner (*this, nullptr, [this] { setVisible (true); });

    // The message runs after the constructor, and the window may be gone by then; the SafePointer
    // is null in that case.
    juce::Component::SafePointer<juce::Component> content (getContentComponent());
    juce::MessageManager::callAsync ([content] {
        if (content != nullptr)
            content->grabKeyboardFocus();
    });

    // A window has a peer only while it is on the desktop.
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (0);
}

void ZendrelApplication::MainWindow::focusGained (FocusChangeType)
{
    // Passes the focus on, so that key presses reach the main component and not the bare window.
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

void ZendrelApplication::MainWindow::closeButtonPressed()
{
    requestQuit();
}

void ZendrelApplication::MainWindow::requestQuit()
{
    auto* content = dynamic_cast<MainComponent*> (getContentComponent());
    if (content == nullptr)
    {
        juce::JUCEApplication::quit();
        return;
    }
    // The quit travels as a callback, so the program goes on running until requestClose() calls
    // it.
    content->requestClose ([] { juce::JUCEApplication::quit(); });
}
} // namespace zendrel
