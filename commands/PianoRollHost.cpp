// The piano roll's host: the callbacks through which the editor of one MIDI clip changes the
// project. The model is the only state: every callback finds the clip again by its id and does
// nothing once the main component has gone.
//
// Undo: the editor begins each edit step at most once, before its first change; that begin is
// the step's one undo entry. The engine follows the model: an added note refills the engine
// clip's notes in place, so playback goes on and the note sounds at the clip's next pass; a
// quantise that moved notes and the end of every step (removals included: however many notes
// went, the editor ends the step once) rebuild the edit keeping the playhead.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "app/ModelessEditorWindow.h"
#include "editors/PianoRollComponent.h"

#include <engine/MidiClip.h>

namespace zendrel
{
namespace
{
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    double beatsPerBar (const pedagogical::ProjectModel& model)
    {
        return model.numerator * 4.0 / (model.denominator < 2 ? 1 : model.denominator);
    }

    const pedagogical::InstrumentTrack* findTrackHoldingMidiClip (const pedagogical::ProjectModel& model,
                                                                  const juce::String& clipId)
    {
        for (const auto& track : model.instrumentTracks)
            for (const auto& clip : track.clips)
                if (clip.id == clipId)
                    return &track;
        return nullptr;
    }
} // namespace

void MainComponent::showMidiEditor (const juce::String& clipId)
{
    if (isTakeBusy())
    {
        showTranslatedAlert (utf8 ("Éditeur MIDI verrouillé"),
                             utf8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant d’ouvrir le piano-roll."));
        return;
    }

    const auto* clip = project.findMidiClip (clipId);
    const auto* track = findTrackHoldingMidiClip (project, clipId);
    if (clip == nullptr || track == nullptr)
        return;

    // An open editor of the clip comes to the front; no second one is built.
    const auto windowId = "midi:" + clipId;
    if (bringModelessEditorToFront (windowId))
        return;

    using Self = juce::Component::SafePointer<MainComponent>;
    const Self self (this);

    auto* editor = new PianoRollComponent (
        *clip,
        [self] {
            if (self != nullptr)
                self->pushCurrentModelToUndo();
        },
        [self, clipId] (int noteNumber, double startBeats, double lengthBeats, int velocity) -> juce::String {
            if (self == nullptr)
                return {};
            auto* target = self->project.findMidiClip (clipId);
            if (target == nullptr)
                return {};
            const auto noteId = self->project.addMidiNote (*target, noteNumber, startBeats, lengthBeats, velocity).id;
            self->refreshEngineMidiClipNotes (clipId);
            // No rebuild follows, so the views that draw the clip learn it here.
            if (self->arrangementView != nullptr)
                self->arrangementView->repaint();
            self->updateInspectorText();
            return noteId;
        },
        [self, clipId] (const juce::String& noteId) {
            if (self != nullptr)
                self->project.removeMidiNote (clipId, noteId);
        },
        [self, clipId] (const juce::String& noteId, int velocity) {
            if (self != nullptr)
                self->project.setMidiNoteVelocity (clipId, noteId, velocity);
        },
        [self, clipId] (const juce::String& noteId, int noteNumber, double startBeats, double lengthBeats) {
            if (self != nullptr)
                self->project.setMidiNote (clipId, noteId, noteNumber, startBeats, lengthBeats);
        },
        [self] {
            if (self == nullptr)
                return;
            self->syncEngineFromProject (true);
            self->updateInspectorText();
        },
        [self, clipId] (int division) {
            if (self == nullptr || ! self->project.quantizeMidiClip (clipId, division))
                return;
            self->syncEngineFromProject (true);
            self->updateInspectorText();
        },
        [self] (bool redo) {
            if (self == nullptr)
                return false;
            return redo ? ! self->redoStack.empty() : ! self->undoStack.empty();
        },
        [self] (bool redo) {
            if (self != nullptr)
                self->undoRedoFromMidiEditor (redo);
        },
        [self] (double beat) {
            if (self == nullptr || self->edit == nullptr || ! (self->project.tempo > 0.0))
                return;
            self->edit->getTransport().setPosition (beat * 60.0 / self->project.tempo);
        },
        [self]() -> double {
            if (self == nullptr || self->edit == nullptr || ! (self->project.tempo > 0.0))
                return -1.0;
            return self->edit->getTransport().getPosition() * self->project.tempo / 60.0;
        },
        [self] {
            if (self != nullptr)
                self->togglePlayPause();
        },
        [self, clipId] (int noteNumber, bool on) {
            if (self == nullptr)
                return;
            for (const auto& track : self->project.instrumentTracks)
                for (const auto& clip : track.clips)
                    if (clip.id == clipId)
                        return self->sendInstrumentAuditionMidi (track.id, noteNumber, on);
        },
        beatsPerBar (project),
        [self, clipId]() -> std::optional<pedagogical::MidiClip> {
            if (self == nullptr)
                return std::nullopt;
            if (const auto* current = self->project.findMidiClip (clipId))
                return *current;
            return std::nullopt;
        },
        [self, windowId] {
            if (self != nullptr)
                self->closeModelessEditorWindowWithId (windowId);
        });

    showModelessEditor (windowId, translateInterfaceText (utf8 ("Piano roll — ")) + clip->name, editor, true);
}

// The engine clip plays what the model clip holds now, without a rebuild: the running playback
// picks the notes up at the clip's next pass.
void MainComponent::refreshEngineMidiClipNotes (const juce::String& clipId)
{
    if (edit == nullptr)
        return;

    const auto* clip = project.findMidiClip (clipId);
    if (clip == nullptr)
        return;

    for (auto& [id, engineClip] : midiClipsById)
    {
        if (id != clipId)
            continue;
        if (engineClip != nullptr)
            fillMidiClipNotes (*engineClip, *clip);
        return;
    }
}
} // namespace zendrel
