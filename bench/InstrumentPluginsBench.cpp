// Cost of the two built-in instruments per output sample, at 44.1 kHz in 512-sample blocks.
#include <plugins/GrooveboxPlugin.h>
#include <plugins/PedagogicalSamplerPlugin.h>
#include <engine/Edit.h>
#include <engine/Engine.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>


namespace pedagogical
{
// What the benchmarks set up inside the instruments' processors.
struct GrooveboxTestPeer
{
    // The return is a reference, so what GrooveboxSixVoices writes through it lands in the voices
    // the processor renders from.
    static auto& voices (GrooveboxPlugin& p) { return p.processor->voices; }
};

struct SamplerTestPeer
{
    static void replaceSample (PedagogicalSamplerPlugin& p, juce::AudioBuffer<float>&& data, double rate)
    {
        p.processor->replaceSample (std::move (data), rate);
    }
    static int getNumActiveVoices (PedagogicalSamplerPlugin& p) { return p.processor->getNumActiveVoices(); }
};
} // namespace pedagogical

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Holds what the render contexts point to, so it must outlive each context and any plugin made on
// its edit. The edit is declared after the engine it was created with and is therefore destroyed
// first.
struct Host
{
    engine::Engine engine { "Zendrel bench", nullptr };
    std::unique_ptr<engine::Edit> edit = engine::createEmptyEdit (engine, juce::File());
    juce::AudioBuffer<float> buffer { 2, blockSize };
    std::unique_ptr<engine::MidiMessageArray> midi = std::make_unique<engine::MidiMessageArray>();
    double time = 0.0;

    // Each block starts exactly where the last one ended, so the plugins see a transport that
    // plays without gaps: 512 / 44100 moves time on by about 11.6 ms per call. The buffer and the
    // MIDI list are shared by all the contexts, and neither is cleared here.
    engine::PluginRenderContext nextBlock()
    {
        engine::PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = blockSize;
        rc.bufferForMidiMessages = midi.get();
        rc.editTime = { time, time + blockSize / sampleRate };
        rc.isPlaying = true;
        time = rc.editTime.end;
        return rc;
    }
};

void reportPerSample (benchmark::State& state, double activeVoiceBlocks)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    // The lower bound of 1 avoids dividing by zero when no iteration ran.
    state.counters["voices"] = activeVoiceBlocks / (double) std::max<int64_t> (1, (int64_t) state.iterations());
}

// All six voices render in every block. The hats choke each other when triggered, so they
// are kept sounding together here directly, to measure the worst case.
void GrooveboxSixVoices (benchmark::State& state)
{
    Host host;
    pedagogical::GrooveboxPlugin plugin ({ *host.edit, pedagogical::GrooveboxPlugin::xmlTypeName, true });
    plugin.baseClassInitialise ({ sampleRate, blockSize, 0.0 });

    pedagogical::GrooveboxPlugin::Parameters p;
    for (auto& v : p.voices)
        v.variant = 2;
    plugin.setParameters (p);

    auto& voices = pedagogical::GrooveboxTestPeer::voices (plugin);
    double activeVoiceBlocks = 0.0;

    for (auto _ : state)
    {
        for (auto& v : voices)
        {
            // Only voices that have ended are started again; the others keep their state and go on
            // decaying across blocks.
            if (! v.active)
            {
                // Clears whatever the previous hit left behind, so each restart begins from the
                // same state.
                v = {};
                v.active = true;
                v.amplitude = 1.0f;
                v.variant = 1;
            }
        }

        // Counted before rendering, because a voice may end within the block.
        for (auto& v : voices)
            activeVoiceBlocks += v.active ? 1.0 : 0.0;

        const auto rc = host.nextBlock();
        plugin.applyToBuffer (rc);
        benchmark::DoNotOptimize (host.buffer.getReadPointer (0));
    }

    reportPerSample (state, activeVoiceBlocks);
}

// A full pattern (every voice on every step) following the transport at 120 BPM.
void GrooveboxFullPattern (benchmark::State& state)
{
    Host host;
    pedagogical::GrooveboxPlugin plugin ({ *host.edit, pedagogical::GrooveboxPlugin::xmlTypeName, true });
    plugin.baseClassInitialise ({ sampleRate, blockSize, 0.0 });

    pedagogical::GrooveboxPlugin::Parameters p;
    for (size_t v = 0; v < p.voices.size(); ++v)
        for (size_t s = 0; s < 8; ++s)
            p.voices[v].steps[s] = (std::uint8_t) (1 + (s + v) % 3);
    plugin.setParameters (p);

    double activeVoiceBlocks = 0.0;
    for (auto _ : state)
    {
        const auto rc = host.nextBlock();
        plugin.applyToBuffer (rc);
        // Counted after rendering, so a voice that ended during this block is left out.
        for (auto& v : pedagogical::GrooveboxTestPeer::voices (plugin))
            activeVoiceBlocks += v.active ? 1.0 : 0.0;
        benchmark::DoNotOptimize (host.buffer.getReadPointer (0));
    }

    reportPerSample (state, activeVoiceBlocks);
}

// 32 looping voices on a one-second stereo 48 kHz sample, each at its own pitch.
void SamplerThirtyTwoVoices (benchmark::State& state)
{
    Host host;
    pedagogical::PedagogicalSamplerPlugin plugin ({ *host.edit, pedagogical::PedagogicalSamplerPlugin::xmlTypeName, true });

    juce::AudioBuffer<float> sample (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sample.getNumSamples(); ++i)
            sample.setSample (ch, i, 0.3f * (float) std::sin (0.01 * i * (ch + 1)));
    pedagogical::SamplerTestPeer::replaceSample (plugin, std::move (sample), 48000.0);

    pedagogical::PedagogicalSamplerPlugin::Parameters p;
    p.mode = pedagogical::PedagogicalSamplerPlugin::loop;
    p.attackSeconds = 0.01;
    p.releaseSeconds = 0.5;
    plugin.setParameters (p);
    plugin.baseClassInitialise ({ sampleRate, blockSize, 0.0 });

    // One note per voice, on consecutive keys from 40 up, waiting in the list for the first block.
    // No note-off follows, so the looping voices stay held.
    for (int n = 0; n < pedagogical::PedagogicalSamplerPlugin::numVoices; ++n)
        host.midi->addMidiMessage (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100), 0.0);

    double activeVoiceBlocks = 0.0;
    for (auto _ : state)
    {
        const auto rc = host.nextBlock();
        plugin.applyToBuffer (rc);
        // The note-ons must reach the plugin once only; left in the list, they would trigger every
        // note again in each block.
        host.midi->clear();
        activeVoiceBlocks += pedagogical::SamplerTestPeer::getNumActiveVoices (plugin);
        benchmark::DoNotOptimize (host.buffer.getReadPointer (0));
    }

    reportPerSample (state, activeVoiceBlocks);
}

} // namespace

BENCHMARK (GrooveboxSixVoices);
BENCHMARK (GrooveboxFullPattern);
BENCHMARK (SamplerThirtyTwoVoices);
