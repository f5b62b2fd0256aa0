/*
 * Turns a view value and a clip into pixel positions, hit results and limited edits, without
 * keeping state between calls. Horizontal work runs through beats counted from the clip window's
 * start, while a note's own start is counted in the clip's source, so functions that touch both
 * add or subtract sourceOffsetBeats. The note functions first ask getVisibleNoteRange for the part
 * the window plays, then place, clip or test that part. Zooms change a scale, shift the view's
 * origin to suit and finish in clampView, so the returned view is already within its scroll
 * limits.
 */
#include "editors/PianoRollGeometry.h"

#include "model/VisibleNoteRange.h"

#include <cmath>
#include <limits>

namespace zendrel::pianoroll
{
namespace
{
// Slack for comparing computed beats and rows, so that rounding in sums doesn't turn an equal
// value into a smaller or larger one.
constexpr double tolerance = 1.0e-6;

// NaN would pass straight through jlimit because its comparisons are false, so a non-finite value
// takes the fallback. Infinity takes it too, not the nearer bound. low must not exceed high.
double clampFinite (double value, double low, double high, double fallback)
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}
} // namespace

int roundHalfEven (double value)
{
    // Half the int range leaves room for callers to add layout offsets or subtract two results
    // without overflow. NaN takes the negative value, since NaN > 0 is false.
    if (! std::isfinite (value))
        return value > 0 ? std::numeric_limits<int>::max() / 2 : std::numeric_limits<int>::min() / 2;

    // Pixel positions far outside the view only need to stay outside it.
    const auto limited = juce::jlimit (-1.0e9, 1.0e9, value);
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // becomes 2 and 3.5 becomes 4.
    return (int) std::nearbyint (limited);
}

// The 88 is the 72 of keyboardWidth plus 16 pixels right of the grid, so a width of 820 gives 732.
// The minimum of 1 keeps later divisions by the width valid in a tiny component.
int gridWidth (const PianoRollView& view) { return juce::jmax (view.width - 88, 1); }
// With a height of 570 this gives 336, so the grid ends at 394, 8 pixels above the velocity lane's
// top at 402.
int gridHeight (const PianoRollView& view) { return juce::jmax (view.height - 234, 1); }

juce::Rectangle<int> gridBounds (const PianoRollView& view)
{
    return { keyboardWidth, gridTop, gridWidth (view), gridHeight (view) };
}

juce::Rectangle<int> rulerBounds (const PianoRollView& view)
{
    return { keyboardWidth, rulerTop, gridWidth (view), rulerHeight };
}

juce::Rectangle<int> velocityLaneBounds (const PianoRollView& view)
{
    return { keyboardWidth, view.height - velocityLaneFromBottom, gridWidth (view), velocityLaneHeight };
}

// Right and bottom edges are excluded, as in the ruler and lane tests, so a point on a shared edge
// belongs to one area only.
bool isInGrid (const PianoRollView& view, juce::Point<int> p)
{
    return p.x >= keyboardWidth && p.x < gridRight (view) && p.y >= gridTop && p.y < gridBottom (view);
}

bool isInVelocityLane (const PianoRollView& view, juce::Point<int> p)
{
    // The lane ends 64 pixels above the bottom, which is velocityLaneFromBottom less
    // velocityLaneHeight (168 - 104); change these together.
    return p.x >= keyboardWidth && p.x < gridRight (view) && p.y >= view.height - velocityLaneFromBottom
           && p.y < view.height - 64;
}

bool isInRuler (const PianoRollView& view, juce::Point<int> p)
{
    return p.x >= keyboardWidth && p.x < gridRight (view) && p.y >= rulerTop && p.y < gridTop;
}

double visibleBeats (const PianoRollView& view) { return gridWidth (view) / view.pixelsPerBeat; }
double viewEndBeat (const PianoRollView& view) { return view.viewStartBeat + visibleBeats (view); }
double visibleRows (const PianoRollView& view) { return gridHeight (view) / view.rowHeight; }

// Not limited to the grid: a beat before the view gives an x left of keyboardWidth. At 84 pixels
// per beat from beat 0, beat 2 lands on 72 + 168 = 240.
int beatToX (const PianoRollView& view, double beat)
{
    return keyboardWidth + roundHalfEven ((beat - view.viewStartBeat) * view.pixelsPerBeat);
}

double xToBeat (const PianoRollView& view, double x)
{
    return (x - keyboardWidth) / view.pixelsPerBeat + view.viewStartBeat;
}

// Gives the top edge of the pitch's row; lower pitches lie further down. With topPitch 84 and rows
// of 10, pitch 60 starts at 58 + 240 = 298.
int pitchToY (const PianoRollView& view, int pitch)
{
    return gridTop + roundHalfEven ((view.topPitch - pitch) * view.rowHeight);
}

int yToPitch (const PianoRollView& view, double y)
{
    // The small bias keeps a row's last pixel on that row.
    const auto pitch = std::ceil (view.topPitch - (y - gridTop) / view.rowHeight - tolerance);
    // With topPitch 84 and rows of 10, y 67 gives ceil (83.1) = 84 and y 68 gives 83. Without the
    // bias, a quotient rounded to just above 83 would come out as 84. Points beyond the keys give
    // the nearest end of 0..127.
    return (int) clampFinite (pitch, 0.0, 127.0, 0.0);
}

// Spreads 126 velocity steps over 90 pixels, 127 at the top. Neighbouring velocities can share a
// pixel, so the way back through yToVelocity is not exact: at height 570, velocity 3 is placed at
// y 498, which reads back as 2.
int velocityToY (const PianoRollView& view, int velocity)
{
    const auto v = juce::jlimit (1, 127, velocity);
    return roundHalfEven ((view.height - 71) - 90.0 * (v - 1) / 126.0);
}

int yToVelocity (const PianoRollView& view, double y)
{
    const double bottom = view.height - 71;
    const auto limited = juce::jlimit (bottom - 90.0, bottom, y);
    return juce::jlimit (1, 127, roundHalfEven ((limited - bottom) * 126.0 / -90.0 + 1.0));
}

// A partly visible row counts; a row that merely touches the grid's top or bottom edge does not.
bool isPitchRowVisible (const PianoRollView& view, int pitch)
{
    const auto top = pitchToY (view, pitch);
    return top < gridBottom (view) && top + view.rowHeight > gridTop;
}

bool isNoteShown (const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    return pedagogical::getVisibleNoteRange (clip, note).visible;
}

namespace
{
// The note functions below, from the part of the note the window plays.
using Range = pedagogical::VisibleNoteRange;

// The beat comparisons are strict, so a note that ends exactly at the view's left edge, or starts
// exactly at its right edge, is out of view.
bool isInView (const PianoRollView& view, const pedagogical::MidiNote& note, const Range& range)
{
    return range.visible && isPitchRowVisible (view, note.noteNumber) && range.startBeats < viewEndBeat (view)
           && view.viewStartBeat < range.startBeats + range.lengthBeats;
}

juce::Rectangle<int> boundsOf (const PianoRollView& view, const pedagogical::MidiNote& note, const Range& range)
{
    if (! range.visible)
        return {};

    // Both ends are rounded as positions, not as a start plus a rounded length, so a note's end
    // and the start of one that follows at the same beat fall on the same pixel.
    const auto x1 = roundHalfEven ((range.startBeats - view.viewStartBeat) * view.pixelsPerBeat);
    const auto x2 = roundHalfEven ((range.startBeats + range.lengthBeats - view.viewStartBeat) * view.pixelsPerBeat);
    const auto left = juce::jmax (keyboardWidth + x1, keyboardWidth);
    // The minimum width of 4 counts from the unclipped start. A note lying wholly left of the view
    // therefore ends up with right below left, unless its last pixels reach the grid.
    const auto right = juce::jmin (gridRight (view), keyboardWidth + x1 + juce::jmax (x2 - x1, 4));
    const auto rowTop = pitchToY (view, note.noteNumber);
    const auto top = juce::jmax (rowTop + 1, gridTop);
    // Leaves one pixel free above and below the note: a row of 10 holds a note 8 high. Below that,
    // the height stays at 4 even if the row is smaller, until the grid's bottom cuts it.
    const auto bottom = juce::jmin (gridBottom (view), rowTop + 1 + juce::jmax (roundHalfEven (view.rowHeight) - 2, 4));

    if (right < left || bottom < top)
        return {};

    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

// The note's real start must lie inside the window and not left of the view; otherwise the edge on
// screen is only a cut, and dragging it would not follow the note's start. The first test is in
// source beats, the second in window beats.
bool startEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note,
                    const Range& range)
{
    return range.visible && note.startBeats >= clip.sourceOffsetBeats - tolerance
           && range.startBeats >= view.viewStartBeat - tolerance;
}

// The same rule for the right edge: the note's real end must be neither past the window's end nor
// past the view's end.
bool endEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note,
                  const Range& range)
{
    return range.visible && note.endBeats() <= clip.sourceOffsetBeats + clip.lengthBeats + tolerance
           && range.startBeats + range.lengthBeats <= viewEndBeat (view) + tolerance;
}
} // namespace

bool isNoteInView (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    return isInView (view, note, pedagogical::getVisibleNoteRange (clip, note));
}

// Not clipped, unlike noteBounds: a note that starts before the view gives an x left of the grid,
// so callers check isNoteInView first.
int noteStartX (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    return beatToX (view, pedagogical::getVisibleNoteRange (clip, note).startBeats);
}

juce::Rectangle<int> noteBounds (const PianoRollView& view, const pedagogical::MidiClip& clip,
                                 const pedagogical::MidiNote& note)
{
    return boundsOf (view, note, pedagogical::getVisibleNoteRange (clip, note));
}

bool isStartEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    return startEditable (view, clip, note, pedagogical::getVisibleNoteRange (clip, note));
}

bool isEndEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    return endEditable (view, clip, note, pedagogical::getVisibleNoteRange (clip, note));
}

// Works out the visible range once and shares it between the results, where calling the separate
// functions would work it out for each.
NoteLayout noteLayout (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note)
{
    const auto range = pedagogical::getVisibleNoteRange (clip, note);
    return { isInView (view, note, range), boundsOf (view, note, range), beatToX (view, range.startBeats),
             startEditable (view, clip, note, range), endEditable (view, clip, note, range) };
}

int edgeZoneWidth (juce::Rectangle<int> noteRectangle)
{
    // Zones of this width at both ends leave at least 3 pixels between them from a width of 5 up:
    // a note 9 wide gets 3 + 3 + 3. From 17 pixels on the zone stays at 7.
    return juce::jlimit (1, 7, (noteRectangle.getWidth() - 3) / 2);
}

PianoRollView clampView (PianoRollView view, double windowLength)
{
    const auto length = std::isfinite (windowLength) ? windowLength : 0.0;
    // When the view shows more beats than the window has, the upper limit becomes 0 and the view
    // stays at the window's start.
    view.viewStartBeat = clampFinite (view.viewStartBeat, 0.0, juce::jmax (0.0, length - visibleBeats (view)), 0.0);
    // The lower limit puts pitch 0 in the last row: 33.6 visible rows give 32.6. The cap of 128
    // rows keeps that limit from passing 127 when the grid is taller than the whole keyboard.
    view.topPitch = clampFinite (view.topPitch, juce::jmax (juce::jmin (visibleRows (view), 128.0) - 1.0, 0.0), 127.0,
                                 127.0);
    return view;
}

// Keeps the beat under anchorX in place, as far as clampView allows. An anchor outside the grid,
// such as -1, means the grid's centre.
PianoRollView zoomHorizontally (PianoRollView view, double windowLength, double factor, int anchorX)
{
    const auto width = gridWidth (view);
    if (anchorX < keyboardWidth || anchorX > keyboardWidth + width)
        anchorX = keyboardWidth + width / 2;

    const auto oldScale = view.pixelsPerBeat;
    const auto newScale = clampFinite (oldScale * factor, minimumPixelsPerBeat, maximumPixelsPerBeat, oldScale);
    // Held as a double so that offset / width below is not an integer division.
    const double offset = anchorX - keyboardWidth;

    view.pixelsPerBeat = newScale;
    // The beat under the anchor, less the beats that lie left of it at the new scale. From start 0
    // and scale 84, doubling at offset 168 gives 2 - 1 = 1, and beat 2 is again 168 pixels in.
    view.viewStartBeat = offset / oldScale + view.viewStartBeat - (width / newScale) * (offset / width);
    return clampView (view, windowLength);
}

PianoRollView zoomVertically (PianoRollView view, double windowLength, double factor, int anchorY)
{
    const auto height = gridHeight (view);
    if (anchorY < gridTop || anchorY > gridTop + height)
        anchorY = gridTop + height / 2;

    const auto oldRow = view.rowHeight;
    const auto newRow = clampFinite (oldRow * factor, minimumRowHeight, maximumRowHeight, oldRow);
    const double offset = anchorY - gridTop;

    view.rowHeight = newRow;
    // Holds the pitch under the anchor: with topPitch 84 and rows going from 10 to 20 at offset
    // 100, the top becomes 84 - 10 + 5 = 79, and the anchor still reads 74.
    view.topPitch = view.topPitch - offset / oldRow + offset / newRow;
    return clampView (view, windowLength);
}

PianoRollView zoomToFit (PianoRollView view, const pedagogical::MidiClip& clip)
{
    // Treating the clip as at least one beat long avoids a division by zero for an empty length.
    view.pixelsPerBeat = clampFinite (gridWidth (view) / juce::jmax (clip.lengthBeats, 1.0), minimumPixelsPerBeat,
                                      maximumPixelsPerBeat, view.pixelsPerBeat);
    view.viewStartBeat = 0.0;

    // Start values outside 0..127, so highest stays at -1 when no note is shown and the default
    // range of 60 to 72 is used.
    int lowest = 128, highest = -1;
    for (const auto& note : clip.notes)
    {
        if (! isNoteShown (clip, note))
            continue;
        lowest = juce::jmin (lowest, note.noteNumber);
        highest = juce::jmax (highest, note.noteNumber);
    }

    if (highest < 0)
    {
        lowest = 60;
        highest = 72;
    }

    // The 5 is the row missing from highest - lowest plus two spare rows above and two below,
    // which matches topPitch at highest + 2. For 60 to 72 that is 17 rows, from 74 down to 58. If
    // the rows would fall under the minimum height, the lowest ones stay out of view.
    view.rowHeight = juce::jlimit (minimumRowHeight, maximumRowHeight, gridHeight (view) / (double) (highest - lowest + 5));
    view.topPitch = juce::jmin (highest + 2, 127);
    return clampView (view, clip.lengthBeats);
}

double gridStepBeats (int division)
{
    return (division == 4 || division == 8 || division == 16) ? 4.0 / division : 0.25;
}

// step must not be zero. The grid starts at beat 0 of whatever origin the caller measures from.
double snapToGrid (double beat, double step)
{
    return std::round (beat / step) * step;
}

// Works and answers in source beats. With the window at 0.5 and a step of 0.25, a start of 1.7 is
// 4.8 steps in, rounds to 5 and becomes 1.75.
double quantizedStart (const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note, double step)
{
    const auto windowStart = clip.sourceOffsetBeats;
    const auto windowEnd = windowStart + clip.lengthBeats;
    const auto onGrid = std::round ((note.startBeats - windowStart) / step) * step + windowStart;
    // Pulls the note back so that its end fits: in a window from 0.5 to 4.5, a one-beat note
    // rounded to 4.25 goes to 3.5. A note longer than the window starts at the window's start.
    const auto inWindow = onGrid < windowStart
                              ? windowStart
                              : juce::jmin (juce::jmax (windowEnd - note.lengthBeats, windowStart), onGrid);

    // The host keeps a long note inside the source as well; checking the same rule here means
    // the editor only starts an edit step when the host will move something.
    return juce::jmin (inWindow, juce::jmax (clip.sourceLengthBeats - note.lengthBeats, 0.0));
}

bool quantizeWouldMove (const pedagogical::MidiClip& clip, int division)
{
    if (division <= 0)
        return false;

    const auto step = 4.0 / division;
    // Notes outside the window are ignored, and a difference within the tolerance counts as
    // already on the grid.
    for (const auto& note : clip.notes)
        if (isNoteShown (clip, note) && std::abs (note.startBeats - quantizedStart (clip, note, step)) > tolerance)
            return true;

    return false;
}

double repeatSpanBeats (double firstStart, double lastEnd, double step)
{
    // The tolerance keeps a span of exactly n steps at n despite rounding in the sums.
    const auto steps = std::ceil ((lastEnd - firstStart) / step - tolerance);
    // A span of 0.6 beats with a step of 0.25 is 2.4 steps, so the repeat lands 0.75 later. The
    // minimum of one step keeps it from landing on the original.
    return juce::jmax (steps, 1.0) * step;
}

int clampMovePitchDelta (const std::vector<DraggedNote>& notes, int deltaPitch)
{
    if (notes.empty())
        return deltaPitch;

    int lowest = 127, highest = 0;
    for (const auto& n : notes)
    {
        lowest = juce::jmin (lowest, n.noteNumber);
        highest = juce::jmax (highest, n.noteNumber);
    }

    // One delta serves all the notes, so their intervals survive: with pitches from 50 to 120, a
    // move of 12 becomes 7.
    return juce::jlimit (-lowest, 127 - highest, deltaPitch);
}

namespace
{
// Unlike jlimit, this accepts a low above high, which notes with conflicting limits can produce;
// low then wins.
double clampBetween (double delta, double low, double high)
{
    return delta < low ? low : juce::jmin (delta, high);
}

constexpr double unbounded = std::numeric_limits<double>::infinity();
} // namespace

double clampMoveBeatDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats)
{
    if (notes.empty())
        return deltaBeats;

    const auto windowStart = clip.sourceOffsetBeats;
    const auto windowEnd = windowStart + clip.lengthBeats;
    double low = -unbounded, high = unbounded;

    for (const auto& n : notes)
    {
        // Each note narrows the shared range, so the tightest one decides and the spacing is kept.
        // With a window from 4 to 8 and a source of 16 beats, a one-beat note at 5 may move from
        // -1.9375 to 2.9375.
        low = juce::jmax (low, juce::jmax (windowStart - n.lengthBeats + minimumNoteBeats, 0.0) - n.startBeats);
        high = juce::jmin (high, juce::jmin (windowEnd - minimumNoteBeats, clip.sourceLengthBeats - n.lengthBeats)
                                     - n.startBeats);
    }

    return clampBetween (deltaBeats, low, high);
}

double clampTrimEndDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats)
{
    const auto windowEnd = clip.sourceOffsetBeats + clip.lengthBeats;
    double low = -unbounded, high = unbounded;

    for (const auto& n : notes)
    {
        // Notes whose end is cut off do not limit the others. If no note qualifies, the infinite
        // limits let the delta through unchanged.
        if (! n.endEditable)
            continue;
        high = juce::jmin (high, windowEnd - n.startBeats - n.lengthBeats);
        low = juce::jmax (low, minimumNoteBeats - n.lengthBeats);
    }

    return clampBetween (deltaBeats, low, high);
}

double clampTrimStartDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats)
{
    double low = -unbounded, high = unbounded;

    for (const auto& n : notes)
    {
        if (! n.startEditable)
            continue;
        // A positive delta shortens the note from the left, so its length sets the upper limit and
        // the window's start the lower one. A one-beat note at 5 in a window from 4 allows -1 to
        // 0.9375.
        high = juce::jmin (high, n.lengthBeats - minimumNoteBeats);
        low = juce::jmax (low, clip.sourceOffsetBeats - n.startBeats);
    }

    return clampBetween (deltaBeats, low, high);
}

// noteBounds is clipped to the grid, so a point outside the grid finds no note.
int noteIndexAt (const PianoRollView& view, const pedagogical::MidiClip& clip, juce::Point<int> point)
{
    for (int i = (int) clip.notes.size(); --i >= 0;)
    {
        const auto r = noteBounds (view, clip, clip.notes[(size_t) i]);
        if (r.getWidth() > 0 && r.getHeight() > 0 && r.contains (point))
            return i;
    }

    return -1;
}

int velocityStemIndexAt (const PianoRollView& view, const pedagogical::MidiClip& clip,
                         const std::function<bool (const juce::String&)>& isSelected, juce::Point<float> point)
{
    int best = -1;
    double bestScore = 0.0;

    for (size_t i = 0; i < clip.notes.size(); ++i)
    {
        const auto& note = clip.notes[i];
        if (! isNoteInView (view, clip, note))
            continue;

        const auto dx = std::abs (point.x - (double) noteStartX (view, clip, note));
        if (dx > 6.0)
            continue;

        const auto dy = std::abs (point.y - (double) velocityToY (view, note.velocity));
        // One pixel of height costs 32, more than the 13 that sideways distance (at most 6 pixels)
        // and the missing selection can add together. Height therefore separates stacked stems
        // first, then sideways distance, with selection worth half a pixel sideways.
        const auto score = 2.0 * (dx + 16.0 * dy) + (isSelected != nullptr && isSelected (note.id) ? 0.0 : 1.0);

        // The strict comparison keeps the earlier note when scores are equal.
        if (best < 0 || score < bestScore)
        {
            best = (int) i;
            bestScore = score;
        }
    }

    return best;
}

std::vector<VelocityChange> velocityStrokeChanges (const PianoRollView& view, const pedagogical::MidiClip& clip,
                                                   const VelocityStroke& stroke,
                                                   const std::function<bool (const juce::String&)>& isSelected)
{
    std::vector<VelocityChange> changes;
    const auto left = juce::jmin (stroke.from.x, stroke.to.x) - 6.0f;
    const auto right = juce::jmax (stroke.from.x, stroke.to.x) + 6.0f;
    const auto spanX = stroke.to.x - stroke.from.x;

    for (const auto& note : clip.notes)
    {
        if (! isNoteInView (view, clip, note))
            continue;

        if (stroke.targeted)
        {
            // A group edit without a selection test changes nothing.
            const bool takesPart = stroke.groupEdit ? (isSelected != nullptr && isSelected (note.id))
                                                    : note.id == stroke.targetNoteId;
            if (! takesPart)
                continue;
        }

        const auto x = (float) noteStartX (view, clip, note);
        // A group edit reaches selected notes anywhere in the view; other strokes, including those
        // with a single target, need the stem within 6 pixels of the stroke.
        if (! stroke.groupEdit && (x < left || x > right))
            continue;

        // A nearly vertical stroke takes its end height instead of dividing by almost zero. The
        // limit gives stems in the 6-pixel margin the height of the nearer end. From (100, 409) to
        // (200, 499) at height 570, a stem at 150 gets t 0.5, y 454 and velocity 64.
        const auto t = std::abs (spanX) <= 0.001f ? 1.0f : juce::jlimit (0.0f, 1.0f, (x - stroke.from.x) / spanX);
        const auto y = stroke.groupEdit ? stroke.to.y : stroke.from.y + (stroke.to.y - stroke.from.y) * t;
        const auto velocity = yToVelocity (view, y);

        // Leaving out unchanged velocities means an empty result tells the caller there is nothing
        // to edit.
        if (velocity != note.velocity)
            changes.push_back ({ note.id, velocity });
    }

    return changes;
}

bool isBlackKey (int pitch)
{
    // Adding 12 before the second remainder keeps negative pitches in 0..11, since % keeps the
    // sign.
    switch (((pitch % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::String noteName (int pitch)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // floor rather than integer division keeps octaves right below zero: pitch -1 is "B-3", not
    // "B-2".
    const auto octave = (int) std::floor (pitch / 12.0) - 2;
    return juce::String (names[((pitch % 12) + 12) % 12]) + juce::String (octave);
}

bool isWholeBeat (double beat)
{
    return std::abs (beat - std::round (beat)) <= tolerance;
}

// beatsPerBar must not be zero. With 4 beats per bar, beat 8 matches its nearest bar, while beat 6
// is 2 beats away from its own.
bool isBarLine (double beat, double beatsPerBar)
{
    return isWholeBeat (beat) && std::abs (beat - std::round (beat / beatsPerBar) * beatsPerBar) <= tolerance;
}

} // namespace zendrel::pianoroll
