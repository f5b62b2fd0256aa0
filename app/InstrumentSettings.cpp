/*
 * Translates the project's stored instrument settings into what the sound engines take. The
 * synthesizer path writes straight into a live FourOscPlugin, touching a property only when
 * needed, then rebuilds the LFO routing. The sampler and groovebox paths only build and return a
 * Parameters value, so handing it to a plugin is the caller's job.
 */
#include "app/InstrumentSettings.h"

#include <cmath>

namespace zendrel
{
namespace
{
    using engine::FourOscPlugin;

    // Skips the write when the property is already stored with the same value; one that was never
    // stored is written even if its current value matches. T is deduced from both arguments, so
    // they must agree exactly, hence the casts at the calls.
    template <typename T>
    void writeIfChanged (FourOscPlugin::Property<T>& property, T value)
    {
        if (! property.isStored() || property.get() != value)
            property.set (value);
    }

    // Waveform 2 and any unknown number give the saw.
    int oscillatorWaveShape (int waveform) noexcept
    {
        switch (waveform)
        {
            case 0:  return FourOscPlugin::waveSine;
            case 1:  return FourOscPlugin::waveTriangle;
            case 3:  return FourOscPlugin::waveSquare;
            default: return FourOscPlugin::waveSaw;
        }
    }

    // How far LFO 1 moves each target, as a share of the target's full range: ±45 cents of
    // vibrato, about ±23 semitones of filter sweep, a gentle tremolo.
    constexpr float pitchModulationScale = 0.225f;
    constexpr float filterModulationScale = 0.178f;
    constexpr float amplitudeModulationScale = 0.01f;
}

// Converts a frequency to a fractional MIDI note number, 12 per octave around 440 Hz = 69: 880 Hz
// gives 81 and 220 Hz gives 57. The cutoff must be above 0, as the logarithm has no finite value
// otherwise.
double cutoffToFilterNote (double cutoffHz) noexcept
{
    return std::log2 (cutoffHz / 440.0) * 12.0 + 69.0;
}

// Can be called again on the same synth for every change of state: unchanged properties are left
// alone and the LFO 1 routing is cleared before it is set. Only the first oscillator sounds.
void applySynthSettingsToFourOsc (FourOscPlugin& synth, const pedagogical::SynthState& state)
{
    const auto lfo1 = FourOscPlugin::ModSource::lfo1;
    const float depth = (float) state.lfoDepth;
    const bool modulated = depth > 0.0f;
    const bool amplitudeModulated = modulated && state.lfoTarget == pedagogical::toInt (pedagogical::LfoTarget::amplitude);

    writeIfChanged (synth.voiceMode, (int) FourOscPlugin::voiceMono);

    for (int i = 0; i < FourOscPlugin::numOscillators; ++i)
    {
        auto& osc = *synth.oscParams[(size_t) i];
        if (i == 0)
        {
            writeIfChanged (osc.waveShape, oscillatorWaveShape (state.waveform));
            // An amplitude LFO swings below full level, so the oscillator sits that far down.
            writeIfChanged (osc.level, amplitudeModulated ? -depth : 0.0f);
            // Octaves become semitones: -1 gives -12.
            writeIfChanged (osc.tune, (float) (state.octave * 12));
        }
        else
        {
            writeIfChanged (osc.waveShape, (int) FourOscPlugin::waveNone);
            writeIfChanged (osc.level, -100.0f);
        }
    }

    writeIfChanged (synth.filterType, (int) FourOscPlugin::filterLowPass);
    writeIfChanged (synth.filterFreq, (float) cutoffToFilterNote (state.cutoffHz));
    writeIfChanged (synth.filterResonance, (float) (state.resonance * 100.0));
    writeIfChanged (synth.ampAttack, (float) state.attackSeconds);
    writeIfChanged (synth.ampDecay, (float) state.decaySeconds);
    writeIfChanged (synth.ampSustain, (float) (state.sustainLevel * 100.0));
    writeIfChanged (synth.ampRelease, (float) state.releaseSeconds);
    writeIfChanged (synth.ampAnalog, false);
    writeIfChanged (synth.masterLevel, (float) state.masterLevelDb);

    auto& lfo = *synth.lfoParams[0];
    writeIfChanged (lfo.sync, false);
    writeIfChanged (lfo.waveShape, (int) FourOscPlugin::lfoSine);
    writeIfChanged (lfo.rate, (float) state.lfoRateHz);
    // The LFO itself runs at full depth; the user's depth is applied once, in the modulation
    // amounts below.
    writeIfChanged (lfo.depth, 1.0f);

    // All three targets are cleared before the early return, so that changing the target or
    // setting the depth to 0 leaves no earlier modulation behind.
    synth.clearModulation (lfo1, FourOscPlugin::fineTuneTarget (0));
    synth.clearModulation (lfo1, FourOscPlugin::ModTarget::filterFrequency);
    synth.clearModulation (lfo1, FourOscPlugin::levelTarget (0));

    if (! modulated)
        return;

    // With a depth of 0.5 on target 1, the filter gets 0.5 * 0.178 = 0.089. An unknown target
    // leaves the LFO unrouted.
    switch (state.lfoTarget)
    {
        case 0: synth.setModulationDepth (lfo1, FourOscPlugin::fineTuneTarget (0), depth * pitchModulationScale); break;
        case 1: synth.setModulationDepth (lfo1, FourOscPlugin::ModTarget::filterFrequency, depth * filterModulationScale); break;
        case 2: synth.setModulationDepth (lfo1, FourOscPlugin::levelTarget (0), depth * amplitudeModulationScale); break;
        default: break;
    }
}

// The root note comes from the track itself, the rest from its sampler state. A mode that is
// neither gate nor loop becomes one-shot.
pedagogical::PedagogicalSamplerPlugin::Parameters makeSamplerPluginParameters (const pedagogical::InstrumentTrack& track)
{
    using Sampler = pedagogical::PedagogicalSamplerPlugin;
    const auto& s = track.sampler;

    Sampler::Parameters p;
    p.startRatio = s.startRatio;
    p.endRatio = s.endRatio;
    p.transposeSemitones = s.transposeSemitones;
    p.rootNote = track.samplerRootNote;
    p.mode = s.mode == Sampler::gate ? Sampler::gate : (s.mode == Sampler::loop ? Sampler::loop : Sampler::oneShot);
    p.attackSeconds = s.attackSeconds;
    p.releaseSeconds = s.releaseSeconds;
    p.reverse = s.reverse;
    return p;
}

// The caller's running flag counts only when the groovebox does not follow the project. Voice
// volumes turn from decibels into linear gain: -20 dB gives 0.1, while -60 dB or less gives
// exactly 0.
pedagogical::GrooveboxPlugin::Parameters makeGrooveboxPluginParameters (const pedagogical::GrooveboxState& state,
                                                                        bool standaloneRunning)
{
    pedagogical::GrooveboxPlugin::Parameters p;
    const bool followsProject = state.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::project);
    p.syncToProject = followsProject;
    p.standaloneRunning = ! followsProject && standaloneRunning;
    p.standaloneTempo = (float) state.standaloneTempo;

    // Both loops stop at the shorter of the two sides, so voices or steps absent from the state
    // keep the defaults of Parameters.
    for (size_t v = 0; v < p.voices.size() && v < state.voices.size(); ++v)
    {
        const auto& voice = state.voices[v];
        auto& out = p.voices[v];
        for (size_t s = 0; s < out.steps.size() && s < voice.steps.size(); ++s)
            out.steps[s] = (std::uint8_t) voice.steps[s];
        // NaN fails the comparison and is silent too.
        out.gain = voice.volumeDb > -60.0 ? (float) std::pow (10.0, voice.volumeDb / 20.0) : 0.0f;
        out.variant = voice.variant;
    }
    return p;
}

} // namespace zendrel
