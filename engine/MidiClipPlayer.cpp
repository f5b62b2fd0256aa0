/*
 * Turns a clip's notes into a sorted list of note-on and note-off events and plays it block by
 * block. The constructor fills latest; render copies it into pass on entering the clip and walks
 * it with nextEvent, while sounding records which notes still need a note-off. takeStateFrom hands
 * a running pass to another player, which then carries on from the same event.
 */
#include "MidiClipPlayer.h"
#include "PlaybackTime.h"
#include <algorithm>

namespace engine
{

MidiClipPlayer::MidiClipPlayer (MidiClip& c, int passCapacity) : clip (&c), position (c.getPosition())
{
    for (auto& n : c.getSequence())
    {
        latest.push_back ({ n.startBeat, (juce::uint8) n.noteNumber, (juce::uint8) n.velocity, true });
        latest.push_back ({ n.startBeat + n.lengthBeats, (juce::uint8) n.noteNumber, 0, false });
    }
    // By time; at one time note-offs first, so that a repeated note restarts cleanly.
    std::sort (latest.begin(), latest.end(), [] (const Event& a, const Event& b)
    {
        if (a.beat != b.beat)
            return a.beat < b.beat;
        if (a.isNoteOn != b.isNoteOn)
            return ! a.isNoteOn;
        return a.note < b.note;
    });
    // Sized here so that the copies made in render and takeStateFrom need no allocation. Ten notes
    // give twenty events, as each note has an on and an off.
    pass.resize ((size_t) juce::jmax ((int) latest.size(), passCapacity));
}

void MidiClipPlayer::takeStateFrom (const MidiClipPlayer& other) noexcept ZENDREL_NONBLOCKING
{
    if (other.numPass > (int) pass.size())
        return; // cannot happen: capacities follow the largest list; start afresh if it did
    // Only the running pass is carried over. This player keeps its own latest, which is used when
    // the next pass begins.
    std::copy (other.pass.begin(), other.pass.begin() + other.numPass, pass.begin());
    numPass = other.numPass;
    nextEvent = other.nextEvent;
    inPass = other.inPass;
    expectedNextTime = other.expectedNextTime;
    soundingChannel = other.soundingChannel;
    sounding = other.sounding;
}

void MidiClipPlayer::endPass (MidiMessageArray& dest, double timeInBlock) noexcept ZENDREL_NONBLOCKING
{
    for (int n = 0; n < 128; ++n)
        if (sounding[(size_t) n])
            dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, n), timeInBlock);
    sounding.fill (false);
    inPass = false;
}

void MidiClipPlayer::stopAll (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING
{
    if (inPass)
        endPass (dest, 0.0);
}

void MidiClipPlayer::render (MidiMessageArray& dest, int numSamples, double t0, double rate, double bpm) noexcept ZENDREL_NONBLOCKING
{
    const auto pos = position;
    const double t1 = t0 + numSamples / rate;

    // endPass clears inPass, so a jump that lands inside the clip again starts a new pass further
    // down in this same block.
    if (inPass && ! sameTime (t0, expectedNextTime, rate))
        endPass (dest, 0.0);
    expectedNextTime = t1;

    const bool overlaps = pos.start < t1 && t0 < pos.end && ! clip->isMuted();
    if (! overlaps)
    {
        if (inPass)
            endPass (dest, 0.0);
        return;
    }

    const double secondsPerBeat = 60.0 / bpm;
    // Beats become seconds afresh in each block, so a tempo change moves the events still to come.
    // At 120 bpm, with start 10 s and offset 1 s, beat 4 falls at 10 + 2 - 1 = 11 s.
    auto eventTime = [&] (const Event& e) { return pos.start + e.beat * secondsPerBeat - pos.offset; };

    if (! inPass)
    {
        numPass = (int) latest.size();
        std::copy (latest.begin(), latest.end(), pass.begin());
        nextEvent = 0;
        // Entering mid-clip: what started before is skipped (its note-off finds nothing sounding).
        const double from = juce::jmax (t0, pos.start);
        // The half-sample margin keeps an event that rounding puts just before the entry point.
        while (nextEvent < numPass && eventTime (pass[(size_t) nextEvent]) < from - 0.5 / rate)
            ++nextEvent;
        // Held for the whole pass, so that note-offs reach the channel their note-ons used even if
        // the clip's channel is changed meanwhile.
        soundingChannel = clip->getMidiChannel();
        inPass = true;
    }

    const double until = juce::jmin (t1, pos.end);
    for (; nextEvent < numPass; ++nextEvent)
    {
        const auto& e = pass[(size_t) nextEvent];
        const auto t = eventTime (e);
        const int index = sampleIndexAt (t, t0, rate, numSamples);
        // nextEvent stays on this event, so the next block takes it up; if its time is then a
        // fraction of a sample before t0, sampleIndexAt clamps it to 0.
        if (t >= until - 0.5 / rate || index >= numSamples)
            break;
        const double ts = index / rate;

        if (e.isNoteOn)
        {
            if (sounding[e.note])
                dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, e.note), ts);
            dest.addMidiMessage (juce::MidiMessage::noteOn (soundingChannel, e.note, e.velocity), ts);
            sounding[e.note] = true;
        }
        else if (sounding[e.note])
        {
            dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, e.note), ts);
            sounding[e.note] = false;
        }
    }

    if (pos.end <= t1)
        endPass (dest, sampleIndexAt (pos.end, t0, rate, numSamples) / rate);
}

} // namespace engine
