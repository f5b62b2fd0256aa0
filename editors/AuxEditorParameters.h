#pragma once

#include "model/MixRecords.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace zendrel
{

// The effect settings of one auxiliary return as its editor shows and edits them: percent
// where the model stores fractions, and the editor's own effect numbering. The editor and the
// application that hosts it share this one record and its conversions from the model.
struct AuxEditorParameters
{
    int effect = 0;                       // 0 delay, 1 reverb, 2 chorus
    juce::String auxName;
    double tempo = 120.0;
    bool effectEnabled = true;
    bool delaySynchronised = true;
    int delayNoteDivision = 1;            // 0 quarter, 1 eighth, 2 dotted eighth, 3 eighth triplet, 4 sixteenth
    double delayLengthMs = 250.0;
    double delayFeedbackPercent = 0.0;
    bool delayPingPong = false;
    int reverbFamily = 0;                 // 0 room, 1 hall, 2 plate, 3 chamber
    double reverbPreDelayMs = 25.0;
    double reverbDecaySeconds = 1.8;
    double reverbRoomSize = 55.0;         // percent
    double reverbDamping = 45.0;          // percent
    double chorusDepthMs = 8.0;
    double chorusSpeedHz = 0.8;
    double chorusWidth = 80.0;            // percent

    // Integers, switches and the name exactly; doubles within 1e-9 (NaN is never equal).
    bool operator== (const AuxEditorParameters& other) const noexcept
    {
        const auto near = [] (double a, double b) { return std::abs (a - b) <= 1.0e-9; };

        return effect == other.effect && auxName == other.auxName && effectEnabled == other.effectEnabled
            && delaySynchronised == other.delaySynchronised && delayPingPong == other.delayPingPong
            && delayNoteDivision == other.delayNoteDivision && reverbFamily == other.reverbFamily
            && near (tempo, other.tempo) && near (delayLengthMs, other.delayLengthMs)
            && near (delayFeedbackPercent, other.delayFeedbackPercent)
            && near (reverbPreDelayMs, other.reverbPreDelayMs) && near (reverbDecaySeconds, other.reverbDecaySeconds)
            && near (reverbRoomSize, other.reverbRoomSize) && near (reverbDamping, other.reverbDamping)
            && near (chorusDepthMs, other.chorusDepthMs) && near (chorusSpeedHz, other.chorusSpeedHz)
            && near (chorusWidth, other.chorusWidth);
    }

    bool operator!= (const AuxEditorParameters& other) const noexcept   { return ! operator== (other); }
};

/** The editor's record for an auxiliary; an auxiliary without effect shows the delay page. */
AuxEditorParameters makeAuxEditorParameters (const pedagogical::AuxTrack& aux, double tempo);

/** The editor's effect code for a model effect: reverb 1, chorus 2, anything else (delay, none) 0. */
int auxEditorEffectFromModel (int modelEffect) noexcept;

// The model's conversions, named here as the editor and its host call them.
using pedagogical::makeAuxEffectSettings;
using pedagogical::sanitisedDelayNoteDivision;
using pedagogical::sanitisedReverbFamily;
using pedagogical::delayDivisionLengthBeats;
using pedagogical::synchronisedDelayMs;

} // namespace zendrel
