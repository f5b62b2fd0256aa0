#pragma once

#include <engine/Plugin.h>
#include <engine/Realtime.h>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pedagogical
{

// The part of applyToBuffer that every built-in plugin shares.
namespace pluginframe
{
    // False when there is nothing to process: no buffer or no samples.
    inline bool hasWork (const engine::PluginRenderContext& rc) noexcept
    {
        return rc.destBuffer != nullptr && rc.bufferNumSamples > 0;
    }

    // Effects process at most two channels; whatever lies beyond is cleared.
    inline void clearChannelsFrom (const engine::PluginRenderContext& rc, int firstChannel) noexcept
    {
        for (int ch = firstChannel; ch < rc.destBuffer->getNumChannels(); ++ch)
            rc.destBuffer->clear (ch, rc.bufferStartSample, rc.bufferNumSamples);
    }

    using engine::usableSampleRate;

    // The inserts' rate: as usableSampleRate, and never below 1 Hz.
    inline double insertSampleRate (double rate) noexcept
    {
        return std::max (usableSampleRate (rate), 1.0);
    }

    // A smoother's new target; one approximately equal to the current target changes nothing,
    // so re-sending unchanged settings never restarts a ramp.
    template <typename Smoother>
    void setSmootherTarget (Smoother& smoother, float target) noexcept
    {
        if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
            smoother.setTargetValue (target);
    }

    // Jumps a smoother to its target (no ramp).
    template <typename Smoother>
    void snapSmootherToTarget (Smoother& smoother) noexcept
    {
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }

    // The length of a block in seconds, for meter ballistics.
    inline double blockSeconds (int numSamples, double sampleRate) noexcept
    {
        return numSamples / std::max (sampleRate, 1.0);
    }

    // A sample as written out: one that is not finite becomes 0 (a select, not a branch).
    inline float finiteOrZero (float x) noexcept
    {
        return std::abs (x) <= FLT_MAX ? x : 0.0f;
    }

    // A level in dB as a linear factor: 10^(dB/20), and 0 at -100 dB or below.
    inline float gainFactorFromDb (float decibels) noexcept
    {
        return juce::Decibels::decibelsToGain (decibels, -100.0f);
    }
}

} // namespace pedagogical
