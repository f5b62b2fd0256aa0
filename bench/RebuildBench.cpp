// The rebuild of the engine edit from the model, which runs at every step of a drag, and the
// modified-state check that ends it, on a large project: 64 tracks (48 audio tracks with
// 1,000 clips, 12 instrument tracks with 20,000 notes, 2 groups, 2 auxiliaries), every strip
// with its equaliser and compressor, every track with two sends.
#include "app/EditRebuild.h"

#include <benchmark/benchmark.h>
#include <plugins/AuxEffectRegistration.h>
#include <plugins/GrooveboxRegistration.h>
#include <plugins/PedagogicalSamplerRegistration.h>
#include <plugins/StandardInsertRegistration.h>

namespace
{
// The generator is seeded with the channel count, so a run repeats exactly and two files of equal
// length and channel count hold identical noise, between -0.1 and 0.1.
juce::File writeNoise (const juce::File& file, int channels, double seconds)
{
    juce::AudioBuffer<float> b (channels, (int) (48000.0 * seconds));
    juce::Random r (channels);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, r.nextFloat() * 0.2f - 0.1f);
    juce::WavAudioFormat wav;
    // The released stream belongs to the writer from here on. The WAV header gets its final length
    // at the latest when the writer is destroyed on return, so the file is ready for a reader only
    // after this function ends.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (file.createOutputStream().release(), 48000.0,
                                                                     (unsigned int) channels, 24, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    return file;
}

// Holds what both benchmarks share. The engine member already exists when the constructor body
// runs; the body then moves its settings into the temporary folder and registers the plugin types
// before a benchmark can build an edit that needs them.
struct Fixture
{
    Fixture()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-rebuild-bench", {}, false);
        folder.createDirectory();
        engine.getPropertyStorage().setPropertiesFile (folder.getChildFile ("settings.xml"));
        pedagogical::registerStandardInsertPlugins (engine);
        pedagogical::registerAuxEffectPlugins (engine);
        pedagogical::registerGrooveboxPlugin (engine);
        pedagogical::registerPedagogicalSamplerPlugin (engine);
        buildModel();
    }

    ~Fixture() { folder.deleteRecursively(); }

    void buildModel()
    {
        // A few files shared by many clips, as takes and loops are in a real project.
        juce::Array<juce::File> mono, stereo;
        for (int i = 0; i < 8; ++i)
        {
            mono.add (writeNoise (folder.getChildFile ("mono" + juce::String (i) + ".wav"), 1, 4.0));
            stereo.add (writeNoise (folder.getChildFile ("stereo" + juce::String (i) + ".wav"), 2, 4.0));
        }
        const auto sample = writeNoise (folder.getChildFile ("sample.wav"), 1, 0.5);

        // Both auxiliaries must exist before auxTracks is indexed below. The groups likewise come
        // before the audio tracks, whose outputs refer to them by id.
        model.addAuxTrack();
        model.addAuxTrack();
        model.setAuxEffect (model.auxTracks[0].id, pedagogical::toInt (pedagogical::AuxEffect::delay));
        model.setAuxEffect (model.auxTracks[1].id, pedagogical::toInt (pedagogical::AuxEffect::reverb));
        const auto groupA = model.addGroupTrack ("A")->id;
        const auto groupB = model.addGroupTrack ("B")->id;
        model.setGroupInsertsEnabled (groupA, true, true);
        model.setMasterInsertsEnabled (true, true);

        // Runs on across tracks instead of restarting, so the file choice rotates: track 0 takes
        // clips 0 to 20, and track 1 begins at 21, which is file 5.
        int clips = 0;
        for (int t = 0; t < 48; ++t)
        {
            const int channels = t % 3 == 0 ? 2 : 1;
            const auto id = model.addAudioTrack (channels, {}).id;
            // Spreads the remainder over the first tracks: 1000 / 48 is 20 with 40 left over, so
            // tracks 0 to 39 get 21 clips and the last eight get 20, or 840 + 160 = 1,000.
            const int count = 1000 / 48 + (t < 1000 % 48 ? 1 : 0);
            for (int c = 0; c < count; ++c, ++clips)
            {
                auto& track = *model.findAudioTrack (id);
                auto& clip = model.appendAudioClip (track, (channels == 2 ? stereo : mono)[clips % 8], 4.0);
                // Clips of 4 s start every 4.5 s, leaving half a second of silence between
                // neighbours. The position is stored in beats too and must agree with the seconds:
                // at 120 beats per minute, 4.5 s is beat 9.
                clip.startSeconds = c * 4.5;
                clip.startBeats = clip.startSeconds * model.tempo / 60.0;
                clip.durationSeconds = 4.0;
                clip.fadeInSeconds = 0.01;
                clip.fadeOutSeconds = 0.05;
            }
            model.setAudioTrackInsertsEnabled (id, true, true);
            model.setAudioTrackSendLevel (id, 0, -12.0);
            model.setAudioTrackSendLevel (id, 1, -18.0);
            // Twelve of the 48 tracks are routed to a group: 0, 8, 16 and so on to A, and 4, 12,
            // 20 and so on to B. The others keep the output they were created with.
            if (t % 4 == 0)
                model.setAudioTrackOutput (id, t % 8 == 0 ? groupA : groupB);
        }

        for (int t = 0; t < 12; ++t)
        {
            const auto id = model.addInstrumentTrack ({}).id;
            // Tracks 10 and 11 swap the default instrument for the sampler and the groovebox, so a
            // rebuild covers these too.
            if (t == 10)
                model.setInstrumentType (id, pedagogical::samplerInstrumentType, sample);
            if (t == 11)
                model.setInstrumentType (id, pedagogical::grooveboxInstrumentType, {});
            model.setInstrumentTrackInsertsEnabled (id, true, true);
            model.setInstrumentTrackSendLevel (id, 0, -12.0);

            // 20,000 notes in all: 1,667 per track in 16-beat clips.
            auto* track = model.findInstrumentTrack (id);
            for (int clip = 0; clip < 26; ++clip)
            {
                auto& c = model.addMidiClip (*track, clip * 16.0, 16.0, "motif");
                // Sixty-four notes a quarter of a beat apart fill the clip: the last starts at
                // 15.75 and ends at 15.95, inside its 16 beats. Steps of 5 modulo 24 visit each
                // pitch from 48 to 71 before one repeats.
                for (int n = 0; n < 64 && (clip * 64 + n) < 1667; ++n)
                    model.addMidiNote (c, 48 + (n * 5) % 24, n * 0.25, 0.2, 100);
            }
        }

        // Copied once the model is complete; an edit to the model after this point would make the
        // modified-state check see a difference.
        saved = model;
    }

    juce::File folder;
    engine::Engine engine { "ZendrelRebuildBench", nullptr };
    pedagogical::ProjectModel model;
    pedagogical::ProjectModel saved;
};

// Built on the first call and kept until the program exits. Both benchmarks call it ahead of their
// timed loop, so writing the media and filling the model are not measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One rebuild as the main component makes it: a new edit replaces the previous one.
void BM_RebuildFromModel (benchmark::State& state)
{
    auto& f = fixture();
    const auto media = f.folder.getChildFile ("Media");
    std::unique_ptr<engine::Edit> current;
    size_t clips = 0;

    for (auto _ : state)
    {
        auto built = zendrel::buildEditFromProject (f.engine, f.model, media, {});
        clips = built.audioClipsById.size();
        // The assignment destroys the previous edit inside the timed loop, so from the second
        // iteration on its teardown is part of the result. The old edit is still alive while the
        // new one is built.
        current = std::move (built.edit);
    }

    // Read after the loop, when the last edit is still held, so the counters show the size of what
    // was really built.
    state.counters["audioClips"] = (double) clips;
    state.counters["tracks"] = (double) current->getNumAudioTracks();
}
BENCHMARK (BM_RebuildFromModel)->Unit (benchmark::kMillisecond);

// The modified-state check that ends a rebuild: the model against the saved one, whole when
// nothing differs.
void BM_ModifiedStateCheck (benchmark::State& state)
{
    auto& f = fixture();
    bool modified = true;

    for (auto _ : state)
    {
        modified = ! pedagogical::haveSameDocumentText (f.model, f.saved);
        // Keeps the result observable, so the compiler cannot drop the comparison.
        benchmark::DoNotOptimize (modified);
    }

    // Expected to be 0: a 1 would mean the two models differ and the timing may not cover a whole
    // comparison.
    state.counters["modified"] = modified ? 1.0 : 0.0;
}
BENCHMARK (BM_ModifiedStateCheck)->Unit (benchmark::kMillisecond);

} // namespace
