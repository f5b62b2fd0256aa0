/*
 * Moves one recording from the audio thread into a WAV file. push() copies samples into a ring;
 * the writer thread's useTimeSlice() calls drain(), which takes them out in blocks and passes them
 * through writeBlock() to the file and the listener. A block that does not fit is counted as a
 * gap, and the writer thread puts silence of that length into the file. The two threads share the
 * sample ring, a small queue of gaps and a few atomics, without a lock. finish() must follow the
 * last push, since it lets the writer close the file. A separate map holds the listeners by file
 * path.
 */
#include "RecordingWriter.h"

namespace engine
{

void RecordingThumbnailManager::setFactory (Factory f)
{
    const juce::ScopedLock sl (lock);
    factory = std::move (f);
}

// Null when nothing is registered for the path. The caller shares ownership, so the listener stays
// alive if release() runs meanwhile.
std::shared_ptr<RecordingListener> RecordingThumbnailManager::getThumbnailFor (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);
    auto i = byPath.find (file.getFullPathName());
    return i != byPath.end() ? i->second : nullptr;
}

std::shared_ptr<RecordingListener> RecordingThumbnailManager::createFor (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    // The factory runs with the lock held. It may call back into this object on the same thread,
    // as the lock is re-entrant, but must not wait for another thread that needs it.
    auto listener = factory ? factory (file) : nullptr;
    if (listener != nullptr)
        byPath[file.getFullPathName()] = listener;
    return listener;
}

void RecordingThumbnailManager::release (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    byPath.erase (file.getFullPathName());
}

//==============================================================================
std::unique_ptr<RecordingWriter> RecordingWriter::create (const juce::File& file, double sampleRate, int numChannels,
                                                          int bitDepth, std::shared_ptr<RecordingListener> listener)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (! (sampleRate > 0.0) || numChannels < 1 || ! file.getParentDirectory().createDirectory())
        return {};

    // A juce::FileOutputStream opens an existing file at its end, so an old take would otherwise
    // stay in front of the new one.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return {};

    auto result = create (std::move (stream), file, sampleRate, numChannels, bitDepth, std::move (listener));
    // The stream went into the call above and is closed by now, so the empty file can be deleted.
    if (result == nullptr)
        file.deleteFile();
    return result;
}

std::unique_ptr<RecordingWriter> RecordingWriter::create (std::unique_ptr<juce::OutputStream> stream, const juce::File& file,
                                                          double sampleRate, int numChannels, int bitDepth,
                                                          std::shared_ptr<RecordingListener> listener)
{
    if (stream == nullptr || ! (sampleRate > 0.0) || numChannels < 1)
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                          bitDepth, {}, 0));
    // Null for a format WAV cannot hold, such as an unsupported bit depth. The stream still
    // belongs to the unique_ptr then and is closed on return.
    if (writer == nullptr)
        return {};
    stream.release(); // owned by the writer now

    return std::unique_ptr<RecordingWriter> (new RecordingWriter (file, sampleRate, numChannels, std::move (writer), std::move (listener)));
}

RecordingWriter::RecordingWriter (const juce::File& f, double rate, int channels, std::unique_ptr<juce::AudioFormatWriter> w,
                                  std::shared_ptr<RecordingListener> l)
    : file (f), sampleRate (rate), numChannels (channels), writer (std::move (w)), listener (std::move (l)),
      fifo ((int) (rate * fifoSeconds))
{
    // At 48000 Hz the ring has 384000 places, of which juce::AbstractFifo fills at most 383999: it
    // keeps one free to tell full from empty.
    ring.setSize (numChannels, fifo.getTotalSize());
    block.setSize (numChannels, 4096);
    silence.setSize (numChannels, 4096);
    ring.clear();
    block.clear();
    silence.clear();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        ringChannels.push_back (ring.getWritePointer (ch));
        blockChannels.push_back (block.getWritePointer (ch));
        silenceChannels.push_back (silence.getWritePointer (ch));
    }
    // Runs on the thread that creates the recording, before a block can reach the listener.
    if (listener != nullptr)
        listener->recordingStarted (file, sampleRate, numChannels);
}

RecordingWriter::~RecordingWriter()
{
    writer.reset();
}

// Lengths add up until a push fits again: two lost blocks of 512 become a single gap of 1024.
// trailingGap repeats the sum where the writer thread can read it, in case no further push fits.
void RecordingWriter::loseSamples (int numSamples) noexcept ZENDREL_NONBLOCKING
{
    unqueuedGap += numSamples;
    lost.fetch_add (numSamples);
    trailingGap.store (unqueuedGap);
}

bool RecordingWriter::queueGap (juce::int64 at, juce::int64 length) noexcept ZENDREL_NONBLOCKING
{
    int start1, size1, start2, size2;
    gapFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;
    // A single entry may lie in either part of the split range. It is filled in before
    // finishedWrite() makes it visible to the reader.
    gaps[(size_t) (size1 > 0 ? start1 : start2)] = { at, length };
    gapFifo.finishedWrite (1);
    return true;
}

void RecordingWriter::push (const float* const* channels, int numSourceChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    if (numSamples <= 0 || numSourceChannels <= 0)
        return;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    // A block goes in whole or not at all, so a loss has one position and one length. Nothing has
    // been published yet, so returning here leaves the ring as it was.
    if (size1 + size2 < numSamples)
        return loseSamples (numSamples);

    // The silence standing for what was lost goes in before these samples (published first,
    // so the writer knows of it before it sees them).
    if (unqueuedGap > 0)
    {
        // With the gap queue full these samples are given up although the ring has room; without
        // their gap they would land too early in the file.
        if (! queueGap (streamPushed, unqueuedGap))
            return loseSamples (numSamples);
        unqueuedGap = 0;
        // The gap travels in the queue from here on; left in trailingGap it would be written a
        // second time at the end.
        trailingGap.store (0);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Missing source channels repeat the last one: a mono source recorded in stereo gives
        // channel 0 to both sides.
        const float* src = channels[juce::jmin (ch, numSourceChannels - 1)] + start;
        if (size1 > 0)
            juce::FloatVectorOperations::copy (ringChannels[(size_t) ch] + start1, src, size1);
        if (size2 > 0)
            juce::FloatVectorOperations::copy (ringChannels[(size_t) ch] + start2, src + size1, size2);
    }
    fifo.finishedWrite (size1 + size2);
    // Counts samples that entered the ring, not lost ones; gap positions refer to this count.
    streamPushed += numSamples;
    pushed.fetch_add (numSamples);
}

void RecordingWriter::finish()
{
    finishing.store (true);
}

void RecordingWriter::writeBlock (float* const* channels, int numSamples)
{
    // After a failed write (a full disk) the rest is drained and dropped: the file keeps what
    // it holds and its header says so.
    if (writeFailed.load())
        return;
    if (! writer->writeFromFloatArrays (channels, numChannels, numSamples))
    {
        writeFailed.store (true);
        return;
    }

    // Counts silence as well, so the listener gets positions in the file.
    const auto startSample = written.load();
    written.fetch_add (numSamples);
    if (listener != nullptr)
    {
        const juce::AudioBuffer<float> view (channels, numChannels, numSamples);
        listener->recordingBlockWritten (file, startSample, view);
    }
}

void RecordingWriter::writeSilence (juce::int64 numSamples)
{
    // A gap of 10000 goes out as 4096, 4096 and 1808 samples; zero writes nothing.
    while (numSamples > 0)
    {
        const auto n = (int) juce::jmin ((juce::int64) silence.getNumSamples(), numSamples);
        writeBlock (silenceChannels.data(), n);
        numSamples -= n;
    }
}

// Returns how many pushed samples were taken out, silence not counted. With 3000 samples ready and
// a gap of 512 at 1000, it writes 1000 samples, 512 of silence, then the other 2000.
int RecordingWriter::drain()
{
    int total = 0;
    for (;;)
    {
        juce::int64 nextGapAt = -1;
        {
            int start1, size1, start2, size2;
            gapFifo.prepareToRead (1, start1, size1, start2, size2);
            if (size1 + size2 > 0)
            {
                const auto gap = gaps[(size_t) (size1 > 0 ? start1 : start2)];
                if (gap.at <= streamRead)
                {
                    writeSilence (gap.length);
                    gapFifo.finishedRead (1);
                    continue;
                }
                nextGapAt = gap.at;
            }
        }

        int n = juce::jmin (fifo.getNumReady(), block.getNumSamples());
        if (nextGapAt >= 0)
            n = (int) juce::jmin ((juce::int64) n, nextGapAt - streamRead);
        if (n <= 0)
            return total;

        int start1, size1, start2, size2;
        fifo.prepareToRead (n, start1, size1, start2, size2);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (size1 > 0)
                juce::FloatVectorOperations::copy (blockChannels[(size_t) ch], ringChannels[(size_t) ch] + start1, size1);
            if (size2 > 0)
                juce::FloatVectorOperations::copy (blockChannels[(size_t) ch] + size1, ringChannels[(size_t) ch] + start2, size2);
        }
        // The samples are copied out by now, so the audio thread gets the room back before the
        // slow file write.
        fifo.finishedRead (size1 + size2);
        streamRead += n;

        writeBlock (blockChannels.data(), n);
        total += n;
    }
}

void RecordingWriter::updateHeaderWhenDue()
{
    const auto now = juce::Time::getMillisecondCounter();
    // The first samples bring an update at once. The unsigned subtraction stays right when the
    // millisecond counter wraps round.
    if (writeFailed.load() || written.load() == samplesInHeader || (samplesInHeader > 0 && now - lastHeaderUpdate < headerUpdateMs))
        return;
    // Writes the header for what the file holds, then goes back to the end of the data.
    writer->flush();
    samplesInHeader = written.load();
    lastHeaderUpdate = now;
}

int RecordingWriter::useTimeSlice()
{
    // The writer is gone after completion, so a further call must not go on.
    if (complete.load())
        return -1;

    // Read the flag first: everything pushed before finish() is then drained below.
    const bool last = finishing.load();
    const bool wrote = drain() > 0;

    if (last)
    {
        // Lost after the last push that fitted: the take still ends where it was stopped.
        writeSilence (trailingGap.load());
        writer.reset(); // completes the header and closes the file
        // Comes after the file is closed, so the listener can open the finished file.
        if (listener != nullptr)
            listener->recordingFinished (file, written.load());
        complete.store (true);
        // Runs with isComplete() already true. The callback is read without a lock, so it has to
        // be set before finish().
        if (onComplete)
            onComplete();
        return -1;
    }
    updateHeaderWhenDue();
    return wrote ? 1 : 10;
}

} // namespace engine
