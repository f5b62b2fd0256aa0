#pragma once

// An engine with the built-in plugins, a media folder of its own, a model to build from, and
// an offline render of the edit that a test reads back sample by sample.

#include "app/EditRebuild.h"
#include "engine/EngineTestSupport.h"

#include <engine/Renderer.h>
#include <plugins/AuxEffectRegistration.h>
#include <plugins/GrooveboxRegistration.h>
#include <plugins/PedagogicalSamplerRegistration.h>
#include <plugins/StandardInsertRegistration.h>

#include <gtest/gtest.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{

inline void registerBuiltInPlugins (engine::Engine& engine)
{
    pedagogical::registerStandardInsertPlugins (engine);
    pedagogical::registerAuxEffectPlugins (engine);
    pedagogical::registerGrooveboxPlugin (engine);
    pedagogical::registerPedagogicalSamplerPlugin (engine);
}

struct RebuildFixture : public ::testing::Test
{
    static constexpr double rate = 48000.0;

    enginetest::TestEngine te;
    pedagogical::ProjectModel model;

    RebuildFixture() { registerBuiltInPlugins (te.engine); }

    juce::File mediaFolder() const { return te.folder.getChildFile ("Media"); }

    EditRebuildResult build (const juce::StringArray& standaloneIds = {})
    {
        return buildEditFromProject (te.engine, model, mediaFolder(), standaloneIds);
    }

    // A constant-level WAV file.
    juce::File dc (const juce::String& name, int channels, float value, double seconds = 2.0, double fileRate = rate)
    {
        return enginetest::writeDc (te.folder.getChildFile (name), channels, fileRate, seconds, value);
    }

    // A clip of `duration` at `start` over a file of `fileSeconds`, placed as an import places it.
    // The reference stays valid until the track gets another clip.
    pedagogical::AudioClip& addClip (const juce::String& trackId, const juce::File& file, double start, double duration,
                                     double fileSeconds = 2.0)
    {
        auto& clip = model.appendAudioClip (*model.findAudioTrack (trackId), file, fileSeconds);
        clip.durationSeconds = duration;
        clip.startSeconds = start;
        clip.startBeats = start * model.tempo / 60.0;
        return clip;
    }

    // Renders [0, seconds) of the edit to a 32-bit float WAV file and reads it back.
    juce::AudioBuffer<float> render (engine::Edit& edit, double seconds)
    {
        return renderEditToBuffer (edit, te.folder, rate, seconds);
    }

    static float at (const juce::AudioBuffer<float>& b, int channel, double seconds)
    {
        return b.getSample (channel, (int) std::lround (seconds * rate));
    }

    // The largest magnitude of both channels over [from, to).
    static float peak (const juce::AudioBuffer<float>& b, double from, double to)
    {
        const int a = (int) std::lround (from * rate);
        const int n = juce::jmin (b.getNumSamples(), (int) std::lround (to * rate)) - a;
        return n > 0 ? juce::jmax (b.getMagnitude (0, a, n), b.getMagnitude (1, a, n)) : 0.0f;
    }
};

// The sine-law pan gain of the left side for a pan position.
inline float leftPanGain (double pan)
{
    return engine::panGains ((float) pan, engine::VolumeAndPanPlugin::panLawSineMinus3dB).left;
}

inline float dbToGain (double dB)
{
    return juce::Decibels::decibelsToGain ((float) dB, -100.0f);
}

} // namespace zendrel::test
