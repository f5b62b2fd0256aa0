/*
 * Turns mouse, wheel and key input into selection changes and note edits. mouseDown picks a
 * gesture and records its starting state, mouseDrag carries it on, and mouseUp resets the state
 * and commits. Timing drags work from the snapshot in draggedNotes, so each drag event applies the
 * whole distance since the press instead of adding small steps. An edit goes to the host through
 * callbacks and is mirrored in clip, which drawing and hit tests read. onBeginEdit must come
 * before the first change of an edit, and pendingCommit records that a commit is still owed.
 */
#include "editors/PianoRollComponent.h"

#include "editors/PianoRollSelection.h"
#include "model/VisibleNoteRange.h"

#include <algorithm>
#include <cmath>

namespace zendrel
{
using namespace pianoroll;

namespace
{
// In beats for starts and lengths: smaller differences count as rounding noise, so they neither
// open an edit nor reach the host.
constexpr double sameTolerance = 1.0e-6;

// Keys that would edit the arrangement behind the editor if its window forwarded them (delete,
// cut, duplicate, repeat, split and enabling clips): the piano roll keeps them.
bool isArrangementEditKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Lower-casing the key code lets the letter tests match whichever case the code arrives in.
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return true;

    // With Ctrl held the answer is settled here, so Ctrl+S is not caught by the plain-letter test
    // below and can still reach the window.
    if (mods.isCtrlDown())
        return letter == 'd' || letter == 'x';

    if (! mods.isShiftDown() && ! mods.isAltDown() && (letter == 'r' || letter == 's'))
        return true;

    return ! mods.isAltDown() && (key.getTextCharacter() == '0' || code == juce::KeyPress::numberPad0);
}
} // namespace

//==============================================================================
void PianoRollComponent::selectOnly (const pedagogical::MidiNote& note)
{
    // Leaves the velocity slider as it is, so callers refresh it themselves once the selection is
    // settled.
    selectedNoteIds.clearQuick();
    selectedNoteIds.add (note.id);
    primaryNoteId = note.id;
}

void PianoRollComponent::clearSelection()
{
    selectedNoteIds.clearQuick();
    primaryNoteId.clear();
    velocitySlider.setEnabled (false);
}

// Ctrl toggles the note and Shift adds it. A plain click selects it alone, unless keepGroup is set
// and the note already belongs to a selection of two or more; then the group survives so that it
// can be dragged as one. After a Ctrl click the note may be unselected, so callers check
// isSelected before starting a drag.
void PianoRollComponent::applyClickSelection (const pedagogical::MidiNote& note, juce::ModifierKeys modifiers,
                                              bool keepGroup)
{
    const auto id = note.id;

    if (modifiers.isCtrlDown())
    {
        if (isSelected (id))
            selectedNoteIds.removeString (id);
        else
            selectedNoteIds.add (id);
    }
    else if (modifiers.isShiftDown())
    {
        selectedNoteIds.addIfNotAlreadyThere (id);
    }
    else if (! (keepGroup && isSelected (id) && selectedNoteIds.size() >= 2))
    {
        selectOnly (note);
        return;
    }

    // The primary note must stay a member of the selection. With A, B and C selected and C
    // primary, a Ctrl click on C removes it and B, now last in the list, takes over. Removing a
    // note that was not primary changes nothing here.
    if (isSelected (id))
        primaryNoteId = id;
    else if (selectedNoteIds.isEmpty())
        primaryNoteId.clear();
    else if (primaryNoteId == id)
        primaryNoteId = selectedNoteIds[selectedNoteIds.size() - 1];
}

//==============================================================================
void PianoRollComponent::captureDraggedNotes (const juce::String& anchorNoteId)
{
    draggedNotes.clear();
    dragAnchorNoteId = anchorNoteId;

    // The set makes each lookup in the loop cheap, while selectedNoteIds keeps the order that
    // decides the next primary note.
    const NoteIdSet selected (selectedNoteIds);
    const auto view = getView();

    for (const auto& note : clip.notes)
    {
        if (! selected.contains (note.id))
            continue;

        // Selected notes that the clip's window hides are left out, so a drag or an arrow key does
        // not shift notes the user cannot see.
        const auto range = pedagogical::getVisibleNoteRange (clip, note);
        if (! range.visible)
            continue;

        // Both the stored timing and the visible part are kept: edits are written from the stored
        // values, while snapping in mouseDrag uses the visible edges.
        draggedNotes.push_back ({ note.id, note.noteNumber, note.startBeats, note.lengthBeats, range.startBeats,
                                  range.lengthBeats, isStartEditable (view, clip, note), isEndEditable (view, clip, note) });
    }
}

void PianoRollComponent::moveDraggedNotes (double deltaBeats, int deltaPitch)
{
    // One clamped delta is shared by the whole group, so chords and rhythms keep their shape when
    // a note reaches a limit.
    const auto pitchDelta = clampMovePitchDelta (draggedNotes, deltaPitch);
    const auto beatDelta = clampMoveBeatDelta (draggedNotes, clip, deltaBeats);

    std::vector<NoteTimingChange> changes;
    changes.reserve (draggedNotes.size());
    for (const auto& n : draggedNotes)
        changes.push_back ({ n.noteId, n.noteNumber + pitchDelta, n.startBeats + beatDelta, n.lengthBeats });

    applyNoteTimingChanges (changes);
}

// Notes whose end is not editable stay as they are while the rest of the group is trimmed.
void PianoRollComponent::trimDraggedNotesEnd (double deltaBeats)
{
    const auto delta = clampTrimEndDelta (draggedNotes, clip, deltaBeats);

    std::vector<NoteTimingChange> changes;
    for (const auto& n : draggedNotes)
        if (n.endEditable)
            changes.push_back ({ n.noteId, n.noteNumber, n.startBeats, n.lengthBeats + delta });

    applyNoteTimingChanges (changes);
}

void PianoRollComponent::trimDraggedNotesStart (double deltaBeats)
{
    const auto delta = clampTrimStartDelta (draggedNotes, clip, deltaBeats);

    std::vector<NoteTimingChange> changes;
    // Start and length change by opposite amounts, so the end stays put: a note at 2.0 with length
    // 1.0 and a delta of 0.25 becomes 2.25 with length 0.75, still ending at 3.0.
    for (const auto& n : draggedNotes)
        if (n.startEditable)
            changes.push_back ({ n.noteId, n.noteNumber, n.startBeats + delta, n.lengthBeats - delta });

    applyNoteTimingChanges (changes);
}

// Shared last step of moves and trims. It filters out changes that alter nothing, opens the edit
// if needed, then writes each change to the host and to clip.
void PianoRollComponent::applyNoteTimingChanges (const std::vector<NoteTimingChange>& changes)
{
    if (! setNoteTiming || changes.empty())
        return;

    const auto index = noteIndexById (clip);
    std::vector<std::pair<size_t, const NoteTimingChange*>> kept;

    for (const auto& change : changes)
    {
        const auto found = index.find (change.noteId);
        if (found == index.end())
            continue;

        // The comparison is with the current clip, not with the snapshot. A note dragged from 1.0
        // to 1.25 and back therefore differs again on the way back and is restored to 1.0.
        const auto& note = clip.notes[found->second];
        if (note.noteNumber != change.noteNumber || std::abs (note.startBeats - change.startBeats) > sameTolerance
            || std::abs (note.lengthBeats - change.lengthBeats) > sameTolerance)
            kept.emplace_back (found->second, &change);
    }

    // Leaving before onBeginEdit means that a press without movement, or a drag that stays within
    // one snap step, opens no edit.
    if (kept.empty())
        return;

    // A drag calls this many times; the flag makes the whole gesture one edit step. It is cleared
    // by mouseDown, mouseUp and moveSelectionByKey.
    if (! noteEditBegun)
    {
        noteEditBegun = true;
        if (onBeginEdit)
            onBeginEdit();
    }

    for (const auto& [noteIndex, change] : kept)
    {
        setNoteTiming (change->noteId, change->noteNumber, change->startBeats, change->lengthBeats);

        auto& note = clip.notes[noteIndex];
        note.noteNumber = change->noteNumber;
        note.startBeats = change->startBeats;
        note.lengthBeats = change->lengthBeats;
    }

    // Sorting has to wait until the loop is done, because kept holds indices into clip.notes. The
    // stable sort keeps notes with equal starts in their previous order.
    std::stable_sort (clip.notes.begin(), clip.notes.end(),
                      [] (const auto& a, const auto& b) { return a.startBeats < b.startBeats; });
    pendingCommit = true;
}

// Applies one segment of a velocity gesture; from and to may be the same point, as on the initial
// press. Like the timing edits, it opens the edit only when there is a first real change.
void PianoRollComponent::applyVelocityStroke (juce::Point<float> from, juce::Point<float> to)
{
    if (! setNoteVelocity)
        return;

    const NoteIdSet selected (selectedNoteIds);
    // The third field is true only while a pressed stem is the target and the stroke has not
    // turned into free drawing.
    const VelocityStroke stroke { from, to, velocityTargetNoteId.isNotEmpty() && ! velocityFreeDraw, velocityGroupEdit,
                                  velocityTargetNoteId };
    const auto changes = velocityStrokeChanges (getView(), clip, stroke,
                                                [&selected] (const juce::String& id) { return selected.contains (id); });
    if (changes.empty())
        return;

    if (! velocityEditBegun)
    {
        velocityEditBegun = true;
        if (onBeginEdit)
            onBeginEdit();
    }

    for (const auto& change : changes)
    {
        setNoteVelocity (change.noteId, change.velocity);
        if (auto* note = findNote (change.noteId))
            note->velocity = change.velocity;
        // The slider follows the primary note only, so a group edit does not make it jump between
        // the values of the other notes.
        if (change.noteId == primaryNoteId)
            showVelocityOnSlider (change.velocity);
    }

    pendingCommit = true;
}

// Callers must call onBeginEdit first, since this method only commits. Ids that are not in clip
// are skipped, and the selection is cleared even if nothing was removed.
void PianoRollComponent::removeNotes (const juce::StringArray& noteIds)
{
    // The host only changes its model here; one commit at the end rebuilds the engine once,
    // however many notes went.
    NoteIdSet removed;
    bool anyRemoved = false;

    if (removeNote)
    {
        const auto present = noteIdSet (clip);
        for (const auto& id : noteIds)
        {
            if (! present.contains (id))
                continue;
            removeNote (id);
            removed.add (id);
            anyRemoved = true;
        }

        clip.notes.erase (std::remove_if (clip.notes.begin(), clip.notes.end(),
                                          [&removed] (const auto& note) { return removed.contains (note.id); }),
                          clip.notes.end());
    }

    clearSelection();

    // An earlier edit still waiting for its commit is covered by this one, so the flag is cleared
    // before the callback runs.
    if (anyRemoved || pendingCommit)
    {
        pendingCommit = false;
        if (onEditCommitted)
            onEditCommitted();
    }

    repaint();
}

// Borrows the drag code for a single step: take a snapshot, move, commit. Clearing noteEditBegun
// first gives each key press its own edit step.
void PianoRollComponent::moveSelectionByKey (double deltaBeats, int deltaPitch)
{
    captureDraggedNotes (primaryNoteId);
    noteEditBegun = false;
    moveDraggedNotes (deltaBeats, deltaPitch);
    draggedNotes.clear();
    commitPendingEdit();
    updateVelocitySlider();
    repaint();
}

//==============================================================================
void PianoRollComponent::copySelection()
{
    // Cleared before the selection is examined, so copying with nothing selected leaves an empty
    // clipboard.
    clipboard.clear();

    const NoteIdSet selected (selectedNoteIds);
    bool any = false;
    double first = 0.0;

    for (const auto& note : clip.notes)
    {
        if (! selected.contains (note.id))
            continue;
        // The first match sets the value outright, since comparing with the initial 0.0 would pin
        // the minimum at zero.
        first = any ? juce::jmin (first, note.startBeats) : note.startBeats;
        any = true;
    }

    if (! any)
        return;

    // A second pass is needed because the earliest start is known only after the first. Notes at
    // 4.0 and 5.5 are stored with offsets 0.0 and 1.5.
    for (const auto& note : clip.notes)
        if (selected.contains (note.id))
            clipboard.push_back ({ note.noteNumber, note.startBeats - first, note.lengthBeats, note.velocity });
}

// offsetBeats counts from the start of the clip's visible window, not from the start of its source
// material.
void PianoRollComponent::pasteClipboardAt (double offsetBeats)
{
    if (clipboard.empty() || ! addNote)
        return;

    if (onBeginEdit)
        onBeginEdit();

    juce::StringArray added;
    const auto length = windowLength();

    // Iterates over a copy, so a change to the clipboard while the host handles addNote cannot
    // invalidate the loop.
    for (const auto& entry : std::vector<ClipboardNote> (clipboard))
    {
        const auto start = offsetBeats + entry.startOffsetBeats;
        if (start < 0.0 || start >= length)
            continue;

        // A note that runs past the window is shortened, and dropped if too little is left. In a
        // window of 16 beats, a note of 1.0 pasted at 15.5 keeps 0.5.
        const auto noteLength = juce::jmin (length - start, entry.lengthBeats);
        if (noteLength < minimumNoteBeats)
            continue;

        const auto id = addNote (entry.noteNumber, start, noteLength, entry.velocity);
        if (id.isNotEmpty())
            added.add (id);
    }

    // The host assigns the ids and clip does not hold the new notes yet, so it is reloaded before
    // the selection and slider refer to them.
    replaceClipFromHost();

    selectedNoteIds = added;
    primaryNoteId = added.isEmpty() ? juce::String() : added[added.size() - 1];

    pendingCommit = false;
    if (! added.isEmpty() && onEditCommitted)
        onEditCommitted();

    updateVelocitySlider();
    repaint();
}

void PianoRollComponent::repeatSelection()
{
    if (selectedNoteIds.isEmpty())
        return;

    // Repeating goes through the clipboard and so replaces what was copied before.
    copySelection();

    const NoteIdSet selected (selectedNoteIds);
    bool any = false;
    double first = 0.0, last = 0.0;

    for (const auto& note : clip.notes)
    {
        if (! selected.contains (note.id))
            continue;
        first = any ? juce::jmin (first, note.startBeats) : note.startBeats;
        last = any ? juce::jmax (last, note.endBeats()) : note.endBeats();
        any = true;
    }

    if (! any)
        return;

    // Note starts count from the source, so the offset is subtracted to get a window position: a
    // first start of 6.0 with a source offset of 4.0 gives 2.0, and the repeat span is added to
    // that.
    pasteClipboardAt (first - clip.sourceOffsetBeats + repeatSpanBeats (first, last, gridStepBeats()));
}

void PianoRollComponent::replaceClipFromHost()
{
    if (! getClip)
        return;

    // If the host returns nothing, the current clip is kept. On success, references and indices
    // into the old clip.notes are no longer valid.
    if (auto fresh = getClip())
        clip = std::move (*fresh);
}

//==============================================================================
void PianoRollComponent::mouseDown (const juce::MouseEvent& e)
{
    // JUCE asserts when a component that is not showing asks for keyboard focus.
    if (isShowing())
        grabKeyboardFocus();

    // mouseDrag tests these modes in a fixed order, so leftovers from an earlier gesture could
    // hide the one chosen below.
    dragMode = DragMode::none;
    noteEditBegun = false;
    velocityStrokeActive = velocityEditBegun = velocityFreeDraw = velocityGroupEdit = false;
    lastDragAuditionPitch = -1;
    rubberBandActive = rubberBandMoved = false;
    rubberBand = {};
    draggedNotes.clear();
    panning = false;

    const auto view = getView();
    const auto p = e.getPosition();
    const auto mods = e.mods;

    // Keyboard strip: a held audition note.
    if (mods.isLeftButtonDown() && p.x < keyboardWidth && p.y >= gridTop && p.y < gridBottom (view))
    {
        playAuditionNote (yToPitch (view, p.y), false);
        return;
    }

    // Tested before the lane and the notes, so that a middle-button press pans even when it lands
    // on a note or a stem.
    if (mods.isMiddleButtonDown() && (isInGrid (view, p) || isInVelocityLane (view, p)))
    {
        panning = true;
        panStartPosition = e.position;
        panStartViewStartBeat = viewStartBeat;
        panStartTopPitch = topPitch;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return;
    }

    if (isInVelocityLane (view, p))
    {
        velocityStrokeActive = true;
        velocityStartPoint = velocityLastPoint = e.position;
        velocityTargetNoteId.clear();

        const NoteIdSet selected (selectedNoteIds);
        const auto stem = velocityStemIndexAt (view, clip, [&selected] (const juce::String& id) { return selected.contains (id); },
                                               e.position);
        if (stem >= 0)
        {
            const auto note = clip.notes[(size_t) stem];
            applyClickSelection (note, mods, true);

            if (isSelected (note.id))
            {
                velocityTargetNoteId = note.id;
                velocityGroupEdit = selectedNoteIds.size() > 1;
                // The copied note still holds the velocity from before the stroke. Showing it
                // first lets applyVelocityStroke overwrite the slider with the new value; the
                // other order would leave the old one on display.
                showVelocityOnSlider (note.velocity);
                applyVelocityStroke (velocityLastPoint, velocityLastPoint);
            }
            else
            {
                // The Ctrl click just deselected this stem, so the drag that follows must not
                // change any velocity.
                velocityStrokeActive = false;
                updateVelocitySlider();
            }
        }
        else
        {
            if (! mods.isShiftDown() && ! mods.isCtrlDown())
                clearSelection();
            updateVelocitySlider();
            // With no target note the stroke draws freely from the first point on.
            applyVelocityStroke (e.position, e.position);
        }

        repaint();
        return;
    }

    if (mods.isLeftButtonDown() && isInRuler (view, p))
    {
        seekToX (p.x);
        return;
    }

    if (const auto hit = noteIndexAt (view, clip, p); hit >= 0)
    {
        const auto note = clip.notes[(size_t) hit];

        if (mods.isRightButtonDown() && removeNote)
        {
            // A right click inside the selection deletes the whole selection; outside it, only the
            // note that was hit.
            if (! isSelected (note.id))
                selectOnly (note);
            if (onBeginEdit)
                onBeginEdit();
            // Passes a copy because removeNotes clears selectedNoteIds.
            removeNotes (juce::StringArray (selectedNoteIds));
            return;
        }

        applyClickSelection (note, mods, true);

        if (isSelected (note.id))
        {
            showVelocityOnSlider (note.velocity);

            const auto r = noteBounds (view, clip, note);
            const auto zone = edgeZoneWidth (r);
            const auto fromLeft = p.x - r.getX();
            const auto fromRight = r.getRight() - p.x;

            // On a short note the two edge zones can overlap, and the nearer edge wins. With a
            // width of 10 and a zone of 6, a press 4 pixels in trims the start, while one 6 pixels
            // in is only 4 from the right and trims the end.
            if (isStartEditable (view, clip, note) && fromLeft <= zone && fromLeft <= fromRight)
                dragMode = DragMode::trimStart;
            else if (isEndEditable (view, clip, note) && fromRight <= zone)
                dragMode = DragMode::trimEnd;
            else
                dragMode = DragMode::move;

            dragStartPosition = e.position;
            // Must follow the selection change, since the snapshot is taken from selectedNoteIds.
            captureDraggedNotes (note.id);
        }
        else
        {
            updateVelocitySlider();
        }

        repaint();
        return;
    }

    if (! isInGrid (view, p))
        return;

    // Other buttons start no band, though without Shift or Ctrl they still clear the selection.
    rubberBandActive = mods.isLeftButtonDown();
    rubberBandStart = p;
    rubberBand = {};
    rubberBandMoved = false;
    rubberBandAdditive = mods.isShiftDown() || mods.isCtrlDown();
    rubberBandBaseSelection = selectedNoteIds;
    if (! rubberBandAdditive)
        clearSelection();
    repaint();
}

void PianoRollComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto view = getView();

    if (auditionHeld)
    {
        // Keeps the pitch inside the grid when the pointer leaves it; the last row ends one pixel
        // before gridBottom.
        const auto y = juce::jlimit (gridTop, gridBottom (view) - 1, e.getPosition().y);
        const auto pitch = yToPitch (view, y);
        if (pitch != auditionNoteNumber)
            playAuditionNote (pitch, false);
        return;
    }

    if (panning)
    {
        // Measured from the press, so clampView can limit the view without the error building up.
        // At 40 pixels per beat, dragging 80 pixels right shows a range 2 beats earlier.
        viewStartBeat = panStartViewStartBeat - (e.position.x - panStartPosition.x) / pixelsPerBeat;
        topPitch = panStartTopPitch + (e.position.y - panStartPosition.y) / rowHeight;
        clampView();
        updateScrollBars();
        repaint();
        return;
    }

    if (rubberBandActive)
    {
        const juce::Point<int> corner (juce::jlimit (keyboardWidth, gridRight (view), e.getPosition().x),
                                       juce::jlimit (gridTop, gridBottom (view), e.getPosition().y));
        rubberBand = juce::Rectangle<int> (rubberBandStart, corner);
        // Below 4 pixels in both directions the gesture still counts as a click, which mouseUp may
        // turn into a seek.
        rubberBandMoved = rubberBand.getWidth() >= 4 || rubberBand.getHeight() >= 4;

        // The selection is rebuilt on each event from the state at the press, so notes drop out
        // again when the band shrinks.
        selectedNoteIds = rubberBandAdditive ? rubberBandBaseSelection : juce::StringArray();

        if (rubberBandMoved)
        {
            NoteIdSet selected (selectedNoteIds);
            for (const auto& note : clip.notes)
            {
                if (selected.contains (note.id) || ! noteBounds (view, clip, note).intersects (rubberBand))
                    continue;
                selectedNoteIds.add (note.id);
                selected.add (note.id);
            }
        }

        primaryNoteId = selectedNoteIds.isEmpty() ? juce::String() : selectedNoteIds[selectedNoteIds.size() - 1];
        updateVelocitySlider();
        repaint();
        return;
    }

    if (velocityStrokeActive)
    {
        const juce::Point<float> point (juce::jlimit ((float) keyboardWidth, (float) gridRight (view), e.position.x),
                                        juce::jlimit ((float) (view.height - velocityLaneFromBottom),
                                                      (float) (view.height - 64), e.position.y));
        auto from = velocityLastPoint;

        // Moving 12 pixels sideways turns a single-stem edit into free drawing. The segment
        // restarts at the press point, so stems already passed on the way are covered too. A group
        // edit never switches.
        if (! velocityGroupEdit && ! velocityFreeDraw && std::abs (point.x - velocityStartPoint.x) >= 12.0f)
        {
            velocityFreeDraw = true;
            from = velocityStartPoint;
        }

        applyVelocityStroke (from, point);
        velocityLastPoint = point;
        repaint();
        return;
    }

    if (dragMode == DragMode::none || selectedNoteIds.isEmpty() || draggedNotes.empty() || ! setNoteTiming)
        return;

    // The pressed note leads and the others follow by its delta. It can be missing from the
    // snapshot, and then there is nothing to snap against.
    const auto anchor = std::find_if (draggedNotes.begin(), draggedNotes.end(),
                                      [this] (const DraggedNote& n) { return n.noteId == dragAnchorNoteId; });
    if (anchor == draggedNotes.end())
        return;

    const auto a = *anchor;
    const auto delta = (e.position.x - dragStartPosition.x) / pixelsPerBeat;
    // Positions are snapped rather than distances, so the anchor's edge lands on the grid. If an
    // anchor at 1.1 is dragged by 0.3 and 1.4 snaps to 1.5, the group is asked to move by 0.4.
    const auto snap = [&e, this] (double beat) { return snapBeat (beat, e.mods); };

    switch (dragMode)
    {
        case DragMode::trimEnd:
        {
            const auto end = a.visibleStartBeats + a.visibleLengthBeats;
            trimDraggedNotesEnd (snap (end + delta) - end);
            break;
        }
        case DragMode::trimStart:
            trimDraggedNotesStart (snap (a.visibleStartBeats + delta) - a.visibleStartBeats);
            break;
        case DragMode::move:
        {
            // Screen y grows downwards while pitch grows upwards, hence the negated row count: two
            // rows down takes pitch 60 to 58.
            const auto rows = roundHalfEven ((e.getPosition().y - dragStartPosition.y) / rowHeight);
            moveDraggedNotes (snap (a.visibleStartBeats + delta) - a.visibleStartBeats, -rows);

            const auto pitch = juce::jlimit (0, 127, a.noteNumber - rows);
            // Plays a note only when the pitch changes; otherwise each sideways drag event would
            // trigger it again.
            if (pitch != lastDragAuditionPitch)
            {
                lastDragAuditionPitch = pitch;
                playAuditionNote (pitch, true);
            }
            break;
        }
        case DragMode::none:
            break;
    }

    repaint();
}

void PianoRollComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auditionHeld)
        stopAuditionNote();

    if (panning)
        setMouseCursor (juce::MouseCursor::NormalCursor);

    dragMode = DragMode::none;
    noteEditBegun = false;
    velocityStrokeActive = velocityEditBegun = velocityFreeDraw = velocityGroupEdit = false;
    velocityTargetNoteId.clear();
    panning = false;
    lastDragAuditionPitch = -1;
    draggedNotes.clear();

    // Has to run before the band flags are reset below, as they tell a plain click from a finished
    // band.
    if (rubberBandActive && ! rubberBandMoved && seekGridToggle.getToggleState())
        seekToX (e.getPosition().x);

    rubberBandActive = rubberBandMoved = false;
    rubberBand = {};
    updateScrollBars();
    // The whole drag is committed once here, after the individual changes have already reached the
    // host.
    commitPendingEdit();
    repaint();
}

void PianoRollComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto view = getView();
    const auto p = e.getPosition();

    if (isInVelocityLane (view, p))
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return;
    }

    if (const auto hit = noteIndexAt (view, clip, p); hit >= 0)
    {
        const auto& note = clip.notes[(size_t) hit];
        const auto r = noteBounds (view, clip, note);
        const auto zone = edgeZoneWidth (r);
        // Either edge gives the same cursor, so unlike mouseDown this test need not decide which
        // edge is nearer.
        const bool onEdge = (isStartEditable (view, clip, note) && p.x - r.getX() <= zone)
                            || (isEndEditable (view, clip, note) && r.getRight() - p.x <= zone);
        setMouseCursor (onEdge ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor);
        return;
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void PianoRollComponent::mouseExit (const juce::MouseEvent&)
{
    // During a drag the cursor is kept when the pointer leaves the component.
    if (! velocityStrokeActive && dragMode == DragMode::none)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void PianoRollComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto view = getView();
    const auto p = e.getPosition();

    if (! isInGrid (view, p) || noteIndexAt (view, clip, p) >= 0)
        return;

    const auto step = gridStepBeats();
    const auto length = windowLength();
    const auto beat = snapBeat (xToBeat (view, p.x), e.mods);
    // Leaves room for a full step: in a window of 16 beats with a step of 0.25, a click at 15.9
    // starts the note at 15.75. If the window is shorter than a step, the note starts at 0 and is
    // cut to the window below.
    const auto start = beat < 0.0 ? 0.0 : juce::jmin (juce::jmax (length - step, 0.0), beat);
    const auto pitch = yToPitch (view, p.y);

    if (onBeginEdit)
        onBeginEdit();

    const auto id = addNote ? addNote (pitch, start, juce::jmin (length - start, step), 100) : juce::String();

    if (id.isNotEmpty())
    {
        // The editor may be deleted before the timer fires, so the callback holds a SafePointer
        // and checks it.
        juce::Timer::callAfterDelay (35, [editor = juce::Component::SafePointer<PianoRollComponent> (this), pitch] {
            if (editor != nullptr)
                editor->playAuditionNote (pitch, true);
        });

        // The new id can be found by findNote only once clip has been reloaded.
        replaceClipFromHost();

        if (const auto* note = findNote (id))
        {
            // The press that made the note now lengthens it: the rubber band its first half
            // started gives way, and the trim joins the note's edit step.
            selectOnly (*note);
            updateVelocitySlider();
            rubberBandActive = rubberBandMoved = false;
            rubberBand = {};
            dragMode = DragMode::trimEnd;
            dragStartPosition = e.position;
            captureDraggedNotes (id);
            noteEditBegun = true;
        }
    }

    repaint();
}

void PianoRollComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto view = getView();
    const auto p = e.getPosition();

    if (! (isInGrid (view, p) || isInVelocityLane (view, p) || p.x < keyboardWidth))
        return;

    const auto d = std::abs (wheel.deltaY) > 0.0001f ? wheel.deltaY : wheel.deltaX;

    if (e.mods.isCtrlDown())
    {
        // The exponential form makes equal turns in opposite directions cancel out. A delta of 0.5
        // gives a factor of 2 to the power 0.4, about 1.32.
        zoomHorizontally (std::pow (2.0, 0.8 * d), p.x);
        return;
    }

    if (e.mods.isAltDown())
    {
        zoomVertically (std::pow (2.0, 0.8 * d), p.y);
        return;
    }

    // With Shift the wheel scrolls time; some systems already turn a Shift wheel into a
    // horizontal one, which d covers.
    if (e.mods.isShiftDown())
        viewStartBeat -= visibleBeats (view) * d * 0.12;
    else if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        viewStartBeat -= visibleBeats (view) * wheel.deltaX * 0.12;
    else
        topPitch += visibleRows (view) * wheel.deltaY * 0.12;

    clampView();
    updateScrollBars();
    repaint();
}

//==============================================================================
bool PianoRollComponent::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    const bool ctrl = mods.isCtrlDown();

    if (code == juce::KeyPress::spaceKey)
    {
        if (togglePlayback)
            togglePlayback();
        return true;
    }

    if (ctrl && letter == 'z')
    {
        const bool redo = mods.isShiftDown();
        // Runs after this handler has returned, since undo can change the state the handler works
        // on. The callback is captured by value, so the lambda does not depend on the editor still
        // existing.
        if (canUndoRedo && canUndoRedo (redo))
            juce::MessageManager::callAsync ([perform = performUndoRedo, redo] {
                if (perform)
                    perform (redo);
            });
        return true;
    }

    // Ctrl+Shift+A and Ctrl+Alt+A create tracks in the main window; only the plain chord selects.
    if (ctrl && letter == 'a' && ! mods.isShiftDown() && ! mods.isAltDown())
    {
        selectedNoteIds.clearQuick();
        for (const auto& note : clip.notes)
            if (isNoteShown (clip, note))
                selectedNoteIds.add (note.id);
        primaryNoteId = selectedNoteIds.isEmpty() ? juce::String() : selectedNoteIds[selectedNoteIds.size() - 1];
        updateVelocitySlider();
        repaint();
        return true;
    }

    if (ctrl && letter == 'c')
    {
        copySelection();
        return true;
    }

    if (ctrl && letter == 'v')
    {
        const auto playhead = getPlayheadBeat ? getPlayheadBeat() : clip.startBeats;
        // Converts the playhead to a position in the clip: a playhead at 9.3 in a clip starting at
        // 8.0 gives 1.3, which is then held within the window and snapped.
        const auto p = playhead - clip.startBeats;
        pasteClipboardAt (snapToGrid (p < 0.0 ? 0.0 : juce::jmin (p, windowLength()), gridStepBeats()));
        return true;
    }

    if (ctrl && letter == 'r')
    {
        repeatSelection();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        clearSelection();
        repaint();
        return true;
    }

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (! selectedNoteIds.isEmpty())
        {
            if (onBeginEdit)
                onBeginEdit();
            removeNotes (juce::StringArray (selectedNoteIds));
        }
        return true;
    }

    // Forwarded to the main window, these would edit the arrangement hidden behind the editor.
    if (isArrangementEditKey (key))
        return true;

    // Without a selection the arrow keys are left for the parent components.
    if (selectedNoteIds.isEmpty())
        return false;

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // Shift widens the step to a whole bar; for the vertical arrows below it widens a semitone
        // to an octave.
        const auto step = mods.isShiftDown() ? beatsPerBar : gridStepBeats();
        moveSelectionByKey (code == juce::KeyPress::leftKey ? -step : step, 0);
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto step = mods.isShiftDown() ? 12 : 1;
        moveSelectionByKey (0.0, code == juce::KeyPress::upKey ? step : -step);
        return true;
    }

    return false;
}

} // namespace zendrel
