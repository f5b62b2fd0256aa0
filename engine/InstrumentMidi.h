#pragma once

#include "MidiMessageArray.h"
#include "Realtime.h"
#include <algorithm>
#include <cmath>

namespace engine
{

// Hands an instrument the MIDI of a block at the samples the messages fall on. The messages are
// sorted by time stamp (stable); each belongs to the sample its time stamp rounds to, one
// stamped before the block to its first sample and one beyond it to its last.
class MidiBlockCursor
{
public:
    MidiBlockCursor (MidiMessageArray* m, int numSamplesInBlock, double sampleRate) noexcept
        : midi (m), numSamples (numSamplesInBlock), rate (sampleRate)
    {
        if (midi != nullptr)
            midi->sortByTimestamp();
        count = midi != nullptr ? midi->size() : 0;
    }

    // Hands every message not yet handled that falls on or before the sample to the handler.
    template <typename Handler>
    void handleUpTo (int sample, Handler&& handler) noexcept
    {
        while (next < count && sampleOf (next) <= sample)
            handler ((*midi)[next++]);
    }

    // The sample of the next message not yet handled; the block length when none is left.
    int nextSample() const noexcept { return next < count ? sampleOf (next) : numSamples; }

private:
    MidiMessageArray* midi;
    int numSamples, count = 0, next = 0;
    double rate;

    int sampleOf (int index) const noexcept
    {
        const auto t = (*midi)[index].getTimeStamp();
        if (! (t > 0.0))
            return 0;
        return (int) std::min ((double) std::max (0, numSamples - 1), std::round (t * rate));
    }
};

// When playback stops, jumps or loops (MidiMessageArray::isAllNotesOff) an instrument fades its
// sounding voices out over this instead of cutting them, which would click.
struct StopFade
{
    static constexpr double seconds = 0.005;
    static int lengthFor (double sampleRate) noexcept { return std::max (1, (int) std::lround (seconds * sampleRate)); }
};

} // namespace engine
