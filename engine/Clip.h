#pragma once

#include "EngineTypes.h"
#include "Realtime.h"
#include "SequenceLockedRecord.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

namespace engine
{

class AudioTrack;
class Edit;

// A clip on a track. Position, mute, fades and gain reach the audio thread without a rebuild of
// the render plan: the position as one sequence-locked record (start, end and offset belong
// together), the others as atomics.
class Clip : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Clip>;

    Clip (AudioTrack& owner, juce::String name, ClipPosition);
    ~Clip() override = default;

    AudioTrack& getTrack() const noexcept { return track; }
    Edit& getEdit() const noexcept;

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    // Seconds. The end is kept after the start; the offset is kept at or above 0. Message thread.
    ClipPosition getPosition() const noexcept { return position; }
    void setPosition (ClipPosition);

    // Audio thread: a copy of the position as one write left it; false, and out untouched,
    // while a write is under way.
    bool readPosition (ClipPosition& out) const noexcept ZENDREL_NONBLOCKING;
    void setStart (double newStart, bool preserveLength);
    void setLength (double newLength);

    void setMuted (bool m) noexcept { muted.store (m, std::memory_order_relaxed); }
    bool isMuted() const noexcept   { return muted.load (std::memory_order_relaxed); }

    // False once removed from its track; the object itself lives as long as the edit.
    bool isOnTrack() const noexcept { return onTrack; }

protected:
    friend class AudioTrack;
    AudioTrack& track;
    juce::String name;
    ClipPosition position;
    SequenceLockedRecord<ClipPosition> publishedPosition;
    std::atomic<bool> muted { false };
    bool onTrack = true;

    JUCE_DECLARE_NON_COPYABLE (Clip)
};

// What the engine knows of an audio file from its header.
struct AudioFileInfo
{
    juce::File file;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
    bool isValid() const noexcept { return numChannels > 0 && sampleRate > 0.0 && lengthInSamples > 0; }
};

} // namespace engine
