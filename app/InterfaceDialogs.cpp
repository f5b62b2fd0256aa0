#include "app/InterfaceDialogs.h"

#include "app/OwnedWindows.h"
#include "app/TypedPathFileChooser.h"
#include "language/WrappedText.h"

#include <deque>

namespace zendrel
{
namespace
{
    // Boxes one at a time, in the order asked. A box opens when nothing else of the queue is on
    // the screen (no box, no file chooser) and nothing holds the queue; the next one opens once
    // the box on the screen has left the modal state and its answer has been handed on.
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

        // A file chooser counts as a box until its answer comes or its window goes; the returned
        // call says so (once, however often it is called).
        std::function<void()> chooserOpened()
        {
            ++choosersOpen;
            auto closed = std::make_shared<bool> (false);
            return [this, closed] {
                if (std::exchange (*closed, true))
                    return;
                --choosersOpen;
                showNextLater();
            };
        }

        // The chooser's own window, when the framework made one (a modal window newer than
        // `before`): its closing counts too, since a chooser deleted while open never answers.
        void watchChooserWindow (juce::Component* before, std::function<void()> closed)
        {
            auto* window = juce::Component::getCurrentlyModalComponent();
            if (window != nullptr && window != before)
                juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create ([closed] (int) { closed(); }));
        }

    private:
        bool isIdle() const { return open == nullptr && choosersOpen == 0 && holds == 0; }

        void showNext()
        {
            while (isIdle() && ! waiting.empty())
            {
                auto opener = std::move (waiting.front());
                waiting.pop_front();
                if (auto* box = opener())
                {
                    open = box;
                    // Called after the box's own callback, so a box its answer asks for comes last.
                    juce::ModalComponentManager::getInstance()->attachCallback (box, juce::ModalCallbackFunction::create ([this] (int) {
                                                                                    open = nullptr;
                                                                                    showNextLater();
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
        int choosersOpen = 0;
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
            const bool saving = request.mode == FileChooserRequest::Mode::saveFile;
            holder = std::make_unique<juce::FileChooser> (request.title, chooserStartingPoint (request.initialFileOrFolder, saving),
                                                          request.patterns);

            int flags = (saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                        | juce::FileBrowserComponent::canSelectFiles;
            if (saving && request.warnAboutOverwriting)
                flags |= juce::FileBrowserComponent::warnAboutOverwriting;

            auto* before = juce::Component::getCurrentlyModalComponent();
            auto closed = boxQueue().chooserOpened();
            holder->launchAsync (flags, [onChosen = std::move (onChosen), closed] (const juce::FileChooser& chooser) {
                closed();
                if (onChosen)
                    onChosen (chooser.getResult());
            });
            boxQueue().watchChooserWindow (before, closed);
        }

        void chooseFiles (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                          std::function<void (const juce::Array<juce::File>&)> onChosen) override
        {
            // JUCE's own browser ignores typed paths when several files may be picked.
            if (! juce::FileChooser::isPlatformDialogAvailable())
            {
                holder.reset();
                auto closed = boxQueue().chooserOpened();
                launchSeveralFilesChooser (request, [onChosen = std::move (onChosen), closed] (const juce::Array<juce::File>& files) {
                    closed();
                    if (onChosen)
                        onChosen (files);
                });
                return;
            }
            holder = std::make_unique<juce::FileChooser> (request.title, chooserStartingPoint (request.initialFileOrFolder, false),
                                                          request.patterns);
            const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems;
            auto* before = juce::Component::getCurrentlyModalComponent();
            auto closed = boxQueue().chooserOpened();
            holder->launchAsync (flags, [onChosen = std::move (onChosen), closed] (const juce::FileChooser& chooser) {
                closed();
                if (onChosen)
                    onChosen (chooser.getResults());
            });
            boxQueue().watchChooserWindow (before, closed);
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
