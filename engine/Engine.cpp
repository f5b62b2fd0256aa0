#include "Engine.h"
#include "EngineBuiltInTypes.h"

namespace engine
{

Engine::Engine (juce::String name, std::unique_ptr<UIBehaviour> behaviour)
    : applicationName (std::move (name)),
      uiBehaviour (behaviour != nullptr ? std::move (behaviour) : std::make_unique<UIBehaviour>()),
      propertyStorage (applicationName)
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    registerEngineBuiltInTypes (pluginManager);
}

Engine::~Engine() = default;

} // namespace engine
