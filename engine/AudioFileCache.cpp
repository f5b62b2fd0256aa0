#include "AudioFileCache.h"
#include <cstring>

namespace engine
{

std::shared_ptr<MappedAudioSource> MappedAudioSource::open (juce::AudioFormatManager& fm, const juce::File& file)
{
    for (int i = 0; i < fm.getNumKnownFormats(); ++i)
    {
        auto* format = fm.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> r (format->createMemoryMappedReader (file));
        if (r == nullptr || ! r->mapEntireFile())
            continue;

        auto source = std::make_shared<MappedAudioSource>();
        source->info = { file, (int) r->numChannels, r->sampleRate, r->lengthInSamples };
        if (! source->info.isValid())
            return {};
        source->reader = std::move (r);
        return source;
    }
    return {};
}

void MappedAudioSource::read (float* const* dest, int numDestChannels, juce::int64 startSample, int numSamples,
                              int* const* intScratch) const noexcept ZENDREL_NONBLOCKING
{
    const int fileChannels = juce::jmin (2, info.numChannels);
    const int channels = juce::jmin (numDestChannels, fileChannels);

    for (int ch = 0; ch < numDestChannels; ++ch)
        juce::FloatVectorOperations::clear (dest[ch], numSamples);

    const auto first = juce::jmax ((juce::int64) 0, startSample);
    const auto last = juce::jmin (info.lengthInSamples, startSample + numSamples);
    if (last <= first || channels <= 0)
        return;

    const int destOffset = (int) (first - startSample);
    const int num = (int) (last - first);

    if (! reader->readSamples (intScratch, channels, 0, first, num))
        return;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* out = dest[ch] + destOffset;
        if (reader->usesFloatingPointData)
            std::memcpy (out, intScratch[ch], sizeof (float) * (size_t) num);
        else
            juce::FloatVectorOperations::convertFixedToFloat (out, intScratch[ch], 1.0f / (float) 0x7fffffff, num);
    }
}

std::shared_ptr<MappedAudioSource> AudioFileCache::getSource (const juce::File& file)
{
    const auto key = file.getFullPathName();
    const auto modified = file.getLastModificationTime();

    auto it = sources.find (key);
    if (it != sources.end() && it->second.first == modified)
        if (auto existing = it->second.second.lock())
            return existing;

    auto source = MappedAudioSource::open (formatManager, file);
    if (source != nullptr)
        sources[key] = { modified, source };
    return source;
}

AudioFileInfo AudioFileCache::readInfo (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    std::unique_ptr<juce::AudioFormatReader> r (formatManager.createReaderFor (file));
    if (r == nullptr)
        return {};
    return { file, (int) r->numChannels, r->sampleRate, r->lengthInSamples };
}

} // namespace engine
