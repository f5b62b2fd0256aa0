// Engine benchmarks: offline render speed of a reference project (through its tail, as an
// export renders it), the cost of its live block with the transport stopped, the live block of
// the complete reference document playing, per-sample cost of the engine's fader and meter,
// and the time to build a large edit and its render plan.
#include <benchmark/benchmark.h>
#include "app/EditRebuild.h"
#include <engine/Edit.h>
#include <engine/EditPlaybackContext.h>
#include <engine/Realtime.h>
#include <engine/Renderer.h>
#include "ReferenceDocument.h"
#include "ReferenceProject.h"
#include <plugins/AuxEffectRegistration.h>
#include <plugins/GrooveboxRegistration.h>
#include <plugins/PedagogicalSamplerRegistration.h>
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include <plugins/StandardInsertRegistration.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
using namespace engine;

using referenceproject::fixture;
using referenceproject::makeReferenceProject;

// FNV-1a over the bits of every rendered sample: equal prints mean bit-identical renders.
struct RenderHash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const float* samples, int num) noexcept
    {
        for (int i = 0; i < num; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            value = (value ^ bits) * 1099511628211ull;
        }
    }
};

// One export of the project as the renderer does it: a fresh context (so every plugin starts
// from its initial state), from 0 through the end of the edit and the longest plugin tail.
struct ReferenceRender
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    explicit ReferenceRender (Edit& e)
        : edit (e),
          totalSamples ((juce::int64) std::llround ((edit.getLength() + RenderOptions::findEndAllowance (edit)) * rate))
    {
    }

    // Renders into `out` (2 channels, totalSamples long) when given one.
    RenderHash run (juce::AudioBuffer<float>* out)
    {
        PlayState ps;
        ps.playing.store (true);
        ps.isRendering = true;
        EditPlaybackContext context (edit, ps, rate, block, true);
        juce::AudioBuffer<float> buffer (2, block);
        RenderHash hash;

        for (juce::int64 done = 0; done < totalSamples; done += block)
        {
            const int n = (int) std::min ((juce::int64) block, totalSamples - done);
            callInRealtimeContext ([&] { context.process (buffer.getArrayOfWritePointers(), 2, n); });
            for (int ch = 0; ch < 2; ++ch)
            {
                hash.add (buffer.getReadPointer (ch), n);
                if (out != nullptr)
                    out->copyFrom (ch, (int) done, buffer, ch, 0, n);
            }
        }
        return hash;
    }

    Edit& edit;
    const juce::int64 totalSamples;
};

// ZENDREL_BENCH_RENDER_WRITE=file.wav keeps one render (32-bit float); ZENDREL_BENCH_RENDER_COMPARE=file.wav
// prints how far this build's render lies from such a file, in dB of the difference's peak
// relative to the reference's peak.
void writeOrCompareRender (benchmark::State& state, const juce::AudioBuffer<float>& render)
{
    const auto writePath = juce::SystemStats::getEnvironmentVariable ("ZENDREL_BENCH_RENDER_WRITE", {});
    if (writePath.isNotEmpty())
    {
        juce::File file (writePath);
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (file.createOutputStream().release(), ReferenceRender::rate, 2, 32, {}, 0));
        if (w == nullptr || ! w->writeFromAudioSampleBuffer (render, 0, render.getNumSamples()))
            state.SkipWithError ("could not write the render");
    }

    const auto comparePath = juce::SystemStats::getEnvironmentVariable ("ZENDREL_BENCH_RENDER_COMPARE", {});
    if (comparePath.isEmpty())
        return;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (juce::File (comparePath).createInputStream().release(), true));
    if (r == nullptr || r->lengthInSamples != render.getNumSamples())
    {
        state.SkipWithError ("the reference render is missing or of another length");
        return;
    }

    juce::AudioBuffer<float> reference (2, render.getNumSamples());
    r->read (&reference, 0, render.getNumSamples(), 0, true, true);
    float peak = 0.0f, difference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < render.getNumSamples(); ++i)
        {
            peak = std::max (peak, std::abs (reference.getSample (ch, i)));
            difference = std::max (difference, std::abs (render.getSample (ch, i) - reference.getSample (ch, i)));
        }
    state.counters["dB_from_reference"] = difference > 0.0f ? 20.0 * std::log10 ((double) difference / (double) peak) : -999.0;
}

// Every equaliser with all six stages in use and every compressor working, as a mix whose
// inserts are all set runs them.
void useEveryInsert (Edit& edit)
{
    pedagogical::StandardEqualiserPlugin::Parameters eq;
    eq.highPassEnabled = true;
    eq.lowGainDb = 3.0f;
    eq.midGainDb = -4.0f;
    eq.highMidGainDb = 5.0f;
    eq.highGainDb = -2.0f;
    eq.lowPassEnabled = true;

    pedagogical::StandardCompressorPlugin::Parameters comp;
    comp.thresholdDb = -30.0f;

    auto set = [&] (const PluginList& list)
    {
        for (auto* p : list)
        {
            if (auto* e = dynamic_cast<pedagogical::StandardEqualiserPlugin*> (p))
                e->setParameters (eq);
            if (auto* c = dynamic_cast<pedagogical::StandardCompressorPlugin*> (p))
                c->setParameters (comp);
        }
    };

    set (edit.getMasterPluginList());
    for (auto* t : getAudioTracks (edit))
        set (t->getPluginList());
}

// Argument 0: the project as built, every insert at its defaults; 1: every insert in use.
void BM_ReferenceProjectRenderSpeed (benchmark::State& state)
{
    auto edit = makeReferenceProject();
    const bool everyInsertInUse = state.range (0) != 0;
    if (everyInsertInUse)
        useEveryInsert (*edit);
    ReferenceRender render (*edit);
    double audioSeconds = 0.0;
    RenderHash first;
    bool identical = true;

    for (auto _ : state)
    {
        const auto hash = render.run (nullptr);
        if (audioSeconds == 0.0)
            first = hash;
        identical = identical && hash.value == first.value;
        audioSeconds += (double) render.totalSamples / ReferenceRender::rate;
    }

    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["seconds_rendered"] = (double) render.totalSamples / ReferenceRender::rate;
    state.SetLabel ("hash " + juce::String::toHexString ((juce::int64) first.value).toStdString()
                    + (identical ? "" : " DIFFERS BETWEEN RUNS"));

    if (! everyInsertInUse)
    {
        juce::AudioBuffer<float> out (2, (int) render.totalSamples);
        render.run (&out);
        writeOrCompareRender (state, out);
    }
}
BENCHMARK (BM_ReferenceProjectRenderSpeed)->Unit (benchmark::kMillisecond)->ArgName ("everyInsertInUse")->Arg (0)->Arg (1);

// One 256-sample block of the reference project with the transport stopped, as the live
// callback renders it at rest. Argument 0: nothing live, the tails long over; 1: one
// instrument holding a note (its track, its group and the master run).
void BM_StoppedReferenceProjectBlock (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    auto edit = makeReferenceProject();
    PlayState ps;
    EditPlaybackContext context (*edit, ps, rate, block, false);
    juce::AudioBuffer<float> out (2, block);
    auto runFor = [&] (double seconds)
    {
        for (int n = (int) (seconds * rate / block); --n >= 0;)
            callInRealtimeContext ([&] { context.process (out.getArrayOfWritePointers(), 2, block); });
    };
    if (state.range (0) != 0)
        getAudioTracks (*edit)[16]->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    runFor (10.0); // beyond every tail

    for (auto _ : state)
    {
        callInRealtimeContext ([&] { context.process (out.getArrayOfWritePointers(), 2, block); });
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }
    // CPU seconds per second of audio: the callback's share of one core at this rate and block size.
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter ((double) state.iterations() * block / rate,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["graph_running"] = context.isGraphRunning() ? 1.0 : 0.0;
}
BENCHMARK (BM_StoppedReferenceProjectBlock)->Unit (benchmark::kMicrosecond)->ArgName ("noteHeld")->Arg (0)->Arg (1);

// The complete reference document (64 tracks, 2,000 clips) built as the program builds it,
// played live from 0 for 10 s in 256-sample blocks at 48 kHz, as the program plays it on the
// JACK dummy server: one iteration is those 10 s. The label's hash covers every sample played,
// so equal prints mean the same output.
void BM_PlayingReferenceProjectBlock (benchmark::State& state)
{
    constexpr double rate = referencedocument::sampleRate;
    constexpr int block = 256;
    constexpr int blocks = (int) (10.0 * rate / block);
    auto& f = fixture();
    pedagogical::registerGrooveboxPlugin (f.engine);
    pedagogical::registerPedagogicalSamplerPlugin (f.engine);
    static const auto folder = f.folder.getChildFile ("Reference");
    auto model = referencedocument::makeReferenceModel (folder);
    auto built = zendrel::buildEditFromProject (f.engine, model, folder.getChildFile ("Media"), {});
    if (built.edit == nullptr || ! built.missingMedia.isEmpty())
    {
        state.SkipWithError ("the reference document did not build whole");
        return;
    }

    PlayState ps;
    ps.playing.store (true);
    EditPlaybackContext context (*built.edit, ps, rate, block, false);
    juce::AudioBuffer<float> out (2, block);
    RenderHash first;
    bool identical = true, firstDone = false;

    for (auto _ : state)
    {
        ps.requestedPosition.store (0.0);
        RenderHash hash;
        for (int b = 0; b < blocks; ++b)
        {
            callInRealtimeContext ([&] { context.process (out.getArrayOfWritePointers(), 2, block); });
            for (int ch = 0; ch < 2; ++ch)
                hash.add (out.getReadPointer (ch), block);
        }
        if (! std::exchange (firstDone, true))
            first = hash;
        identical = identical && hash.value == first.value;
    }

    state.counters["s_per_block"] = benchmark::Counter ((double) state.iterations() * blocks,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // CPU seconds per second of audio: the callback's share of one core.
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter ((double) state.iterations() * blocks * block / rate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel ("hash " + juce::String::toHexString ((juce::int64) first.value).toStdString()
                    + (identical ? "" : " DIFFERS BETWEEN RUNS"));
}
BENCHMARK (BM_PlayingReferenceProjectBlock)->Unit (benchmark::kMillisecond);

template <typename PluginType>
void perSampleCost (benchmark::State& state, const char* type)
{
    auto edit = createEmptyEdit (fixture().engine, fixture().folder.getChildFile ("x.tracktionedit"));
    auto plugin = edit->getPluginCache().createNewPlugin (type);
    plugin->baseClassInitialise ({ 48000.0, 512, 0.0 });
    if (auto* v = dynamic_cast<VolumeAndPanPlugin*> (plugin.get()))
    {
        v->setVolumeDb (-3.0f);
        v->setPan (0.3f);
    }
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random r (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, r.nextFloat() - 0.5f);
    MidiMessageArray midi;
    PluginRenderContext rc { &buffer, 0, 512, &midi, { 0.0, 512 / 48000.0 }, true, false };

    for (auto _ : state)
    {
        plugin->applyToBuffer (rc);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    state.counters["s_per_sample"] = benchmark::Counter ((double) state.iterations() * 512,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    plugin->baseClassDeinitialise();
}

void BM_VolumeAndPanPerSample (benchmark::State& state) { perSampleCost<VolumeAndPanPlugin> (state, "volume"); }
void BM_LevelMeterPerSample (benchmark::State& state)   { perSampleCost<LevelMeterPlugin> (state, "level"); }
BENCHMARK (BM_VolumeAndPanPerSample);
BENCHMARK (BM_LevelMeterPerSample);

// 64 tracks, 1,000 clips (wave and MIDI), then the render plan that plays them.
void BM_BuildEdit64Tracks1000Clips (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        auto edit = createEmptyEdit (f.engine, f.folder.getChildFile ("big.tracktionedit"));
        edit->ensureNumberOfAudioTracks (64);
        auto tracks = getAudioTracks (*edit);
        for (int c = 0; c < 1000; ++c)
        {
            auto* t = tracks[c % 64];
            const double start = (c / 64) * 2.0;
            if (c % 4 == 3)
            {
                auto* clip = t->insertMIDIClip ("m", { start, start + 2.0 });
                for (int n = 0; n < 8; ++n)
                    clip->getSequence().addNote (60 + n, n * 0.5, 0.5, 100, 0);
            }
            else
            {
                auto* clip = t->insertWaveClip ("w", f.media, { start, start + 2.0, 0.5 });
                clip->setFadeIn (0.01);
                clip->setFadeOut (0.01);
            }
        }
        edit->getTransport().setPlaybackFormat (48000.0, 512);
        edit->getTransport().ensureContextAllocated();
        benchmark::DoNotOptimize (edit->getTransport().isPlayContextActive());
    }
}
BENCHMARK (BM_BuildEdit64Tracks1000Clips)->Unit (benchmark::kMillisecond);
} // namespace
