// Cost of the strip inserts (stereo, 512-sample blocks at 48 kHz) against plain scalar kernels
// doing the same arithmetic.
#include "KernelComparison.h"
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>

namespace
{

using pedagogical::StandardCompressorPlugin;
using pedagogical::StandardEqualiserPlugin;
using kernelcomparison::blockSize;
using kernelcomparison::compareWithKernel;
using kernelcomparison::sampleRate;

StandardEqualiserPlugin::Parameters busyEqualiser()
{
    StandardEqualiserPlugin::Parameters p;
    p.inputGainDb = 2.0f;
    p.highPassEnabled = true;
    p.lowGainDb = 3.0f;
    p.midGainDb = -4.0f;
    p.highMidGainDb = 5.0f;
    p.highGainDb = -2.0f;
    p.lowPassEnabled = true;
    p.outputGainDb = -1.0f;
    return p;
}

StandardCompressorPlugin::Parameters busyCompressor()
{
    StandardCompressorPlugin::Parameters p;
    p.thresholdDb = -30.0f;
    p.ratio = 6.0f;
    p.attackMs = 5.0f;
    p.releaseMs = 80.0f;
    return p;
}

void fillWithMusicLikeSignal (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = (blockIndex * blockSize + i) / sampleRate;
            buffer.setSample (c, i, (float) (0.4 * std::sin (2.0 * 3.14159265 * 220.0 * t)
                                             * (0.5 + 0.5 * std::sin (2.0 * 3.14159265 * 3.0 * t + c))));
        }
}

//==============================================================================
// The equaliser's arithmetic written plainly: every sample of each channel through the input
// gain, the stages that change the signal (transposed direct form II, as juce::IIRFilter
// computes it; a band at 0 dB or a switched-off cut filter is left out, as the plugin leaves
// it out), the output gain, a non-finite output replaced by 0, and the peaks.
class PlainEqualiserKernel
{
public:
    PlainEqualiserKernel (const StandardEqualiserPlugin::Parameters& parameters, double rate)
    {
        const auto p = pedagogical::sanitiseParameters (parameters);
        gi = pedagogical::pluginframe::gainFactorFromDb (p.inputGainDb);
        go = pedagogical::pluginframe::gainFactorFromDb (p.outputGainDb);

        const auto designs = pedagogical::designEqualiserStages (p, rate);
        for (int s = 0; s < pedagogical::numEqualiserStages; ++s)
        {
            const auto stage = (pedagogical::EqualiserStage) s;
            if ((stage == pedagogical::EqualiserStage::highPass && ! p.highPassEnabled)
                || (stage == pedagogical::EqualiserStage::lowPass && ! p.lowPassEnabled))
                continue;

            const float* k = designs[(size_t) s].coefficients;
            if (k[0] == 1.0f && k[1] == k[3] && k[2] == k[4])
                continue;

            for (int j = 0; j < 5; ++j)
                coefficients[numStages][j] = k[j];
            ++numStages;
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* d = buffer.getWritePointer (c);
            float (*v)[2] = state[c];

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = gi * d[i];
                inputPeak[c] = std::max (inputPeak[c], std::abs (x));

                for (int s = 0; s < numStages; ++s)
                {
                    const float* k = coefficients[s];
                    const float out = k[0] * x + v[s][0];
                    v[s][0] = k[1] * x - k[3] * out + v[s][1];
                    v[s][1] = k[2] * x - k[4] * out;
                    x = out;
                }

                float y = x * go;
                if (! std::isfinite (y))
                    y = 0.0f;

                d[i] = y;
                outputPeak[c] = std::max (outputPeak[c], std::abs (y));
            }
        }
    }

    float inputPeak[2] {}, outputPeak[2] {};

private:
    float gi = 1.0f, go = 1.0f;
    float coefficients[pedagogical::numEqualiserStages][5] {};
    float state[2][pedagogical::numEqualiserStages][2] {};
    int numStages = 0;
};

//==============================================================================
// The compressor's arithmetic written plainly: per sample the input gain on both channels,
// their louder magnitude as the level, the envelope's attack or release step, the gain curve
// (1 at or below the threshold, log2 and exp2 above), the gain and the output gain on both
// channels with a non-finite output replaced by 0, and the peaks.
class PlainCompressorKernel
{
public:
    PlainCompressorKernel (const StandardCompressorPlugin::Parameters& parameters, double rate)
    {
        const auto p = pedagogical::sanitiseParameters (parameters);
        gi = pedagogical::pluginframe::gainFactorFromDb (p.inputGainDb);
        go = pedagogical::pluginframe::gainFactorFromDb (p.outputGainDb);
        attack = pedagogical::compressorTimeCoefficient (p.attackMs, rate);
        release = pedagogical::compressorTimeCoefficient (p.releaseMs, rate);
        curve = pedagogical::CompressorGainCurve (p.thresholdDb, p.ratio);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float xl = gi * l[i];
            const float xr = gi * r[i];
            inputPeak[0] = std::max (inputPeak[0], std::abs (xl));
            inputPeak[1] = std::max (inputPeak[1], std::abs (xr));

            const float level = std::max (std::abs (xl), std::abs (xr));
            const float k = level > envelope ? attack : release;
            envelope = (1.0f - k) * level + k * envelope;
            largestEnvelope = std::max (largestEnvelope, envelope);

            const float g = curve.gainFor (envelope);
            float yl = g * xl * go;
            float yr = g * xr * go;
            if (! std::isfinite (yl))
                yl = 0.0f;
            if (! std::isfinite (yr))
                yr = 0.0f;

            l[i] = yl;
            r[i] = yr;
            outputPeak[0] = std::max (outputPeak[0], std::abs (yl));
            outputPeak[1] = std::max (outputPeak[1], std::abs (yr));
        }
    }

    float inputPeak[2] {}, outputPeak[2] {}, largestEnvelope = 0.0f;

private:
    float gi = 1.0f, go = 1.0f, attack = 0.0f, release = 0.0f, envelope = 0.0f;
    pedagogical::CompressorGainCurve curve;
};

// Two seconds of a tone under a slow tremolo.
const kernelcomparison::Input& musicLikeInput()
{
    static const auto blocks = []
    {
        kernelcomparison::Input result;
        for (int b = 0; b < 256; ++b)
        {
            result.emplace_back (2, blockSize);
            fillWithMusicLikeSignal (result.back(), b);
        }
        return result;
    }();
    return blocks;
}

void StandardEqualiser (benchmark::State& state)
{
    compareWithKernel<StandardEqualiserPlugin, PlainEqualiserKernel> (state, busyEqualiser(), musicLikeInput());
}

// Every band at 0 dB and both cut filters off: only the gains and the meters remain.
void StandardEqualiserFlat (benchmark::State& state)
{
    compareWithKernel<StandardEqualiserPlugin, PlainEqualiserKernel> (state, {}, musicLikeInput());
}

void StandardCompressor (benchmark::State& state)
{
    compareWithKernel<StandardCompressorPlugin, PlainCompressorKernel> (state, busyCompressor(), musicLikeInput());
}

// A threshold the signal never reaches: the gain is exactly 1 and nothing else is computed.
void StandardCompressorBelowThreshold (benchmark::State& state)
{
    auto parameters = busyCompressor();
    parameters.thresholdDb = 0.0f;
    compareWithKernel<StandardCompressorPlugin, PlainCompressorKernel> (state, parameters, musicLikeInput());
}

// The settings hand-over alone: a block that adopts new settings every time.
void StandardEqualiserAdoptingEveryBlock (benchmark::State& state)
{
    kernelcomparison::PluginHost host;
    auto plugin = host.make<StandardEqualiserPlugin> (busyEqualiser());

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;

    auto parameters = busyEqualiser();
    for (auto _ : state)
    {
        parameters.midGainDb = parameters.midGainDb > 0.0f ? -3.0f : 3.0f;
        plugin->setParameters (parameters);
        plugin->applyToBuffer (rc);
    }

    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (StandardEqualiser);
BENCHMARK (StandardEqualiserFlat);
BENCHMARK (StandardEqualiserAdoptingEveryBlock);
BENCHMARK (StandardCompressor);
BENCHMARK (StandardCompressorBelowThreshold);
