/*
 * Copies or rewrites whole files through JUCE streams, checking the result of each read and write.
 * Both functions end in finish(), since bytes may still sit in the stream's buffer after the last
 * write().
 */
#include "model/FileCopy.h"

namespace pedagogical
{
namespace
{
bool finish (juce::FileOutputStream& out)
{
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

bool copyFileCompletely (const juce::File& source, const juce::File& target)
{
    const auto copied = [&]
    {
        juce::FileInputStream in (source);

        if (in.failedToOpen() || ! target.deleteFile())
            return false;

        juce::FileOutputStream out (target);

        if (out.failedToOpen())
            return false;

        juce::HeapBlock<char> buffer (65536);

        for (;;)
        {
            const auto count = in.read (buffer.get(), 65536);

            if (count < 0 || ! in.getStatus().wasOk())
                return false;

            if (count == 0)
                break;

            if (! out.write (buffer.get(), (size_t) count))
                return false;
        }

        return in.isExhausted() && finish (out) && out.getPosition() == source.getSize();
    }();

    // The lambda has returned, so both streams are closed before target is deleted.
    if (! copied)
        target.deleteFile();

    return copied;
}

bool writeFileCompletely (const juce::File& file, const void* data, size_t numBytes)
{
    juce::FileOutputStream out (file);

    // A FileOutputStream opens an existing file at its end, so it is moved to the start and
    // emptied first.
    if (out.failedToOpen() || ! out.setPosition (0) || ! out.truncate().wasOk())
        return false;

    return out.write (data, numBytes) && finish (out);
}
} // namespace pedagogical
