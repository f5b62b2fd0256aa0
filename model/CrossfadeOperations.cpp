/*
 * Adds, removes, measures and resizes the crossfades between two neighbouring audio clips. A
 * crossfade is known by its ordered pair of clip ids, and most operations first look for the track
 * where that pair forms a junction. The handle limit of the two clips caps the duration. False
 * means that nothing was changed.
 */
#include "model/ProjectModel.h"

#include <algorithm>
#include <cmath>

namespace pedagogical
{

namespace
{
    constexpr double shortestSetCrossfadeSeconds = 0.01;

    bool namesPair (const Crossfade& crossfade, const juce::String& leftClipId, const juce::String& rightClipId)
    {
        return crossfade.leftClipId == leftClipId && crossfade.rightClipId == rightClipId;
    }

    double junctionMaximum (const AudioTrack& track, const juce::String& leftClipId, const juce::String& rightClipId)
    {
        // The index is that of the left clip, and the right clip follows it directly in the list.
        const auto index = findJunctionIndex (track, leftClipId, rightClipId);

        if (index < 0)
            return 0.0;

        return crossfadeHandleLimit (track.clips[(size_t) index], track.clips[(size_t) index + 1]);
    }
}

const AudioTrack* ProjectModel::findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId) const
{
    for (const auto& track : tracks)
        if (findJunctionIndex (track, leftClipId, rightClipId) >= 0)
            return &track;

    return nullptr;
}

AudioTrack* ProjectModel::findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId)
{
    // as_const selects the const overload; without it this method would call itself forever.
    // Casting const away is legal because the model is not const here.
    return const_cast<AudioTrack*> (std::as_const (*this).findJunctionTrack (leftClipId, rightClipId));
}

double ProjectModel::getMaxCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId) const
{
    const auto* track = findJunctionTrack (leftClipId, rightClipId);
    return track != nullptr ? junctionMaximum (*track, leftClipId, rightClipId) : 0.0;
}

bool ProjectModel::toggleCrossfade (const juce::String& leftClipId, const juce::String& rightClipId,
                                    double wishedDurationSeconds)
{
    auto* track = findJunctionTrack (leftClipId, rightClipId);

    if (track == nullptr)
        return false;

    auto& crossfades = track->crossfades;
    const auto isPair = [&] (const Crossfade& crossfade) { return namesPair (crossfade, leftClipId, rightClipId); };

    if (std::any_of (crossfades.begin(), crossfades.end(), isPair))
    {
        // Removal ignores the wished duration and takes out every entry for the pair.
        crossfades.erase (std::remove_if (crossfades.begin(), crossfades.end(), isPair), crossfades.end());
        return true;
    }

    const auto maximum = junctionMaximum (*track, leftClipId, rightClipId);

    // NaN is refused here because std::min would return the maximum for it. An infinite wish is
    // accepted and gives the maximum.
    if (! (maximum > 0.0) || std::isnan (wishedDurationSeconds))
        return false;

    const auto duration = std::min (maximum, wishedDurationSeconds);

    // A crossfade of no length (or a NaN one) could not be read back from the document.
    if (! (duration > 0.0))
        return false;

    crossfades.push_back ({ leftClipId, rightClipId, duration });
    return true;
}

bool ProjectModel::setCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId,
                                         double durationSeconds)
{
    auto* track = findJunctionTrack (leftClipId, rightClipId);

    if (track == nullptr || std::isnan (durationSeconds))
        return false;

    auto crossfade = std::find_if (track->crossfades.begin(), track->crossfades.end(), [&] (const Crossfade& c)
    {
        return namesPair (c, leftClipId, rightClipId);
    });

    if (crossfade == track->crossfades.end())
        return false;

    const auto maximum = junctionMaximum (*track, leftClipId, rightClipId);
    // The floor gives way when the junction allows less. With a maximum of 0.5, a request of 0.001
    // becomes 0.01 and 2 becomes 0.5; with a maximum of 0.004, each request becomes 0.004.
    const auto lowest = std::min (maximum, shortestSetCrossfadeSeconds);
    const auto duration = durationSeconds < lowest ? lowest : std::min (maximum, durationSeconds);

    if (! (duration > 0.0))
        return false;

    if (std::abs (duration - crossfade->durationSeconds) <= positionTolerance)
        return false;

    crossfade->durationSeconds = duration;
    return true;
}

// Searches all tracks and hands the removed crossfades to the caller. The id is taken by value, so
// it stays intact even if the caller passes one held by a crossfade that is moved from here.
std::vector<Crossfade> ProjectModel::removeCrossfadesOfClip (juce::String clipId)
{
    std::vector<Crossfade> removed;

    for (auto& track : tracks)
    {
        std::vector<Crossfade> kept;

        for (auto& crossfade : track.crossfades)
        {
            if (crossfade.leftClipId == clipId || crossfade.rightClipId == clipId)
                removed.push_back (std::move (crossfade));
            else
                kept.push_back (std::move (crossfade));
        }

        track.crossfades = std::move (kept);
    }

    return removed;
}

} // namespace pedagogical
