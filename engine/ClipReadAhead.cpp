/*
 * Prefetches the parts of audio files that playback will soon reach. setClips swaps in a new list
 * and wakes the thread, which calls useTimeSlice; that reads ahead from the play position, and
 * from the loop start when looping. The spin lock guards only the list pointer: the list itself is
 * const and is read without it.
 */
#include "ClipReadAhead.h"

namespace engine
{

namespace
{
    constexpr int intervalMs = 50;
}

ClipReadAhead::ClipReadAhead (QuietTimeSliceThread& t, const PlayState& s) : thread (t), state (s)
{
    thread.addTimeSliceClient (this);
}

ClipReadAhead::~ClipReadAhead()
{
    thread.removeTimeSliceClient (this);
}

void ClipReadAhead::setClips (std::vector<Clip> newClips)
{
    auto shared = std::make_shared<const std::vector<Clip>> (std::move (newClips));
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // The old list leaves in shared, which lets go of it after the lock is released.
        std::swap (clips, shared);
    }
    wakeUp();
}

void ClipReadAhead::wakeUp()
{
    thread.moveToFrontOfQueue (this);
    thread.notify();
}

int ClipReadAhead::useTimeSlice()
{
    std::shared_ptr<const std::vector<Clip>> current;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // The copy keeps the list alive if setClips replaces it during the reading.
        current = clips;
    }
    // Stopped, the position moves only when someone sets it, and then wakes this up (as do
    // new clips and the start of playback).
    const bool playing = state.playing.load();
    if (current == nullptr)
        return playing ? intervalMs : QuietTimeSliceThread::untilWoken;

    readAhead (*current, state.position.load());
    if (state.looping.load())
        readAhead (*current, state.loopStart.load());
    return playing ? intervalMs : QuietTimeSliceThread::untilWoken;
}

void ClipReadAhead::readAhead (const std::vector<Clip>& list, double from) const
{
    const double to = from + secondsAhead;
    for (auto& c : list)
    {
        ClipPosition pos;
        if (! c.clip->readPosition (pos))
            continue;
        const auto start = juce::jmax (from, pos.start), end = juce::jmin (to, pos.end);
        if (end <= start)
            continue;
        const auto rate = c.source->getInfo().sampleRate;
        // For a clip at 10 s with offset 2, read from 11 s at 48 kHz: file second 3, sample
        // 144000.
        const auto first = (juce::int64) ((start - pos.start + pos.offset) * rate);
        const auto last = (juce::int64) std::ceil ((end - pos.start + pos.offset) * rate);
        c.source->prefetch (first, last - first);
    }
}

} // namespace engine
