// Every file the model writes counts as written only with all its bytes on disk, and replacing a
// file never leaves it truncated, half replaced or with a stray temporary copy beside it.

#include "DocumentTestSupport.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"
#include "model/FileWriting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pedagogical;
using namespace documenttest;

namespace
{
// The reference project grown with markers until its document holds at least `bytes`.
ProjectModel projectOfDocumentSize (size_t bytes)
{
    return grownToDocumentSize (zendrelfuzz::referenceProject(), bytes);
}

// Saves `document` over `target` in a fresh process that stops at its first write into a file whose
// path contains `stopAt` (tests/model/SaveProbe.cpp) and is killed there. False when the save never
// got there.
bool killSaveInsideWrite (const juce::File& document, const juce::File& target, bool keepBackup, const char* stopAt)
{
    int ends[2];

    if (pipe2 (ends, O_CLOEXEC) != 0)
        return false;

    // The probe reports on descriptor 3; dup2 onto a descriptor that is already 3 would keep it
    // closing on exec.
    const int reportEnd = fcntl (ends[1], F_DUPFD_CLOEXEC, 10);
    close (ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, reportEnd, 3);

    const auto documentPath = document.getFullPathName().toStdString();
    const auto targetPath = target.getFullPathName().toStdString();
    std::string program = ZENDREL_SAVE_PROBE, backup = keepBackup ? "1" : "0", stop = stopAt;
    char* arguments[] { program.data(), const_cast<char*> (documentPath.c_str()), const_cast<char*> (targetPath.c_str()),
                        backup.data(), stop.data(), nullptr };

    pid_t child = -1;
    const auto spawned = posix_spawn (&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy (&actions);
    close (reportEnd);

    char report = 0;
    const bool inside = spawned == 0 && read (ends[0], &report, 1) == 1;
    close (ends[0]);

    if (spawned == 0)
    {
        if (inside)
            kill (child, SIGKILL);

        waitpid (child, nullptr, 0);
    }

    return inside;
}

// The files of a folder that are not hidden: what a user sees there.
juce::StringArray visibleFilesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (! entry.getFile().getFileName().startsWithChar ('.'))
            names.add (entry.getFile().getFileName());

    return names;
}

// Every file below folder (hidden ones included) with its bytes.
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder, const juce::File& except)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        if (entry.getFile() == except)
            continue;

        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        files[entry.getFile().getRelativePathFrom (folder)] = bytes;
    }

    return files;
}

// Each case writes more than fits into the 8 KB left free, below and above the 16 KB that a
// buffered stream keeps until its flush; the failure must leave every earlier file byte-identical.
TEST (FullDisk, EveryWrittenFileIsCheckedAndNoneReplacesAnything)
{
    const juce::int64 room = 8192;
    ScratchFolder sources;
    const auto smallTake = writeSine (sources / "small-take.wav", 44100, 1, 0.14);   // 12 kB
    const auto largeTake = writeSine (sources / "large-take.wav", 44100, 1, 0.45);   // 40 kB

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder)> prepare;     // the earlier files
        std::function<juce::String (const juce::File& folder)> act; // the failing write: its message
        juce::String expected;
    };

    const auto full = [] (const char8_t* message) { return fr (message) + diskFullCause(); };

    const auto previousProject = [] (size_t bytes)
    {
        return [bytes] (const juce::File& folder)
        {
            juce::String error;
            ASSERT_TRUE (projectOfDocumentSize (bytes).saveToFile (folder.getChildFile ("song.zendrel"), error, false));
        };
    };

    const auto save = [] (size_t bytes, const char* fileName, bool keepBackup)
    {
        return [=] (const juce::File& folder)
        {
            juce::String error;
            EXPECT_FALSE (projectOfDocumentSize (bytes).saveToFile (folder.getChildFile (fileName), error, keepBackup));
            return error;
        };
    };

    const auto gather = [] (const juce::File& take)
    {
        return [take] (const juce::File& folder)
        {
            auto model = zendrelfuzz::referenceProject();
            model.tracks[0].clips[0].source = take;
            const auto before = model;
            juce::String error;
            EXPECT_FALSE (model.copyMediaIntoProjectFolder (folder.getChildFile ("song.zendrel"), error, nullptr));
            EXPECT_EQ (differenceBetween (model, before), "") << "the model still points at the source";
            return error;
        };
    };

    const auto convert = [] (const juce::File& take)
    {
        return [take] (const juce::File& folder)
        {
            auto model = zendrelfuzz::referenceProject();
            model.tracks[0].clips[0].source = take;
            const auto before = model;
            juce::String error;
            EXPECT_FALSE (model.convertMediaToSampleRate (96000.0, folder.getChildFile ("Converted"), error));
            EXPECT_EQ (differenceBetween (model, before), "");
            return error;
        };
    };

    const Case cases[] {
        { "document below the buffer", previousProject (1000), save (14000, "song.zendrel", false),
          full (u8"Impossible d'écrire le fichier temporaire.") },
        { "document above the buffer", previousProject (1000), save (40000, "song.zendrel", false),
          full (u8"Impossible d'écrire le fichier temporaire.") },
        { "recovery file", [] (const juce::File& folder)
          {
              juce::String error;
              ASSERT_TRUE (projectOfDocumentSize (1000).saveToFile (folder.getChildFile ("recuperation.zendrel"), error, false));
          },
          save (14000, "recuperation.zendrel", false), full (u8"Impossible d'écrire le fichier temporaire.") },
        { "backup below the buffer", previousProject (14000), save (1000, "song.zendrel", true),
          full (u8"Impossible de préserver la version précédente dans Backups.") },
        { "backup above the buffer", previousProject (40000), save (1000, "song.zendrel", true),
          full (u8"Impossible de préserver la version précédente dans Backups.") },
        { "document after its backup", previousProject (1000), save (40000, "song.zendrel", true),
          full (u8"Impossible d'écrire le fichier temporaire.") },
        { "gathered medium below the buffer", previousProject (1000), gather (smallTake),
          full (u8"Impossible de copier le média : small-take.wav") },
        { "gathered medium above the buffer", previousProject (1000), gather (largeTake),
          full (u8"Impossible de copier le média : large-take.wav") },
        { "converted medium", previousProject (1000), convert (smallTake),
          fr (u8"L’écriture de la copie convertie a échoué.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmallFileSystem small ("256k");

        if (! small.mounted)
            GTEST_SKIP() << "cannot mount a small tmpfs here";

        c.prepare (small.folder);
        small.folder.getChildFile ("Media").createDirectory();
        small.folder.getChildFile ("Converted").createDirectory();
        const auto filler = fillLeaving (small.folder, room);
        ASSERT_NE (filler, juce::File());
        const auto before = snapshot (small.folder, filler);

        EXPECT_EQ (c.act (small.folder), c.expected);
        EXPECT_TRUE (snapshot (small.folder, filler) == before) << "an earlier file changed or a partial one stayed";
    }
}

// A save killed inside its writing leaves the project whole and nothing that looks like it; the
// next save removes what it left.
TEST (InterruptedSave, LeavesNothingThatLooksLikeAProjectAndTheNextSaveCleansUp)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    const auto model = projectOfDocumentSize (3'000'000);
    juce::String error;
    ASSERT_TRUE (model.saveToFile (file, error, false)) << error;

    const auto leftovers = [&]
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (scratch.folder, false, "*", juce::File::findFiles))
            if (entry.getFile() != file)
                names.add (entry.getFile().getFileName());
        return names;
    };

    ASSERT_TRUE (killSaveInsideWrite (file, file, false, "/.song.zendrel.")) << "the save never wrote its document";

    const auto stray = leftovers();
    ASSERT_EQ (stray.size(), 1);
    EXPECT_TRUE (stray[0].startsWith (".")) << stray[0];
    EXPECT_TRUE (stray[0].endsWith (".tmp")) << stray[0];

    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << "the project survived: " << error;

    // A stale file of another project stays.
    const auto otherProjects = writeText (scratch / ".other.zendrel.0123456789abcdef.tmp", "not ours");

    ASSERT_TRUE (model.saveToFile (file, error, false)) << error;
    EXPECT_EQ (leftovers(), juce::StringArray { otherProjects.getFileName() });
}

// The backup copy is written like the document: killed while it is written, it leaves nothing in
// Backups that stands for a backup, and the next save's backup removes what it left.
TEST (InterruptedSave, BackupKilledMidWriteLeavesOnlyWholeBackups)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    const auto backups = scratch / "Backups";
    const auto model = projectOfDocumentSize (3'000'000);
    juce::String error;
    ASSERT_TRUE (model.saveToFile (file, error, false)) << error;

    ASSERT_TRUE (killSaveInsideWrite (file, file, true, "/Backups/")) << "the save never wrote its backup";

    EXPECT_EQ (visibleFilesIn (backups).joinIntoString (", "), "") << "a partial backup stands among the backups";
    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << "the project survived: " << error;

    // Another project's leftover in the shared folder stays.
    const auto otherProjects = writeText (backups.getChildFile (".other-20240101-120000.zendrel.0123456789abcdef.tmp"), "not ours");

    ASSERT_TRUE (model.saveToFile (file, error, true)) << error;
    const auto kept = backups.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (kept.size(), 2) << "one whole backup beside the other project's leftover";

    for (const auto& backup : kept)
    {
        if (backup == otherProjects)
            continue;

        EXPECT_FALSE (backup.getFileName().startsWithChar ('.')) << backup.getFileName();
        EXPECT_TRUE (loaded.loadFromFile (backup, error)) << backup.getFileName() << ": " << error;
    }
}

// Only the save's own leftovers go: files that merely look alike may be the user's.
TEST (InterruptedSave, CleanUpRemovesNothingButItsOwnTemporaryFiles)
{
    ScratchFolder scratch;
    const auto file = scratch / "song.zendrel";
    const struct { const char* name; bool removed; } cases[] {
        { ".song.zendrel.0123456789abcdef.tmp", true },
        { ".song.zendrel.0123456789ABCDEF.tmp", false },
        { ".song.zendrel.0123.tmp", false },
        { ".song.zendrel.0123456789abcdef0.tmp", false },
        { "song.zendrel.0123456789abcdef.tmp", false },
        { ".song.zendrel.0123456789abcdef.tmp.zendrel", false },
        { "song_temp1a2b3c4d.zendrel", false },
        { ".song2.zendrel.0123456789abcdef.tmp", false },
    };

    for (const auto& c : cases)
        writeText (scratch / c.name, "someone's");

    juce::String error;
    ASSERT_TRUE (zendrelfuzz::referenceProject().saveToFile (file, error, false)) << error;

    for (const auto& c : cases)
        EXPECT_EQ ((scratch / c.name).existsAsFile(), ! c.removed) << c.name;
}

// A file made read-only is not replaced, and the message says why.
TEST (ReadOnlyTarget, IsRefusedAndLeftUntouched)
{
    for (bool keepBackup : { false, true })
    {
        SCOPED_TRACE (keepBackup);
        ScratchFolder scratch;
        const auto file = writeText (scratch / "song.zendrel", "previous version");
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);

        juce::String error;
        EXPECT_FALSE (zendrelfuzz::referenceProject().saveToFile (file, error, keepBackup));
        EXPECT_EQ (error, fr (u8"Le fichier « song.zendrel » est en lecture seule : il n’a pas été remplacé. "
                              u8"Rendez-le modifiable ou enregistrez sous un autre nom."));
        EXPECT_EQ (file.loadFileAsString(), "previous version");
        EXPECT_FALSE ((scratch / "Backups").exists());

        struct stat info {};
        ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0444u);
        EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST (ReplacedFile, KeepsItsPermissions)
{
    ScratchFolder scratch;
    const auto file = writeText (scratch / "song.zendrel", "previous version");
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0600), 0);

    juce::String error;
    ASSERT_TRUE (zendrelfuzz::referenceProject().saveToFile (file, error, true)) << error;

    struct stat info {};
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0600u);
}

// The helper exports call: a writer that owns its stream (as an audio writer does) and seeks back
// to patch a header still gets its file checked, and a failing writer leaves nothing behind.
TEST (ReplaceFileCompletely, ChecksWritersThatSeekAndCleansUpAfterFailures)
{
    ScratchFolder scratch;
    const auto target = writeText (scratch / "export.bin", "previous");

    EXPECT_EQ (replaceFileCompletely (target, [] (CheckedFileOutput& out)
    {
        auto stream = out.createStream();
        return stream->writeText ("0000body", false, false, nullptr) && stream->setPosition (0)
            && stream->writeText ("head", false, false, nullptr);
    }), FileReplacement::replaced);
    EXPECT_EQ (target.loadFileAsString(), "headbody");

    EXPECT_EQ (replaceFileCompletely (target, [] (CheckedFileOutput& out) { return out.write ("partial", 7) && false; }),
               FileReplacement::cannotWrite);
    EXPECT_EQ (target.loadFileAsString(), "headbody");
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace
