#pragma once

#include "Engine.h"
#include "TempoSequence.h"
#include <memory>

namespace engine
{

// A disposable projection of the project model that the engine plays and renders.
class Edit
{
public:
    Edit (Engine&, juce::File editFile);
    ~Edit();

    Engine& engine;
    Engine& getEngine() const noexcept { return engine; }

    // The edit is never saved to this file; its folder is where recordings are written.
    const juce::File& getEditFile() const noexcept { return editFile; }

    TempoSequence& getTempoSequence() noexcept { return tempoSequence; }
    const TempoSequence& getTempoSequence() const noexcept { return tempoSequence; }

    class PluginCache
    {
    public:
        explicit PluginCache (Edit& e) : edit (e) {}
        Plugin::Ptr createNewPlugin (const juce::String& typeId);
    private:
        Edit& edit;
    };

    PluginCache& getPluginCache() noexcept { return pluginCache; }

private:
    juce::File editFile;
    TempoSequence tempoSequence;
    PluginCache pluginCache { *this };

    JUCE_DECLARE_NON_COPYABLE (Edit)
};

std::unique_ptr<Edit> createEmptyEdit (Engine&, juce::File editFile);

} // namespace engine
