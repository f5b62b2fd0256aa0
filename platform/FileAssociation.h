#pragma once

// Project documents open with Zendrel from the desktop: a per-user shared-mime-info package for
// "*.zendrel" and a desktop entry naming the running program, in place of the Windows registry
// class "Zendrel.Project". Written for the current user only, at every interactive start.

#include <juce_core/juce_core.h>

namespace zendrel::platform
{
inline constexpr const char* projectMimeType = "application/x-zendrel-project";

juce::String makeProjectMimePackage();
juce::String makeDesktopEntry (const juce::File& executable);

// Writes the package, the desktop entry and, when given, the icon under dataHome (normally
// ~/.local/share); a file already holding the same text is left alone. When something changed,
// the desktop's databases are refreshed in the background with update-mime-database and
// update-desktop-database, when they exist. Failures are ignored; system folders are never touched.
void registerProjectFileAssociation (const juce::File& executable, const juce::File& dataHome,
                                     const juce::String& iconSvg);
} // namespace zendrel::platform
