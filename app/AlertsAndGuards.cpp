/*
 * Holds back actions while a recorded take is unfinished, and shows translated alerts.
 */
#include "app/MainComponent.h"

#include "app/InterfaceDialogs.h"
#include "language/InterfaceTranslation.h"

namespace zendrel
{
bool MainComponent::isTakeBusy() const
{
    // A take stays busy beyond the recording itself, through either flag or a countdown above
    // zero; without an edit only those three count.
    return (edit != nullptr && edit->getTransport().isRecording()) || takeInProgress || takeFinalising
           || takeFinalisationCountdown > 0;
}

bool MainComponent::refuseDuringTake (const juce::String& action)
{
    if (! isTakeBusy())
        return false;
    showTranslatedAlert ("Action indisponible pendant la prise",
                         juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de ") + action + ".");
    // True tells the caller to give up its action; the user has already been told why.
    return true;
}

void MainComponent::showTranslatedAlert (const juce::String& title, const juce::String& message)
{
    interfaceDialogs().showInformation (translateComposite (title), translateComposite (message));
}

} // namespace zendrel
