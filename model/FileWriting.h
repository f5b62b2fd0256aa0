#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace pedagogical
{
/** A new file written through a stream that counts as written only when every byte is on disk.

    JUCE's FileOutputStream drops the result of the write made when its buffer is flushed, and a
    short write (a full disk, a file-size limit) leaves its status clean, so a truncated file looks
    complete. Here every write is retried until all its bytes went out, any failure sticks, and
    finish() syncs the file and compares its size on disk with the furthest byte written. A file
    that did not pass finish() is deleted when this object goes, so it never stays half written.

    Writers that take ownership of their stream (juce::AudioFormatWriter, which writes its header
    in its destructor) get one from createStream(); keep this object alive past the writer and
    call finish() after the writer is gone. */
class CheckedFileOutput
{
public:
    /** Creates or empties the file (mode 0644 for a new one); check openedOk(). With
        exclusive, an existing file is an error instead. */
    explicit CheckedFileOutput (const juce::File& file, bool exclusive = false);
    ~CheckedFileOutput();

    bool openedOk() const noexcept          { return descriptor >= 0; }
    const juce::File& getFile() const       { return file; }

    /** The stream to write through; it stays owned here. */
    juce::OutputStream& stream();

    /** A stream onto the same file for a writer that deletes its stream; it must not outlive this object. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Writes the rest out, syncs, checks the size on disk and closes. False (and the file
        deleted) when anything failed; call once. */
    bool finish();

    /** Gives up: closes and deletes the file. */
    void abandon();

    bool write (const void* data, size_t numBytes);
    bool setPosition (juce::int64 newPosition);
    juce::int64 getPosition() const noexcept   { return position; }

    /** The system's answer (errno) to the first call on the file that failed, or 0. */
    int getSystemError() const noexcept        { return systemError; }

private:
    class Stream;

    bool flushBuffer();
    void fail (int error);
    void close();

    juce::File file;
    int descriptor = -1;
    bool failed = false;
    bool finished = false;
    int systemError = 0;
    std::vector<char> buffer;
    size_t bytesInBuffer = 0;
    juce::int64 position = 0;    // where the next byte goes, buffered bytes included
    juce::int64 furthest = 0;    // the size the file must have once everything is out
    std::unique_ptr<Stream> ownStream;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileOutput)
};

/** True when file is a regular file without any write permission. */
bool isReadOnlyFile (const juce::File& file);

enum class FileReplacement { replaced, cannotWrite, cannotReplace };

/** Writes target through a temporary sibling that replaces it in one step, only once every byte
    is on disk; for documents, recovery files and exports alike. write() fills the temporary
    file (through out.stream(), out.write() or, for an audio writer, out.createStream()) and
    answers whether it succeeded (an audio writer is deleted before it returns, so that its
    header is written); replaceFileCompletely then finishes the file.

    The temporary file is hidden and ends in ".tmp" (".song.zendrel.<16 hex digits>.tmp"), so a
    write cut short by a crash leaves nothing that can be taken for the file itself; such
    leftovers of target are removed after the next successful replacement. A read-only target
    is refused (cannotWrite) and left untouched; the new file keeps the old one's permissions.
    On any failure target is unchanged and no temporary file remains, and systemError, when
    given, receives the system's answer to the call that failed (0 when none gave one). */
FileReplacement replaceFileCompletely (const juce::File& target, const std::function<bool (CheckedFileOutput&)>& write,
                                       int* systemError = nullptr);

// Removes the temporary files that writes into folder left when they were cut short, for the
// targets whose names isTarget accepts; other files, even similar ones, stay.
void removeStaleTemporaryFiles (const juce::File& folder, const std::function<bool (const juce::String& targetName)>& isTarget);

// Writes source's bytes into out; false when source cannot be read whole or changed size meanwhile.
bool copyFileInto (const juce::File& source, CheckedFileOutput& out);

// Copies source to target byte for byte and answers true only when every byte reached the disk
// and the copy has the source's size (juce::File::copyFileTo ignores write errors). On failure
// whatever was written under target is deleted, and systemError, when given, receives the
// system's answer to the writing call that failed (0 when the source was at fault).
bool copyFileCompletely (const juce::File& source, const juce::File& target, int* systemError = nullptr);

// Creates folder and any missing parent, as juce::File::createDirectory does, keeping the system's
// answer (errno) to the call that failed, which JUCE's call loses.
bool createFolder (const juce::File& folder, int* systemError = nullptr);

// A failed write's message with, when the system's answer names a cause the learner can act on (a
// full disk, a read-only file system, a folder they may not write), a paragraph that names it and
// says what to do.
juce::String withWriteFailureCause (const juce::String& message, int systemError);

} // namespace pedagogical
