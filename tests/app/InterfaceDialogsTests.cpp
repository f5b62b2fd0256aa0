// The application's own boxes: a prompt's list field shows its entries with the disabled ones
// unpickable, starts on its initial entry and answers the index chosen, beside text fields; boxes
// come one at a time, in the order asked, each answered with the mouse before the next shows.

#include "app/InterfaceDialogs.h"
#include "platform/WindowSystem.h"
#include "support/DesktopTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace zendrel
