/*
 * Keeps clip spans sorted by start and finds those that meet a time window. prepare sizes the
 * arrays, setSpan fills spans by clip index, and sort copies them into entries and builds the
 * running latest end that lets a search skip early clips. select calls find, which remembers the
 * range of windows with the same answer, then merges in the extra clips. A changed span has no
 * effect until sort runs.
 */
#include "ClipTimeIndex.h"
#include <algorithm>
#include <limits>

namespace engine
{

void ClipTimeIndex::prepare (int numClips)
{
    const auto n = (size_t) juce::jmax (0, numClips);
    entries.assign (n, {});
    endsSoFar.assign (n, 0.0);
    spans.assign (n, {});
    found.assign (n, 0);
    selection.assign (n, 0);
}

void ClipTimeIndex::setSpan (int clip, const ClipPosition& pos) noexcept ZENDREL_NONBLOCKING
{
    spans[(size_t) clip] = { pos.start, pos.end, clip };
}

void ClipTimeIndex::sort() noexcept ZENDREL_NONBLOCKING
{
    std::copy (spans.begin(), spans.end(), entries.begin());
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        // Equal starts are ordered by clip index, so the result does not depend on std::sort,
        // which is not stable.
        return a.start != b.start ? a.start < b.start : a.clip < b.clip;
    });
    double latest = -std::numeric_limits<double>::infinity();
    // Ends 4, 2, 6 give 4, 4, 6: never falling, as the binary search in find requires.
    for (size_t i = 0; i < entries.size(); ++i)
        endsSoFar[i] = latest = std::max (latest, entries[i].end);
    foundFrom = std::numeric_limits<double>::infinity(); // search again
}

void ClipTimeIndex::find (double from, double to) noexcept ZENDREL_NONBLOCKING
{
    const bool everyClip = selectEveryClipForTesting.load (std::memory_order_relaxed);
    if (! everyClip && from >= foundFrom && from < foundFromBelow && to >= foundTo && to <= foundToUpTo)
        return;

    numFound = 0;
    if (everyClip)
    {
        for (; numFound < entries.size(); ++numFound)
            found[numFound] = (int) numFound;
        // No finite window starts at infinity, so the next find searches afresh once the test
        // setting is off.
        foundFrom = std::numeric_limits<double>::infinity();
        return;
    }

    // Every entry before the first whose running latest end passes `from` ends before it.
    auto i = (size_t) (std::upper_bound (endsSoFar.begin(), endsSoFar.end(), from) - endsSoFar.begin());
    double earliestEnd = std::numeric_limits<double>::infinity();
    for (; i < entries.size() && entries[i].start < to; ++i)
        if (entries[i].end > from)
        {
            found[numFound++] = entries[i].clip;
            earliestEnd = std::min (earliestEnd, entries[i].end);
        }
    // They were gathered by start time; the merge in select needs ascending clip indices.
    std::sort (found.begin(), found.begin() + (std::ptrdiff_t) numFound);

    // The same clips are found while no clip found ends and no other starts: entries that end
    // by `from` and those not reached start no earlier than the entry the search stopped at.
    foundFrom = from;
    foundFromBelow = earliestEnd;
    foundTo = to;
    // With clips [0, 4) and [5, 8), a search for [1, 2) also answers for from in [1, 4) and to in
    // [2, 5].
    foundToUpTo = i < entries.size() ? entries[i].start : std::numeric_limits<double>::infinity();
}

std::span<const int> ClipTimeIndex::select (double from, double to, std::span<const int> alsoSelected) noexcept ZENDREL_NONBLOCKING
{
    find (from, to);
    if (alsoSelected.empty())
        return { found.data(), numFound };

    // Both lists ascending: merged without repeats.
    size_t a = 0, b = 0, numSelected = 0;
    while (a < numFound || b < alsoSelected.size())
    {
        int next;
        if (b == alsoSelected.size() || (a < numFound && found[a] < alsoSelected[b]))
            next = found[a++];
        else if (a == numFound || alsoSelected[b] < found[a])
            next = alsoSelected[b++];
        else
        {
            next = found[a++];
            ++b;
        }
        selection[numSelected++] = next;
    }
    return { selection.data(), numSelected };
}

} // namespace engine
