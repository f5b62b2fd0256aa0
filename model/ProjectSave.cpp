#include "model/FileWriting.h"
#include "model/ProjectDocument.h"

namespace pedagogical
{
namespace
{
juce::String fr (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

// Copies the current file into "Backups" under a time-stamped name; false with a message on failure.
bool backUpPreviousVersion (const juce::File& projectFile, juce::String& error)
{
    const auto backups = projectFile.getParentDirectory().getChildFile ("Backups");

    if (! backups.isDirectory() && ! backups.createDirectory().wasOk())
    {
        error = fr (u8"Impossible de créer le dossier Backups du projet.");
        return false;
    }

    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto extension = projectFile.hasFileExtension ("zendrel") ? juce::String (".zendrel") : juce::String (".json");
    const auto backup = backups.getNonexistentChildFile (projectFile.getFileNameWithoutExtension() + "-" + stamp,
                                                         extension, false);

    if (! copyFileCompletely (projectFile, backup))
    {
        error = fr (u8"Impossible de préserver la version précédente dans Backups.");
        return false;
    }

    return true;
}

} // namespace

bool ProjectModel::saveToFile (const juce::File& projectFile, juce::String& error, bool keepBackup) const
{
    const auto cannotWrite = fr (u8"Impossible d'écrire le fichier temporaire.");

    // A file its owner made read-only is not replaced behind their back (root's rename would).
    if (isReadOnlyFile (projectFile))
    {
        error = cannotWrite;
        return false;
    }

    if (keepBackup && projectFile.existsAsFile() && ! backUpPreviousVersion (projectFile, error))
        return false;

    const auto projectFolder = projectFile.getParentDirectory();
    const auto text = writeProjectDocumentText (*this, &projectFolder);

    const auto result = replaceFileCompletely (projectFile, [&] (CheckedFileOutput& out)
    {
        return out.write (text.data(), text.size());
    });

    if (result == FileReplacement::cannotWrite)
        error = cannotWrite;
    else if (result == FileReplacement::cannotReplace)
        error = fr (u8"Impossible de remplacer le fichier du projet.");

    return result == FileReplacement::replaced;
}
} // namespace pedagogical
