// The notes of the project as a Standard MIDI File: the chooser, the file name, the writer and
// its report. The writer replaces the destination only with a file that is whole on disk.

#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"
#include "model/MidiFileExport.h"
#include "platform/Folders.h"

namespace zendrel
{
// Only picks the destination; exportMidiToChosenFile makes the checks and writes. The weak pointer
// lets the chooser outlive this component.
void MainComponent::exportMidiFile()
{
    FileChooserRequest chooser;
    chooser.mode = FileChooserRequest::Mode::saveFile;
    chooser.title = translateInterfaceText ("Exporter le projet MIDI");
    // A saved project proposes its own name beside the project file, an unsaved one a fixed name
    // in the music folder.
    chooser.initialFileOrFolder = projectFile != juce::File() ? projectFile.withFileExtension ("mid")
                                                              : platform::userMusicFolder().getChildFile ("Zendrel.mid");
    chooser.patterns = "*.mid";
    chooser.warnAboutOverwriting = true;

    interfaceDialogs().chooseFile (fileChooser, chooser, [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::File& chosen) {
        if (safe != nullptr)
            safe->exportMidiToChosenFile (chosen);
    });
}

// May run twice for one export: the second time with the completed name, once its replacement is
// accepted.
void MainComponent::exportMidiToChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File() || refuseDuringTake (juce::String::fromUTF8 ("créer le fichier MIDI du projet")))
        return;

    // "song.midi" stays as typed; anything else becomes "song.mid".
    const auto target = chosen.hasFileExtension ("mid;midi") ? chosen : chosen.withFileExtension ("mid");
    // The chooser warned about the name typed only. Typing "song" beside an existing "song.mid"
    // would replace that file unasked. On the second pass target equals chosen, so the question is
    // not repeated.
    if (target != chosen && target.exists())
    {
        askBeforeReplacingExport (target, [safe = juce::Component::SafePointer<MainComponent> (this), target] {
            if (safe != nullptr)
                safe->exportMidiToChosenFile (target);
        });
        return;
    }

    pedagogical::MidiFileExportReport report;
    juce::String error;
    // A failure shows the writer's own error and skips the summary, whose counts come from a
    // finished report.
    if (! pedagogical::writeProjectMidiFile (target, project, report, error))
    {
        showTranslatedAlert ("Export MIDI impossible", error);
        return;
    }

    auto text = translateInterfaceText (juce::String::fromUTF8 ("Pistes écrites : ")) + juce::String (report.tracksWritten) + "\n"
              + translateInterfaceText (juce::String::fromUTF8 ("Notes écrites : ")) + juce::String (report.notesWritten) + "\n\n"
              + target.getFullPathName();
    // Added only when groovebox notes were written.
    if (report.grooveboxNotes > 0)
        text << "\n\n" << translateInterfaceText (juce::String::fromUTF8 ("Les patterns internes des Groovebox sont exportés sur un cycle de huit pas."));

    showTranslatedAlert (juce::String::fromUTF8 ("Export MIDI terminé"), text);
}

} // namespace zendrel
