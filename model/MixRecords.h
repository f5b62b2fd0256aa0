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

/** The auxiliary's effect block as the model stores it in one piece (fractions stay fractions). */
AuxEffectSettings makeAuxEffectSettings (const AuxTrack& aux);

/** Divisions 0 and 2 to 4 are kept; anything else is an eighth (1). */
int sanitisedDelayNoteDivision (int division) noexcept;

/** Families 1 to 3 are kept; anything else is a room (0). */
int sanitisedReverbFamily (int family) noexcept;

/** A division's length in beats: 1, 0.5, 0.75, 1/3, 0.25; an unknown division plays as 0.5. */
double delayDivisionLengthBeats (int division) noexcept;

/** The synchronised delay time: 60000 / max(tempo, 1) × the division's length in beats. */
double synchronisedDelayMs (double tempo, int division) noexcept;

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
