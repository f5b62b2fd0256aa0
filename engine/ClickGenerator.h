#pragma once

#include "Realtime.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <limits>

namespace engine
{

// The metronome: a short decaying sine on every beat, higher and louder on the first beat of a
// bar when bars are emphasised. Beats are found from edit time, so a jump or a count-in from a
// negative time keeps the grid.
class ClickGenerator
{
public:
    static constexpr double clickSeconds = 0.03;
    static constexpr float beatGain = 0.35f, accentGain = 0.6f;
    static constexpr double beatHz = 1200.0, accentHz = 1800.0;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Adds, into samples [start, start + numSamples) of the channels, the clicks of the beats
    // of that stretch, which begins at edit time t0, that come before beforeTime. Stretches
    // that follow each other in edit time never lose nor repeat a beat between them.
    void addClicks (float* const* output, int numChannels, int start, int numSamples, double t0, double bpm,
                    bool emphasiseBars, double beforeTime) noexcept ZENDREL_NONBLOCKING;

    // Lets a sounding click finish without starting new ones.
    void continueClick (float* const* output, int numChannels, int start, int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    double rate = 48000.0;
    int length = 1440;
    int remaining = 0, position = 0;
    double frequency = beatHz;
    float gain = beatGain;
    double expectedT0 = std::numeric_limits<double>::quiet_NaN(), lastBpm = 0.0;
    juce::int64 lastBeat = std::numeric_limits<juce::int64>::min();

    void render (float* const* output, int numChannels, int start, int end) noexcept ZENDREL_NONBLOCKING;
};

// The beats whose nearest sample lies in a block, with that sample and whether each starts a
// bar (4/4). A beat half a sample before t0 belongs to this block, not the previous one.
struct BeatInBlock
{
    juce::int64 beat = 0;
    int sample = 0;
    bool barStart = false;
};
int findBeatsInBlock (double t0, int numSamples, double sampleRate, double bpm, BeatInBlock* out, int maxBeats) noexcept ZENDREL_NONBLOCKING;

} // namespace engine
