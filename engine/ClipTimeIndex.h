#pragma once

#include "EngineTypes.h"
#include "Realtime.h"
#include <atomic>
#include <limits>
#include <span>
#include <vector>

namespace engine
{

// The clips of one kind on a track ordered by start, so that a block finds the few clips near
// the playhead without looking at the others. Clips are named by their index in the track's
// list of players; a selection lists them in that order, so that they are mixed in the same
// order whichever of them are selected. Sized on the message thread; the audio thread updates
// and queries it without allocating.
class ClipTimeIndex
{
public:
    // Message thread.
    void prepare (int numClips);

    // Audio thread: the spans of every clip, then sort() once they are all set.
    void setSpan (int clip, const ClipPosition&) noexcept ZENDREL_NONBLOCKING;
    void sort() noexcept ZENDREL_NONBLOCKING;

    // Audio thread: the clips whose span meets [from, to), merged with `alsoSelected` (clip
    // indices in ascending order), ascending and without repeats. Valid until the next call.
    std::span<const int> select (double from, double to, std::span<const int> alsoSelected) noexcept ZENDREL_NONBLOCKING;

    // Audio thread: calls left (clip) for every clip of `before` that `now` does not hold
    // (both ascending).
    template <typename Fn>
    static void forEachLeft (std::span<const int> before, std::span<const int> now, Fn&& left) noexcept
    {
        size_t j = 0;
        for (auto clip : before)
        {
            while (j < now.size() && now[j] < clip)
                ++j;
            if (j == now.size() || now[j] != clip)
                left (clip);
        }
    }

    // Test seam: every clip selected at every block, whatever its span, as playing every clip
    // of a track at every block does.
    static inline std::atomic<bool> selectEveryClipForTesting { false };

private:
    struct Entry
    {
        double start = 0.0, end = 0.0;
        int clip = 0;
    };

    std::vector<Entry> entries;      // by start once sorted
    std::vector<double> endsSoFar;   // the latest end among entries[0..i]
    std::vector<Entry> spans;        // by clip index, as set
    std::vector<int> found, selection;

    // The clips found last and the windows that find the same ones: from in [foundFrom,
    // foundFromBelow) and to in [foundTo, foundToUpTo]. A block that plays on from the last
    // one finds them without searching.
    size_t numFound = 0;
    double foundFrom = std::numeric_limits<double>::infinity(), foundFromBelow = 0.0;
    double foundTo = 0.0, foundToUpTo = 0.0;

    void find (double from, double to) noexcept ZENDREL_NONBLOCKING;
};

} // namespace engine
