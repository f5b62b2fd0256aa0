// Engine benchmarks: offline render speed of a reference project, per-sample cost of the
// engine's fader and meter, and the time to build a large edit and its render plan.
#include <benchmark/benchmark.h>
#include <engine/Edit.h>
#include <engine/EditPlaybackContext.h>
#include <engine/Renderer.h>
#include <cmath>

namespace
{
using namespace engine;

// Stand-ins for the project's effects and instruments, doing comparable per-sample work.
struct FilterEffect : Plugin   // a two-pole filter and a soft limiter per channel
{
    using Plugin::Plugin;
    juce::String getName() const override { return "bench filter"; }
    juce::String getPluginType() override { return "benchFilter"; }
    void initialise (const PluginInitialisationInfo&) override { reset(); }
    void deinitialise() override {}
    void reset() override { z1 = {}; z2 = {}; }
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.destBuffer == nullptr)
            return;
        for (int ch = 0; ch < juce::jmin (2, rc.destBuffer->getNumChannels()); ++ch)
        {
            auto* d = rc.destBuffer->getWritePointer (ch, rc.bufferStartSample);
            for (int i = 0; i < rc.bufferNumSamples; ++i)
            {
                const float y = 0.2f * d[i] + 1.1f * z1[ch] - 0.3f * z2[ch];
                z2[ch] = z1[ch];
                z1[ch] = y;
                d[i] = y / (1.0f + std::abs (y)); // a soft limiter, as a compressor stand-in
            }
        }
    }
    std::array<float, 2> z1 {}, z2 {};
};

struct DelayEffect : Plugin
{
    using Plugin::Plugin;
    juce::String getName() const override { return "bench delay"; }
    juce::String getPluginType() override { return "benchDelay"; }
    void initialise (const PluginInitialisationInfo& info) override
    {
        line.setSize (2, (int) info.sampleRate);
        line.clear();
        pos = 0;
    }
    void deinitialise() override {}
    double getTailLength() const override { return 2.0; }
    bool noTail() override { return false; }
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.destBuffer == nullptr || line.getNumSamples() == 0)
            return;
        const int len = line.getNumSamples();
        for (int i = 0; i < rc.bufferNumSamples; ++i)
        {
            for (int ch = 0; ch < juce::jmin (2, rc.destBuffer->getNumChannels()); ++ch)
            {
                auto* d = rc.destBuffer->getWritePointer (ch, rc.bufferStartSample);
                const float delayed = line.getSample (ch, pos);
                line.setSample (ch, pos, d[i] + delayed * 0.5f);
                d[i] += delayed;
            }
            pos = (pos + 1) % len;
        }
    }
    juce::AudioBuffer<float> line;
    int pos = 0;
};

struct SineSynth : Plugin
{
    using Plugin::Plugin;
    juce::String getName() const override { return "bench synth"; }
    juce::String getPluginType() override { return "benchSynth"; }
    void initialise (const PluginInitialisationInfo& info) override { rate = info.sampleRate; }
    void deinitialise() override {}
    bool isSynth() override { return true; }
    bool takesMidiInput() override { return true; }
    int getNumOutputChannelsGivenInputs (int) override { return 2; }
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.destBuffer == nullptr || rc.bufferForMidiMessages == nullptr)
            return;
        for (auto& m : *rc.bufferForMidiMessages)
        {
            if (m.isNoteOn())
                increment = juce::MidiMessage::getMidiNoteInHertz (m.getNoteNumber()) / rate;
            else if (m.isNoteOff())
                increment = 0.0;
        }
        for (int i = 0; i < rc.bufferNumSamples; ++i)
        {
            const float v = increment > 0.0 ? 0.2f * (float) std::sin (phase * juce::MathConstants<double>::twoPi) : 0.0f;
            phase += increment;
            phase -= std::floor (phase);
            for (int ch = 0; ch < rc.destBuffer->getNumChannels(); ++ch)
                rc.destBuffer->setSample (ch, rc.bufferStartSample + i, v);
        }
    }
    double rate = 48000.0, phase = 0.0, increment = 0.0;
};

template <typename T>
Plugin::Ptr make (Edit& e) { return Plugin::Ptr (new T ({ e, "bench", true })); }

struct Fixture
{
    Fixture()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-engine-bench", {}, false);
        folder.createDirectory();
        engine.getPropertyStorage().setPropertiesFile (folder.getChildFile ("settings.xml"));
        media = folder.getChildFile ("media.wav");
        juce::AudioBuffer<float> b (2, 48000 * 10);
        juce::Random r (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, r.nextFloat() * 0.2f - 0.1f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (media.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder, media;
    Engine engine { "ZendrelBench", nullptr };
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// 16 audio tracks with an EQ and a compressor, 4 instruments, 2 groups, 2 aux returns with
// delay and reverb; 10 s long.
std::unique_ptr<Edit> makeReferenceProject()
{
    auto& f = fixture();
    auto edit = createEmptyEdit (f.engine, f.folder.getChildFile ("session.tracktionedit"));
    edit->ensureNumberOfAudioTracks (16 + 4 + 2 + 2);
    auto tracks = getAudioTracks (*edit);
    auto* groupA = tracks[20];
    auto* groupB = tracks[21];

    for (int i = 0; i < 20; ++i)
    {
        auto* t = tracks[i];
        auto& list = t->getPluginList();
        if (i < 16)
        {
            t->insertWaveClip ("clip", f.media, { 0.0, 10.0, 0.0 });
        }
        else
        {
            list.insertPlugin (make<SineSynth> (*edit), 0);
            auto* clip = t->insertMIDIClip ("midi", { 0.0, 10.0 });
            for (int n = 0; n < 40; ++n)
                clip->getSequence().addNote (48 + (n * 7) % 24, n * 0.5, 0.4, 100, 0);
        }
        list.insertPlugin (make<FilterEffect> (*edit), i < 16 ? 0 : 1);
        list.insertPlugin (make<FilterEffect> (*edit), i < 16 ? 1 : 2);
        for (int bus = 0; bus < 2; ++bus)
        {
            auto send = edit->getPluginCache().createNewPlugin ("auxsend");
            dynamic_cast<AuxSendPlugin*> (send.get())->setBusNumber (bus);
            list.insertPlugin (send, -1);
        }
        t->setOutputToTrack (i % 2 == 0 ? *groupA : *groupB);
    }
    for (auto* g : { groupA, groupB })
    {
        g->getPluginList().insertPlugin (make<FilterEffect> (*edit), 0);
        g->getPluginList().insertPlugin (make<FilterEffect> (*edit), 1);
    }
    for (int bus = 0; bus < 2; ++bus)
    {
        auto ret = edit->getPluginCache().createNewPlugin ("auxreturn");
        dynamic_cast<AuxReturnPlugin*> (ret.get())->setBusNumber (bus);
        tracks[22 + bus]->getPluginList().insertPlugin (ret, 0);
        tracks[22 + bus]->getPluginList().insertPlugin (make<DelayEffect> (*edit), 1);
    }
    edit->getMasterPluginList().insertPlugin (make<FilterEffect> (*edit), 0);
    edit->getMasterPluginList().insertPlugin (make<FilterEffect> (*edit), 1);
    return edit;
}

void BM_ReferenceProjectRenderSpeed (benchmark::State& state)
{
    auto edit = makeReferenceProject();
    const double rate = 48000.0;
    const int block = 512;
    PlayState ps;
    ps.playing.store (true);
    EditPlaybackContext context (*edit, ps, rate, block, true);
    juce::AudioBuffer<float> out (2, block);
    const int blocksPerSecond = (int) (rate / block);
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        for (int i = 0; i < blocksPerSecond; ++i)
            context.process (out.getArrayOfWritePointers(), 2, block);
        audioSeconds += blocksPerSecond * block / rate;
        if (ps.position.load() > 9.0)
            ps.requestedPosition.store (0.0);
    }
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_ReferenceProjectRenderSpeed)->Unit (benchmark::kMillisecond);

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
