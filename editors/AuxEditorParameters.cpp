/*
 * Converts a model auxiliary track and a tempo into the record its editor works on, renumbering
 * the effect, passing the enumerated choices through the model's sanitisers and turning fractions
 * into percent.
 */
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
    // The model holds a fraction, so 0.55 becomes 55 here, on the scale of the editor's 0 to 100
    // knob. Damping and chorus width are scaled the same way, while feedback is copied unscaled.
    p.reverbRoomSize = aux.reverbRoomSize * 100.0;
    p.reverbDamping = aux.reverbDamping * 100.0;
    p.chorusDepthMs = aux.chorusDepthMs;
    p.chorusSpeedHz = aux.chorusSpeedHz;
    p.chorusWidth = aux.chorusWidth * 100.0;
    return p;
}

} // namespace zendrel
