/*
 * Builds a fixed mixing session directly as an engine edit, for benchmarks to render. A shared
 * fixture, created on first use, supplies the engine, the registered plugin types and one noise
 * file. Each call to the builder then returns a separate edit owned by the caller, which must be
 * destroyed before the fixture's engine. Signal runs from the sources through their inserts to one
 * of two groups, with sends feeding two return tracks by bus number.
 */
#pragma once

// The reference project of the render benchmarks, built straight on the engine: 16 audio tracks
// with an EQ and a compressor, 4 instruments, 2 groups, 2 aux returns with delay and reverb;
// 10 s long. The engine and its media live in one temporary folder for the whole run.

#include <engine/AuxPlugins.h>
#include <engine/Edit.h>
#include <engine/Engine.h>
#include <plugins/AuxEffectRegistration.h>
#include <plugins/StandardInsertRegistration.h>

#include <memory>

namespace referenceproject
{
inline engine::Plugin::Ptr make (engine::Edit& e, const char* type) { return e.getPluginCache().createNewPlugin (type); }

struct Fixture
{
    Fixture()
    {
        // A name not yet in use keeps runs apart, and the destructor can delete the whole folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-engine-bench", {}, false);
        folder.createDirectory();
        engine.getPropertyStorage().setPropertiesFile (folder.getChildFile ("settings.xml"));
        pedagogical::registerStandardInsertPlugins (engine);
        pedagogical::registerAuxEffectPlugins (engine);
        media = folder.getChildFile ("media.wav");
        juce::AudioBuffer<float> b (2, 48000 * 10);
        // The fixed seed gives the same noise in every run, so timings compare like with like.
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
    engine::Engine engine { "ZendrelBench", nullptr };
};

inline Fixture& fixture()
{
    static Fixture f;
    return f;
}

// 16 audio tracks with an EQ and a compressor, 4 instruments, 2 groups, 2 aux returns with
// delay and reverb; 10 s long.
inline std::unique_ptr<engine::Edit> makeReferenceProject()
{
    auto& f = fixture();
    auto edit = engine::createEmptyEdit (f.engine, f.folder.getChildFile ("session.tracktionedit"));
    // Track positions carry the roles below: 0 to 15 audio, 16 to 19 instruments, 20 and 21
    // groups, 22 and 23 aux returns.
    edit->ensureNumberOfAudioTracks (16 + 4 + 2 + 2);
    auto tracks = engine::getAudioTracks (*edit);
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
            list.insertPlugin (make (*edit, "4osc"), 0);
            auto* clip = t->insertMIDIClip ("midi", { 0.0, 10.0 });
            // Forty notes half a beat apart span 20 beats, which is 10 s at 120 beats per minute.
            for (int n = 0; n < 40; ++n)
                clip->getSequence().addNote (48 + (n * 7) % 24, n * 0.5, 0.4, 100, 0);
        }
        // On instrument tracks the synthesiser holds slot 0, so the inserts move down one place to
        // process its output.
        list.insertPlugin (make (*edit, "zendrelStandardEqualiser"), i < 16 ? 0 : 1);
        list.insertPlugin (make (*edit, "zendrelStandardCompressor"), i < 16 ? 1 : 2);
        for (int bus = 0; bus < 2; ++bus)
        {
            auto send = edit->getPluginCache().createNewPlugin ("auxsend");
            // The cache returns the base plugin type; the bus number is set through the derived
            // one.
            dynamic_cast<engine::AuxSendPlugin*> (send.get())->setBusNumber (bus);
            list.insertPlugin (send, -1);
        }
        // Even tracks go to group A and odd ones to B, ten each.
        t->setOutputToTrack (i % 2 == 0 ? *groupA : *groupB);
    }
    for (auto* g : { groupA, groupB })
    {
        g->getPluginList().insertPlugin (make (*edit, "zendrelStandardEqualiser"), 0);
        g->getPluginList().insertPlugin (make (*edit, "zendrelStandardCompressor"), 1);
    }
    for (int bus = 0; bus < 2; ++bus)
    {
        auto ret = edit->getPluginCache().createNewPlugin ("auxreturn");
        dynamic_cast<engine::AuxReturnPlugin*> (ret.get())->setBusNumber (bus);
        // The return sits ahead of the effect, so the delay hears bus 0 and the reverb bus 1.
        tracks[22 + bus]->getPluginList().insertPlugin (ret, 0);
        tracks[22 + bus]->getPluginList().insertPlugin (make (*edit, bus == 0 ? "zendrelAuxDelay" : "zendrelAuxReverb"), 1);
    }
    edit->getMasterPluginList().insertPlugin (make (*edit, "zendrelStandardEqualiser"), 0);
    edit->getMasterPluginList().insertPlugin (make (*edit, "zendrelStandardCompressor"), 1);
    return edit;
}
} // namespace referenceproject
