// The application's own boxes: a prompt's list field shows its entries with the disabled ones
// unpickable, starts on its initial entry and answers the index chosen, beside text fields; boxes
// come one at a time, in the order asked, each answered with the mouse and gone before the next
// shows; a desktop's file chooser (a stand-in for zenity) holds them back while it is open, never
// longer, however it ends, and a second request while it is open opens no second chooser.

#include "app/InterfaceDialogs.h"
#include "platform/WindowSystem.h"
#include "support/DesktopChooserPath.h"
#include "support/DesktopTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace zendrel
{
namespace
{
TEST (PromptWindow, AListFieldAnswersTheChosenIndexBesideTheTextFields)
{
    platform::createWindowManagerAtoms();
    PromptField list { "output", "Sortie", {} };
    list.choices = { "Aucune", "Partagée", "Expandeur" };
    list.initialChoice = 1;
    list.disabledChoices = { 1 };
    PromptRequest request { "Sortie MIDI", "Choisissez.", { list, { "channel", "Canal", "5" } }, "Appliquer", "Annuler" };

    for (const int button : { 1, 0 })
    {
        std::optional<PromptAnswer> answer;
        interfaceDialogs().askForText (request, [&answer] (const PromptAnswer& a) { answer = a; });

        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr);
        auto* combo = window->getComboBoxComponent ("output");
        ASSERT_NE (combo, nullptr);
        EXPECT_EQ (combo->getNumItems(), 3);
        EXPECT_EQ (combo->getItemText (2), "Expandeur");
        EXPECT_EQ (combo->getSelectedItemIndex(), 1) << "a disabled entry still shows as the selection";
        EXPECT_FALSE (combo->isItemEnabled (2));
        EXPECT_TRUE (combo->isItemEnabled (3));
        EXPECT_EQ (window->getTextEditorContents ("channel"), "5");

        combo->setSelectedItemIndex (2, juce::dontSendNotification);
        window->getTextEditor ("channel")->setText ("9");
        window->exitModalState (button);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (answer->accepted, button == 1);
        EXPECT_EQ (answer->choice ("output"), 2);
        EXPECT_EQ (answer->value ("channel"), "9");
        EXPECT_EQ (answer->choice ("absent"), -1);
    }
}

//==============================================================================
std::vector<juce::AlertWindow*> boxesOnScreen()
{
    std::vector<juce::AlertWindow*> boxes;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            boxes.push_back (box);
    return boxes;
}

// The one box on the screen.
juce::AlertWindow* waitForTheOneBox (const juce::String& title)
{
    EXPECT_TRUE (test::dispatchUntil ([] { return ! boxesOnScreen().empty(); }));
    const auto boxes = boxesOnScreen();
    EXPECT_EQ (boxes.size(), 1u) << "boxes stacked on the screen";
    for (auto* box : boxes)
        if (box->getName() == title)
            return box;
    ADD_FAILURE() << "no box titled " << title;
    return nullptr;
}

// A real click on the box's button with that text.
void clickButton (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
        {
            const juce::Component::SafePointer<juce::Component> watch (&box);
            test::MouseGesture (*button).click (button->getLocalBounds().getCentre().toFloat());
            EXPECT_TRUE (test::dispatchUntil ([&watch] { return watch == nullptr; })) << "the click left the box open";
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

TEST (BoxQueue, BoxesComeOneAtATimeInTheOrderAskedAndEachAnswersTheMouse)
{
    platform::createWindowManagerAtoms();
    juce::StringArray answered;
    auto& dialogs = interfaceDialogs();
    dialogs.showInformation ("Format non pris en charge", "basse.wav");
    dialogs.askQuestion ("Récupération disponible", "Restaurer ?", "Restaurer", "Ignorer", [&] (QuestionAnswer answer) {
        answered.add (answer == QuestionAnswer::accepted ? "accepted" : "not accepted");
        // Asked from an answer: after the boxes that already wait.
        interfaceDialogs().showInformation ("Récupération impossible", "illisible");
    });
    dialogs.showInformation ("Format non pris en charge", "voix.wav");

    auto* box = waitForTheOneBox ("Format non pris en charge");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box) << "the box on the screen takes the clicks";
    clickButton (*box, "OK");

    box = waitForTheOneBox ("Récupération disponible");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "Restaurer");
    EXPECT_EQ (answered, juce::StringArray ({ "accepted" }));

    box = waitForTheOneBox ("Format non pris en charge");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "OK");

    box = waitForTheOneBox ("Récupération impossible");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "OK");
    EXPECT_TRUE (boxesOnScreen().empty());
}

// The framework hands the box's answer on before it deletes the box: a box asked from there
// waits until the answered one has left the screen.
TEST (BoxQueue, ABoxAskedByAnAnswerShowsOnceTheAnsweredBoxHasGone)
{
    platform::createWindowManagerAtoms();
    std::optional<size_t> boxesWhenAsked;
    interfaceDialogs().askQuestion ("Récupération disponible", "Restaurer ?", "Restaurer", "Ignorer", [&] (QuestionAnswer) {
        interfaceDialogs().showInformation ("Récupération impossible", "illisible");
        boxesWhenAsked = boxesOnScreen().size();
    });

    auto* box = waitForTheOneBox ("Récupération disponible");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "Restaurer");
    box = waitForTheOneBox ("Récupération impossible");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (boxesWhenAsked, std::optional<size_t> (1)) << "the next box opened beside the answered one";
    clickButton (*box, "OK");
}

// The main window holds the boxes asked while it is built: they show once it is there.
TEST (BoxQueue, ABoxAskedDuringAHoldShowsOnceTheHoldGoes)
{
    platform::createWindowManagerAtoms();
    {
        const ScopedBoxHold hold;
        interfaceDialogs().showInformation ("Récupération disponible", "");
        EXPECT_TRUE (boxesOnScreen().empty());
    }
    auto* box = waitForTheOneBox ("Récupération disponible");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "OK");
    EXPECT_TRUE (boxesOnScreen().empty());
}

//==============================================================================
// A stand-in for the desktop's chooser, first on the PATH: a program named zenity that notes
// that it started and waits until it is killed, as zenity waits for the user.
class DesktopChooserStandIn : public ::testing::Test
{
public:
    void SetUp() override { platform::createWindowManagerAtoms(); }

    void TearDown() override
    {
        holder.reset();
        for (auto pid : started())
            ::kill (pid, SIGKILL);
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            const juce::Component::SafePointer<juce::Component> watch (modal);
            modal->exitModalState (0);
            test::dispatchUntil ([&watch] { return watch == nullptr; });
        }
        folder.deleteRecursively();
    }

    // The program that cannot start has an interpreter that does not exist.
    void installStandIn (bool startable = true)
    {
        const auto program = folder.getChildFile ("zenity");
        program.replaceWithText ((startable ? "#!/bin/sh\n" : "#!/nonexistent/sh\n") + juce::String ("echo $$ >> '")
                                 + folder.getChildFile ("started").getFullPathName() + "'\nexec sleep 600\n",
                                 false, false, "\n");
        program.setExecutePermission (true);
    }

    juce::Array<int> started() const
    {
        juce::Array<int> pids;
        for (auto& line : juce::StringArray::fromLines (folder.getChildFile ("started").loadFileAsString().trim()))
            if (line.getIntValue() > 0)
                pids.add (line.getIntValue());
        return pids;
    }

    void askForProject()
    {
        FileChooserRequest request { FileChooserRequest::Mode::openFile, "Ouvrir un projet Zendrel", {}, "*.zendrel;*.json" };
        interfaceDialogs().chooseFile (holder, request, [this] (const juce::File& file) { answers.add (file); });
    }

    // Gives the message loop that long to show what it would show.
    static void letTimePass (int milliseconds) { test::dispatchUntil ([] { return false; }, milliseconds); }

    juce::File folder = [] {
        auto f = juce::File::createTempFile ("zendrel-stand-in");
        f.createDirectory();
        return f;
    }();
    const test::ScopedPathWithoutDesktopChoosers path { folder };
    std::unique_ptr<juce::FileChooser> holder;
    juce::Array<juce::File> answers;
};

// As Ctrl+O twice, then the box of a window closed with unsaved changes, then Escape in the chooser.
TEST_F (DesktopChooserStandIn, ASecondRequestOpensNoSecondChooserAndABoxWaitsUntilTheChooserEnds)
{
    installStandIn();
    askForProject();
    ASSERT_TRUE (test::dispatchUntil ([this] { return started().size() == 1; })) << "the stand-in did not start";
    askForProject();
    interfaceDialogs().showInformation ("Modifications non sauvegardées", "Enregistrer ?");
    letTimePass (600);
    EXPECT_EQ (started().size(), 1) << "a second chooser opened";
    EXPECT_TRUE (boxesOnScreen().empty()) << "a box opened beside the chooser";

    ::kill (started()[0], SIGKILL);
    auto* box = waitForTheOneBox ("Modifications non sauvegardées");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (answers, juce::Array<juce::File> { juce::File() }) << "the chooser answers once, with no file";
    clickButton (*box, "OK");
}

struct ChooserEndCase
{
    const char* name;
    bool startable;
    std::function<void (DesktopChooserStandIn&)> end;
};

class EachWayAChooserEnds : public DesktopChooserStandIn,
                            public ::testing::WithParamInterface<ChooserEndCase>
{
};

// However the chooser ends, the box asked meanwhile shows, and a chooser opens again on request.
TEST_P (EachWayAChooserEnds, ReleasesTheBoxesAndTheNextChooser)
{
    installStandIn (GetParam().startable);
    askForProject();
    if (GetParam().startable)
    {
        ASSERT_TRUE (test::dispatchUntil ([this] { return started().size() == 1; })) << "the stand-in did not start";
    }
    interfaceDialogs().showInformation ("Export terminé", "mix.wav");
    GetParam().end (*this);

    auto* box = waitForTheOneBox ("Export terminé");
    ASSERT_NE (box, nullptr);
    clickButton (*box, "OK");

    installStandIn();
    const auto before = started().size();
    askForProject();
    EXPECT_TRUE (test::dispatchUntil ([&] { return started().size() == before + 1; })) << "no chooser opened after the first ended";
}

INSTANTIATE_TEST_SUITE_P (
    Table, EachWayAChooserEnds,
    ::testing::Values (ChooserEndCase { "program_killed", true, [] (DesktopChooserStandIn& t) { ::kill (t.started()[0], SIGKILL); } },
                       ChooserEndCase { "program_cannot_start", false, [] (DesktopChooserStandIn&) {} },
                       ChooserEndCase { "chooser_deleted_with_its_holder", true, [] (DesktopChooserStandIn& t) { t.holder.reset(); } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel
