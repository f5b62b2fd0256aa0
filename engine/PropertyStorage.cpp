/*
 * Holds named settings in a properties file and delays writing them. A change sets unwritten and
 * starts the timer; flush does the writing, whether called by the timer, by a switch of file, by
 * the destructor or from outside.
 */
#include "PropertyStorage.h"
#include "MessageThread.h"

namespace engine
{

namespace
{
    juce::PropertiesFile::Options optionsFor()
    {
        juce::PropertiesFile::Options o;
        o.millisecondsBeforeSaving = -1; // the storage decides when to write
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

PropertyStorage::~PropertyStorage()
{
    stopTimer();
    flush();
}

void PropertyStorage::setPropertiesFile (const juce::File& file)
{
    // Must run while properties still refers to the previous file. During construction there is
    // none yet, and flush returns at once.
    flush();
    properties = std::make_unique<juce::PropertiesFile> (file, optionsFor());
    unwritten = false;
}

juce::File PropertyStorage::getPropertiesFile() const
{
    return properties->getFile();
}

juce::var PropertyStorage::getCustomProperty (const juce::String& name) const
{
    // Values come back as text: a stored 5 is read as "5", and an unknown name gives an empty
    // string, not a void var.
    return properties->getValue (name, {});
}

void PropertyStorage::setCustomProperty (const juce::String& name, const juce::var& value)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    properties->setValue (name, value);
    changed();
}

void PropertyStorage::removeCustomProperty (const juce::String& name)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    properties->removeValue (name);
    changed();
}

void PropertyStorage::changed()
{
    unwritten = true;
    // Restarts a countdown already running: changes at 0, 200 and 400 ms lead to one write at
    // about 900 ms.
    startTimer (saveDelayMs);
}

// The folder is made on the first write only, so that merely starting the engine leaves no trace.
bool PropertyStorage::flush()
{
    if (! unwritten || properties == nullptr)
        return true;
    properties->getFile().getParentDirectory().createDirectory();
    if (! properties->save())
        return false;
    unwritten = false;
    return true;
}

void PropertyStorage::timerCallback()
{
    // The timer repeats until stopped, so success must end it.
    if (flush())
        stopTimer();
    else
        startTimer (retryDelayMs);
}

} // namespace engine
