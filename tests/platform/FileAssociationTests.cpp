#include "platform/FileAssociation.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

namespace zendrel::platform
{
namespace
{
class FileAssociation : public ::testing::Test
{
protected:
    void TearDown() override { dataHome.deleteRecursively(); }
    juce::File dataHome { juce::File::createTempFile ("zendrel-share") };
};

TEST_F (FileAssociation, DesktopEntryQuotesTheProgramAndNamesTheProjectType)
{
    const auto entry = makeDesktopEntry (juce::File ("/opt/my apps/$x/Zendrel"));
    EXPECT_TRUE (entry.contains ("\nExec=\"/opt/my apps/\\$x/Zendrel\" %f\n"));
    EXPECT_TRUE (entry.contains ("\nMimeType=application/x-zendrel-project;\n"));
    EXPECT_TRUE (entry.contains ("\nIcon=zendrel\n"));

    const auto package = juce::parseXML (makeProjectMimePackage());
    ASSERT_NE (package, nullptr);
    auto* type = package->getChildByName ("mime-type");
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->getStringAttribute ("type"), "application/x-zendrel-project");
    EXPECT_EQ (type->getChildByName ("glob")->getStringAttribute ("pattern"), "*.zendrel");
}

TEST_F (FileAssociation, WritesTheUsersFilesAndLeavesUnchangedOnesAlone)
{
    const juce::File program ("/usr/local/bin/Zendrel");
    registerProjectFileAssociation (program, dataHome, "<svg/>");

    const auto desktop = dataHome.getChildFile ("applications/zendrel.desktop");
    const auto package = dataHome.getChildFile ("mime/packages/zendrel.xml");
    const auto icon = dataHome.getChildFile ("icons/hicolor/scalable/apps/zendrel.svg");
    ASSERT_TRUE (desktop.existsAsFile());
    ASSERT_TRUE (package.existsAsFile());
    EXPECT_EQ (icon.loadFileAsString(), "<svg/>");
    EXPECT_EQ (desktop.loadFileAsString(), makeDesktopEntry (program));

    const auto written = desktop.getLastModificationTime();
    juce::Thread::sleep (1100);
    registerProjectFileAssociation (program, dataHome, "<svg/>");
    EXPECT_EQ (desktop.getLastModificationTime(), written);

    registerProjectFileAssociation (juce::File ("/elsewhere/Zendrel"), dataHome, "<svg/>");
    EXPECT_TRUE (desktop.loadFileAsString().contains ("Exec=\"/elsewhere/Zendrel\" %f"));
}

TEST_F (FileAssociation, AnUnwritableFolderIsIgnored)
{
    ASSERT_TRUE (dataHome.replaceWithText ("a file where a folder should be"));
    registerProjectFileAssociation (juce::File ("/usr/bin/Zendrel"), dataHome, "<svg/>");
    EXPECT_TRUE (dataHome.existsAsFile());
}

TEST (Folders, MissingDocumentsFolderFallsBackToHome)
{
    const auto home = juce::File::createTempFile ("zendrel-home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_DATA_HOME");

    EXPECT_EQ (userDocumentsFolder(), home);
    EXPECT_EQ (crashRecordFolder(), home.getChildFile ("Desktop/Zendrel-Crash-Dumps"));
    EXPECT_EQ (untitledRecordingsFolder(), home.getChildFile (".local/share/Zendrel/VIZ-idurorirezu-enregistrements"));

    ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    home.deleteRecursively();
}
} // namespace
} // namespace zendrel::platform
