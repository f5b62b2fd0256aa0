#pragma once

#include "AudioFileCache.h"
#include "Realtime.h"
#include "WaveAudioClip.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <samplerate.h>
#include <memory>
#include <vector>

namespace engine
{

// Working buffers that the clip players of one plan share: they run one after another.
struct ClipScratch
{
    static constexpr int inputChunk = 1024;
    explicit ClipScratch (int maxBlockSize);

    int size = 0;
    juce::AudioBuffer<float> planar;   // 2 x max(block, chunk)
    juce::HeapBlock<int> ints;         // 2 x the same
    juce::HeapBlock<float> gains;      // the same: a gain per sample through a fade
    int* intChannels[2] {};
};

class WaveClipPlayer
{
public:
    WaveClipPlayer (WaveAudioClip&, std::shared_ptr<MappedAudioSource>, ClipScratch&, double outputRate, int maxBlockSize);
    ~WaveClipPlayer();

    int getNumChannels() const noexcept { return numChannels; }
    WaveAudioClip& getClip() const noexcept { return *clip; }
    const std::shared_ptr<MappedAudioSource>& getSource() const noexcept { return source; }

    // Audio thread: takes the clip's position as last written whole (the copy held is kept
    // while a write is under way). addTo plays the position taken last.
    const ClipPosition& refreshPosition() noexcept ZENDREL_NONBLOCKING
    {
        clip->readPosition (position);
        return position;
    }

    // Adds the clip's part of [t0, t0 + numSamples / rate) into dest (one or two channels).
    void addTo (juce::AudioBuffer<float>& dest, int destChannels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING;
    void reset() noexcept { needsSeek = true; }

private:
    WaveAudioClip::Ptr clip;
    ClipPosition position;   // as last read whole
    std::shared_ptr<MappedAudioSource> source;
    const double outputRate;
    const int numChannels;
    const bool resampling;
    static constexpr int inputChunk = ClipScratch::inputChunk;
    ClipScratch& scratch;

    SRC_STATE* resampler = nullptr;
    bool needsSeek = true;
    double expectedNextTime = 0.0;
    double expectedClipStart = 0.0, expectedOffset = 0.0;
    juce::int64 sourceReadPos = 0;
    int inputAvailable = 0, inputOffset = 0;

    std::vector<float> interleavedIn, interleavedOut;

    void readDirect (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING;
    void readResampled (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING;
    void readSource (juce::int64 start, int numSamples) noexcept ZENDREL_NONBLOCKING;
};

} // namespace engine
