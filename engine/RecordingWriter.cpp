#include "RecordingWriter.h"

namespace engine
{

void RecordingThumbnailManager::setFactory (Factory f)
{
    const juce::ScopedLock sl (lock);
    factory = std::move (f);
}

std::shared_ptr<RecordingListener> RecordingThumbnailManager::getThumbnailFor (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);
    auto i = byPath.find (file.getFullPathName());
    return i != byPath.end() ? i->second : nullptr;
}

std::shared_ptr<RecordingListener> RecordingThumbnailManager::createFor (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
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
    if (! (sampleRate > 0.0) || numChannels < 1 || ! file.getParentDirectory().createDirectory())
        return {};

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                          bitDepth, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return {};
    }
    stream.release(); // owned by the writer now

    return std::unique_ptr<RecordingWriter> (new RecordingWriter (file, sampleRate, numChannels, std::move (writer), std::move (listener)));
}

RecordingWriter::RecordingWriter (const juce::File& f, double rate, int channels, std::unique_ptr<juce::AudioFormatWriter> w,
                                  std::shared_ptr<RecordingListener> l)
    : file (f), sampleRate (rate), numChannels (channels), writer (std::move (w)), listener (std::move (l)),
      fifo ((int) (rate * fifoSeconds))
{
    ring.setSize (numChannels, fifo.getTotalSize());
    block.setSize (numChannels, 4096);
    if (listener != nullptr)
        listener->recordingStarted (file, sampleRate, numChannels);
}

RecordingWriter::~RecordingWriter()
{
    writer.reset();
}

void RecordingWriter::push (const float* const* channels, int numSourceChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    if (numSamples <= 0 || numSourceChannels <= 0)
        return;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    if (size1 + size2 < numSamples)
    {
        dropped.fetch_add (numSamples);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* src = channels[juce::jmin (ch, numSourceChannels - 1)] + start;
        if (size1 > 0)
            ring.copyFrom (ch, start1, src, size1);
        if (size2 > 0)
            ring.copyFrom (ch, start2, src + size1, size2);
    }
    fifo.finishedWrite (size1 + size2);
    pushed.fetch_add (numSamples);
}

void RecordingWriter::finish()
{
    finishing.store (true);
}

int RecordingWriter::drain()
{
    int total = 0;
    for (;;)
    {
        const int n = juce::jmin (fifo.getNumReady(), block.getNumSamples());
        if (n <= 0)
            return total;

        int start1, size1, start2, size2;
        fifo.prepareToRead (n, start1, size1, start2, size2);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (size1 > 0)
                block.copyFrom (ch, 0, ring, ch, start1, size1);
            if (size2 > 0)
                block.copyFrom (ch, size1, ring, ch, start2, size2);
        }
        fifo.finishedRead (size1 + size2);

        const auto startSample = written.load();
        writer->writeFromAudioSampleBuffer (block, 0, n);
        written.fetch_add (n);
        total += n;

        if (listener != nullptr)
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, n);
            listener->recordingBlockWritten (file, startSample, view);
        }
    }
}

int RecordingWriter::useTimeSlice()
{
    if (complete.load())
        return -1;

    // Read the flag first: everything pushed before finish() is then drained below.
    const bool last = finishing.load();
    const bool wrote = drain() > 0;

    if (last)
    {
        writer.reset(); // completes the header and closes the file
        if (listener != nullptr)
            listener->recordingFinished (file, written.load());
        complete.store (true);
        if (onComplete)
            onComplete();
        return -1;
    }
    return wrote ? 1 : 10;
}

} // namespace engine
