#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace zendrel
{

// The interface is written in French; English is installed as a translation table.
// Any value other than English counts as French wherever a table is chosen.
enum class InterfaceLanguage : int
{
    French = 0,
    English = 1
};

// Everything below runs on the message thread only.

juce::PropertiesFile::Options makeInterfaceSettingsOptions();

// ~/.config/Zendrel/Zendrel-interface.settings: JUCE 7 would use ~/Zendrel on Linux.
juce::File defaultInterfaceSettingsFile();

// Opens the settings file at the given place (tests pass a folder of their own), adopts it and
// installs the saved language. Reading never creates the file.
void openInterfaceSettings (const juce::File& settingsFile = defaultInterfaceSettingsFile());

// Adopts a settings file (or none) and installs the language it holds.
void loadInterfaceLanguage (std::unique_ptr<juce::PropertiesFile> settings);

// Writes pending changes, drops the file and the installed table, and goes back to French.
void closeInterfaceSettings();

InterfaceLanguage preferredInterfaceLanguage();
InterfaceLanguage activeInterfaceLanguage();

// The user's choice: installed, remembered and written to the settings file at once.
void setInterfaceLanguage (InterfaceLanguage language);

// For this run only (the headless render); the saved preference is left alone.
void setActiveInterfaceLanguage (InterfaceLanguage language);

void installInterfaceTranslations (InterfaceLanguage language);

// "en" (surrounding white space ignored, any case) is English; anything else is French.
InterfaceLanguage interfaceLanguageFromSetting (const juce::String& value);

// The embedded table text: English for English, the French table for anything else.
juce::String interfaceTableText (InterfaceLanguage language);

} // namespace zendrel
