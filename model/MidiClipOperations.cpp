/*
 * Adds, pastes, finds, edits and quantises MIDI clips and notes. A clip is a window, given by
 * sourceOffsetBeats and lengthBeats, onto a source of sourceLengthBeats, and stored note starts
 * count from the start of the source, not of the window. Adding clamps its input to something
 * usable, while pasting and setMidiNote refuse times that do not fit. Code that adds or moves
 * notes sorts them by start afterwards. Pointers and references returned here point into vectors
 * and hold only until that list changes or is sorted.
 */
#include "model/ProjectModel.h"
#include "model/ClipLookup.h"
#include "model/EditRules.h"
#include "model/FrenchText.h"
#include "model/VisibleNoteRange.h"

namespace pedagogical
{
namespace
{
    // A sixteenth of a beat.
    constexpr double minimumNoteBeats = 0.0625;

    // Stable, so the notes of a chord, which share a start, keep their order.
    void sortNotes (MidiClip& clip)
    {
        std::stable_sort (clip.notes.begin(), clip.notes.end(),
                          [] (const MidiNote& a, const MidiNote& b) { return a.startBeats < b.startBeats; });
    }

    int clampedVelocity (int velocity) noexcept
    {
        // The lowest velocity is 1, because in MIDI a note-on with velocity 0 means note-off.
        return velocity <= 0 ? 1 : std::min (velocity, 127);
    }

    // The window must lie inside the source: offset 2 with length 4 needs a source of at least 6
    // beats, less the tolerance.
    bool isSoundClipWindow (const MidiClip& clip) noexcept
    {
        return std::isfinite (clip.lengthBeats) && clip.lengthBeats >= minimumMidiClipBeats
            && std::isfinite (clip.sourceOffsetBeats) && clip.sourceOffsetBeats >= 0.0
            && std::isfinite (clip.sourceLengthBeats) && clip.sourceLengthBeats >= minimumMidiClipBeats
            && clip.sourceOffsetBeats + clip.lengthBeats <= clip.sourceLengthBeats + positionTolerance;
    }

    bool noteFitsSource (const MidiNote& note, double sourceLengthBeats) noexcept
    {
        // Two finite numbers can still add up to infinity, so the end gets its own test below.
        const auto end = note.startBeats + note.lengthBeats;
        return note.noteNumber >= 0 && note.noteNumber <= 127
            && note.velocity >= 1 && note.velocity <= 127
            && std::isfinite (note.startBeats) && note.startBeats >= 0.0
            && std::isfinite (note.lengthBeats) && note.lengthBeats >= minimumNoteBeats
            && std::isfinite (end) && end <= sourceLengthBeats + positionTolerance;
    }

    // Looks at every clip of the track, so it does not depend on their order.
    bool collidesWithClipOf (const InstrumentTrack& track, double start, double length)
    {
        return std::any_of (track.clips.begin(), track.clips.end(), [&] (const MidiClip& other)
        {
            return spansCollide (start, length, other.startBeats, other.lengthBeats);
        });
    }

    MidiClip* findMidiClipIn (InstrumentTrack& track, const juce::String& clipId)
    {
        for (auto& clip : track.clips)
            if (clip.id == clipId)
                return &clip;
        return nullptr;
    }

    // The pointer must not be used after sortNotes, which may have put another note in that place.
    MidiNote* findNote (MidiClip& clip, const juce::String& noteId)
    {
        for (auto& note : clip.notes)
            if (note.id == noteId)
                return &note;
        return nullptr;
    }

    // The new start of one note; the grid begins at the window start and a note
    // that fits in the window keeps its end inside it.
    double quantisedStart (double start, double length, double windowStart, double windowEnd, double step,
                           double sourceLength)
    {
        // Counted from the window start: with a window starting at 1 and a step of 1, a note at
        // 2.3 is 1.3 steps in, rounds to 1 and lands on 2. A note halfway goes to the later line.
        const auto steps = std::round ((start - windowStart) / step); // halves away from zero
        const auto gridStart = steps * step + windowStart;
        // A grid line before the window is replaced by the window start. At the other end the note
        // is pulled back: in a window 1..5 with step 1, a note of length 1 at 4.6 rounds to 5, but
        // is put at 4 so that it ends at 5. A note longer than the window goes to the window
        // start.
        const auto snapped = gridStart < windowStart ? windowStart
                                                     : std::min (std::max (windowEnd - length, windowStart), gridStart);

        // A note longer than the rest of the source after the window start would otherwise be
        // pushed past the source's end, and the saved project could not be read back.
        return std::min (snapped, std::max (sourceLength - length, 0.0));
    }
}

// Cuts a note to the clip's window and gives the visible start, counted from the window start, and
// the visible length. With offset 4 and length 4 the window is 4..8; a note at 3 of length 2 shows
// from 4 to 5, giving start 0 and length 1. Malformed input and hidden notes both give the default
// range.
VisibleNoteRange getVisibleNoteRange (const MidiClip& clip, const MidiNote& note)
{
    const auto finite = [] (double v) { return std::isfinite (v); };

    if (! (finite (clip.lengthBeats) && clip.lengthBeats > 0.0
           && finite (clip.sourceOffsetBeats) && clip.sourceOffsetBeats >= 0.0
           && finite (clip.sourceLengthBeats) && clip.sourceLengthBeats > 0.0
           && finite (note.startBeats) && note.startBeats >= 0.0
           && finite (note.lengthBeats) && note.lengthBeats > 0.0))
        return {};

    const auto windowStart = clip.sourceOffsetBeats;
    const auto windowEnd = windowStart + clip.lengthBeats;
    const auto noteEnd = note.startBeats + note.lengthBeats;

    // The sums are tested again because finite parts can overflow. A window or note that runs past
    // the source by more than the tolerance is treated as malformed, not cut.
    if (! finite (windowEnd) || ! finite (noteEnd)
        || windowEnd > clip.sourceLengthBeats + positionTolerance
        || noteEnd > clip.sourceLengthBeats + positionTolerance)
        return {};

    const auto from = std::max (windowStart, note.startBeats);
    const auto to = std::min (windowEnd, noteEnd);
    // A note that merely touches the window, or overlaps it by no more than the tolerance, counts
    // as hidden.
    if (from + positionTolerance >= to)
        return {};

    return { true, from - windowStart, to - from };
}

// Does not look for collisions with the track's other clips, unlike pasteMidiClip; the caller has
// to choose a free place.
MidiClip& ProjectModel::addMidiClip (InstrumentTrack& track, double startBeats, double lengthBeats,
                                     const juce::String& name)
{
    MidiClip clip;
    clip.id = createRecordId();
    clip.name = trimmedLimitedName (name);
    if (clip.name.isEmpty())
        clip.name = "Clip MIDI";

    // Infinite values would make the clip unwritable, so they fall back like NaN does.
    clip.startBeats = std::isfinite (startBeats) && startBeats > 0.0 ? startBeats : 0.0;
    // NaN, infinite and too short lengths all become the minimum, so the clip never starts out
    // with an empty window.
    clip.lengthBeats = std::isfinite (lengthBeats) && lengthBeats > minimumMidiClipBeats ? lengthBeats : minimumMidiClipBeats;
    clip.sourceOffsetBeats = 0.0;
    // A new clip shows its whole source: the offset is 0 and both lengths are equal.
    clip.sourceLengthBeats = clip.lengthBeats;
    clip.enabled = true;

    // Kept because the clip is moved away and then sorted; the id is what finds it again.
    const auto newId = clip.id;
    track.clips.push_back (std::move (clip));
    sortMidiClips (track);
    return *findMidiClipIn (track, newId);
}

// Returns the new clip's id, or an empty string with the reason in message. The tests all come
// before the first change, so a refused paste leaves the track as it was. On success message is
// empty.
juce::String ProjectModel::pasteMidiClip (const MidiClip& clip, const juce::String& targetTrackId,
                                          double startBeats, juce::String& message)
{
    message = {};

    if (! (std::isfinite (startBeats) && startBeats >= 0.0 && isSoundClipWindow (clip)))
    {
        message = "Le presse-papiers contient un clip MIDI ou une position invalide.";
        return {};
    }

    // Notes outside the visible window are tested too, since the whole source is pasted and they
    // could be uncovered later.
    for (const auto& note : clip.notes)
    {
        if (! noteFitsSource (note, clip.sourceLengthBeats))
        {
            message = "Le presse-papiers contient une note MIDI hors limites du contenu source.";
            return {};
        }
    }

    auto* track = findInstrumentTrack (targetTrackId);
    if (track == nullptr)
    {
        message = frenchText (u8"Sélectionnez explicitement une piste instrument ou MIDI avant de coller.");
        return {};
    }

    // Start and length are each finite by now, but their sum may still overflow.
    if (! std::isfinite (startBeats + clip.lengthBeats))
    {
        message = frenchText (u8"La position de fin calculée pour le collage MIDI n’est pas valide.");
        return {};
    }

    if (collidesWithClipOf (*track, startBeats, clip.lengthBeats))
    {
        message = frenchText (u8"La piste « ") + track->name
                + frenchText (u8" » contient déjà un clip MIDI à la tête de lecture. "
                                       u8"Déplacez la tête ou choisissez une zone libre.");
        return {};
    }

    // The copy keeps the window and the hidden notes. The clip and its notes get new ids, because
    // lookups return the first match and an edit to the copy could otherwise reach the original.
    auto pasted = clip;
    pasted.id = createRecordId();
    pasted.name = clip.name + " copie";
    pasted.startBeats = startBeats;
    for (auto& note : pasted.notes)
        note.id = createRecordId();

    const auto newId = pasted.id;
    track->clips.push_back (std::move (pasted));
    sortMidiClips (*track);
    return newId;
}

// By value, since the id may belong to the clip that is being erased. The search ends with the
// first track that lost a clip.
bool ProjectModel::removeMidiClip (juce::String clipId)
{
    for (auto& track : instrumentTracks)
    {
        const auto before = track.clips.size();
        std::erase_if (track.clips, [&] (const MidiClip& clip) { return clip.id == clipId; });
        if (track.clips.size() != before)
            return true;
    }
    return false;
}

MidiClip* ProjectModel::findMidiClip (const juce::String& clipId)
{
    for (auto& track : instrumentTracks)
        if (auto* clip = findMidiClipIn (track, clipId))
            return clip;
    return nullptr;
}

const MidiClip* ProjectModel::findMidiClip (const juce::String& clipId) const
{
    // The cast is sound because the other overload changes nothing.
    return const_cast<ProjectModel*> (this)->findMidiClip (clipId);
}

namespace
{
    // A note as addMidiNote stores it: the start counts from the clip's visible start and is kept
    // inside the window.
    MidiNote clampedNewNote (const MidiClip& clip, int noteNumber, double startBeats, double lengthBeats, int velocity)
    {
        // The start leaves room for the shortest note: in a clip of 4 beats, 10 becomes 3.9375.
        // NaN and negative starts become 0.
        auto start = startBeats >= 0.0 ? std::min (startBeats, std::max (clip.lengthBeats - minimumNoteBeats, 0.0))
                                       : 0.0;
        // The length is cut at the window end: from start 3 in a clip of 4 beats, a length of 2
        // becomes 1. NaN and too short lengths become the minimum.
        auto length = lengthBeats >= minimumNoteBeats ? std::min (lengthBeats, std::max (clip.lengthBeats - start, minimumNoteBeats))
                                                      : minimumNoteBeats;

        MidiNote note;
        note.id = createRecordId();
        note.noteNumber = juce::jlimit (0, 127, noteNumber);
        // Changes from the window's count to the source's: with offset 2, a start of 1 is stored
        // as 3.
        note.startBeats = start + clip.sourceOffsetBeats;
        note.lengthBeats = length;
        note.velocity = clampedVelocity (velocity);
        return note;
    }
}

// The start counts from the clip's visible start. The note is found again by id because sorting
// may have moved it.
MidiNote& ProjectModel::addMidiNote (MidiClip& clip, int noteNumber, double startBeats, double lengthBeats,
                                     int velocity)
{
    auto note = clampedNewNote (clip, noteNumber, startBeats, lengthBeats, velocity);
    const auto newId = note.id;
    clip.notes.push_back (std::move (note));
    sortNotes (clip);
    return *findNote (clip, newId);
}

// The starts count from the visible start, as in addMidiNote, so stored notes of a clip with an
// offset cannot be passed unchanged. The ids in the input are ignored and new ones are made.
void ProjectModel::addMidiNotes (MidiClip& clip, const std::vector<MidiNote>& notes)
{
    clip.notes.reserve (clip.notes.size() + notes.size());

    for (const auto& note : notes)
        clip.notes.push_back (clampedNewNote (clip, note.noteNumber, note.startBeats, note.lengthBeats, note.velocity));

    // A stable sort of the whole list orders equal starts as adding them one by one would.
    sortNotes (clip);
}

bool ProjectModel::removeMidiNote (juce::String clipId, juce::String noteId)
{
    auto* clip = findMidiClip (clipId);
    if (clip == nullptr)
        return false;
    // Erasing keeps the order of the other notes, so no sort is needed.
    return std::erase_if (clip->notes, [&] (const MidiNote& note) { return note.id == noteId; }) > 0;
}

bool ProjectModel::setMidiNoteVelocity (const juce::String& clipId, const juce::String& noteId, int velocity)
{
    auto* clip = findMidiClip (clipId);
    auto* note = clip != nullptr ? findNote (*clip, noteId) : nullptr;
    if (note == nullptr)
        return false;

    // Clamped before the comparison, so 200 on a note that already has 127 is no change.
    const auto clamped = clampedVelocity (velocity);
    if (note->velocity == clamped)
        return false;
    note->velocity = clamped;
    return true;
}

// Unlike addMidiNote, startBeats counts from the start of the source, and the limit is the
// source's end rather than the window's; a note may therefore be placed outside the visible part.
// False covers refused values, unknown ids and an unchanged note alike.
bool ProjectModel::setMidiNote (const juce::String& clipId, const juce::String& noteId, int noteNumber,
                                double startBeats, double lengthBeats)
{
    const auto end = startBeats + lengthBeats;
    if (! (std::isfinite (startBeats) && std::isfinite (lengthBeats) && std::isfinite (end)
           && startBeats >= 0.0 && lengthBeats >= minimumNoteBeats))
        return false;

    auto* clip = findMidiClip (clipId);
    if (clip == nullptr || ! std::isfinite (clip->sourceLengthBeats)
        || end > clip->sourceLengthBeats + positionTolerance)
        return false;

    // The tolerance lets the end run slightly past the source, and this cuts the length back to
    // the source's end. The cut may take a note of minimum length below the minimum, which is why
    // the length is tested again.
    const auto storedLength = std::min (clip->sourceLengthBeats, end) - startBeats;
    if (storedLength < minimumNoteBeats)
        return false;

    auto* note = findNote (*clip, noteId);
    if (note == nullptr)
        return false;

    // A pitch out of range is clamped, whereas times out of range were refused above.
    const auto number = juce::jlimit (0, 127, noteNumber);
    if (note->noteNumber == number
        && editrules::nearlyEqual (note->startBeats, startBeats, positionTolerance)
        && editrules::nearlyEqual (note->lengthBeats, storedLength, positionTolerance))
        return false;

    note->noteNumber = number;
    note->startBeats = startBeats;
    note->lengthBeats = storedLength;
    // Comes last, as note may point at a different note once the list is sorted.
    sortNotes (*clip);
    return true;
}

// Moves the starts of the notes that overlap the window onto a grid; lengths stay as they are. The
// result tells whether a note moved by more than the tolerance.
bool ProjectModel::quantizeMidiClip (const juce::String& clipId, int division)
{
    if (division != 4 && division != 8 && division != 16)
        return false;

    auto* clip = findMidiClip (clipId);
    if (clip == nullptr)
        return false;

    // A whole note is 4 beats, so divisions 4, 8 and 16 give steps of 1, 0.5 and 0.25 beats.
    const auto step = 4.0 / division;
    const auto windowStart = clip->sourceOffsetBeats;
    const auto windowEnd = windowStart + clip->lengthBeats;
    bool moved = false;

    for (auto& note : clip->notes)
    {
        // Notes wholly outside the window, or just touching its edge, are left where they are;
        // snapping would pull hidden notes into view.
        if (note.startBeats >= windowEnd || note.startBeats + note.lengthBeats <= windowStart)
            continue;

        const auto start = quantisedStart (note.startBeats, note.lengthBeats, windowStart, windowEnd, step,
                                           clip->sourceLengthBeats);
        moved = moved || std::abs (start - note.startBeats) > positionTolerance;
        note.startBeats = start;
    }

    // Needed even though rounding keeps the order: a long note pulled back from the window end can
    // land before a shorter one that used to precede it.
    sortNotes (*clip);
    return moved;
}
}
