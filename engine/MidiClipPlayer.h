#pragma once

#include "MidiClip.h"
#include "MidiMessageArray.h"
#include "Realtime.h"
#include <array>
#include <vector>

namespace engine
{

// Plays one MIDI clip's notes. The notes are copied into the plan when it is built; a pass
// (playback entering the clip) takes that copy, so an edit made while playing is heard from
// the clip's next pass. Notes left sounding at the clip's end, a stop or a jump get their
// note-off, so none hangs.
class MidiClipPlayer
{
public:
    struct Event
    {
        double beat = 0.0;
        juce::uint8 note = 0, velocity = 0;
        bool isNoteOn = false;
    };

    MidiClipPlayer (MidiClip&, int passCapacity);

    const MidiClip* getClip() const noexcept { return clip.get(); }
    int getPassCapacity() const noexcept { return (int) pass.size(); }

    // Continues the pass that a player of the previous plan had under way.
    void takeStateFrom (const MidiClipPlayer&) noexcept ZENDREL_NONBLOCKING;

    // Audio thread: takes the clip's position as last written whole (the copy held is kept
    // while a write is under way). render plays the position taken last.
    const ClipPosition& refreshPosition() noexcept ZENDREL_NONBLOCKING
    {
        clip->readPosition (position);
        return position;
    }

    // A player out of its pass needs no call while its clip is away from the playhead.
    bool isInPass() const noexcept { return inPass; }

    void render (MidiMessageArray& dest, int numSamples, double t0, double sampleRate, double bpm) noexcept ZENDREL_NONBLOCKING;
    // Note-offs at the block start for every sounding note, and the pass ends.
    void stopAll (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING;

    int getSoundingChannel() const noexcept { return soundingChannel; }
    const std::array<bool, 128>& getSoundingNotes() const noexcept { return sounding; }

private:
    MidiClip::Ptr clip;
    ClipPosition position;   // as last read whole
    std::vector<Event> latest;
    std::vector<Event> pass;
    int numPass = 0, nextEvent = 0;
    bool inPass = false;
    double expectedNextTime = 0.0;
    int soundingChannel = 1;
    std::array<bool, 128> sounding {};

    void endPass (MidiMessageArray& dest, double timeInBlock) noexcept ZENDREL_NONBLOCKING;
};

} // namespace engine
