#include "PropertyStorage.h"

namespace engine
{

namespace
{
    juce::PropertiesFile::Options optionsFor()
    {
        juce::PropertiesFile::Options o;
        o.millisecondsBeforeSaving = -1; // saved explicitly at each change
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        return o;
    }

    juce::File defaultFileFor (const juce::String& appName)
    {
        auto name = appName.isNotEmpty() ? appName : juce::String ("Zendrel");
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile (name)
                   .getChildFile (name + ".settings");
    }
}

PropertyStorage::PropertyStorage (const juce::String& applicationName)
{
    setPropertiesFile (defaultFileFor (applicationName));
}

PropertyStorage::~PropertyStorage() = default;

void PropertyStorage::setPropertiesFile (const juce::File& file)
{
    properties = std::make_unique<juce::PropertiesFile> (file, optionsFor());
}

juce::File PropertyStorage::getPropertiesFile() const
{
    return properties->getFile();
}

// The folder is made on the first write only, so that merely starting the engine leaves no trace.
void PropertyStorage::save()
{
    properties->getFile().getParentDirectory().createDirectory();
    properties->saveIfNeeded();
}

juce::var PropertyStorage::getCustomProperty (const juce::String& name) const
{
    return properties->getValue (name, {});
}

void PropertyStorage::setCustomProperty (const juce::String& name, const juce::var& value)
{
    properties->setValue (name, value);
    save();
}

void PropertyStorage::removeCustomProperty (const juce::String& name)
{
    properties->removeValue (name);
    save();
}

} // namespace engine
