// Cost per sample of the auxiliary delay and reverb, stereo blocks of 512 at 48 kHz.
#include <engine/Edit.h>
#include <plugins/AuxDelayPlugin.h>
#include <plugins/AuxReverbPlugin.h>
#include <benchmark/benchmark.h>

namespace
{

constexpr int blockSize = 512;

template <typename PluginClass, typename Params>
void runBlocks (benchmark::State& state, const Params& params)
{
    engine::Engine engine ("AuxEffectsBench", nullptr);
    engine::Edit edit (engine, juce::File());
    juce::ReferenceCountedObjectPtr<PluginClass> plugin = new PluginClass ({ edit, PluginClass::xmlTypeName, true });
    plugin->setParameters (params);
    plugin->initialise ({ 48000.0, blockSize, 0.0 });

    juce::Random random (1);
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        plugin->applyToBuffer (rc);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Stereo sample frames per second, shown inverted as the time one frame costs.
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void auxDelay (benchmark::State& state)
{
    runBlocks<pedagogical::AuxDelayPlugin> (state, pedagogical::AuxDelayPlugin::Parameters { 375.0f, 0.6f, state.range (0) != 0 });
}

void auxReverb (benchmark::State& state)
{
    runBlocks<pedagogical::AuxReverbPlugin> (state, pedagogical::AuxReverbPlugin::Parameters { (int) state.range (0), 25.0f, 1.8f, 0.55f, 0.45f });
}

} // namespace

BENCHMARK (auxDelay)->ArgName ("pingPong")->Arg (0)->Arg (1);
BENCHMARK (auxReverb)->ArgName ("family")->DenseRange (0, 3);
