#include "Engine.h"

namespace engine
{

Engine::Engine (juce::String name, std::unique_ptr<UIBehaviour> behaviour)
    : applicationName (std::move (name)),
      uiBehaviour (behaviour != nullptr ? std::move (behaviour) : std::make_unique<UIBehaviour>())
{
}

Engine::~Engine() = default;

} // namespace engine
