// Cost of the strip inserts per sample frame and per channel sample (stereo, 512-sample blocks at 48 kHz), with every
// stage in use, as a mix with many strips runs them.
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include <engine/Edit.h>
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

pedagogical::StandardEqualiserPlugin::Parameters busyEqualiser()
{
    pedagogical::StandardEqualiserPlugin::Parameters p;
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

pedagogical::StandardCompressorPlugin::Parameters busyCompressor()
{
    pedagogical::StandardCompressorPlugin::Parameters p;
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

template <typename PluginClass, typename Parameters>
void runInsert (benchmark::State& state, const Parameters& parameters)
{
    engine::Engine engine ("Zendrel", nullptr);
    engine::Edit edit (engine, juce::File());
    juce::ReferenceCountedObjectPtr<PluginClass> plugin (new PluginClass ({ edit, PluginClass::xmlTypeName, true }));
    plugin->initialise ({ sampleRate, blockSize, 0.0 });
    plugin->setParameters (parameters);

    // A few seconds of input prepared up front, so that only the plugin is measured.
    constexpr int numBlocks = 256;
    std::vector<juce::AudioBuffer<float>> inputs;
    for (int b = 0; b < numBlocks; ++b)
    {
        inputs.emplace_back (2, blockSize);
        fillWithMusicLikeSignal (inputs.back(), b);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;

    int block = 0;
    for (auto _ : state)
    {
        const auto& input = inputs[(size_t) (block++ % numBlocks)];
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, blockSize);
        plugin->applyToBuffer (rc);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_channel_sample"] = benchmark::Counter (2.0 * samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StandardEqualiser (benchmark::State& state)
{
    runInsert<pedagogical::StandardEqualiserPlugin> (state, busyEqualiser());
}

void StandardCompressor (benchmark::State& state)
{
    runInsert<pedagogical::StandardCompressorPlugin> (state, busyCompressor());
}

// The settings hand-over alone: a block that adopts new settings every time.
void StandardEqualiserAdoptingEveryBlock (benchmark::State& state)
{
    engine::Engine engine ("Zendrel", nullptr);
    engine::Edit edit (engine, juce::File());
    juce::ReferenceCountedObjectPtr<pedagogical::StandardEqualiserPlugin> plugin (
        new pedagogical::StandardEqualiserPlugin ({ edit, pedagogical::StandardEqualiserPlugin::xmlTypeName, true }));
    plugin->initialise ({ sampleRate, blockSize, 0.0 });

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

    const auto samples = (double) state.iterations() * blockSize;
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (StandardEqualiser);
BENCHMARK (StandardCompressor);
BENCHMARK (StandardEqualiserAdoptingEveryBlock);
