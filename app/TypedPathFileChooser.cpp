#include "app/TypedPathFileChooser.h"

#include "app/OwnedWindows.h"

#include <memory>

namespace zendrel
{
namespace
{
    constexpr int browserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::canSelectMultipleItems;

    juce::File nearestExistingFolder (juce::File place)
    {
        while (! place.isDirectory() && place.getParentDirectory() != place)
            place = place.getParentDirectory();
        return place.isDirectory() ? place : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::File resolvedPath (const juce::File& folder, juce::String path)
    {
        path = path.trim().unquoted();
        if (path == "~" || path.startsWith ("~/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (1).trimCharactersAtStart ("/"));
        return juce::File::isAbsolutePath (path) ? juce::File (path) : folder.getChildFile (path);
    }

    // The browser's file box is its only direct child text editor.
    juce::TextEditor* findFileBox (juce::FileBrowserComponent& browser)
    {
        for (auto* child : browser.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                return editor;
        return nullptr;
    }

    const juce::DirectoryContentsDisplayComponent* findFileList (const juce::FileBrowserComponent& browser)
    {
        for (auto* child : browser.getChildren())
            if (auto* list = dynamic_cast<const juce::DirectoryContentsDisplayComponent*> (child))
                return list;
        return nullptr;
    }
} // namespace

juce::File chooserStartingPoint (const juce::File& initialFileOrFolder, bool saving)
{
    if (initialFileOrFolder == juce::File() || initialFileOrFolder.exists())
        return initialFileOrFolder;
    if (! saving)
        return nearestExistingFolder (initialFileOrFolder);
    return nearestExistingFolder (initialFileOrFolder.getParentDirectory()).getChildFile (initialFileOrFolder.getFileName());
}

juce::Array<juce::File> filesNamedInFileBox (const juce::File& folder, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};

    if (const auto whole = resolvedPath (folder, trimmed); whole.exists())
        return { whole };

    juce::StringArray paths;
    if (trimmed.containsChar ('"'))
    {
        // "a.wav" "b.wav": the texts between pairs of quotes.
        for (int start = trimmed.indexOfChar ('"'); start >= 0;)
        {
            const auto end = trimmed.indexOfChar (start + 1, '"');
            paths.add (trimmed.substring (start + 1, end < 0 ? trimmed.length() : end));
            start = end < 0 ? -1 : trimmed.indexOfChar (end + 1, '"');
        }
    }
    else
    {
        paths.addTokens (trimmed, ",;", {});
    }
    paths.trim();
    paths.removeEmptyStrings();

    juce::Array<juce::File> files;
    for (auto& path : paths)
        files.add (resolvedPath (folder, path));
    return files;
}

//==============================================================================
SeveralFilesChooserContent::SeveralFilesChooserContent (const FileChooserRequest& request,
                                                        std::function<void (const juce::Array<juce::File>&)> onFilesOpened)
    : filter (request.patterns.isEmpty() ? juce::String ("*") : request.patterns, {}, {}),
      browser (browserFlags, chooserStartingPoint (request.initialFileOrFolder, false), &filter, nullptr),
      fileBox (findFileBox (browser)),
      openButton (browser.getActionVerb()),
      cancelButton (TRANS ("Cancel")),
      onOpen (std::move (onFilesOpened))
{
    addAndMakeVisible (browser);
    browser.addListener (this);

    // The browser makes the box read-only for several files; Return opens what it names, or goes
    // into the folder it names.
    jassert (fileBox != nullptr);
    fileBox->setReadOnly (false);
    fileBox->onReturnKey = [this] {
        const auto named = filesNamedInFileBox (browser.getRoot(), fileBox->getText());
        if (named.size() == 1 && named.getFirst().isDirectory())
        {
            browser.setRoot (named.getFirst());
            fileBox->clear();
        }
        else
        {
            open();
        }
    };

    addAndMakeVisible (openButton);
    addAndMakeVisible (cancelButton);
    openButton.onClick = [this] { open(); };
    cancelButton.onClick = [this] {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    selectionChanged();
    setSize (600, 460);
}

SeveralFilesChooserContent::~SeveralFilesChooserContent()
{
    browser.removeListener (this);
}

juce::Array<juce::File> SeveralFilesChooserContent::chosenFiles() const
{
    // What the browser wrote for a click selection: the files' paths from the folder, joined.
    juce::Array<juce::File> selected;
    juce::StringArray selectedNames;
    if (const auto* list = findFileList (browser))
        for (int i = 0; i < list->getNumSelectedFiles(); ++i)
            if (const auto file = list->getSelectedFile (i); file.existsAsFile())
            {
                selected.add (file);
                selectedNames.add (file.getRelativePathFrom (browser.getRoot()));
            }

    const auto text = fileBox->getText();
    const auto named = ! selected.isEmpty() && text == selectedNames.joinIntoString (", ") ? selected
                                                                                          : filesNamedInFileBox (browser.getRoot(), text);
    for (auto& file : named)
        if (! file.existsAsFile())
            return {};
    return named;
}

void SeveralFilesChooserContent::open()
{
    const auto files = chosenFiles();
    if (files.isEmpty())
        return;
    if (onOpen)
        onOpen (files);
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (1);
}

void SeveralFilesChooserContent::selectionChanged()
{
    openButton.setEnabled (! chosenFiles().isEmpty());
}

void SeveralFilesChooserContent::fileDoubleClicked (const juce::File& file)
{
    if (file.existsAsFile())
        open();
}

void SeveralFilesChooserContent::resized()
{
    auto area = getLocalBounds().reduced (6);
    auto buttons = area.removeFromBottom (46).reduced (10, 10);
    browser.setBounds (area);
    openButton.changeWidthToFitText (buttons.getHeight());
    openButton.setBounds (buttons.removeFromRight (juce::jmax (openButton.getWidth(), 80)));
    buttons.removeFromRight (16);
    cancelButton.changeWidthToFitText (buttons.getHeight());
    cancelButton.setBounds (buttons.removeFromRight (juce::jmax (cancelButton.getWidth(), 80)));
}

//==============================================================================
void launchSeveralFilesChooser (const FileChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    auto chosen = std::make_shared<juce::Array<juce::File>>();
    auto* content = new SeveralFilesChooserContent (request, [chosen] (const juce::Array<juce::File>& files) { *chosen = files; });

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content);
    options.dialogTitle = request.title;
    options.dialogBackgroundColour = content->findColour (juce::AlertWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    auto* window = options.create();
    auto callback = juce::ModalCallbackFunction::create ([chosen, onChosen = std::move (onChosen)] (int result) {
        if (onChosen)
            onChosen (result != 0 ? *chosen : juce::Array<juce::File>());
    });
    showOverOwner (*window, findMainWindow(), [window, callback] { window->enterModalState (true, callback, true); });
}
} // namespace zendrel
