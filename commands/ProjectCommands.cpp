// The commands that replace the whole project: open and load, the start of a new project, and
// the question that comes first when unsaved changes would be lost.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
void MainComponent::confirmDiscardChanges (std::function<void()> action)
{
    if (! modified)
    {
        if (action)
            action();
        return;
    }

    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().askQuestion (
        translateInterfaceText (juce::String::fromUTF8 ("Modifications non sauvegardées")),
        translateInterfaceText (juce::String::fromUTF8 ("La session contient des modifications non sauvegardées. Les abandonner ?")),
        translateInterfaceText ("Abandonner"), translateInterfaceText (dialogCancelButtonKey),
        [safeThis, action = std::move (action)] (QuestionAnswer answer) {
            // A take may have started while the question was open.
            if (safeThis == nullptr || answer != QuestionAnswer::accepted || safeThis->refuseDuringTake ("abandonner la session"))
                return;
            if (action)
                action();
        });
}

// What every replacement of the whole project starts from: no editor open on the old one, no
// history, nothing copied, every strip folded.
void MainComponent::adoptProject (pedagogical::ProjectModel&& replacement)
{
    closeModelessEditorWindows();
    closeGrooveboxWindows();
    standaloneGrooveboxTrackIds.clear();
    project = std::move (replacement);
    if (mixerView != nullptr)
        mixerView->collapseAllStrips();
    undoStack.clear();
    redoStack.clear();
    clipboard = {};
    missingMediaReporter.forget();
}

void MainComponent::createNewProject (double sampleRate, int bitDepth, double tempo)
{
    if (refuseDuringTake (juce::String::fromUTF8 ("créer un nouveau projet")))
        return;

    stopTransport();

    pedagogical::ProjectModel fresh;
    fresh.sampleRate = sampleRate;
    fresh.recordingBitDepth = bitDepth;
    fresh.tempo = tempo;
    adoptProject (std::move (fresh));

    projectFile = juce::File();
    rememberSavedProjectState();
    deleteRecoveryFile();
    syncEngineFromProject (false);

    if (hasSampleRateMismatch())
        explainSampleRateMismatch();
}

void MainComponent::openProject()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);
    confirmDiscardChanges ([safeThis] {
        if (safeThis != nullptr)
            safeThis->chooseProjectToOpen();
    });
}

void MainComponent::chooseProjectToOpen()
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::openFile;
    request.title = translateInterfaceText ("Ouvrir un projet Zendrel");
    request.patterns = "*.zendrel;*.json";

    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().chooseFile (fileChooser, request, [safeThis] (const juce::File& file) {
        if (safeThis != nullptr && file != juce::File())
            safeThis->loadProjectFromFile (file);
    });
}

void MainComponent::loadProjectFromFile (const juce::File& file)
{
    if (refuseDuringTake ("ouvrir un projet"))
        return;

    if (! file.hasFileExtension ("zendrel;json"))
    {
        showTranslatedAlert ("Ouverture impossible", "Choisissez un projet .zendrel ou un ancien projet .json.");
        return;
    }

    // All or nothing: a document that cannot be read leaves the open project as it was.
    pedagogical::ProjectModel loaded;
    juce::String error;
    if (! loaded.loadFromFile (file, error))
    {
        showTranslatedAlert ("Ouverture impossible", error);
        return;
    }

    adoptProject (std::move (loaded));
    projectFile = file;
    rememberSavedProjectState();
    deleteRecoveryFile();
    syncEngineFromProject (false);

    if (hasSampleRateMismatch())
        explainSampleRateMismatch();
}
} // namespace zendrel
