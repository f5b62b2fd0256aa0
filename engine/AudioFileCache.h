#pragma once

#include "Clip.h"
#include "QuietTimeSliceThread.h"
#include "Realtime.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <unordered_map>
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

    // Any thread but the audio thread: touches every page holding those samples, so that the
    // audio thread finds them in memory.
    void prefetch (juce::int64 startSample, juce::int64 numSamples) const noexcept;

private:
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader;
    AudioFileInfo info;
};

// What the engine knows of audio files, by path and modification time: their headers (read
// once per version of a file) and the mapped sources shared by the render plans of every edit
// (a file stays mapped while a plan uses it). Message thread only.
class AudioFileCache
{
public:
    explicit AudioFileCache (juce::AudioFormatManager& fm) : formatManager (fm) {}
    ~AudioFileCache();

    std::shared_ptr<MappedAudioSource> getSource (const juce::File&);

    // The header of a file, or an invalid info when no reader can open it.
    AudioFileInfo readInfo (const juce::File&);

    // What tells one version of a file from another: its modification time and size.
    struct FileVersion
    {
        juce::int64 modifiedNs = 0, size = -1;   // size -1: no such file
        bool operator== (const FileVersion& o) const noexcept { return modifiedNs == o.modifiedNs && size == o.size; }
    };
    static FileVersion versionOf (const juce::File&);

    // While one lives, each file's version is asked of the system once: a rebuild asks for the
    // same files several times per clip within a few milliseconds. Message thread only.
    class ScopedVersionSnapshot
    {
    public:
        explicit ScopedVersionSnapshot (AudioFileCache&);
        ~ScopedVersionSnapshot();
        ScopedVersionSnapshot (const ScopedVersionSnapshot&) = delete;
        ScopedVersionSnapshot& operator= (const ScopedVersionSnapshot&) = delete;

    private:
        AudioFileCache& cache;
    };

    // Where live playback reads clip audio ahead of the audio thread.
    QuietTimeSliceThread& getReadAheadThread();

private:
    juce::AudioFormatManager& formatManager;
    std::unique_ptr<QuietTimeSliceThread> readAheadThread;
    std::map<juce::String, std::pair<FileVersion, std::weak_ptr<MappedAudioSource>>> sources;
    std::map<juce::String, std::pair<FileVersion, AudioFileInfo>> infos;
    std::unordered_map<juce::String, FileVersion> snapshot;
    int snapshotDepth = 0;

    FileVersion currentVersion (const juce::String& key, const juce::File&);
};

} // namespace engine
