#pragma once

#include "Realtime.h"
#include <juce_audio_basics/juce_audio_basics.h>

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
    void reset() noexcept { remaining = 0; }

    // Adds the clicks of the beats in [t0, t0 + numSamples / rate) that come before
    // beforeTime into the channels.
    void addClicks (float* const* output, int numChannels, int numSamples, double t0, double bpm,
                    bool emphasiseBars, double beforeTime) noexcept ZENDREL_NONBLOCKING;

    // Lets a sounding click finish without starting new ones.
    void continueClick (float* const* output, int numChannels, int numSamples) noexcept ZENDREL_NONBLOCKING;

private:
    double rate = 48000.0;
    int length = 1440;
    int remaining = 0, position = 0;
    double frequency = beatHz;
    float gain = beatGain;

    void render (float* const* output, int numChannels, int start, int end) noexcept ZENDREL_NONBLOCKING;
};

// Sample indices of the beats in a block, and whether each starts a bar (4/4).
struct BeatInBlock
{
    int sample = 0;
    bool barStart = false;
};
int findBeatsInBlock (double t0, int numSamples, double sampleRate, double bpm, BeatInBlock* out, int maxBeats) noexcept ZENDREL_NONBLOCKING;

} // namespace engine
