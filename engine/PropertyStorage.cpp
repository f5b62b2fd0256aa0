#include "PropertyStorage.h"

namespace engine
{

namespace
{
    juce::PropertiesFile::Options optionsFor (const juce::File& file)
    {
        juce::PropertiesFile::Options o;
        o.millisecondsBeforeSaving = -1; // saved explicitly at each change
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.doNotSave = false;
        (void) file;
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
    file.getParentDirectory().createDirectory();
    properties = std::make_unique<juce::PropertiesFile> (file, optionsFor (file));
}

juce::File PropertyStorage::getPropertiesFile() const
{
    return properties->getFile();
}

juce::var PropertyStorage::getCustomProperty (const juce::String& name) const
{
    return properties->getValue (name, {});
}

void PropertyStorage::setCustomProperty (const juce::String& name, const juce::var& value)
{
    properties->setValue (name, value);
    properties->saveIfNeeded();
}

void PropertyStorage::removeCustomProperty (const juce::String& name)
{
    properties->removeValue (name);
    properties->saveIfNeeded();
}

} // namespace engine
