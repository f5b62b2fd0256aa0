#include "app/InterfaceDialogs.h"

#include "app/OwnedWindows.h"
#include "app/TypedPathFileChooser.h"
#include "language/WrappedText.h"

#include <deque>

#include <unistd.h>

namespace zendrel
{
namespace
{
    // Boxes one at a time, in the order asked. A box opens when nothing else of the queue is on
    // the screen (no box, no file chooser) and nothing holds the queue; the next one opens once
    // the box on the screen has gone and its answer has been handed on.
    class BoxQueue
    {
    public:
        // Makes one box, puts it into the modal state and returns it.
        using Opener = std::function<juce::Component*()>;

        void add (Opener opener)
        {
            waiting.push_back (std::move (opener));
            showNext();
        }

        void hold() { ++holds; }

        void release()
        {
            if (--holds == 0)
                showNextLater();
        }

        // A file chooser counts from its request until the returned mark and all its copies are
        // gone, however it ends: an answer, the chooser deleted with its holder, its program
        // killed. One that the desktop shows holds the boxes back meanwhile; ours is a box of the
        // queue.
        std::shared_ptr<void> chooserAsked (bool shownByTheDesktop)
        {
            ++choosersAsked;
            if (shownByTheDesktop)
                hold();
            return std::shared_ptr<void> (nullptr, [this, shownByTheDesktop] (void*) {
                --choosersAsked;
                if (shownByTheDesktop)
                    release();
            });
        }

        bool isChooserAsked() const { return choosersAsked > 0; }

    private:
        bool isIdle() const { return open == nullptr && holds == 0; }

        void showNext()
        {
            while (isIdle() && ! waiting.empty())
            {
                auto opener = std::move (waiting.front());
                waiting.pop_front();
                if (auto* box = opener())
                {
                    open = box;
                    const auto turn = ++turns;
                    // The framework calls a modal box's callbacks last attached first, so this one
                    // runs before the box's own answer, which may ask for the next box: the box
                    // counts as open until it has been deleted, after all its callbacks.
                    juce::ModalComponentManager::getInstance()->attachCallback (box, juce::ModalCallbackFunction::create ([this, turn] (int) {
                                                                                    juce::MessageManager::callAsync ([this, turn] {
                                                                                        if (turn == turns)
                                                                                            open = nullptr;
                                                                                        showNext();
                                                                                    });
                                                                                }));
                }
            }
        }

        // Once the closed box has gone from the screen.
        void showNextLater()
        {
            juce::MessageManager::callAsync ([this] { showNext(); });
        }

        std::deque<Opener> waiting;
        juce::Component::SafePointer<juce::Component> open;
        juce::uint64 turns = 0;
        int choosersAsked = 0;
        int holds = 0;
    };

    BoxQueue& boxQueue()
    {
        static BoxQueue queue;
        return queue;
    }

    // Over the main window, in front, answering the mouse; deleted when it closes.
    juce::Component* openBox (juce::AlertWindow* box, std::function<void (int)> onClosed)
    {
        showOverOwner (*box, findMainWindow(), [box, &onClosed] {
            box->enterModalState (true, juce::ModalCallbackFunction::create ([onClosed = std::move (onClosed)] (int result) {
                                      if (onClosed)
                                          onClosed (result);
                                  }),
                                  true);
        });
        return box;
    }

    class JuceInterfaceDialogs final : public InterfaceDialogs
    {
    public:
        void showInformation (const juce::String& title, const juce::String& message) override
        {
            boxQueue().add ([title, message] {
                return openBox (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, withWrappedTextSpaces (message), TRANS ("OK"), {}, {},
                                                                                              juce::MessageBoxIconType::InfoIcon, 1, nullptr),
                                {});
            });
        }

        void askQuestion (const juce::String& title, const juce::String& message, const juce::String& acceptText,
                          const juce::String& declineText, std::function<void (QuestionAnswer)> onAnswer) override
        {
            boxQueue().add ([title, message, acceptText, declineText, onAnswer = std::move (onAnswer)] {
                // Built by hand rather than with showOkCancelBox so that Escape (result 0) stays apart
                // from the decline button (result 2).
                auto* window = new juce::AlertWindow (title, withWrappedTextSpaces (message), juce::MessageBoxIconType::QuestionIcon);
                window->addButton (acceptText, 1, juce::KeyPress (juce::KeyPress::returnKey));
                window->addButton (declineText, 2);
                return openBox (window, [onAnswer] (int result) {
                    if (onAnswer)
                        onAnswer (result == 1   ? QuestionAnswer::accepted
                                  : result == 2 ? QuestionAnswer::declined
                                                : QuestionAnswer::dismissed);
                });
            });
        }

        void askForText (const PromptRequest& request, std::function<void (const PromptAnswer&)> onAnswer) override
        {
            boxQueue().add ([request, onAnswer = std::move (onAnswer)] { return openPrompt (request, onAnswer); });
        }

        static juce::Component* openPrompt (const PromptRequest& request, std::function<void (const PromptAnswer&)> onAnswer)
        {
            auto* window = new juce::AlertWindow (request.title, withWrappedTextSpaces (request.message), juce::MessageBoxIconType::NoIcon);
            juce::StringArray names, listNames;
            for (auto& field : request.fields)
            {
                if (field.choices.isEmpty())
                {
                    window->addTextEditor (field.name, field.initialText, field.label);
                    names.add (field.name);
                    continue;
                }

                // Item ids are the entry indices + 1.
                window->addComboBox (field.name, field.choices, field.label);
                auto* list = window->getComboBoxComponent (field.name);
                list->setSelectedItemIndex (field.initialChoice, juce::dontSendNotification);
                for (int index : field.disabledChoices)
                    list->setItemEnabled (index + 1, false);
                listNames.add (field.name);
            }
            window->addButton (request.acceptText, 1, juce::KeyPress (juce::KeyPress::returnKey));
            window->addButton (request.cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));

            // The modal manager calls back before it deletes the window, so the fields can still be read.
            return openBox (window, [window, names, listNames, onAnswer = std::move (onAnswer)] (int result) {
                PromptAnswer answer;
                answer.accepted = result == 1;
                for (auto& name : names)
                    answer.values.set (name, window->getTextEditorContents (name));
                for (auto& name : listNames)
                    answer.values.set (name, juce::String (window->getComboBoxComponent (name)->getSelectedItemIndex()));
                if (onAnswer)
                    onAnswer (answer);
            });
        }

        void chooseFile (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                         std::function<void (const juce::File&)> onChosen) override
        {
            launchChooser (holder, request, false, [onChosen = std::move (onChosen)] (const juce::Array<juce::File>& files) {
                if (onChosen)
                    onChosen (files.getFirst());
            });
        }

        void chooseFiles (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                          std::function<void (const juce::Array<juce::File>&)> onChosen) override
        {
            launchChooser (holder, request, true, std::move (onChosen));
        }

        static void launchChooser (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request, bool several,
                                   std::function<void (const juce::Array<juce::File>&)> onChosen)
        {
            // One chooser at a time. The desktop's chooser is a program of its own, kept above the
            // main window, which stays usable meanwhile: a second request is dropped there, since
            // replacing the open chooser would kill it under the user's hands. Ours is modal.
            if (boxQueue().isChooserAsked())
                return;

            const bool desktops = isDesktopChooserInstalled();
            // Let go before the answer is handed on, so that the answer may open a chooser.
            auto answer = [asked = boxQueue().chooserAsked (desktops), onChosen = std::move (onChosen)] (const juce::Array<juce::File>& files) mutable {
                asked.reset();
                if (onChosen)
                    onChosen (files);
            };
            if (! desktops)
            {
                holder.reset();
                boxQueue().add ([request, several, answer = std::move (answer)] { return openChooserWindow (request, several, answer); });
                return;
            }

            const bool saving = request.mode == FileChooserRequest::Mode::saveFile;
            holder = std::make_unique<juce::FileChooser> (request.title, chooserStartingPoint (request.initialFileOrFolder, saving),
                                                          request.patterns);
            int flags = (saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                        | juce::FileBrowserComponent::canSelectFiles;
            if (several && ! saving)
                flags |= juce::FileBrowserComponent::canSelectMultipleItems;
            if (saving && request.warnAboutOverwriting)
                flags |= juce::FileBrowserComponent::warnAboutOverwriting;
            // The chooser keeps the callback, with the mark, until it answers or is deleted (which
            // kills its program without an answer).
            holder->launchAsync (flags, [answer = std::move (answer)] (const juce::FileChooser& chooser) mutable { answer (chooser.getResults()); });
        }

        // zenity or kdialog on the PATH, looked for at each request as the framework does once.
        static bool isDesktopChooserInstalled()
        {
            for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
                if (juce::File::isAbsolutePath (folder))
                    for (auto* name : { "zenity", "kdialog" })
                        if (const auto program = juce::File (folder).getChildFile (name);
                            program.existsAsFile() && ::access (program.getFullPathName().toRawUTF8(), X_OK) == 0)
                            return juce::FileChooser::isPlatformDialogAvailable();
            return false;
        }

        void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult) override
        {
            auto shown = menu;
            shown.showMenuAsync (options, [onResult = std::move (onResult)] (int itemId) {
                if (onResult)
                    onResult (itemId);
            });
        }
    };

    JuceInterfaceDialogs& juceDialogs()
    {
        static JuceInterfaceDialogs dialogs;
        return dialogs;
    }

    InterfaceDialogs* installedDialogs = nullptr;
} // namespace

InterfaceDialogs& interfaceDialogs()
{
    return installedDialogs != nullptr ? *installedDialogs : juceDialogs();
}

void showBoxInTurn (std::unique_ptr<juce::AlertWindow> box, std::function<void (int)> onClosed)
{
    // Kept by the waiting call until it opens; from then on the modal state owns it.
    auto waiting = std::make_shared<std::unique_ptr<juce::AlertWindow>> (std::move (box));
    boxQueue().add ([waiting, onClosed = std::move (onClosed)] { return openBox (waiting->release(), onClosed); });
}

ScopedBoxHold::ScopedBoxHold()
{
    boxQueue().hold();
}

ScopedBoxHold::~ScopedBoxHold()
{
    boxQueue().release();
}

ScopedInterfaceDialogs::ScopedInterfaceDialogs (InterfaceDialogs& replacement) : previous (installedDialogs)
{
    installedDialogs = &replacement;
}

ScopedInterfaceDialogs::~ScopedInterfaceDialogs()
{
    installedDialogs = previous;
}
} // namespace zendrel
