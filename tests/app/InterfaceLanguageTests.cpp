/*
 * Runs the interface language module through its settings file: which language a stored value
 * selects, when a choice is written, and what closing undoes. The module's state is shared by the
 * whole process, so each fixture test opens it on a private file and the fixture closes it before
 * and after. The preferred language, the active language and the installed translation table are
 * checked separately, because they can differ within one run.
 */
#include "InterfaceLanguageFixture.h"

#include "language/InterfaceTranslation.h"

namespace zendrel::test
{
namespace
{
using LanguageSettingTests = InterfaceLanguageFixture;

struct SettingCase
{
    const char* stored;
    InterfaceLanguage expected;
};

TEST_F (LanguageSettingTests, SavedValueChoosesTheLanguage)
{
    // Case and outer whitespace are ignored, so " EN " and "\ten\n" both count as "en". Inner
    // whitespace is kept, so "e n" is not a match, and whatever doesn't match gives French, the
    // empty value included.
    const SettingCase cases[] = {
        { "en", InterfaceLanguage::English },
        { " EN ", InterfaceLanguage::English },
        { "\ten\n", InterfaceLanguage::English },
        { "english", InterfaceLanguage::French },
        { "", InterfaceLanguage::French },
        { "fr", InterfaceLanguage::French },
        { "e n", InterfaceLanguage::French },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored value '") + c.stored + "'");
        // Written while the module is closed, so the open that follows has to read this value from
        // disk.
        writeSetting (c.stored);
        openInterfaceSettings (settingsFile);

        EXPECT_EQ (preferredInterfaceLanguage(), c.expected);
        EXPECT_EQ (activeInterfaceLanguage(), c.expected);
        EXPECT_EQ (translateInterfaceText (utf8 ("Projet")),
                   c.expected == InterfaceLanguage::English ? "Project" : utf8 ("Projet"));
        // All cases share one file and one module state; closing here keeps a case from inheriting
        // the previous language.
        closeInterfaceSettings();
    }
}

TEST_F (LanguageSettingTests, MissingFileGivesFrenchAndIsNeverWrittenWithoutAChoice)
{
    openInterfaceSettings (settingsFile);

    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::French);
    EXPECT_EQ (activeInterfaceLanguage(), InterfaceLanguage::French);
    // The French table is installed: JUCE's own device texts come out in French.
    EXPECT_EQ (translateInterfaceText ("Sample rate:"), utf8 ("Fréquence d’échantillonnage :"));

    closeInterfaceSettings();
    // Checked after the close, so a save made while closing would be caught too.
    EXPECT_FALSE (settingsFile.exists());
}

TEST_F (LanguageSettingTests, ChoosingALanguageWritesItAtOnce)
{
    openInterfaceSettings (settingsFile);
    setInterfaceLanguage (InterfaceLanguage::English);

    EXPECT_EQ (savedSetting(), "en"); // before any close
    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::English);
    EXPECT_EQ (translateInterfaceText (utf8 ("Aide")), "Help");

    setInterfaceLanguage (InterfaceLanguage::French);
    EXPECT_EQ (savedSetting(), "fr");
    EXPECT_EQ (translateInterfaceText (utf8 ("Aide")), utf8 ("Aide"));
}

TEST_F (LanguageSettingTests, ChoiceSurvivesARestart)
{
    openInterfaceSettings (settingsFile);
    setInterfaceLanguage (InterfaceLanguage::English);
    // Closing resets the preference to French, so English after the second open can only come from
    // the file.
    closeInterfaceSettings();

    openInterfaceSettings (settingsFile);
    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::English);
    EXPECT_EQ (activeInterfaceLanguage(), InterfaceLanguage::English);
}

TEST_F (LanguageSettingTests, ChoosingWithoutAnOpenFileCreatesOneAtTheOpenedPlace)
{
    openInterfaceSettings (settingsFile);
    // Loading from null drops the preference to French, but the path given to the open call is
    // still used for the next choice.
    loadInterfaceLanguage (nullptr);
    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::French);

    setInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (savedSetting(), "en");
}

TEST_F (LanguageSettingTests, RunOnlyLanguageLeavesThePreferenceAndTheFileAlone)
{
    writeSetting ("fr");
    openInterfaceSettings (settingsFile);
    // The whole text is compared, after the close, so even a rewrite that kept "fr" but changed
    // other content would fail.
    const auto before = settingsFile.loadFileAsString();

    setActiveInterfaceLanguage (InterfaceLanguage::English);

    EXPECT_EQ (activeInterfaceLanguage(), InterfaceLanguage::English);
    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::French);
    EXPECT_EQ (translateInterfaceText (utf8 ("Aide")), "Help");
    closeInterfaceSettings();
    EXPECT_EQ (settingsFile.loadFileAsString(), before);
}

TEST_F (LanguageSettingTests, CloseRemovesTheTableAndGoesBackToFrench)
{
    writeSetting ("en");
    openInterfaceSettings (settingsFile);
    // Proves the English table was in place; otherwise the checks after closing could pass without
    // anything having been removed.
    ASSERT_EQ (translateInterfaceText (utf8 ("Aide")), "Help");

    closeInterfaceSettings();

    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::French);
    EXPECT_EQ (activeInterfaceLanguage(), InterfaceLanguage::French);
    EXPECT_EQ (translateInterfaceText (utf8 ("Aide")), utf8 ("Aide"));
    // "Aide" reads the same with the French table or with none. This key has a French translation,
    // so getting it back unchanged shows that no table is left.
    EXPECT_EQ (translateInterfaceText ("Sample rate:"), "Sample rate:");
    EXPECT_EQ (formatLocalisedNumber (0.5, 1), "0,5");
}

TEST_F (LanguageSettingTests, FileIsJuceXmlProperties)
{
    openInterfaceSettings (settingsFile);
    setInterfaceLanguage (InterfaceLanguage::English);

    // Parsed as plain XML instead of through PropertiesFile, which could also read its binary
    // formats.
    const auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "interfaceLanguage");
    EXPECT_EQ (value->getStringAttribute ("val"), "en");
}

TEST (InterfaceSettingsLocation, DefaultFileIsInTheUsersConfigFolderNotJucesLinuxDefault)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Zendrel/Zendrel-interface.settings");
    // Only paths are compared; nothing is opened, so the user's own settings stay untouched.
    EXPECT_EQ (defaultInterfaceSettingsFile(), expected);
    EXPECT_NE (defaultInterfaceSettingsFile(), makeInterfaceSettingsOptions().getDefaultFile());
}

} // namespace
} // namespace zendrel::test
