// What the edit road adds to every change besides the rebuild: the undo snapshot (a copy of the
// whole model onto the undo stack) and the modified-state check against the saved state, on a
// project of 64 tracks (48 audio tracks with 1,000 clips, 12 instrument tracks with 20,000
// notes, 2 groups, 2 auxiliaries), through the main component as a command runs them.
#include "app/MainComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zendrel
{
struct MainComponentTestAccess
{
    static pedagogical::ProjectModel& project (MainComponent& m) { return m.project; }
    static void pushCurrentModelToUndo (MainComponent& m) { m.pushCurrentModelToUndo(); }
};
} // namespace zendrel

namespace
{
struct NoAudio : engine::AudioBackend
{
    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override {}
};

struct NoMidi : engine::MidiBackend
{
    juce::Array<engine::MidiPortInfo> getInputs() override { return {}; }
    juce::Array<engine::MidiPortInfo> getOutputs() override { return {}; }
    void setInputOpen (const juce::String&, bool) override {}
    std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String&) override { return {}; }
};

void buildLargeProject (pedagogical::ProjectModel& model, const juce::File& folder)
{
    model.addAuxTrack();
    model.addAuxTrack();
    model.addGroupTrack ("A");
    model.addGroupTrack ("B");

    int clips = 0;
    for (int t = 0; t < 48; ++t)
    {
        const auto id = model.addAudioTrack (t % 3 == 0 ? 2 : 1, {}).id;
        for (int c = 0; c < 1000 / 48 + (t < 1000 % 48 ? 1 : 0); ++c, ++clips)
        {
            auto& clip = model.appendAudioClip (*model.findAudioTrack (id), folder.getChildFile ("take" + juce::String (clips % 8) + ".wav"), 4.0);
            clip.startSeconds = c * 4.5;
            clip.startBeats = clip.startSeconds * model.tempo / 60.0;
            clip.fadeInSeconds = 0.01;
        }
        model.setAudioTrackInsertsEnabled (id, true, true);
        model.setAudioTrackSendLevel (id, 0, -12.0);
    }

    for (int t = 0; t < 12; ++t)
    {
        auto* track = model.findInstrumentTrack (model.addInstrumentTrack ({}).id);
        for (int clip = 0; clip < 26; ++clip)
        {
            auto& c = model.addMidiClip (*track, clip * 16.0, 16.0, "motif");
            for (int n = 0; n < 64 && (clip * 64 + n) < 1667; ++n)
                model.addMidiNote (c, 48 + (n * 5) % 24, n * 0.25, 0.2, 100);
        }
    }
}

// A main component holding the large project as its saved state, with its per-user files in a
// folder of its own so that the user's recovery file is never touched.
struct Fixture
{
    Fixture()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-edit-road-bench", {}, false);
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

        main = std::make_unique<zendrel::MainComponent> (false, [] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<NoAudio>(), std::make_unique<NoMidi>());
            e.getDeviceManager().initialise (2, 2);
        });
        buildLargeProject (zendrel::MainComponentTestAccess::project (*main), folder);
        main->rememberSavedProjectState();
    }

    ~Fixture()
    {
        main.reset();
        folder.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    std::unique_ptr<zendrel::MainComponent> main;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_UndoSnapshot (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        zendrel::MainComponentTestAccess::pushCurrentModelToUndo (*f.main);
}
BENCHMARK (BM_UndoSnapshot)->Unit (benchmark::kMillisecond);

// The project differs from the saved state only in its last note: the check walks it all.
void BM_ModifiedStateCheck (benchmark::State& state)
{
    auto& f = fixture();
    auto& notes = zendrel::MainComponentTestAccess::project (*f.main).instrumentTracks.back().clips.back().notes;
    notes.back().velocity = 99;

    for (auto _ : state)
        f.main->updateDirtyState();

    state.counters["modified"] = f.main->hasUnsavedChanges() ? 1.0 : 0.0;
    notes.back().velocity = 100;
}
BENCHMARK (BM_ModifiedStateCheck)->Unit (benchmark::kMillisecond);

void BM_SnapshotAndModifiedStateCheck (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        zendrel::MainComponentTestAccess::pushCurrentModelToUndo (*f.main);
        f.main->updateDirtyState();
    }
    state.counters["notes"] = 20000;
}
BENCHMARK (BM_SnapshotAndModifiedStateCheck)->Unit (benchmark::kMillisecond);
} // namespace
