/*
 * Keeps one process-wide record of the interface language: the preferred one, the one in force,
 * and the settings file behind them. Loading reads the saved value, makes it the preference and
 * installs the matching embedded table as JUCE's current mappings; a user's choice installs first
 * and then writes the file. Installing sets the active language and swaps the table in one step,
 * so the two agree, and closing resets both by hand.
 */
#include "language/InterfaceLanguage.h"

#include <ZendrelBinaryData.h>

namespace zendrel
{
namespace
{
const juce::String settingsKey ("interfaceLanguage");

// preferred follows the settings file and the user's choice, active follows the installed table.
// They differ after setActiveInterfaceLanguage, which touches active alone.
struct InterfaceLanguageState
{
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::File settingsLocation;
    InterfaceLanguage preferred = InterfaceLanguage::French;
    InterfaceLanguage active = InterfaceLanguage::French;
};

InterfaceLanguageState& state()
{
    // Built on first use, so no other static object has to be initialised before it.
    static InterfaceLanguageState s;
    return s;
}

bool isEnglish (InterfaceLanguage language)
{
    return language == InterfaceLanguage::English;
}

// Values other than English count as French everywhere, numbers and composites included.
InterfaceLanguage normalised (InterfaceLanguage language)
{
    return isEnglish (language) ? InterfaceLanguage::English : InterfaceLanguage::French;
}

void saveSettingsIfNeeded()
{
    if (state().settings != nullptr)
        state().settings->saveIfNeeded();
}

juce::File currentSettingsLocation()
{
    auto& s = state();
    // An empty File means openInterfaceSettings has given no place. closeInterfaceSettings keeps
    // the location, so a choice made after closing goes to the place opened last, not to the
    // default.
    return s.settingsLocation == juce::File() ? defaultInterfaceSettingsFile() : s.settingsLocation;
}
} // namespace

juce::PropertiesFile::Options makeInterfaceSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zendrel-interface";
    options.filenameSuffix = "settings";
    options.folderName = "Zendrel";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 0;
    return options;
}

juce::File defaultInterfaceSettingsFile()
{
    const auto options = makeInterfaceSettingsOptions();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + "." + options.filenameSuffix);
}

void openInterfaceSettings (const juce::File& settingsFile)
{
    state().settingsLocation = settingsFile;
    loadInterfaceLanguage (std::make_unique<juce::PropertiesFile> (settingsFile, makeInterfaceSettingsOptions()));
}

void loadInterfaceLanguage (std::unique_ptr<juce::PropertiesFile> settings)
{
    auto& s = state();
    // The outgoing file is saved before the next line replaces and destroys it.
    saveSettingsIfNeeded();
    s.settings = std::move (settings);

    const auto value = s.settings != nullptr ? s.settings->getValue (settingsKey, "fr") : juce::String ("fr");
    s.preferred = interfaceLanguageFromSetting (value);
    installInterfaceTranslations (s.preferred);
}

void closeInterfaceSettings()
{
    auto& s = state();
    saveSettingsIfNeeded();
    s.settings.reset();
    // With no mappings juce::translate hands back its own argument, which is the French wording,
    // so active must return to French as well.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    s.active = InterfaceLanguage::French;
    s.preferred = InterfaceLanguage::French;
}

InterfaceLanguage preferredInterfaceLanguage()
{
    return state().preferred;
}

InterfaceLanguage activeInterfaceLanguage()
{
    return state().active;
}

void setInterfaceLanguage (InterfaceLanguage language)
{
    auto& s = state();
    s.preferred = normalised (language);
    installInterfaceTranslations (language);

    // There is no file before the first load, after a null one was adopted, or after closing.
    if (s.settings == nullptr)
        s.settings = std::make_unique<juce::PropertiesFile> (currentSettingsLocation(), makeInterfaceSettingsOptions());

    // With no save delay a changed value is written at once; a failed write is not reported and
    // the language stays installed for this run.
    s.settings->setValue (settingsKey, isEnglish (language) ? "en" : "fr");
    s.settings->saveIfNeeded();
}

void setActiveInterfaceLanguage (InterfaceLanguage language)
{
    installInterfaceTranslations (language);
}

void installInterfaceTranslations (InterfaceLanguage language)
{
    state().active = normalised (language);
    // JUCE takes ownership of the new table and deletes the previous one; false keeps the keys
    // case-sensitive. French gets a table too, because some keys differ from the French text to
    // show.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (interfaceTableText (language), false));
}

InterfaceLanguage interfaceLanguageFromSetting (const juce::String& value)
{
    return value.trim().equalsIgnoreCase ("en") ? InterfaceLanguage::English : InterfaceLanguage::French;
}

juce::String interfaceTableText (InterfaceLanguage language)
{
    if (isEnglish (language))
        return juce::String::fromUTF8 (ZendrelBinaryData::english_txt, ZendrelBinaryData::english_txtSize);

    return juce::String::fromUTF8 (ZendrelBinaryData::french_txt, ZendrelBinaryData::french_txtSize);
}

} // namespace zendrel
