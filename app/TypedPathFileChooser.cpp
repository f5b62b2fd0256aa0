/*
 * Shows a modal file chooser round the framework's file browser and works out which files its name
 * box stands for. openChooserWindow makes the window and an array it shares with the content;
 * accept() fills the array through onAccepted, then ends the modal state, whose callback passes
 * the array on. Return, the action button and a double click on a file all reach accept(), which
 * takes its answer from chosenFiles(), and the action button is enabled by that same answer. The
 * boxes for overwriting and new folders open over the chooser and hold a SafePointer to it, since
 * their results come later.
 */
#include "app/TypedPathFileChooser.h"

#include "app/OwnedWindows.h"
#include "language/WrappedText.h"

#include <memory>

namespace zendrel
{
namespace
{
    // Climbs until a folder exists: "/music/old/takes" gives "/music" when only that is there.
    juce::File nearestExistingFolder (juce::File place)
    {
        // A root is its own parent, so the second test ends the climb there; without it a missing
        // root would loop for ever.
        while (! place.isDirectory() && place.getParentDirectory() != place)
            place = place.getParentDirectory();
        return place.isDirectory() ? place : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    // Turns one typed path into a file without checking that it exists. In the folder "/music",
    // "a.wav" gives "/music/a.wav" and "/tmp/a.wav" stays as it is. An empty path gives the folder
    // itself, so callers rule out empty text first.
    juce::File resolvedPath (const juce::File& folder, juce::String path)
    {
        path = path.trim().unquoted();
        // "~/takes/a.wav" becomes "takes/a.wav" below the home folder. The leading slash has to
        // go, because getChildFile takes a path that starts with one as absolute and would ignore
        // the home folder.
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

    // The display class is not a juce::Component, so the cast goes across from the child to its
    // other base class. With no match the result is null, and chosenFiles() then goes by the text
    // alone.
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
    // An empty file passes through unchanged, which leaves the browser to its own default folder;
    // the climb below would turn it into the home folder.
    if (initialFileOrFolder == juce::File() || initialFileOrFolder.exists())
        return initialFileOrFolder;
    if (! saving)
        return nearestExistingFolder (initialFileOrFolder);
    // Only the folder part climbs: with "/music" alone existing, "/music/old/take.wav" becomes
    // "/music/take.wav" when saving, but "/music" when opening.
    return nearestExistingFolder (initialFileOrFolder.getParentDirectory()).getChildFile (initialFileOrFolder.getFileName());
}

juce::Array<juce::File> filesNamedInFileBox (const juce::File& folder, const juce::String& text)
{
    const auto trimmed = text.trim();
    // Empty text would resolve to the folder shown, which exists and would come back as a chosen
    // file.
    if (trimmed.isEmpty())
        return {};

    // Tried before any splitting, so that an existing file called "a, b.wav" is not cut at its
    // comma. Text such as "a.wav" "b.wav" loses only its outer quotes here, normally names nothing
    // that exists, and goes on to the split by quotes.
    if (const auto whole = resolvedPath (folder, trimmed); whole.exists())
        return { whole };

    juce::StringArray paths;
    if (trimmed.containsChar ('"'))
    {
        // "a.wav" "b.wav": the texts between pairs of quotes.
        for (int start = trimmed.indexOfChar ('"'); start >= 0;)
        {
            // A quote without a partner takes the rest of the text: "a.wav" "b gives a.wav, then
            // b, and the loop ends with start at -1.
            const auto end = trimmed.indexOfChar (start + 1, '"');
            paths.add (trimmed.substring (start + 1, end < 0 ? trimmed.length() : end));
            // The search resumes after the closing quote, so whatever stands between two pairs, a
            // comma or a space, is dropped.
            start = end < 0 ? -1 : trimmed.indexOfChar (end + 1, '"');
        }
    }
    else
    {
        // No quote characters are given, so an apostrophe in a name does not hold the separators
        // after it together.
        paths.addTokens (trimmed, ",;", {});
    }
    // "a.wav, b.wav," splits into "a.wav", " b.wav" and an empty text. The trim removes the space,
    // and the empty entry must go because it would resolve to the folder itself.
    paths.trim();
    paths.removeEmptyStrings();

    juce::Array<juce::File> files;
    for (auto& path : paths)
        files.add (resolvedPath (folder, path));
    return files;
}

//==============================================================================
// The framework's layout leaves 50 px for the name box's label, which cuts longer texts ("fichier :"):
// the box moves right until the label shows whole.
class ChooserWindowContent::Browser final : public juce::FileBrowserComponent
{
public:
    using FileBrowserComponent::FileBrowserComponent;

    // The base class has to lay out first, since the new left edge is worked out from the bounds
    // it gives the box and the list.
    void resized() override
    {
        FileBrowserComponent::resized();
        auto* list = dynamic_cast<juce::Component*> (getDisplayComponent());
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && list != nullptr)
                if (auto* box = label->getAttachedComponent())
                {
                    auto& look = label->getLookAndFeel();
                    // Adding a half before rounding leaves room for a fraction of a pixel: a text
                    // 52.2 wide gives 53, and borders of 5 on both sides make 63.
                    const int width = juce::roundToInt (look.getLabelFont (*label).getStringWidthFloat (label->getText()) + 0.5f)
                                      + look.getLabelBorderSize (*label).getLeftAndRight();
                    // withLeft keeps the right edge, so the box gets narrower instead of sliding
                    // out, and jmax keeps it from moving left. With the list at 8, a width of 63
                    // and the box at 58, the box starts at 71. The attached label follows its box
                    // by itself.
                    box->setBounds (box->getBounds().withLeft (juce::jmax (box->getX(), list->getX() + width)));
                }
    }
};

// The order of the members in the class matters: several reads saving, and the browser keeps the
// address of filter, so filter must be built before it and destroyed after it. An empty pattern
// list would match no file, hence the "*".
ChooserWindowContent::ChooserWindowContent (const FileChooserRequest& request, bool severalFiles,
                                            std::function<void (const juce::Array<juce::File>&)> onFilesAccepted)
    : saving (request.mode == FileChooserRequest::Mode::saveFile),
      several (severalFiles && ! saving),
      warnAboutOverwriting (request.warnAboutOverwriting),
      filter (request.patterns.isEmpty() ? juce::String ("*") : request.patterns, {}, {}),
      cancelButton (TRANS ("Cancel")),
      newFolderButton (TRANS ("New Folder")),
      onAccepted (std::move (onFilesAccepted))
{
    const int flags = (saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles | (several ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    browser = std::make_unique<Browser> (flags, chooserStartingPoint (request.initialFileOrFolder, saving), &filter, nullptr);
    // The browser owns the box; this pointer is valid for as long as the browser is.
    fileBox = findFileBox (*browser);
    jassert (fileBox != nullptr);
    addAndMakeVisible (*browser);
    browser->addListener (this);

    // The browser makes the box read-only for several files, and its Return goes into the folder
    // of a typed path before a second Return takes the file: here one Return takes what the box
    // names, or goes into the folder it names.
    fileBox->setReadOnly (false);
    fileBox->onReturnKey = [this] {
        const auto text = fileBox->getText().trim();
        // Empty text resolves to the folder shown, so without the isNotEmpty test Return in an
        // empty box would count as going into that folder.
        if (const auto folder = resolvedPath (browser->getRoot(), text); text.isNotEmpty() && folder.isDirectory())
        {
            // The text is cleared because it would now be read relative to the new folder: "takes"
            // would mean "takes/takes".
            browser->setRoot (folder);
            fileBox->clear();
            return;
        }
        accept();
    };
    // The box keeps Escape from the window's own key handling.
    fileBox->onEscapeKey = [this] { close (0); };

    actionButton.setButtonText (browser->getActionVerb());
    addAndMakeVisible (actionButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (newFolderButton);
    newFolderButton.setVisible (saving);
    actionButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { close (0); };
    newFolderButton.onClick = [this] { createFolder(); };
    // Sets the action button's first state; it reads the browser and the box, so both must exist
    // by now.
    selectionChanged();
    // Comes last because the change of size calls resized(), which lays out the browser and the
    // buttons.
    setSize (600, 460);
}

ChooserWindowContent::~ChooserWindowContent()
{
    browser->removeListener (this);
}

juce::FileBrowserComponent& ChooserWindowContent::getBrowser() noexcept
{
    return *browser;
}

// The answer is all or nothing: one name that is not an existing file empties the whole list when
// opening.
juce::Array<juce::File> ChooserWindowContent::chosenFiles() const
{
    const auto folder = browser->getRoot();
    const auto text = fileBox->getText();
    if (saving)
    {
        // One name, commas and all, in a folder that exists.
        if (text.trim().isEmpty())
            return {};
        const auto file = resolvedPath (folder, text);
        // A folder cannot be saved to, and missing folders are not created: "new/take.wav" gives
        // nothing until "new" exists.
        if (file.isDirectory() || ! file.getParentDirectory().isDirectory())
            return {};
        return { file };
    }

    // What the browser wrote for a click selection: the files' paths from the folder, joined.
    juce::Array<juce::File> selected;
    juce::StringArray selectedNames;
    if (const auto* list = findFileList (*browser))
        for (int i = 0; i < list->getNumSelectedFiles(); ++i)
            if (const auto file = list->getSelectedFile (i); file.existsAsFile())
            {
                selected.add (file);
                selectedNames.add (file.getRelativePathFrom (folder));
            }

    // While the box still holds exactly what the selection wrote, the selection itself is taken,
    // because names with commas cannot be read back: "a, b.wav" and "c.wav" join to "a, b.wav,
    // c.wav", which would split into three. Once the text is edited, the text decides.
    const auto named = ! selected.isEmpty() && text == selectedNames.joinIntoString (", ") ? selected : filesNamedInFileBox (folder, text);
    if (named.isEmpty() || (named.size() > 1 && ! several))
        return {};
    for (auto& file : named)
        if (! file.existsAsFile())
            return {};
    return named;
}

void ChooserWindowContent::accept()
{
    const auto files = chosenFiles();
    // Return in the name box gets here even while the action button is disabled.
    if (files.isEmpty())
        return;
    if (! saving || ! warnAboutOverwriting || ! files.getFirst().exists())
    {
        answer (files);
        return;
    }

    const auto file = files.getFirst();
    auto* box = new juce::AlertWindow (TRANS ("File already exists"),
                                       withWrappedTextSpaces (TRANS ("There's already a file called: FLNM").replace ("FLNM", file.getFullPathName())
                                                              + "\n\n" + TRANS ("Are you sure you want to overwrite it?")),
                                       juce::MessageBoxIconType::WarningIcon);
    box->addButton (TRANS ("Overwrite"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    box->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The result comes after accept() has returned, so the file is captured by value: the one
    // confirmed is the one answered, whatever the box then says. The SafePointer turns null if the
    // chooser is deleted meanwhile.
    openBoxOverChooser (box, [safe = juce::Component::SafePointer<ChooserWindowContent> (this), file] (int result) {
        if (safe == nullptr)
            return;
        if (result == 1)
            safe->answer ({ file });
        else
            safe->fileBox->grabKeyboardFocus(); // back to the name, for another
    });
}

void ChooserWindowContent::answer (const juce::Array<juce::File>& files)
{
    // The files must be handed over before the window closes, since the callback of the modal
    // state reads them.
    if (onAccepted)
        onAccepted (files);
    close (1);
}

void ChooserWindowContent::close (int result)
{
    // The result reaches the callback set in openChooserWindow, where 0 means no files. Outside a
    // dialog window this does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void ChooserWindowContent::createFolder()
{
    auto* box = new juce::AlertWindow (TRANS ("New Folder"), withWrappedTextSpaces (TRANS ("Please enter the name for the folder")), juce::MessageBoxIconType::NoIcon);
    box->addTextEditor ("name", {});
    box->addButton (TRANS ("Create Folder"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    box->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The modal state calls back before it deletes the box, so its field can still be read.
    openBoxOverChooser (box, [safe = juce::Component::SafePointer<ChooserWindowContent> (this), box] (int result) {
        // createLegalFileName removes characters such as slashes, so "takes/1" becomes "takes1"
        // and the folder is made directly in the one shown.
        const auto name = juce::File::createLegalFileName (box->getTextEditorContents ("name").trim());
        if (safe == nullptr || result != 1 || name.isEmpty())
            return;
        // createDirectory also succeeds when the folder already exists, so that case shows no
        // failure.
        if (safe->browser->getRoot().getChildFile (name).createDirectory().failed())
        {
            auto* failure = new juce::AlertWindow (TRANS ("New Folder"), withWrappedTextSpaces (TRANS ("Couldn't create the folder!")), juce::MessageBoxIconType::WarningIcon);
            failure->addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
            safe->openBoxOverChooser (failure, {});
        }
        safe->browser->refresh();
    });
}

// Over the chooser rather than through the queue of boxes, where the chooser itself is the box on the screen.
void ChooserWindowContent::openBoxOverChooser (juce::AlertWindow* box, std::function<void (int)> onClosed)
{
    showOverOwner (*box, this, [box, onClosed = std::move (onClosed)] {
        // The last argument gives the box to the modal state, which deletes it once dismissed; the
        // caller must not delete it. onClosed may be empty, as for the failure box.
        box->enterModalState (true, juce::ModalCallbackFunction::create ([onClosed] (int result) {
                                  if (onClosed)
                                      onClosed (result);
                              }),
                              true);
    });
}

void ChooserWindowContent::selectionChanged()
{
    // Runs on a change of folder too, since a relative name may exist in one folder and not in
    // another.
    actionButton.setEnabled (! chosenFiles().isEmpty());
}

void ChooserWindowContent::fileDoubleClicked (const juce::File& file)
{
    // A double click on a folder is left to the browser, which goes into it.
    if (file.existsAsFile())
        accept();
}

void ChooserWindowContent::resized()
{
    // At 600 by 460 the margin leaves 588 by 448; the button row takes the lowest 46, trimmed to
    // 568 by 26, and the browser gets 588 by 402.
    auto area = getLocalBounds().reduced (6);
    auto buttons = area.removeFromBottom (46).reduced (10, 10);
    browser->setBounds (area);
    const auto place = [&buttons] (juce::TextButton& button, bool fromRight) {
        button.changeWidthToFitText (buttons.getHeight());
        const int width = juce::jmax (button.getWidth(), 80);
        button.setBounds (fromRight ? buttons.removeFromRight (width) : buttons.removeFromLeft (width));
    };
    // Each call cuts its button off what is left of the row, so the order sets the places: action
    // at the far right, a gap of 16, then Cancel, with New Folder at the left.
    place (actionButton, true);
    buttons.removeFromRight (16);
    place (cancelButton, true);
    place (newFolderButton, false);
}

//==============================================================================
juce::Component* openChooserWindow (const FileChooserRequest& request, bool several,
                                    std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    // Shared by the content and the modal callback, so the answer does not depend on which of the
    // two goes first.
    auto chosen = std::make_shared<juce::Array<juce::File>>();
    auto* content = new ChooserWindowContent (request, several, [chosen] (const juce::Array<juce::File>& files) { *chosen = files; });

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content);
    options.dialogTitle = request.title;
    options.dialogBackgroundColour = content->findColour (juce::AlertWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    auto* window = options.create();
    // The window manager gives the window the focus after it shows: the framework then hands it
    // to the window's first control, the name box here, ready for a typed name or path.
    window->setWantsKeyboardFocus (false);
    // Components with an explicit order come before those without one, which makes the name box
    // the first control.
    content->getFileBox().setExplicitFocusOrder (1);
    // Cancel, Escape and an overwriting refused and then abandoned end with 0 and give an empty
    // array, so onChosen hears of a cancelled chooser too.
    auto* callback = juce::ModalCallbackFunction::create ([chosen, onChosen = std::move (onChosen)] (int result) {
        if (onChosen)
            onChosen (result != 0 ? *chosen : juce::Array<juce::File>());
    });
    showOverOwner (*window, findMainWindow(), [window, callback] { window->enterModalState (true, callback, true); });
    content->getFileBox().grabKeyboardFocus();
    return window;
}
} // namespace zendrel
