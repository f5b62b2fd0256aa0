/*
 * Turns a volume in dB and a pan position into one gain per channel and multiplies the audio by
 * them in place. Setters store the settings in atomics; each processed block reads them afresh as
 * targets, and the two smoothed gains ramp towards these. initialise sets the ramp length and must
 * come before processing.
 */
#include "VolumeAndPanPlugin.h"
#include <cmath>

namespace engine
{

namespace
{
    // Long enough to avoid zipper noise, short enough to follow a fader gesture.
    constexpr double smoothingSeconds = 0.005;
}

// With the sine law, centre gives about 0.707 on both sides and p = 1 gives 0 and 1. With the
// balance, only the side panned away from is lowered: p = 0.5 gives left 0.5, right 1. A pan that
// isn't finite counts as centre.
PanGains panGains (float pan, int panLaw) noexcept
{
    const float p = std::isfinite (pan) ? juce::jlimit (-1.0f, 1.0f, pan) : 0.0f;

    if (panLaw == VolumeAndPanPlugin::panLawSineMinus3dB)
    {
        const float theta = (p + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        return { std::cos (theta), std::sin (theta) };
    }

    return { juce::jmin (1.0f, 1.0f - p), juce::jmin (1.0f, 1.0f + p) };
}

float volumeDbToGain (float dB) noexcept
{
    if (! std::isfinite (dB) || dB <= -100.0f)
        return 0.0f;
    return juce::Decibels::decibelsToGain (dB, -100.0f);
}

VolumeAndPanPlugin::VolumeAndPanPlugin (const PluginCreationInfo& info) : Plugin (info) {}

void VolumeAndPanPlugin::setVolumeDb (float dB) noexcept
{
    if (std::isfinite (dB))
        volumeDb.store (juce::jmax (-100.0f, dB), std::memory_order_relaxed);
}

void VolumeAndPanPlugin::setPan (float pan) noexcept
{
    if (std::isfinite (pan))
        panValue.store (juce::jlimit (-1.0f, 1.0f, pan), std::memory_order_relaxed);
}

// Under the balance law, -6 dB (about 0.5) with pan 0.5 gives roughly 0.25 left and 0.5 right.
PanGains VolumeAndPanPlugin::targetGains() const noexcept
{
    const auto g = volumeDbToGain (getVolumeDb());
    auto pg = panGains (getPan(), getPanLaw());
    return { pg.left * g, pg.right * g };
}

void VolumeAndPanPlugin::initialise (const PluginInitialisationInfo& info)
{
    leftGain.reset (info.sampleRate, smoothingSeconds);
    rightGain.reset (info.sampleRate, smoothingSeconds);
    // Jumps to the current settings, so the first block doesn't fade in from an old gain.
    reset();
}

void VolumeAndPanPlugin::reset()
{
    const auto t = targetGains();
    leftGain.setCurrentAndTargetValue (t.left);
    rightGain.setCurrentAndTargetValue (t.right);
}

void VolumeAndPanPlugin::applyToBuffer (const PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || rc.destBuffer->getNumChannels() == 0)
        return;

    auto& buffer = *rc.destBuffer;
    const auto t = targetGains();
    leftGain.setTargetValue (t.left);
    rightGain.setTargetValue (t.right);

    // The graph hands a mono signal duplicated on both channels, so one path serves both.
    auto* l = buffer.getWritePointer (0, rc.bufferStartSample);
    auto* r = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, rc.bufferStartSample) : nullptr;

    // With both ramps finished the gains are constant, so whole blocks are multiplied at once.
    if (! leftGain.isSmoothing() && ! rightGain.isSmoothing())
    {
        juce::FloatVectorOperations::multiply (l, leftGain.getCurrentValue(), rc.bufferNumSamples);
        if (r != nullptr)
            juce::FloatVectorOperations::multiply (r, rightGain.getCurrentValue(), rc.bufferNumSamples);
        return;
    }

    for (int i = 0; i < rc.bufferNumSamples; ++i)
    {
        l[i] *= leftGain.getNextValue();
        // Advanced even without a right channel; otherwise its ramp would never end and the
        // constant-gain path above would stay closed.
        const auto rg = rightGain.getNextValue();
        if (r != nullptr)
            r[i] *= rg;
    }
}

} // namespace engine
