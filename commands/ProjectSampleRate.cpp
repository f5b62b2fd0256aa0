// A new sample rate for the project. Media already in the project are converted into copies at
// the new rate, after the user agreed; the source files are never touched, and a conversion that
// fails leaves the project, its media and the undo history as they were.

#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"
#include "commands/SessionSettingsRules.h"
#include "platform/Folders.h"

namespace zendrel
{
void MainComponent::requestProjectSampleRate (double sampleRate, double tempo, int bitDepth)
{
    juce::String message;
    if (! tempoFitsProject (project, tempo, message))
    {
        showTranslatedAlert ("Tempo incompatible", message);
        return;
    }

    if (sampleRatesMatch (sampleRate, project.sampleRate))
    {
        pushCurrentModelToUndo();
        applySessionSettings (project.sampleRate, tempo, bitDepth);
        return;
    }

    if (! projectHoldsMedia (project))
    {
        pushCurrentModelToUndo();
        applySessionSettings (sampleRate, tempo, bitDepth);
        return;
    }

    // Nothing changes until the answer; the answer works on the project as it is then.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().askQuestion (
        translateInterfaceText (juce::String::fromUTF8 ("Convertir les médias ?")),
        translateInterfaceText (juce::String::fromUTF8 ("Le projet contient des médias. Des copies à "))
            + formatLocalisedNumber (sampleRate / 1000.0, 1)
            + translateInterfaceText (juce::String::fromUTF8 (" kHz vont être créées ; les originaux ne seront pas modifiés.")),
        translateInterfaceText ("Convertir"), translateInterfaceText (dialogCancelButtonKey),
        [safeThis, sampleRate, tempo, bitDepth] (QuestionAnswer answer) {
            if (safeThis != nullptr && answer == QuestionAnswer::accepted)
                safeThis->convertMediaToProjectSampleRate (sampleRate, tempo, bitDepth);
        });
}

void MainComponent::convertMediaToProjectSampleRate (double sampleRate, double tempo, int bitDepth)
{
    if (refuseDuringTake (juce::String::fromUTF8 ("convertir les médias")))
        return;

    // The project may have changed while the question was open: the tempo is tried again, and the
    // undo entry is the project as it is now, so one undo never takes those changes away.
    juce::String message;
    if (! tempoFitsProject (project, tempo, message))
    {
        showTranslatedAlert ("Tempo incompatible", message);
        return;
    }

    auto before = project;
    juce::String error;
    if (! convertMediaForSampleRate (sampleRate, error))
    {
        showTranslatedAlert ("Conversion impossible", error);
        return;
    }

    pushUndoSnapshot (std::move (before));
    applySessionSettings (sampleRate, tempo, bitDepth);
}

bool MainComponent::convertMediaForSampleRate (double sampleRate, juce::String& error)
{
    // Without a file, the copies go to the user's own folder: a fixed name in the shared temporary
    // folder may already belong to another user, or be a link to media someone else controls.
    const auto folder = projectFile != juce::File() ? projectFile.getParentDirectory().getChildFile ("Media")
                                                    : platform::conversionsFolder();

    if (projectFile == juce::File())
        platform::createPrivateFolder (folder);

    if (! project.convertMediaToSampleRate (sampleRate, folder, error))
        return false;

    syncEngineFromProject (true);
    return true;
}
} // namespace zendrel
