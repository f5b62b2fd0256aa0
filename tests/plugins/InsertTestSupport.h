#pragma once

#include <engine/Edit.h>
#include <engine/Realtime.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <cctype>
#include <cmath>
#include <complex>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pedagogical
{

// The processor state of an equaliser or compressor, for the tests that look inside.
struct StandardInsertTestPeer
{
    template <typename PluginClass> static auto& published (PluginClass& p)          { return p.processor->published; }
    template <typename PluginClass> static auto& meters (PluginClass& p)             { return p.processor->meters; }
    template <typename PluginClass> static const auto& current (PluginClass& p)      { return p.processor->current; }
    template <typename PluginClass> static int lastAdoptedCounter (PluginClass& p)   { return p.processor->lastAdoptedCounter; }
    template <typename PluginClass> static double sampleRate (PluginClass& p)        { return p.processor->sampleRate; }
    template <typename PluginClass> static float envelope (PluginClass& p)           { return p.processor->envelope; }
};

} // namespace pedagogical

namespace inserttest
{

using Peer = pedagogical::StandardInsertTestPeer;

// One row of a settings-sanitising table: a field, the value given and the value kept.
template <typename Parameters>
struct FieldSanitiseCase
{
    const char* name;
    float Parameters::* field;
    float given;
    float expected;
};

template <typename Parameters>
void PrintTo (const FieldSanitiseCase<Parameters>& c, std::ostream* os) { *os << c.name; }

// An engine and an edit for plugins to belong to; nothing is played.
struct EngineFixture
{
    engine::Engine engine { "Zendrel", nullptr };
    engine::Edit edit { engine, juce::File() };

    template <typename PluginClass>
    juce::ReferenceCountedObjectPtr<PluginClass> makePlugin (double sampleRate)
    {
        juce::ReferenceCountedObjectPtr<PluginClass> plugin (new PluginClass ({ edit, PluginClass::xmlTypeName, true }));
        plugin->initialise ({ sampleRate, 512, 0.0 });
        return plugin;
    }
};

// One applyToBuffer call, as the audio thread makes it.
template <typename PluginClass>
void render (PluginClass& plugin, juce::AudioBuffer<float>& buffer, int startSample = 0, int numSamples = -1)
{
    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferStartSample = startSample;
    rc.bufferNumSamples = numSamples < 0 ? buffer.getNumSamples() - startSample : numSamples;
    engine::callInRealtimeContext ([&] { plugin.applyToBuffer (rc); });
}

// Runs a mono signal through the plugin in blocks of blockSize and returns the left output.
template <typename PluginClass>
std::vector<float> renderSignal (PluginClass& plugin, const std::vector<float>& input, int blockSize = 512, int numChannels = 1)
{
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, input[start + (size_t) i]);

        render (plugin, buffer, 0, n);

        for (int i = 0; i < n; ++i)
            output[start + (size_t) i] = buffer.getSample (0, i);
    }

    return output;
}

// Renders blocks of silence that add up to numSamples.
template <typename PluginClass>
void renderSilence (PluginClass& plugin, int numSamples, int blockSize, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    for (int done = 0; done < numSamples; done += blockSize)
    {
        buffer.clear();
        render (plugin, buffer, 0, std::min (blockSize, numSamples - done));
    }
}

inline std::vector<float> makeSine (double frequencyHz, double sampleRate, size_t numSamples, float amplitude)
{
    std::vector<float> s (numSamples);
    for (size_t i = 0; i < numSamples; ++i)
        s[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * (double) i / sampleRate);
    return s;
}

// The amplitude of the component at frequencyHz over the last numSamples of signal: a
// projection over a whole number of periods (as near as the sample grid allows).
inline double measureAmplitude (const std::vector<float>& signal, double frequencyHz, double sampleRate, size_t numSamples)
{
    std::complex<double> sum;
    const size_t first = signal.size() - numSamples;
    const double w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate;
    for (size_t i = first; i < signal.size(); ++i)
        sum += (double) signal[i] * std::polar (1.0, -w * (double) i);
    return 2.0 * std::abs (sum) / (double) numSamples;
}

// |H| in dB of biquad coefficients as juce::IIRCoefficients stores them (b0 b1 b2 a1 a2,
// normalised by a0), evaluated directly on the unit circle.
inline double biquadResponseDb (const juce::IIRCoefficients& c, double frequencyHz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate);
    const auto z2 = z1 * z1;
    const auto* k = c.coefficients;
    const auto h = ((double) k[0] + (double) k[1] * z1 + (double) k[2] * z2)
                 / (1.0 + (double) k[3] * z1 + (double) k[4] * z2);
    return 20.0 * std::log10 (std::abs (h));
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

// A GoogleTest case name from a table row's readable name.
inline std::string testNameFrom (const char* text)
{
    std::string name;
    for (const char* c = text; *c != 0; ++c)
        name += std::isalnum ((unsigned char) *c) ? *c : '_';
    return name;
}

} // namespace inserttest
