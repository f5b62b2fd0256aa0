/*
 * Edits a clip's notes on the message thread. The three editing methods end in changed(), which
 * updates the record size and tells the edit that its structure changed; a refused note or a bad
 * index returns before that.
 */
#include "MidiClip.h"
#include "Edit.h"
#include "MessageThread.h"

namespace engine
{

void MidiList::changed()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    maxNotesEver = juce::jmax (maxNotesEver, (int) notes.size());
    clip.getEdit().structureChanged (false);
}

void MidiList::clear()
{
    notes.clear();
    changed();
}

const MidiList::Note* MidiList::addNote (int noteNumber, double startBeat, double lengthBeats, int velocity, int colour)
{
    // The finite checks are needed because NaN compares false, so lengthBeats <= 0.0 alone would
    // accept it.
    if (noteNumber < 0 || noteNumber > 127 || velocity < 1 || velocity > 127
        || ! std::isfinite (startBeat) || ! std::isfinite (lengthBeats) || lengthBeats <= 0.0)
        return nullptr;

    notes.push_back ({ noteNumber, startBeat, lengthBeats, velocity, colour });
    changed();
    return &notes.back();
}

void MidiList::removeNote (int index)
{
    if (index < 0 || index >= (int) notes.size())
        return;
    notes.erase (notes.begin() + index);
    changed();
}

MidiClip::MidiClip (AudioTrack& owner, juce::String n, ClipPosition pos) : Clip (owner, std::move (n), pos) {}

} // namespace engine
