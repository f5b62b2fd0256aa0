#pragma once

// Id look-ups for the piano roll's larger clips: a selection of a thousand notes is tested once
// per note and per drag step, so membership goes through a hash set.

#include "model/InstrumentRecords.h"

#include <unordered_map>
#include <unordered_set>

namespace zendrel::pianoroll
{

struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
};

class NoteIdSet
{
public:
    NoteIdSet() = default;

    explicit NoteIdSet (const juce::StringArray& ids)
    {
        set.reserve ((size_t) ids.size());
        for (const auto& id : ids)
            set.insert (id);
    }

    void add (const juce::String& id) { set.insert (id); }
    bool contains (const juce::String& id) const { return set.find (id) != set.end(); }
    bool isEmpty() const noexcept { return set.empty(); }

private:
    std::unordered_set<juce::String, StringHash> set;
};

inline NoteIdSet noteIdSet (const pedagogical::MidiClip& clip)
{
    NoteIdSet ids;
    for (const auto& note : clip.notes)
        ids.add (note.id);
    return ids;
}

// Index of each note of the clip by id.
inline std::unordered_map<juce::String, size_t, StringHash> noteIndexById (const pedagogical::MidiClip& clip)
{
    std::unordered_map<juce::String, size_t, StringHash> index;
    index.reserve (clip.notes.size());
    for (size_t i = 0; i < clip.notes.size(); ++i)
        index.emplace (clip.notes[i].id, i);
    return index;
}

// True when painting both clips would show the same thing.
inline bool sameNotesAndWindow (const pedagogical::MidiClip& a, const pedagogical::MidiClip& b)
{
    if (a.startBeats != b.startBeats || a.lengthBeats != b.lengthBeats || a.sourceOffsetBeats != b.sourceOffsetBeats
        || a.sourceLengthBeats != b.sourceLengthBeats || a.notes.size() != b.notes.size())
        return false;

    for (size_t i = 0; i < a.notes.size(); ++i)
    {
        const auto& x = a.notes[i];
        const auto& y = b.notes[i];
        if (x.id != y.id || x.noteNumber != y.noteNumber || x.startBeats != y.startBeats || x.lengthBeats != y.lengthBeats
            || x.velocity != y.velocity)
            return false;
    }

    return true;
}

} // namespace zendrel::pianoroll
