#pragma once

#include "model/RecordId.h"
#include "model/StandardInsertParameters.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace pedagogical
{

/** One occurrence of a media file on an audio track; times in seconds. */
struct AudioClip
{
    juce::String id;
    juce::String name;
    juce::File source;
    double startSeconds = 0.0;
    double startBeats = 0.0;              // the same start in beats, kept across tempo changes
    double durationSeconds = 0.0;
    double sourceOffsetSeconds = 0.0;
    double sourceDurationSeconds = 0.0;
    double sourceSampleRate = 0.0;        // 0 when not recorded
    double fadeInSeconds = 0.0;
    double fadeOutSeconds = 0.0;
    double gainDb = 0.0;
    juce::String repeatSourceId;          // the clip this one repeats, empty for an ordinary clip
    bool enabled = true;

    double endSeconds() const noexcept    { return startSeconds + durationSeconds; }
};

/** A crossfade at the junction of two adjacent clips of one audio track. */
struct Crossfade
{
    juce::String leftClipId;
    juce::String rightClipId;
    double durationSeconds = 0.0;
};

/** A mono or stereo audio track. */
struct AudioTrack
{
    StandardInsertParameters inserts;
    juce::String id;
    juce::String name;
    int channels = 1;
    juce::String output { masterOutputId };
    double volumeDb = 0.0;
    double pan = 0.0;
    bool muted = false;
    bool solo = false;
    bool recordArmed = false;
    bool inputMonitoring = false;
    juce::String inputName;
    bool eqEnabled = false;
    bool compressorEnabled = false;
    bool compressorBeforeEq = false;
    double delaySendDb = -60.0;           // slot one: the first auxiliary return
    double reverbSendDb = -60.0;          // slot two: the second auxiliary return
    bool delaySendMuted = false;
    bool reverbSendMuted = false;
    bool delaySendPreFader = false;
    bool reverbSendPreFader = false;
    std::vector<AudioClip> clips;         // sorted by startSeconds, never overlapping
    std::vector<Crossfade> crossfades;    // at most one per junction
};

} // namespace pedagogical
