/*
 * Every request is first recorded in shown, then answered at once from a preset or left waiting
 * with its callback in a queue for its kind. The test releases waiting callbacks oldest first,
 * through the answering methods. Presets are looked at when the request arrives, so setting one
 * later does not answer a request already waiting. Information boxes take no answer and menus have
 * no preset.
 */
#pragma once

// A stand-in for the application's boxes, questions, prompts and file choosers: it keeps every
// title and text shown and answers as the test says.
//
//     RecordingDialogs dialogs;                 // installed for the test's lifetime
//     dialogs.questionAnswer = QuestionAnswer::accepted;   // answer questions at once...
//     component.doSomething();
//     ASSERT_EQ (dialogs.shown.size(), 1u);
//     EXPECT_EQ (dialogs.shown[0].title, "Modifications non sauvegardées");
//     dialogs.answerQuestion (QuestionAnswer::declined);   // ...or answer a pending one later
//     dialogs.chooseMenuItem (2);                          // picks an item of the oldest open menu
//
// Texts are recorded as shown, after the caller's translation.

#include "app/InterfaceDialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace zendrel::test
{
class RecordingDialogs : public InterfaceDialogs
{
public:
    enum class Kind
    {
        information,
        question,
        prompt,
        fileChooser,
        menu
    };

    // One record serves all kinds of request; fields that a kind does not use stay empty.
    struct Shown
    {
        Kind kind = Kind::information;
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        std::vector<PromptField> fields;
        FileChooserRequest chooser;
        juce::PopupMenu menu {};
        // Not owned, so it is valid only as long as the component itself.
        juce::Component* menuTarget = nullptr;
    };

    RecordingDialogs() : installation (*this) {}

    // Answers given at once when set; otherwise the request waits for answer...().
    std::optional<QuestionAnswer> questionAnswer;
    // A preset is not used up: it answers each later prompt too, until the test resets it.
    std::optional<PromptAnswer> promptAnswer;
    // Unset and empty differ here: an empty juce::File still counts as an answer and is passed on
    // at once, while an unset value leaves the request waiting.
    std::optional<juce::File> chosenFile;
    std::optional<juce::Array<juce::File>> chosenFiles;

    // In the order of the requests, answered or not; entries are never removed by this class.
    std::vector<Shown> shown;

    void showInformation (const juce::String& title, const juce::String& message) override
    {
        shown.push_back ({ Kind::information, title, message, {}, {}, {} });
    }

    void askQuestion (const juce::String& title, const juce::String& message, const juce::String& acceptText,
                      const juce::String& declineText, std::function<void (QuestionAnswer)> onAnswer) override
    {
        // Recorded before the answer, because the callback may open the next box, which must then
        // come after this one in the list.
        shown.push_back ({ Kind::question, title, message, { acceptText, declineText }, {}, {} });
        if (questionAnswer.has_value())
            onAnswer (*questionAnswer);
        else
            pendingQuestions.push_back (std::move (onAnswer));
    }

    void askForText (const PromptRequest& request, std::function<void (const PromptAnswer&)> onAnswer) override
    {
        shown.push_back ({ Kind::prompt, request.title, request.message, { request.acceptText, request.cancelText }, request.fields, {} });
        if (promptAnswer.has_value())
            onAnswer (*promptAnswer);
        else
            pendingPrompts.push_back (std::move (onAnswer));
    }

    // The chooser pointer is left untouched, as no real chooser is made.
    void chooseFile (std::unique_ptr<juce::FileChooser>&, const FileChooserRequest& request,
                     std::function<void (const juce::File&)> onChosen) override
    {
        shown.push_back ({ Kind::fileChooser, request.title, {}, {}, {}, request });
        if (chosenFile.has_value())
            onChosen (*chosenFile);
        else
            pendingChoosers.push_back (std::move (onChosen));
    }

    void chooseFiles (std::unique_ptr<juce::FileChooser>&, const FileChooserRequest& request,
                      std::function<void (const juce::Array<juce::File>&)> onChosen) override
    {
        // Recorded under the same kind as a single file request. Only the queue differs, because
        // the callback takes a list.
        shown.push_back ({ Kind::fileChooser, request.title, {}, {}, {}, request });
        if (chosenFiles.has_value())
            onChosen (*chosenFiles);
        else
            pendingFileLists.push_back (std::move (onChosen));
    }

    // Menus always wait for chooseMenuItem.
    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult) override
    {
        // The six values end before the menu and its target, which are filled in separately. The
        // menu is copied, so a test can look at its items after the caller's own is gone.
        Shown s { Kind::menu, {}, {}, {}, {}, {} };
        s.menu = menu;
        s.menuTarget = options.getTargetComponent();
        shown.push_back (std::move (s));
        pendingMenus.push_back (std::move (onResult));
    }

    // Answer the oldest waiting request; false when none waits.
    bool answerQuestion (QuestionAnswer answer) { return answerOldest (pendingQuestions, answer); }
    bool answerPrompt (const PromptAnswer& answer) { return answerOldest (pendingPrompts, answer); }
    bool chooseFileAnswer (const juce::File& file) { return answerOldest (pendingChoosers, file); }
    bool chooseFilesAnswer (const juce::Array<juce::File>& files) { return answerOldest (pendingFileLists, files); }
    // The id is passed on without a check against the menu's items. 0 is JUCE's result for a menu
    // closed without a choice.
    bool chooseMenuItem (int itemId) { return answerOldest (pendingMenus, itemId); }

    size_t pendingQuestionCount() const { return pendingQuestions.size(); }
    size_t pendingMenuCount() const { return pendingMenus.size(); }
    size_t pendingPromptCount() const { return pendingPrompts.size(); }

    // Returns copies in the order shown, so the result stays valid when further requests arrive.
    std::vector<Shown> shownOfKind (Kind kind) const
    {
        std::vector<Shown> result;
        for (auto& s : shown)
            if (s.kind == kind)
                result.push_back (s);
        return result;
    }

private:
    template <typename Queue, typename Answer>
    static bool answerOldest (Queue& queue, const Answer& answer)
    {
        if (queue.empty())
            return false;
        // The callback leaves the queue before it runs. It may open another request of the same
        // kind or answer one, and would otherwise meet its own entry at the front again.
        auto callback = std::move (queue.front());
        queue.pop_front();
        callback (answer);
        return true;
    }

    // Ties the installation to this object's lifetime.
    ScopedInterfaceDialogs installation;
    // One queue for each callback type, so the order is kept within a kind but not between kinds.
    std::deque<std::function<void (QuestionAnswer)>> pendingQuestions;
    std::deque<std::function<void (const PromptAnswer&)>> pendingPrompts;
    std::deque<std::function<void (const juce::File&)>> pendingChoosers;
    std::deque<std::function<void (const juce::Array<juce::File>&)>> pendingFileLists;
    std::deque<std::function<void (int)>> pendingMenus;
};
} // namespace zendrel::test
