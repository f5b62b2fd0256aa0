/*
 * Passes the block's audio and MIDI to the measurer as read-only input, each skipped on its own
 * when absent.
 */
#include "LevelMeterPlugin.h"

namespace engine
{

void LevelMeterPlugin::applyToBuffer (const PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
        measurer.processBuffer (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
    if (rc.bufferForMidiMessages != nullptr)
        measurer.processMidi (*rc.bufferForMidiMessages);
}

} // namespace engine
