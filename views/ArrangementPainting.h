#pragma once

#include "views/ArrangementView.h"

#include <vector>

namespace zendrel
{

//==============================================================================
// Colours of the arrangement's painter. The first nine are the palette the mixer shares.

namespace ArrangementColours
{
inline const juce::Colour background { 0xff171a1f };       // also dark text on light fills
inline const juce::Colour ruler { 0xff22262d };
inline const juce::Colour minorLine { 0xff303640 };        // minor ticks, lane separator, subdivisions
inline const juce::Colour text { 0xffe9edf2 };
inline const juce::Colour audioHeader { 0xff2c313a };      // also the base of the header toggles
inline const juce::Colour audioLane { 0xff1d2229 };
inline const juce::Colour mute { 0xff5b8def };
inline const juce::Colour audioAccent { 0xff63b3a4 };
inline const juce::Colour mutedText { 0xff9ca6b3 };        // labelled ticks, bar lines, icons at rest
inline const juce::Colour highlight { 0xffffc857 };        // solo, selection, fades, gain, playhead
inline const juce::Colour recordArm { 0xffe15b64 };
inline const juce::Colour monitor { 0xff69a8d8 };
inline const juce::Colour warning { 0xffff8b73 };
inline const juce::Colour instrumentLane { 0xff202331 };
inline const juce::Colour instrumentHeader { 0xff34384a };
inline const juce::Colour instrumentAccent { 0xffb69ad9 };
inline const juce::Colour lightPurple { 0xffd9c5f2 };
inline const juce::Colour sliderTrack { 0xff4b535e };
inline const juce::Colour gutter { 0xff20252d };
inline const juce::Colour gutterBorder { 0xff3a424d };
inline const juce::Colour scrollTrack { 0xff313944 };

inline const juce::Colour marker { 0xffe58b6b };
inline const juce::Colour markerFlag { 0xff3c2d2b };
inline const juce::Colour markerFlagHovered { 0xff704337 };
inline const juce::Colour audioClipBody { 0xff314e51 };
inline const juce::Colour gainLineAtRest { 0x8863b3a4 };
inline const juce::Colour crossfadeFill { 0x554f7ccf };
inline const juce::Colour crossfadeLines { 0xff91aef0 };
inline const juce::Colour junction { 0xffc7d0da };
inline const juce::Colour midiClip { 0xff54456a };
inline const juce::Colour midiClipHovered { 0xff65527e };
inline const juce::Colour midiMoveValidFill { 0xff315f59 };
inline const juce::Colour midiMoveInvalidFill { 0xff704d35 };
inline const juce::Colour midiMoveValidOutline { 0xff8bd3c7 };
inline const juce::Colour refused { 0xffffa552 };
inline const juce::Colour midiNote { 0xffc7a7eb };
inline const juce::Colour rangeFill { 0x335f8fc7 };
inline const juce::Colour rangeBand { 0xff7fa8d8 };
inline const juce::Colour disabledVeil { 0xa8171a1f };
inline const juce::Colour disabledHatch { 0x24e9edf2 };
inline const juce::Colour disabledBadge { 0xe32b3038 };
inline const juce::Colour disabledBadgeOutline { 0xffc4916b };
inline const juce::Colour disabledIcon { 0xffe1ae82 };
inline const juce::Colour disabledText { 0xfff0c49f };
inline const juce::Colour chooser { 0xff302b3a };
inline const juce::Colour chooserHovered { 0xff4a4058 };
} // namespace ArrangementColours

//==============================================================================
// Colour arithmetic and fonts.

/** The colour with its alpha replaced by alpha × 255, rounded. */
juce::Colour atAlpha (juce::Colour colour, double alpha);

/** Linear interpolation of all four channels, rounded. */
juce::Colour blendTowards (juce::Colour from, juce::Colour to, double proportion);

/** The typeface of every text the arrangement draws. */
juce::Font arrangementFont (float height, bool bold = false);

//==============================================================================
// Ruler and grid. Positions are computed for the whole visible span; the painter clips them
// to the timeline.

struct RulerTick
{
    int x = 0;
    int length = 0;   // rising from the ruler's bottom edge
    juce::Colour colour;
};

struct RulerMarks
{
    std::vector<RulerTick> ticks;
    std::vector<RulerLabel> labels;
};

/** The time at the right edge of the view (the scroll strip included). */
double arrangementViewEnd (const ArrangementGeometry& geometry);

/** Seconds per beat for a tempo; a non-positive tempo counts as 120. */
double secondsPerBeatAt (double tempo);

/** Ticks and labels of the ruler in seconds (the project's time grid is on). */
RulerMarks makeTimeRulerMarks (const ArrangementGeometry& geometry);

/** Ticks, bar numbers and beat labels of the ruler in bars and beats. */
RulerMarks makeMusicalRulerMarks (const ArrangementGeometry& geometry, double tempo);

struct PlacedRulerLabel
{
    juce::Rectangle<int> box;
    juce::String text;
    bool major = false;
};

/** Major labels first, then from left to right; a label whose box comes within 4 px of one
    already placed, or that lies outside the timeline, is dropped. */
std::vector<PlacedRulerLabel> placeRulerLabels (std::vector<RulerLabel> labels, int viewWidth);

struct GridLine
{
    int x = 0;
    juce::Colour colour;
};

/** The vertical lines of every lane, in drawing order: the time grid's lines, or for each bar
    its snap subdivisions and then its bar line. */
std::vector<GridLine> makeLaneGridLines (const ArrangementGeometry& geometry, const pedagogical::ProjectModel& model);

//==============================================================================
// Clips.

/** The y of a clip's gain line: +12 dB at the clip's top + 6, −24 dB at top + 74; gains
    beyond that scale stay at its ends. */
int gainLineY (int clipTop, double gainDb);

/** "+3,5 dB", "0,0 dB", "-6,0 dB" (with the interface's decimal separator). */
juce::String clipGainText (double gainDb);

/** Where the gain value label of a selected clip sits: right of the handle when it fits,
    else left of it, never outside [left, right] when the clip is wide enough. */
struct GainLabelPlacement
{
    int left = 0, right = 0;   // the line's ends
    int handleX = 0;
    int labelX = 0, labelWidth = 0;
};

GainLabelPlacement placeGainLabel (int bodyX, int bodyWidth, int labelWidth);

/** The name shown on an audio clip: a repetition starts with "↻ ". */
juce::String audioClipLabel (const pedagogical::AudioClip& clip);

/** Trim handle x positions of a selected audio clip body. */
std::pair<int, int> audioTrimHandleXs (juce::Rectangle<int> body);

/** Thumbnail vertical zoom of a clip: 0.85 × its linear gain, 0 at −100 dB and below. */
float waveformZoom (double gainDb);

/** The window through which a MIDI clip shows its notes: the clip's start and length as drawn,
    without its notes. Under a trim preview that starts before the start of the source, the
    source grows on the left and every note moves later by noteShiftBeats, so that the notes keep
    their place on the timeline. */
struct MidiNoteWindow
{
    pedagogical::MidiClip clip;
    double noteShiftBeats = 0.0;
};

MidiNoteWindow makeMidiNoteWindow (const pedagogical::MidiClip& clip, double startBeats, double lengthBeats,
                                   bool trimPreview);

/** The y of a note bar in a clip body of the given height (80 in the rows): note 0 at the
    bottom − 8, note 127 at the top + 24. */
int midiNoteY (int bodyTop, int bodyHeight, int noteNumber);

//==============================================================================
// Header texts.

/** "PISTES 1–8 / 64": the rows shown and the row count. */
juce::String trackCounterText (int firstVisibleRow, int visibleRows, int rowCount);

/** The text of an external MIDI row's output box. */
juce::String midiOutputBoxText (const pedagogical::InstrumentTrack& track);

/** The instrument chooser's caption. */
juce::String instrumentChooserText (const pedagogical::InstrumentTrack& track, bool midiInputAvailable);

/** The ruler's label of a time in seconds, with as many decimals as the label step needs. */
juce::String rulerTimeText (double seconds, double labelStep);

} // namespace zendrel
