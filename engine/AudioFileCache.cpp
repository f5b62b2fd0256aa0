/*
 * Opens audio files as memory maps, reads their samples, and caches sources and headers by full
 * path, checked against modification time and size. getSource and readInfo both take the version
 * from currentVersion, which answers from the shared snapshot while a ScopedVersionSnapshot lives
 * and asks the system otherwise. Sources are held weakly, so a mapping ends with its last user,
 * while headers are kept by value.
 */
#include "AudioFileCache.h"
#include <sys/stat.h>
#include <cstring>
#include "MessageThread.h"

namespace engine
{

// Tries the known formats in order until one offers a memory-mapped reader that maps the whole
// file.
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

    // Clearing first makes the early returns below, and channels the file lacks, come out silent.
    for (int ch = 0; ch < numDestChannels; ++ch)
        juce::FloatVectorOperations::clear (dest[ch], numSamples);

    // Clips the request to the file: startSample -100 with 512 samples reads 412 from position 0
    // and writes them 100 samples into dest.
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
        // A float reader leaves float bit patterns in the int scratch, so they are copied
        // unchanged. Integer samples arrive scaled to 32 bits: a 16-bit 16384 becomes 1073741824
        // and converts to about 0.5.
        if (reader->usesFloatingPointData)
            std::memcpy (out, intScratch[ch], sizeof (float) * (size_t) num);
        else
            juce::FloatVectorOperations::convertFixedToFloat (out, intScratch[ch], 1.0f / (float) 0x7fffffff, num);
    }
}

void MappedAudioSource::prefetch (juce::int64 startSample, juce::int64 numSamples) const noexcept
{
    const auto first = juce::jmax ((juce::int64) 0, startSample);
    const auto last = juce::jmin (info.lengthInSamples, startSample + numSamples);
    if (last <= first)
        return;
    const auto bytesPerFrame = juce::jmax (1, (int) (reader->numChannels * reader->bitsPerSample / 8));
    // Steps about 4096 bytes at a time: 16-bit stereo has 4 bytes per frame, so the stride is 1024
    // frames.
    const auto step = juce::jmax ((juce::int64) 1, (juce::int64) (4096 / bytesPerFrame));
    for (auto s = first; s < last; s += step)
        reader->touchSample (s);
    // The stride can stop short of the last page, so the last frame is touched too.
    reader->touchSample (last - 1);
}

QuietTimeSliceThread& AudioFileCache::getReadAheadThread()
{
    if (readAheadThread == nullptr)
    {
        readAheadThread = std::make_unique<QuietTimeSliceThread> ("Clip read-ahead");
        readAheadThread->startThread();
    }
    return *readAheadThread;
}

AudioFileCache::~AudioFileCache()
{
    if (readAheadThread != nullptr)
        readAheadThread->stopThread (2000);
}

AudioFileCache::FileVersion AudioFileCache::versionOf (const juce::File& file)
{
    // One system call for what juce::File would ask in three.
    struct stat st {};
    // A directory or a failed stat gives the default version, whose size of -1 callers test; an
    // empty file has size 0 and still counts as present.
    if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode))
        return {};
    return { (juce::int64) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec, (juce::int64) st.st_size };
}

AudioFileCache::ScopedVersionSnapshot::ScopedVersionSnapshot (AudioFileCache& c) : cache (c)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    ++cache.snapshotDepth;
}

AudioFileCache::ScopedVersionSnapshot::~ScopedVersionSnapshot()
{
    // Scopes may nest; the versions are dropped when the outermost ends, so later lookups see
    // changed files.
    if (--cache.snapshotDepth == 0)
        cache.snapshot.clear();
}

AudioFileCache::FileVersion AudioFileCache::currentVersion (const juce::String& key, const juce::File& file)
{
    if (snapshotDepth == 0)
        return versionOf (file);
    auto [it, added] = snapshot.try_emplace (key);
    if (added)
        it->second = versionOf (file);
    return it->second;
}

std::shared_ptr<MappedAudioSource> AudioFileCache::getSource (const juce::File& file)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto key = file.getFullPathName();
    const auto version = currentVersion (key, file);
    if (version.size < 0)
        return {};

    auto it = sources.find (key);
    if (it != sources.end() && it->second.first == version)
        if (auto existing = it->second.second.lock())
            return existing;

    // Reached for a new path, a changed file or a source nobody holds any more. Holders of an
    // older mapping keep it through their own pointer; a failed open is not stored, so the next
    // call tries again.
    auto source = MappedAudioSource::open (formatManager, file);
    if (source != nullptr)
        sources[key] = { version, source };
    return source;
}

AudioFileInfo AudioFileCache::readInfo (const juce::File& file)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto key = file.getFullPathName();
    const auto version = currentVersion (key, file);
    if (version.size < 0)
    {
        infos.erase (key);
        return {};
    }

    if (auto it = infos.find (key); it != infos.end() && it->second.first == version)
        return it->second.second;

    AudioFileInfo info;
    if (std::unique_ptr<juce::AudioFormatReader> r { formatManager.createReaderFor (file) })
        info = { file, (int) r->numChannels, r->sampleRate, r->lengthInSamples };
    // An invalid info is stored as well, so an unreadable file is not opened again until its time
    // or size changes.
    infos[key] = { version, info };
    return info;
}

} // namespace engine
