/*
 * Brings delay divisions and reverb families into range, turns a tempo and division into a delay
 * time, and gathers a return's effect fields into one settings value.
 */
#include "model/MixRecords.h"

#include <algorithm>

namespace pedagogical
{

int sanitisedDelayNoteDivision (int division) noexcept
{
    // Division 1 doubles as the fallback: 0, 2, 3 and 4 pass through, while -1 or 7 become 1.
    return (division == 0 || (division >= 2 && division <= 4)) ? division : 1;
}

int sanitisedReverbFamily (int family) noexcept
{
    return (family >= 1 && family <= 3) ? family : 0;
}

double delayDivisionLengthBeats (int division) noexcept
{
    switch (division)
    {
        case 0:  return 1.0;
        case 2:  return 0.75;
        case 3:  return 1.0 / 3.0;
        case 4:  return 0.25;
        default: return 0.5;
    }
}

double synchronisedDelayMs (double tempo, int division) noexcept
{
    // 120 BPM with division 2 gives 500 * 0.75 = 375 ms; tempos below 1 count as 1, which rules
    // out division by zero.
    return 60000.0 / std::max (tempo, 1.0) * delayDivisionLengthBeats (division);
}

AuxEffectSettings makeAuxEffectSettings (const AuxTrack& aux)
{
    // delayFeedbackDb is not carried over, because setAuxEffectSettings derives it from the
    // percentage.
    AuxEffectSettings s;
    s.effectEnabled = aux.effectEnabled;
    s.delayTimingMode = aux.delayTimingMode;
    s.delayNoteDivision = aux.delayNoteDivision;
    s.delayLengthMs = aux.delayLengthMs;
    s.delayFeedbackPercent = aux.delayFeedbackPercent;
    s.delayPingPong = aux.delayPingPong;
    s.reverbFamily = aux.reverbFamily;
    s.reverbPreDelayMs = aux.reverbPreDelayMs;
    s.reverbDecaySeconds = aux.reverbDecaySeconds;
    s.reverbRoomSize = aux.reverbRoomSize;
    s.reverbDamping = aux.reverbDamping;
    s.chorusDepthMs = aux.chorusDepthMs;
    s.chorusSpeedHz = aux.chorusSpeedHz;
    s.chorusWidth = aux.chorusWidth;
    return s;
}

} // namespace pedagogical
