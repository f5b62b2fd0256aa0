#pragma once

#include "PluginManager.h"
#include "UIBehaviour.h"
#include <memory>

namespace engine
{

// The engine's root object; it lives longest, every edit refers to it.
class Engine
{
public:
    Engine (juce::String applicationName, std::unique_ptr<UIBehaviour> uiBehaviour);
    ~Engine();

    const juce::String& getApplicationName() const noexcept { return applicationName; }
    PluginManager& getPluginManager() noexcept { return pluginManager; }
    UIBehaviour& getUIBehaviour() noexcept { return *uiBehaviour; }

private:
    juce::String applicationName;
    std::unique_ptr<UIBehaviour> uiBehaviour;
    PluginManager pluginManager;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace engine
