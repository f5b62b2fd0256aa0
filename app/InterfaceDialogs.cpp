#include "app/InterfaceDialogs.h"

#include "app/TypedPathFileChooser.h"

namespace zendrel
{
namespace
{
    class JuceInterfaceDialogs final : public InterfaceDialogs
    {
    public:
        void showInformation (const juce::String& title, const juce::String& message) override
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
        }

        void askQuestion (const juce::String& title, const juce::String& message, const juce::String& acceptText,
                          const juce::String& declineText, std::function<void (QuestionAnswer)> onAnswer) override
        {
            // Built by hand rather than with showOkCancelBox so that Escape (result 0) stays apart
            // from the decline button (result 2).
            auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon);
            window->addButton (acceptText, 1, juce::KeyPress (juce::KeyPress::returnKey));
            window->addButton (declineText, 2);
            window->enterModalState (true, juce::ModalCallbackFunction::create ([onAnswer = std::move (onAnswer)] (int result) {
                                         if (onAnswer)
                                             onAnswer (result == 1   ? QuestionAnswer::accepted
                                                       : result == 2 ? QuestionAnswer::declined
                                                                     : QuestionAnswer::dismissed);
                                     }),
                                     true);
        }

        void askForText (const PromptRequest& request, std::function<void (const PromptAnswer&)> onAnswer) override
        {
            auto* window = new juce::AlertWindow (request.title, request.message, juce::MessageBoxIconType::NoIcon);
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
            window->enterModalState (true, juce::ModalCallbackFunction::create ([window, names, listNames, onAnswer = std::move (onAnswer)] (int result) {
                                         PromptAnswer answer;
                                         answer.accepted = result == 1;
                                         for (auto& name : names)
                                             answer.values.set (name, window->getTextEditorContents (name));
                                         for (auto& name : listNames)
                                             answer.values.set (name, juce::String (window->getComboBoxComponent (name)->getSelectedItemIndex()));
                                         if (onAnswer)
                                             onAnswer (answer);
                                     }),
                                     true);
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

            holder->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) {
                if (onChosen)
                    onChosen (chooser.getResult());
            });
        }

        void chooseFiles (std::unique_ptr<juce::FileChooser>& holder, const FileChooserRequest& request,
                          std::function<void (const juce::Array<juce::File>&)> onChosen) override
        {
            // JUCE's own browser ignores typed paths when several files may be picked.
            if (! juce::FileChooser::isPlatformDialogAvailable())
            {
                holder.reset();
                launchSeveralFilesChooser (request, std::move (onChosen));
                return;
            }
            holder = std::make_unique<juce::FileChooser> (request.title, chooserStartingPoint (request.initialFileOrFolder, false),
                                                          request.patterns);
            const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems;
            holder->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) {
                if (onChosen)
                    onChosen (chooser.getResults());
            });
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

ScopedInterfaceDialogs::ScopedInterfaceDialogs (InterfaceDialogs& replacement) : previous (installedDialogs)
{
    installedDialogs = &replacement;
}

ScopedInterfaceDialogs::~ScopedInterfaceDialogs()
{
    installedDialogs = previous;
}
} // namespace zendrel
