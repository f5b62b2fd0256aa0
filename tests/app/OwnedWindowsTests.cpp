// The windows that belong to the main window open at their own size, centred over the main
// window wherever it is (not over the screen), and on the screen.

#include "app/ModelessEditorWindow.h"

#include "ShellTestSupport.h"
#include "language/InterfaceLanguage.h"
#include "support/DesktopTestSupport.h"

namespace zendrel::test
{
namespace
{
// Returns the first visible window with that exact title, or null. Hidden windows are skipped, so
// one that still exists but is no longer shown counts as gone.
juce::TopLevelWindow* findWindowTitled (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window->getName() == title && window->isVisible())
            return window;
    return nullptr;
}

// A main component in its window, placed away from the screen's centre as a user leaves it,
// with the application's own boxes.
class WindowsOverTheMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::createWindowManagerAtoms();
        // The tests find windows by their French titles, so the language is set before the main
        // component is built.
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        mainWindow.setContentOwned (new MainComponent (false, openNoDevices), true);
        mainWindow.setTopLeftPosition (40, 30);
        mainWindow.setVisible (true);
        // The centring checks compare screen bounds, so no test starts before the window is really
        // showing.
        ASSERT_TRUE (dispatchUntil ([this] { return mainWindow.isShowing(); }));
    }

    void TearDown() override
    {
        // Editors and modal boxes are dismissed and the loop is run while the main component still
        // exists, so that whatever they post on closing is handled before the content is cleared.
        if (auto* m = main())
        {
            m->closeModelessEditorWindows();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        mainWindow.clearContentComponent();
        closeInterfaceSettings();
    }

    MainComponent* main() { return dynamic_cast<MainComponent*> (mainWindow.getContentComponent()); }

    // A tolerance of one pixel absorbs integer halving. With a main window at x 40 and 901 wide,
    // the true centre is 490.5; a 500 wide window then starts at 240 or 241, which puts its centre
    // at 490 or 491.
    void expectOpenAtItsSizeOverTheMainWindow (juce::Component* window, int width, int height)
    {
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_EQ (window->getWidth(), width);
        EXPECT_EQ (window->getHeight(), height);
        const auto centre = window->getScreenBounds().getCentre();
        const auto mainCentre = mainWindow.getScreenBounds().getCentre();
        EXPECT_NEAR (centre.x, mainCentre.x, 1) << window->getScreenBounds().toString() << " over " << mainWindow.getScreenBounds().toString();
        EXPECT_NEAR (centre.y, mainCentre.y, 1) << window->getScreenBounds().toString() << " over " << mainWindow.getScreenBounds().toString();
    }

    // Declared before the window, so the temporary home is created first and outlives the window
    // and its content.
    ScopedTemporaryHome home;
    juce::DocumentWindow mainWindow { "Zendrel", juce::Colours::black, juce::DocumentWindow::allButtons, true };
};

TEST_F (WindowsOverTheMainWindow, AnEditorWindowAndTheSessionFormsOpenAtTheirSizeCentredOverIt)
{
    auto* editor = new juce::Component();
    editor->setSize (500, 300);
    main()->showModelessEditor ("aux:a", "Delay", editor, false);
    expectOpenAtItsSizeOverTheMainWindow (editor->getTopLevelComponent(), 500, 300);

    main()->showSessionSettings();
    // The title has an accent, and juce::String expects plain ASCII from a bare literal, hence
    // fromUTF8.
    auto* form = findWindowTitled (juce::String::fromUTF8 ("Réglages de session"));
    expectOpenAtItsSizeOverTheMainWindow (form, 460, 258);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // Cancelling a modal form takes effect through the message loop, so the test waits for it to
    // disappear before opening the next one.
    ASSERT_TRUE (dispatchUntil ([] { return findWindowTitled (juce::String::fromUTF8 ("Réglages de session")) == nullptr; }));

    main()->showNewProjectDialog();
    expectOpenAtItsSizeOverTheMainWindow (findWindowTitled ("Nouveau projet"), 460, 220);
}

// Even when an editor window is the active one, as after a gesture in an editor.
TEST_F (WindowsOverTheMainWindow, ABoxOpensCentredOverItWhileAnEditorIsActive)
{
    auto* editor = new juce::Component();
    editor->setSize (500, 300);
    main()->showModelessEditor ("aux:a", "Delay", editor, false);
    auto* editorWindow = dynamic_cast<juce::TopLevelWindow*> (editor->getTopLevelComponent());
    // The case under test exists only once the editor window is the active one, and activation
    // arrives asynchronously.
    ASSERT_TRUE (dispatchUntil ([editorWindow] { return editorWindow->isActiveWindow(); }));
    // Until now both windows share a centre, so a box over either would look the same. With its
    // corner at (1000, 640), the 500 by 300 editor window has its centre at (1250, 790).
    editorWindow->setTopLeftPosition (1000, 640); // moved aside by the user

    interfaceDialogs().showInformation ("Format non pris en charge", "basse.wav");
    auto* box = findWindowTitled ("Format non pris en charge");
    ASSERT_NE (box, nullptr);
    // The box's own size is passed back in, so only its place on the desktop and its centring are
    // really tested.
    expectOpenAtItsSizeOverTheMainWindow (box, box->getWidth(), box->getHeight());
}
} // namespace
} // namespace zendrel::test
