/*
 * Tells the Linux desktop about the project type and the program through small text files in the
 * user's data folder. registerProjectFileAssociation() builds the texts, has writeIfChanged()
 * compare them with the disk, and starts the database tools once if anything was rewritten. The
 * MIME type ties the texts together: the package gives it to matching files, and the desktop entry
 * claims it for the program.
 */
#include "platform/FileAssociation.h"

namespace zendrel::platform
{
namespace
{
    // True when the file now holds the text (written or already there) and it was written.
    bool writeIfChanged (const juce::File& file, const juce::String& text)
    {
        if (file.existsAsFile() && file.loadFileAsString() == text)
            return false;
        file.getParentDirectory().createDirectory();
        // Line feeds are kept as they are, so the file read back equals the text at the next
        // start. A failed write returns false and causes no refresh.
        return file.replaceWithText (text, false, false, "\n");
    }

    void refreshInBackground (const juce::File& dataHome)
    {
        // The folder is captured by value because the thread may outlive this call.
        juce::Thread::launch ([dataHome] {
            const std::pair<const char*, juce::File> tools[] = { { "update-mime-database", dataHome.getChildFile ("mime") },
                                                                 { "update-desktop-database", dataHome.getChildFile ("applications") } };
            for (auto& [tool, folder] : tools)
            {
                juce::ChildProcess process;
                // With no stream flags the output is not captured, so a tool cannot stall on a
                // full pipe. The wait ends after ten seconds.
                if (process.start (juce::StringArray { tool, folder.getFullPathName() }, 0))
                    process.waitForProcessToFinish (10000);
            }
        });
    }
} // namespace

juce::String makeProjectMimePackage()
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         "  <mime-type type=\"")
           + projectMimeType
           + "\">\n"
             "    <comment>Zendrel project</comment>\n"
             "    <glob pattern=\"*.zendrel\"/>\n"
             "    <icon name=\"zendrel\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n";
}

juce::String makeDesktopEntry (const juce::File& executable)
{
    // The Exec key's quoting: inside double quotes, backslash, double quote, dollar and backquote are escaped.
    auto path = executable.getFullPathName();
    // The backslash goes first; later, it would double those already put before the other
    // characters. a$b becomes a\$b.
    for (auto* c : { "\\", "\"", "$", "`" })
        path = path.replace (c, juce::String ("\\") + c);

    // %f stays outside the quotes, where the launcher replaces it with the file to open.
    return juce::String ("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Zendrel\n"
                         "Comment=Zendrel project\n")
           + "Exec=\"" + path + "\" %f\n"
           + "Icon=zendrel\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Audio;Music;\n"
             "MimeType="
           + projectMimeType + ";\n";
}

void registerProjectFileAssociation (const juce::File& executable, const juce::File& dataHome, const juce::String& iconSvg)
{
    bool changed = writeIfChanged (dataHome.getChildFile ("mime/packages/zendrel.xml"), makeProjectMimePackage());
    // The call stands before || so that it runs even when changed is already true.
    changed = writeIfChanged (dataHome.getChildFile ("applications/zendrel.desktop"), makeDesktopEntry (executable)) || changed;
    if (iconSvg.isNotEmpty())
        changed = writeIfChanged (dataHome.getChildFile ("icons/hicolor/scalable/apps/zendrel.svg"), iconSvg) || changed;
    if (changed)
        refreshInBackground (dataHome);
}
} // namespace zendrel::platform
