#include "model/FileWriting.h"
#include "model/ProjectDocument.h"

#include <optional>

namespace pedagogical
{
namespace
{
juce::String fr (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

juce::String backupExtensionFor (const juce::File& projectFile)
{
    return projectFile.hasFileExtension ("zendrel") ? ".zendrel" : ".json";
}

// The name of a backup of projectFile: its name without extension, a dash, "%Y%m%d-%H%M%S",
// perhaps "_2", "_3"… and the extension.
bool isBackupName (const juce::String& name, const juce::File& projectFile)
{
    const auto stem = projectFile.getFileNameWithoutExtension() + "-";
    const auto extension = backupExtensionFor (projectFile);

    if (! name.startsWith (stem) || ! name.endsWith (extension))
        return false;

    const auto stamp = name.substring (stem.length(), name.length() - extension.length());
    const auto time = stamp.upToFirstOccurrenceOf ("_", false, false);
    const auto clash = stamp.fromFirstOccurrenceOf ("_", true, false);
    const auto digits = juce::String ("0123456789");

    return time.length() == 15 && time[8] == '-' && time.removeCharacters ("-").containsOnly (digits)
        && (clash.isEmpty() || (clash.length() > 1 && clash.substring (1).containsOnly (digits)));
}

// Copies the current file into "Backups" under a time-stamped name, through a temporary file like
// the document itself, so that a backup cut short never stands there as a document. Answers the
// copy, or nothing with a message on failure.
std::optional<juce::File> backUpPreviousVersion (const juce::File& projectFile, juce::String& error)
{
    const auto backups = projectFile.getParentDirectory().getChildFile ("Backups");
    int systemError = 0;

    if (! createFolder (backups, &systemError))
    {
        error = withWriteFailureCause (fr (u8"Impossible de créer le dossier Backups du projet."), systemError);
        return std::nullopt;
    }

    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto backup = backups.getNonexistentChildFile (projectFile.getFileNameWithoutExtension() + "-" + stamp,
                                                         backupExtensionFor (projectFile), false);

    const auto copied = replaceFileCompletely (backup, [&projectFile] (CheckedFileOutput& out)
    {
        return copyFileInto (projectFile, out);
    }, &systemError);

    if (copied != FileReplacement::replaced)
    {
        error = withWriteFailureCause (fr (u8"Impossible de préserver la version précédente dans Backups."), systemError);
        return std::nullopt;
    }

    // What earlier backups of this project left when they were cut short.
    removeStaleTemporaryFiles (backups, [&projectFile] (const juce::String& name) { return isBackupName (name, projectFile); });
    return backup;
}

} // namespace

bool ProjectModel::saveToFile (const juce::File& projectFile, juce::String& error, bool keepBackup) const
{
    // A file its owner made read-only is not replaced behind their back (root's rename would).
    if (isReadOnlyFile (projectFile))
    {
        error = fr (u8"Le fichier « ") + projectFile.getFileName()
              + fr (u8" » est en lecture seule : il n’a pas été remplacé. Rendez-le modifiable ou enregistrez sous un autre nom.");
        return false;
    }

    const auto projectFolder = projectFile.getParentDirectory();
    const auto text = writeProjectDocumentText (*this, &projectFolder);

    // Nothing is written that the next open would refuse.
    if ((std::uint64_t) text.size() > maximumDocumentBytes())
    {
        error = documentTooLargeToSaveMessage (text.size());
        return false;
    }

    std::optional<juce::File> backup;

    if (keepBackup && projectFile.existsAsFile())
    {
        backup = backUpPreviousVersion (projectFile, error);

        if (! backup.has_value())
            return false;
    }

    int systemError = 0;
    const auto result = replaceFileCompletely (projectFile, [&] (CheckedFileOutput& out)
    {
        return out.write (text.data(), text.size());
    }, &systemError);

    if (result == FileReplacement::replaced)
        return true;

    // The previous version stays where it was: its copy would only repeat it.
    if (backup.has_value())
        backup->deleteFile();

    error = withWriteFailureCause (result == FileReplacement::cannotWrite ? fr (u8"Impossible d'écrire le fichier temporaire.")
                                                                         : fr (u8"Impossible de remplacer le fichier du projet."),
                                   systemError);
    return false;
}
} // namespace pedagogical
