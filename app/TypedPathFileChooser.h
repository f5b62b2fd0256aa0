#pragma once

// Where a file chooser opens, and the chooser that picks several files to open. JUCE's own
// browser (used where the system has no file dialog of its own) makes its file box read-only as
// soon as several files may be picked, so a typed path was ignored there: this one takes a click
// selection or typed paths alike.

#include "app/InterfaceDialogs.h"

#include <functional>

namespace zendrel
{
// The folder or file a chooser starts on. A place that does not exist gives way to its nearest
// existing folder (a file to save under keeps its name): JUCE would otherwise put the missing
// folder's name in the file box as if it were a file.
juce::File chooserStartingPoint (const juce::File& initialFileOrFolder, bool saving);

// The files a file box names, relative to the folder shown: the whole text as one path when it
// names something that exists, otherwise the paths in double quotes, otherwise the paths
// separated by commas or semicolons. A path is absolute, starts with "~", or lies in the folder.
juce::Array<juce::File> filesNamedInFileBox (const juce::File& folder, const juce::String& text);

// Opens the several-files chooser as a modal window; the answer is the chosen files, or none when
// the user cancelled or closed it.
void launchSeveralFilesChooser (const FileChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> onChosen);

// The chooser's content: JUCE's browser with its file box open to typing, and Open and Cancel.
class SeveralFilesChooserContent final : public juce::Component,
                                         private juce::FileBrowserListener
{
public:
    SeveralFilesChooserContent (const FileChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> onOpen);
    ~SeveralFilesChooserContent() override;

    // The existing files the box or the list selection names; empty while any named file is missing.
    juce::Array<juce::File> chosenFiles() const;

    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
    juce::TextEditor& getFileBox() noexcept { return *fileBox; }
    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void resized() override;

private:
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextEditor* fileBox = nullptr;
    juce::TextButton openButton, cancelButton;
    std::function<void (const juce::Array<juce::File>&)> onOpen;

    void open();
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeveralFilesChooserContent)
};
} // namespace zendrel
