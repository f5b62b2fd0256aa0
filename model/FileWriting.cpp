/*
 * Writes, replaces and copies files over POSIX calls so that success means the bytes were synced
 * and the size on disk matches. CheckedFileOutput gathers bytes in one buffer shared by write(),
 * setPosition() and its streams, keeps the first error, and ends through finish(), which keeps a
 * good file, or abandon(), which deletes it. replaceFileCompletely() lets a callback fill a
 * randomly named sibling, finishes it, renames it over the target, then syncs the folder and
 * sweeps leftovers. copyFileCompletely() writes directly under the target's name instead.
 * withWriteFailureCause() turns an errno into advice for the user.
 */
#include "model/FileWriting.h"
#include "model/FrenchText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pedagogical
{
namespace
{
constexpr size_t bufferBytes = 65536;

// write() may take fewer bytes than asked (a full disk takes what fits); the rest is retried,
// and a retry that still cannot write is the failure. Answers 0, or the system's answer.
int writeAll (int descriptor, const char* data, size_t numBytes)
{
    // With 65536 bytes asked and 40000 taken, the next turn asks for the remaining 25536; on a
    // full disk that call then gives the error.
    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, data, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        // No progress and no errno: EIO stands in, as retrying could go on for ever.
        if (written == 0)
            return EIO;

        data += written;
        numBytes -= (size_t) written;
    }

    return 0;
}

// ".song.zendrel.<16 hex digits>.tmp" beside "song.zendrel".
juce::String temporaryPrefixFor (const juce::File& target)
{
    return "." + target.getFileName() + ".";
}

constexpr int temporaryDigits = 16;

juce::File temporarySiblingFor (const juce::File& target)
{
    auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    // toHexString drops leading zeros; padding to a fixed width keeps the name recognisable to
    // targetNameOfTemporary().
    digits = digits.paddedLeft ('0', temporaryDigits).getLastCharacters (temporaryDigits);
    return target.getSiblingFile (temporaryPrefixFor (target) + digits + ".tmp");
}

// The name of the file a temporary file of ours stood for (".x.<16 hex digits>.tmp" gives "x"),
// or nothing when the name is not one of ours.
juce::String targetNameOfTemporary (const juce::String& name)
{
    const int tail = 1 + temporaryDigits + 4;   // ".<digits>.tmp"

    // For ".song.zendrel.0123456789abcdef.tmp", 34 characters, the tail is 21, so a dot is
    // expected at index 13, the digits run from 14 to 29 and the result is characters 1 to 12. The
    // minimum length of 23 leaves at least one character for the target's name.
    if (! name.startsWithChar ('.') || ! name.endsWith (".tmp") || name.length() < 2 + tail
        || name[name.length() - tail] != '.')
        return {};

    const auto digits = name.substring (name.length() - tail + 1, name.length() - 4);

    if (! digits.containsOnly ("0123456789abcdef"))
        return {};

    return name.substring (1, name.length() - tail);
}

// The permission bits of an existing regular file, or -1.
int existingFileMode (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return -1;

    return (int) (info.st_mode & 07777);
}

// True when file is a regular file of exactly numBytes on disk.
bool fileHasSizeOnDisk (const juce::File& file, juce::int64 numBytes)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
        && (juce::int64) info.st_size == numBytes;
}

// Makes a rename durable: the directory entry reaches the disk too.
void syncFolder (const juce::File& folder)
{
    // Failure here is not reported: the rename has already happened, and only its durability
    // depends on this sync.
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::fsync (descriptor);
        ::close (descriptor);
    }
}
} // namespace

class CheckedFileOutput::Stream final : public juce::OutputStream
{
public:
    explicit Stream (CheckedFileOutput& o) : owner (o) {}

    // Does nothing: buffered bytes go out when the buffer fills, on a seek or in finish(), so a
    // writer that flushes often costs no extra system calls.
    void flush() override                                   {}
    bool setPosition (juce::int64 newPosition) override     { return owner.setPosition (newPosition); }
    juce::int64 getPosition() override                      { return owner.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return owner.write (data, numBytes); }

private:
    CheckedFileOutput& owner;
};

CheckedFileOutput::CheckedFileOutput (const juce::File& f, bool exclusive)
    : file (f)
{
    const auto flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);

    do
        descriptor = ::open (file.getFullPathName().toRawUTF8(), flags, 0644);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor >= 0)
        buffer.resize (bufferBytes);
    else
        systemError = errno;
}

// Marks the output as failed for good, so later write() and setPosition() calls are refused. Only
// the first errno is kept, because later ones may be mere consequences.
void CheckedFileOutput::fail (int error)
{
    failed = true;

    if (systemError == 0)
        systemError = error;
}

CheckedFileOutput::~CheckedFileOutput()
{
    if (! finished)
        abandon();
}

juce::OutputStream& CheckedFileOutput::stream()
{
    if (ownStream == nullptr)
        ownStream = std::make_unique<Stream> (*this);

    return *ownStream;
}

std::unique_ptr<juce::OutputStream> CheckedFileOutput::createStream()
{
    // Each call gives a new Stream, but all share this object's position and buffer; deleting one
    // neither flushes nor closes the file.
    return std::make_unique<Stream> (*this);
}

bool CheckedFileOutput::write (const void* data, size_t numBytes)
{
    if (failed || finished || descriptor < 0)
        return false;

    // 60000 bytes buffered plus 10000 new exceed 65536: the buffer is written out and the 10000
    // are then stored in it. A block of 100000 would not fit even then, so it goes straight to the
    // descriptor; flushing first keeps the bytes in order.
    if (bytesInBuffer + numBytes > buffer.size())
    {
        if (! flushBuffer())
            return false;

        if (numBytes > buffer.size())
        {
            if (const auto error = writeAll (descriptor, static_cast<const char*> (data), numBytes); error != 0)
            {
                fail (error);
                return false;
            }

            position += (juce::int64) numBytes;
            furthest = std::max (furthest, position);
            return true;
        }
    }

    std::memcpy (buffer.data() + bytesInBuffer, data, numBytes);
    bytesInBuffer += numBytes;
    position += (juce::int64) numBytes;
    // Seeking back does not lower furthest: after 1000 bytes, a return to 0 and a rewritten
    // 44-byte header, position is 44 and furthest still 1000.
    furthest = std::max (furthest, position);
    return true;
}

bool CheckedFileOutput::setPosition (juce::int64 newPosition)
{
    if (failed || finished || descriptor < 0 || newPosition < 0)
        return false;

    if (newPosition == position)
        return true;

    // Buffered bytes belong at the old offset, so they must go out before lseek moves it.
    if (! flushBuffer())
        return false;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
    {
        fail (errno);
        return false;
    }

    position = newPosition;
    return true;
}

bool CheckedFileOutput::flushBuffer()
{
    if (bytesInBuffer == 0)
        return true;

    const auto error = writeAll (descriptor, buffer.data(), bytesInBuffer);
    bytesInBuffer = 0;

    if (error != 0)
        fail (error);

    return error == 0;
}

void CheckedFileOutput::close()
{
    if (descriptor >= 0)
    {
        // A failed close can mean a failed write-back (network file systems): it fails the file.
        if (::close (descriptor) != 0)
            fail (errno);

        descriptor = -1;
    }
}

// The order matters: the buffer is written, fsync reports delayed write errors, and only then is
// the size compared, while the descriptor is still open. A size mismatch alone leaves the system
// error at 0.
bool CheckedFileOutput::finish()
{
    if (finished)
        return false;

    bool ok = descriptor >= 0 && ! failed && flushBuffer();

    if (ok && ::fsync (descriptor) != 0)
    {
        fail (errno);
        ok = false;
    }

    if (ok)
    {
        struct stat info {};
        ok = ::fstat (descriptor, &info) == 0 && (juce::int64) info.st_size == furthest;
    }

    close();
    // close() may have failed the file too, so the flag is read again.
    ok = ok && ! failed;

    if (! ok)
        file.deleteFile();

    finished = true;
    return ok;
}

void CheckedFileOutput::abandon()
{
    const bool wasOpen = descriptor >= 0;
    close();

    // A file that was never opened here is left alone: after a refused exclusive open it belongs
    // to someone else.
    if (wasOpen)
        file.deleteFile();

    finished = true;
}

bool isReadOnlyFile (const juce::File& file)
{
    const auto mode = existingFileMode (file);
    return mode >= 0 && (mode & 0222) == 0;
}

FileReplacement replaceFileCompletely (const juce::File& target, const std::function<bool (CheckedFileOutput&)>& write,
                                       int* systemError)
{
    int unused = 0;
    auto& error = systemError != nullptr ? *systemError : unused;
    error = 0;
    const auto previousMode = existingFileMode (target);

    // rename() needs write permission on the folder, not on the target, so a read-only target has
    // to be refused here; error stays 0.
    if (previousMode >= 0 && (previousMode & 0222) == 0)
        return FileReplacement::cannotWrite;

    std::unique_ptr<CheckedFileOutput> out;

    // Each attempt draws a new random name, so a clash with an existing file is cleared by trying
    // again; after eight failed opens the last errno is reported.
    for (int attempt = 0; attempt < 8 && (out == nullptr || ! out->openedOk()); ++attempt)
        out = std::make_unique<CheckedFileOutput> (temporarySiblingFor (target), true);

    if (! out->openedOk() || ! write (*out))
    {
        error = out->getSystemError();
        return FileReplacement::cannotWrite;   // out deletes what it wrote
    }

    const auto temporary = out->getFile();

    if (! out->finish())
    {
        error = out->getSystemError();
        return FileReplacement::cannotWrite;
    }

    // Done before the rename, so that the new file already carries the old mode, such as 0600,
    // when it appears under the target's name.
    if (previousMode >= 0)
        ::chmod (temporary.getFullPathName().toRawUTF8(), (mode_t) previousMode);

    // rename() replaces the target in one step: at every moment it is either the old file or the
    // new one (juce::File::moveFileTo deletes the target first).
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = errno;
        temporary.deleteFile();
        return FileReplacement::cannotReplace;
    }

    syncFolder (target.getParentDirectory());
    removeStaleTemporaryFiles (target.getParentDirectory(), [&target] (const juce::String& name)
    {
        return name == target.getFileName();
    });
    return FileReplacement::replaced;
}

void removeStaleTemporaryFiles (const juce::File& folder, const std::function<bool (const juce::String&)>& isTarget)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto targetName = targetNameOfTemporary (entry.getFile().getFileName());

        if (targetName.isNotEmpty() && isTarget (targetName))
            entry.getFile().deleteFile();
    }
}

bool copyFileInto (const juce::File& source, CheckedFileOutput& out)
{
    juce::FileInputStream in (source);

    if (in.failedToOpen())
        return false;

    // Taken before reading, to compare with the bytes copied at the end. out must be at position 0
    // on entry, since its absolute position serves as the count.
    const auto sourceSize = in.getTotalLength();
    juce::HeapBlock<char> chunk (bufferBytes);

    for (;;)
    {
        const auto count = in.read (chunk.get(), (int) bufferBytes);

        if (count < 0 || ! in.getStatus().wasOk())
            return false;

        if (count == 0)
            break;

        if (! out.write (chunk.get(), (size_t) count))
            return false;
    }

    // A source that changed size while being read gives no faithful copy.
    return in.isExhausted() && out.getPosition() == sourceSize;
}

bool copyFileCompletely (const juce::File& source, const juce::File& target, int* systemError)
{
    int unused = 0;
    auto& error = systemError != nullptr ? *systemError : unused;
    error = 0;

    // Checked before the removal below, so a missing source leaves target in place and error at 0.
    if (! source.existsAsFile())
        return false;

    if (::remove (target.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
    {
        error = errno;
        return false;
    }

    CheckedFileOutput out (target, true);

    if (! out.openedOk() || ! copyFileInto (source, out))
    {
        error = out.getSystemError();
        return false;   // out deletes its file
    }

    const auto size = out.getPosition();

    if (out.finish() && fileHasSizeOnDisk (target, size))
        return true;

    // After finish() the destructor no longer deletes, so a copy whose size on disk is wrong is
    // removed here.
    error = out.getSystemError();
    target.deleteFile();
    return false;
}

bool createFolder (const juce::File& folder, int* systemError)
{
    int unused = 0;
    auto& error = systemError != nullptr ? *systemError : unused;
    error = 0;

    if (folder.isDirectory())
        return true;

    const auto path = folder.getFullPathName().toStdString();

    if (::mkdir (path.c_str(), 0777) == 0)
        return true;

    auto answer = errno;

    // A missing parent is made first; the answer about the folder itself is the one kept.
    if (answer == ENOENT && folder.getParentDirectory() != folder)
    {
        // For a/b/c with only a present, mkdir gives ENOENT, the recursive call makes a/b, and the
        // second mkdir makes c. The root is its own parent, which ends the recursion.
        if (! createFolder (folder.getParentDirectory(), &error))
            return false;

        if (::mkdir (path.c_str(), 0777) == 0)
            return true;

        answer = errno;
    }

    // Something else may have created the folder since the first check; a plain file of that name
    // keeps EEXIST as the error.
    if (answer == EEXIST && folder.isDirectory())
        return true;

    error = answer;
    return false;
}

juce::String withWriteFailureCause (const juce::String& message, int systemError)
{
    const char8_t* cause = nullptr;

    switch (systemError)
    {
        case ENOSPC:
        case EDQUOT:
            cause = u8"Le disque est plein : libérez de l’espace puis enregistrez à nouveau, ou choisissez « Enregistrer sous… » "
                    u8"pour enregistrer le projet sur un autre disque.";
            break;
        case EROFS:
            cause = u8"Ce dossier se trouve sur un disque en lecture seule : rien ne peut y être écrit. Choisissez « Enregistrer sous… » "
                    u8"pour enregistrer le projet dans un autre dossier.";
            break;
        case EACCES:
        case EPERM:
            cause = u8"Vous n’avez pas le droit d’écrire dans ce dossier. Choisissez « Enregistrer sous… » pour enregistrer le projet "
                    u8"dans un dossier à vous.";
            break;
        default:
            break;
    }

    return cause != nullptr ? message + "\n\n" + frenchText (cause) : message;
}

} // namespace pedagogical
