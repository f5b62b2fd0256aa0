#pragma once

#include "BuiltInPluginIdentities.h"
#include <engine/Plugin.h>

namespace pedagogical
{

// What every built-in plugin answers the same way: its names come from its identity;
// effects take at most two channels in and out, instruments have no inputs and play stereo.
template <const BuiltInPluginIdentity& identity, bool isInstrument = false>
class BuiltInPlugin : public engine::Plugin
{
public:
    static constexpr const char* xmlTypeName = identity.typeId;

    explicit BuiltInPlugin (const engine::PluginCreationInfo& info) : engine::Plugin (info) {}

    juce::String getName() const override    { return identity.displayName; }
    juce::String getPluginType() override    { return identity.typeId; }
    juce::String getShortName (int) override { return identity.shortName; }

    int getNumOutputChannelsGivenInputs (int numInputChannels) override
    {
        return isInstrument ? 2 : juce::jlimit (0, 2, numInputChannels);
    }

    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) override
    {
        if (ins != nullptr && ! isInstrument)
            ins->addArray ({ "Left", "Right" });
        if (outs != nullptr)
            outs->addArray ({ "Left", "Right" });
    }
};

} // namespace pedagogical
