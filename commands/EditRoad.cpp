// The one road every change of the project takes.
//
// A command never writes the model or the engine edit another way. Its tools:
//
//   applyProjectEdit (refusedAction, failureTitle, operation, followUp = rebuild)
//       The discrete edit: refused during a take (the take guard's box names refusedAction; an
//       empty action skips the guard), a copy of the whole model is kept, the operation runs on
//       the model, and only when it returns true does the copy become one undo entry (redo
//       cleared, at most 100 kept), the edit is rebuilt keeping the playhead and the inspector
//       describes the new model. A false result puts the model back as it was and shows the
//       operation's message under failureTitle (an empty message means there was nothing to do:
//       nothing is shown). Returns the result.
//
//           applyProjectEdit ("modifier la session", "Tempo incompatible",
//                             [tempo] (pedagogical::ProjectModel& model, juce::String& message) {
//                                 return model.setTempo (tempo, message);
//                             });
//
//       A setter that cannot fail once its value differs returns false when the value is already
//       in force (no entry is made). With EngineFollowUp::none the command mirrors the change on
//       the running edit itself after a true result (an insert switch, a send option).
//
//   beginGesture()
//       The body of every onGestureStart hook (a fader, a pan, a clip drag, a fade): the model is
//       kept in gestureSnapshot and pushed as the gesture's one undo entry. Each step then
//       changes the model and the engine objects in place; steps that move several items apply
//       their delta to each item's value in gestureSnapshot.
//
//   pushCurrentModelToUndo() / pushUndoSnapshot (before)
//       One undo entry made by hand: the current model, or a model kept earlier (an editor host
//       keeps the model at its gesture's start and pushes it at the first commit that changes
//       something). Both mark the project modified.
//
//   syncEngineFromProject (keepPosition)
//       The rebuild, for a command that changed the model without applyProjectEdit's follow-up.
//
//   rememberSavedProjectState()
//       After a save, a load or a new project: the model becomes the saved state, against which
//       updateDirtyState decides whether there are unsaved changes.
//
// Undo and redo move whole models between the two stacks, rebuild and refresh the inspector.

#include "app/MainComponent.h"

namespace zendrel
{
namespace
{
    constexpr size_t maximumUndoEntries = 100;
}

bool MainComponent::applyProjectEdit (const juce::String& refusedAction, const juce::String& failureTitle,
                                      const ModelOperation& operation, EngineFollowUp followUp)
{
    if (refusedAction.isNotEmpty() && refuseDuringTake (refusedAction))
        return false;

    auto before = project;
    juce::String message;
    if (! operation (project, message))
    {
        // Whatever the operation did before it failed is undone here too.
        project = std::move (before);
        if (message.isNotEmpty())
            showTranslatedAlert (failureTitle, message);
        return false;
    }

    pushUndoSnapshot (std::move (before));
    if (followUp == EngineFollowUp::rebuild)
        syncEngineFromProject (true);
    updateInspectorText();
    return true;
}

void MainComponent::pushUndoSnapshot (pedagogical::ProjectModel&& before)
{
    if (undoStack.size() >= maximumUndoEntries)
        undoStack.erase (undoStack.begin());
    undoStack.push_back (std::move (before));
    redoStack.clear();
    modified = true;
    menuItemsChanged();
    updateWindowTitle();
}

void MainComponent::pushCurrentModelToUndo()
{
    pushUndoSnapshot (pedagogical::ProjectModel (project));
}

void MainComponent::beginGesture()
{
    gestureSnapshot = project;
    pushUndoSnapshot (pedagogical::ProjectModel (*gestureSnapshot));
}

//==============================================================================
void MainComponent::rememberSavedProjectState()
{
    savedProject = project;
    modified = false;
}

// The same answer as comparing the two models' document texts, without writing either: the walk
// stops at the first difference.
void MainComponent::updateDirtyState()
{
    // The project changed: the editors read it again.
    TimerPace::wakeAll();
    modified = ! savedProject.has_value() || ! pedagogical::haveSameDocumentText (project, *savedProject);
    if (! modified)
        deleteRecoveryFile();
    updateWindowTitle();
}

void MainComponent::deleteRecoveryFile()
{
    if (! recoveryAnswerPending)
        recoveryFile.deleteFile();
    if (! isTakeBusy())
        removeTakeRecoveryRecord();
}

//==============================================================================
void MainComponent::undo()
{
    if (! undoStack.empty() && ! isTakeBusy())
        swapInUndoEntry (undoStack, redoStack);
}

void MainComponent::redo()
{
    if (! redoStack.empty() && ! isTakeBusy())
        swapInUndoEntry (redoStack, undoStack);
}

// The last model of `from` replaces the project, which goes onto `to`; the clips that were
// selected stay selected where they still exist. An editor that asked for the undo itself
// follows the new model and keeps its window.
void MainComponent::swapInUndoEntry (std::vector<pedagogical::ProjectModel>& from, std::vector<pedagogical::ProjectModel>& to,
                                     bool closeEditorWindows)
{
    juce::StringArray selectedIds;
    juce::String primaryId;
    if (arrangementView != nullptr)
    {
        selectedIds = arrangementView->selectedClipIds;
        primaryId = arrangementView->selectedClipId;
    }

    // The editors hold copies of state that is about to change under them.
    if (closeEditorWindows)
    {
        closeModelessEditorWindows();
        closeGrooveboxWindows();
    }

    to.push_back (std::move (project));
    project = std::move (from.back());
    from.pop_back();

    syncEngineFromProject (true);

    if (arrangementView != nullptr)
        arrangementView->setSelectedClips (selectedIds, primaryId);
    updateInspectorText();
    updateTransportButtons();
}
} // namespace zendrel
