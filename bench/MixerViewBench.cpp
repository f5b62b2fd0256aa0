// Painting the mixer with live meters, and one meter update of every strip.
#include <model/ProjectModel.h>
#include <views/MixerView.h>
#include <benchmark/benchmark.h>

namespace
{

// 16 audio and 8 instrument tracks, two groups, two auxiliaries; every strip unfolded.
struct BenchMixer
{
    BenchMixer()
    {
        for (int i = 0; i < 16; ++i)
        {
            auto& track = model.addAudioTrack (i % 2 == 0 ? 1 : 2, "Audio " + juce::String (i + 1));
            track.recordArmed = i % 4 == 0;
        }
        for (int i = 0; i < 8; ++i)
            model.addInstrumentTrack ("Instrument " + juce::String (i + 1));
        for (int i = 0; i < 2; ++i)
        {
            model.addGroupTrack ("Groupe " + juce::String (i + 1));
            model.addAuxTrack()->effect = i + 1;
        }

        // The view is built once the model holds all its tracks, whose ids then go into the set of
        // unfolded strips.
        view = std::make_unique<zendrel::MixerView> (model);
        for (const auto& t : model.tracks)
            view->expandedStripIds.add (t.id);
        for (const auto& t : model.instrumentTracks)
            view->expandedStripIds.add (t.id);
    }

    void feedMeters (int tick)
    {
        // 28 is 16 audio + 8 instrument + 2 group + 2 auxiliary strips. The sizes never change, so
        // only the first call allocates.
        strips.resize (28);
        inputs.resize (16);
        for (size_t i = 0; i < strips.size(); ++i)
        {
            // Levels climb from -40 to -6.75 in steps of 1.75, then wrap after 20 ticks. The
            // factor 7 sets neighbours apart: at tick 1, strip 0 gets -38.25 and strip 1 gets -26.
            const float level = -40.0f + 35.0f * (float) ((tick + (int) i * 7) % 20) / 20.0f;
            strips[i] = { level, level - 3.0f };
        }
        for (size_t i = 0; i < inputs.size(); ++i)
            inputs[i] = strips[i];
        view->setMeterLevels (strips, inputs, { -6.0f, -7.0f });
    }

    // Members are destroyed in reverse order, so JUCE starts before the view and outlives it, as
    // does the model.
    juce::ScopedJuceInitialiser_GUI gui;
    pedagogical::ProjectModel model;
    std::unique_ptr<zendrel::MixerView> view;
    std::vector<zendrel::LevelPair> strips, inputs;
};

void paintMixer (benchmark::State& state)
{
    BenchMixer mixer;
    const int width = (int) state.range (0);
    mixer.view->setSize (width, 380);
    juce::Image image (juce::Image::ARGB, width, 380, true, juce::SoftwareImageType());
    int tick = 0;

    for (auto _ : state)
    {
        // New levels before each paint keep successive frames different; this small cost is part
        // of the measured time.
        mixer.feedMeters (++tick);
        juce::Graphics g (image);
        mixer.view->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }

    // The cap is the 16 + 8 tracks: nine visible give 14, all 24 give 29.
    state.counters["strips_shown"] = (double) juce::jmin (24, mixer.view->getVisibleStripCount()) + 5.0;
}

void meterUpdate (benchmark::State& state)
{
    BenchMixer mixer;
    mixer.view->setSize (1920, 380);
    int tick = 0;

    // Nothing is painted here, so the time is that of filling the arrays and handing them to the
    // view.
    for (auto _ : state)
        mixer.feedMeters (++tick);
}

} // namespace

// 1920 px shows nine track strips; 4000 px shows all 24 beside the fixed strips.
BENCHMARK (paintMixer)->Arg (1920)->Arg (4000)->Unit (benchmark::kMillisecond);
BENCHMARK (meterUpdate)->Unit (benchmark::kMicrosecond);
