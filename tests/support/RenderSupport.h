#pragma once

// An edit rendered offline and read back, and the comparison of two renders: what the tests of
// commands check by ear.

#include <engine/Edit.h>
#include <engine/Renderer.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <climits>
#include <cmath>

namespace zendrel::test
{

// [0, seconds) of the edit rendered to a 32-bit float WAV in folder, read back and deleted.
inline juce::AudioBuffer<float> renderEditToBuffer (engine::Edit& edit, const juce::File& folder, double rate, double seconds)
{
    engine::RenderParameters p;
    p.edit = &edit;
    p.destFile = folder.getChildFile ("render-" + juce::Uuid().toString() + ".wav");
    p.format = engine::RenderOptions::wav;
    p.sampleRateForAudio = rate;
    p.bitDepth = 32;
    p.time = { 0.0, seconds };
    juce::String error;
    const auto file = engine::Renderer::renderToFile ("render", p, error);
    EXPECT_TRUE (file.existsAsFile()) << error;

    juce::AudioBuffer<float> out (2, (int) std::lround (seconds * rate));
    out.clear();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader != nullptr)
        reader->read (&out, 0, out.getNumSamples(), 0, true, true);
    reader.reset();
    file.deleteFile();
    return out;
}

// The largest difference of two stereo renders over samples [from, to), within both lengths.
inline float largestSampleDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                      int from = 0, int to = INT_MAX)
{
    float largest = 0.0f;
    const int end = juce::jmin (to, a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = juce::jmax (0, from); i < end; ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

} // namespace zendrel::test
