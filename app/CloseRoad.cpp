#include "app/MainComponent.h"

namespace zendrel
{
void MainComponent::requestClose (std::function<void()> closeAction)
{
    if (isTakeBusy())
    {
        // The request is dropped: the user asks again once the take has become a clip.
        const bool recording = edit != nullptr && edit->getTransport().isRecording();
        showTranslatedAlert (juce::String::fromUTF8 ("Fermeture différée"),
                             recording ? juce::String::fromUTF8 ("Arrêtez d’abord l’enregistrement et attendez que la prise apparaisse "
                                                                 "comme clip avant de quitter.")
                                       : juce::String::fromUTF8 ("La prise est encore en cours de synchronisation. Attendez qu’elle "
                                                                 "apparaisse comme clip avant de sauvegarder ou quitter."));
        return;
    }

    // An open device settings window is closed (and its changes applied) first, without the report
    // of withdrawn inputs.
    closeDeviceSettings (false);

    confirmDiscardChanges (std::move (closeAction));
}

void MainComponent::openProjectFile (const juce::File& file)
{
    if (file == juce::File())
        return;
    // The recovery question comes first: opening a project would delete an unread recovery file.
    if (recoveryAnswerPending)
    {
        projectNamedDuringRecoveryOffer = file;
        return;
    }
    juce::Component::SafePointer<MainComponent> safeThis (this);
    confirmDiscardChanges ([safeThis, file] {
        if (safeThis != nullptr)
            safeThis->loadProjectFromFile (file);
    });
}
} // namespace zendrel
