// Cost of the auxiliary delay and reverb, stereo blocks of 512 at 48 kHz; the delay against a
// plain scalar kernel doing the same arithmetic.
#include "KernelComparison.h"
#include <engine/Edit.h>
#include <plugins/AuxDelayPlugin.h>
#include <plugins/AuxReverbPlugin.h>
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{

using kernelcomparison::blockSize;
using pedagogical::AuxDelayPlugin;

// Two seconds of white noise at full scale.
const kernelcomparison::Input& noiseInput()
{
    static const auto blocks = []
    {
        juce::Random random (1);
        kernelcomparison::Input result;
        for (int b = 0; b < 256; ++b)
        {
            result.emplace_back (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    result.back().setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        }
        return result;
    }();
    return blocks;
}

//==============================================================================
// The delay's arithmetic written plainly, with the delay and the feedback settled: per sample
// both lines read at the same distance behind the write (linear interpolation, the index
// wrapped), fed with the input and the feedback (crossed over in ping-pong), and the echoes
// out; a sample that is not finite enters a line, and leaves it, as 0.
class PlainDelayKernel
{
public:
    PlainDelayKernel (const AuxDelayPlugin::Parameters& parameters, double rate)
    {
        const auto p = pedagogical::sanitiseAuxDelayParameters (parameters);
        pingPong = p.pingPong;
        feedback = p.feedback;
        length = (int) std::ceil (rate * 2.0) + 4;
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);

        const auto delay = (float) (rate / 1000.0 * (double) p.delayMs);
        const int whole = (int) delay;
        const float part = delay - (float) whole;
        distance = whole + (part > 0.0f ? 1 : 0);
        fraction = part > 0.0f ? 1.0f - part : 0.0f;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float inL = std::isfinite (l[i]) ? l[i] : 0.0f;
            const float inR = std::isfinite (r[i]) ? r[i] : 0.0f;

            int read = write - distance;
            if (read < 0)
                read += length;
            const int next = read + 1 == length ? 0 : read + 1;
            const float dL = left[(size_t) read] + (left[(size_t) next] - left[(size_t) read]) * fraction;
            const float dR = right[(size_t) read] + (right[(size_t) next] - right[(size_t) read]) * fraction;

            if (pingPong)
            {
                left[(size_t) write] = (inL + inR) * 0.5f + feedback * dR;
                right[(size_t) write] = feedback * dL;
            }
            else
            {
                left[(size_t) write] = inL + feedback * dL;
                right[(size_t) write] = inR + feedback * dR;
            }

            l[i] = std::isfinite (dL) ? dL : 0.0f;
            r[i] = std::isfinite (dR) ? dR : 0.0f;

            if (++write == length)
                write = 0;
        }
    }

private:
    std::vector<float> left, right;
    int length = 0, write = 0, distance = 0;
    float fraction = 0.0f, feedback = 0.0f;
    bool pingPong = false;
};

void auxDelay (benchmark::State& state)
{
    kernelcomparison::compareWithKernel<AuxDelayPlugin, PlainDelayKernel> (
        state, AuxDelayPlugin::Parameters { 375.0f, 0.6f, state.range (0) != 0 }, noiseInput());
}

//==============================================================================
void auxReverb (benchmark::State& state)
{
    using pedagogical::AuxReverbPlugin;
    kernelcomparison::PluginHost host;
    auto plugin = host.make<AuxReverbPlugin> (AuxReverbPlugin::Parameters { (int) state.range (0), 25.0f, 1.8f, 0.55f, 0.45f });

    const auto& input = noiseInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;

    size_t block = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input[block++ % input.size()], true);
        plugin->applyToBuffer (rc);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Stereo sample frames per second, shown inverted as the time one frame costs.
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (auxDelay)->ArgName ("pingPong")->Arg (0)->Arg (1);
BENCHMARK (auxReverb)->ArgName ("family")->DenseRange (0, 3);
