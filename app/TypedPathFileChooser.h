#pragma once

// The application's own file chooser window, shown where the desktop has no chooser of its own
// (no zenity, no kdialog): one window serves every chooser, to open one file or several, or to
// save. It has a title bar, so it moves like any window; one Return opens the file its name box
// names (or saves to it), typed as a full path or relative to the folder shown; Escape closes it
// wherever the focus is; its labels show whole in every language.

#include "app/InterfaceDialogs.h"

#include <functional>
#include <memory>

namespace zendrel
{
// The folder or file a chooser starts on. A place that does not exist gives way to its nearest
// existing folder (a file to save under keeps its name): the browser would otherwise put the
// missing folder's name in the file box as if it were a file.
juce::File chooserStartingPoint (const juce::File& initialFileOrFolder, bool saving);

// The files a file box names, relative to the folder shown: the whole text as one path when it
// names something that exists, otherwise the paths in double quotes, otherwise the paths
// separated by commas or semicolons. A path is absolute, starts with "~", or lies in the folder.
juce::Array<juce::File> filesNamedInFileBox (const juce::File& folder, const juce::String& text);

// Opens the chooser over the main window, in the modal state, and returns its window, which
// deletes itself when it closes. The answer is the chosen files (one at most unless `several`),
// or none when the user cancelled or closed the window.
juce::Component* openChooserWindow (const FileChooserRequest& request, bool several,
                                    std::function<void (const juce::Array<juce::File>&)> onChosen);

// The window's content: the framework's file browser with its name box open to typing, and the
// action (Open or Save), Cancel and, when saving, New Folder buttons.
class ChooserWindowContent final : public juce::Component,
                                   private juce::FileBrowserListener
{
public:
    ChooserWindowContent (const FileChooserRequest& request, bool several, std::function<void (const juce::Array<juce::File>&)> onAccepted);
    ~ChooserWindowContent() override;

    // What the action button answers now: the existing files that the name box or the list's
    // selection names (one unless several), or the file to save to; empty when there is none.
    juce::Array<juce::File> chosenFiles() const;

    juce::FileBrowserComponent& getBrowser() noexcept;
    juce::TextEditor& getFileBox() noexcept { return *fileBox; }
    juce::TextButton& getActionButton() noexcept { return actionButton; }

    void resized() override;

private:
    class Browser;

    const bool saving, several, warnAboutOverwriting;
    juce::WildcardFileFilter filter;
    std::unique_ptr<Browser> browser;
    juce::TextEditor* fileBox = nullptr;
    juce::TextButton actionButton, cancelButton, newFolderButton;
    std::function<void (const juce::Array<juce::File>&)> onAccepted;

    void accept();
    void answer (const juce::Array<juce::File>& files);
    void close (int result);
    void createFolder();
    void openBoxOverChooser (juce::AlertWindow* box, std::function<void (int)> onClosed);

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override { selectionChanged(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChooserWindowContent)
};
} // namespace zendrel
