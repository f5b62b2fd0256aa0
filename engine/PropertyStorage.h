#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace engine
{

// Per-user settings of the engine. A change is written a short moment later (a burst of
// changes makes one write) and whatever is still unwritten when the storage goes is written
// then. The file is replaced whole through a temporary file, so an interrupted write never
// leaves a broken one; a write that fails keeps the values and is tried again.
class PropertyStorage : private juce::Timer
{
public:
    static constexpr int saveDelayMs = 500;
    static constexpr int retryDelayMs = 5000;

    // The file defaults to "<appName>.settings" in the user's application data folder.
    explicit PropertyStorage (const juce::String& applicationName);
    ~PropertyStorage() override;

    // Tests (and the application, if it wishes) point the storage at another file; what is
    // unwritten goes to the previous file first.
    void setPropertiesFile (const juce::File& file);
    juce::File getPropertiesFile() const;

    juce::var getCustomProperty (const juce::String& name) const;
    // Message thread.
    void setCustomProperty (const juce::String& name, const juce::var& value);
    void removeCustomProperty (const juce::String& name);

    // Writes now whatever is unwritten; false when the file could not be written.
    bool flush();

private:
    std::unique_ptr<juce::PropertiesFile> properties;
    bool unwritten = false;

    void changed();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (PropertyStorage)
};

} // namespace engine
