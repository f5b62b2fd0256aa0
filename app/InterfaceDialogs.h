#pragma once

// Information boxes, OK/Cancel questions, text prompts and file choosers, behind one seam.
//
// Every box, question, prompt, chooser and command pop-up menu of the application goes through
// interfaceDialogs():
//
//     interfaceDialogs().showInformation (title, message);
//
//     interfaceDialogs().askQuestion (title, message, acceptText, declineText,
//                                     [safe = juce::Component::SafePointer<MainComponent> (this)] (QuestionAnswer answer)
//                                     {
//                                         if (safe != nullptr && answer == QuestionAnswer::accepted) ...
//                                     });
//
//     PromptRequest request { title, message, { { "trackName", label, currentName } }, acceptText, cancelText };
//     interfaceDialogs().askForText (request, [..] (const PromptAnswer& answer)
//                                    { if (answer.accepted) use (answer.value ("trackName")); });
//
//     FileChooserRequest chooser { FileChooserRequest::Mode::saveFile, title, initialFile, "*.zendrel" };
//     interfaceDialogs().chooseFile (fileChooser, chooser, [..] (const juce::File& file)
//                                    { if (file != juce::File()) ... });
//
//     interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
//                                  [..] (int itemId) { if (itemId != 0) ... });
//
// Rules for callers:
// - Texts are shown exactly as given: translate them first (translateComposite for box titles and
//   messages, translateInterfaceText for button texts, field labels and chooser titles).
// - Every answer arrives later, on the message thread, through the callback; hold a
//   juce::Component::SafePointer and do nothing when the component has gone.
// - A question has three outcomes: the accept button, the decline button, or the box closed
//   without choosing (Escape). Treat "dismissed" as "not accepted" unless the command says more.
// - One chooser at a time: a request while one is open is dropped (its callback never runs).
//   chooseFile keeps the desktop's chooser (zenity, kdialog) in the caller's holder, and deleting
//   the holder closes it; the callback receives the empty juce::File when the user cancelled.
//   chooseFiles lets the user pick several files and receives none on a cancel.
// - A menu's callback receives 0 when it was dismissed. Build the menu's texts translated.
//
// The real implementation uses JUCE's asynchronous alert windows, and for the choosers the
// desktop's own through juce::FileChooser::launchAsync, or where there is none the application's
// own chooser window (app/TypedPathFileChooser.h). Its boxes (information, questions, prompts)
// come one at a time, in the order asked, each centred over the main window and kept above it: a
// box asked while another is open, or while a file chooser is open, opens when that one has gone. Tests install a stand-in
// (tests/support/RecordingDialogs.h) with ScopedInterfaceDialogs: it keeps every title and text
// shown and answers as the test says.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zendrel
{
enum class QuestionAnswer
{
    accepted,  // the first (OK) button
    declined,  // the second (Cancel) button
    dismissed  // closed without a button (Escape)
};

struct PromptField
{
    juce::String name;        // the key of the answer's value
    juce::String label;       // shown beside the field
    juce::String initialText;

    // A drop-down list in place of the text field when not empty; the answer's value is then the
    // chosen entry's index (PromptAnswer::choice). Disabled entries show but cannot be picked.
    juce::StringArray choices {};
    int initialChoice = 0;
    juce::Array<int> disabledChoices {};
};

struct PromptRequest
{
    juce::String title;
    juce::String message;
    std::vector<PromptField> fields;
    juce::String acceptText;  // the Return key presses it
    juce::String cancelText;  // the Escape key presses it
};

struct PromptAnswer
{
    bool accepted = false;
    juce::StringPairArray values; // field name -> text as typed (untrimmed)

    juce::String value (const juce::String& fieldName) const { return values[fieldName]; }

    // The index chosen in a list field, or -1.
    int choice (const juce::String& fieldName) const
    {
        return values.containsKey (fieldName) ? values[fieldName].getIntValue() : -1;
    }
};

struct FileChooserRequest
{
    enum class Mode
    {
        openFile,
        saveFile
    };

    Mode mode = Mode::openFile;
    juce::String title;
    juce::File initialFileOrFolder;
    juce::String patterns;             // "*.wav;*.aif;*.aiff"
    bool warnAboutOverwriting = true;  // save mode only
};

class InterfaceDialogs
{
public:
    virtual ~InterfaceDialogs() = default;

    // Information icon, one default button, no answer.
    virtual void showInformation (const juce::String& title, const juce::String& message) = 0;

    virtual void askQuestion (const juce::String& title, const juce::String& message,
                              const juce::String& acceptText, const juce::String& declineText,
                              std::function<void (QuestionAnswer)> onAnswer) = 0;

    // A modal prompt with one or more text fields (names, numbers).
    virtual void askForText (const PromptRequest& request, std::function<void (const PromptAnswer&)> onAnswer) = 0;

    virtual void chooseFile (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                             std::function<void (const juce::File&)> onChosen) = 0;

    // Open mode, several files allowed.
    virtual void chooseFiles (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                              std::function<void (const juce::Array<juce::File>&)> onChosen) = 0;

    // Shown asynchronously; the callback receives the chosen item id, or 0.
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> onResult) = 0;
};

// The installed dialogs: JUCE's own unless a ScopedInterfaceDialogs is alive. Message thread only.
InterfaceDialogs& interfaceDialogs();

// Shows a box of the application's own (the about box) in its turn among the boxes, over the main
// window; it deletes itself when it closes, after onClosed has received its result.
void showBoxInTurn (std::unique_ptr<juce::AlertWindow> box, std::function<void (int)> onClosed = {});

// Boxes asked while one lives wait until it goes: the main window holds them while it is built,
// so that a box asked at start (the recovery offer) comes over a window that is on the screen.
class ScopedBoxHold
{
public:
    ScopedBoxHold();
    ~ScopedBoxHold();

    JUCE_DECLARE_NON_COPYABLE (ScopedBoxHold)
};

// Installs other dialogs for its lifetime (tests); the previous ones come back afterwards.
class ScopedInterfaceDialogs
{
public:
    explicit ScopedInterfaceDialogs (InterfaceDialogs& replacement);
    ~ScopedInterfaceDialogs();

private:
    InterfaceDialogs* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedInterfaceDialogs)
};
} // namespace zendrel
