// Bringing outside material in: WAV and AIFF files each onto a new audio track, and a Standard
// MIDI file as new instrument tracks. A batch of audio files is undone in one step, and a MIDI
// file either arrives whole or leaves the project untouched.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "commands/TrackCommandRules.h"
#include "model/MidiFileImport.h"

namespace zendrel
{
void MainComponent::importAudioFile()
{
    FileChooserRequest request { FileChooserRequest::Mode::openFile, translateInterfaceText ("Importer un fichier audio"),
                                 juce::File::getSpecialLocation (juce::File::userMusicDirectory), "*.wav;*.aif;*.aiff" };
    interfaceDialogs().chooseFiles (fileChooser, request,
                                    [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::Array<juce::File>& files) {
                                        if (safe != nullptr)
                                            safe->importAudioFromChooser (files);
                                    });
}

void MainComponent::importAudioFromChooser (const juce::Array<juce::File>& files)
{
    if (files.isEmpty() || refuseDuringTake (juce::String::fromUTF8 ("importer des médias")))
        return;

    int imported = 0, ignored = 0;
    for (auto& file : files)
    {
        // Only the first file imported makes an undo entry, so that one undo takes the batch back.
        if (file.existsAsFile() && importAudioFileToTrack (file, 0.0, imported == 0, {}))
            ++imported;
        else
            ++ignored;
    }

    if (imported > 0 && ignored > 0)
        showTranslatedAlert (juce::String::fromUTF8 ("Fichiers ignorés"), makeIgnoredFilesMessage (ignored));
}

//==============================================================================
void MainComponent::importMidiFile()
{
    FileChooserRequest request { FileChooserRequest::Mode::openFile, translateInterfaceText ("Importer un fichier MIDI"),
                                 juce::File::getSpecialLocation (juce::File::userMusicDirectory), "*.mid;*.midi" };
    interfaceDialogs().chooseFile (fileChooser, request, [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::File& file) {
        if (safe != nullptr)
            safe->importMidiFromChooser (file);
    });
}

void MainComponent::importMidiFromChooser (const juce::File& file)
{
    if (file == juce::File() || refuseDuringTake (juce::String::fromUTF8 ("charger un fichier MIDI")))
        return;

    // The file's tempo is taken only by a project with nothing yet placed in time.
    const bool adoptTempo = project.tracks.empty() && project.instrumentTracks.empty();
    auto imported = project;
    pedagogical::MidiFileImportReport report;
    juce::String error;
    if (! pedagogical::readMidiFileIntoProject (file, imported, adoptTempo, report, error))
    {
        showTranslatedAlert ("Import MIDI impossible", error);
        return;
    }

    // The editors hold copies of a model that is replaced whole.
    auto before = project;
    closeModelessEditorWindows();
    closeGrooveboxWindows();
    project = std::move (imported);
    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);

    if (! report.createdTrackIds.isEmpty())
    {
        const auto& firstTrack = report.createdTrackIds[0];
        if (arrangementView != nullptr)
        {
            arrangementView->selectTrack (firstTrack);
            arrangementView->revealTrack (firstTrack);
        }
        if (mixerView != nullptr)
        {
            mixerView->selectedTrackIds = { firstTrack };
            mixerView->selectTrack (firstTrack);
        }
    }
    if (! report.createdClipIds.isEmpty() && arrangementView != nullptr)
        arrangementView->selectClip (report.createdClipIds[0]);

    showTranslatedAlert (juce::String::fromUTF8 ("Import MIDI terminé"), makeMidiImportSummary (report));
}
} // namespace zendrel
