/*
 * Pins down how ProjectModel adds, pastes, edits, removes and quantises MIDI clips and notes, and
 * how getVisibleNoteRange cuts a note to what a clip plays. A clip shows a window of its source,
 * from its offset for its length, and notes are stored in source beats, so a note can lie partly
 * or wholly outside the window. Adding repairs bad values by clamping, while pasting refuses them
 * with a message and editing a note's position refuses them with false. Most tests run a table of
 * cases and print the case's label or input when a check fails. Clips and notes have to stay
 * sorted by start, so several tests insert out of order.
 */
#include "model/ProjectModel.h"
#include "model/VisibleNoteRange.h"

#include <gtest/gtest.h>

using namespace pedagogical;

namespace
{
// Comparisons with NaN are false, so a check such as start < 0 lets it through. Feeding it in
// shows that the model tests for finite values explicitly.
const auto notANumber = std::numeric_limits<double>::quiet_NaN();
const auto infinity = std::numeric_limits<double>::infinity();

// In C++20 a u8 literal is made of char8_t, which does not convert to const char*, hence the cast.
// fromUTF8 then decodes the accents and guillemets properly.
juce::String utf8 (const char8_t* text)    { return juce::String::fromUTF8 (reinterpret_cast<const char*> (text)); }

// Builds a clip that belongs to no model, and checks nothing, so tests can also make windows that
// are invalid. The order is offset, length, source length: (1, 4, 4) asks for source beats 1 to 5
// of a 4-beat source.
MidiClip clipWithWindow (double offset, double length, double sourceLength)
{
    MidiClip clip;
    clip.id = "clip";
    clip.lengthBeats = length;
    clip.sourceOffsetBeats = offset;
    clip.sourceLengthBeats = sourceLength;
    return clip;
}

// The start is in source beats, not counted from the clip's window. Pitch and velocity keep their
// defaults, and nothing is clamped.
MidiNote note (double start, double length, const char* id = "n")
{
    MidiNote n;
    n.id = id;
    n.startBeats = start;
    n.lengthBeats = length;
    return n;
}

// Two notes with the same start count as sorted, since only a strictly earlier successor breaks
// the order.
bool notesSorted (const MidiClip& clip)
{
    return std::is_sorted (clip.notes.begin(), clip.notes.end(),
                           [] (const MidiNote& a, const MidiNote& b) { return a.startBeats < b.startBeats; });
}

struct MidiFixture : ::testing::Test
{
    ProjectModel model;
    // Initialised from model, so it must be declared after it. Keeping the id and looking the
    // track up on each use avoids a reference that could go stale if the track list grows.
    juce::String trackId = model.addInstrumentTrack ("Piano").id;

    InstrumentTrack& track()    { return *model.findInstrumentTrack (trackId); }

    // A clip at 8 beats whose 4-beat window starts 2 beats into an 8-beat source.
    MidiClip& windowedClip()
    {
        auto& clip = model.addMidiClip (track(), 8.0, 4.0, "Motif");
        // A new clip starts with offset 0 and a source as long as itself, so the wider source has
        // to be set by hand.
        clip.sourceOffsetBeats = 2.0;
        clip.sourceLengthBeats = 8.0;
        return clip;
    }
};
}

TEST_F (MidiFixture, NewClipsAreClampedNamedAndSorted)
{
    struct Case { double start; double length; const char* name; double storedStart; double storedLength; const char* storedName; };
    // Lengths are raised to at least 0.25 beats, and a start that is negative or not finite
    // becomes 0. Names are trimmed, a blank one gets the default, and the 60-character one is cut
    // to 48.
    const Case cases[] = {
        { 4.0, 0.1, " Riff ", 4.0, 0.25, "Riff" },
        { -3.0, 2.0, "   ", 0.0, 2.0, "Clip MIDI" },
        { notANumber, notANumber, "", 0.0, 0.25, "Clip MIDI" },
        { infinity, 8.0, "123456789012345678901234567890123456789012345678901234567890", 0.0, 8.0,
          "123456789012345678901234567890123456789012345678" },
    };

    for (const auto& c : cases)
    {
        ProjectModel m;
        auto& t = m.addInstrumentTrack ({});
        const auto& clip = m.addMidiClip (t, c.start, c.length, c.name);
        EXPECT_EQ (clip.startBeats, c.storedStart) << c.name;
        EXPECT_EQ (clip.lengthBeats, c.storedLength);
        EXPECT_EQ (clip.sourceOffsetBeats, 0.0);
        EXPECT_EQ (clip.sourceLengthBeats, c.storedLength);
        EXPECT_EQ (clip.name, c.storedName);
        EXPECT_TRUE (clip.enabled);
        EXPECT_TRUE (clip.notes.empty());
    }

    // Added first but starting later, so the second clip has to be sorted in front of it.
    model.addMidiClip (track(), 16.0, 4.0, "late");
    const auto& early = model.addMidiClip (track(), 0.0, 4.0, "early");
    EXPECT_EQ (early.name, "early") << "the new clip is returned, not the last one";
    ASSERT_EQ (track().clips.size(), 2u);
    EXPECT_EQ (track().clips.front().name, "early");
    EXPECT_EQ (model.findMidiClip (early.id), &early);
}

TEST_F (MidiFixture, AddedNotesAreClampedIntoTheWindow)
{
    struct Case { double offset; double start; double length; double storedStart; double storedLength; };
    // The start passed in counts from the window, the stored one from the source: offset 1 and
    // start 0.5 give 1.5. With offset 2 the window ends at beat 6, and the shortest note is
    // 0.0625, so a start of 10 is pulled back to 6 - 0.0625 = 5.9375. A negative start moves to
    // the window's edge without shortening the note.
    const Case cases[] = {
        { 2.0, 10.0, 1.0, 5.9375, 0.0625 },     // start past the window
        { 2.0, 10.0, 0.0625, 5.9375, 0.0625 },
        { 0.0, 2.0, 3.0, 2.0, 2.0 },             // cut at the window's end
        { 0.0, -1.0, 1.0, 0.0, 1.0 },
        { 1.0, 0.5, 0.01, 1.5, 0.0625 },         // raised to the minimum length
        { 0.0, notANumber, notANumber, 0.0, 0.0625 },
    };

    for (const auto& c : cases)
    {
        auto clip = clipWithWindow (c.offset, 4.0, 8.0);
        const auto& added = model.addMidiNote (clip, 64, c.start, c.length, 90);
        EXPECT_DOUBLE_EQ (added.startBeats, c.storedStart) << c.offset << " " << c.start << " " << c.length;
        EXPECT_DOUBLE_EQ (added.lengthBeats, c.storedLength) << c.offset << " " << c.start << " " << c.length;
        // The rule behind the clamping: a note that was just added can be seen in its clip.
        EXPECT_TRUE (getVisibleNoteRange (clip, added).visible);
    }

    struct Clamp { int number; int velocity; int storedNumber; int storedVelocity; };
    // Velocity goes no lower than 1, because a MIDI note-on with velocity 0 means note-off.
    // Pitches are held to 0 to 127.
    const Clamp clamps[] = { { 130, 0, 127, 1 }, { -4, -20, 0, 1 }, { 60, 200, 60, 127 }, { 60, 1, 60, 1 } };
    for (const auto& c : clamps)
    {
        auto clip = clipWithWindow (0.0, 4.0, 4.0);
        const auto& added = model.addMidiNote (clip, c.number, 0.0, 1.0, c.velocity);
        EXPECT_EQ (added.noteNumber, c.storedNumber);
        EXPECT_EQ (added.velocity, c.storedVelocity);
    }

    auto clip = clipWithWindow (0.0, 4.0, 4.0);
    model.addMidiNote (clip, 60, 3.0, 1.0, 100);
    const auto& first = model.addMidiNote (clip, 62, 1.0, 1.0, 100);
    EXPECT_EQ (first.noteNumber, 62) << "the new note is returned after sorting";
    EXPECT_TRUE (notesSorted (clip));
    EXPECT_NE (clip.notes[0].id, clip.notes[1].id);
}

TEST_F (MidiFixture, PasteRefusesBadClipboardsWithTheirMessages)
{
    model.addMidiClip (track(), 4.0, 4.0, "Existing");

    const auto invalidClip = juce::String ("Le presse-papiers contient un clip MIDI ou une position invalide.");
    const auto invalidNote = juce::String ("Le presse-papiers contient une note MIDI hors limites du contenu source.");
    const auto occupied = utf8 (u8"La piste « Piano » contient déjà un clip MIDI à la tête de lecture. "
                                u8"Déplacez la tête ou choisissez une zone libre.");
    const auto noTrack = utf8 (u8"Sélectionnez explicitement une piste instrument ou MIDI avant de coller.");

    struct Case { const char* what; MidiClip clip; const char* target; double start; juce::String message; };
    auto good = clipWithWindow (0.0, 4.0, 4.0);
    // Ends at 3 + 1 = 4, exactly on the source end, so the variants below can go just past it.
    good.notes = { note (3.0, 1.0) };

    auto noteTooLong = good;
    noteTooLong.notes = { note (3.0, 1.01) };
    auto noteWithinTolerance = good;
    // Ends 0.0000005 beats past the source, which is accepted as rounding error; the 0.01
    // overshoot above is not.
    noteWithinTolerance.notes = { note (3.0, 1.0000005) };
    auto velocityZero = good;
    velocityZero.notes[0].velocity = 0;
    auto shortNote = good;
    shortNote.notes = { note (0.0, 0.06) };
    // The window would run from 1 to 5 in a source of 4 beats.
    auto windowPastSource = clipWithWindow (1.0, 4.0, 4.0);
    auto shortClip = clipWithWindow (0.0, 0.2, 4.0);
    auto nanLength = clipWithWindow (0.0, notANumber, 4.0);
    // The length is finite and the window fits its source, but added to the largest double as a
    // start it overflows to infinity. Only the check on the computed end can catch that.
    auto hugeClip = clipWithWindow (0.0, 1.0e308, 1.0e308);

    // The rows share one track and accepted clips stay on it, so order matters. "Existing" fills
    // beats 4 to 8, the accepted pastes then take 0 to 4, 8 to 12 and 12 to 16. Clips that only
    // touch do not overlap. Rows with bad contents aim at beat 0 while it is still free, so an
    // occupied spot cannot be the reason for the refusal.
    const Case cases[] = {
        { "negative start", good, "T", -1.0, invalidClip },
        { "NaN start", good, "T", notANumber, invalidClip },
        { "window past source", windowPastSource, "T", 0.0, invalidClip },
        { "short clip", shortClip, "T", 0.0, invalidClip },
        { "NaN length", nanLength, "T", 0.0, invalidClip },
        { "note past source", noteTooLong, "T", 0.0, invalidNote },
        { "velocity 0", velocityZero, "T", 0.0, invalidNote },
        { "short note", shortNote, "T", 0.0, invalidNote },
        { "missing track", good, "missing", 0.0, noTrack },
        { "end not finite", hugeClip, "T", std::numeric_limits<double>::max(), utf8 (u8"La position de fin calculée pour le collage MIDI n’est pas valide.") },
        { "overlaps existing", good, "T", 1.0, occupied },
        { "overlaps the end", good, "T", 7.5, occupied },
        { "touches the start", good, "T", 0.0, {} },
        { "touches the end", good, "T", 8.0, {} },
        { "note within tolerance", noteWithinTolerance, "T", 12.0, {} },
    };

    for (const auto& c : cases)
    {
        // The real track id exists only at run time, so the table writes "T" for it.
        const auto target = juce::String (c.target) == "T" ? trackId : juce::String (c.target);
        const auto clipsBefore = track().clips.size();
        // A successful paste must clear the message, or the text of an older refusal would remain.
        juce::String message = "stale";
        const auto newId = model.pasteMidiClip (c.clip, target, c.start, message);
        EXPECT_EQ (message, c.message) << c.what;
        // The id and the message exclude each other: an empty id comes with a reason, a new id
        // with none.
        EXPECT_EQ (newId.isEmpty(), c.message.isNotEmpty()) << c.what;
        EXPECT_EQ (track().clips.size(), clipsBefore + (newId.isEmpty() ? 0 : 1)) << c.what;
    }
}

TEST_F (MidiFixture, PastedClipIsACopyWithFreshIds)
{
    auto source = clipWithWindow (1.0, 2.0, 4.0);
    source.id = "original";
    source.name = "Motif";
    source.enabled = false;
    // The first note begins before the window at beat 1. It is copied whole, not cut to the
    // visible part.
    source.notes = { note (0.5, 1.0, "a"), note (2.0, 1.0, "b") };

    // Starts after the paste position, so the pasted clip has to be sorted to the front.
    model.addMidiClip (track(), 8.0, 4.0, "later");
    juce::String message;
    const auto newId = model.pasteMidiClip (source, trackId, 2.0, message);
    ASSERT_TRUE (newId.isNotEmpty()) << message;

    ASSERT_EQ (track().clips.size(), 2u);
    const auto& pasted = track().clips.front();
    EXPECT_EQ (pasted.id, newId);
    EXPECT_NE (pasted.id, "original");
    EXPECT_EQ (pasted.name, "Motif copie");
    EXPECT_EQ (pasted.startBeats, 2.0);
    EXPECT_EQ (pasted.sourceOffsetBeats, 1.0);
    EXPECT_EQ (pasted.sourceLengthBeats, 4.0);
    EXPECT_FALSE (pasted.enabled);
    ASSERT_EQ (pasted.notes.size(), 2u);
    EXPECT_NE (pasted.notes[0].id, "a");
    EXPECT_NE (pasted.notes[0].id, pasted.notes[1].id);
    // The note keeps its source position although the clip now starts at beat 2, because only the
    // clip moves on the timeline.
    EXPECT_EQ (pasted.notes[1].startBeats, 2.0);
}

TEST_F (MidiFixture, NotesAreEditedRemovedAndKeptSorted)
{
    auto& clip = windowedClip();
    const auto clipId = clip.id;
    // These starts count from the window, so a is stored at source beat 2 and b at 3.
    const auto a = model.addMidiNote (clip, 60, 0.0, 1.0, 100).id;
    const auto b = model.addMidiNote (clip, 62, 1.0, 1.0, 100).id;

    // Unlike addMidiNote, setMidiNote takes source beats. 6.5 lies beyond the window's end at 6
    // but is allowed, since the note ends at 7.5 in an 8-beat source.
    EXPECT_TRUE (model.setMidiNote (clipId, a, 61, 6.5, 1.0)) << "moves behind b";
    // Held across the note edits, which leave the clip list alone. It must not be used once the
    // clip is removed below.
    auto* edited = model.findMidiClip (clipId);
    EXPECT_EQ (edited->notes.back().id, a);
    EXPECT_TRUE (notesSorted (*edited));

    // False here means that nothing changed, not that the values were refused: a shift of
    // 0.0000005 counts as no move.
    EXPECT_FALSE (model.setMidiNote (clipId, a, 61, 6.5 + 5.0e-7, 1.0)) << "within tolerance";
    // Pitch is clamped as when adding, while a bad start or length is refused outright.
    EXPECT_TRUE (model.setMidiNote (clipId, a, 200, 6.5, 1.0));
    EXPECT_EQ (edited->notes.back().noteNumber, 127);

    EXPECT_TRUE (model.setMidiNote (clipId, a, 127, 7.0, 1.0000005)) << "end within tolerance of the source";
    EXPECT_DOUBLE_EQ (edited->notes.back().lengthBeats, 1.0) << "cut at the source end";

    struct Refusal { const char* what; double start; double length; };
    // With an 8-beat source, 7.5 + 1 = 8.5 is too far, and 0.05 is below the shortest note of
    // 0.0625.
    const Refusal refusals[] = {
        { "past the source", 7.5, 1.0 }, { "negative start", -0.5, 1.0 }, { "too short", 1.0, 0.05 },
        { "NaN", notANumber, 1.0 }, { "infinite", 1.0, infinity },
    };
    for (const auto& r : refusals)
        EXPECT_FALSE (model.setMidiNote (clipId, b, 62, r.start, r.length)) << r.what;
    EXPECT_FALSE (model.setMidiNote (clipId, "missing", 62, 0.0, 1.0));
    EXPECT_FALSE (model.setMidiNote ("missing", b, 62, 0.0, 1.0));

    EXPECT_TRUE (model.setMidiNoteVelocity (clipId, b, 0));
    EXPECT_EQ (edited->notes.front().velocity, 1);
    EXPECT_FALSE (model.setMidiNoteVelocity (clipId, b, -3)) << "clamps to the stored 1";
    EXPECT_FALSE (model.setMidiNoteVelocity (clipId, "missing", 50));

    EXPECT_TRUE (model.removeMidiNote (clipId, b));
    EXPECT_FALSE (model.removeMidiNote (clipId, b));
    EXPECT_EQ (edited->notes.size(), 1u);

    EXPECT_TRUE (model.removeMidiClip (clipId));
    EXPECT_FALSE (model.removeMidiClip (clipId));
    EXPECT_EQ (model.findMidiClip (clipId), nullptr);
}

TEST (MidiQuantise, StartsSnapToTheGridOfTheVisibleStart)
{
    struct Case { const char* what; double offset; int division; double start; double length; double expected; bool moved; };
    // The step is 4 / division beats, so 4, 8 and 16 give 1, 0.5 and 0.25, counted from the
    // window's start. With offset 2, 2.26 is 0.26 into the window and snaps to 2.5. The result is
    // then held back so the note ends inside the window: 3.55 rounds to 4, but a length of 0.5
    // allows at most 3.5. It must also end inside the source: 1.8 aims for 2, but 8 - 6.2 = 1.8
    // keeps it in place.
    const Case cases[] = {
        { "0.26 to 0.5", 0.0, 8, 0.26, 0.25, 0.5, true },
        { "half goes away from zero", 0.0, 8, 0.25, 0.25, 0.5, true },
        { "straddling the window start", 2.0, 8, 1.75, 0.5, 2.0, true },
        { "grid starts at the window", 2.0, 8, 2.26, 0.25, 2.5, true },
        { "before the window snaps to its start", 2.0, 8, 1.8, 0.5, 2.0, true },
        { "end kept inside the window", 0.0, 4, 3.6, 0.4, 3.6, false },
        { "rounded up past the end is pulled back", 0.0, 4, 3.55, 0.5, 3.5, true },
        { "longer than the window keeps the window start", 0.0, 4, 0.4, 5.0, 0.0, true },
        { "sixteenth", 0.0, 16, 0.13, 0.25, 0.25, true },
        { "quarter", 0.0, 4, 1.49, 0.25, 1.0, true },
        { "already on the grid", 0.0, 16, 0.75, 0.25, 0.75, false },
        { "starts at the window end: untouched", 0.0, 8, 4.0, 1.0, 4.0, false },
        { "ends at the window start: untouched", 2.0, 8, 1.5, 0.5, 1.5, false },
        { "long note before the window stays inside the source", 2.0, 8, 1.8, 6.2, 1.8, false },
        { "long note moves only as far as the source end allows", 2.0, 8, 0.9, 7.0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        auto& track = model.addInstrumentTrack ({});
        auto& clip = model.addMidiClip (track, 0.0, 4.0, {});
        clip.sourceOffsetBeats = c.offset;
        clip.sourceLengthBeats = 8.0;
        // Assigned directly because addMidiNote would clamp the starts and lengths these cases
        // need.
        clip.notes = { note (c.start, c.length) };

        // Returns whether a start changed, so a note that is already right or has to stay gives
        // false.
        EXPECT_EQ (model.quantizeMidiClip (clip.id, c.division), c.moved) << c.what;
        EXPECT_NEAR (clip.notes[0].startBeats, c.expected, 1.0e-12) << c.what;
        EXPECT_EQ (clip.notes[0].lengthBeats, c.length) << c.what;
    }
}

TEST (MidiQuantise, RefusesBadDivisionsAndAlwaysLeavesNotesSorted)
{
    ProjectModel model;
    auto& track = model.addInstrumentTrack ({});
    auto& clip = model.addMidiClip (track, 0.0, 4.0, {});
    // Deliberately out of order, which lets the test see whether a call reached the sorting step.
    clip.notes = { note (2.0, 0.5, "late"), note (1.0, 0.5, "early") };

    for (int division : { 0, 2, 3, 32 })
        EXPECT_FALSE (model.quantizeMidiClip (clip.id, division)) << division;
    EXPECT_FALSE (model.quantizeMidiClip ("missing", 4));
    EXPECT_EQ (clip.notes[0].id, "late") << "a refused division does nothing";

    // Sorting happens even when no note moves, so false does not prove that the clip's order was
    // left alone.
    EXPECT_FALSE (model.quantizeMidiClip (clip.id, 4)) << "on the grid already";
    EXPECT_EQ (clip.notes[0].id, "early");
    EXPECT_TRUE (notesSorted (clip));

    // Both notes snap to beat 1, and a tie still has to pass as sorted.
    clip.notes = { note (1.1, 0.5, "b"), note (0.9, 0.5, "a") };
    EXPECT_TRUE (model.quantizeMidiClip (clip.id, 4));
    EXPECT_TRUE (notesSorted (clip));
}

TEST (VisibleNoteRange, NotesAreCutToTheWindow)
{
    struct Case { const char* what; MidiClip clip; MidiNote n; bool visible; double start; double length; };
    const auto window = clipWithWindow (2.0, 4.0, 8.0);   // plays source beats 2 to 6
    // The expected start counts from the window: source beat 3 minus offset 2 gives 1. A note from
    // 5.5 to 6.5 is cut at the window's end, leaving 0.5 beats from 3.5. Being inside by only
    // 0.0000005 does not count as visible, and overshooting the source by that much is cut off. A
    // clip whose window passes its source shows nothing, even for a note that lies within both.
    const Case cases[] = {
        { "inside", window, note (3.0, 1.0), true, 1.0, 1.0 },
        { "straddles the start", window, note (1.5, 1.0), true, 0.0, 0.5 },
        { "straddles the end", window, note (5.5, 1.0), true, 3.5, 0.5 },
        { "covers the window", window, note (0.0, 8.0), true, 0.0, 4.0 },
        { "wholly before", window, note (0.0, 1.0), false, 0.0, 0.0 },
        { "wholly after", window, note (6.5, 1.0), false, 0.0, 0.0 },
        { "ends at the window start", window, note (1.0, 1.0), false, 0.0, 0.0 },
        { "less than the tolerance inside", window, note (1.0, 1.0000005), false, 0.0, 0.0 },
        { "note past the source", window, note (7.5, 1.0), false, 0.0, 0.0 },
        { "note within tolerance of the source end", clipWithWindow (4.0, 4.0, 8.0), note (7.0, 1.0000005), true, 3.0, 1.0 },
        { "window past the source", clipWithWindow (5.0, 4.0, 8.0), note (6.0, 1.0), false, 0.0, 0.0 },
        { "NaN start", window, note (notANumber, 1.0), false, 0.0, 0.0 },
        { "zero length", window, note (3.0, 0.0), false, 0.0, 0.0 },
        { "negative offset", clipWithWindow (-1.0, 4.0, 8.0), note (1.0, 1.0), false, 0.0, 0.0 },
        { "infinite clip", clipWithWindow (0.0, infinity, 8.0), note (1.0, 1.0), false, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto range = getVisibleNoteRange (c.clip, c.n);
        EXPECT_EQ (range.visible, c.visible) << c.what;
        // Start and length are compared only for visible notes, so the zeros in the hidden rows
        // promise nothing about what is returned.
        if (c.visible)
        {
            EXPECT_DOUBLE_EQ (range.startBeats, c.start) << c.what;
            EXPECT_DOUBLE_EQ (range.lengthBeats, c.length) << c.what;
        }
    }
}
