/*
 * Keeps the arrangement's clip and track selections as model ids: a list of selected ids, one
 * primary id, and an anchor from which Shift-clicks extend. Lookups over the model tell which ids
 * exist, which track holds a clip and what lies between two clips, and the view's functions store
 * the results in its fields. setSelectedClips and setSelectedTracks drop ids that the model lacks,
 * while the click handlers combine the clicked id with Shift and Command. Track clicks are also
 * reported through hooks, after the new selection is in place.
 */
#include "views/ArrangementView.h"

namespace zendrel
{
namespace
{
// An id counts as present whichever kind of track holds it. The cost grows with the number of
// clips, and setSelectedClips pays it for each id it has not already kept.
bool clipExists (const pedagogical::ProjectModel& model, const juce::String& clipId)
{
    for (const auto& track : model.tracks)
        for (const auto& clip : track.clips)
            if (clip.id == clipId)
                return true;

    for (const auto& track : model.instrumentTracks)
        for (const auto& clip : track.clips)
            if (clip.id == clipId)
                return true;

    return false;
}

// The first match wins, audio tracks before instrument tracks, so clip ids are taken to be unique.
// An unknown id gives an empty string, which selectClip then stores as no focused track.
juce::String trackHoldingClip (const pedagogical::ProjectModel& model, const juce::String& clipId)
{
    for (const auto& track : model.tracks)
        for (const auto& clip : track.clips)
            if (clip.id == clipId)
                return track.id;

    for (const auto& track : model.instrumentTracks)
        for (const auto& clip : track.clips)
            if (clip.id == clipId)
                return track.id;

    return {};
}

// Audio tracks come first: with 3 of them, the first instrument track has index 3.
// handleTrackSelectionClick uses these positions to find the tracks between two clicks.
juce::StringArray trackIdsInRowOrder (const pedagogical::ProjectModel& model)
{
    juce::StringArray ids;

    for (const auto& track : model.tracks)
        ids.add (track.id);

    for (const auto& track : model.instrumentTracks)
        ids.add (track.id);

    return ids;
}

// Every clip of the first track (in the given order) whose clips hold both ids, from the lower
// to the higher of the two positions; empty when no track holds both.
template <typename Tracks>
juce::StringArray clipRangeInTracks (const Tracks& tracks, const juce::String& anchorId, const juce::String& clickedId)
{
    for (const auto& track : tracks)
    {
        // -1 marks an id not found yet, and a repeated id does not move a position already set.
        // When both ids are the same, the positions meet and the range is that single clip.
        int anchor = -1, clicked = -1;

        for (int i = 0; i < (int) track.clips.size(); ++i)
        {
            if (anchor < 0 && track.clips[(size_t) i].id == anchorId)
                anchor = i;
            if (clicked < 0 && track.clips[(size_t) i].id == clickedId)
                clicked = i;
        }

        if (anchor < 0 || clicked < 0)
            continue;

        juce::StringArray range;

        // The click may lie on either side of the anchor: anchor 4 and clicked 1 give positions 1
        // to 4, both ends included. Positions are those in the track's clip list, not start times.
        for (int i = juce::jmin (anchor, clicked); i <= juce::jmax (anchor, clicked); ++i)
            range.add (track.clips[(size_t) i].id);

        return range;
    }

    return {};
}
} // namespace

//==============================================================================
// Clips

void ArrangementView::clearJunctionAndRange()
{
    // Both ends of the junction and all three range values are reset together, so no half-cleared
    // junction or range stays behind when clips or a track row are selected.
    junctionLeftClipId.clear();
    junctionRightClipId.clear();
    rangeAnchorSeconds = rangeStartSeconds = rangeEndSeconds = 0.0;
}

// Makes one clip the whole selection, the primary and the Shift anchor at once. An empty id leaves
// the list empty instead of adding an empty string, so an empty list still means that nothing is
// selected.
void ArrangementView::selectClip (const String& clipId)
{
    selectedClipId = clipId;
    selectedClipIds.clear();
    if (clipId.isNotEmpty())
        selectedClipIds.add (clipId);
    clipAnchorId = clipId;
    selectedTrackId = trackHoldingClip (model, clipId);
    clearJunctionAndRange();
    updateSelectionDescription();
    repaint();
}

void ArrangementView::focusClipForDrag (const String& clipId)
{
    // A clip outside the selection replaces it; one inside keeps the group together, and just the
    // primary and the anchor move to it.
    if (! selectedClipIds.contains (clipId))
        selectedClipIds = StringArray (clipId);

    selectedClipId = clipId;
    clipAnchorId = clipId;
}

void ArrangementView::setSelectedClips (const StringArray& clipIds, const String& primaryClipId)
{
    StringArray kept;

    // The order of the input is kept, while duplicates and unknown ids fall away: a, b, a with b
    // gone from the model leaves a.
    for (const auto& id : clipIds)
        if (! kept.contains (id) && clipExists (model, id))
            kept.add (id);

    selectedClipIds = kept;
    // A primary that was filtered out gives way to the first kept id, or to an empty string when
    // none is left, so the primary is either empty or a member of the list.
    selectedClipId = kept.contains (primaryClipId) ? primaryClipId : kept.isEmpty() ? String() : kept[0];
    clipAnchorId = selectedClipId;
    updateSelectionDescription();
    repaint();
}

void ArrangementView::clearClipSelection()
{
    selectedClipId.clear();
    selectedClipIds.clear();
    clipAnchorId.clear();
    clearJunctionAndRange();
    updateSelectionDescription();
    repaint();
}

bool ArrangementView::selectClipRangeInAudioTracks (const String& anchorClipId, const String& clickedClipId,
                                                    ArrangementView& view)
{
    auto range = clipRangeInTracks (view.model.tracks, anchorClipId, clickedClipId);
    // On failure the selection is untouched, which lets handleClipSelectionClick go on to the
    // instrument tracks.
    if (range.isEmpty())
        return false;

    view.selectedClipIds = range;
    return true;
}

bool ArrangementView::selectClipRangeInInstrumentTracks (const String& anchorClipId, const String& clickedClipId,
                                                         ArrangementView& view)
{
    auto range = clipRangeInTracks (view.model.instrumentTracks, anchorClipId, clickedClipId);
    if (range.isEmpty())
        return false;

    view.selectedClipIds = range;
    return true;
}

bool ArrangementView::handleClipSelectionClick (const String& clipId, juce::ModifierKeys modifiers)
{
    // A range needs both clips on one track. When they share none, both searches fail and the
    // click is handled below as if Shift were not held.
    if (modifiers.isShiftDown() && clipAnchorId.isNotEmpty()
        && (selectClipRangeInAudioTracks (clipAnchorId, clipId, *this)
            || selectClipRangeInInstrumentTracks (clipAnchorId, clipId, *this)))
    {
        // The anchor stays, so that further Shift-clicks extend from the same clip.
        selectedClipId = clipId;
        repaint();
        return true;
    }

    if (! modifiers.isCommandDown())
    {
        // A clip that is already selected keeps the whole selection, for a grouped drag.
        if (! selectedClipIds.contains (clipId))
            selectedClipIds = StringArray (clipId);

        selectedClipId = clipId;
        clipAnchorId = clipId;
        return false;
    }

    if (selectedClipIds.contains (clipId))
        selectedClipIds.removeString (clipId);
    else
        selectedClipIds.add (clipId);

    // A clip that was toggled off cannot stay primary. With a, b, c selected, a Command-click on b
    // leaves a, c and makes a the primary.
    const bool nowSelected = selectedClipIds.contains (clipId);
    selectedClipId = nowSelected ? clipId : selectedClipIds.isEmpty() ? String() : selectedClipIds[0];

    // Removing a clip leaves the earlier anchor in place for the next Shift-click.
    if (nowSelected)
        clipAnchorId = clipId;

    repaint();
    return true;
}

//==============================================================================
// Tracks

void ArrangementView::selectTrack (const String& trackId)
{
    // An empty or unknown id clears both fields, so the id of a deleted track cannot become the
    // focus.
    if (trackId.isNotEmpty() && trackIdsInRowOrder (model).contains (trackId))
    {
        selectedTrackId = trackId;
        selectedTrackIds = StringArray (trackId);
    }
    else
    {
        selectedTrackId.clear();
        selectedTrackIds.clear();
    }

    repaint();
}

void ArrangementView::setSelectedTracks (const StringArray& trackIds, const String& focusTrackId)
{
    const auto existing = trackIdsInRowOrder (model);
    StringArray kept;

    for (const auto& id : trackIds)
        if (! kept.contains (id) && existing.contains (id))
            kept.add (id);

    selectedTrackIds = kept;
    selectedTrackId = kept.contains (focusTrackId) ? focusTrackId : kept.isEmpty() ? String() : kept[0];
    repaint();
}

bool ArrangementView::handleTrackSelectionClick (const String& trackId, juce::ModifierKeys modifiers)
{
    // Shift wins over Command. The range replaces the list and may run from audio into instrument
    // tracks: anchor row 4 and clicked row 2 select rows 2, 3 and 4. If either id is missing from
    // the model, the list stays as it was.
    if (modifiers.isShiftDown() && trackAnchorId.isNotEmpty())
    {
        const auto ids = trackIdsInRowOrder (model);
        const auto anchor = ids.indexOf (trackAnchorId);
        const auto clicked = ids.indexOf (trackId);

        if (anchor >= 0 && clicked >= 0)
        {
            selectedTrackIds.clear();
            for (int i = juce::jmin (anchor, clicked); i <= juce::jmax (anchor, clicked); ++i)
                selectedTrackIds.add (ids[i]);
        }
    }
    else if (modifiers.isCommandDown())
    {
        if (selectedTrackIds.contains (trackId))
            selectedTrackIds.removeString (trackId);
        else
            selectedTrackIds.add (trackId);
    }
    else if (! selectedTrackIds.contains (trackId))
    {
        selectedTrackIds = StringArray (trackId);
    }

    // A plain click inside a group gets here with the list unchanged, so it moves just the focus.
    // After a Command-click that removed the track, the focus falls to the first one left.
    const bool clickedSelected = selectedTrackIds.contains (trackId);
    selectedTrackId = clickedSelected ? trackId : selectedTrackIds.isEmpty() ? String() : selectedTrackIds[0];

    // Unlike the clip anchor, the track anchor follows a Shift range to the clicked track.
    if (clickedSelected)
        trackAnchorId = trackId;

    // Copies: a hook may change the selection while it runs.
    const auto ids = selectedTrackIds;
    const auto focus = selectedTrackId;

    // The single-track hook is a fallback for when no multi-track hook is set. It is skipped when
    // a Command-click emptied the selection, as there is no id to pass.
    if (onTracksSelected)
        onTracksSelected (ids, focus);
    else if (onTrackSelected && focus.isNotEmpty())
        onTrackSelected (focus);

    repaint();
    return modifiers.isCommandDown();
}

void ArrangementView::reportTrackSelection (const String& rowTrackId)
{
    const auto ids = selectedTrackIds;
    const auto focus = selectedTrackId;

    // Here the single-track hook gets the row's own id, whatever the current focus is.
    if (onTracksSelected)
        onTracksSelected (ids, focus);
    else if (onTrackSelected)
        onTrackSelected (rowTrackId);
}

void ArrangementView::selectTrackRow (int row, bool clearClips, const juce::ModifierKeys* modifiers)
{
    const auto trackId = getTrackIdForRow (row);
    if (trackId.isEmpty())
        return;

    // Null modifiers mean a selection without click rules. handleTrackSelectionClick runs the
    // hooks itself, so reportTrackSelection belongs to the other branch alone; calling it in both
    // would notify twice.
    if (modifiers != nullptr)
    {
        handleTrackSelectionClick (trackId, *modifiers);
    }
    else
    {
        selectTrack (trackId);
        reportTrackSelection (trackId);
    }

    // This comes after the hooks, so clip selection that a hook sets is cleared too.
    if (clearClips)
    {
        selectedClipId.clear();
        selectedClipIds.clear();
        clipAnchorId.clear();
        clearJunctionAndRange();
    }
}

} // namespace zendrel
