/*
 * Derives the per-user folders from the home folder, the environment and JUCE's special locations.
 * The recordings and conversions folders hang from applicationDataFolder() and that from
 * userDataHome(), so XDG_DATA_HOME moves them together. Only createPrivateFolder() changes the
 * disk; the others just work out a path.
 */
#include "platform/Folders.h"

#include <sys/stat.h>

namespace zendrel::platform
{
namespace
{
    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::File existingOrHome (const juce::File& folder)
    {
        return folder.isDirectory() ? folder : homeFolder();
    }
} // namespace

juce::File recoveryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VIZ idurorirezu");
}

juce::File userDataHome()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An empty or relative value is passed over, since it would depend on the working directory.
    return juce::File::isAbsolutePath (xdg) ? juce::File (xdg) : homeFolder().getChildFile (".local/share");
}

juce::File applicationDataFolder()
{
    return userDataHome().getChildFile ("Zendrel");
}

juce::File untitledRecordingsFolder()
{
    return applicationDataFolder().getChildFile ("VIZ-idurorirezu-enregistrements");
}

juce::File conversionsFolder()
{
    return applicationDataFolder().getChildFile ("VIZ-idurorirezu-conversions");
}

bool createPrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // mkdir() makes a single level, so missing parents come first, with ordinary rights.
    folder.getParentDirectory().createDirectory();
    // Owner-only from its creation; one that already exists is made so.
    ::mkdir (path.toRawUTF8(), 0700);
    // Judges the final state, not mkdir(), which also fails when the folder exists. A plain file
    // of that name gives false before its rights are touched.
    return folder.isDirectory() && ::chmod (path.toRawUTF8(), 0700) == 0;
}

juce::File userDocumentsFolder()
{
    return existingOrHome (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

juce::File userMusicFolder()
{
    return existingOrHome (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

juce::File crashRecordFolder()
{
    return homeFolder().getChildFile ("Desktop").getChildFile ("Zendrel-Crash-Dumps");
}
} // namespace zendrel::platform
