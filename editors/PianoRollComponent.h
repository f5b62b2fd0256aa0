#pragma once

#include "editors/PianoRollGeometry.h"
#include "editors/PianoRollSprites.h"
#include "model/InstrumentRecords.h"
#include "views/TimerPace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace zendrel
{

// The editor of one MIDI clip: a keyboard strip, a grid of pitch rows against beats, a ruler,
// a velocity lane, a toolbar and a bottom bar. It edits its own copy of the clip and sends
// every change to its host through the callbacks; it re-reads the clip from the host between
// gestures, while its timer runs (TimerPace), and asks to be closed when the clip has gone.
//
// Edit steps: onBeginEdit comes once before the first change of a step (the host's undo entry);
// onEditCommitted ends a step whose changes the engine has not followed yet (the host rebuilds).
// removeNote only changes the host's model: the step that removes notes, one or many, ends with
// one onEditCommitted.
class PianoRollComponent : public juce::Component,
                           private juce::ScrollBar::Listener,
                           private juce::Timer
{
public:
    using DraggedNote = pianoroll::DraggedNote;
    using NoteTimingChange = pianoroll::NoteTimingChange;
    using VelocityChange = pianoroll::VelocityChange;

    struct ClipboardNote
    {
        int noteNumber = 60;
        double startOffsetBeats = 0.0;   // from the start of the earliest copied note
        double lengthBeats = 1.0;
        int velocity = 100;
    };

    enum class DragMode
    {
        none,
        move,
        trimStart,
        trimEnd
    };

    // Starts are window-relative for addNote and in source beats for setNoteTiming; the beats of
    // seekToBeat and getPlayheadBeat are on the project timeline. Every callback may be empty.
    PianoRollComponent (const pedagogical::MidiClip& clipToEdit,
                        std::function<void()> onBeginEdit,
                        std::function<juce::String (int noteNumber, double startBeats, double lengthBeats, int velocity)> addNote,
                        std::function<void (const juce::String& noteId)> removeNote,
                        std::function<void (const juce::String& noteId, int velocity)> setNoteVelocity,
                        std::function<void (const juce::String& noteId, int noteNumber, double startBeats, double lengthBeats)> setNoteTiming,
                        std::function<void()> onEditCommitted,
                        std::function<void (int division)> quantize,
                        std::function<bool (bool redo)> canUndoRedo,
                        std::function<void (bool redo)> performUndoRedo,
                        std::function<void (double beat)> seekToBeat,
                        std::function<double()> getPlayheadBeat,
                        std::function<void()> togglePlayback,
                        std::function<void (int noteNumber, bool on)> auditionNote,
                        double beatsPerBar,
                        std::function<std::optional<pedagogical::MidiClip>()> getClip = {},
                        std::function<void()> closeEditor = {});

    ~PianoRollComponent() override;

    // Read-only views of the editor's state, for its window and for tests.
    const pedagogical::MidiClip& getClipCopy() const noexcept { return clip; }
    const juce::StringArray& getSelectedNoteIds() const noexcept { return selectedNoteIds; }
    const juce::String& getPrimaryNoteId() const noexcept { return primaryNoteId; }
    pianoroll::PianoRollView getView() const noexcept;
    double getBeatsPerBar() const noexcept { return beatsPerBar; }
    double getPlayheadPosition() const noexcept { return playheadBeat; }
    bool isCloseRequested() const noexcept { return closeRequested; }
    bool isAuditionSounding() const noexcept { return auditionNoteNumber >= 0; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void timerCallback() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    // View.
    void setView (const pianoroll::PianoRollView& view);
    void zoomHorizontally (double factor, int anchorX = -1);
    void zoomVertically (double factor, int anchorY = -1);
    void zoomToFit();
    void clampView();
    void updateScrollBars();
    double windowLength() const noexcept { return clip.lengthBeats; }
    const pedagogical::MidiNote* findNote (const juce::String& noteId) const;
    pedagogical::MidiNote* findNote (const juce::String& noteId);

    // Selection.
    bool isSelected (const juce::String& noteId) const { return selectedNoteIds.contains (noteId); }
    void selectOnly (const pedagogical::MidiNote& note);
    void clearSelection();
    void applyClickSelection (const pedagogical::MidiNote& note, juce::ModifierKeys modifiers, bool keepGroup);
    void showVelocityOnSlider (int velocity);
    void updateVelocitySlider();

    // Note edits.
    void captureDraggedNotes (const juce::String& anchorNoteId);
    void moveDraggedNotes (double deltaBeats, int deltaPitch);
    void trimDraggedNotesStart (double deltaBeats);
    void trimDraggedNotesEnd (double deltaBeats);
    void applyNoteTimingChanges (const std::vector<NoteTimingChange>& changes);
    void applyVelocityStroke (juce::Point<float> from, juce::Point<float> to);
    void removeNotes (const juce::StringArray& noteIds);
    void moveSelectionByKey (double deltaBeats, int deltaPitch);
    void copySelection();
    void pasteClipboardAt (double offsetBeats);
    void repeatSelection();
    void replaceClipFromHost();

    // Toolbar, grid, audition, playhead.
    double gridStepBeats() const;
    double snapBeat (double beat, juce::ModifierKeys modifiers) const;
    void quantizeToGrid();
    void playAuditionNote (int noteNumber, bool timed);
    void stopAuditionNote();
    void seekToX (int x);
    void updateSeekGridButtonText();
    void commitPendingEdit();
    void sliderValueChanged();

    // Painting.
    // Where the velocity lane is composed off screen, within the clip region; empty when not.
    static juce::Rectangle<int> composedVelocityLane (juce::Graphics&, const pianoroll::PianoRollView&);
    void paintVelocityLane (juce::Graphics&, const pianoroll::PianoRollView&);
    void paintPlayhead (juce::Graphics&, const pianoroll::PianoRollView&);
    // Where the playhead is drawn, empty when it is not.
    juce::Rectangle<int> playheadColumn() const;

    pedagogical::MidiClip clip;

    juce::Slider velocitySlider;
    juce::ComboBox gridCombo;
    juce::TextButton quantizeButton, zoomOutTimeButton, zoomInTimeButton, zoomOutPitchButton, zoomInPitchButton,
        fitButton, seekGridToggle;
    juce::ScrollBar horizontalScrollBar { false }, verticalScrollBar { true };

    juce::StringArray selectedNoteIds, rubberBandBaseSelection;
    juce::String primaryNoteId;
    std::vector<ClipboardNote> clipboard;
    bool updatingSlider = false;

    std::function<void()> onBeginEdit;
    std::function<juce::String (int, double, double, int)> addNote;
    std::function<void (const juce::String&)> removeNote;
    std::function<void (const juce::String&, int)> setNoteVelocity;
    std::function<void (const juce::String&, int, double, double)> setNoteTiming;
    std::function<void()> onEditCommitted;
    std::function<void (int)> quantize;
    std::function<bool (bool)> canUndoRedo;
    std::function<void (bool)> performUndoRedo;
    std::function<void (double)> seekToBeat;
    std::function<double()> getPlayheadBeat;
    std::function<void()> togglePlayback;
    std::function<void (int, bool)> auditionNote;
    double beatsPerBar = 4.0;
    std::function<std::optional<pedagogical::MidiClip>()> getClip;
    std::function<void()> closeEditor;

    bool closeRequested = false;

    DragMode dragMode = DragMode::none;
    juce::Point<float> dragStartPosition;
    std::vector<DraggedNote> draggedNotes;
    juce::String dragAnchorNoteId;
    bool noteEditBegun = false;

    bool sliderEditBegun = false;
    int sliderDragDepth = 0;   // the slider's drag notifications may nest (double-click in a press)

    bool velocityStrokeActive = false, velocityEditBegun = false, velocityFreeDraw = false, velocityGroupEdit = false;
    juce::Point<float> velocityLastPoint, velocityStartPoint;
    juce::String velocityTargetNoteId;

    bool pendingCommit = false;

    bool updatingScrollBars = false;
    bool panning = false;
    bool rubberBandActive = false, rubberBandMoved = false, rubberBandAdditive = false;
    juce::Point<int> rubberBandStart;
    juce::Rectangle<int> rubberBand;
    juce::Point<float> panStartPosition;
    double panStartViewStartBeat = 0.0, panStartTopPitch = 0.0;

    double viewStartBeat = 0.0;
    double topPitch = 84.0;
    double pixelsPerBeat = 84.0;
    double rowHeight = 10.0;
    double playheadBeat = -1.0;

    int auditionNoteNumber = -1;
    bool auditionHeld = false;
    double auditionOffTimeMs = 0.0;
    int lastDragAuditionPitch = -1;

    // The timer runs while the playhead moves, a gesture lasts or a timed note sounds; at rest
    // it stops until something wakes it (a key, a click, a change of the project).
    TimerPace pace { *this, 1000 / 30, 0 };

    pianoroll::ShapeSprites sprites;

    // Scratch lists of one paint, kept to spare their allocations.
    struct ShownNote
    {
        juce::Rectangle<int> bounds;
        int velocity = 0;
        bool selected = false, startHandle = false, endHandle = false;
    };
    std::vector<ShownNote> shownNotes;
    std::vector<bool> noteSelected;   // per note of the clip
    std::vector<pianoroll::NoteLayout> noteLayouts;   // per note of the clip
    std::vector<pianoroll::PlacedSprite> placedStems;
    std::vector<int> gridLineColumns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollComponent)
};

} // namespace zendrel
