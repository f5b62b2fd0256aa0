/*
 * Assembles the engine's parts, putting default behaviour objects in place of null ones, and lets
 * the device manager be rebuilt on other back ends.
 */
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
    deviceManager = std::make_unique<DeviceManager> (propertyStorage);
}

Engine::~Engine() = default;

void Engine::setDeviceBackends (std::unique_ptr<AudioBackend> audio, std::unique_ptr<MidiBackend> midi)
{
    // The old manager is destroyed before the new one is built, so the two never overlap;
    // references taken from getDeviceManager() earlier dangle afterwards.
    deviceManager.reset();
    deviceManager = std::make_unique<DeviceManager> (propertyStorage, std::move (audio), std::move (midi));
}

} // namespace engine
