/*
 * Runs the piano roll on a local copy of one clip: changes go out through callbacks, and a timer
 * reads the clip back through getClip. During a drag, a velocity stroke or a slider gesture the
 * timer leaves the copy alone, so the gesture works on a stable set of notes. A slider edit calls
 * onBeginEdit first, then changes the notes, and commitPendingEdit reports the result once.
 * Scrolling, zooming and resizing all go through getView and setView, with the limits and
 * coordinates worked out by the pianoroll functions. The scroll bars are set from the view
 * afterwards, under a flag that keeps them from answering.
 */
#include "editors/PianoRollComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/PianoRollSelection.h"
#include "views/ArrangementView.h"

#include <cmath>

namespace zendrel
{
using namespace pianoroll;

// Copies the clip and takes over the callbacks; those called below are tested first, so the host
// may leave them empty. A bar length that is not finite becomes 4 beats, and one under 0.0625 is
// raised to that.
PianoRollComponent::PianoRollComponent (const pedagogical::MidiClip& clipToEdit,
                                        std::function<void()> onBeginEditIn,
                                        std::function<juce::String (int, double, double, int)> addNoteIn,
                                        std::function<void (const juce::String&)> removeNoteIn,
                                        std::function<void (const juce::String&, int)> setNoteVelocityIn,
                                        std::function<void (const juce::String&, int, double, double)> setNoteTimingIn,
                                        std::function<void()> onEditCommittedIn,
                                        std::function<void (int)> quantizeIn,
                                        std::function<bool (bool)> canUndoRedoIn,
                                        std::function<void (bool)> performUndoRedoIn,
                                        std::function<void (double)> seekToBeatIn,
                                        std::function<double()> getPlayheadBeatIn,
                                        std::function<void()> togglePlaybackIn,
                                        std::function<void (int, bool)> auditionNoteIn,
                                        double beatsPerBarIn,
                                        std::function<std::optional<pedagogical::MidiClip>()> getClipIn,
                                        std::function<void()> closeEditorIn)
    : clip (clipToEdit),
      onBeginEdit (std::move (onBeginEditIn)),
      addNote (std::move (addNoteIn)),
      removeNote (std::move (removeNoteIn)),
      setNoteVelocity (std::move (setNoteVelocityIn)),
      setNoteTiming (std::move (setNoteTimingIn)),
      onEditCommitted (std::move (onEditCommittedIn)),
      quantize (std::move (quantizeIn)),
      canUndoRedo (std::move (canUndoRedoIn)),
      performUndoRedo (std::move (performUndoRedoIn)),
      seekToBeat (std::move (seekToBeatIn)),
      getPlayheadBeat (std::move (getPlayheadBeatIn)),
      togglePlayback (std::move (togglePlaybackIn)),
      auditionNote (std::move (auditionNoteIn)),
      beatsPerBar (std::isfinite (beatsPerBarIn) ? juce::jmax (beatsPerBarIn, 0.0625) : 4.0),
      getClip (std::move (getClipIn)),
      closeEditor (std::move (closeEditorIn))
{
    // An opaque component gets nothing painted behind it, so its own painting has to cover the
    // whole bounds.
    setOpaque (true);

    // The editor's own writes never notify: a value change delivered later could otherwise land
    // after a note had been selected and overwrite its velocity.
    velocitySlider.setName ("velocitySlider");
    // The range starts at 1 because a MIDI note-on with velocity 0 means note-off.
    velocitySlider.setRange (1.0, 127.0, 1.0);
    velocitySlider.setValue (100.0, juce::dontSendNotification);
    velocitySlider.setTextValueSuffix (translateInterfaceText (juce::String::fromUTF8 (" vél.")));
    // A press on the track does not jump to the mouse, so touching the slider alone leaves the
    // selected notes' velocities unchanged.
    velocitySlider.setSliderSnapsToMousePosition (false);
    velocitySlider.setDoubleClickReturnValue (true, 100.0);
    velocitySlider.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Double-clic : vélocité nominale (100)")));
    // Stays disabled until a note is selected; showVelocityOnSlider enables it and
    // updateVelocitySlider disables it again.
    velocitySlider.setEnabled (false);
    // Starting a drag only arms it. The edit begins with the first value change, so a press that
    // changes nothing calls no onBeginEdit.
    velocitySlider.onDragStart = [this] {
        ++sliderDragDepth;
        sliderEditBegun = false;
    };
    // The whole drag is reported here as one edit. The lower limit of 0 keeps the depth valid if
    // an end arrives without a start.
    velocitySlider.onDragEnd = [this] {
        sliderDragDepth = juce::jmax (0, sliderDragDepth - 1);
        sliderEditBegun = false;
        commitPendingEdit();
    };
    velocitySlider.onValueChange = [this] { sliderValueChanged(); };
    addAndMakeVisible (velocitySlider);

    gridCombo.setName ("gridCombo");
    // The ids are the grid divisions themselves and go unconverted to gridStepBeats and the
    // quantize callback, so a new item needs its division as its id.
    gridCombo.addItem ("1/4", 4);
    gridCombo.addItem ("1/8", 8);
    gridCombo.addItem ("1/16", 16);
    gridCombo.setSelectedId (16, juce::dontSendNotification);
    gridCombo.onChange = [this] { repaint(); };
    gridCombo.setTooltip (translateInterfaceText (
        juce::String::fromUTF8 ("Grille commune à la quantification, au déplacement et au trim des notes")));
    addAndMakeVisible (gridCombo);

    const auto setUpButton = [this] (juce::TextButton& button, const char* name, const juce::String& text,
                                     const juce::String& tooltip, std::function<void()> onClick) {
        button.setName (name);
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.onClick = std::move (onClick);
        addAndMakeVisible (button);
    };

    setUpButton (quantizeButton, "quantizeButton", translateInterfaceText ("Quantifier"),
                 translateInterfaceText (juce::String::fromUTF8 ("Aligner le début des notes sur la grille choisie")),
                 [this] { quantizeToGrid(); });
    // The two zoom factors are reciprocal: a scale of 100 goes to 135 and back to 100, as long as
    // no limit cuts in.
    setUpButton (zoomOutTimeButton, "zoomOutTimeButton", translateInterfaceText (juce::String::fromUTF8 ("Temps −")),
                 translateInterfaceText ("Afficher davantage de temps"), [this] { zoomHorizontally (1.0 / 1.35); });
    setUpButton (zoomInTimeButton, "zoomInTimeButton", translateInterfaceText ("Temps +"),
                 translateInterfaceText (juce::String::fromUTF8 ("Agrandir l’axe temporel")),
                 [this] { zoomHorizontally (1.35); });
    setUpButton (zoomOutPitchButton, "zoomOutPitchButton", translateInterfaceText (juce::String::fromUTF8 ("Notes −")),
                 translateInterfaceText ("Afficher davantage de hauteurs"), [this] { zoomVertically (1.0 / 1.35); });
    setUpButton (zoomInPitchButton, "zoomInPitchButton", translateInterfaceText ("Notes +"),
                 translateInterfaceText ("Agrandir les notes verticalement"), [this] { zoomVertically (1.35); });
    setUpButton (fitButton, "fitButton", translateInterfaceText ("Cadrer"),
                 translateInterfaceText ("Cadrer le clip et ses notes"), [this] { zoomToFit(); });
    // The text is left empty here because updateSeekGridButtonText writes it from the toggle
    // state.
    setUpButton (seekGridToggle, "seekGridToggle", {},
                 translateInterfaceText (
                     juce::String::fromUTF8 ("Autoriser le clic sur la grille à déplacer la tête de lecture")),
                 [this] { updateSeekGridButtonText(); });
    // JUCE flips the toggle before it calls onClick, so the handler reads the new state.
    seekGridToggle.setClickingTogglesState (true);
    seekGridToggle.setToggleState (true, juce::dontSendNotification);
    // The state was set without notification, so the first text has to be written by hand.
    updateSeekGridButtonText();

    for (auto* bar : { &horizontalScrollBar, &verticalScrollBar })
    {
        bar->setAutoHide (false);
        bar->addListener (this);
        addAndMakeVisible (bar);
    }

    setWantsKeyboardFocus (true);
    // Setting the size calls resized() at once, so this has to follow the set-up of the child
    // components.
    setSize (820, 570);

    if (getPlayheadBeat)
        playheadBeat = getPlayheadBeat();

    // Started last, when the fields that timerCallback reads have been set.
    startTimerHz (30);
}

PianoRollComponent::~PianoRollComponent()
{
    // The timer stops first so that no tick refreshes the clip during the teardown; the audition
    // note is then released, or it would go on sounding.
    stopTimer();
    stopAuditionNote();
    horizontalScrollBar.removeListener (this);
    verticalScrollBar.removeListener (this);

    // Closing the window in the middle of a gesture still lets the engine follow its changes.
    commitPendingEdit();
}

// Width and height are read from the component at the call, so a view taken before a resize is out
// of date.
PianoRollView PianoRollComponent::getView() const noexcept
{
    return { viewStartBeat, topPitch, pixelsPerBeat, rowHeight, getWidth(), getHeight() };
}

// Stores the scroll position and the scales only; the width and height in the view are ignored, as
// the component owns them.
void PianoRollComponent::setView (const PianoRollView& view)
{
    viewStartBeat = view.viewStartBeat;
    topPitch = view.topPitch;
    pixelsPerBeat = view.pixelsPerBeat;
    rowHeight = view.rowHeight;
}

//==============================================================================
void PianoRollComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto view = getView();

    velocitySlider.setBounds (w - 245, h - 38, 230, 28);
    gridCombo.setBounds (w - 475, h - 38, 86, 28);
    quantizeButton.setBounds (w - 383, h - 38, 126, 28);

    struct ToolbarSlot
    {
        juce::Component* control;
        int width, gapAfter;
    };
    const ToolbarSlot slots[] { { &zoomOutTimeButton, 70, 4 }, { &zoomInTimeButton, 70, 8 },
                                { &zoomOutPitchButton, 70, 4 }, { &zoomInPitchButton, 70, 8 },
                                { &fitButton, 64, 8 },          { &seekGridToggle, 106, 0 } };
    // Leaves 20 px free at the right: a width of 820 puts the edge at 800. The strip is at least 1
    // px wide, however narrow the component is.
    const auto stripRight = 80 + juce::jmax (w - 100, 1);
    auto x = 80;

    for (const auto& slot : slots)
    {
        // Slots take what is left of the strip, in order. At a width of 300 the edge is 280: two
        // buttons fit, the third gets 48 px instead of 70 and the rest get 0.
        const auto width = juce::jmin (slot.width, juce::jmax (stripRight - x, 0));
        slot.control->setBounds (x, 5, width, 26);
        x += width + juce::jmin (slot.gapAfter, juce::jmax (stripRight - x - width, 0));
    }

    horizontalScrollBar.setBounds (keyboardWidth, h - 62, gridWidth (view), 12);
    verticalScrollBar.setBounds (gridRight (view) + 2, gridTop, 12, gridHeight (view));

    // Clamping comes before the bars, which copy the start beat and top pitch as they stand.
    clampView();
    updateScrollBars();
}

void PianoRollComponent::clampView()
{
    // The qualified name picks the free function; without it the member would be looked up
    // instead.
    setView (pianoroll::clampView (getView(), windowLength()));
}

void PianoRollComponent::updateScrollBars()
{
    // Marks the bars as being written by the editor, so scrollBarMoved ignores any call that comes
    // from here. The flag returns to its old value on exit.
    const juce::ScopedValueSetter<bool> guard (updatingScrollBars, true);
    const auto view = getView();
    const auto beats = visibleBeats (view);
    const auto rows = juce::jmin (visibleRows (view), 128.0);

    // The limit is never shorter than the visible beats, so the current range still fits when the
    // view shows more than the whole clip window.
    horizontalScrollBar.setRangeLimits (0.0, juce::jmax (windowLength(), beats), juce::dontSendNotification);
    horizontalScrollBar.setCurrentRange (viewStartBeat, beats, juce::dontSendNotification);
    verticalScrollBar.setRangeLimits (0.0, 128.0, juce::dontSendNotification);
    // The bar counts down from the highest pitch, since high notes are at the top: a top pitch of
    // 84 puts the bar at 43.
    verticalScrollBar.setCurrentRange (127.0 - topPitch, rows, juce::dontSendNotification);
}

void PianoRollComponent::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (updatingScrollBars)
        return;

    // The vertical bar is converted back the same way: a start of 43 gives a top pitch of 84.
    if (bar == &horizontalScrollBar)
        viewStartBeat = newRangeStart;
    else
        topPitch = 127.0 - newRangeStart;

    clampView();
    repaint();
}

void PianoRollComponent::zoomHorizontally (double factor, int anchorX)
{
    // The result is stored as returned, with no clampView call after it, so the free function is
    // the one that has to keep the view within limits.
    setView (pianoroll::zoomHorizontally (getView(), windowLength(), factor, anchorX));
    updateScrollBars();
    repaint();
}

void PianoRollComponent::zoomVertically (double factor, int anchorY)
{
    setView (pianoroll::zoomVertically (getView(), windowLength(), factor, anchorY));
    updateScrollBars();
    repaint();
}

void PianoRollComponent::zoomToFit()
{
    setView (pianoroll::zoomToFit (getView(), clip));
    updateScrollBars();
    repaint();
}

//==============================================================================
double PianoRollComponent::gridStepBeats() const
{
    return pianoroll::gridStepBeats (gridCombo.getSelectedId());
}

double PianoRollComponent::snapBeat (double beat, juce::ModifierKeys modifiers) const
{
    // Alt turns snapping off, and so does Super where the window manager takes Alt-drags.
    return isSnapOverrideHeld (modifiers) ? beat : snapToGrid (beat, gridStepBeats());
}

void PianoRollComponent::quantizeToGrid()
{
    const auto division = gridCombo.getSelectedId();
    // Tested before onBeginEdit, so a click that would move no note does not open an edit.
    if (! quantizeWouldMove (clip, division))
        return;

    if (onBeginEdit)
        onBeginEdit();
    // The local notes are not touched here; the timer picks up the quantized ones at its next
    // refresh.
    if (quantize)
        quantize (division);
    repaint();
}

void PianoRollComponent::seekToX (int x)
{
    if (! seekToBeat)
        return;

    // The beat counts from the clip's start and is held within its window. The inner maximum keeps
    // the upper limit from falling below 0.
    const auto beat = juce::jlimit (0.0, juce::jmax (windowLength(), 0.0), xToBeat (getView(), x));
    // The host counts from the start of the arrangement: beat 2.5 in a clip that starts at 8 seeks
    // to 10.5. Storing it here moves the drawn playhead without waiting for the timer.
    playheadBeat = clip.startBeats + beat;
    seekToBeat (playheadBeat);
    repaint();
}

void PianoRollComponent::updateSeekGridButtonText()
{
    seekGridToggle.setButtonText (seekGridToggle.getToggleState() ? translateInterfaceText ("Seek grille : ON")
                                                                  : translateInterfaceText ("Seek grille : OFF"));
}

void PianoRollComponent::commitPendingEdit()
{
    if (! pendingCommit)
        return;

    // Cleared before the callback, so a second call made from inside it reports nothing twice.
    pendingCommit = false;
    if (onEditCommitted)
        onEditCommitted();
}

//==============================================================================
void PianoRollComponent::showVelocityOnSlider (int velocity)
{
    {
        // The flag makes sliderValueChanged return early; otherwise showing one note's velocity
        // would write it to all selected notes.
        const juce::ScopedValueSetter<bool> guard (updatingSlider, true);
        velocitySlider.setValue (velocity, juce::dontSendNotification);
    }
    velocitySlider.setEnabled (true);
}

void PianoRollComponent::updateVelocitySlider()
{
    if (selectedNoteIds.isEmpty())
    {
        velocitySlider.setEnabled (false);
        return;
    }

    // The primary note decides what is shown, with the first selected note as a fallback. If
    // neither is in the clip, the slider stays as it was.
    const auto* note = findNote (primaryNoteId);
    if (note == nullptr)
        note = findNote (selectedNoteIds[0]);

    if (note != nullptr)
        showVelocityOnSlider (note->velocity);
}

void PianoRollComponent::sliderValueChanged()
{
    if (updatingSlider || selectedNoteIds.isEmpty() || ! setNoteVelocity)
    {
        repaint();
        return;
    }

    const bool dragging = sliderDragDepth > 0;
    // A drag from 100 to 90 passes many values but calls onBeginEdit once, at the first. A change
    // outside a drag is an edit of its own, begun and committed in this call.
    if (! dragging || ! sliderEditBegun)
    {
        if (dragging)
            sliderEditBegun = true;
        if (onBeginEdit)
            onBeginEdit();
    }

    const auto velocity = juce::roundToInt (velocitySlider.getValue());
    // Loops over a copy of the ids, so a callback that alters the selection cannot disturb the
    // loop. All selected notes get the same velocity, not an offset from their own.
    for (const auto& id : juce::StringArray (selectedNoteIds))
    {
        setNoteVelocity (id, velocity);
        // The local note is updated too, because the timer does not refresh the clip during a drag
        // and the drawing would lag behind.
        if (auto* note = findNote (id))
            note->velocity = velocity;
    }

    pendingCommit = true;
    if (! dragging)
        commitPendingEdit();

    repaint();
}

//==============================================================================
void PianoRollComponent::playAuditionNote (int noteNumber, bool timed)
{
    const auto pitch = juce::jlimit (0, 127, noteNumber);

    // The previous note is released first, even at the same pitch, so the editor has one audition
    // note sounding at a time.
    if (auditionNoteNumber >= 0 && auditionNote)
        auditionNote (auditionNoteNumber, false);
    if (auditionNote)
        auditionNote (pitch, true);

    auditionNoteNumber = pitch;
    auditionHeld = ! timed;
    // A timed note gets a deadline 180 ms ahead. Zero means no deadline: the note is held until
    // stopAuditionNote or the next note.
    auditionOffTimeMs = timed ? juce::Time::getMillisecondCounterHiRes() + 180.0 : 0.0;
    pace.wake(); // the timer ends a timed note
}

void PianoRollComponent::stopAuditionNote()
{
    if (auditionNoteNumber >= 0 && auditionNote)
        auditionNote (auditionNoteNumber, false);

    auditionNoteNumber = -1;
    auditionHeld = false;
    auditionOffTimeMs = 0.0;
}

//==============================================================================
void PianoRollComponent::timerCallback()
{
    // Comes before the clip refresh, which can return early, so a timed note still ends when the
    // clip has gone.
    if (auditionOffTimeMs > 0.0 && auditionOffTimeMs <= juce::Time::getMillisecondCounterHiRes())
        stopAuditionNote();

    const bool gesture = dragMode != DragMode::none || velocityStrokeActive || sliderDragDepth != 0;
    bool changed = false;
    if (getClip && ! gesture)
    {
        auto fresh = getClip();

        if (! fresh.has_value())
        {
            if (! closeRequested)
            {
                closeRequested = true;
                setEnabled (false);
                // The close runs after this callback has returned, since it may destroy the
                // component whose timer is running. The lambda holds a copy of closeEditor and not
                // this, and closeRequested lets it be posted only once.
                juce::MessageManager::callAsync ([close = closeEditor] {
                    if (close)
                        close();
                });
            }
            return;
        }

        // The comparison needs the old clip, so it has to come before the move.
        changed = ! sameNotesAndWindow (clip, *fresh);
        clip = std::move (*fresh);

        if (! selectedNoteIds.isEmpty() || primaryNoteId.isNotEmpty())
        {
            const auto present = noteIdSet (clip);
            // Going backwards keeps the indices still to be visited valid when an id is removed.
            for (int i = selectedNoteIds.size(); --i >= 0;)
                if (! present.contains (selectedNoteIds[i]))
                    selectedNoteIds.remove (i);

            // A primary note that has vanished is replaced by the last one still selected, or by
            // none.
            if (primaryNoteId.isNotEmpty() && ! present.contains (primaryNoteId))
                primaryNoteId = selectedNoteIds.isEmpty() ? juce::String() : selectedNoteIds[selectedNoteIds.size() - 1];
        }

        // Runs on each refresh, so the slider follows a velocity changed elsewhere and is disabled
        // once the selection is empty.
        updateVelocitySlider();

        if (changed)
        {
            // The new window may be shorter than the old one, so the view is clamped before the
            // bars are set from it.
            clampView();
            updateScrollBars();
            repaint();
        }
    }

    // Only the playhead's old and new columns, and nothing while it stays on its pixel.
    bool playheadMoved = false;
    if (getPlayheadBeat)
    {
        // Taken before playheadBeat changes, as this is the column that still has to be erased.
        const auto before = playheadColumn();
        const auto beat = getPlayheadBeat();
        playheadMoved = beat != playheadBeat;
        playheadBeat = beat;

        if (const auto after = playheadColumn(); after != before)
        {
            repaint (before);
            repaint (after);
        }
    }

    // A playhead move smaller than a pixel counts as activity too, although it repaints nothing.
    pace.settle (auditionOffTimeMs > 0.0 || gesture || changed || playheadMoved);
}

juce::Rectangle<int> PianoRollComponent::playheadColumn() const
{
    const auto view = getView();
    const auto d = playheadBeat - clip.startBeats;
    // The tolerance of 1.0e-6 accepts a playhead that rounding puts just outside the window; the
    // beat is then limited to the window before conversion.
    if (! std::isfinite (d) || d < -1.0e-6 || d > windowLength() + 1.0e-6)
        return {};

    const auto x = beatToX (view, juce::jlimit (0.0, juce::jmax (windowLength(), 0.0), d));
    // A playhead scrolled out of the grid gives an empty rectangle, so moving in or out of sight
    // still differs from the column before.
    if (x < keyboardWidth || x > gridRight (view))
        return {};

    // The line and the head's triangle, 5 px either side of it, with a pixel for its edges.
    const auto top = juce::jmin (gridTop, getHeight() - velocityLaneFromBottom);
    const auto bottom = juce::jmax (gridBottom (view), getHeight() - 64);
    return { x - 6, top, 13, bottom - top };
}

//==============================================================================
const pedagogical::MidiNote* PianoRollComponent::findNote (const juce::String& noteId) const
{
    // An empty id never matches, even a note without one. The pointer returned leads into
    // clip.notes and is valid only until the notes change or the timer replaces the clip.
    if (noteId.isEmpty())
        return nullptr;

    for (const auto& note : clip.notes)
        if (note.id == noteId)
            return &note;

    return nullptr;
}

pedagogical::MidiNote* PianoRollComponent::findNote (const juce::String& noteId)
{
    // Casting const away is allowed because this overload runs on a non-const component, whose
    // notes are not const either.
    return const_cast<pedagogical::MidiNote*> (std::as_const (*this).findNote (noteId));
}

} // namespace zendrel
