#include "ClickGenerator.h"
#include <cmath>

namespace engine
{

int findBeatsInBlock (double t0, int numSamples, double sampleRate, double bpm, BeatInBlock* out, int maxBeats) noexcept ZENDREL_NONBLOCKING
{
    if (! (bpm > 0.0) || ! (sampleRate > 0.0) || numSamples <= 0)
        return 0;

    const double beatsPerSecond = bpm / 60.0;
    auto beat = (juce::int64) std::ceil (t0 * beatsPerSecond - 1.0e-9);
    int found = 0;

    for (; found < maxBeats; ++beat)
    {
        const auto sample = (int) std::llround (((double) beat / beatsPerSecond - t0) * sampleRate);
        if (sample >= numSamples)
            break;
        out[found++] = { juce::jmax (0, sample), ((beat % 4) + 4) % 4 == 0 };
    }
    return found;
}

void ClickGenerator::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    length = juce::jmax (1, (int) std::lround (clickSeconds * rate));
    remaining = 0;
}

void ClickGenerator::render (float* const* output, int numChannels, int start, int end) noexcept ZENDREL_NONBLOCKING
{
    for (int i = start; i < end && remaining > 0; ++i, ++position, --remaining)
    {
        const double t = position / rate;
        const auto env = (float) std::exp (-t / (clickSeconds * 0.25));
        const auto v = gain * env * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * t);
        for (int ch = 0; ch < numChannels; ++ch)
            output[ch][i] += v;
    }
}

void ClickGenerator::addClicks (float* const* output, int numChannels, int numSamples, double t0, double bpm,
                                bool emphasiseBars, double beforeTime) noexcept ZENDREL_NONBLOCKING
{
    BeatInBlock beats[16];
    const int n = findBeatsInBlock (t0, numSamples, rate, bpm, beats, 16);
    int done = 0;

    for (int b = 0; b < n; ++b)
    {
        if (t0 + beats[b].sample / rate >= beforeTime - 0.5 / rate)
            break;
        render (output, numChannels, done, beats[b].sample);
        done = beats[b].sample;
        const bool accent = emphasiseBars && beats[b].barStart;
        frequency = accent ? accentHz : beatHz;
        gain = accent ? accentGain : beatGain;
        position = 0;
        remaining = length;
    }
    render (output, numChannels, done, numSamples);
}

void ClickGenerator::continueClick (float* const* output, int numChannels, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    render (output, numChannels, 0, numSamples);
}

} // namespace engine
