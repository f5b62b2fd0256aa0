// Cost per sample of the synthesiser (1 and 8 voices) and of the chorus.
#include <benchmark/benchmark.h>
#include <engine/ChorusPlugin.h>
#include <engine/Edit.h>
#include <engine/FourOscPlugin.h>

namespace
{

// One block is 512 / 48000 s, about 10.7 ms of audio. The same constant sizes the buffers,
// initialises the plugins and counts the processed items, so the rate per sample stays right when
// it changes.
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

void renderSynth (benchmark::State& state)
{
    engine::Engine engine ("Bench", nullptr);
    auto edit = engine::createEmptyEdit (engine, {});
    // Declared after the engine and the edit, so this reference is released before either of them
    // is destroyed.
    juce::ReferenceCountedObjectPtr<engine::FourOscPlugin> synth = new engine::FourOscPlugin ({ *edit, "4osc", true });
    synth->filterType.set (engine::FourOscPlugin::filterLowPass);
    synth->filterFreq.set (100.0f);
    synth->setModulationDepth (engine::FourOscPlugin::ModSource::lfo1, engine::FourOscPlugin::ModTarget::osc1FineTune, 0.225f);
    synth->baseClassInitialise ({ sampleRate, blockSize, 0.0 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = std::make_unique<engine::MidiMessageArray>();
    // The notes lie three semitones apart, so each has its own pitch: eight voices give 48, 51 and
    // so on up to 69.
    for (int v = 0; v < state.range (0); ++v)
        midi->addMidiMessage (juce::MidiMessage::noteOn (1, 48 + v * 3, 0.8f), 0.0);

    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;
    rc.bufferForMidiMessages = midi.get();
    // This untimed block hands over the note-ons. The context keeps pointing at the same array, so
    // clearing it leaves the timed blocks without new events, and no note-off is sent: the notes
    // stay held.
    synth->applyToBuffer (rc);
    midi->clear();

    for (auto _ : state)
    {
        synth->applyToBuffer (rc);
        // Stops the compiler from treating the rendered samples as unused.
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    // Counts sample frames, not frames times two channels.
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = samples; ns per sample = 1e9 / items_per_second");
}
BENCHMARK (renderSynth)->Arg (1)->Arg (8);

void processChorus (benchmark::State& state)
{
    engine::Engine engine ("Bench", nullptr);
    auto edit = engine::createEmptyEdit (engine, {});
    juce::ReferenceCountedObjectPtr<engine::ChorusPlugin> chorus = new engine::ChorusPlugin ({ *edit, "chorus", true });
    chorus->setMixProportion (1.0);
    chorus->baseClassInitialise ({ sampleRate, blockSize, 0.0 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    // Both channels get the same sine: 0.05 radians per sample is about 382 Hz at 48 kHz.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, std::sin (0.05f * (float) i));

    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;

    for (auto _ : state)
    {
        chorus->applyToBuffer (rc);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (processChorus);

} // namespace
