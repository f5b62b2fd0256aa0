// The model's instrument and auxiliary settings as the plugins and the auxiliary editor receive them.

#include "RebuildTestSupport.h"

#include "editors/AuxEditorParameters.h"
#include "app/InstrumentSettings.h"

namespace zendrel::test
{
namespace
{
using engine::FourOscPlugin;
using Target = FourOscPlugin::ModTarget;
constexpr auto lfo1 = FourOscPlugin::ModSource::lfo1;

// Each member is built from the one before it, and they are destroyed in reverse, so the synth
// goes while its edit and engine still exist. Reordering these lines would break that.
struct SynthSettings : public ::testing::Test
{
    enginetest::TestEngine te;
    std::unique_ptr<engine::Edit> edit = te.makeEdit();
    FourOscPlugin synth { { *edit, FourOscPlugin::xmlTypeName, true } };

    float level (int osc) const { return synth.oscParams[(size_t) osc]->level.get(); }
    int shape (int osc) const   { return synth.oscParams[(size_t) osc]->waveShape.get(); }
};

TEST_F (SynthSettings, OneMonophonicOscillatorThroughALowPassFilter)
{
    struct Case { int waveform; int shape; };
    // Waveform 9 is an unknown number and falls back to the saw, as 2 does. One synth takes all
    // the cases, so each call also has to replace the shape the previous one left.
    for (auto c : { Case { 0, FourOscPlugin::waveSine }, Case { 1, FourOscPlugin::waveTriangle }, Case { 2, FourOscPlugin::waveSaw },
                    Case { 3, FourOscPlugin::waveSquare }, Case { 9, FourOscPlugin::waveSaw } })
    {
        pedagogical::SynthState s;
        s.waveform = c.waveform;
        applySynthSettingsToFourOsc (synth, s);
        EXPECT_EQ (shape (0), c.shape) << c.waveform;
        for (int osc = 1; osc < 4; ++osc)
        {
            EXPECT_EQ (shape (osc), FourOscPlugin::waveNone) << osc;
            EXPECT_FLOAT_EQ (level (osc), -100.0f) << osc;
        }
    }

    pedagogical::SynthState s;
    // Some values change unit on the way: the cutoff in hertz becomes a note number, the resonance
    // and sustain fractions become percentages (0.4 gives 40), and the octave becomes semitones
    // (-1 gives -12). Times, decibels and the LFO rate pass unchanged.
    s.cutoffHz = 880.0;
    s.resonance = 0.4;
    s.attackSeconds = 0.02;
    s.decaySeconds = 0.3;
    s.sustainLevel = 0.6;
    s.releaseSeconds = 0.5;
    s.masterLevelDb = -6.0;
    s.octave = -1;
    s.lfoRateHz = 3.0;
    applySynthSettingsToFourOsc (synth, s);

    EXPECT_EQ (synth.voiceMode.get(), (int) FourOscPlugin::voiceMono);
    EXPECT_EQ (synth.filterType.get(), (int) FourOscPlugin::filterLowPass);
    EXPECT_FLOAT_EQ (synth.filterFreq.get(), 81.0f);
    EXPECT_FLOAT_EQ (synth.filterResonance.get(), 40.0f);
    EXPECT_FLOAT_EQ (synth.ampAttack.get(), 0.02f);
    EXPECT_FLOAT_EQ (synth.ampDecay.get(), 0.3f);
    EXPECT_FLOAT_EQ (synth.ampSustain.get(), 60.0f);
    EXPECT_FLOAT_EQ (synth.ampRelease.get(), 0.5f);
    EXPECT_FALSE (synth.ampAnalog.get());
    EXPECT_FLOAT_EQ (synth.masterLevel.get(), -6.0f);
    EXPECT_FLOAT_EQ (synth.oscParams[0]->tune.get(), -12.0f);
    // The master level carries the -6 dB; the oscillator stays at 0 dB, so the cut is not applied
    // twice.
    EXPECT_FLOAT_EQ (level (0), 0.0f);
    EXPECT_FALSE (synth.lfoParams[0]->sync.get());
    EXPECT_EQ (synth.lfoParams[0]->waveShape.get(), (int) FourOscPlugin::lfoSine);
    EXPECT_FLOAT_EQ (synth.lfoParams[0]->rate.get(), 3.0f);
    EXPECT_FLOAT_EQ (synth.lfoParams[0]->depth.get(), 1.0f);

    // The filter takes its frequency as a fractional MIDI note, 69 + 12 * log2 (hz / 440): 880 Hz
    // is one octave above 440, so 69 + 12 = 81, and 12000 Hz gives about 126.23, within 0.05 of
    // 126.2.
    for (auto [hz, note] : { std::pair { 440.0, 69.0 }, std::pair { 880.0, 81.0 }, std::pair { 12000.0, 126.2 } })
        EXPECT_NEAR (cutoffToFilterNote (hz), note, 0.05) << hz;
}

TEST_F (SynthSettings, TheLfoModulatesOnlyItsTarget)
{
    struct Case { int target; double depth; Target modulated; float modDepth; float osc1Level; };
    // Target::count matches none of the watched targets, so the last two rows expect all three to
    // be unmodulated. The order matters: the row with a level of -0.5 dB comes before two that
    // expect 0 dB, which shows that the level is restored when the modulation goes.
    const Case cases[] = {
        { 0, 1.0, FourOscPlugin::fineTuneTarget (0), 0.225f, 0.0f },
        { 1, 0.5, Target::filterFrequency, 0.089f, 0.0f },
        { 2, 0.5, FourOscPlugin::levelTarget (0), 0.005f, -0.5f },
        { 2, 0.0, Target::count, 0.0f, 0.0f },   // no depth: no modulation, full level
        { 7, 1.0, Target::count, 0.0f, 0.0f },   // unknown target
    };
    const Target watched[] = { FourOscPlugin::fineTuneTarget (0), Target::filterFrequency, FourOscPlugin::levelTarget (0) };

    for (auto& c : cases)
    {
        // Each case starts from the previous one's modulation: changing the target removes it.
        pedagogical::SynthState s;
        s.lfoTarget = c.target;
        s.lfoDepth = c.depth;
        applySynthSettingsToFourOsc (synth, s);

        for (auto t : watched)
        {
            EXPECT_EQ (synth.isModulated (lfo1, t), t == c.modulated) << c.target << " " << (int) t;
            if (t == c.modulated)
            {
                EXPECT_NEAR (synth.getModulationDepth (lfo1, t), c.modDepth, 1.0e-6) << c.target;
            }
        }
        EXPECT_FLOAT_EQ (level (0), c.osc1Level) << c.target << " " << c.depth;
    }
}

TEST (SamplerParameters, TheTracksSamplerStateAndRootNote)
{
    pedagogical::InstrumentTrack track;
    track.samplerRootNote = 48;
    track.sampler.startRatio = 0.1;
    track.sampler.endRatio = 0.8;
    track.sampler.transposeSemitones = -3;
    track.sampler.attackSeconds = 0.05;
    track.sampler.releaseSeconds = 0.2;
    track.sampler.reverse = true;

    using Sampler = pedagogical::PedagogicalSamplerPlugin;
    // An unknown mode, here 5, falls back to one shot. The other fields are checked again in each
    // round because they must not depend on the mode.
    for (auto [mode, expected] : { std::pair { 0, (int) Sampler::oneShot }, std::pair { 1, (int) Sampler::gate },
                                   std::pair { 2, (int) Sampler::loop }, std::pair { 5, (int) Sampler::oneShot } })
    {
        track.sampler.mode = mode;
        const auto p = makeSamplerPluginParameters (track);
        EXPECT_EQ (p.mode, expected) << mode;
        EXPECT_EQ (p.rootNote, 48);
        EXPECT_DOUBLE_EQ (p.startRatio, 0.1);
        EXPECT_DOUBLE_EQ (p.endRatio, 0.8);
        EXPECT_EQ (p.transposeSemitones, -3);
        EXPECT_DOUBLE_EQ (p.attackSeconds, 0.05);
        EXPECT_DOUBLE_EQ (p.releaseSeconds, 0.2);
        EXPECT_TRUE (p.reverse);
    }
}

TEST (GrooveboxParameters, PatternGainsAndClock)
{
    pedagogical::GrooveboxState state;
    state.voices[1].steps = { 0, 3, 0, 2, 0, 1, 0, 3 };
    state.voices[1].variant = 2;
    state.standaloneTempo = 96.0;

    // Gains are 10^(dB / 20): -6 dB gives 0.501187, and 6 dB gives 1.995262, so a boost is not
    // held at 1. At -60 dB the voice is fully silent instead of 0.001, a gap the 1e-5 tolerance
    // can tell, while -59 dB still gives 0.001122. NaN becomes silence too.
    struct Gain { double volumeDb; float gain; };
    for (auto g : { Gain { 0.0, 1.0f }, Gain { -6.0, 0.501187f }, Gain { 6.0, 1.995262f }, Gain { -60.0, 0.0f },
                    Gain { -59.0, 0.001122f }, Gain { std::nan (""), 0.0f } })
    {
        state.voices[1].volumeDb = g.volumeDb;
        EXPECT_NEAR (makeGrooveboxPluginParameters (state, false).voices[1].gain, g.gain, 1.0e-5) << g.volumeDb;
    }

    const auto p = makeGrooveboxPluginParameters (state, false);
    EXPECT_EQ (p.voices[1].steps, (std::array<std::uint8_t, 8> { 0, 3, 0, 2, 0, 1, 0, 3 }));
    EXPECT_EQ (p.voices[1].variant, 2);
    EXPECT_FLOAT_EQ (p.standaloneTempo, 96.0f);

    struct Clock { int syncMode; bool running; bool syncToProject, standaloneRunning; };
    // In mode 0 the groovebox follows the project and the running flag has no effect; in mode 1
    // the flag alone decides whether its own clock runs. No row has both outputs true.
    for (auto c : { Clock { 0, false, true, false }, Clock { 0, true, true, false }, Clock { 1, false, false, false },
                    Clock { 1, true, false, true } })
    {
        state.syncMode = c.syncMode;
        const auto q = makeGrooveboxPluginParameters (state, c.running);
        EXPECT_EQ (q.syncToProject, c.syncToProject) << c.syncMode << c.running;
        EXPECT_EQ (q.standaloneRunning, c.standaloneRunning) << c.syncMode << c.running;
    }
}

TEST (AuxEditorParameters, ModelValuesAsTheEditorShowsThem)
{
    pedagogical::AuxTrack aux;
    aux.name = "Delay";
    aux.reverbRoomSize = 0.65;
    aux.reverbDamping = 0.3;
    aux.chorusWidth = 0.45;
    aux.delayTimingMode = 1;
    aux.delayLengthMs = 420;

    struct Effect { int model, editor; };
    // Model numbers 1 to 3 become editor numbers 0 to 2, one lower; 0 has no lower number to go to
    // and gives 0 as well.
    for (auto e : { Effect { 0, 0 }, Effect { 1, 0 }, Effect { 2, 1 }, Effect { 3, 2 } })
    {
        aux.effect = e.model;
        EXPECT_EQ (makeAuxEditorParameters (aux, 120.0).effect, e.editor) << e.model;
    }

    const auto p = makeAuxEditorParameters (aux, 98.0);
    EXPECT_EQ (p.auxName, "Delay");
    EXPECT_DOUBLE_EQ (p.tempo, 98.0);
    EXPECT_FALSE (p.delaySynchronised);
    EXPECT_DOUBLE_EQ (p.delayLengthMs, 420.0);
    EXPECT_DOUBLE_EQ (p.reverbRoomSize, 65.0);
    EXPECT_DOUBLE_EQ (p.reverbDamping, 30.0);
    EXPECT_DOUBLE_EQ (p.chorusWidth, 45.0);

    struct Enumerated { int model, division, family; };
    // One number feeds both fields, whose ranges and fallbacks differ. A division runs from 0 to 4
    // and falls back to 1; a family runs from 0 to 3 and falls back to 0. So 4 stays 4 as a
    // division but becomes family 0.
    const Enumerated enumerated[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 4, 0 }, { 7, 1, 0 }, { -1, 1, 0 } };
    for (auto c : enumerated)
    {
        aux.delayNoteDivision = c.model;
        aux.reverbFamily = c.model;
        const auto q = makeAuxEditorParameters (aux, 120.0);
        EXPECT_EQ (q.delayNoteDivision, c.division) << c.model;
        EXPECT_EQ (q.reverbFamily, c.family) << c.model;
    }

    const auto settings = makeAuxEffectSettings (aux);
    EXPECT_DOUBLE_EQ (settings.reverbRoomSize, 0.65) << "fractions stay fractions";
    EXPECT_EQ (settings.delayLengthMs, 420);
}

TEST (AuxEditorParameters, SynchronisedDelayTimes)
{
    struct Case { double tempo; int division; double ms; };
    // A beat lasts 60000 / tempo ms, 500 at 120 BPM, and divisions 0 to 4 take 1, 1/2, 3/4, 1/3
    // and 1/4 of it. Division 9 is unknown and counts as 1, hence 250. A tempo of 0 gives the beat
    // of 1 BPM, 60000 ms, instead of a division by zero.
    const Case cases[] = {
        { 120.0, 0, 500.0 }, { 120.0, 1, 250.0 }, { 120.0, 2, 375.0 }, { 120.0, 3, 500.0 / 3.0 }, { 120.0, 4, 125.0 },
        { 60.0, 0, 1000.0 }, { 120.0, 9, 250.0 }, { 0.0, 0, 60000.0 },
    };
    for (auto& c : cases)
        EXPECT_NEAR (synchronisedDelayMs (c.tempo, c.division), c.ms, 1.0e-9) << c.tempo << " / " << c.division;
}

TEST (AuxEditorParameters, EqualWithinANanoUnitNeverForNaN)
{
    AuxEditorParameters a, b;
    b.reverbRoomSize += 5.0e-10;
    EXPECT_TRUE (a == b);
    // The differences add up: 5e-10 still counts as equal, 2.5e-9 in total does not.
    b.reverbRoomSize += 2.0e-9;
    EXPECT_FALSE (a == b);
    b = a;
    b.auxName = "x";
    EXPECT_FALSE (a == b);
    b = a;
    b.delayPingPong = true;
    EXPECT_FALSE (a == b);
    b = a;
    b.chorusSpeedHz = std::nan ("");
    // A difference with NaN does not pass a tolerance test, so parameters holding one are unequal
    // even to themselves.
    EXPECT_FALSE (b == b);
}

} // namespace
} // namespace zendrel::test
