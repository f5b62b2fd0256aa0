#pragma once

// A built-in plugin against a plain scalar kernel doing the same arithmetic: batches of blocks
// through each in turn, on the same input, timed in the thread's CPU time (other processes on
// the machine do not count), so that one run prints both costs and their ratio. Each run also
// checks that the kernel computes what the plugin computes.
#include <engine/Edit.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace kernelcomparison
{

constexpr int blockSize = 512;
constexpr int blocksPerBatch = 16;
constexpr double sampleRate = 48000.0;

// Stereo blocks of input prepared up front, so that only the processing is measured.
using Input = std::vector<juce::AudioBuffer<float>>;

//==============================================================================
struct PluginHost
{
    engine::Engine engine { "Zendrel", nullptr };
    engine::Edit edit { engine, juce::File() };

    template <typename PluginClass>
    juce::ReferenceCountedObjectPtr<PluginClass> make (const typename PluginClass::Parameters& parameters)
    {
        juce::ReferenceCountedObjectPtr<PluginClass> plugin (new PluginClass ({ edit, PluginClass::xmlTypeName, true }));
        plugin->setParameters (parameters);
        plugin->initialise ({ sampleRate, blockSize, 0.0 });
        return plugin;
    }
};

struct Batch
{
    std::vector<juce::AudioBuffer<float>> buffers = std::vector<juce::AudioBuffer<float>> (blocksPerBatch, juce::AudioBuffer<float> (2, blockSize));

    void fill (const Input& input, int firstBlock)
    {
        for (int b = 0; b < blocksPerBatch; ++b)
            for (int c = 0; c < 2; ++c)
                buffers[(size_t) b].copyFrom (c, 0, input[(size_t) (firstBlock + b) % input.size()], c, 0, blockSize);
    }
};

template <typename PluginClass>
void processWithPlugin (PluginClass& plugin, Batch& batch)
{
    for (auto& buffer : batch.buffers)
    {
        engine::PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = blockSize;
        plugin.applyToBuffer (rc);
    }
}

template <typename Kernel>
void processWithKernel (Kernel& kernel, Batch& batch)
{
    const juce::ScopedNoDenormals noDenormals;
    for (auto& buffer : batch.buffers)
        kernel.process (buffer);
}

// How far the kernel's output lies from the plugin's over a second of the same input, in dB
// of the largest difference relative to the largest output; -999 when they are bit-identical.
template <typename PluginClass, typename Kernel>
double kernelDifferenceDb (const typename PluginClass::Parameters& parameters, const Input& input)
{
    PluginHost host;
    auto plugin = host.make<PluginClass> (parameters);
    Kernel kernel (parameters, sampleRate);
    Batch fromPlugin, fromKernel;
    float largest = 0.0f, difference = 0.0f;

    for (int first = 0; first < 96; first += blocksPerBatch)
    {
        fromPlugin.fill (input, first);
        fromKernel.fill (input, first);
        processWithPlugin (*plugin, fromPlugin);
        processWithKernel (kernel, fromKernel);

        for (int b = 0; b < blocksPerBatch; ++b)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float p = fromPlugin.buffers[(size_t) b].getSample (c, i);
                    largest = std::max (largest, std::abs (p));
                    difference = std::max (difference, std::abs (p - fromKernel.buffers[(size_t) b].getSample (c, i)));
                }
    }

    return difference > 0.0f ? 20.0 * std::log10 ((double) difference / (double) largest) : -999.0;
}

// The thread's own CPU time: other processes on the machine do not count.
struct ThreadClock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;

    static time_point now() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point (duration ((std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec));
    }
};

// Batches of blocks through the plugin and through the kernel in turn, on the same input.
template <typename PluginClass, typename Kernel>
void compareWithKernel (benchmark::State& state, const typename PluginClass::Parameters& parameters, const Input& input)
{
    using Clock = ThreadClock;
    PluginHost host;
    auto plugin = host.make<PluginClass> (parameters);
    Kernel kernel (parameters, sampleRate);
    Batch batch;
    Clock::duration pluginTime {}, kernelTime {};
    int first = 0;

    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            batch.fill (input, first);
            const bool pluginTurn = (turn == 0) == (first % (2 * blocksPerBatch) == 0);
            const auto start = Clock::now();
            if (pluginTurn)
                processWithPlugin (*plugin, batch);
            else
                processWithKernel (kernel, batch);
            (pluginTurn ? pluginTime : kernelTime) += Clock::now() - start;
            benchmark::DoNotOptimize (batch.buffers.back().getReadPointer (0));
        }
        first += blocksPerBatch;
    }

    const double frames = (double) state.iterations() * blocksPerBatch * blockSize;
    const double pluginNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (pluginTime).count() / frames;
    const double kernelNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (kernelTime).count() / frames;
    state.counters["plugin_ns_per_frame"] = pluginNs;
    state.counters["kernel_ns_per_frame"] = kernelNs;
    state.counters["ratio"] = pluginNs / kernelNs;
    state.counters["kernel_dB"] = kernelDifferenceDb<PluginClass, Kernel> (parameters, input);
}

} // namespace kernelcomparison
