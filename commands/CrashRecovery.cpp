// While the project has unsaved changes it is copied to one recovery file every 30 seconds; the
// file outlives only a run that did not end cleanly, and the next start offers it back.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
void MainComponent::autosaveRecovery()
{
    // A recovery file of an earlier run that the user has not answered for is never overwritten.
    if (! modified || recoveryFileUnread || edit == nullptr || isTakeBusy())
        return;

    juce::String error;
    if (! project.saveToFile (recoveryFile, error, false))
        showTranslatedAlert ("Autosauvegarde impossible", error);
}

void MainComponent::offerCrashRecovery()
{
    if (! recoveryFile.existsAsFile())
        return;

    recoveryFileUnread = true;
    recoveryAnswerPending = true;

    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().askQuestion (
        translateInterfaceText (juce::String::fromUTF8 ("Récupération disponible")),
        translateInterfaceText (juce::String::fromUTF8 ("Une session de secours indique que l’application ne s’est pas fermée normalement. Voulez-vous la restaurer ?")),
        translateInterfaceText ("Restaurer"), translateInterfaceText ("Ignorer"), [safeThis] (QuestionAnswer answer) {
            if (safeThis != nullptr)
                safeThis->restoreRecoveredProject (answer);
        });
}

// "Restaurer" brings the recovered work back, untitled and unsaved, and a project named by the
// start is not opened over it; "Ignorer" deletes the file; a box closed without an answer keeps
// the file for the next start. A project named while the question was open opens afterwards.
void MainComponent::restoreRecoveredProject (QuestionAnswer answer)
{
    recoveryAnswerPending = false;
    const auto namedProject = std::exchange (projectNamedDuringRecoveryOffer, juce::File());

    if (answer == QuestionAnswer::accepted)
    {
        pedagogical::ProjectModel recovered;
        juce::String error;
        if (recovered.loadFromFile (recoveryFile, error))
        {
            recoveryFileUnread = false;
            adoptProject (std::move (recovered));
            modified = true;
            syncEngineFromProject (false);
            return;
        }

        showTranslatedAlert (juce::String::fromUTF8 ("Récupération impossible"),
                             translateComposite (error) + translateInterfaceText (juce::String::fromUTF8 ("\n\nLe fichier de secours est conservé ici :\n"))
                                 + recoveryFile.getFullPathName());
    }
    else if (answer == QuestionAnswer::declined)
    {
        recoveryFileUnread = false;
        recoveryFile.deleteFile();
    }

    if (namedProject != juce::File())
        openProjectFile (namedProject);
}
} // namespace zendrel
