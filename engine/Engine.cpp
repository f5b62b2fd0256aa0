#include "Engine.h"
#include "EngineBuiltInTypes.h"

namespace engine
{

Engine::Engine (juce::String name, std::unique_ptr<UIBehaviour> behaviour, std::unique_ptr<EngineBehaviour> policies)
    : applicationName (std::move (name)),
      uiBehaviour (behaviour != nullptr ? std::move (behaviour) : std::make_unique<UIBehaviour>()),
      engineBehaviour (policies != nullptr ? std::move (policies) : std::make_unique<EngineBehaviour>()),
      propertyStorage (applicationName)
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    registerEngineBuiltInTypes (pluginManager);
}

Engine::~Engine() = default;

} // namespace engine
