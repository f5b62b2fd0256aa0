#pragma once

// The piano roll's arithmetic: the layout, beat and pitch to pixel conversions, the view's
// clamps and zooms, snapping and quantising, the limits of note drags and the hit tests.
// Everything here is a pure function of a view value and the clip, so tests need no window.

#include "model/InstrumentRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace zendrel::pianoroll
{

// Fixed parts of the layout, in pixels.
inline constexpr int keyboardWidth = 72;     // the keyboard strip; the grid starts right of it
inline constexpr int gridTop = 58;
inline constexpr int rulerTop = 34;
inline constexpr int rulerHeight = 24;
inline constexpr int velocityLaneFromBottom = 168;
inline constexpr int velocityLaneHeight = 104;
inline constexpr double minimumNoteBeats = 0.0625;

inline constexpr double minimumPixelsPerBeat = 18.0;
inline constexpr double maximumPixelsPerBeat = 420.0;
inline constexpr double minimumRowHeight = 5.0;
inline constexpr double maximumRowHeight = 32.0;

// What the editor shows: the beat at the grid's left edge, the pitch whose row starts at the
// grid's top edge, the two scales and the component's size.
struct PianoRollView
{
    double viewStartBeat = 0.0;
    double topPitch = 84.0;
    double pixelsPerBeat = 84.0;
    double rowHeight = 10.0;
    int width = 820;
    int height = 570;
};

// A selected note as it was when a drag began; every step of the drag starts again from it.
struct DraggedNote
{
    juce::String noteId;
    int noteNumber = 0;
    double startBeats = 0.0;          // in the clip's source
    double lengthBeats = 0.0;
    double visibleStartBeats = 0.0;   // from the clip's window start
    double visibleLengthBeats = 0.0;
    bool startEditable = false;
    bool endEditable = false;
};

struct NoteTimingChange
{
    juce::String noteId;
    int noteNumber = 0;
    double startBeats = 0.0;   // in the clip's source
    double lengthBeats = 0.0;
};

struct VelocityChange
{
    juce::String noteId;
    int velocity = 100;
};

// Halves to even, the rounding of the layout's pixel positions.
int roundHalfEven (double value);

int gridWidth (const PianoRollView& view);
int gridHeight (const PianoRollView& view);
inline int gridRight (const PianoRollView& view) { return keyboardWidth + gridWidth (view); }
inline int gridBottom (const PianoRollView& view) { return gridTop + gridHeight (view); }

juce::Rectangle<int> gridBounds (const PianoRollView& view);
juce::Rectangle<int> rulerBounds (const PianoRollView& view);
juce::Rectangle<int> velocityLaneBounds (const PianoRollView& view);

bool isInGrid (const PianoRollView& view, juce::Point<int> point);
bool isInVelocityLane (const PianoRollView& view, juce::Point<int> point);
bool isInRuler (const PianoRollView& view, juce::Point<int> point);

double visibleBeats (const PianoRollView& view);
double viewEndBeat (const PianoRollView& view);
double visibleRows (const PianoRollView& view);

int beatToX (const PianoRollView& view, double beat);
double xToBeat (const PianoRollView& view, double x);
int pitchToY (const PianoRollView& view, int pitch);
int yToPitch (const PianoRollView& view, double y);
int velocityToY (const PianoRollView& view, int velocity);
int yToVelocity (const PianoRollView& view, double y);
bool isPitchRowVisible (const PianoRollView& view, int pitch);

// Notes, measured against the clip's window ("shown" = some part lies in the window).
bool isNoteShown (const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);
bool isNoteInView (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);
int noteStartX (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);
juce::Rectangle<int> noteBounds (const PianoRollView& view, const pedagogical::MidiClip& clip,
                                 const pedagogical::MidiNote& note);
bool isStartEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);
bool isEndEditable (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);
int edgeZoneWidth (juce::Rectangle<int> noteRectangle);

// All of the above that painting a note needs, from one look at the part the window plays.
struct NoteLayout
{
    bool inView = false;            // isNoteInView
    juce::Rectangle<int> bounds;    // noteBounds
    int startX = 0;                 // noteStartX
    bool startEditable = false, endEditable = false;
};

NoteLayout noteLayout (const PianoRollView& view, const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note);

// View clamps and zooms; windowLength is the clip's visible length in beats.
PianoRollView clampView (PianoRollView view, double windowLength);
PianoRollView zoomHorizontally (PianoRollView view, double windowLength, double factor, int anchorX);
PianoRollView zoomVertically (PianoRollView view, double windowLength, double factor, int anchorY);
PianoRollView zoomToFit (PianoRollView view, const pedagogical::MidiClip& clip);

// The grid: 4 / division beats for the divisions 4, 8 and 16, a sixteenth for anything else.
double gridStepBeats (int division);
// Nearest multiple of the step, halves away from zero.
double snapToGrid (double beat, double step);
// Where quantising puts a shown note: on the grid that starts at the window's start, kept in
// the window and inside the source.
double quantizedStart (const pedagogical::MidiClip& clip, const pedagogical::MidiNote& note, double step);
// True when quantising with this division would move some shown note.
bool quantizeWouldMove (const pedagogical::MidiClip& clip, int division);
// The distance from a selection's first start to where a repeat of it lands: its span rounded
// up to whole grid steps, at least one step.
double repeatSpanBeats (double firstStart, double lastEnd, double step);

// Limits of a drag over the captured notes, so every note stays playable: pitches in 0..127,
// at least 1/16 beat inside the window, never before the source's start or past its end, never
// shorter than 1/16 beat.
int clampMovePitchDelta (const std::vector<DraggedNote>& notes, int deltaPitch);
double clampMoveBeatDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats);
double clampTrimEndDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats);
double clampTrimStartDelta (const std::vector<DraggedNote>& notes, const pedagogical::MidiClip& clip, double deltaBeats);

// Index of the note under the point (the later one of overlapping notes), or -1.
int noteIndexAt (const PianoRollView& view, const pedagogical::MidiClip& clip, juce::Point<int> point);
// Index of the velocity stem nearest the point within 6 pixels sideways (selected stems win
// ties), or -1.
int velocityStemIndexAt (const PianoRollView& view, const pedagogical::MidiClip& clip,
                         const std::function<bool (const juce::String&)>& isSelected, juce::Point<float> point);

// The velocities a stroke from one point to another gives. A targeted stroke touches the target
// note only, or with groupEdit the selected notes, all at the pointer's height; a free stroke
// draws a line over the stems it crosses.
struct VelocityStroke
{
    juce::Point<float> from, to;
    bool targeted = false;
    bool groupEdit = false;
    juce::String targetNoteId;
};

std::vector<VelocityChange> velocityStrokeChanges (const PianoRollView& view, const pedagogical::MidiClip& clip,
                                                   const VelocityStroke& stroke,
                                                   const std::function<bool (const juce::String&)>& isSelected);

// Keys and names.
bool isBlackKey (int pitch);
// With sharps, middle C (60) being "C3".
juce::String noteName (int pitch);
bool isWholeBeat (double beat);
bool isBarLine (double beat, double beatsPerBar);

} // namespace zendrel::pianoroll
