#pragma once

#include "Clip.h"
#include "Realtime.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <memory>

namespace engine
{

// A whole audio file mapped into memory, readable from the audio thread without locks,
// allocation or file calls (a page fault aside).
class MappedAudioSource
{
public:
    static std::shared_ptr<MappedAudioSource> open (juce::AudioFormatManager&, const juce::File&);

    const AudioFileInfo& getInfo() const noexcept { return info; }

    // Audio thread: reads numSamples from startSample into up to two float channels; the part
    // outside the file is silence. intScratch holds at least numSamples ints per channel.
    void read (float* const* dest, int numDestChannels, juce::int64 startSample, int numSamples,
               int* const* intScratch) const noexcept ZENDREL_NONBLOCKING;

private:
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader;
    AudioFileInfo info;
};

// Mapped sources shared by the render plans of every edit; a file stays mapped while a plan
// uses it. Message thread only.
class AudioFileCache
{
public:
    explicit AudioFileCache (juce::AudioFormatManager& fm) : formatManager (fm) {}

    std::shared_ptr<MappedAudioSource> getSource (const juce::File&);

    // The header of a file, or an invalid info when no reader can open it.
    AudioFileInfo readInfo (const juce::File&);

private:
    juce::AudioFormatManager& formatManager;
    std::map<juce::String, std::pair<juce::Time, std::weak_ptr<MappedAudioSource>>> sources;
};

} // namespace engine
