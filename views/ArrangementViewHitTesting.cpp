/*
 * Turns a pixel position into the element of the arrangement beneath it, such as a header control,
 * a clip, a handle or a marker flag. The free functions hold plain geometry, while the view's
 * methods combine the model with what geometry() returns and scan the tracks. Rows count the audio
 * tracks first and the instrument tracks after them, so an instrument index is the row minus the
 * number of audio tracks. Clip, crossfade and marker hits point straight into the model, so they
 * must not be kept across a change to its lists; a null pointer means that nothing was hit.
 */
#include "views/ArrangementView.h"

#include <cmath>

namespace zendrel
{
namespace
{
bool isExternal (const pedagogical::InstrumentTrack& track)
{
    return track.instrument == pedagogical::externalInstrumentType;
}

// Limits the value to one thousand million either way before rounding, because a far scroll or a
// high zoom can give a pixel count that does not fit in an int.
int roundedPixels (double value)
{
    return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, value));
}
} // namespace

// The right and bottom edges are excluded, so areas that touch never both match. An area at x 6
// with width 25 covers 6 to 30. An empty rectangle contains no point, which is how controls absent
// from a header stay out of hit testing.
bool rectangleContains (juce::Rectangle<int> r, juce::Point<int> p)
{
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}

TrackHeaderLayout makeTrackHeaderLayout (const pedagogical::ProjectModel& model, const ArrangementGeometry& geometry, int row)
{
    TrackHeaderLayout layout;
    const auto audioCount = (int) model.tracks.size();

    // A row outside the model gets a layout of empty rectangles, so hit testing it gives
    // HeaderPart::none without a special case.
    if (row < 0 || row >= arrangementRowCount (model))
        return layout;

    const auto top = geometry.rowTop (row);
    const bool audio = row < audioCount;
    // The test for an audio row comes first, so the instrument index is never computed from a
    // negative difference.
    const bool external = ! audio && isExternal (model.instrumentTracks[(size_t) (row - audioCount)]);

    layout.nameArea = { 6, top + 7, 162, 26 };
    layout.menuButton = { 168, top + 7, 22, 26 };
    layout.muteButton = { 6, top + 35, 25, 22 };
    layout.soloButton = { 34, top + 35, 25, 22 };
    layout.armButton = { 62, top + 35, 25, 22 };
    layout.monitorButton = { 90, top + 35, 30, 22 };

    // One of three areas is filled according to the kind of track; the other two stay empty.
    if (audio)
        layout.inputBadge = { 164, top + 35, 26, 22 };
    else if (external)
        layout.externalLabel = { 124, top + 35, 60, 22 };
    else
        layout.instrumentChooser = { 122, top + 35, 64, 22 };

    // An external instrument has no level or pan bar. Its output box takes their place, from top +
    // 61 to top + 103, where the two bars would span top + 59 to top + 101.
    if (external)
    {
        layout.midiOutputBox = { 6, top + 61, 184, 42 };
    }
    else
    {
        layout.levelBar = { 6, top + 59, 184, 20 };
        layout.panBar = { 6, top + 81, 184, 20 };
    }

    return layout;
}

HeaderPart hitTestHeaderLayout (const TrackHeaderLayout& layout, juce::Point<int> p)
{
    // The input badge and the external label are drawn only, never hit.
    const std::pair<juce::Rectangle<int>, HeaderPart> order[] = {
        { layout.menuButton, HeaderPart::menuButton },   { layout.muteButton, HeaderPart::mute },
        { layout.soloButton, HeaderPart::solo },         { layout.armButton, HeaderPart::recordArm },
        { layout.monitorButton, HeaderPart::inputMonitor }, { layout.instrumentChooser, HeaderPart::instrumentChooser },
        { layout.levelBar, HeaderPart::level },          { layout.panBar, HeaderPart::pan },
        { layout.midiOutputBox, HeaderPart::midiOutput }, { layout.nameArea, HeaderPart::name },
    };

    // The first matching area wins. The areas set by makeTrackHeaderLayout do not overlap, so the
    // order starts to matter only if that layout changes.
    for (const auto& [area, part] : order)
        if (rectangleContains (area, p))
            return part;

    return HeaderPart::none;
}

// Finds which end of a clip the pointer can grab, leaving the middle free for moving the clip.
ClipEdgeZone clipEdgeZoneOf (juce::Rectangle<int> bounds, juce::Point<int> p)
{
    if (! rectangleContains (bounds, p))
        return ClipEdgeZone::none;

    // The grab zone is 1 to 8 pixels deep and shrinks with the clip. A width of 100 gives 8; a
    // width of 12 gives (12 - 4) / 2 = 4, which leaves the pixels at offsets 5 to 7 as the middle.
    const auto zone = juce::jmin (8, juce::jmax (1, (bounds.getWidth() - 4) / 2));
    const auto distLeft = std::abs (p.x - bounds.getX());
    const auto distRight = std::abs (bounds.getRight() - p.x);

    if (juce::jmin (distLeft, distRight) > zone)
        return ClipEdgeZone::none;

    // A point equally far from both ends counts as the left one.
    return distRight < distLeft ? ClipEdgeZone::right : ClipEdgeZone::left;
}

int markerFlagWidth (const juce::String& name)
{
    return markerFlagWidth (juce::Font (11.0f), name);
}

// Adds 27 pixels to the text and keeps the flag between 42 and 128 wide: a text of 50 gives 77,
// one of 10 gives 42. Taking the font as an argument lets a loop over many markers reuse one.
int markerFlagWidth (const juce::Font& font, const juce::String& name)
{
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (name));
    return juce::jlimit (42, 128, textWidth + 27);
}

//==============================================================================
// Rows and headers

int ArrangementView::findTrackRowAt (juce::Point<int> p) const
{
    // Points above the rows must be rejected before the division, because integer division rounds
    // toward zero and would place a point just above the first row inside it.
    if (p.x < 0 || p.x > arrangement::headerWidth - 1 || p.y < arrangement::rulerHeight)
        return -1;

    const auto row = (p.y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;
    return row < rowCount() ? row : -1;
}

// Gives an empty string for a row that is negative or past the last instrument track.
juce::String ArrangementView::getTrackIdForRow (int row) const
{
    const auto audioCount = (int) model.tracks.size();

    if (row < 0)
        return {};

    if (row < audioCount)
        return model.tracks[(size_t) row].id;

    if (row - audioCount < (int) model.instrumentTracks.size())
        return model.instrumentTracks[(size_t) (row - audioCount)].id;

    return {};
}

// Looks at the height only, so it works over the timeline as well as the headers. Instrument rows
// give an empty string.
juce::String ArrangementView::getAudioTrackIdAtY (int y) const
{
    if (y < arrangement::rulerHeight)
        return {};

    const auto row = (y - arrangement::rulerHeight) / arrangement::rowHeight + firstVisibleRow;
    return row >= 0 && row < (int) model.tracks.size() ? model.tracks[(size_t) row].id : juce::String();
}

TrackHeaderLayout ArrangementView::getTrackHeaderLayout (int row) const
{
    return makeTrackHeaderLayout (model, geometry(), row);
}

HeaderPart ArrangementView::hitTestTrackHeader (int row, juce::Point<int> p) const
{
    return hitTestHeaderLayout (getTrackHeaderLayout (row), p);
}

//==============================================================================
// Clips and their handles

AudioClipHit ArrangementView::findAudioClipAt (juce::Point<int> p) const
{
    // The timeline rectangle is tested first, so the part of a clip scrolled under the headers or
    // the ruler cannot be hit.
    const auto g = geometry();
    const juce::Rectangle<int> timeline (arrangement::headerWidth, arrangement::rulerHeight,
                                         g.width - arrangement::headerWidth, g.height - arrangement::rulerHeight);

    if (! rectangleContains (timeline, p))
        return {};

    for (int i = 0; i < (int) model.tracks.size(); ++i)
    {
        const auto bodyTop = g.rowTop (i) + arrangement::clipTopInset;

        // Rows whose clip band misses the pointer are dropped before the bounds of their clips are
        // worked out. Where clips overlap, the earlier one in the list wins.
        if (p.y < bodyTop || p.y >= bodyTop + arrangement::clipHeight)
            continue;

        for (const auto& clip : model.tracks[(size_t) i].clips)
        {
            const auto body = g.audioClipBody (i, clip.startSeconds, clip.durationSeconds);

            if (rectangleContains (body, p))
                return { &clip, body, i };
        }
    }

    return {};
}

MidiClipHit ArrangementView::findMidiClipAt (juce::Point<int> p) const
{
    if (p.x <= arrangement::headerWidth - 1 || p.y < arrangement::rulerHeight)
        return {};

    const auto g = geometry();
    const auto d = (p.y - arrangement::rulerHeight) / arrangement::rowHeight;
    // The row comes straight from the height instead of a scan. With 3 audio tracks,
    // firstVisibleRow 2 and d 2, the row is 4 and the index 1; an audio row gives a negative index
    // and no hit.
    const auto row = firstVisibleRow + d;
    const auto index = row - (int) model.tracks.size();

    if (index < 0 || index >= (int) model.instrumentTracks.size())
        return {};

    for (const auto& clip : model.instrumentTracks[(size_t) index].clips)
    {
        const auto body = g.midiClipBody (row, clip.startBeats, clip.lengthBeats, model.tempo);

        if (rectangleContains (body, p))
            return { &clip, body, row };
    }

    return {};
}

juce::Rectangle<int> ArrangementView::getMidiClipBounds (int row, double startBeats, double lengthBeats) const
{
    return geometry().midiClipBody (row, startBeats, lengthBeats, model.tempo);
}

ClipEdgeZone ArrangementView::getClipEdgeZone (const AudioClipHit& hit, juce::Point<int> p) const
{
    return hit.clip == nullptr ? ClipEdgeZone::none : clipEdgeZoneOf (hit.bounds, p);
}

ClipEdgeZone ArrangementView::getClipEdgeZone (const MidiClipHit& hit, juce::Point<int> p) const
{
    return hit.clip == nullptr ? ClipEdgeZone::none : clipEdgeZoneOf (hit.bounds, p);
}

AudioClipHit ArrangementView::findFadeHandleAt (juce::Point<int> p) const
{
    if (p.x < arrangement::headerWidth)
        return {};

    const auto g = geometry();

    for (int i = 0; i < (int) model.tracks.size(); ++i)
    {
        const auto top = g.rowTop (i);

        if (p.y < top + 12 || p.y > top + 30)
            continue;

        for (const auto& clip : model.tracks[(size_t) i].clips)
        {
            // A clip without a fade has its handle on the clip's own edge. One that starts at 2 s,
            // lasts 8 s and fades out over 1 s has its second handle at 9 s. The hit does not tell
            // which of the two was found.
            const auto fadeInX = g.xOf (clip.startSeconds + clip.fadeInSeconds);
            const auto fadeOutX = g.xOf (clip.startSeconds + clip.durationSeconds - clip.fadeOutSeconds);

            if (std::abs (p.x - fadeInX) <= arrangement::edgeHandlePixels
                || std::abs (p.x - fadeOutX) <= arrangement::edgeHandlePixels)
                return { &clip, g.audioClipBody (i, clip.startSeconds, clip.durationSeconds), i };
        }
    }

    return {};
}

AudioClipHit ArrangementView::findGainLineAt (juce::Point<int> p) const
{
    if (selectedClipId.isEmpty())
        return {};

    const auto g = geometry();

    for (int i = 0; i < (int) model.tracks.size(); ++i)
    {
        for (const auto& clip : model.tracks[(size_t) i].clips)
        {
            // Only the clip named by selectedClipId can be hit, so once it is found the search
            // ends, whether the pointer is on its line or not.
            if (clip.id != selectedClipId)
                continue;

            const auto body = g.audioClipBody (i, clip.startSeconds, clip.durationSeconds);
            const auto x0 = roundedPixels ((clip.startSeconds - viewStartSeconds) * pixelsPerSecond);

            // The test needs a body at least 20 pixels wide, since the range runs from x0 + 207 to
            // x0 + width + 187.
            if (p.x < x0 + 207 || p.x > x0 + body.getWidth() + 187)
                return {};

            // Maps +12 dB to 22 pixels below the row top and -24 dB to 90. At 0 dB the offset is
            // 12 / 36 * 68, rounded to 23, so the line lies at 45.
            const auto lineY = g.rowTop (i) + 22 + roundedPixels ((12.0 - clip.gainDb) / 36.0 * 68.0);

            if (std::abs (p.y - lineY) < 6)
                return { &clip, body, i };

            return {};
        }
    }

    return {};
}

CrossfadeHandleHit ArrangementView::findCrossfadeHandleAt (juce::Point<int> p) const
{
    const auto g = geometry();

    for (int i = 0; i < (int) model.tracks.size(); ++i)
    {
        if (std::abs (p.y - (g.rowTop (i) + 56)) > 8)
            continue;

        const auto& track = model.tracks[(size_t) i];

        for (const auto& crossfade : track.crossfades)
        {
            for (size_t k = 1; k < track.clips.size(); ++k)
            {
                // The two clips must be neighbours in the list and in this order; otherwise the
                // crossfade offers no handle.
                if (track.clips[k - 1].id != crossfade.leftClipId || track.clips[k].id != crossfade.rightClipId)
                    continue;

                // The handles stand half the duration either side of the right clip's start, and
                // at least 5 pixels from it, so that a very short crossfade can still be grabbed.
                // The flag in the result is true for the left handle, which is tested first.
                const auto half = juce::jmax (5, roundedPixels (crossfade.durationSeconds * pixelsPerSecond * 0.5));
                const auto junctionX = g.xOf (track.clips[k].startSeconds);

                if (std::abs (p.x - (junctionX - half)) <= arrangement::edgeHandlePixels)
                    return { &crossfade, true };

                if (std::abs (p.x - (junctionX + half)) <= arrangement::edgeHandlePixels)
                    return { &crossfade, false };
            }
        }
    }

    return {};
}

ClipJunctionHit ArrangementView::findClipJunctionAt (juce::Point<int> p) const
{
    const auto g = geometry();

    if (p.x < arrangement::headerWidth || p.x >= g.width)
        return {};

    for (int i = 0; i < (int) model.tracks.size(); ++i)
    {
        const auto top = g.rowTop (i);

        if (p.y < top || p.y >= top + arrangement::rowHeight)
            continue;

        const auto& clips = model.tracks[(size_t) i].clips;

        for (size_t k = 1; k < clips.size(); ++k)
        {
            // Two clips share a junction only if clipsMeet accepts them; the pointer may be
            // anywhere in the height of the row.
            if (! pedagogical::clipsMeet (clips[k - 1], clips[k]))
                continue;

            if (std::abs (p.x - g.xOf (clips[k].startSeconds)) <= arrangement::junctionPixels)
                return { &clips[k - 1], &clips[k] };
        }
    }

    return {};
}

const pedagogical::Marker* ArrangementView::findMarkerAt (juce::Point<int> p) const
{
    if (p.y < 2 || p.y > 27 || model.markers.empty())
        return nullptr;

    const auto g = geometry();
    const juce::Font font (11.0f);

    // Goes backwards, so where flags overlap the later marker in the list wins.
    for (auto it = model.markers.rbegin(); it != model.markers.rend(); ++it)
    {
        const auto m = g.xOf (it->timeSeconds);

        if (m <= 187 || m > g.width + 8)
            continue;

        // A flag begins 8 pixels left of its time. With the time at x 300 and a width of 77, it
        // covers 292 to 368.
        if (p.x >= m - 8 && p.x < m - 8 + markerFlagWidth (font, it->name))
            return &*it;
    }

    return nullptr;
}

} // namespace zendrel
