#pragma once

#include <engine/Edit.h>
#include <engine/Realtime.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pedagogical
{

// The line lengths of a delay or reverb, for the tests that check how they are sized.
struct AuxEffectTestPeer
{
    template <typename Delay> static int lineLength (const Delay& d)                { return (int) d.processor->left.size(); }
    template <typename Reverb> static int preDelayLineLength (const Reverb& r)      { return (int) r.processor->preDelayLeft.size(); }
    template <typename Reverb> static int lateLineLength (const Reverb& r)          { return (int) r.processor->late[0].line.size(); }
};

} // namespace pedagogical

namespace auxtest
{

using Peer = pedagogical::AuxEffectTestPeer;

// An engine and an edit for plugins to belong to; nothing else of the engine is needed.
struct PluginHost
{
    engine::Engine engine { "AuxEffectTests", nullptr };
    engine::Edit edit { engine, juce::File() };

    template <typename PluginClass>
    juce::ReferenceCountedObjectPtr<PluginClass> create()
    {
        return new PluginClass (engine::PluginCreationInfo { edit, PluginClass::xmlTypeName, true });
    }
};

inline void initialise (engine::Plugin& plugin, double sampleRate)
{
    plugin.initialise ({ sampleRate, 256, 0.0 });
}

// Runs part of a buffer through the plugin block by block, as the graph does, on a path
// that must stay real-time safe.
inline void render (engine::Plugin& plugin, juce::AudioBuffer<float>& buffer,
                    int start = 0, int numSamples = -1, int blockSize = 256)
{
    const int end = numSamples < 0 ? buffer.getNumSamples() : start + numSamples;

    for (int blockStart = start; blockStart < end; blockStart += blockSize)
    {
        engine::PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferStartSample = blockStart;
        rc.bufferNumSamples = std::min (blockSize, end - blockStart);
        engine::callInRealtimeContext ([&] { plugin.applyToBuffer (rc); });
    }
}

inline juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude = 1.0f, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}

inline float peak (const juce::AudioBuffer<float>& b, int start, int num)
{
    float result = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < start + num; ++i)
            result = std::max (result, std::abs (b.getSample (ch, i)));
    return result;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

} // namespace auxtest
