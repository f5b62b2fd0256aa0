// While the project has unsaved changes it is copied to one recovery file every 30 seconds; the
// file outlives only a run that did not end cleanly, and the next start offers it back. A take
// that was recording keeps a record of its own beside it (app/TakesRecovery.h): the offer brings
// the take back with the project it was recorded into.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    // Moves the file to a free name of its own beside it; answers where the file is now.
    juce::File keepUnderOwnName (const juce::File& file)
    {
        const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + "-conservee" + file.getFileExtension()).getNonexistentSibling (false);
        return file.existsAsFile() && file.moveFileTo (kept) ? kept : file;
    }

    // The files of an offer that could not be restored leave the names this session's autosaves
    // and takes write, so that none of them replaces or deletes what the message points to.
    // Answers where `shown`, one of them, is now.
    juce::File keepUnrestoredRecovery (const juce::File& recoveryFile, std::optional<TakeRecoveryRecord> take, const juce::File& shown)
    {
        const auto record = takeRecoveryRecordFile (recoveryFile);
        const auto base = takeRecoveryBaseFile (recoveryFile);
        const auto keptRecovery = keepUnderOwnName (recoveryFile);
        const auto keptRecord = keepUnderOwnName (record);
        const auto keptBase = keepUnderOwnName (base);

        // The kept record names the kept copy of its project.
        if (take.has_value() && take->baseDocument == base && keptBase != base && keptRecord != record)
        {
            take->baseDocument = keptBase;
            writeTakeRecoveryRecord (keptRecord, *take);
        }
        return shown == recoveryFile ? keptRecovery : shown == record ? keptRecord : shown;
    }
} // namespace

bool MainComponent::autosaveRecovery()
{
    // The file the start offers back is not overwritten while the offer waits for its answer.
    if (! modified || recoveryAnswerPending || edit == nullptr || isTakeBusy())
        return false;

    juce::String error;
    if (! project.saveToFile (recoveryFile, error, false))
    {
        showTranslatedAlert ("Autosauvegarde impossible", error);
        return false;
    }
    // No take runs: a take record left on disk is of a take the recovery file now holds.
    removeTakeRecoveryRecord();
    return true;
}

void MainComponent::offerCrashRecovery()
{
    // A take killed before its first sample (during its count-in) left its file empty.
    if (const auto take = readTakeRecoveryRecord (takeRecoveryRecordFile (recoveryFile)))
        removeEmptyTakeRecordings (*take, engine.getAudioFileCache());

    if (! recoveryFile.existsAsFile() && ! takeRecoveryRecordFile (recoveryFile).existsAsFile())
        return;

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
// start is not opened over it; "Ignorer" and a box closed without an answer delete the file, so
// that this session is protected from its first change. A file that cannot be restored is kept
// under a name of its own. A project named while the question was open opens afterwards.
void MainComponent::restoreRecoveredProject (QuestionAnswer answer)
{
    recoveryAnswerPending = false;
    const auto namedProject = std::exchange (projectNamedDuringRecoveryOffer, juce::File());

    if (answer == QuestionAnswer::accepted)
    {
        // A take that was recording holds the project as the take started, which the recovery
        // file (older, when there is one) does not replace.
        const auto take = readTakeRecoveryRecord (takeRecoveryRecordFile (recoveryFile));
        pedagogical::ProjectModel recovered;
        juce::String error;
        auto readFrom = take.has_value() ? take->baseDocument : recoveryFile;
        bool loaded = recovered.loadFromFile (readFrom, error);
        if (! loaded && take.has_value() && recoveryFile.existsAsFile())
        {
            error.clear();
            readFrom = recoveryFile;
            loaded = recovered.loadFromFile (readFrom, error);
        }

        if (loaded)
        {
            RecoveredTake restoredTake;
            if (take.has_value())
                restoredTake = addRecoveredTake (recovered, *take, engine.getAudioFileCache());
            adoptProject (std::move (recovered));
            modified = true;
            syncEngineFromProject (false);

            // From now on the recovery file holds the take, and its record has done its work.
            if (take.has_value())
                autosaveRecovery();
            if (restoredTake.midiError.isNotEmpty())
                showTranslatedAlert (juce::String::fromUTF8 ("Prise MIDI non intégrée"),
                                     translateComposite (restoredTake.midiError)
                                         + translateInterfaceText (juce::String::fromUTF8 ("\n\nAucun clip MIDI de cette prise n’a été ajouté au projet.")));
            return;
        }

        // What stays on disk for another try: the recovery file, or the take's record.
        const auto kept = keepUnrestoredRecovery (recoveryFile, take, readFrom == recoveryFile ? recoveryFile : takeRecoveryRecordFile (recoveryFile));
        showTranslatedAlert (juce::String::fromUTF8 ("Récupération impossible"),
                             translateComposite (error) + translateInterfaceText (juce::String::fromUTF8 ("\n\nLe fichier de secours est conservé ici :\n"))
                                 + kept.getFullPathName());
    }
    else
    {
        deleteRecoveryFile();
    }

    // A take started while the question was open has had no record yet.
    if (takeState.phase != 0 && ! takeRecovery.has_value())
        startTakeRecoveryRecord();

    if (namedProject != juce::File())
        openProjectFile (namedProject);
}
} // namespace zendrel
