/*
 * Adds metronome clicks on top of the output and finds which beats fall in a block. addClicks asks
 * findBeatsInBlock for the beats of a stretch, renders the old click up to each new one, then
 * restarts the click there. The click's position and remaining samples persist between calls, so a
 * click begun in one block can end in a later one. prepare sets the rate and the click length that
 * rendering uses.
 */
#include "ClickGenerator.h"
#include <cmath>

namespace engine
{

int findBeatsInBlock (double t0, int numSamples, double sampleRate, double bpm, BeatInBlock* out, int maxBeats) noexcept ZENDREL_NONBLOCKING
{
    // Written as negations so that a NaN tempo or rate also gives no beats.
    if (! (bpm > 0.0) || ! (sampleRate > 0.0) || numSamples <= 0)
        return 0;

    const double beatsPerSecond = bpm / 60.0;
    // Rounded to the nearest sample, a beat in the last half sample of the previous block
    // falls on sample 0 of this one.
    auto beat = (juce::int64) std::ceil ((t0 - 0.5 / sampleRate) * beatsPerSecond - 1.0e-9);
    int found = 0;

    for (; found < maxBeats; ++beat)
    {
        // At 120 bpm and 48 kHz with t0 = 0.49, beat 1 lies at 0.5 s: 0.01 s on, sample 480.
        const auto sample = (int) std::llround (((double) beat / beatsPerSecond - t0) * sampleRate);
        if (sample >= numSamples)
            break;
        // The second modulo keeps the remainder non-negative: beat -4 starts a bar, while beat -1
        // gives 3 and does not.
        out[found++] = { beat, juce::jmax (0, sample), ((beat % 4) + 4) % 4 == 0 };
    }
    return found;
}

void ClickGenerator::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    length = juce::jmax (1, (int) std::lround (clickSeconds * rate));
    reset();
}

void ClickGenerator::reset() noexcept
{
    remaining = 0;
    // NaN fails the comparison in addClicks, so the next stretch does not count as following.
    expectedT0 = std::numeric_limits<double>::quiet_NaN();
    lastBeat = std::numeric_limits<juce::int64>::min();
}

void ClickGenerator::render (float* const* output, int numChannels, int start, int end) noexcept ZENDREL_NONBLOCKING
{
    for (int i = start; i < end && remaining > 0; ++i, ++position, --remaining)
    {
        const double t = position / rate;
        // Four time constants fit in the click, so it ends at about 2% of its level.
        const auto env = (float) std::exp (-t / (clickSeconds * 0.25));
        const auto v = gain * env * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * t);
        for (int ch = 0; ch < numChannels; ++ch)
            output[ch][i] += v;
    }
}

void ClickGenerator::addClicks (float* const* output, int numChannels, int start, int numSamples, double t0, double bpm,
                                bool emphasiseBars, double beforeTime) noexcept ZENDREL_NONBLOCKING
{
    // A beat rounded onto the boundary may show in both stretches: played once, in the first.
    const bool follows = std::abs (t0 - expectedT0) * rate < 0.5 && bpm == lastBpm;
    if (! follows)
        lastBeat = std::numeric_limits<juce::int64>::min();
    expectedT0 = t0 + numSamples / rate;
    lastBpm = bpm;

    BeatInBlock beats[16];
    const int n = findBeatsInBlock (t0, numSamples, rate, bpm, beats, 16);
    int done = 0;

    for (int b = 0; b < n; ++b)
    {
        if (beats[b].beat <= lastBeat)
            continue;
        // Recorded even when beforeTime then withholds the beat, so a following stretch does not
        // play it.
        lastBeat = beats[b].beat;
        if (t0 + beats[b].sample / rate >= beforeTime - 0.5 / rate)
            continue;
        render (output, numChannels, start + done, start + beats[b].sample);
        done = beats[b].sample;
        const bool accent = emphasiseBars && beats[b].barStart;
        frequency = accent ? accentHz : beatHz;
        gain = accent ? accentGain : beatGain;
        position = 0;
        remaining = length;
    }
    render (output, numChannels, start + done, start + numSamples);
}

void ClickGenerator::continueClick (float* const* output, int numChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    expectedT0 = std::numeric_limits<double>::quiet_NaN();
    render (output, numChannels, start, start + numSamples);
}

} // namespace engine
