// The groovebox editor of a groovebox track in its window, and the callbacks that connect it to
// the project: pattern commits write the model and the running plugin in place (no rebuild), one
// undo entry per gesture, also during a take; the standalone transport of a pattern that runs on
// its own tempo; the step the plugin plays, for the editor and the controller's pads.
//
// The window lives in grooveboxWindows, where the main timer finds the front-most editor for the
// controller. It is a modeless editor window without undo and redo of its own, so Ctrl+Z reaches
// the main window's undo, which closes every editor window.

#include "app/MainComponent.h"

#include "app/InstrumentSettings.h"
#include "app/ModelessEditorWindow.h"
#include "commands/InstrumentHosting.h"
#include "editors/GrooveboxEditorComponent.h"

namespace zendrel
{
namespace
{
    const pedagogical::InstrumentTrack* findGrooveboxTrack (const pedagogical::ProjectModel& project, const juce::String& trackId)
    {
        const auto* track = project.findInstrumentTrack (trackId);
        return track != nullptr && track->instrument == pedagogical::grooveboxInstrumentType ? track : nullptr;
    }

    bool runsOnItsOwnTempo (const pedagogical::GrooveboxState& state)
    {
        return state.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone);
    }
} // namespace

void MainComponent::showGrooveboxEditor (const juce::String& trackId)
{
    const auto windowId = "groovebox:" + trackId;
    if (bringEditorWindowToFront (grooveboxWindows, windowId))
        return;

    const auto* track = findGrooveboxTrack (project, trackId);
    if (track == nullptr)
        return;

    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto gesture = std::make_shared<EditorGestureUndo>();

    auto* editor = new GrooveboxEditorComponent (
        track->groovebox,
        [gesture] { gesture->beginGesture(); },
        [safe, trackId, gesture] (const pedagogical::GrooveboxState& before, const pedagogical::GrooveboxState& after) {
            if (safe != nullptr)
                gesture->commit (*safe, [&] { return safe->applyGrooveboxEdit (trackId, before, after); });
        },
        [safe, trackId]() -> std::optional<pedagogical::GrooveboxState> {
            if (safe == nullptr)
                return std::nullopt;
            if (const auto* current = findGrooveboxTrack (safe->getProject(), trackId))
                return current->groovebox;
            return std::nullopt;
        },
        [safe, trackId] (bool play) {
            if (safe != nullptr)
                safe->setGrooveboxStandalonePlayback (trackId, play);
        },
        [safe, trackId] {
            auto* plugin = safe != nullptr ? safe->findGrooveboxPlugin (trackId) : nullptr;
            return plugin != nullptr ? plugin->getCurrentStep() : -1;
        },
        [safe, trackId]() -> std::optional<bool> {
            if (safe == nullptr)
                return std::nullopt;
            const auto* current = findGrooveboxTrack (safe->getProject(), trackId);
            if (current == nullptr)
                return std::nullopt;
            return runsOnItsOwnTempo (current->groovebox) && safe->standaloneGrooveboxTrackIds.contains (trackId);
        },
        [gesture] { gesture->endGesture(); },
        [safe] (const juce::String& controlId, bool remove) {
            if (safe != nullptr)
                safe->handleMidiLearnRequest (controlId, remove);
        });

    // A reopened editor shows the standalone transport that kept running while it was closed.
    editor->setStandalonePlaying (standaloneGrooveboxTrackIds.contains (trackId));
    editor->setSize (grooveboxEditorWidth, grooveboxEditorHeight);

    // The prefix stays as it is in every language.
    auto* window = new ModelessEditorWindow (
        windowId, juce::String::fromUTF8 ("Groovebox — ") + track->name, editor, false,
        [safe] {
            if (safe != nullptr)
                safe->togglePlayPause();
        },
        {}, {},
        [safe] (juce::KeyPress key) {
            if (safe != nullptr)
                safe->keyPressed (key);
        });

    grooveboxWindows.add (window);
    window->showOver (*this);

    juce::MessageManager::callAsync ([focusTarget = juce::Component::SafePointer<juce::Component> (editor)] {
        if (focusTarget != nullptr)
            focusTarget->grabKeyboardFocus();
    });
}

bool MainComponent::applyGrooveboxEdit (const juce::String& trackId, const pedagogical::GrooveboxState& before,
                                        const pedagogical::GrooveboxState& after)
{
    if (findGrooveboxTrack (project, trackId) == nullptr)
        return false;

    bool changed = false;
    for (int v = 0; v < pedagogical::grooveboxVoiceCount; ++v)
    {
        const auto& was = before.voices[(size_t) v];
        const auto& now = after.voices[(size_t) v];
        for (int s = 0; s < pedagogical::GrooveboxState::stepCount; ++s)
            if (now.steps[(size_t) s] != was.steps[(size_t) s])
                changed = project.setGrooveboxStep (trackId, v, s, now.steps[(size_t) s]) || changed;
        if (std::abs (now.volumeDb - was.volumeDb) > 1.0e-9)
            changed = project.setGrooveboxVoiceVolume (trackId, v, now.volumeDb) || changed;
        if (now.variant != was.variant)
            changed = project.setGrooveboxVoiceVariant (trackId, v, now.variant) || changed;
    }

    if (after.syncMode != before.syncMode)
    {
        changed = project.setGrooveboxSyncMode (trackId, after.syncMode) || changed;
        // Back to following the project: its own transport stops.
        if (after.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::project))
            standaloneGrooveboxTrackIds.removeString (trackId);
    }
    if (std::abs (after.standaloneTempo - before.standaloneTempo) > 1.0e-9)
        changed = project.setGrooveboxStandaloneTempo (trackId, after.standaloneTempo) || changed;

    if (! changed)
        return false;

    syncGrooveboxToEngine (trackId);
    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
    updateInspectorText();
    return true;
}

void MainComponent::setGrooveboxStandalonePlayback (const juce::String& trackId, bool play)
{
    const auto* track = findGrooveboxTrack (project, trackId);
    if (track == nullptr || ! runsOnItsOwnTempo (track->groovebox))
        return;

    if (play)
    {
        standaloneGrooveboxTrackIds.addIfNotAlreadyThere (trackId);
        // The plugin only runs while the edit has a playback context, transport stopped or not.
        if (edit != nullptr)
            edit->getTransport().ensureContextAllocated();
    }
    else
    {
        standaloneGrooveboxTrackIds.removeString (trackId);
    }
    syncGrooveboxToEngine (trackId);
}
} // namespace zendrel
