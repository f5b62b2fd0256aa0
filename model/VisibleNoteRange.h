#pragma once

#include "model/InstrumentRecords.h"

namespace pedagogical
{

/** The part of a note that a MIDI clip's window plays. */
struct VisibleNoteRange
{
    bool visible = false;
    double startBeats = 0.0;      // from the clip's visible start
    double lengthBeats = 0.0;
};

/** Which part of the note the clip plays: a note that begins before the window is cut at its
    start, one that ends after it at its end; not visible when less than 1e-6 beat remains or
    when clip or note are not sound. */
VisibleNoteRange getVisibleNoteRange (const MidiClip& clip, const MidiNote& note);

} // namespace pedagogical
