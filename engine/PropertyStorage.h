#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace engine
{

// Per-user settings of the engine, written to disk at every change.
class PropertyStorage
{
public:
    // The file defaults to "<appName>.settings" in the user's application data folder.
    explicit PropertyStorage (const juce::String& applicationName);
    ~PropertyStorage();

    // Tests (and the application, if it wishes) point the storage at another file.
    void setPropertiesFile (const juce::File& file);
    juce::File getPropertiesFile() const;

    juce::var getCustomProperty (const juce::String& name) const;
    void setCustomProperty (const juce::String& name, const juce::var& value);
    void removeCustomProperty (const juce::String& name);

private:
    std::unique_ptr<juce::PropertiesFile> properties;

    void save();

    JUCE_DECLARE_NON_COPYABLE (PropertyStorage)
};

} // namespace engine
