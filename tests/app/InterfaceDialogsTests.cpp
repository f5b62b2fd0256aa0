// The application's own prompt window: a list field shows its entries with the disabled ones
// unpickable, starts on its initial entry and answers the index chosen, beside text fields.

#include "app/InterfaceDialogs.h"
#include "platform/WindowSystem.h"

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
} // namespace
} // namespace zendrel
