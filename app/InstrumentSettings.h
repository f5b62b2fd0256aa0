#pragma once

#include "model/InstrumentRecords.h"

#include <engine/FourOscPlugin.h>
#include <plugins/GrooveboxPlugin.h>
#include <plugins/PedagogicalSamplerPlugin.h>

namespace zendrel
{

/** Writes the model's synthesiser settings into the engine's four-oscillator synthesiser:
    oscillator 1 alone, monophonic, low-pass filter, amplitude envelope, and LFO 1 on pitch,
    filter or amplitude. Only values that differ (or were never written) are written. A caller
    whose synthesiser is already playing holds the engine device manager's lock. */
void applySynthSettingsToFourOsc (engine::FourOscPlugin& synth, const pedagogical::SynthState& state);

/** The synthesiser's filter frequency (a MIDI note number) for a cut-off in hertz. */
double cutoffToFilterNote (double cutoffHz) noexcept;

/** The sampler's record for an instrument track: its sampler state and root note; an unknown
    mode plays as one-shot. */
pedagogical::PedagogicalSamplerPlugin::Parameters makeSamplerPluginParameters (const pedagogical::InstrumentTrack& track);

/** The groovebox's record for a pattern: steps and variants copied, volumes as linear gains
    (silent at -60 dB and below), and the standalone clock running only when the pattern has
    its own tempo and standaloneRunning is set. */
pedagogical::GrooveboxPlugin::Parameters makeGrooveboxPluginParameters (const pedagogical::GrooveboxState& state,
                                                                        bool standaloneRunning);

} // namespace zendrel
