#pragma once

#include "Realtime.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace engine
{

// What the application registers to follow a recording as it is written (for example to feed
// its own juce::AudioThumbnail; the engine itself holds no GUI code). Blocks arrive on the
// writer thread.
class RecordingListener
{
public:
    virtual ~RecordingListener() = default;
    virtual void recordingStarted (const juce::File&, double sampleRate, int numChannels) { juce::ignoreUnused (sampleRate, numChannels); }
    virtual void recordingBlockWritten (const juce::File&, juce::int64 startSample, const juce::AudioBuffer<float>& block) = 0;
    virtual void recordingFinished (const juce::File&, juce::int64 totalSamples) { juce::ignoreUnused (totalSamples); }
};

// One listener per recording file, made when the recording starts by the factory the
// application installs; getThumbnailFor looks it up by file.
class RecordingThumbnailManager
{
public:
    using Factory = std::function<std::shared_ptr<RecordingListener> (const juce::File&)>;

    void setFactory (Factory);
    std::shared_ptr<RecordingListener> getThumbnailFor (const juce::File&) const;

    // Engine: a recording of this file starts / its listener is no longer needed.
    std::shared_ptr<RecordingListener> createFor (const juce::File&);
    void release (const juce::File&);

private:
    mutable juce::CriticalSection lock;
    Factory factory;
    std::map<juce::String, std::shared_ptr<RecordingListener>> byPath;
};

// What went wrong while a recording was written, if anything.
struct RecordingReport
{
    juce::File file;
    juce::int64 samplesLost = 0;   // did not reach the writer in time; silence stands in their place
    bool writeFailed = false;      // the file took no more (a full disk): it holds what was written
};

// Writes one recording. The audio thread pushes samples into a lock-free FIFO; the writer
// thread drains it into the file and hands each written block to the listener. What the FIFO
// cannot take while the writer is held up is lost, but its length is written as silence, so
// everything after it keeps its place on the timeline.
//
// The file stays a valid WAV file while it grows: its header is brought up to date with what was
// written at least every headerUpdateMs, so that a crash during the take leaves a file that
// holds everything up to the last update.
class RecordingWriter : public juce::TimeSliceClient
{
public:
    static constexpr double fifoSeconds = 8.0;
    static constexpr juce::uint32 headerUpdateMs = 500;

    // Null when the file cannot be created.
    static std::unique_ptr<RecordingWriter> create (const juce::File&, double sampleRate, int numChannels, int bitDepth,
                                                    std::shared_ptr<RecordingListener>);
    // The same into a stream the caller opened; the file names the recording.
    static std::unique_ptr<RecordingWriter> create (std::unique_ptr<juce::OutputStream>, const juce::File&, double sampleRate,
                                                    int numChannels, int bitDepth, std::shared_ptr<RecordingListener>);
    ~RecordingWriter() override;

    const juce::File& getFile() const noexcept { return file; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    // Audio thread.
    void push (const float* const* channels, int numSourceChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING;

    // After the last push: the writer thread drains, closes the file and calls onComplete.
    void finish();
    bool isComplete() const noexcept { return complete.load(); }
    juce::int64 getNumSamplesPushed() const noexcept { return pushed.load(); }
    // Samples in the file, silence for lost ones included.
    juce::int64 getNumSamplesWritten() const noexcept { return written.load(); }
    juce::int64 getNumSamplesLost() const noexcept { return lost.load(); }
    bool hasWriteFailed() const noexcept { return writeFailed.load(); }
    RecordingReport getReport() const { return { file, getNumSamplesLost(), hasWriteFailed() }; }

    std::function<void()> onComplete;   // writer thread

    int useTimeSlice() override;

private:
    RecordingWriter (const juce::File&, double, int, std::unique_ptr<juce::AudioFormatWriter>, std::shared_ptr<RecordingListener>);

    juce::File file;
    const double sampleRate;
    const int numChannels;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::shared_ptr<RecordingListener> listener;

    // The ring and the writer's block are reached through channel pointers taken once: the
    // AudioBuffer calls would touch the buffers' own flags from both threads.
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> ring, block, silence;
    std::vector<float*> ringChannels, blockChannels, silenceChannels;

    // Where silence goes in: before the sample of that index of the pushed stream.
    struct Gap
    {
        juce::int64 at = 0, length = 0;
    };
    static constexpr int maxGaps = 64;
    juce::AbstractFifo gapFifo { maxGaps };
    std::array<Gap, (size_t) maxGaps> gaps {};

    juce::int64 streamPushed = 0, unqueuedGap = 0;   // audio thread
    juce::int64 streamRead = 0;                      // writer thread
    juce::int64 samplesInHeader = 0;                 // writer thread
    juce::uint32 lastHeaderUpdate = 0;               // writer thread, milliseconds
    std::atomic<juce::int64> trailingGap { 0 };      // lost after the last push that fitted
    std::atomic<juce::int64> pushed { 0 }, written { 0 }, lost { 0 };
    std::atomic<bool> finishing { false }, complete { false }, writeFailed { false };

    void loseSamples (int numSamples) noexcept ZENDREL_NONBLOCKING;
    bool queueGap (juce::int64 at, juce::int64 length) noexcept ZENDREL_NONBLOCKING;
    int drain();
    void writeSilence (juce::int64 numSamples);
    void writeBlock (float* const* channels, int numSamples);
    void updateHeaderWhenDue();
};

} // namespace engine
