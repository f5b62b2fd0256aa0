// What the selection is ("Comprendre — …") and the glossary of the production vocabulary. Neither
// changes anything, so both stay available during a take.

#include "app/MainComponent.h"
#include "commands/TeachingTexts.h"

namespace zendrel
{
void MainComponent::explainSelection()
{
    const auto box = makeSelectionExplanation (project, readTeachingSelection (arrangementView.get(), mixerView.get()));
    showTranslatedAlert (box.title, box.message);
}

void MainComponent::showGlossary()
{
    const auto box = makeGlossaryBox();
    showTranslatedAlert (box.title, box.message);
}
} // namespace zendrel
