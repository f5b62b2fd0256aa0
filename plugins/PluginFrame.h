#pragma once

#include <engine/Plugin.h>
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

    // A sample rate that is not finite or not above 0 counts as 44100.
    inline double usableSampleRate (double rate) noexcept
    {
        return (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
    }
}

} // namespace pedagogical
