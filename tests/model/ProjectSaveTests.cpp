/*
 * Checks what a save leaves on disk, both when it works and when it fails. A save first copies the
 * previous file into Backups if asked to, then writes a temporary file, then puts that in place of
 * the project. The tests block these stages one at a time and expect the exact message, the
 * previous content untouched and no leftover file. Failing disks are imitated with a read-only
 * folder or a very small file system, and a test is skipped where these cannot be set up.
 */
#include "DocumentTestSupport.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace pedagogical;
using namespace documenttest;

namespace
{
// The wording has to match the messages of saveToFile character for character. Where the system
// gives a reason, the tests append the text of that cause.
const juce::String cannotWriteTemporary = fr (u8"Impossible d'écrire le fichier temporaire.");
const juce::String cannotReplace = fr (u8"Impossible de remplacer le fichier du projet.");

// Lists plain files directly in the folder and leaves out subfolders, so a Backups folder does not
// count in the size checks below.
juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& pattern = "*")
{
    return folder.findChildFiles (juce::File::findFiles, false, pattern);
}

// A project folder holding a previous document, then made read-only: by permissions for an
// ordinary user, by a read-only mount for root (whom permissions do not stop).
struct ReadOnlyProjectFolder
{
    std::unique_ptr<SmallFileSystem> fileSystem;
    ScratchFolder scratch;
    juce::File folder;
    // Stays false unless each step of the set-up worked. A test has to look at it before relying
    // on the folder.
    bool ready = false;

    explicit ReadOnlyProjectFolder (const juce::String& previousText)
    {
        if (geteuid() == 0)
        {
            fileSystem = std::make_unique<SmallFileSystem> ("1m");
            folder = fileSystem->folder;
            // The order matters: the previous document has to be in place before the mount turns
            // read-only, and && stops at the first step that fails.
            ready = fileSystem->mounted && writeText (folder.getChildFile ("song.zendrel"), previousText).existsAsFile()
                 && fileSystem->makeReadOnly();
        }
        else
        {
            folder = scratch.folder.getChildFile ("project");
            writeText (folder.getChildFile ("song.zendrel"), previousText);
            // Mode 0555 allows listing and entering the folder but not creating, renaming or
            // deleting entries in it, which is what a backup or a temporary file would need.
            ready = chmod (folder.getFullPathName().toRawUTF8(), 0555) == 0;
        }
    }

    ~ReadOnlyProjectFolder()
    {
        // A null fileSystem marks the case where permissions were changed. The destructor's body
        // runs before the members are destroyed, so the folder is writable again by the time
        // scratch goes.
        if (fileSystem == nullptr)
            chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }
};

TEST (ProjectSave, NewFileGetsOneLineDocumentWithoutBackup)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    const auto model = zendrelfuzz::referenceProject();
    juce::String error;

    ASSERT_TRUE (model.saveToFile (file, error, true)) << error;
    EXPECT_TRUE (error.isEmpty());
    // A backup was asked for, but there was no earlier file to copy, so not even the folder may
    // appear.
    EXPECT_FALSE ((scratch / "Backups").exists());

    // Reads raw bytes because loading as a string could hide a byte-order mark.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // The cast is needed where char is signed: the byte 0xef would then read as -17 and never
    // equal 239.
    EXPECT_NE ((unsigned char) text[0], 0xef) << "no byte-order mark";
    EXPECT_EQ (text.front(), '{');
    EXPECT_EQ (text.back(), '}');

    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << error;
    EXPECT_EQ (differenceBetween (loaded, model), "");
    EXPECT_EQ (filesIn (scratch.folder).size(), 1) << "the temporary file is gone";
}

// What a save writes, an open reads again: a document past the 32 MiB that opening once stopped
// at comes back whole. One past the limit (lowered here rather than writing a gigabyte) is refused
// by the save before anything is written, and by the open, each saying how large it is.
TEST (ProjectSave, EveryDocumentItWritesOpensAgain)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    // 34'000'000 bytes lie just above 32 MiB, which is 33'554'432.
    const auto large = grownToDocumentSize (zendrelfuzz::referenceProject(), 34'000'000);
    juce::String error;

    ASSERT_TRUE (large.saveToFile (file, error, true)) << error;
    ASSERT_GT (file.getSize(), 32 * 1024 * 1024);
    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << error;
    EXPECT_TRUE (haveSameDocumentText (loaded, large));

    // With the limit at 20 million bytes, the file already on disk is too large as well, so the
    // same document serves for the refused save and the refused open.
    const DocumentSizeLimit limit (20'000'000);
    juce::MemoryBlock previous;
    ASSERT_TRUE (file.loadFileAsData (previous));
    // The extra marker makes the new text differ from the one on disk, so a save that wrote
    // something in spite of its refusal would be noticed.
    auto grown = large;
    grown.markers.push_back ({ "one-more", "Encore", 1.0 });

    EXPECT_FALSE (grown.saveToFile (file, error, true));
    EXPECT_EQ (error, fr (u8"Ce projet ferait un document de 34 Mo, au-delà des 20 Mo qu’un projet peut atteindre "
                          u8"pour être rouvert. Rien n’a été écrit : retirez des notes ou des clips avant d’enregistrer."));
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == previous) << "the previous file is untouched";
    EXPECT_EQ (filesIn (scratch.folder).size(), 1);
    EXPECT_FALSE ((scratch / "Backups").exists()) << "no backup made for a refused save";

    // A refused open must leave the model as it was, so a copy is kept for the comparison.
    const auto before = loaded;
    EXPECT_FALSE (loaded.loadFromFile (file, error));
    EXPECT_EQ (error, fr (u8"Ce document fait 34 Mo, au-delà des 20 Mo qu’un projet peut atteindre : "
                          u8"l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur."));
    EXPECT_TRUE (haveSameDocumentText (loaded, before));
}

TEST (ProjectSave, BackupIsNamedAfterTheFileAndTheTime)
{
    // A .zendrel or .json ending is kept for the backup, in lower case in these examples; another
    // ending or none gives .json.
    const struct { const char* fileName; const char* stem; const char* extension; } cases[] = {
        { "song.zendrel", "song", ".zendrel" }, { "song.ZENDREL", "song", ".zendrel" },
        { "song.json", "song", ".json" }, { "song.txt", "song", ".json" }, { "song", "song", ".json" },
    };

    for (const auto& c : cases)
    {
        ScratchFolder scratch;
        const auto file = writeText (scratch / c.fileName, "previous version");
        juce::String error;
        ASSERT_TRUE (ProjectModel().saveToFile (file, error, true)) << error;
        // The second save backs up what the first one wrote. When both fall within the same second
        // the names would clash, and the later one gets "_2"; otherwise the time stamps differ.
        ASSERT_TRUE (ProjectModel().saveToFile (file, error, true)) << error;

        auto backups = filesIn (scratch / "Backups");
        ASSERT_EQ (backups.size(), 2) << c.fileName;
        backups.sort();
        // The suffix is optional because it depends on whether the clock moved on between the
        // saves. The dot is escaped so that it matches only a dot.
        const std::regex pattern (std::string (c.stem) + R"(-\d{8}-\d{6}(_2)?)" + std::string (std::string (c.extension) == ".json" ? "\\.json" : "\\.zendrel"));

        for (const auto& backup : backups)
            EXPECT_TRUE (std::regex_match (backup.getFileName().toStdString(), pattern)) << backup.getFileName();

        // Whichever was made first holds the text that preceded both saves.
        const auto first = backups[0].getFileName().contains ("_2") ? backups[1] : backups[0];
        EXPECT_EQ (first.loadFileAsString(), "previous version") << c.fileName;

        const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d");
        EXPECT_TRUE (backups[0].getFileName().contains (stamp));
    }
}

TEST (ProjectSave, WithoutBackupNoBackupsFolderAppears)
{
    ScratchFolder scratch;
    const auto file = writeText (scratch / "recuperation.zendrel", "old");
    juce::String error;
    ASSERT_TRUE (zendrelfuzz::referenceProject().saveToFile (file, error, false)) << error;
    EXPECT_FALSE ((scratch / "Backups").exists());
    EXPECT_NE (file.loadFileAsString(), "old");
}

TEST (ProjectSave, MediaInsideTheProjectFolderAreStoredRelative)
{
    ScratchFolder scratch;
    const auto projectFolder = scratch / "Projet";
    const auto file = projectFolder.getChildFile ("song.zendrel");
    auto model = zendrelfuzz::referenceProject();
    const auto inside = projectFolder.getChildFile ("Media/take.wav");
    const auto outside = scratch / "Elsewhere/kick.wav";
    model.tracks[0].clips[0].source = inside;
    // The copy gets its own id and start, so the two clips can both stand on the track while their
    // sources differ in where they lie.
    auto second = model.tracks[0].clips[0];
    second.id = "clip2";
    second.startSeconds = 5.0;
    second.source = outside;
    model.tracks[0].clips.push_back (second);
    model.instrumentTracks[0].samplerSource = projectFolder.getChildFile ("Samples/piano.wav");
    // Only the folder is created, none of the media files, so the choice between relative and
    // absolute has to work from the paths alone.
    projectFolder.createDirectory();

    juce::String error;
    ASSERT_TRUE (model.saveToFile (file, error, true)) << error;
    // Paths are shortened only in the written text; the model in memory must not be altered by a
    // save.
    EXPECT_EQ (model.tracks[0].clips[0].source, inside) << "the model keeps absolute paths";

    const auto text = file.loadFileAsString().toStdString();
    const auto document = parseDocumentJson (text.data(), text.size());
    ASSERT_TRUE (document.has_value());
    EXPECT_EQ ((*document)["tracks"][0]["clips"][0]["source"].toString(), "Media/take.wav");
    EXPECT_EQ ((*document)["tracks"][0]["clips"][1]["source"].toString(), outside.getFullPathName());
    EXPECT_EQ ((*document)["instrumentTracks"][0]["samplerSource"].toString(), "Samples/piano.wav");

    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << error;
    // Loading has to turn the relative paths back into absolute ones from the project's folder, or
    // the models would differ.
    EXPECT_EQ (differenceBetween (loaded, model), "");
}

// A sampler without a file has to be stored as an empty text and not be turned into a path based
// on the project folder.
TEST (ProjectSave, EmptySamplerPathStaysEmpty)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    juce::String error;
    ASSERT_TRUE (zendrelfuzz::referenceProject().saveToFile (file, error, false)) << error;
    const auto text = file.loadFileAsString().toStdString();
    const auto document = parseDocumentJson (text.data(), text.size());
    EXPECT_EQ ((*document)["instrumentTracks"][0]["samplerSource"].toString(), "");
}

TEST (ProjectSave, ReadOnlyFolderFailsAndKeepsThePreviousFile)
{
    ReadOnlyProjectFolder readOnly ("previous version");

    if (! readOnly.ready)
        GTEST_SKIP() << "cannot make a read-only folder here";

    const auto file = readOnly.folder.getChildFile ("song.zendrel");
    const auto model = zendrelfuzz::referenceProject();
    juce::String error;

    // Root meets a read-only mount, anyone else a folder they may not write.
    const auto cause = geteuid() == 0 ? readOnlyDiskCause() : writeDeniedCause();

    // With a backup the save already stops at creating the Backups folder. The second call goes
    // without one, so it gets as far as the temporary file and reports that instead.
    EXPECT_FALSE (model.saveToFile (file, error, true));
    EXPECT_EQ (error, fr (u8"Impossible de créer le dossier Backups du projet.") + cause);

    error.clear();
    EXPECT_FALSE (model.saveToFile (file, error, false));
    EXPECT_EQ (error, cannotWriteTemporary + cause);
    EXPECT_EQ (file.loadFileAsString(), "previous version");
}

TEST (ProjectSave, FullFileSystemIsAFailureNotATruncatedProject)
{
    SmallFileSystem small ("64k");

    if (! small.mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs here";

    const auto file = writeText (small.folder.getChildFile ("song.zendrel"), "previous version");

    // Far more text than the file system holds.
    auto model = zendrelfuzz::referenceProject();
    // The names alone come to 3000 * 48 = 144000 characters, more than twice the 65536 bytes of
    // the file system, so the write runs out of room partway.
    for (int i = 0; i < 3000; ++i)
        model.markers.push_back ({ "marker" + juce::String (i), juce::String::repeatedString ("x", 48), (double) i });

    juce::String error;
    EXPECT_FALSE (model.saveToFile (file, error, false));
    EXPECT_EQ (error, cannotWriteTemporary + diskFullCause());
    EXPECT_TRUE (file.loadFileAsString() == "previous version");
    EXPECT_EQ (filesIn (small.folder).size(), 1) << "the partial temporary file is deleted";
}

TEST (ProjectSave, BackupThatDoesNotFitIsAFailureNotATruncatedCopy)
{
    SmallFileSystem small ("64k");

    if (! small.mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs here";

    const auto previous = juce::String::repeatedString ("previous ", 5000); // 45 kB: no room for a second copy
    const auto file = writeText (small.folder.getChildFile ("song.zendrel"), previous);

    juce::String error;
    // The default model would be small enough to save; it is the copy of the previous file that
    // fails, and the save must not go on without it.
    EXPECT_FALSE (ProjectModel().saveToFile (file, error, true));
    EXPECT_EQ (error, fr (u8"Impossible de préserver la version précédente dans Backups.") + diskFullCause());
    EXPECT_TRUE (file.loadFileAsString() == previous);
    // Backups itself may remain, but the partial copy in it has to be deleted, or it could pass
    // for a usable backup.
    EXPECT_EQ (filesIn (small.folder.getChildFile ("Backups")).size(), 0) << "no truncated backup stays";
}

TEST (ProjectSave, TargetThatCannotBeReplacedIsReported)
{
    ScratchFolder scratch;
    const auto target = scratch / "song.zendrel";
    // Writing a file below target makes target a folder, which has the project's name but cannot
    // be replaced by a file. The folder is not empty, so its content shows whether it was left
    // alone.
    writeText (target.getChildFile ("inside.txt"), "a folder in the way");

    juce::String error;
    EXPECT_FALSE (ProjectModel().saveToFile (target, error, true));
    EXPECT_EQ (error, cannotReplace);
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
    // The folder named song.zendrel is not counted, so zero means that the temporary file was
    // removed after the failed replacement.
    EXPECT_EQ (filesIn (scratch.folder).size(), 0) << "the temporary file is gone";
}

TEST (ProjectSave, BackupCopyFailureStopsBeforeWriting)
{
    ScratchFolder scratch;
    const auto file = writeText (scratch / "song.zendrel", "previous version");
    // A plain file takes the name Backups, so the folder cannot be created. No cause from the
    // system is expected after this message, unlike in the read-only case.
    writeText (scratch / "Backups", "a file where the folder should be");

    juce::String error;
    EXPECT_FALSE (ProjectModel().saveToFile (file, error, true));
    EXPECT_EQ (error, fr (u8"Impossible de créer le dossier Backups du projet."));
    EXPECT_EQ (file.loadFileAsString(), "previous version");
}
} // namespace
