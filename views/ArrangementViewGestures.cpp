/*
 * Turns mouse presses, drags, double-clicks and keys on the arrangement into edits of the project.
 * A press hit-tests the point, stores the values found there and sets dragMode; each drag step
 * picks its handler from that mode and works from the stored press values. The model is read here,
 * while changes go out through the on... hooks. Audio moves, audio trims, handles and track values
 * are sent live during the drag, whereas MIDI moves and trims stay a preview until release commits
 * them. gestureStarted links the steps of one drag, so its start is announced before its first
 * change.
 */
#include "views/ArrangementView.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
// Shared tolerance for seconds, beats, decibels and pan. A smaller difference counts as no change,
// and two clips that merely touch do not count as overlapping.
constexpr double epsilon = 0.000001;

// Keeps the instrument chooser and the level and pan changes away from such tracks; mute and solo
// do not ask it.
bool isExternal (const pedagogical::InstrumentTrack& track)
{
    return track.instrument == pedagogical::externalInstrumentType;
}

// Linear search over all tracks. The result and the owner point into the model, so they hold only
// until its tracks or clips change.
const pedagogical::AudioClip* findAudioClipById (const pedagogical::ProjectModel& model, const juce::String& clipId,
                                                 const pedagogical::AudioTrack** owner = nullptr)
{
    for (const auto& track : model.tracks)
        for (const auto& clip : track.clips)
            if (clip.id == clipId)
            {
                // Written on a hit only, so a caller that reads it after a miss gets whatever it
                // put there itself.
                if (owner != nullptr)
                    *owner = &track;
                return &clip;
            }

    return nullptr;
}

bool isLeftPress (const juce::MouseEvent& e)
{
    // Any button but the right one counts as left, the middle button included.
    return ! e.mods.isRightButtonDown();
}
} // namespace

//==============================================================================
// Press state

void ArrangementView::resetPressState()
{
    // Stops a new press from inheriting anything of the last drag. Values such as dragFadeIn or
    // trimMinStart are not reset, because the press handler that sets the matching mode fills them
    // first.
    dragMode = DragMode::none;
    gestureStarted = false;
    headerDragTrackId.clear();
    midiTrimClipId.clear();
    midiTrimActive = false;
    midiMoveActive = midiMoveValid = midiMoveChanged = false;
    midiMoveClipId.clear();
    midiMoveSourceTrackId.clear();
    midiMoveTargetTrackId.clear();
    midiMoveStatus.clear();
    midiMoveSourceRow = midiMoveTargetRow = -1;
    // The group taken at the last press must go too: two or more ids here would send a later drag
    // down the grouped path.
    dragClipIds.clear();
    dragClipId.clear();
    // groupAppliedDelta has to start at zero, since grouped drags send only the difference between
    // the wanted delta and this one.
    groupAudioStart = groupMidiStartBeats = groupAppliedDelta = 0.0;
}

// Used by the drag steps that act on one clip, handle or track. Grouped drags do not call it: they
// pass the "first step" flag to their hook instead.
void ArrangementView::callGestureStartOnce()
{
    if (gestureStarted)
        return;

    // Set before the hook runs, so a hook that leads back here cannot announce the gesture twice.
    // It is set without a hook as well, because the drag steps read it to decide whether a return
    // to the press value must be sent.
    gestureStarted = true;

    if (onGestureStart)
        onGestureStart();
}

bool ArrangementView::audioInputAvailable (const pedagogical::AudioTrack& track) const
{
    // Without a hook each track counts as available; an installed hook can only narrow that.
    return ! isAudioInputAvailable || isAudioInputAvailable (track);
}

bool ArrangementView::midiInputAvailable (const pedagogical::InstrumentTrack& track) const
{
    // Same rule as for audio inputs: a missing hook means yes.
    return ! isMidiInputAvailable || isMidiInputAvailable (track);
}

//==============================================================================
// Press

void ArrangementView::mouseDown (const juce::MouseEvent& e)
{
    // The order of the tests below is their priority: scroll strips, edit lock, header column,
    // ruler, MIDI rows, clip menu, selection clicks, handles, clip body and last the empty
    // timeline. Moving one changes which target wins where they overlap.
    const auto p = e.getPosition();

    // Returns before any state is reset, so a press on the strips leaves the selection and the
    // drag state as they were.
    if (p.y >= getHeight() - arrangement::scrollStrip || p.x >= getWidth() - arrangement::scrollStrip)
        return;

    // The shortcuts in keyPressed need the focus, and JUCE expects a component to be showing
    // before it asks for it.
    if (isShowing())
        grabKeyboardFocus();

    resetPressState();

    // Comes after the reset, so a locked press also starts with no drag mode unless pressLocked
    // sets one.
    if (! editingEnabled)
    {
        pressLocked (e);
        return;
    }

    // The column includes pixel headerWidth - 1; the tests further down use the same limit, so a
    // point belongs either to the header or to the timeline.
    const bool inHeaderColumn = p.x <= arrangement::headerWidth - 1 && p.y >= arrangement::rulerHeight;
    // Whole rows below the ruler plus the scroll position. With firstVisibleRow at 3, any point in
    // the topmost drawn row gives 3. The ruler gives -1, and a point below the last track gives a
    // row past rowCount(), which later code has to check.
    const auto row = p.y >= arrangement::rulerHeight
                         ? (p.y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow
                         : -1;

    if (inHeaderColumn && isLeftPress (e))
    {
        // If no menu can be opened, the press goes on and ends as a plain track selection, since
        // handleTrackHeaderPress refuses the menu button.
        if (rectangleContains (getTrackHeaderLayout (row).menuButton, p) && requestTrackMenu (row))
            return;

        // False means no control took the press; it then falls through to the track selection and
        // the clearing of the clip selection below.
        if (handleTrackHeaderPress (row, e))
        {
            repaint();
            return;
        }
    }
    else if (inHeaderColumn)
    {
        // A right press opens the menu anywhere in the header and leaves the track selection as it
        // is.
        requestTrackMenu (row);
        return;
    }

    // The unrounded position from which drags measure their offset. Presses on header controls
    // have returned by now, so handleTrackHeaderPress sets its own.
    dragStartPosition = e.position;
    // Both must be cleared before a clip drag: mouseUp reads them to decide whether a refusal has
    // to be reported.
    audioMoveTargetShown = false;
    audioDragStatus.clear();

    if (p.y < arrangement::rulerHeight)
    {
        pressRuler (e);
        return;
    }

    // A press in the timeline selects the track only if it is not selected yet, so a selection of
    // several tracks survives work on their clips. In the header the click follows the modifiers
    // instead.
    if (const auto trackId = getTrackIdForRow (row); trackId.isNotEmpty())
    {
        if (p.x <= arrangement::headerWidth - 1)
            handleTrackSelectionClick (trackId, e.mods);
        else if (! selectedTrackIds.contains (trackId))
        {
            selectTrack (trackId);
            reportTrackSelection (trackId);
        }
    }

    // The name and the free part of the header end here with dragMode still none, so moving the
    // mouse afterwards does nothing.
    if (p.x <= arrangement::headerWidth - 1)
    {
        selectedClipId.clear();
        selectedClipIds.clear();
        clipAnchorId.clear();
        junctionLeftClipId.clear();
        junctionRightClipId.clear();
        repaint();
        return;
    }

    // Audio tracks take the first rows and instrument tracks follow, so row - audioRows is the
    // index of the instrument track.
    const auto audioRows = (int) model.tracks.size();

    // False means a left press, or one without a menu to show, on an empty spot of the row, which
    // is then handled as empty timeline.
    if (row >= audioRows && row < rowCount() && pressMidiRow (e, row))
        return;

    const auto clipHit = findAudioClipAt (p);

    if (clipHit.clip != nullptr && ! isLeftPress (e))
    {
        // Copied, because the calls that follow may change the model that clipHit points into.
        const auto clipId = clipHit.clip->id;
        focusClipForDrag (clipId);
        clearJunctionAndRange();
        repaint();

        if (onAudioClipMenu)
            onAudioClipMenu (clipId, this);
        return;
    }

    // Tested before the handles, so a Ctrl or Shift press on a clip edits the selection and cannot
    // begin a fade, gain or move drag.
    if (clipHit.clip != nullptr && (e.mods.isCommandDown() || e.mods.isShiftDown()))
    {
        handleClipSelectionClick (clipHit.clip->id, e.mods);
        clearJunctionAndRange();
        repaint();
        return;
    }

    // Handles lie on top of clips. If the clip body came first, it would swallow their presses.
    if (pressHandles (e))
        return;

    if (clipHit.clip != nullptr)
    {
        pressAudioClipBody (e, clipHit);
        return;
    }

    // The empty timeline.
    if (! e.mods.isCommandDown())
    {
        selectedClipId.clear();
        selectedClipIds.clear();
        clipAnchorId.clear();
        junctionLeftClipId.clear();
        junctionRightClipId.clear();
    }

    // A right press on empty space clears the selection but starts no range and moves no playhead.
    if (isLeftPress (e))
    {
        const auto t = snapTime (timeAtX (p.x), e.mods);
        // The range begins with zero length at the snapped point; mouseDrag then widens it to
        // either side of the anchor.
        rangeAnchorSeconds = rangeStartSeconds = rangeEndSeconds = t;
        dragMode = DragMode::timeRange;
        seekAtX (p.x, e.mods);
    }

    repaint();
}

// Replaces the rest of mouseDown while editing is locked: some header controls still react, and
// the other targets report the lock or just select the track.
void ArrangementView::pressLocked (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (isLeftPress (e) && p.x <= arrangement::headerWidth - 1 && p.y >= arrangement::rulerHeight)
    {
        const auto row = findTrackRowAt (p);
        const auto part = row >= 0 ? hitTestTrackHeader (row, p) : HeaderPart::none;

        switch (part)
        {
            case HeaderPart::mute:
            case HeaderPart::solo:
            case HeaderPart::recordArm:
            case HeaderPart::inputMonitor:
            case HeaderPart::instrumentChooser:
            case HeaderPart::level:
            case HeaderPart::pan:
                // These keep working during a take; the operations behind them decide.
                handleTrackHeaderPress (row, e);
                // The return value of the press is ignored, since here the press ends in either
                // case. For level and pan the press has set dragMode, so the drag works during the
                // lock too.
                repaint();
                return;

            case HeaderPart::none:
            case HeaderPart::name:
            case HeaderPart::menuButton:
            case HeaderPart::midiOutput:
                break;
        }

        // A locked press on the header can still select its track; only the menu button and the
        // MIDI output also report the lock.
        selectTrackRow (row, true, nullptr);

        if ((part == HeaderPart::menuButton || part == HeaderPart::midiOutput) && onEditLocked)
            onEditLocked();
        return;
    }

    // Reached by presses on the ruler and the timeline, and by right presses in the header.
    if (onEditLocked)
        onEditLocked();
}

// Returns false without a hook or a track in that row, so the caller can treat the press as an
// ordinary click.
bool ArrangementView::requestTrackMenu (int row)
{
    const auto trackId = getTrackIdForRow (row);

    if (! onTrackMenu || trackId.isEmpty())
        return false;

    onTrackMenu (trackId, this);
    return true;
}

// Returns true when a header control has used the press. False leaves it to the caller, which then
// selects the track. Mute, solo, arm and monitor act at once, while level and pan just store their
// start values for dragHeaderValue.
bool ArrangementView::handleTrackHeaderPress (int row, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto layout = getTrackHeaderLayout (row);
    const auto part = hitTestHeaderLayout (layout, p);

    if (part == HeaderPart::none || part == HeaderPart::name || part == HeaderPart::menuButton)
        return false;

    const auto trackId = getTrackIdForRow (row);
    // The selection changes before the control acts, so the track that is pressed also becomes
    // part of the selection handling.
    handleTrackSelectionClick (trackId, e.mods);

    // A Ctrl-click on a control only changes the track selection.
    if (e.mods.isCommandDown())
        return true;

    // Looked up after the selection hook, which may have run anything.
    const auto* audioTrack = model.findAudioTrack (trackId);
    const auto* instrumentTrack = audioTrack == nullptr ? model.findInstrumentTrack (trackId) : nullptr;

    // Past this check exactly one of the two pointers is set. The conditional expressions below
    // test only audioTrack and rely on that.
    if (audioTrack == nullptr && instrumentTrack == nullptr)
        return false;

    // Later presses of a multiple click carry a higher count. Mute, solo, arm and monitor ignore
    // them, so a double-click toggles once and not twice.
    const auto clicks = e.getNumberOfClicks();

    switch (part)
    {
        case HeaderPart::midiOutput:
            if (clicks == 1 && onEditMidiOutput)
                onEditMidiOutput (trackId);
            break;

        case HeaderPart::instrumentChooser:
            if (clicks == 1 && instrumentTrack != nullptr && ! isExternal (*instrumentTrack))
            {
                // The last 17 pixels of the chooser open the instrument and the rest picks one.
                // With a right edge at 200 the border is 183: a press at 182 chooses, one at 183
                // opens.
                const auto openZoneStart = layout.instrumentChooser.getRight() - 17;

                if (p.x < openZoneStart)
                {
                    if (onChooseInstrument)
                        onChooseInstrument (trackId);
                }
                else if (onOpenInstrument)
                {
                    onOpenInstrument (trackId);
                }
            }
            break;

        case HeaderPart::mute:
        case HeaderPart::solo:
            if (clicks < 2)
            {
                const bool mute = part == HeaderPart::mute;
                // Copied before onGestureStart runs, because that hook may change the model and
                // with it the track these pointers lead to.
                const auto volume = audioTrack != nullptr ? audioTrack->volumeDb : instrumentTrack->volumeDb;
                const auto pan = audioTrack != nullptr ? audioTrack->pan : instrumentTrack->pan;
                const auto muted = audioTrack != nullptr ? audioTrack->muted : instrumentTrack->muted;
                const auto solo = audioTrack != nullptr ? audioTrack->solo : instrumentTrack->solo;
                const bool audio = audioTrack != nullptr;

                // Called directly, not through callGestureStartOnce: the toggle is complete with
                // this press, and gestureStarted must stay false as no drag follows.
                if (onGestureStart)
                    onGestureStart();

                // The hook takes the whole mix, so the values that do not change are passed along.
                // A track that is soloed and not muted gives muted true and solo true after a
                // press on mute.
                auto& hook = audio ? onAudioTrackMixChanged : onInstrumentTrackMixChanged;
                if (hook)
                    hook (trackId, volume, pan, mute ? ! muted : muted, mute ? solo : ! solo);
            }
            break;

        case HeaderPart::recordArm:
            if (clicks < 2 && onRecordArmChanged)
                onRecordArmChanged (trackId, ! (audioTrack != nullptr ? audioTrack->recordArmed : instrumentTrack->recordArmed));
            break;

        case HeaderPart::inputMonitor:
            if (clicks < 2 && onInputMonitoringChanged)
                onInputMonitoringChanged (trackId, ! (audioTrack != nullptr ? audioTrack->inputMonitoring
                                                                            : instrumentTrack->inputMonitoring));
            break;

        case HeaderPart::level:
        case HeaderPart::pan:
            // Both values are stored whichever one is dragged, since the mix hook receives both.
            // Nothing is sent until the mouse moves far enough to change one.
            dragTrackVolumeDb = audioTrack != nullptr ? audioTrack->volumeDb : instrumentTrack->volumeDb;
            dragTrackPan = audioTrack != nullptr ? audioTrack->pan : instrumentTrack->pan;
            headerDragTrackId = trackId;
            dragStartPosition = e.position;
            gestureStarted = false;
            dragMode = part == HeaderPart::level ? DragMode::trackLevel : DragMode::trackPan;
            break;

        case HeaderPart::none:
        case HeaderPart::name:
        case HeaderPart::menuButton:
            break;
    }

    // Also returned when the click count or a missing hook made the control do nothing: the press
    // still belongs to it.
    return true;
}

void ArrangementView::pressRuler (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // Markers come before the range, so a press on one leaves dragMode at none.
    if (const auto* marker = findMarkerAt (p))
    {
        // Copied before a hook runs, as the marker pointer leads into data the hook may change.
        const auto markerId = marker->id;
        const auto time = marker->timeSeconds;

        // Markers are not dragged: a press moves the playhead or opens the marker's menu.
        if (! isLeftPress (e) && onMarkerMenu)
            onMarkerMenu (markerId, this);
        else if (onSeek)
            onSeek (time);
        return;
    }

    // The press sets the anchor and the playhead to the same snapped time. A press without
    // movement leaves a range of zero length there.
    const auto t = snapTime (timeAtX (p.x), e.mods);
    rangeAnchorSeconds = rangeStartSeconds = rangeEndSeconds = t;
    dragMode = DragMode::timeRange;

    if (onSeek)
        onSeek (t);

    repaint();
}

// Returns true when the press is used up: a menu was opened, the selection was edited or a MIDI
// drag was prepared. The drag itself only changes the preview; mouseUp sends it.
bool ArrangementView::pressMidiRow (const juce::MouseEvent& e, int row)
{
    const auto p = e.getPosition();
    const auto hit = findMidiClipAt (p);
    // With 3 audio tracks, row 4 is instrument track 1.
    const auto trackIndex = row - (int) model.tracks.size();

    if (hit.clip == nullptr)
    {
        if (! isLeftPress (e) && onCreateMidiClip && trackIndex >= 0 && trackIndex < (int) model.instrumentTracks.size())
        {
            showCreateMidiClipMenu (e, model.instrumentTracks[(size_t) trackIndex].id);
            return true;
        }

        return false;
    }

    const auto clipId = hit.clip->id;

    if (! isLeftPress (e))
    {
        focusClipForDrag (clipId);
        clearJunctionAndRange();
        repaint();

        if (onMidiClipMenu)
            onMidiClipMenu (clipId, this);
        return true;
    }

    // True means a modifier turned the press into a selection change. No drag may start then, as
    // the pressed clip may no longer be in the selection.
    if (handleClipSelectionClick (clipId, e.mods))
    {
        clearJunctionAndRange();
        repaint();
        return true;
    }

    const auto& clip = *hit.clip;
    const auto& track = model.instrumentTracks[(size_t) (hit.row - (int) model.tracks.size())];

    clearJunctionAndRange();
    // The group is fixed at the press, after the click above has settled the selection.
    // dragMidiMove and mouseUp use this copy, not the current selection.
    dragClipIds = selectedClipIds;
    dragClipId = clipId;
    groupMidiStartBeats = clip.startBeats;

    if (const auto zone = getClipEdgeZone (hit, p); zone != ClipEdgeZone::none)
    {
        // The trim may run from beat 0 to no limit until the neighbours narrow it. For a clip over
        // beats 4 to 8, with others over 0 to 2 and 10 to 12, the start stops at 2 and the end at
        // 10.
        midiTrimMinStart = 0.0;
        midiTrimMaxEnd = arrangement::unlimited;

        for (const auto& other : track.clips)
        {
            if (&other == &clip)
                continue;

            // The tolerance lets a clip that ends exactly where this one starts count as a
            // neighbour even after rounding.
            if (other.startBeats + other.lengthBeats <= clip.startBeats + epsilon)
                midiTrimMinStart = juce::jmax (midiTrimMinStart, other.startBeats + other.lengthBeats);

            if (other.startBeats >= clip.startBeats + clip.lengthBeats - epsilon)
                midiTrimMaxEnd = juce::jmin (midiTrimMaxEnd, other.startBeats);
        }

        midiTrimClipId = clipId;
        // Start values and preview begin equal, so a press without movement shows no change to
        // mouseUp and sends nothing.
        midiTrimStartBeats = midiTrimPreviewStart = clip.startBeats;
        midiTrimLengthBeats = midiTrimPreviewLength = clip.lengthBeats;
        midiTrimActive = true;
        dragMode = zone == ClipEdgeZone::left ? DragMode::midiTrimStart : DragMode::midiTrimEnd;
    }
    else
    {
        midiMoveClipId = clipId;
        // The clip starts out as its own target. midiMoveActive stays false until the first drag
        // step, which is how mouseUp tells a click from a move.
        midiMoveSourceTrackId = midiMoveTargetTrackId = track.id;
        midiMoveSourceRow = midiMoveTargetRow = hit.row;
        midiMoveStartBeats = midiMovePreviewStart = clip.startBeats;
        midiMoveLengthBeats = clip.lengthBeats;
        midiMoveValid = true;
        dragMode = DragMode::midiMove;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    seekAtX (p.x, e.mods);
    repaint();
    return true;
}

// The menu is asynchronous: this method returns at once and the clip is created later, when the
// user has chosen.
void ArrangementView::showCreateMidiClipMenu (const juce::MouseEvent& e, const String& trackId)
{
    // Worked out before the menu opens, so the clip starts where the press was, not where the
    // mouse ends up. snapTime gives seconds and the hook takes beats: at half a second per beat,
    // 3.0 seconds is beat 6.
    const auto startBeats = snapTime (timeAtX (e.getPosition().x), e.mods) / secondsPerBeat (model);

    juce::PopupMenu menu;
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Créer un clip MIDI ici")));
    // The callback may run after the view is gone; the SafePointer is null by then. The track id
    // is captured by copy, so it outlives the caller's reference.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [safeThis = juce::Component::SafePointer<ArrangementView> (this), trackId, startBeats] (int result) {
                            // A menu closed without a choice gives 0, so it creates nothing.
                            if (result == 1 && safeThis != nullptr && safeThis->onCreateMidiClip)
                                safeThis->onCreateMidiClip (trackId, startBeats);
                        });
}

// Tries the crossfade handles, then fades, the gain line and junctions, and the first hit wins.
// True means the press is used up; false lets mouseDown go on to the clip body.
bool ArrangementView::pressHandles (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (const auto handle = findCrossfadeHandleAt (p); handle.crossfade != nullptr)
    {
        const auto left = handle.crossfade->leftClipId;
        const auto right = handle.crossfade->rightClipId;
        junctionLeftClipId = left;
        junctionRightClipId = right;
        // The right clip becomes the selected one. mouseDrag skips handle drags while
        // selectedClipId is empty, so without this the crossfade could not be dragged.
        selectedClipId = right;
        selectedClipIds = StringArray (right);
        clipAnchorId = right;
        dragCrossfadeDuration = handle.crossfade->durationSeconds;
        // Taken once at the press; dragHandle clamps each step to it.
        dragCrossfadeMax = model.getMaxCrossfadeDuration (left, right);
        // Moving the left handle to the left lengthens the crossfade, so its offset has to change
        // sign.
        crossfadeDragSign = handle.leftHandle ? -1.0 : 1.0;
        dragMode = DragMode::crossfade;
        repaint();
        return true;
    }

    if (const auto fade = findFadeHandleAt (p); fade.clip != nullptr)
    {
        // The whole clip is copied, because the selection click below may change what the pointer
        // leads to.
        const auto clip = *fade.clip;

        // A Ctrl or Shift click only changes the selection: a drag would act on another clip.
        if (handleClipSelectionClick (clip.id, e.mods))
        {
            junctionLeftClipId.clear();
            junctionRightClipId.clear();
            return true;
        }

        junctionLeftClipId.clear();
        junctionRightClipId.clear();
        dragFadeIn = clip.fadeInSeconds;
        dragFadeOut = clip.fadeOutSeconds;
        dragClipDuration = clip.durationSeconds;

        const auto fadeInX = xOf (clip.startSeconds + clip.fadeInSeconds);
        // A press within the handle width of the fade-in end takes the fade-in, anything else the
        // fade-out. Where both handles meet, the fade-in wins.
        dragMode = std::abs (p.x - fadeInX) <= arrangement::edgeHandlePixels ? DragMode::fadeIn : DragMode::fadeOut;
        seekAtX (p.x, e.mods);
        repaint();
        return true;
    }

    if (const auto gain = findGainLineAt (p); gain.clip != nullptr)
    {
        // Both values are read before the selection click, as the hit is not used after it.
        const auto clipId = gain.clip->id;
        const auto gainDb = gain.clip->gainDb;

        if (handleClipSelectionClick (clipId, e.mods))
        {
            junctionLeftClipId.clear();
            junctionRightClipId.clear();
            return true;
        }

        junctionLeftClipId.clear();
        junctionRightClipId.clear();
        // Unlike the fade and junction presses, this one does not move the playhead.
        dragGainDb = gainDb;
        dragMode = DragMode::clipGain;
        repaint();
        return true;
    }

    if (const auto junction = findClipJunctionAt (p); junction.left != nullptr)
    {
        const auto left = *junction.left;
        const auto right = *junction.right;
        junctionLeftClipId = left.id;
        junctionRightClipId = right.id;
        selectedClipId = right.id;
        selectedClipIds = StringArray (right.id);
        clipAnchorId = right.id;
        junctionStartTime = right.startSeconds;
        // Earliest junction: the right clip can grow only into source audio before its offset, and
        // the left clip keeps at least 0.05 seconds. With the right clip at 10 and offset 2, and
        // the left clip starting at 9, the limits are 8 and 9.05, so 9.05 applies.
        junctionMinTime = juce::jmax (right.startSeconds - right.sourceOffsetSeconds, left.startSeconds + 0.05);
        // Latest junction: the left clip can grow by the source left after its end, and the right
        // clip keeps 0.05 seconds. A source of 12 with offset 1 and length 8 leaves 3. For a right
        // clip at 10 lasting 2, the limits are 13 and 11.95, so 11.95 applies.
        junctionMaxTime = juce::jmin (right.startSeconds + (left.sourceDurationSeconds - left.sourceOffsetSeconds - left.durationSeconds),
                                      right.startSeconds + right.durationSeconds - 0.05);
        dragMode = DragMode::junctionMove;
        seekAtX (p.x, e.mods);
        repaint();
        return true;
    }

    return false;
}

// Prepares a move or a trim of the pressed clip, depending on how near the press is to an edge.
// The limits are worked out once here and hold for the whole drag.
void ArrangementView::pressAudioClipBody (const juce::MouseEvent& e, const AudioClipHit& hit)
{
    const auto p = e.getPosition();
    const auto clip = *hit.clip;
    const auto& track = model.tracks[(size_t) hit.trackIndex];

    handleClipSelectionClick (clip.id, e.mods);
    // Taken after the selection click, so a press on an unselected clip drags what that click left
    // selected.
    dragClipIds = selectedClipIds;
    dragClipId = clip.id;
    groupAudioStart = clip.startSeconds;
    junctionLeftClipId.clear();
    junctionRightClipId.clear();
    // These stay as they were at the press. Each drag step adds the full mouse offset to them, so
    // rounding and snapping do not build up from step to step.
    dragClipStart = clip.startSeconds;
    dragClipDuration = clip.durationSeconds;
    dragClipSourceOffset = clip.sourceOffsetSeconds;
    dragClipSourceDuration = clip.sourceDurationSeconds;
    dragClipTrackIndex = hit.trackIndex;
    dragClipChannels = track.channels;

    moveMinStart = 0.0;
    moveMaxStart = arrangement::unlimited;
    // A trim cannot go past the ends of the source. A clip at 10 with offset 3 on a source of 20
    // seconds could reach from 7 to 27.
    trimMinStart = clip.startSeconds - clip.sourceOffsetSeconds;
    trimMaxEnd = clip.startSeconds - clip.sourceOffsetSeconds + clip.sourceDurationSeconds;

    for (const auto& other : track.clips)
    {
        if (&other == hit.clip)
            continue;

        // Clips that end before this one raise the lower limits, and the nearest one decides.
        if (other.startSeconds + other.durationSeconds <= dragClipStart)
        {
            moveMinStart = juce::jmax (moveMinStart, other.startSeconds + other.durationSeconds);
            trimMinStart = juce::jmax (trimMinStart, other.startSeconds + other.durationSeconds);
        }

        if (other.startSeconds >= dragClipStart + dragClipDuration)
        {
            // The limit is for the start, so the clip's own length is taken off: with the next
            // clip at 20 and a length of 4, the start stops at 16.
            moveMaxStart = juce::jmin (moveMaxStart, other.startSeconds - dragClipDuration);
            trimMaxEnd = juce::jmin (trimMaxEnd, other.startSeconds);
        }
    }

    // The left edge is tested first, so on a clip narrower than both edge zones the start is
    // trimmed.
    if (p.x <= hit.bounds.getX() + arrangement::edgeHandlePixels)
        dragMode = DragMode::audioTrimStart;
    else if (p.x >= hit.bounds.getRight() - arrangement::edgeHandlePixels)
        dragMode = DragMode::audioTrimEnd;
    else
        dragMode = DragMode::audioMove;

    seekAtX (p.x, e.mods);
    repaint();
}

//==============================================================================
// Drag

void ArrangementView::mouseDrag (const juce::MouseEvent& e)
{
    switch (dragMode)
    {
        case DragMode::none:
            return;

        // The selection can be emptied while the button is down, for example by a hook; the audio
        // drags then stop, as they act on selectedClipId.
        case DragMode::audioMove:
            if (selectedClipId.isNotEmpty())
                dragAudioMove (e);
            return;

        case DragMode::audioTrimStart:
        case DragMode::audioTrimEnd:
            if (selectedClipId.isNotEmpty())
                dragAudioTrim (e);
            return;

        case DragMode::junctionMove:
        case DragMode::fadeIn:
        case DragMode::fadeOut:
        case DragMode::crossfade:
        case DragMode::clipGain:
            if (selectedClipId.isNotEmpty())
                dragHandle (e);
            return;

        case DragMode::midiMove:
            dragMidiMove (e);
            return;

        case DragMode::midiTrimStart:
        case DragMode::midiTrimEnd:
            dragMidiTrim (e);
            return;

        case DragMode::timeRange:
        {
            const auto t = snapTime (timeAtX (e.getPosition().x), e.mods);
            // Keeps the start at or before the end in both directions: with the anchor at 4, a
            // mouse at 2.5 gives 2.5 to 4.
            rangeStartSeconds = juce::jmin (t, rangeAnchorSeconds);
            rangeEndSeconds = juce::jmax (t, rangeAnchorSeconds);
            repaint();
            return;
        }

        case DragMode::trackLevel:
        case DragMode::trackPan:
            dragHeaderValue (e);
            return;
    }
}

// Applies the move to the model at each step, so the clip follows the mouse. A refused position
// sets audioMoveTargetValid to false with a text, and mouseUp reports it if the drag ends there.
void ArrangementView::dragAudioMove (const juce::MouseEvent& e)
{
    // Pixels to seconds at the current zoom: 150 pixels at 100 pixels per second are 1.5 seconds.
    const auto seconds = (double) (e.position.x - dragStartPosition.x) / pixelsPerSecond;
    const auto y = e.getPosition().y;
    const auto row = y < arrangement::rulerHeight ? -1 : (y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;

    audioMoveTargetShown = true;
    audioMoveTargetRow = row;

    if (dragClipIds.size() >= 2 && onMoveClips)
    {
        if (row != dragClipTrackIndex)
        {
            // Grouped moves never change tracks.
            audioMoveTargetValid = false;
            audioDragStatus = translateInterfaceText (juce::String::fromUTF8 ("Déplacement groupé : conservez les pistes d’origine"));
            repaint();
            return;
        }

        // Snaps the new start of the grabbed clip, not the distance, so that clip lands on the
        // grid and the others keep their spacing. The hook wants the part not yet applied: if the
        // delta goes from 1 to 2 seconds, the step is 1.
        const auto delta = snapTime (groupAudioStart + seconds, e.mods) - groupAudioStart;
        const auto step = delta - groupAppliedDelta;

        if (std::abs (step) <= epsilon)
        {
            audioMoveTargetValid = true;
            audioDragStatus = translateInterfaceText (juce::String::fromUTF8 ("Sélection déplacée"));
        }
        else
        {
            // Passed as a copy, since the hook may change this view's state while it works.
            const auto ids = dragClipIds;
            String error;

            // The fourth argument before the error, ! gestureStarted, marks the first step of the
            // gesture. It stays true until a step succeeds, so a refused first step does not use
            // it up.
            if (onMoveClips (ids, step, ! gestureStarted, error))
            {
                gestureStarted = true;
                // Advanced on success only. After a refusal the next step includes the missing
                // distance, and the group catches up with the mouse.
                groupAppliedDelta = delta;
                audioMoveTargetValid = true;
                audioDragStatus = translateInterfaceText (juce::String::fromUTF8 ("Sélection déplacée"));
            }
            else
            {
                audioMoveTargetValid = false;
                audioDragStatus = error.isNotEmpty()
                                      ? error
                                      : translateInterfaceText (juce::String::fromUTF8 ("Le déplacement groupé n’a pas pu être appliqué"));
            }
        }

        repaint();
        return;
    }

    // Stays false through each early return below and becomes true once all checks pass.
    audioMoveTargetValid = false;

    if (row < 0 || row >= (int) model.tracks.size())
    {
        audioDragStatus = translateInterfaceText ("Destination non audio");
        repaint();
        return;
    }

    // Snapped first and held between the neighbours afterwards, so a clip pushed against another
    // one sits flush with it even off the grid.
    auto start = snapTime (dragClipStart + seconds, e.mods);

    // On its own track the clip stops at its neighbours instead of being refused.
    if (row == dragClipTrackIndex)
        start = start < moveMinStart ? moveMinStart : juce::jmin (start, moveMaxStart);

    const auto& target = model.tracks[(size_t) row];
    const bool stereo = dragClipChannels != 1;

    // The channel counts must match exactly; the stereo flag serves only to pick the text.
    if (target.channels != dragClipChannels)
    {
        audioDragStatus = stereo ? translateInterfaceText (juce::String::fromUTF8 ("Clip stéréo : choisissez une piste stéréo"))
                                 : translateInterfaceText ("Clip mono : choisissez une piste mono");
        repaint();
        return;
    }

    for (const auto& other : target.clips)
    {
        // Earlier steps may already have put the clip on this track, so it would otherwise collide
        // with itself.
        if (other.id == selectedClipId)
            continue;

        // The tolerance on both sides lets clips touch: one over 4 to 6 fits before one that
        // starts at 6.
        if (start < other.startSeconds + other.durationSeconds - epsilon && start + dragClipDuration > other.startSeconds + epsilon)
        {
            audioDragStatus = translateInterfaceText (juce::String::fromUTF8 ("Zone occupée : aucun chevauchement"));
            repaint();
            return;
        }
    }

    audioMoveTargetValid = true;
    audioDragStatus = target.name + juce::String::fromUTF8 (" · ")
                      + (stereo ? translateInterfaceText (juce::String::fromUTF8 ("STÉRÉO — destination valide"))
                                : translateInterfaceText (juce::String::fromUTF8 ("MONO — destination valide")));

    // Compares with where the clip is now, not where it was at the press. Mouse events that end at
    // the same snapped place therefore send nothing, and a return to the first place is sent.
    const pedagogical::AudioTrack* owner = nullptr;
    const auto* moved = findAudioClipById (model, selectedClipId, &owner);

    if (moved != nullptr && (owner->id != target.id || std::abs (moved->startSeconds - start) > epsilon))
    {
        // Copies: the hooks change the model.
        const auto clipId = selectedClipId;
        const auto targetId = target.id;
        callGestureStartOnce();

        if (onMoveAudioClip && ! onMoveAudioClip (clipId, targetId, start))
        {
            audioMoveTargetValid = false;
            audioDragStatus = translateInterfaceText (juce::String::fromUTF8 ("Le déplacement n’a pas pu être appliqué"));
        }
    }

    repaint();
}

// Sends each trim step live. Several clips go through onTrimAudioClips in increments, a single one
// through the preview hook with its full new values.
void ArrangementView::dragAudioTrim (const juce::MouseEvent& e)
{
    const auto seconds = (double) (e.position.x - dragStartPosition.x) / pixelsPerSecond;
    const bool fromStart = dragMode == DragMode::audioTrimStart;
    const auto end = dragClipStart + dragClipDuration;
    double newStart = dragClipStart, newEnd = end, delta = 0.0;

    if (fromStart)
    {
        // The 0.05 second minimum length is applied before the outer limit. For a clip over 10 to
        // 12, a drag to 13 gives 11.95.
        newStart = juce::jmax (trimMinStart, juce::jmin (snapTime (dragClipStart + seconds, e.mods), end - 0.05));
        // Positive means later in time for either edge. It also shifts the source offset below: a
        // clip at 10 with length 4 and offset 2, trimmed to start at 11, is sent as 11, 3 and 3.
        delta = newStart - dragClipStart;
    }
    else
    {
        newEnd = juce::jmax (dragClipStart + 0.05, juce::jmin (snapTime (end + seconds, e.mods), trimMaxEnd));
        delta = newEnd - end;
    }

    if (dragClipIds.size() >= 2 && onTrimAudioClips)
    {
        const auto step = delta - groupAppliedDelta;

        if (std::abs (step) <= epsilon)
        {
            // Back at the last accepted position, so an earlier refusal must not be reported by
            // mouseUp.
            audioDragStatus.clear();
            return;
        }

        const auto ids = dragClipIds;
        String error;

        if (onTrimAudioClips (ids, fromStart, step, ! gestureStarted, error))
        {
            // Both values change only after success, so a refused step is tried again with the
            // distance still to go.
            gestureStarted = true;
            groupAppliedDelta = delta;
            audioDragStatus.clear();
        }
        else if (error.isNotEmpty())
        {
            audioDragStatus = error;
        }

        return;
    }

    // Small movements before the first change are dropped. Once the gesture runs, a return to the
    // press position must be sent, or the model would keep the previous step.
    if (! gestureStarted && std::abs (delta) <= epsilon)
        return;

    const auto clipId = selectedClipId;
    callGestureStartOnce();

    if (! onAudioClipTrimPreview)
        return;

    // A start trim moves the source offset with the start, so the audio keeps its place.
    if (fromStart)
        onAudioClipTrimPreview (clipId, newStart, end - newStart, dragClipSourceOffset + delta);
    else
        onAudioClipTrimPreview (clipId, dragClipStart, newEnd - dragClipStart, dragClipSourceOffset);
}

// Updates the preview, the target and the status text without touching the model. mouseUp reads
// the result and either commits the move or reports the refusal.
void ArrangementView::dragMidiMove (const juce::MouseEvent& e)
{
    const auto spb = secondsPerBeat (model);
    const auto p = e.getPosition();
    // snapTime works in seconds, so the beat is converted and back. At 0.5 seconds per beat, a
    // clip at beat 4 dragged by 1 second gives beat 6, which is 3 seconds before snapping.
    midiMovePreviewStart = snapTime (((double) (e.position.x - dragStartPosition.x) / pixelsPerSecond / spb + midiMoveStartBeats) * spb,
                                     e.mods) / spb;

    const auto row = p.y < arrangement::rulerHeight ? -1 : (p.y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;
    // Outside the tracks the shown row falls back to the source row; the checks below use the
    // unclamped row and still refuse the drop.
    midiMoveTargetRow = row >= 0 && row < rowCount() ? row : midiMoveSourceRow;
    midiMoveActive = true;
    // Each step starts as refused with no target, so nothing remains from a valid position passed
    // earlier.
    midiMoveValid = false;
    midiMoveTargetTrackId.clear();

    const auto instrumentIndex = row - (int) model.tracks.size();

    if (p.x < arrangement::headerWidth)
    {
        midiMoveStatus = translateInterfaceText (juce::String::fromUTF8 ("Déposez le clip dans la zone de montage"));
    }
    else if (row < 0 || instrumentIndex < 0 || instrumentIndex >= (int) model.instrumentTracks.size())
    {
        midiMoveStatus = translateInterfaceText ("Destination non MIDI : choisissez une piste instrument");
    }
    else
    {
        const auto& track = model.instrumentTracks[(size_t) instrumentIndex];

        // A group may move in time but not to another track. The early return skips the shared end
        // of the method, so it clears midiMoveChanged itself.
        if (dragClipIds.size() >= 2 && track.id != midiMoveSourceTrackId)
        {
            midiMoveStatus = translateInterfaceText (juce::String::fromUTF8 ("Déplacement groupé : conservez les pistes d’origine"));
            midiMoveChanged = false;
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            repaint();
            return;
        }

        bool overlaps = false;

        for (const auto& other : track.clips)
        {
            // Clips of the group move along and cannot block the grabbed one. Only the grabbed
            // clip is tested here; the hook can still refuse the group at release.
            if (dragClipIds.contains (other.id) || other.id == midiMoveClipId)
                continue;

            if (midiMovePreviewStart < other.startBeats + other.lengthBeats - epsilon
                && midiMovePreviewStart + midiMoveLengthBeats > other.startBeats + epsilon)
            {
                overlaps = true;
                break;
            }
        }

        if (overlaps)
        {
            midiMoveStatus = translateInterfaceText (juce::String::fromUTF8 ("Zone occupée : aucun chevauchement MIDI"));
        }
        else
        {
            midiMoveValid = true;
            midiMoveTargetTrackId = track.id;
            midiMoveStatus = track.name + juce::String::fromUTF8 (" · ") + formatLocalisedNumber (midiMovePreviewStart, 2)
                             + translateInterfaceText (juce::String::fromUTF8 (" temps — destination valide"));
        }
    }

    // mouseUp calls the hook only if this is set, so a clip dropped back on its start is neither
    // moved nor refused.
    midiMoveChanged = midiMoveValid
                      && (midiMoveTargetTrackId != midiMoveSourceTrackId || std::abs (midiMovePreviewStart - midiMoveStartBeats) > epsilon);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    repaint();
}

// Preview only, like the MIDI move: mouseUp sends the final start and length.
void ArrangementView::dragMidiTrim (const juce::MouseEvent& e)
{
    const auto spb = secondsPerBeat (model);
    const auto beats = (double) (e.position.x - dragStartPosition.x) / pixelsPerSecond / spb;
    // A start trim keeps this end fixed, so the length is whatever remains up to it.
    const auto endAtPress = midiTrimStartBeats + midiTrimLengthBeats;

    // Never shorter than a quarter beat; stops at the neighbours.
    if (dragMode == DragMode::midiTrimStart)
    {
        auto s = snapTime ((midiTrimStartBeats + beats) * spb, e.mods) / spb;
        // For a clip at beat 4 with length 2 and a neighbour ending at 3, a drag to beat 2 gives
        // 3, and one to 5.9 gives 5.75.
        s = s < midiTrimMinStart ? midiTrimMinStart : juce::jmin (endAtPress - 0.25, s);
        midiTrimPreviewStart = s;
        midiTrimPreviewLength = endAtPress - s;
    }
    else
    {
        auto end = snapTime ((endAtPress + beats) * spb, e.mods) / spb;
        // The shortest length is tested first, then the neighbour: the end stays between a quarter
        // beat after the start and midiTrimMaxEnd.
        end = end < midiTrimStartBeats + 0.25 ? midiTrimStartBeats + 0.25 : juce::jmin (midiTrimMaxEnd, end);
        midiTrimPreviewStart = midiTrimStartBeats;
        midiTrimPreviewLength = end - midiTrimStartBeats;
    }

    repaint();
}

// Handles crossfade, gain, fades and junction. Each step derives an absolute value from the press
// value, clamps it and sends it to the matching preview hook.
void ArrangementView::dragHandle (const juce::MouseEvent& e)
{
    const auto seconds = (double) (e.position.x - dragStartPosition.x) / pixelsPerSecond;
    const auto dy = (double) (e.position.y - dragStartPosition.y);

    // Announces the first real change once; a step that changes nothing before it does nothing.
    const auto announce = [this] (bool changedFromPress) {
        // After the first change this lets each step through, even one equal to the press value,
        // so dragging back restores the old value.
        if (! gestureStarted && ! changedFromPress)
            return false;

        callGestureStartOnce();
        return true;
    };

    // Copied because onGestureStart, called by announce, may change the selection or junction
    // members before the preview hook is called.
    const auto clipId = selectedClipId;
    const auto left = junctionLeftClipId;
    const auto right = junctionRightClipId;

    switch (dragMode)
    {
        case DragMode::crossfade:
        {
            // The handle's travel counts twice, as if the opposite handle moved just as far. From
            // 1.0 second, 0.25 seconds on the right handle gives 1.5.
            auto d = dragCrossfadeDuration + seconds * crossfadeDragSign * 2.0;
            // The usual minimum is 0.01 seconds, lowered to the maximum where that is shorter, so
            // the limits cannot cross.
            const auto lowest = juce::jmin (dragCrossfadeMax, 0.01);
            d = d < lowest ? lowest : juce::jmin (dragCrossfadeMax, d);

            if (announce (std::abs (d - dragCrossfadeDuration) > epsilon) && onCrossfadeDurationPreview)
                onCrossfadeDurationPreview (left, right, d);
            break;
        }

        case DragMode::clipGain:
        {
            // Screen y grows downwards, so moving up raises the gain: 20 pixels up from 0 dB gives
            // 5 dB, or 1 dB with Shift.
            auto gain = juce::jlimit (-24.0, 12.0, dragGainDb - dy * (e.mods.isShiftDown() ? 0.05 : 0.25));
            // Values this close to 0 dB lock onto it, which makes unity gain easy to hit.
            if (std::abs (gain) < 0.3)
                gain = 0.0;

            if (announce (std::abs (gain - dragGainDb) > epsilon) && onClipGainPreview)
                onClipGainPreview (clipId, gain);
            break;
        }

        case DragMode::fadeIn:
        case DragMode::fadeOut:
        {
            auto fadeIn = dragFadeIn, fadeOut = dragFadeOut;

            // Each fade is limited by what the other leaves: on a clip of 4 seconds with a
            // fade-out of 1, the fade-in ends at 3. The fade-out grows when dragged left, hence
            // its minus sign.
            if (dragMode == DragMode::fadeIn)
                fadeIn = dragFadeIn + seconds < 0.0 ? 0.0 : juce::jmin (dragClipDuration - dragFadeOut, dragFadeIn + seconds);
            else
                fadeOut = dragFadeOut - seconds < 0.0 ? 0.0 : juce::jmin (dragClipDuration - dragFadeIn, dragFadeOut - seconds);

            const bool changed = std::abs (fadeIn - dragFadeIn) > epsilon || std::abs (fadeOut - dragFadeOut) > epsilon;

            if (announce (changed) && onClipFadesPreview)
                onClipFadesPreview (clipId, fadeIn, fadeOut);
            break;
        }

        case DragMode::junctionMove:
        {
            auto t = snapTime (junctionStartTime + seconds, e.mods);
            // Applied after snapping, so the limits from pressHandles hold even where they are off
            // the grid.
            t = t < junctionMinTime ? junctionMinTime : juce::jmin (junctionMaxTime, t);

            if (announce (std::abs (t - junctionStartTime) > epsilon) && onJunctionMovePreview)
                onJunctionMovePreview (left, right, t);
            break;
        }

        case DragMode::none:
        case DragMode::audioMove:
        case DragMode::audioTrimStart:
        case DragMode::audioTrimEnd:
        case DragMode::midiMove:
        case DragMode::midiTrimStart:
        case DragMode::midiTrimEnd:
        case DragMode::timeRange:
        case DragMode::trackLevel:
        case DragMode::trackPan:
            break;
    }
}

// Drags level or pan sideways from the value at the press; Shift makes the steps five times finer.
// The other value keeps its press value.
void ArrangementView::dragHeaderValue (const juce::MouseEvent& e)
{
    const auto dx = (double) (e.position.x - dragStartPosition.x);
    const bool fine = e.mods.isShiftDown();
    auto volume = dragTrackVolumeDb;
    auto pan = dragTrackPan;

    // Both values have a detent: 0 dB and the centre.
    if (dragMode == DragMode::trackPan)
    {
        // 100 pixels take the pan from the centre to one side, or 500 with Shift.
        pan = juce::jlimit (-1.0, 1.0, dragTrackPan + dx * (fine ? 0.002 : 0.01));
        if (std::abs (pan) < 0.02)
            pan = 0.0;
    }
    else
    {
        // 40 pixels to the right add 10 dB, or 2 dB with Shift, within -60 to 12 dB.
        volume = juce::jlimit (-60.0, 12.0, dragTrackVolumeDb + dx * (fine ? 0.05 : 0.25));
        if (std::abs (volume) < 0.25)
            volume = 0.0;
    }

    // Keeps a tiny movement from announcing a gesture that changes nothing. The detent can count
    // as a change: a pan stored as 0.01 moves to 0.
    if (! gestureStarted && std::abs (volume - dragTrackVolumeDb) <= epsilon && std::abs (pan - dragTrackPan) <= epsilon)
        return;

    callGestureStartOnce();

    const auto trackId = headerDragTrackId;

    if (const auto* track = model.findAudioTrack (trackId))
    {
        // Read at this step and not at the press, so a mute or solo changed during the drag is not
        // overwritten.
        const auto muted = track->muted;
        const auto solo = track->solo;

        // Compared with the model's current value, so mouse movement that clamps or locks to the
        // same value sends nothing more.
        if ((std::abs (volume - track->volumeDb) > epsilon || std::abs (pan - track->pan) > epsilon) && onAudioTrackMixChanged)
            onAudioTrackMixChanged (trackId, volume, pan, muted, solo);
    }
    else if (const auto* instrument = model.findInstrumentTrack (trackId); instrument != nullptr && ! isExternal (*instrument))
    {
        const auto muted = instrument->muted;
        const auto solo = instrument->solo;

        if ((std::abs (volume - instrument->volumeDb) > epsilon || std::abs (pan - instrument->pan) > epsilon)
            && onInstrumentTrackMixChanged)
            onInstrumentTrackMixChanged (trackId, volume, pan, muted, solo);
    }

    repaint();
}

//==============================================================================
// Release

void ArrangementView::mouseUp (const juce::MouseEvent&)
{
    // Copies first: every hook below may change the model and this view's state.
    const auto mode = dragMode;
    // Holds the group as it was at the press, which the grouped MIDI hooks below need.
    const auto ids = dragClipIds;
    const auto moveStatus = midiMoveStatus;
    const auto moveClipId = midiMoveClipId;
    const auto moveTargetTrackId = midiMoveTargetTrackId;
    const auto trimClipId = midiTrimClipId;
    const auto previewStart = midiMovePreviewStart;
    const auto trimStart = midiTrimPreviewStart;
    const auto trimLength = midiTrimPreviewLength;
    const auto status = audioDragStatus;
    const auto refuse = [this] (const String& message) {
        if (onMoveRefused)
            onMoveRefused (message);
    };

    const bool midiTrim = mode == DragMode::midiTrimStart || mode == DragMode::midiTrimEnd;
    // Checks the start and the length, as a start trim changes both and an end trim only the
    // length.
    const bool midiTrimChanged = midiTrim
                                 && (std::abs (trimStart - midiTrimStartBeats) > epsilon
                                     || std::abs (trimLength - midiTrimLengthBeats) > epsilon);

    // Accepted audio steps are already in the model, so the release has nothing to commit. It
    // reports a refusal only if the last position was a refused one.
    if (mode == DragMode::audioMove && audioMoveTargetShown && ! audioMoveTargetValid && status.isNotEmpty())
        refuse (status);

    if ((mode == DragMode::audioTrimStart || mode == DragMode::audioTrimEnd) && status.isNotEmpty())
        refuse (status);

    if (midiTrimChanged)
    {
        const bool fromStart = mode == DragMode::midiTrimStart;

        if (ids.size() > 1 && onTrimMidiClips)
        {
            // One signed amount for the whole group: the shift of the start, or the change in
            // length. A clip at 4 with length 2, dragged to end at 7, gives 1.
            const auto delta = fromStart ? trimStart - midiTrimStartBeats : trimLength - midiTrimLengthBeats;
            String error;

            // The whole trim arrives as one step, so the "first step" flag is simply true.
            if (! onTrimMidiClips (ids, fromStart, delta, true, error) && error.isNotEmpty())
                refuse (error);
        }
        else if (onTrimMidiClip)
        {
            onTrimMidiClip (trimClipId, trimStart, trimLength);
        }
    }

    // A plain click sets the mode but not midiMoveActive, so it ends here without effect.
    if (mode == DragMode::midiMove && midiMoveActive)
    {
        if (! midiMoveValid)
        {
            if (moveStatus.isNotEmpty())
                refuse (moveStatus);
        }
        else if (midiMoveChanged && onMoveMidiClip)
        {
            // The group hook is used only if the clip stays on its track; otherwise the single
            // clip hook takes the move.
            const bool grouped = ids.size() > 1 && onMoveClips && moveTargetTrackId == midiMoveSourceTrackId;
            String error;
            // onMoveClips takes seconds, as in the audio drag, so the distance in beats is
            // converted: from beat 4 to 6 at 0.5 seconds per beat is 1 second.
            const bool applied = grouped ? onMoveClips (ids, (previewStart - groupMidiStartBeats) * secondsPerBeat (model), true, error)
                                         : onMoveMidiClip (moveClipId, moveTargetTrackId, previewStart, error);

            if (! applied)
                refuse (error.isNotEmpty()
                            ? error
                            : grouped ? translateInterfaceText (juce::String::fromUTF8 ("Le déplacement MIDI groupé n’a pas pu être appliqué"))
                                      : translateInterfaceText (juce::String::fromUTF8 ("Le déplacement MIDI n’a pas pu être appliqué")));
        }
    }

    // Comes last, because the code above still reads midiMoveValid, midiMoveSourceTrackId and
    // other members that this clears.
    releaseDrag();
}

// Runs after each release, including clicks that dragged nothing. It also removes the audio drag
// feedback; the group list and its offsets stay until the next press resets them.
void ArrangementView::releaseDrag()
{
    dragMode = DragMode::none;
    gestureStarted = false;
    headerDragTrackId.clear();
    midiTrimActive = false;
    midiTrimClipId.clear();
    midiMoveActive = midiMoveValid = midiMoveChanged = false;
    midiMoveClipId.clear();
    midiMoveSourceTrackId.clear();
    midiMoveTargetTrackId.clear();
    midiMoveStatus.clear();
    midiMoveSourceRow = midiMoveTargetRow = -1;
    audioMoveTargetShown = false;
    audioDragStatus.clear();
    updateSelectionDescription();
    repaint();
}

//==============================================================================
// Double-click

void ArrangementView::endDoubleClickGesture()
{
    // Leaves no drag mode behind, so mouse movement after a double-click cannot continue a drag.
    dragMode = DragMode::none;
    gestureStarted = false;
    headerDragTrackId.clear();
    repaint();
}

// Sets the level to 0 dB or the pan to the centre and sends the other value unchanged. The track
// is selected first, and only then are its values read.
void ArrangementView::resetHeaderValue (int row, HeaderPart part)
{
    const auto trackId = getTrackIdForRow (row);
    selectTrack (trackId);
    reportTrackSelection (trackId);

    const bool level = part == HeaderPart::level;

    // Generic over the hook so that both kinds of track share it. The values are passed by copy,
    // so onGestureStart may change the model before the mix hook is called.
    const auto reset = [&] (auto& hook, double volume, double pan, bool muted, bool solo) {
        const auto current = level ? volume : pan;
        // A value already at zero announces no gesture and sends no change.
        if (std::abs (current) <= epsilon)
            return;

        if (onGestureStart)
            onGestureStart();

        if (hook)
            hook (trackId, level ? 0.0 : volume, level ? pan : 0.0, muted, solo);
    };

    if (const auto* track = model.findAudioTrack (trackId))
        reset (onAudioTrackMixChanged, track->volumeDb, track->pan, track->muted, track->solo);
    else if (const auto* instrument = model.findInstrumentTrack (trackId); instrument != nullptr && ! isExternal (*instrument))
        reset (onInstrumentTrackMixChanged, instrument->volumeDb, instrument->pan, instrument->muted, instrument->solo);
}

// Resets the value under the mouse, opens an editor or creates something, depending on the first
// match. The handles are tested in the same order as in pressHandles, so both agree on what lies
// under the mouse.
void ArrangementView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (p.y >= getHeight() - arrangement::scrollStrip || p.x >= getWidth() - arrangement::scrollStrip)
        return;

    const auto row = findTrackRowAt (p);
    const auto part = row >= 0 ? hitTestTrackHeader (row, p) : HeaderPart::none;
    const bool valuePart = part == HeaderPart::level || part == HeaderPart::pan;

    // Level and pan can be reset during the lock, just as they can be dragged. Anything else ends
    // here.
    if (! editingEnabled && ! valuePart)
    {
        if ((row < 0 || part == HeaderPart::name) && onEditLocked)
            onEditLocked();
        return;
    }

    if (p.y < arrangement::rulerHeight)
    {
        // A double-click on an existing marker adds no second one.
        if (findMarkerAt (p) == nullptr && onAddMarker)
            onAddMarker (snapTime (timeAtX (p.x), e.mods));
        return;
    }

    if (row >= 0 && valuePart)
    {
        resetHeaderValue (row, part);
        endDoubleClickGesture();
        return;
    }

    // The other header controls have acted on the press already. Stopping here keeps the
    // double-click from reaching the handle and clip tests below.
    if (row >= 0 && part != HeaderPart::none && part != HeaderPart::name)
    {
        endDoubleClickGesture();
        return;
    }

    if (const auto handle = findCrossfadeHandleAt (p); handle.crossfade != nullptr)
    {
        const auto left = handle.crossfade->leftClipId;
        const auto right = handle.crossfade->rightClipId;
        const auto duration = handle.crossfade->durationSeconds;
        // Resets to half a second, or to the longest crossfade the clips allow: with a maximum of
        // 0.3 the result is 0.3.
        const auto nominal = juce::jmin (model.getMaxCrossfadeDuration (left, right), 0.5);

        if (std::abs (duration - nominal) > epsilon)
        {
            if (onGestureStart)
                onGestureStart();
            if (onCrossfadeDurationPreview)
                onCrossfadeDurationPreview (left, right, nominal);
        }

        endDoubleClickGesture();
        return;
    }

    if (const auto fade = findFadeHandleAt (p); fade.clip != nullptr)
    {
        // Copied because its values are still needed after onGestureStart.
        const auto clip = *fade.clip;
        const auto inDistance = std::abs (p.x - xOf (clip.startSeconds + clip.fadeInSeconds));
        const auto outDistance = std::abs (p.x - xOf (clip.startSeconds + clip.durationSeconds - clip.fadeOutSeconds));
        // Only the fade whose handle is nearer is removed. At equal distance it is the fade-in.
        const bool resetIn = inDistance <= outDistance;
        const auto fadeIn = resetIn ? 0.0 : clip.fadeInSeconds;
        const auto fadeOut = resetIn ? clip.fadeOutSeconds : 0.0;

        if (std::abs (fadeIn - clip.fadeInSeconds) > epsilon || std::abs (fadeOut - clip.fadeOutSeconds) > epsilon)
        {
            if (onGestureStart)
                onGestureStart();
            if (onClipFadesPreview)
                onClipFadesPreview (clip.id, fadeIn, fadeOut);
        }

        endDoubleClickGesture();
        return;
    }

    if (const auto gain = findGainLineAt (p); gain.clip != nullptr)
    {
        // Taken before the hooks run, as the hit points into the model.
        const auto clipId = gain.clip->id;

        if (std::abs (gain.clip->gainDb) > epsilon)
        {
            if (onGestureStart)
                onGestureStart();
            if (onClipGainPreview)
                onClipGainPreview (clipId, 0.0);
        }

        endDoubleClickGesture();
        return;
    }

    if (const auto hit = findMidiClipAt (p); hit.clip != nullptr)
    {
        // The edges belong to trimming, so a double-click there opens nothing. The id is handed
        // over as a new String, not as a reference into the model.
        if (getClipEdgeZone (hit, p) == ClipEdgeZone::none && onOpenMidiEditor)
            onOpenMidiEditor (String (hit.clip->id));
        return;
    }

    if (p.x <= arrangement::headerWidth - 1)
    {
        const auto headerRow = (p.y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;

        // The remaining use of the header column: a double-click on the name asks for a new one.
        if (hitTestTrackHeader (headerRow, p) == HeaderPart::name && onRenameTrack)
            onRenameTrack (getTrackIdForRow (headerRow));
        return;
    }

    // The ruler case has returned above, so the difference cannot be negative and the row is not
    // below firstVisibleRow.
    const auto timelineRow = (p.y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;
    const auto instrumentIndex = timelineRow - (int) model.tracks.size();

    if (instrumentIndex >= 0 && instrumentIndex < (int) model.instrumentTracks.size() && onCreateMidiClip)
    {
        // Copied before the hook, which adds to the model and may move its tracks in memory.
        const auto trackId = model.instrumentTracks[(size_t) instrumentIndex].id;
        onCreateMidiClip (trackId, snapTime (timeAtX (p.x), e.mods) / secondsPerBeat (model));
        endDoubleClickGesture();
    }
}

//==============================================================================
// Keys

bool ArrangementView::keyPressed (const juce::KeyPress& key)
{
    // Returning true consumes the key even if no hook is installed, so it is not passed on to a
    // parent component.
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // With Ctrl held, the text character may be a control code and not the letter, so the key code
    // is compared as well. Codes from 128 up are left out because they stand for special keys.
    const auto is = [&] (juce::juce_wchar letter) {
        return character == letter || (code >= 0 && code < 128 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == letter);
    };

    if (is ('z') && mods.isCommandDown())
    {
        // Shift selects redo: Ctrl+Z passes false, Ctrl+Shift+Z passes true.
        if (onUndoRedo)
            onUndoRedo (mods.isShiftDown());
        return true;
    }

    // Ctrl+S and Ctrl+Shift+S stay the main window's save commands.
    if (is ('s') && ! mods.isCommandDown())
    {
        if (onSplit)
            onSplit();
        return true;
    }

    if (is ('d') && mods.isCommandDown())
    {
        if (onDuplicate)
            onDuplicate (false);
        return true;
    }

    // The number pad key has its own code, which the letter test does not match. Ctrl and Alt
    // combinations are left free.
    if ((is ('0') || code == juce::KeyPress::numberPad0) && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        if (onToggleClipsEnabled)
            onToggleClipsEnabled();
        return true;
    }

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (onDeleteClips)
            onDeleteClips();
        return true;
    }

    if (is ('r'))
    {
        // Same hook as Ctrl+D, with the flag set to true.
        if (onDuplicate)
            onDuplicate (true);
        return true;
    }

    // Unused keys go back to JUCE, which offers them to the parent components.
    return false;
}

} // namespace zendrel
