#pragma once

#include "Realtime.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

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

// Writes one recording. The audio thread pushes samples into a lock-free FIFO; the writer
// thread drains it into the file and hands each written block to the listener.
class RecordingWriter : public juce::TimeSliceClient
{
public:
    static constexpr double fifoSeconds = 8.0;

    // Null when the file cannot be created.
    static std::unique_ptr<RecordingWriter> create (const juce::File&, double sampleRate, int numChannels, int bitDepth,
                                                    std::shared_ptr<RecordingListener>);
    ~RecordingWriter() override;

    const juce::File& getFile() const noexcept { return file; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    // Audio thread. Drops (and counts) what does not fit.
    void push (const float* const* channels, int numSourceChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING;

    // After the last push: the writer thread drains, closes the file and calls onComplete.
    void finish();
    bool isComplete() const noexcept { return complete.load(); }
    juce::int64 getNumSamplesPushed() const noexcept { return pushed.load(); }
    juce::int64 getNumSamplesWritten() const noexcept { return written.load(); }
    int getNumDropped() const noexcept { return dropped.load(); }

    std::function<void()> onComplete;   // writer thread

    int useTimeSlice() override;

private:
    RecordingWriter (const juce::File&, double, int, std::unique_ptr<juce::AudioFormatWriter>, std::shared_ptr<RecordingListener>);

    juce::File file;
    const double sampleRate;
    const int numChannels;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::shared_ptr<RecordingListener> listener;
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> ring, block;
    std::atomic<juce::int64> pushed { 0 }, written { 0 };
    std::atomic<int> dropped { 0 };
    std::atomic<bool> finishing { false }, complete { false };

    int drain();
};

} // namespace engine
