#include "editors/PianoRollGeometry.h"

#include <gtest/gtest.h>

namespace zendrel::pianoroll
{
namespace
{
pedagogical::MidiClip makeClip (double length = 4.0, double offset = 0.0, double sourceLength = 4.0)
{
    pedagogical::MidiClip clip;
    clip.id = "clip";
    clip.lengthBeats = length;
    clip.sourceOffsetBeats = offset;
    clip.sourceLengthBeats = sourceLength;
    return clip;
}

pedagogical::MidiNote makeNote (const char* id, int pitch, double start, double length, int velocity = 100)
{
    return { id, pitch, start, length, velocity };
}

TEST (PianoRollGeometry, BeatsAndPitchesMapToPixelsAtEveryZoom)
{
    struct Case
    {
        double pixelsPerBeat, rowHeight, viewStart, topPitch;
        double beat;
        int x;
        int pitch, rowTop;
    };
    const Case cases[] {
        { 84.0, 10.0, 0.0, 84.0, 1.0, 156, 84, 58 },
        { 84.0, 10.0, 0.0, 84.0, 0.25, 93, 83, 68 },
        { 18.0, 5.0, 2.0, 127.0, 4.0, 108, 120, 93 },
        { 420.0, 32.0, 0.5, 60.5, 0.75, 177, 60, 74 },
        { 100.0, 7.5, 1.0, 70.0, 0.0, -28, 69, 66 },   // a row top of 7.5 pixels goes to the even 8
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pixelsPerBeat << " px/beat, " << c.rowHeight << " px rows");
        const PianoRollView view { c.viewStart, c.topPitch, c.pixelsPerBeat, c.rowHeight, 820, 570 };
        EXPECT_EQ (beatToX (view, c.beat), c.x);
        EXPECT_NEAR (xToBeat (view, beatToX (view, c.beat)), c.beat, 0.5 / c.pixelsPerBeat);
        EXPECT_EQ (pitchToY (view, c.pitch), c.rowTop);
        // Every pixel of a row maps back to the row's pitch.
        const auto nextRowTop = pitchToY (view, c.pitch - 1);
        for (int y = c.rowTop; y < nextRowTop; ++y)
            EXPECT_EQ (yToPitch (view, y), c.pitch) << "y " << y;
    }
}

TEST (PianoRollGeometry, DefaultViewRowsAndLayout)
{
    const PianoRollView view;
    EXPECT_EQ (yToPitch (view, 67), 84);
    EXPECT_EQ (yToPitch (view, 68), 83);
    EXPECT_EQ (yToPitch (view, -500), 127);
    EXPECT_EQ (yToPitch (view, 5000), 0);

    EXPECT_EQ (gridBounds (view), juce::Rectangle<int> (72, 58, 732, 336));
    EXPECT_EQ (rulerBounds (view), juce::Rectangle<int> (72, 34, 732, 24));
    EXPECT_EQ (velocityLaneBounds (view), juce::Rectangle<int> (72, 402, 732, 104));

    // Sizes below the layout's needs keep a grid of at least one pixel.
    const PianoRollView tiny { 0.0, 84.0, 84.0, 10.0, 20, 30 };
    EXPECT_EQ (gridBounds (tiny), juce::Rectangle<int> (72, 58, 1, 1));
}

TEST (PianoRollGeometry, VelocityLaneMapping)
{
    const PianoRollView view;   // height 570
    EXPECT_EQ (velocityToY (view, 127), 570 - 161);
    EXPECT_EQ (velocityToY (view, 1), 570 - 71);
    EXPECT_EQ (velocityToY (view, 500), 570 - 161);
    EXPECT_EQ (velocityToY (view, -3), 570 - 71);

    for (int v = 1; v <= 127; ++v)
        EXPECT_NEAR (yToVelocity (view, velocityToY (view, v)), v, 1) << v;

    EXPECT_EQ (yToVelocity (view, 0), 127);
    EXPECT_EQ (yToVelocity (view, 569), 1);
}

TEST (PianoRollGeometry, NoteRectanglesAndEditableEdges)
{
    const PianoRollView view;   // beats 0 .. 8.71 in view
    struct Case
    {
        const char* what;
        pedagogical::MidiClip clip;
        pedagogical::MidiNote note;
        juce::Rectangle<int> bounds;
        bool startEditable, endEditable;
    };
    const Case cases[] {
        { "plain", makeClip(), makeNote ("n", 80, 1.0, 1.0), { 156, 99, 84, 8 }, true, true },
        { "0.01 beat is 4 pixels wide", makeClip(), makeNote ("n", 80, 1.0, 0.01), { 156, 99, 4, 8 }, true, true },
        { "cut by the window start", makeClip (4.0, 2.0, 8.0), makeNote ("n", 80, 1.0, 2.0), { 72, 99, 84, 8 }, false, true },
        { "cut by the window end", makeClip (2.0, 0.0, 4.0), makeNote ("n", 80, 1.0, 2.0), { 156, 99, 84, 8 }, true, false },
        { "cut by the view's right edge", makeClip (16.0, 0.0, 16.0), makeNote ("n", 80, 8.0, 2.0), { 744, 99, 60, 8 }, true, false },
        { "outside the window", makeClip (2.0, 0.0, 4.0), makeNote ("n", 80, 3.0, 1.0), {}, false, false },
        { "past the source's end", makeClip(), makeNote ("n", 80, 3.0, 2.0), {}, false, false },
        { "row above the grid", makeClip(), makeNote ("n", 90, 1.0, 1.0), {}, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (noteBounds (view, c.clip, c.note), c.bounds);
        EXPECT_EQ (isStartEditable (view, c.clip, c.note), c.startEditable);
        EXPECT_EQ (isEndEditable (view, c.clip, c.note), c.endEditable);
    }

    // The view's left edge cuts a note too.
    PianoRollView scrolled = view;
    scrolled.viewStartBeat = 1.5;
    const auto clip = makeClip (16.0, 0.0, 16.0);
    const auto note = makeNote ("n", 80, 1.0, 2.0);
    EXPECT_FALSE (isStartEditable (scrolled, clip, note));
    EXPECT_EQ (noteBounds (scrolled, clip, note).getX(), 72);
}

TEST (PianoRollGeometry, EdgeZoneGrowsWithTheNoteUpToSevenPixels)
{
    const std::pair<int, int> cases[] { { 4, 1 }, { 6, 1 }, { 10, 3 }, { 17, 7 }, { 20, 7 }, { 200, 7 } };
    for (const auto& [width, zone] : cases)
        EXPECT_EQ (edgeZoneWidth ({ 0, 0, width, 8 }), zone) << width;
}

TEST (PianoRollGeometry, GridStepAndSnapping)
{
    EXPECT_DOUBLE_EQ (gridStepBeats (4), 1.0);
    EXPECT_DOUBLE_EQ (gridStepBeats (8), 0.5);
    EXPECT_DOUBLE_EQ (gridStepBeats (16), 0.25);
    EXPECT_DOUBLE_EQ (gridStepBeats (3), 0.25);

    struct Case
    {
        double beat, step, snapped;
    };
    const Case cases[] {
        { 1.25, 0.5, 1.5 },    // 2.5 steps go away from zero
        { 1.24, 0.5, 1.0 },
        { 3.5, 1.0, 4.0 },
        { -0.5, 1.0, -1.0 },
        { 0.37, 0.25, 0.25 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (snapToGrid (c.beat, c.step), c.snapped) << c.beat << " on " << c.step;
}

TEST (PianoRollGeometry, QuantisingKeepsNotesInTheWindowAndTheSource)
{
    struct Case
    {
        const char* what;
        pedagogical::MidiClip clip;
        pedagogical::MidiNote note;
        double step, start;
    };
    const Case cases[] {
        { "nearest step", makeClip(), makeNote ("n", 60, 1.3, 0.5), 0.5, 1.5 },
        { "0.4 before the end stays in the window", makeClip(), makeNote ("n", 60, 3.6, 0.4), 1.0, 3.6 },
        { "length 1 from 0.4 before the end", makeClip(), makeNote ("n", 60, 3.6, 0.4), 0.25, 3.5 },
        { "grid starts at the window start", makeClip (4.0, 0.3, 8.0), makeNote ("n", 60, 1.2, 0.5), 1.0, 1.3 },
        { "never before the window", makeClip (4.0, 0.3, 8.0), makeNote ("n", 60, 0.1, 0.5), 1.0, 0.3 },
        { "longer than the window, held inside the source", makeClip (1.0, 2.0, 4.0), makeNote ("n", 60, 1.5, 2.4), 1.0, 1.6 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (quantizedStart (c.clip, c.note, c.step), c.start, 1e-9) << c.what;

    // The window case of the menu: a 1-beat note 0.4 before the end of a 4-beat window goes to 3.
    auto clip = makeClip();
    clip.notes = { makeNote ("n", 60, 2.6, 1.0) };
    EXPECT_DOUBLE_EQ (quantizedStart (clip, clip.notes[0], 1.0), 3.0);
    EXPECT_TRUE (quantizeWouldMove (clip, 4));

    clip.notes = { makeNote ("a", 60, 0.0, 1.0), makeNote ("b", 62, 1.5, 0.5), makeNote ("hidden", 64, 3.9, 0.1) };
    clip.lengthBeats = 3.0;
    EXPECT_FALSE (quantizeWouldMove (clip, 8));   // the note past the window does not count
    EXPECT_TRUE (quantizeWouldMove (clip, 4));
}

TEST (PianoRollGeometry, RepeatSpanIsWholeGridSteps)
{
    EXPECT_DOUBLE_EQ (repeatSpanBeats (0.0, 1.3, 1.0), 2.0);
    EXPECT_DOUBLE_EQ (repeatSpanBeats (0.1, 0.1 + 2.0, 1.0), 2.0);   // exactly two steps stay two
    EXPECT_DOUBLE_EQ (repeatSpanBeats (1.0, 1.0, 0.25), 0.25);
    EXPECT_DOUBLE_EQ (repeatSpanBeats (0.0, 0.3, 0.25), 0.5);
}

TEST (PianoRollGeometry, DragLimitsKeepNotesPlayable)
{
    const auto clip = makeClip (4.0, 4.0, 12.0);   // window 4..8 of a 12-beat source

    // A group whose highest note is 125 goes up by two semitones at most.
    const std::vector<DraggedNote> group { { "a", 125, 5.0, 1.0, 1.0, 1.0, true, true },
                                           { "b", 100, 6.0, 1.0, 2.0, 1.0, true, true } };
    EXPECT_EQ (clampMovePitchDelta (group, 5), 2);
    EXPECT_EQ (clampMovePitchDelta (group, -120), -100);

    // Far to the left a 2-beat note keeps 1/16 beat inside the window.
    const std::vector<DraggedNote> single { { "a", 60, 5.0, 2.0, 1.0, 2.0, true, true } };
    EXPECT_DOUBLE_EQ (5.0 + clampMoveBeatDelta (single, clip, -100.0), 4.0 - 2.0 + 0.0625);
    // Far to the right: 1/16 beat left before the window's end.
    EXPECT_DOUBLE_EQ (5.0 + clampMoveBeatDelta (single, clip, 100.0), 8.0 - 0.0625);
    // Never past the source's end.
    const auto shortSource = makeClip (4.0, 4.0, 8.5);
    EXPECT_DOUBLE_EQ (5.0 + clampMoveBeatDelta (single, shortSource, 100.0), 6.5);

    // Trims: never shorter than 1/16, never outside the window; uneditable edges are left out.
    const std::vector<DraggedNote> trims { { "a", 60, 5.0, 1.0, 1.0, 1.0, true, true },
                                           { "b", 62, 3.0, 3.0, 0.0, 2.0, false, true } };
    EXPECT_DOUBLE_EQ (clampTrimEndDelta (trims, clip, -5.0), 0.0625 - 1.0);
    EXPECT_DOUBLE_EQ (clampTrimEndDelta (trims, clip, 5.0), 2.0);
    EXPECT_DOUBLE_EQ (clampTrimStartDelta (trims, clip, -5.0), -1.0);
    EXPECT_DOUBLE_EQ (clampTrimStartDelta (trims, clip, 5.0), 1.0 - 0.0625);
}

TEST (PianoRollGeometry, ViewClampsAndZooms)
{
    PianoRollView view;
    const auto clip = makeClip (32.0, 0.0, 32.0);

    // The beat under the anchor stays under it, and scales stop at their limits.
    const auto zoomed = zoomHorizontally (view, 32.0, 2.0, 72 + 168);
    EXPECT_DOUBLE_EQ (zoomed.pixelsPerBeat, 168.0);
    EXPECT_NEAR (xToBeat (zoomed, 72 + 168), 2.0, 1e-9);
    EXPECT_DOUBLE_EQ (zoomHorizontally (view, 32.0, 100.0, 200).pixelsPerBeat, 420.0);
    EXPECT_DOUBLE_EQ (zoomHorizontally (view, 32.0, 0.01, 200).pixelsPerBeat, 18.0);

    // An anchor outside the grid becomes the grid's centre.
    const auto centred = zoomHorizontally (view, 32.0, 2.0, 10);
    EXPECT_NEAR (xToBeat (centred, 72 + 366), xToBeat (view, 72 + 366), 1e-9);

    const auto taller = zoomVertically (view, 32.0, 2.0, 58 + 100);
    EXPECT_DOUBLE_EQ (taller.rowHeight, 20.0);
    EXPECT_EQ (yToPitch (taller, 58 + 100), yToPitch (view, 58 + 100));
    EXPECT_DOUBLE_EQ (zoomVertically (view, 32.0, 0.1, 100).rowHeight, 5.0);

    // Clamps: no scrolling past the clip's end, the top row never below what fits.
    view.viewStartBeat = 100.0;
    view.topPitch = 2.0;
    const auto clamped = clampView (view, 32.0);
    EXPECT_NEAR (clamped.viewStartBeat, 32.0 - 732.0 / 84.0, 1e-9);
    EXPECT_NEAR (clamped.topPitch, 336.0 / 10.0 - 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (clampView (view, 2.0).viewStartBeat, 0.0);

    // Framing an empty clip shows 60..72 with two spare rows; a short clip stops at 420 px/beat.
    const auto framed = zoomToFit (PianoRollView {}, makeClip (0.5, 0.0, 4.0));
    EXPECT_DOUBLE_EQ (framed.pixelsPerBeat, 420.0);
    EXPECT_NEAR (framed.rowHeight, 336.0 / 17.0, 1e-9);
    EXPECT_DOUBLE_EQ (framed.topPitch, 74.0);

    auto withNotes = clip;
    withNotes.notes = { makeNote ("a", 40, 0.0, 1.0), makeNote ("b", 50, 1.0, 1.0), makeNote ("gone", 120, 40.0, 1.0) };
    const auto fitted = zoomToFit (view, withNotes);
    EXPECT_DOUBLE_EQ (fitted.pixelsPerBeat, 732.0 / 32.0);
    EXPECT_DOUBLE_EQ (fitted.rowHeight, 336.0 / 15.0);
    EXPECT_DOUBLE_EQ (fitted.topPitch, 52.0);
}

TEST (PianoRollGeometry, HitTests)
{
    const PianoRollView view;
    auto clip = makeClip();
    clip.notes = { makeNote ("early", 80, 1.0, 2.0, 100), makeNote ("late", 80, 1.5, 1.0, 100) };

    EXPECT_EQ (noteIndexAt (view, clip, { 200, 103 }), 1);   // overlapping: the later one wins
    EXPECT_EQ (noteIndexAt (view, clip, { 160, 103 }), 0);
    EXPECT_EQ (noteIndexAt (view, clip, { 156, 99 }), 0);    // left and top inclusive
    EXPECT_EQ (noteIndexAt (view, clip, { 324, 103 }), -1);  // right exclusive
    EXPECT_EQ (noteIndexAt (view, clip, { 160, 107 }), -1);  // bottom exclusive

    // Stems: nearest within 6 pixels; an equal score goes to the selected stem.
    clip.notes = { makeNote ("a", 80, 1.0, 1.0, 64), makeNote ("b", 70, 1.0, 1.0, 64), makeNote ("c", 70, 2.0, 1.0, 120) };
    const auto y64 = (float) velocityToY (view, 64);
    const auto none = [] (const juce::String&) { return false; };
    const auto onlyB = [] (const juce::String& id) { return id == "b"; };
    EXPECT_EQ (velocityStemIndexAt (view, clip, none, { 156.0f, y64 }), 0);
    EXPECT_EQ (velocityStemIndexAt (view, clip, onlyB, { 156.0f, y64 }), 1);
    EXPECT_EQ (velocityStemIndexAt (view, clip, none, { 162.0f, y64 }), 0);
    EXPECT_EQ (velocityStemIndexAt (view, clip, none, { 163.0f, y64 }), -1);
    EXPECT_EQ (velocityStemIndexAt (view, clip, none, { 240.0f, (float) velocityToY (view, 120) }), 2);
}

TEST (PianoRollGeometry, VelocityStrokes)
{
    const PianoRollView view;
    auto clip = makeClip();
    clip.notes = { makeNote ("a", 80, 0.0, 1.0, 10), makeNote ("b", 80, 1.0, 1.0, 10), makeNote ("c", 80, 2.0, 1.0, 10),
                   makeNote ("d", 80, 3.0, 1.0, 10) };
    const auto selectedBC = [] (const juce::String& id) { return id == "b" || id == "c"; };
    const auto y99 = 429.0f;   // (499 - y) * 1.4 + 1 is velocity 99 here, 40.2 at 471
    const auto y40 = 471.0f;

    const auto describe = [] (const std::vector<VelocityChange>& changes) {
        juce::StringArray parts;
        for (const auto& c : changes)
            parts.add (c.noteId + "=" + juce::String (c.velocity));
        return parts.joinIntoString (" ");
    };

    // A free line from a's stem to c's stem crosses a, b and c.
    EXPECT_EQ (describe (velocityStrokeChanges (view, clip, { { 72.0f, y99 }, { 240.0f, y40 }, false, false, {} }, selectedBC)),
               "a=99 b=70 c=40");
    // Targeted at b alone: only b, at the pointer's height.
    EXPECT_EQ (describe (velocityStrokeChanges (view, clip, { { 156.0f, y99 }, { 156.0f, y40 }, true, false, "b" }, selectedBC)),
               "b=40");
    // A group stroke sets every selected note to the pointer's height, wherever they are.
    EXPECT_EQ (describe (velocityStrokeChanges (view, clip, { { 156.0f, y40 }, { 160.0f, y99 }, true, true, "b" }, selectedBC)),
               "b=99 c=99");
}

TEST (PianoRollGeometry, NoteNamesAndBarLines)
{
    const std::pair<int, const char*> names[] { { 60, "C3" }, { 0, "C-2" }, { 120, "C8" }, { 61, "C#3" }, { 127, "G8" } };
    for (const auto& [pitch, name] : names)
        EXPECT_EQ (noteName (pitch), name);

    EXPECT_TRUE (isBlackKey (1));
    EXPECT_FALSE (isBlackKey (4));
    EXPECT_TRUE (isBarLine (6.0, 3.0));
    EXPECT_FALSE (isBarLine (4.0, 3.0));
    EXPECT_TRUE (isWholeBeat (4.0000001));
    EXPECT_FALSE (isBarLine (1.5, 0.5));   // bars shorter than a beat only fall on whole beats
}

} // namespace
} // namespace zendrel::pianoroll
