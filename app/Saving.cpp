// Save and save as. A save gathers the media into the project's "Media" folder and writes the
// document with a backup of the previous one, all or nothing: a failure leaves the model, the
// project file and the folder as they were.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "platform/Folders.h"

namespace zendrel
{
namespace
{
    constexpr const char* projectExtension = "zendrel";
} // namespace

void MainComponent::saveProject()
{
    // A project opened from an old ".json" document is saved through the chooser.
    if (projectFile != juce::File() && projectFile.hasFileExtension (projectExtension))
        saveProjectToFile (projectFile);
    else
        saveProjectAs();
}

void MainComponent::saveProjectAs()
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::saveFile;
    request.title = translateInterfaceText ("Enregistrer le projet Zendrel sous");
    request.initialFileOrFolder = projectFile != juce::File()
                                      ? projectFile.withFileExtension (projectExtension)
                                      : platform::userDocumentsFolder().getChildFile ("Projet Zendrel.zendrel");
    request.patterns = "*.zendrel";
    request.warnAboutOverwriting = true;

    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().chooseFile (fileChooser, request, [safeThis] (const juce::File& chosen) {
        if (safeThis == nullptr || chosen == juce::File() || safeThis->refuseDuringTake (juce::String::fromUTF8 ("sauvegarder le projet")))
            return;

        if (chosen.hasFileExtension (projectExtension))
        {
            safeThis->saveProjectToFile (chosen);
            return;
        }

        // The chooser asked before overwriting the name typed, not the one the extension makes.
        const auto target = chosen.withFileExtension (projectExtension);
        if (! target.exists())
        {
            safeThis->saveProjectToFile (target);
            return;
        }

        interfaceDialogs().askQuestion (
            translateInterfaceText (juce::String::fromUTF8 ("Remplacer le fichier ?")),
            translateInterfaceText (juce::String::fromUTF8 ("Un projet Zendrel est toujours enregistré avec l’extension .zendrel, et ce fichier existe déjà : "))
                + target.getFullPathName() + translateInterfaceText (juce::String::fromUTF8 ("\n\nLe remplacer ?")),
            translateInterfaceText ("Remplacer"), translateInterfaceText (dialogCancelButtonKey),
            [safeThis, target] (QuestionAnswer answer) {
                if (safeThis != nullptr && answer == QuestionAnswer::accepted)
                    safeThis->saveProjectToFile (target);
            });
    });
}

void MainComponent::saveProjectToFile (const juce::File& target)
{
    if (refuseDuringTake (juce::String::fromUTF8 ("sauvegarder le projet")))
        return;

    const auto mediaFolder = target.getParentDirectory().getChildFile ("Media");
    const bool mediaFolderExisted = mediaFolder.isDirectory();

    auto saved = project;
    juce::String error;
    std::vector<juce::File> copiedMedia;
    if (! saved.copyMediaIntoProjectFolder (target, error, &copiedMedia))
    {
        showTranslatedAlert ("Consolidation impossible", error);
        return;
    }

    if (! saved.saveToFile (target, error, true))
    {
        for (auto& file : copiedMedia)
            file.deleteFile();
        if (! mediaFolderExisted && mediaFolder.isDirectory() && mediaFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            mediaFolder.deleteFile();
        showTranslatedAlert ("Sauvegarde impossible", error);
        return;
    }

    // The media now point into the project's "Media" folder, where the next recordings go too.
    project = std::move (saved);
    projectFile = target;
    rememberSavedProjectState();
    deleteRecoveryFile();
    syncEngineFromProject (true);
    updateWindowTitle();
}
} // namespace zendrel
