#pragma once

#include "LevelMeasurer.h"
#include "Plugin.h"

namespace engine
{

// Feeds its measurer with the peaks of the signal at its place in the list.
class LevelMeterPlugin : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "level";

    explicit LevelMeterPlugin (const PluginCreationInfo& info) : Plugin (info) {}

    juce::String getName() const override { return "Level Meter"; }
    juce::String getPluginType() override { return xmlTypeName; }
    void initialise (const PluginInitialisationInfo&) override { measurer.clear(); }
    void deinitialise() override {}
    void applyToBuffer (const PluginRenderContext&) ZENDREL_NONBLOCKING override;
    bool takesMidiInput() override { return true; }

    LevelMeasurer measurer;
};

} // namespace engine
