#pragma once

// The desktop's file choosers (zenity, kdialog) taken off this process's PATH for the helper's
// lifetime, whatever is installed: the program then shows its own chooser window, as on a desktop
// without them. Programs started from here (the real program in the end-to-end runs) inherit it.
//
//     const test::ScopedPathWithoutDesktopChoosers path;                 // our own chooser window
//     const test::ScopedPathWithoutDesktopChoosers path (standInFolder); // that folder first
//
// A folder of the PATH that holds one of them is replaced by a folder of links to everything else
// it holds.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace zendrel::test
{
class ScopedPathWithoutDesktopChoosers
{
public:
    explicit ScopedPathWithoutDesktopChoosers (const juce::File& firstFolder = {})
    {
        const char* current = std::getenv ("PATH");
        previous = current != nullptr ? current : "";

        juce::StringArray folders;
        if (firstFolder != juce::File())
            folders.add (firstFolder.getFullPathName());
        for (auto& folder : juce::StringArray::fromTokens (juce::String (previous), ":", {}))
            folders.add (juce::File::isAbsolutePath (folder) ? withoutChoosers (juce::File (folder)) : folder);
        ::setenv ("PATH", folders.joinIntoString (":").toRawUTF8(), 1);
    }

    ~ScopedPathWithoutDesktopChoosers()
    {
        ::setenv ("PATH", previous.c_str(), 1);
        links.deleteRecursively();
    }

    // Where a program lies on the PATH this process had before.
    juce::File findOnPreviousPath (const juce::String& name) const
    {
        for (auto& folder : juce::StringArray::fromTokens (juce::String (previous), ":", {}))
            if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (name).existsAsFile())
                return juce::File (folder).getChildFile (name);
        return {};
    }

    ScopedPathWithoutDesktopChoosers (const ScopedPathWithoutDesktopChoosers&) = delete;
    ScopedPathWithoutDesktopChoosers& operator= (const ScopedPathWithoutDesktopChoosers&) = delete;

private:
    static bool isChooser (const juce::String& name) { return name == "zenity" || name == "kdialog"; }

    juce::String withoutChoosers (const juce::File& folder)
    {
        if (! folder.getChildFile ("zenity").exists() && ! folder.getChildFile ("kdialog").exists())
            return folder.getFullPathName();

        if (links == juce::File())
        {
            links = juce::File::createTempFile ("zendrel-path");
            links.createDirectory();
        }
        const auto copy = links.getChildFile (juce::String (links.getNumberOfChildFiles (juce::File::findDirectories)));
        copy.createDirectory();
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (! isChooser (entry.getFile().getFileName()))
                entry.getFile().createSymbolicLink (copy.getChildFile (entry.getFile().getFileName()), false);
        return copy.getFullPathName();
    }

    std::string previous;
    juce::File links;
};
} // namespace zendrel::test
