#include "editors/AuxEditorParameters.h"

#include <algorithm>

namespace zendrel
{

int auxEditorEffectFromModel (int modelEffect) noexcept
{
    if (modelEffect == pedagogical::toInt (pedagogical::AuxEffect::reverb))
        return 1;
    if (modelEffect == pedagogical::toInt (pedagogical::AuxEffect::chorus))
        return 2;
    return 0;
}

int sanitisedDelayNoteDivision (int division) noexcept
{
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
    return 60000.0 / std::max (tempo, 1.0) * delayDivisionLengthBeats (division);
}

AuxEditorParameters makeAuxEditorParameters (const pedagogical::AuxTrack& aux, double tempo)
{
    AuxEditorParameters p;
    p.effect = auxEditorEffectFromModel (aux.effect);
    p.auxName = aux.name;
    p.tempo = tempo;
    p.effectEnabled = aux.effectEnabled;
    p.delaySynchronised = aux.delayTimingMode == pedagogical::toInt (pedagogical::DelayTimingMode::synchronised);
    p.delayNoteDivision = sanitisedDelayNoteDivision (aux.delayNoteDivision);
    p.delayLengthMs = (double) aux.delayLengthMs;
    p.delayFeedbackPercent = aux.delayFeedbackPercent;
    p.delayPingPong = aux.delayPingPong;
    p.reverbFamily = sanitisedReverbFamily (aux.reverbFamily);
    p.reverbPreDelayMs = aux.reverbPreDelayMs;
    p.reverbDecaySeconds = aux.reverbDecaySeconds;
    p.reverbRoomSize = aux.reverbRoomSize * 100.0;
    p.reverbDamping = aux.reverbDamping * 100.0;
    p.chorusDepthMs = aux.chorusDepthMs;
    p.chorusSpeedHz = aux.chorusSpeedHz;
    p.chorusWidth = aux.chorusWidth * 100.0;
    return p;
}

pedagogical::AuxEffectSettings makeAuxEffectSettings (const pedagogical::AuxTrack& aux)
{
    pedagogical::AuxEffectSettings s;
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

} // namespace zendrel
