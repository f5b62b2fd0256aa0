#include "model/FileCopy.h"
#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"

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

void makePathRelative (juce::DynamicObject& object, const char* key, const juce::File& projectFolder)
{
    if (object.hasProperty (key))
        object.setProperty (key, documentMediaPathForSave (object.getProperty (key).toString(), projectFolder));
}

void makeMediaPathsRelative (const juce::var& document, const juce::File& projectFolder)
{
    const auto forEachObject = [] (const juce::var& list, auto&& action)
    {
        if (const auto* array = list.getArray())
            for (const auto& element : *array)
                if (auto* object = element.getDynamicObject())
                    action (*object);
    };

    forEachObject (document["tracks"], [&] (juce::DynamicObject& track)
    {
        forEachObject (track.getProperty ("clips"), [&] (juce::DynamicObject& clip)
        {
            makePathRelative (clip, "source", projectFolder);
        });
    });

    forEachObject (document["instrumentTracks"], [&] (juce::DynamicObject& track)
    {
        makePathRelative (track, "samplerSource", projectFolder);
    });
}

} // namespace

bool ProjectModel::saveToFile (const juce::File& projectFile, juce::String& error, bool keepBackup) const
{
    if (keepBackup && projectFile.existsAsFile() && ! backUpPreviousVersion (projectFile, error))
        return false;

    const auto document = toJson();
    makeMediaPathsRelative (document, projectFile.getParentDirectory());
    const auto text = formatDocumentJson (document);

    juce::TemporaryFile temporary (projectFile);

    if (! writeFileCompletely (temporary.getFile(), text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        error = fr (u8"Impossible d'écrire le fichier temporaire.");
        return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = fr (u8"Impossible de remplacer le fichier du projet.");
        return false;
    }

    return true;
}
} // namespace pedagogical
