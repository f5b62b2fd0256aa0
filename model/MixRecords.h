#pragma once

#include "model/Enumerations.h"
#include "model/StandardInsertParameters.h"

#include <juce_core/juce_core.h>

namespace pedagogical
{

/** An auxiliary return with one effect; it keeps the settings of all three effects. */
struct AuxTrack
{
    juce::String id;
    juce::String name;
    int effect = toInt (AuxEffect::none);
    bool effectEnabled = true;
    int delayTimingMode = toInt (DelayTimingMode::synchronised);
    int delayNoteDivision = toInt (DelayNoteDivision::eighth);
    int delayLengthMs = 375;
    double delayFeedbackPercent = 0.0;
    double delayFeedbackDb = -100.0;      // follows delayFeedbackPercent; not written to the document
    bool delayPingPong = false;
    int reverbFamily = toInt (ReverbFamily::room);
    double reverbPreDelayMs = 25.0;
    double reverbDecaySeconds = 1.8;
    double reverbRoomSize = 0.65;
    double reverbDamping = 0.45;
    double chorusDepthMs = 8.0;
    double chorusSpeedHz = 0.8;
    double chorusWidth = 0.8;
    double volumeDb = 0.0;
    bool muted = false;
};

/** The effect values the auxiliary editor hands to the model in one piece. */
struct AuxEffectSettings
{
    bool effectEnabled = true;
    int delayTimingMode = toInt (DelayTimingMode::synchronised);
    int delayNoteDivision = toInt (DelayNoteDivision::eighth);
    int delayLengthMs = 375;
    double delayFeedbackPercent = 0.0;
    bool delayPingPong = false;
    int reverbFamily = toInt (ReverbFamily::room);
    double reverbPreDelayMs = 25.0;
    double reverbDecaySeconds = 1.8;
    double reverbRoomSize = 0.65;
    double reverbDamping = 0.45;
    double chorusDepthMs = 8.0;
    double chorusSpeedHz = 0.8;
    double chorusWidth = 0.8;
};

/** A group bus; it always feeds the master. */
struct GroupTrack
{
    StandardInsertParameters inserts;
    juce::String id;
    juce::String name;
    double volumeDb = 0.0;
    bool muted = false;
    bool eqEnabled = false;
    bool compressorEnabled = false;
};

struct Marker
{
    juce::String id;
    juce::String name;
    double timeSeconds = 0.0;
};

} // namespace pedagogical
