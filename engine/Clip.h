#pragma once

#include "EngineTypes.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <vector>

namespace engine
{

class AudioTrack;
class Edit;

// A clip on a track. Position, mute, fades and gain are atomics that the audio thread reads
// every block, so changing them while playing needs no rebuild of the render plan.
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

    // Seconds. The end is kept after the start; the offset is kept at or above 0.
    ClipPosition getPosition() const noexcept;
    void setPosition (ClipPosition);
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
    std::atomic<double> start { 0.0 }, end { 0.0 }, offset { 0.0 };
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

class WaveAudioClip : public Clip
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveAudioClip>;
    static constexpr int linearFade = 1;

    WaveAudioClip (AudioTrack& owner, juce::String name, ClipPosition, AudioFileInfo source);

    const AudioFileInfo& getAudioFileInfo() const noexcept { return source; }
    juce::File getSourceFile() const { return source.file; }

    // Fades are linear gain ramps over their lengths (seconds, kept at or above 0). Only the
    // linear curve exists; the curve type is kept for callers that read it back.
    void setFadeIn (double seconds) noexcept;
    void setFadeOut (double seconds) noexcept;
    double getFadeIn() const noexcept  { return fadeIn.load (std::memory_order_relaxed); }
    double getFadeOut() const noexcept { return fadeOut.load (std::memory_order_relaxed); }
    void setFadeInType (int curve) noexcept  { fadeInType = curve; }
    void setFadeOutType (int curve) noexcept { fadeOutType = curve; }
    int getFadeInType() const noexcept  { return fadeInType; }
    int getFadeOutType() const noexcept { return fadeOutType; }

    void setGainDB (float dB) noexcept;
    float getGainDB() const noexcept { return gainDb.load (std::memory_order_relaxed); }

    // Gain of the clip at an edit time: clip gain times both fade ramps; 0 outside the clip.
    float getGainAt (double editTime) const noexcept;

private:
    AudioFileInfo source;
    std::atomic<double> fadeIn { 0.0 }, fadeOut { 0.0 };
    std::atomic<float> gainDb { 0.0f };
    int fadeInType = linearFade, fadeOutType = linearFade;
};

// Splits a wave clip at an edit time strictly inside it: the clip keeps the left part and its
// fade-in; the returned new clip on the same track holds the right part and the fade-out.
// Returns null when the time is not inside the clip.
WaveAudioClip* split (WaveAudioClip&, double timeSeconds);

// The notes of a MIDI clip. Message thread only; the graph plays a copy taken when the
// render plan is built, so an edit is heard from the clip's next pass.
class MidiList
{
public:
    struct Note
    {
        int noteNumber = 60;
        double startBeat = 0.0;   // from the clip's start
        double lengthBeats = 1.0;
        int velocity = 100;
        int colour = 0;

        double getStartBeat() const noexcept { return startBeat; }
        double getEndBeat() const noexcept   { return startBeat + lengthBeats; }
        int getNoteNumber() const noexcept   { return noteNumber; }
        int getVelocity() const noexcept     { return velocity; }
        double getLengthBeats() const noexcept { return lengthBeats; }
    };

    explicit MidiList (Clip& owner) : clip (owner) {}

    // The undo manager argument of the callers is accepted and ignored.
    void clear (void* undoManager = nullptr);
    // Returns null when the note is refused (number or velocity out of range, length <= 0).
    const Note* addNote (int noteNumber, double startBeat, double lengthBeats, int velocity, int colour, void* undoManager = nullptr);
    void removeNote (int index, void* undoManager = nullptr);

    const std::vector<Note>& getNotes() const noexcept { return notes; }
    int size() const noexcept { return (int) notes.size(); }
    auto begin() const noexcept { return notes.begin(); }
    auto end() const noexcept   { return notes.end(); }

    // The most notes this list ever held: the graph sizes its per-pass copy with it.
    int getMaxNotesEver() const noexcept { return maxNotesEver; }

private:
    Clip& clip;
    std::vector<Note> notes;
    int maxNotesEver = 0;

    void changed();
};

class MidiClip : public Clip
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiClip>;

    MidiClip (AudioTrack& owner, juce::String name, ClipPosition);

    MidiList& getSequence() noexcept { return sequence; }
    const MidiList& getSequence() const noexcept { return sequence; }

    // 1..16.
    void setMidiChannel (int channel) noexcept { midiChannel.store (juce::jlimit (1, 16, channel), std::memory_order_relaxed); }
    int getMidiChannel() const noexcept { return midiChannel.load (std::memory_order_relaxed); }

private:
    MidiList sequence { *this };
    std::atomic<int> midiChannel { 1 };
};

} // namespace engine
