#pragma once

// Per-user folders of the application on Linux: where Windows has known folders and the
// temporary folder, these are the XDG places that survive a reboot and belong to one user.

#include <juce_core/juce_core.h>

namespace zendrel::platform
{
// ~/.config/VIZ idurorirezu: the recovery file's folder (not created here).
juce::File recoveryFolder();

// ~/.local/share, or XDG_DATA_HOME when it is set.
juce::File userDataHome();

// ~/.local/share/Zendrel: recordings and conversions of a project
// without a file live here rather than in /tmp, which is shared and emptied at reboot while
// the recovery file may still point there.
juce::File applicationDataFolder();
juce::File untitledRecordingsFolder();  // .../VIZ-idurorirezu-enregistrements
juce::File conversionsFolder();         // .../VIZ-idurorirezu-conversions

// Creates the folder (and its parents) if needed and makes it readable and writable by its owner
// alone; true when it is a folder of those rights.
bool createPrivateFolder (const juce::File& folder);

// The user's documents and music folders, or the home folder when the XDG folder does not exist.
juce::File userDocumentsFolder();
juce::File userMusicFolder();

// $HOME/Desktop/Zendrel-Crash-Dumps: derived from the home folder, not from the desktop
// lookup, so a missing Desktop folder means no crash record.
juce::File crashRecordFolder();
} // namespace zendrel::platform
