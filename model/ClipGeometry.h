#pragma once

#include "model/AudioRecords.h"

#include <vector>

namespace pedagogical
{

/** Positions, windows and overlaps of clips and notes are compared within this. */
constexpr double positionTolerance = 1.0e-6;

/** Two audio clips meet when the left one ends this close to the right one's start. */
constexpr double junctionToleranceSeconds = 0.002;

constexpr double minimumAudioClipSeconds = 0.05;
constexpr double minimumMidiClipBeats = 0.25;

/** Span [a, a + la) collides with [b, b + lb) unless they only touch or overlap by at most
    the position tolerance. */
bool spansCollide (double a, double la, double b, double lb);

/** True when the left clip ends within the junction tolerance of the right clip's start,
    in either direction. Adjacency in the track is the caller's concern. */
bool clipsMeet (const AudioClip& left, const AudioClip& right);

/** The longest crossfade the two clips' handles allow, centred on their junction:
    twice the smaller handle, and 0 when that is negative. */
double crossfadeHandleLimit (const AudioClip& left, const AudioClip& right);

/** Index of the left clip of the junction (left, right) in the track, or -1: the right
    clip must directly follow the left one in the sorted clips, and the two must meet. */
int findJunctionIndex (const AudioTrack& track, const juce::String& leftClipId, const juce::String& rightClipId);

/** The remove-if step of a tempo change: moves the crossfades whose clips are no longer both
    in the track, or no longer meet, behind the returned end; the kept ones keep their order.
    When several clips carry an id, the last one counts. */
std::vector<Crossfade>::iterator removeDetachedCrossfades (std::vector<Crossfade>::iterator first,
                                                          std::vector<Crossfade>::iterator last,
                                                          const AudioTrack& track);

} // namespace pedagogical
