// The language menu's action: the chosen language is installed and saved at once, and every
// text on screen follows it. Editor windows built their texts once, so they are closed.

#include "app/LanguageSwitch.h"

#include "language/InterfaceTranslation.h"
#include "app/EditRebuild.h"
#include "app/MainComponent.h"

namespace zendrel
{
void refreshTextsOfOpenWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windows.add (desktop.getComponent (i));

    for (auto& window : windows)
    {
        if (window == nullptr)
            continue;
        if (auto* refresher = dynamic_cast<InterfaceTextsRefresher*> (window.getComponent()))
            refresher->refreshInterfaceTexts();
        // The window's own refresh may have closed it.
        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window.getComponent()))
            if (auto* content = dynamic_cast<InterfaceTextsRefresher*> (resizable->getContentComponent()))
                content->refreshInterfaceTexts();
    }
}

void MainComponent::switchInterfaceLanguage (InterfaceLanguage language)
{
    const auto chosen = language == InterfaceLanguage::English ? InterfaceLanguage::English : InterfaceLanguage::French;
    if (chosen == preferredInterfaceLanguage())
        return;

    setInterfaceLanguage (chosen);

    closeModelessEditorWindows();
    closeGrooveboxWindows();

    refreshInterfaceTexts();
    updateTransportButtons();
    updateStatusLabel();
    tempoLabel.setText (makeTempoLabelText (project.tempo, project.numerator, project.denominator), juce::dontSendNotification);
    updateInspectorText();
    updateWindowTitle();
    if (mixerView != nullptr)
    {
        mixerView->updateNavigation();
        mixerView->repaint();
    }
    if (arrangementView != nullptr)
        arrangementView->repaint();
    menuItemsChanged();
    refreshTextsOfOpenWindows();

    showTranslatedAlert (juce::String::fromUTF8 ("Langue mise à jour"),
                         juce::String::fromUTF8 ("L’interface de Zendrel est maintenant affichée dans la langue choisie."));
}
} // namespace zendrel
