/*
 * Builds a one-clip project from a list of notes and opens editors on it, so that a test can work
 * an editor by mouse or keys and then check what it asked for. The callbacks made in makeEditor
 * log an edit first and then apply it to the model, where clip() and note() find the result. Those
 * callbacks capture the host's address, so a host has to stay in place and outlive its editors.
 */
#pragma once

// A stand-in for the main window behind a piano roll: the clip lives in a project model, every
// callback is logged as text, a begin pushes one undo snapshot and the engine "rebuilds" when
// a step is committed or a quantise moved notes, as the real host does.

#include "language/InterfaceLanguage.h"
#include "editors/PianoRollComponent.h"
#include "model/ProjectModel.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zendrel::test
{

struct TestNote
{
    // Not owned: the characters must live at least until a host has been built from the note.
    const char* id;
    int noteNumber;
    double start;   // in source beats
    double length;
    int velocity = 100;
};

inline juce::String formatNumber (double value)
{
    auto text = juce::String (value, 6);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class PianoRollTestHost
{
public:
    // Notes are in source beats and are not shifted by the clip's start: a length of 8.5 with an
    // offset of 0.5 plays source beats 0.5 to 9.
    explicit PianoRollTestHost (std::vector<TestNote> notes, double clipStart = 0.0, double clipLength = 4.0,
                                double sourceOffset = 0.0, double sourceLength = 4.0)
    {
        auto& track = model.addInstrumentTrack ("Piano");
        trackId = track.id;
        auto& clip = model.addMidiClip (track, clipStart, clipLength, "Clip");
        clip.sourceOffsetBeats = sourceOffset;
        clip.sourceLengthBeats = sourceLength;
        clip.lengthBeats = clipLength;
        // Added directly rather than through addMidiNote, so the notes keep the ids the test
        // chose.
        for (const auto& n : notes)
            clip.notes.push_back ({ n.id, n.noteNumber, n.start, n.length, n.velocity });
        // Only ids are kept; the clip is looked up again at each use, so no reference into the
        // model has to survive an edit.
        clipId = clip.id;
    }

    std::unique_ptr<PianoRollComponent> makeEditor (double beatsPerBar = 4.0, bool followsModel = true)
    {
        return std::make_unique<PianoRollComponent> (
            clip(),
            [this] {
                log ("begin");
                // The whole model is copied before the edits that follow a begin. Undo and redo
                // are only logged and restore nothing from here.
                undoStack.push_back (model);
            },
            [this] (int noteNumber, double start, double length, int velocity) -> juce::String {
                log ("add " + juce::String (noteNumber) + " " + formatNumber (start) + " " + formatNumber (length) + " "
                     + juce::String (velocity));
                // Checked after logging, so a refused add still shows in the log; the editor gets
                // an empty id.
                if (refuseAdds)
                    return {};
                auto* c = model.findMidiClip (clipId);
                return c == nullptr ? juce::String() : model.addMidiNote (*c, noteNumber, start, length, velocity).id;
            },
            [this] (const juce::String& id) {
                log ("remove " + id);
                model.removeMidiNote (clipId, id);
            },
            [this] (const juce::String& id, int velocity) {
                log ("velocity " + id + " " + juce::String (velocity));
                model.setMidiNoteVelocity (clipId, id, velocity);
            },
            [this] (const juce::String& id, int noteNumber, double start, double length) {
                log ("timing " + id + " " + juce::String (noteNumber) + " " + formatNumber (start) + " "
                     + formatNumber (length));
                model.setMidiNote (clipId, id, noteNumber, start, length);
            },
            [this] {
                log ("commit");
                // Just a count, since the callbacks before it have already changed the model.
                ++rebuilds;
            },
            [this] (int division) {
                log ("quantize " + juce::String (division));
                if (model.quantizeMidiClip (clipId, division))
                    ++rebuilds;
            },
            [this] (bool redo) { return redo ? canRedo : canUndo; },
            [this] (bool redo) { log (redo ? "redo" : "undo"); },
            [this] (double beat) {
                log ("seek " + formatNumber (beat));
                playhead = beat;
            },
            [this] { return playhead; },
            [this] { log ("play"); },
            [this] (int noteNumber, bool on) { auditions.add (juce::String (noteNumber) + (on ? " on" : " off")); },
            beatsPerBar,
            followsModel ? std::function<std::optional<pedagogical::MidiClip>()> ([this]() -> std::optional<pedagogical::MidiClip> {
                // The editor receives a copy, or nullopt once the clip has left the model.
                if (const auto* c = model.findMidiClip (clipId))
                    return *c;
                return std::nullopt;
            })
                         : std::function<std::optional<pedagogical::MidiClip>()>(),
            [this] { log ("close"); });
    }

    const pedagogical::MidiClip& clip() const { return *model.findMidiClip (clipId); }

    // Null when no note has this id. The pointer leads into the clip's own notes, so fetch it
    // again after an edit.
    const pedagogical::MidiNote* note (const juce::String& id) const
    {
        for (const auto& n : clip().notes)
            if (n.id == id)
                return &n;
        return nullptr;
    }

    // Empties the log as it reads it, so each call returns only what came since the last, such as
    // "begin | remove a | commit".
    juce::String takeLog()
    {
        auto text = calls.joinIntoString (" | ");
        calls.clear();
        return text;
    }

    void log (const juce::String& call) { calls.add (call); }

    pedagogical::ProjectModel model;
    juce::String trackId, clipId;
    juce::StringArray calls, auditions;
    std::vector<pedagogical::ProjectModel> undoStack;
    int rebuilds = 0;
    // In timeline beats: with a clip starting at 8, a playhead of 9 shows one beat into it.
    // Negative means no playhead.
    double playhead = -1.0;
    bool canUndo = true, canRedo = true, refuseAdds = false;
};

// Points of the default view (820 x 570, beat 0 at x 72, pitch 84's row at y 58, 84 pixels per
// beat, 10-pixel rows).
inline juce::Point<float> gridPoint (double beat, int pitch, float rowOffset = 5.0f)
{
    // Beat 1.5 at pitch 80 gives x 72 + 126 = 198 and y 58 + 40 + 5 = 103; the default offset aims
    // at the row's middle.
    return { (float) (72.0 + beat * 84.0), (float) (58 + (84 - pitch) * 10) + rowOffset };
}

inline juce::ModifierKeys mods (int flags) { return juce::ModifierKeys (flags); }
inline constexpr int shift = juce::ModifierKeys::shiftModifier;
inline constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
inline constexpr int alt = juce::ModifierKeys::altModifier;

// Installs English for one scope, French again afterwards.
struct ScopedEnglish
{
    ScopedEnglish() { setActiveInterfaceLanguage (InterfaceLanguage::English); }
    ~ScopedEnglish() { closeInterfaceSettings(); }
};

// Looks at direct children only and stops at the first with this name, giving null if that one is
// of another type.
template <typename ComponentType = juce::Component>
ComponentType* findChild (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
        if (child->getName() == name)
            return dynamic_cast<ComponentType*> (child);
    return nullptr;
}

} // namespace zendrel::test
