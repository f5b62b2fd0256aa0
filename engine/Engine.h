#pragma once

#include "AudioFileCache.h"
#include "DeviceManager.h"
#include "PluginManager.h"
#include "PropertyStorage.h"
#include "UIBehaviour.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace engine
{

// Engine-wide policies an application may override; the defaults are all this system needs.
class EngineBehaviour
{
public:
    virtual ~EngineBehaviour() = default;
};

// The engine's root object; it lives longest, every edit refers to it.
class Engine
{
public:
    Engine (juce::String applicationName, std::unique_ptr<UIBehaviour> uiBehaviour,
            std::unique_ptr<EngineBehaviour> engineBehaviour = nullptr);
    ~Engine();

    const juce::String& getApplicationName() const noexcept { return applicationName; }
    PluginManager& getPluginManager() noexcept { return pluginManager; }
    UIBehaviour& getUIBehaviour() noexcept { return *uiBehaviour; }
    EngineBehaviour& getEngineBehaviour() noexcept { return *engineBehaviour; }
    PropertyStorage& getPropertyStorage() noexcept { return propertyStorage; }

    // Audio and MIDI devices; nothing is opened before DeviceManager::initialise.
    DeviceManager& getDeviceManager() noexcept { return *deviceManager; }
    // Replaces the device back ends (tests: a dummy audio device, fake MIDI ports). Only
    // before any edit exists.
    void setDeviceBackends (std::unique_ptr<AudioBackend>, std::unique_ptr<MidiBackend>);

    // WAV and AIFF.
    juce::AudioFormatManager& getAudioFormatManager() noexcept { return formatManager; }
    AudioFileCache& getAudioFileCache() noexcept { return fileCache; }

private:
    juce::String applicationName;
    std::unique_ptr<UIBehaviour> uiBehaviour;
    std::unique_ptr<EngineBehaviour> engineBehaviour;
    PluginManager pluginManager;
    PropertyStorage propertyStorage;
    juce::AudioFormatManager formatManager;
    AudioFileCache fileCache { formatManager };
    std::unique_ptr<DeviceManager> deviceManager;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace engine
