/*
 * Synthesises the drum sounds sample by sample from sines, square waves and filtered noise, shaped
 * by exponential decays. renderVoice turns a voice's sample count into seconds, ends the voice
 * after its set length, hands it to the matching drum function and pans the mono result. Phases
 * and filter memories live in the voice state, while tables of constants describe the variants.
 * Filter coefficients are worked out beforehand by makeVoiceCoefficients and hold for one sample
 * rate only. The noise state is passed in and advanced by each draw, so the order of draws is part
 * of the sound.
 */
#include "GrooveboxVoices.h"

#include <algorithm>
#include <cmath>

namespace pedagogical::groovebox
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double pi = 3.1415926535897932384626433832795;
    constexpr double snareReferenceHz = 130.8127826502993; // C3

    // The upper limit of 0.45 times the rate keeps the tangent in getFilterCoefficients well away
    // from its pole at half the rate. The inner max keeps the limits in order at very low rates,
    // since std::clamp needs low <= high.
    double clampCutoff (double cutoffHz, double sampleRate) noexcept
    {
        return std::clamp (cutoffHz, 20.0, std::max (20.0, 0.45 * sampleRate));
    }

    // The phase is summed from the present frequency, so a gliding pitch causes no jumps. Wrapping
    // to one turn keeps precision over long notes and doesn't change the sine.
    void advanceRadians (double& phase, double hz, double sampleRate) noexcept
    {
        phase += twoPi * hz / sampleRate;
        phase -= twoPi * std::floor (phase / twoPi);
    }

    // The same accumulation counted in whole cycles, 0 up to 1, which lets a square wave be read
    // off by comparing with 0.5.
    void advanceCycles (double& phase, double hz, double sampleRate) noexcept
    {
        phase += hz / sampleRate;
        phase -= std::floor (phase);
    }

    // Starts at 1 and falls to about 0.37 after one time constant.
    double decay (double t, double timeConstant) noexcept { return std::exp (-t / timeConstant); }

    //==========================================================================
    struct KickVariant { double base, drop, pitchTime, ampTime, drive, click, level; };
    // Pitch starts at base plus drop and settles at base, so the first variant glides from 119 Hz
    // down to 47 Hz.
    constexpr std::array<KickVariant, 3> kickVariants { {
        { 47.0,  72.0, 0.038, 0.46, 1.55, 0.10, 0.94 },
        { 64.0, 238.0, 0.010, 0.19, 1.35, 0.30, 0.88 },
        { 51.0, 156.0, 0.022, 0.38, 2.80, 0.16, 0.82 } } };

    float renderKick (GrooveboxVoiceState& v, double t, const VoiceCoefficients& c, std::uint32_t& noise) noexcept
    {
        const auto& k = kickVariants[(size_t) v.variant];
        advanceRadians (v.phases[0], k.base + k.drop * decay (t, k.pitchTime), c.sampleRate);

        // Dividing by tanh of the drive brings the peak back to 1, so more drive changes the shape
        // and not the height. For a drive of 1.55 the divisor is about 0.914.
        double body = std::tanh (k.drive * std::sin (v.phases[0])) / c.kickTanhDrive[(size_t) v.variant];
        // The second variant mixes in a sine an octave higher; doubling a wrapped phase is
        // harmless because a whole turn stays a whole number of turns.
        if (v.variant == 1)
            body = 0.22 * std::sin (2.0 * v.phases[0]) + 0.8 * body;

        // The filter runs for the whole note although its click fades within milliseconds, so the
        // kick takes one noise value per sample throughout.
        const auto filtered = stateVariableFilter (drawNoise (noise), v.filterA, c.kickClick);
        const double click = decay (t, 0.0035) * filtered.band * k.click;

        return (float) ((click + body * decay (t, k.ampTime)) * k.level * v.amplitude);
    }

    //==========================================================================
    struct SnareVariant { double tune1, tune2, bandLow, bandHigh, noiseTime, toneTime, noiseLevel, mix, drive; };
    // The two tunings are in semitones from snareReferenceHz and are turned into Hz once, in
    // makeVoiceCoefficients.
    constexpr std::array<SnareVariant, 3> snareVariants { {
        {  4.0,  -4.0, 120.0, 10800.0, 0.030, 0.034, 0.58, 0.54, 2.15 },
        {  0.0, -10.0,  95.0,  9000.0, 0.043, 0.040, 0.62, 0.62, 2.45 },
        { -5.0, -17.0,  75.0,  7200.0, 0.060, 0.046, 0.66, 0.72, 2.80 } } };

    float renderSnare (GrooveboxVoiceState& v, double t, const VoiceCoefficients& c, std::uint32_t& noise) noexcept
    {
        const auto variant = (size_t) v.variant;
        const auto& s = snareVariants[variant];
        // Both tones start 1.42 times too high and drop to their pitch with an 11 ms time
        // constant.
        const double bend = 1.0 + 0.42 * decay (t, 0.011);
        advanceRadians (v.phases[0], c.snareToneHz[variant][0] * bend, c.sampleRate);
        advanceRadians (v.phases[1], c.snareToneHz[variant][1] * bend, c.sampleRate);

        // One noise value feeds all the filters below. The differences work as band and high
        // filters only because both sides come from the same input; separate draws wouldn't
        // cancel.
        const float n = drawNoise (noise);
        const double bandNoise = (double) onePoleLowPass (n, v.onePoleStates[0], c.snareBandHigh[variant])
                               - (double) onePoleLowPass (n, v.onePoleStates[1], c.snareBandLow[variant]);
        // Taking the low part away from the noise leaves what lies above the cutoff.
        const double highNoise = (double) n - (double) stateVariableFilter (n, v.filterA, c.snareHigh).low;

        const double tone1 = std::sin (v.phases[0]);
        const double tone2 = std::sin (v.phases[1]);

        // Dividing by mix + 1 keeps the weighted pair of tones within -1 to 1 whatever the mix.
        // The last term is a very short attack of noise and tone.
        const double body = (decay (t, 0.025) * highNoise * 0.34 + bandNoise * 0.62) * decay (t, s.noiseTime) * s.noiseLevel
                          + decay (t, s.toneTime) * ((tone2 * s.mix + tone1) / (s.mix + 1.0)) * 0.76
                          + decay (t, 0.0024) * (0.11 * n + 0.055 * tone1);

        // A driven copy, scaled back by tanh of its drive, is blended with the plain signal, so
        // the hit gains grit without losing its dynamics.
        return (float) ((0.54 * std::tanh (s.drive * body) / c.snareTanhDrive[variant] + 0.46 * body) * 1.08 * v.amplitude);
    }

    //==========================================================================
    struct HatVariant { double ratio, noiseMix, filter1, filter2, closedTime, openTime, level; };
    constexpr std::array<HatVariant, 3> hatVariants { {
        { 0.88, 0.22,  7600.0, 6200.0, 0.030, 0.16, 1.45 },
        { 1.00, 0.16,  9200.0, 7400.0, 0.036, 0.22, 1.80 },
        { 1.21, 0.10, 10600.0, 8200.0, 0.044, 0.29, 1.65 } } };
    constexpr std::array<double, 6> hatPartialsHz { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };

    // Open and closed hats share oscillators and filters, and differ in this decay time and in
    // their pan.
    double hatTimeConstant (int voice, int variant) noexcept
    {
        const auto& h = hatVariants[(size_t) variant];
        return voice == openHat ? h.openTime : h.closedTime;
    }

    float renderHat (int voice, GrooveboxVoiceState& v, double t, const VoiceCoefficients& c, std::uint32_t& noise) noexcept
    {
        const auto& h = hatVariants[(size_t) v.variant];
        const double tau = hatTimeConstant (voice, v.variant);

        double metal = 0.0;
        for (size_t i = 0; i < hatPartialsHz.size(); ++i)
        {
            advanceCycles (v.phases[i], h.ratio * hatPartialsHz[i], c.sampleRate);
            // Square waves at unrelated frequencies sum to a metallic tone. Dividing by the six
            // partials afterwards keeps it within -1 to 1.
            metal += v.phases[i] < 0.5 ? 1.0 : -1.0;
        }
        metal /= 6.0;

        const double x = metal * (1.0 - h.noiseMix) + (double) drawNoise (noise) * h.noiseMix;
        // The two filters run in series, so they need separate memories: filterA passes a band,
        // and taking away the low output of filterB then thins out what lies below.
        const float b = stateVariableFilter ((float) x, v.filterA, c.hatFirst[(size_t) v.variant]).band;
        const double hp = (double) b - (double) stateVariableFilter (b, v.filterB, c.hatSecond[(size_t) v.variant]).low;

        // The weights add up to 1: a fast part gives the attack and a slower one the tail. With a
        // time constant of 0.030 s the fast part uses 0.009 s.
        const double envelope = 0.72 * decay (t, 0.3 * tau) + 0.28 * decay (t, tau);
        // The level rises over the first millisecond, so the hit starts from zero instead of with
        // a jump.
        return (float) (envelope * std::min (t / 0.001, 1.0) * hp * h.level * v.amplitude);
    }

    //==========================================================================
    struct ClapVariant
    {
        std::array<double, 4> onsets, weights;
        double tailStart, tailTime, tailLevel, filter, level, pan;
    };
    // The fourth burst of the first variant has weight 0, so it claps three times and the second
    // variant four. In both, the tail starts at the last burst that sounds.
    constexpr std::array<ClapVariant, 2> clapVariants { {
        { { 0.0, 0.009, 0.0185, 0.0315 }, { 1.0, 0.82, 0.66, 0.0 }, 0.0185, 0.05, 0.16, 1250.0, 1.0, -0.08 },
        { { 0.0, 0.0125, 0.025, 0.037 },  { 1.0, 0.9, 0.8, 0.7 },   0.037,  0.13, 0.34, 1050.0, 1.2,  0.26 } } };

    float renderClap (GrooveboxVoiceState& v, double t, const VoiceCoefficients& coefficients, std::uint32_t& noise) noexcept
    {
        const auto& c = clapVariants[(size_t) v.variant];

        double bursts = 0.0;
        for (size_t i = 0; i < c.onsets.size(); ++i)
        {
            const double since = t - c.onsets[i];
            // A burst is dropped after 20 ms, when it has decayed to about 0.3 percent. Bursts
            // overlap and add up: at 10 ms the first variant has 0.053 from the first burst and
            // 0.611 from the second, together about 0.664.
            if (since >= 0.0 && since < 0.02)
                bursts += c.weights[i] * decay (since, 0.0034);
        }

        const double tail = t > c.tailStart ? c.tailLevel * decay (t - c.tailStart, c.tailTime) : 0.0;

        const float b = stateVariableFilter (drawNoise (noise), v.filterA, coefficients.clapBand[(size_t) v.variant]).band;
        // A second draw gives this band its own noise, independent of the one above. Both of its
        // low passes must get this same value for their difference to be a band.
        const float second = drawNoise (noise);
        const double m = (double) onePoleLowPass (second, v.onePoleStates[0], coefficients.clapHigh)
                       - (double) onePoleLowPass (second, v.onePoleStates[1], coefficients.clapLow);

        return (float) (v.amplitude * ((m * 0.28 + (double) b * 1.9) * c.level * (tail + bursts)));
    }

    //==========================================================================
    float renderPercussion (GrooveboxVoiceState& v, double t, const VoiceCoefficients& c, std::uint32_t& noise) noexcept
    {
        const double sr = c.sampleRate;
        double out = 0.0;

        if (v.variant == 0)
        {
            // The pitch falls from 156 Hz to 104 Hz, and the second sine follows it at 1.59 times
            // the frequency, which isn't a whole harmonic.
            const double hz = 104.0 + 52.0 * decay (t, 0.055);
            advanceRadians (v.phases[0], hz, sr);
            advanceRadians (v.phases[1], 1.59 * hz, sr);
            const float click = stateVariableFilter (drawNoise (noise), v.filterA, c.percussionClick).band;
            out = (decay (t, 0.07) * 0.18 * std::sin (v.phases[1])
                   + decay (t, 0.24) * std::sin (v.phases[0])
                   + decay (t, 0.006) * 0.3 * click) * 0.86;
        }
        else if (v.variant == 1)
        {
            advanceRadians (v.phases[0], 540.0, sr);
            advanceRadians (v.phases[1], 800.0, sr);
            // Zero counts as positive, so each square is either 1 or -1 and their halved sum is
            // -1, 0 or 1.
            auto sign = [] (double x) { return x >= 0.0 ? 1.0 : -1.0; };
            const double s = (sign (std::sin (v.phases[1])) + sign (std::sin (v.phases[0]))) / 2.0;
            const float bell = stateVariableFilter ((float) s, v.filterA, c.percussionBell).band;
            // A short strike and a longer ring with weights that add up to 1.
            out = (0.38 * decay (t, 0.21) + 0.62 * decay (t, 0.012)) * 0.88 * bell;
        }
        else
        {
            advanceRadians (v.phases[0], 2470.0, sr);
            advanceRadians (v.phases[1], 3710.0, sr);
            out = (0.2 * std::sin (v.phases[1]) + 0.76 * std::sin (v.phases[0])) * decay (t, 0.026);
        }

        return (float) (out * v.amplitude);
    }

    // Positions run from -1 on the left to 1 on the right. Only the clap's place depends on its
    // variant, which must already be in range.
    float getPan (int voice, int variant) noexcept
    {
        switch (voice)
        {
            case kick:       return 0.0f;
            case snare:      return 0.1f;
            case closedHat:  return -0.34f;
            case openHat:    return 0.38f;
            case clap:       return (float) clapVariants[(size_t) variant].pan;
            default:         return 0.27f;
        }
    }
}

//==============================================================================
std::uint32_t nextNoiseState (std::uint32_t x) noexcept
{
    // An xorshift step: zero would map to itself for good, so it is replaced by the seed.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x == 0 ? noiseSeed : x;
}

float drawNoise (std::uint32_t& state) noexcept
{
    state = nextNoiseState (state);
    // The top 24 bits fit a float exactly and are scaled to about -1 to 1. A state of 0x80000000
    // gives 8388608, which comes out at about 0.
    return (float) (state >> 8) * 1.192093e-7f - 1.0f;
}

double getOnePoleCoefficient (double cutoffHz, double sampleRate) noexcept
{
    // This is the share of the old output kept per sample. For 2400 Hz at 48000 Hz it is about
    // 0.73.
    return std::exp (-twoPi * clampCutoff (cutoffHz, sampleRate) / sampleRate);
}

float onePoleLowPass (float x, float& y, double a) noexcept
{
    // The output moves the remaining share towards the input: with 0.73 kept, a jump from 0 to 1
    // gives 0.27 on the first sample.
    y += (float) ((1.0 - a) * ((double) x - (double) y));
    return y;
}

// Works the coefficient out on each call; the drum functions use the overload that takes it ready
// made.
float onePoleLowPass (float x, float& y, double cutoffHz, double sampleRate) noexcept
{
    return onePoleLowPass (x, y, getOnePoleCoefficient (cutoffHz, sampleRate));
}

FilterCoefficients getFilterCoefficients (double cutoffHz, double q, double sampleRate) noexcept
{
    // The tangent corrects the frequency warping of the digital filter, so the cutoff lands where
    // asked; at a quarter of the sample rate it is 1. The floor on q prevents a division by zero
    // and limits the damping to 10.
    return { std::tan (pi * clampCutoff (cutoffHz, sampleRate) / sampleRate), 1.0 / std::max (q, 0.1) };
}

FilterOutput stateVariableFilter (float x, std::array<float, 2>& s, double cutoffHz, double q, double sampleRate) noexcept
{
    return stateVariableFilter (x, s, getFilterCoefficients (cutoffHz, q, sampleRate));
}

// Must be called again when the sample rate changes. The rate is stored with the results so that
// the oscillators and filters use the same one.
VoiceCoefficients makeVoiceCoefficients (double sampleRate) noexcept
{
    VoiceCoefficients c;
    c.sampleRate = sampleRate;
    c.kickClick = getFilterCoefficients (1600.0, 0.9, sampleRate);
    c.snareHigh = getFilterCoefficients (1800.0, 0.7, sampleRate);
    c.clapHigh = getOnePoleCoefficient (7200.0, sampleRate);
    c.clapLow = getOnePoleCoefficient (2400.0, sampleRate);
    c.percussionClick = getFilterCoefficients (900.0, 0.8, sampleRate);
    c.percussionBell = getFilterCoefficients (1050.0, 1.4, sampleRate);

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& s = snareVariants[i];
        c.kickTanhDrive[i] = std::tanh (kickVariants[i].drive);
        c.snareTanhDrive[i] = std::tanh (s.drive);
        c.snareBandHigh[i] = getOnePoleCoefficient (s.bandHigh, sampleRate);
        c.snareBandLow[i] = getOnePoleCoefficient (s.bandLow, sampleRate);
        // Twelve semitones double the frequency: tunings of 4 and -4 give about 164.8 Hz and 103.8
        // Hz.
        c.snareToneHz[i] = { std::pow (2.0, s.tune1 / 12.0) * snareReferenceHz, std::pow (2.0, s.tune2 / 12.0) * snareReferenceHz };
        c.hatFirst[i] = getFilterCoefficients (hatVariants[i].filter1, 1.7, sampleRate);
        c.hatSecond[i] = getFilterCoefficients (hatVariants[i].filter2, 0.7, sampleRate);
    }

    // The clap has two variants, so it can't share the loop of three above.
    for (size_t i = 0; i < 2; ++i)
        c.clapBand[i] = getFilterCoefficients (clapVariants[i].filter, 1.6, sampleRate);

    return c;
}

FilterOutput stateVariableFilter (float x, std::array<float, 2>& s, FilterCoefficients c) noexcept
{
    const double g = c.g;
    const double k = c.k;
    // The band output is solved directly from the input and both old states, with no sample of
    // delay in the feedback. The divisor is at least 1 because g and k aren't negative.
    const double band = ((double) s[0] + g * ((double) x - (double) s[1])) / (1.0 + g * (g + k));
    const double low = (double) s[1] + g * band;
    // The states are updated only after both outputs are known, since those need the old values.
    // For a steady input the filter settles with low equal to the input and band at 0.
    s[0] = (float) (2.0 * band - (double) s[0]);
    s[1] = (float) (2.0 * low - (double) s[1]);
    return { (float) low, (float) band };
}

StereoValue equalPowerPan (float x, float pan) noexcept
{
    // The squares of the two gains add up to 1, so loudness stays even across the field. A pan of
    // 0.38 gives about 0.557 left and 0.831 right. Beyond -1 to 1 a square root would turn NaN.
    return { x * std::sqrt ((1.0f - pan) * 0.5f), x * std::sqrt ((1.0f + pan) * 0.5f) };
}

double getVoiceEndTime (int voice, int variant) noexcept
{
    variant = std::clamp (variant, 0, getMaxVariant (voice));

    switch (voice)
    {
        case kick:
            // After seven time constants about 0.1 percent is left, so the voice can stop unheard.
            // The first variant lasts 3.22 s.
            return 7.0 * kickVariants[(size_t) variant].ampTime;
        case snare:
        {
            const auto& s = snareVariants[(size_t) variant];
            return 7.0 * std::max (s.noiseTime, s.toneTime);
        }
        case closedHat:
        case openHat:
            return 6.0 * hatTimeConstant (voice, variant);
        case clap:
            // The extra 0.05 s covers the bursts that come before the tail, which starts 0.037 s
            // in at the latest.
            return 6.0 * clapVariants[(size_t) variant].tailTime + 0.05;
        default:
            return variant == 0 ? 1.6 : (variant == 1 ? 1.2 : 0.28);
    }
}

// The caller has to raise samplesSinceTrigger after each call, since this function only reads it.
StereoValue renderVoice (int voice, GrooveboxVoiceState& v, const VoiceCoefficients& coefficients, std::uint32_t& noiseState) noexcept
{
    const double sampleRate = coefficients.sampleRate;
    if (! v.active)
        return {};

    // The limited value is written back because the drum functions index their tables with it
    // unchecked.
    v.variant = std::clamp (v.variant, 0, getMaxVariant (voice));
    const double t = (double) v.samplesSinceTrigger / sampleRate;

    // A first-variant closed hat ends after 6 * 0.030 = 0.18 s, which is 8640 samples at 48000 Hz.
    // Clearing active lets the caller skip the voice from then on.
    if (t > getVoiceEndTime (voice, v.variant))
    {
        v.active = false;
        return {};
    }

    float mono = 0.0f;

    switch (voice)
    {
        case kick:       mono = renderKick (v, t, coefficients, noiseState); break;
        case snare:      mono = renderSnare (v, t, coefficients, noiseState); break;
        case closedHat:
        case openHat:    mono = renderHat (voice, v, t, coefficients, noiseState); break;
        case clap:       mono = renderClap (v, t, coefficients, noiseState); break;
        default:         mono = renderPercussion (v, t, coefficients, noiseState); break;
    }

    return equalPowerPan (mono, getPan (voice, v.variant));
}

} // namespace pedagogical::groovebox
