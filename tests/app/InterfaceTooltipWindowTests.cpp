// The application's tooltips: one tip window serves the controls of every window, goes when a
// menu or another window comes over it, and lays its text out without a lone word on a line.
// The pointer is moved on the test display as a person moves it.

#include "app/InterfaceTooltipWindow.h"
#include "app/OwnedWindows.h"
#include "platform/WindowSystem.h"
#include "support/DesktopTestSupport.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
// A window of its own (an editor's) with two controls that explain themselves.
struct EditorLikeWindow
{
    explicit EditorLikeWindow (juce::Point<int> topLeft)
    {
        build();
        window.setTopLeftPosition (topLeft.x, topLeft.y);
        window.setVisible (true);
        window.toFront (true);
    }

    // Over the main window and kept above it, as the program shows its editors.
    explicit EditorLikeWindow (juce::Component& mainWindow)
    {
        build();
        showOverOwner (window, &mainWindow, [this] { window.setVisible (true); });
    }

    void build()
    {
        first.setTooltip (juce::String::fromUTF8 ("Gain LF — Maj : réglage fin · Double-clic : 0,0 dB"));
        second.setTooltip (juce::String::fromUTF8 ("Fréquence de coupure du filtre"));
        content.addAndMakeVisible (first);
        content.addAndMakeVisible (second);
        first.setBounds (20, 20, 120, 40);
        second.setBounds (20, 100, 120, 40);
        content.setSize (400, 300);
        window.setContentNonOwned (&content, true);
    }

    ~EditorLikeWindow() { window.clearContentComponent(); }

    juce::Component content;
    juce::TextButton first { "Gain" }, second { "Coupure" };
    juce::DocumentWindow window { "Éditeur", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, true };
};

// The pointer moved on the display from outside, as a mouse moves it: the framework's own warp
// leaves the motion events it causes unread in its connection's queue.
void movePointerTo (juce::Point<int> screenPosition)
{
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (juce::StringArray { "xdotool", "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y) }))
        << "xdotool is missing (Debian package xdotool)";
    xdotool.waitForProcessToFinish (5000);
}

void clickAt (juce::Point<int> screenPosition)
{
    movePointerTo (screenPosition);
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (juce::StringArray { "xdotool", "click", "1" }));
    xdotool.waitForProcessToFinish (5000);
}

void pointAt (juce::Component& control)
{
    movePointerTo (control.getScreenBounds().getCentre());
    ASSERT_TRUE (test::dispatchUntil ([&control] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &control; }))
        << "the pointer did not reach " << control.getName();
}

class Tooltips : public ::testing::Test
{
protected:
    void SetUp() override { platform::createWindowManagerAtoms(); }

    // Shown beside the pointer with the control's text.
    void expectTipFor (juce::SettableTooltipClient& control)
    {
        const auto expected = [this, &control] {
            const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
            return tips.getLookAndFeel().getTooltipBounds (control.getTooltip(), pointer,
                                                           juce::Desktop::getInstance().getDisplays().getDisplayForPoint (pointer)->userArea);
        };
        // A tip that shows already gives way to this one.
        EXPECT_TRUE (test::dispatchUntil ([&] { return tips.isVisible() && tips.getScreenBounds() == expected(); }))
            << "no tooltip for \"" << control.getTooltip() << "\": " << (tips.isVisible() ? tips.getScreenBounds().toString() : "none")
            << " instead of " << expected().toString();
    }

    // A menu opens at the pointer, and the pointer goes on into it.
    void expectTheTipGoesUnderAMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        juce::Array<juce::Component*> before;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.add (desktop.getComponent (i));

        juce::PopupMenu menu;
        menu.addItem (1, "Renommer");
        menu.addItem (2, "Supprimer");
        const auto pointer = desktop.getMainMouseSource().getScreenPosition().roundToInt();
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ pointer.x, pointer.y, 1, 1 }));
        juce::Component* menuWindow = nullptr;
        ASSERT_TRUE (test::dispatchUntil ([&] {
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); ! before.contains (c) && c != &tips && c->isShowing())
                    menuWindow = c;
            return menuWindow != nullptr;
        }));
        movePointerTo (menuWindow->getScreenBounds().getCentre());

        EXPECT_TRUE (test::dispatchUntil ([this] { return ! tips.isVisible(); })) << "the tip stays over the menu";
        juce::PopupMenu::dismissAllActiveMenus();
    }

    InterfaceTooltipWindow tips { 50 };
};

TEST_F (Tooltips, AControlOfAnotherWindowShowsItsTip)
{
    EditorLikeWindow editor ({ 300, 200 });
    ASSERT_TRUE (test::dispatchUntil ([&editor] { return editor.window.isShowing(); }));
    pointAt (editor.first);
    expectTipFor (editor.first);
}

TEST_F (Tooltips, TheTipGoesWhenAMenuOpensOverIt)
{
    EditorLikeWindow editor ({ 300, 200 });
    ASSERT_TRUE (test::dispatchUntil ([&editor] { return editor.window.isShowing(); }));
    pointAt (editor.first);
    ASSERT_TRUE (test::dispatchUntil ([this] { return tips.isVisible(); }));
    expectTheTipGoesUnderAMenu();
}

// Once the main window is clicked it holds the focus, and the framework counts it as the front
// window while the window manager keeps its own windows above it: the pointer over an editor
// still reaches the editor's controls, which explain themselves.
TEST_F (Tooltips, AnOwnedWindowShowsItsTipsWhileItsOwnerHasTheFocus)
{
    juce::DocumentWindow main { "Zendrel", juce::Colours::black, juce::DocumentWindow::allButtons, true };
    juce::Component mainContent;
    mainContent.setSize (900, 640);
    main.setContentNonOwned (&mainContent, true);
    main.setTopLeftPosition (60, 60);
    main.setVisible (true);
    ASSERT_TRUE (test::dispatchUntil ([&main] { return main.isShowing(); }));

    EditorLikeWindow editor (main);
    ASSERT_TRUE (test::dispatchUntil ([&editor] { return editor.window.isShowing(); }));

    // A click beside the editor, in the main window.
    clickAt (mainContent.getScreenBounds().getTopLeft() + juce::Point<int> (40, 300));
    ASSERT_TRUE (test::dispatchUntil ([&main] { return main.isActiveWindow(); })) << "the click did not give the main window the focus";

    for (auto* control : { &editor.first, &editor.second })
    {
        pointAt (*control);
        expectTipFor (*control);
    }
    expectTheTipGoesUnderAMenu();
    main.clearContentComponent();
}

TEST_F (Tooltips, TheTipGoesWhenAnotherWindowComesToTheFrontAndStaysAwayWhileThePointerRests)
{
    EditorLikeWindow editor ({ 300, 200 });
    ASSERT_TRUE (test::dispatchUntil ([&editor] { return editor.window.isShowing(); }));
    pointAt (editor.first);
    ASSERT_TRUE (test::dispatchUntil ([this] { return tips.isVisible(); }));

    EditorLikeWindow other ({ 900, 200 });
    EXPECT_TRUE (test::dispatchUntil ([this] { return ! tips.isVisible(); })) << "the tip stays over the window that came to the front";
    EXPECT_EQ (tips.getTipFor (editor.first), juce::String()) << "it would come back while the pointer rests";

    // Another control brings tips back, the first one's too.
    pointAt (editor.second);
    expectTipFor (editor.second);
    EXPECT_EQ (tips.getTipFor (editor.first), editor.first.getTooltip());
}

//==============================================================================
// A control that counts how often its tip is asked for.
struct CountingControl final : public juce::Component, public juce::TooltipClient
{
    juce::String getTooltip() override
    {
        ++asked;
        return juce::String::fromUTF8 ("Volume de la voix · Maj : réglage fin · Double-clic : 0 dB");
    }

    int asked = 0;
};

// While anything listens to every mouse event of the desktop, the desktop asks the display where
// the mouse is ten times a second. Its timer is a private base, reached with the cast that
// ignores access.
bool desktopPollsTheMouse()
{
    return ((juce::Timer&) juce::Desktop::getInstance()).isTimerRunning();
}

// At rest (the mouse still, no tip waiting for its delay) the tip window wakes nothing and has
// the desktop poll nothing, whether a tip shows or not; the next move over a window of the
// program brings tips back.
TEST_F (Tooltips, AtRestNothingLooksAtTheMouseUntilItMovesAgain)
{
    juce::PopupMenu::dismissAllActiveMenus();
    CountingControl control;
    juce::Component content;
    content.addAndMakeVisible (control);
    control.setBounds (20, 20, 120, 40);
    content.setSize (400, 300);
    juce::DocumentWindow window { "Groovebox", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, true };
    window.setContentNonOwned (&content, true);
    window.setTopLeftPosition (300, 200);
    window.setVisible (true);
    ASSERT_TRUE (test::dispatchUntil ([&window] { return window.isShowing(); }));

    const auto expectRest = [&] (const char* where) {
        control.asked = 0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
        EXPECT_EQ (control.asked, 0) << where << ": the tip is still asked for while the mouse rests";
        EXPECT_FALSE (desktopPollsTheMouse()) << where;
    };

    pointAt (control);
    ASSERT_TRUE (test::dispatchUntil ([this] { return tips.isVisible(); }));
    expectRest ("over the control, its tip up");

    movePointerTo (content.getScreenBounds().getCentre());
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! tips.isVisible(); }));
    expectRest ("beside the control");

    pointAt (control);
    EXPECT_TRUE (test::dispatchUntil ([this] { return tips.isVisible(); })) << "moving back brings no tip";
    window.clearContentComponent();
}

//==============================================================================
// Real tooltips of the program that need two lines or more, in both languages; the framework's
// own balancing leaves "R" and "options" alone on a line, and breaks others at random places.
class TooltipLayout : public ::testing::TestWithParam<const char*>
{
};

TEST_P (TooltipLayout, NoLineHoldsALoneWord)
{
    const auto text = juce::String::fromUTF8 (GetParam());
    const auto layout = layoutTooltipText (text, juce::Colours::white);
    EXPECT_LE (layout.getWidth(), 400.0f);
    ASSERT_GE (layout.getNumLines(), 2) << "a text that needs two lines";

    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        const auto range = layout.getLine (i).stringRange;
        const auto line = text.substring (range.getStart(), range.getEnd());
        int words = 0;
        for (auto& token : juce::StringArray::fromTokens (line, false))
            if (token.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
                ++words;
        EXPECT_GE (words, 2) << "line " << i << ": \"" << line << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P (
    ProgramTips, TooltipLayout,
    ::testing::Values ("Enregistrement — capture les pistes audio et MIDI armées avec leur bouton R",
                       "Glisser horizontalement : niveau · Double-clic : 0 dB · Maj : précision",
                       "Glisser horizontalement : panoramique · Double-clic : centre · Maj : précision",
                       "Glisser horizontalement : niveau du départ · Maj : précision · Double-clic : −∞ · Clic droit : options",
                       "Fréquence de coupure du filtre — Maj : réglage fin · Double-clic : 12,0 kHz",
                       "Glisser horizontalement : niveau du départ instrument · Maj : précision · Double-clic : −∞ · Clic droit : options",
                       "Glisser horizontalement : panoramique · Maj : précision · Double-clic : centre",
                       "Record — captures the audio and MIDI tracks armed with their R button",
                       "Drag horizontally: send level · Shift: precision · Double-click: −∞ · Right-click: options",
                       "Drag horizontally: instrument send level · Shift: precision · Double-click: −∞ · Right-click: options",
                       "Temps de déclin de la réverbération — Maj : réglage fin · Double-clic : 1,8 s"));
} // namespace
} // namespace zendrel
