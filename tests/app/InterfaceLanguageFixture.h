#pragma once

#include "language/InterfaceLanguage.h"

#include <gtest/gtest.h>

namespace zendrel::test
{

inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// A private settings folder per test, and the module back in its start state afterwards.
class InterfaceLanguageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        closeInterfaceSettings();
        folder = juce::File::createTempFile ("zendrel-language");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        settingsFile = folder.getChildFile ("Zendrel").getChildFile ("Zendrel-interface.settings");
    }

    void TearDown() override
    {
        closeInterfaceSettings();
        folder.deleteRecursively();
    }

    void writeSetting (const juce::String& value)
    {
        juce::PropertiesFile file (settingsFile, makeInterfaceSettingsOptions());
        file.setValue ("interfaceLanguage", value);
        ASSERT_TRUE (file.saveIfNeeded());
    }

    juce::String savedSetting() const
    {
        juce::PropertiesFile file (settingsFile, makeInterfaceSettingsOptions());
        return file.getValue ("interfaceLanguage", "<none>");
    }

    juce::File folder;
    juce::File settingsFile;
};

// Installs a language for one test without any settings file.
class InstalledLanguageFixture : public ::testing::Test
{
protected:
    void TearDown() override { closeInterfaceSettings(); }
};

} // namespace zendrel::test
