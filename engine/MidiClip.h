#pragma once

#include "Clip.h"
#include <vector>

namespace engine
{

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

    void clear();
    // Returns null when the note is refused (number or velocity out of range, length <= 0);
    // the pointer stays valid until the list changes again.
    const Note* addNote (int noteNumber, double startBeat, double lengthBeats, int velocity, int colour);
    void removeNote (int index);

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
