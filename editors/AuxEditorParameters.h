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

/** The auxiliary's effect block as the model stores it in one piece (fractions stay fractions). */
pedagogical::AuxEffectSettings makeAuxEffectSettings (const pedagogical::AuxTrack& aux);

/** The editor's effect code for a model effect: reverb 1, chorus 2, anything else (delay, none) 0. */
int auxEditorEffectFromModel (int modelEffect) noexcept;

/** Divisions 0 and 2 to 4 are kept; anything else is an eighth (1). */
int sanitisedDelayNoteDivision (int division) noexcept;

/** Families 1 to 3 are kept; anything else is a room (0). */
int sanitisedReverbFamily (int family) noexcept;

/** A division's length in beats: 1, 0.5, 0.75, 1/3, 0.25; an unknown division plays as 0.5. */
double delayDivisionLengthBeats (int division) noexcept;

/** The synchronised delay time: 60000 / max(tempo, 1) × the division's length in beats. */
double synchronisedDelayMs (double tempo, int division) noexcept;

} // namespace zendrel
