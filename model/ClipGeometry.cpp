/*
 * Answers whether spans collide and how long a crossfade may be, with junction lookup and
 * crossfade cleanup relying on the same clipsMeet test so that both agree on what a junction is.
 */
#include "model/ClipGeometry.h"

#include <algorithm>
#include <cmath>

namespace pedagogical
{

bool spansCollide (double a, double la, double b, double lb)
{
    // Spans of length 2 starting at 0 and 2 do not collide, as 2 > 2.000001 fails.
    return a < b + lb - positionTolerance && a + la > b + positionTolerance;
}

bool clipsMeet (const AudioClip& left, const AudioClip& right)
{
    // The slack keeps a gap typed as exactly 2 ms a junction despite binary rounding.
    constexpr double roundingSlack = 1.0e-9;
    return std::abs (left.endSeconds() - right.startSeconds) <= junctionToleranceSeconds + roundingSlack;
}

double crossfadeHandleLimit (const AudioClip& left, const AudioClip& right)
{
    const auto rightHandle = right.sourceOffsetSeconds;
    // With 10 s of source, offset 1 and duration 8.8, 0.2 s is left; against a right handle of 0.3
    // the limit is 2 * 0.2 = 0.4 s.
    const auto leftHandle = left.sourceDurationSeconds - left.sourceOffsetSeconds - left.durationSeconds;
    return std::max (0.0, 2.0 * std::min (rightHandle, leftHandle));
}

int findJunctionIndex (const AudioTrack& track, const juce::String& leftClipId, const juce::String& rightClipId)
{
    // Starting at 1 gives each step a left neighbour and lets empty or single-clip tracks fall
    // through to -1.
    for (size_t i = 1; i < track.clips.size(); ++i)
    {
        const auto& left = track.clips[i - 1];
        const auto& right = track.clips[i];

        if (left.id == leftClipId && right.id == rightClipId && clipsMeet (left, right))
            return static_cast<int> (i - 1);
    }

    return -1;
}

std::vector<Crossfade>::iterator removeDetachedCrossfades (std::vector<Crossfade>::iterator first,
                                                          std::vector<Crossfade>::iterator last,
                                                          const AudioTrack& track)
{
    auto lastClipWithId = [&track] (const juce::String& id) -> const AudioClip*
    {
        for (auto it = track.clips.rbegin(); it != track.clips.rend(); ++it)
            if (it->id == id)
                return &*it;

        return nullptr;
    };

    // std::remove_if does not shrink the vector, so the caller must still erase from the returned
    // iterator to last.
    return std::remove_if (first, last, [&] (const Crossfade& crossfade)
    {
        const auto* left = lastClipWithId (crossfade.leftClipId);
        const auto* right = lastClipWithId (crossfade.rightClipId);
        return left == nullptr || right == nullptr || ! clipsMeet (*left, *right);
    });
}

} // namespace pedagogical
