/*
 * Writes MIDI files, from JUCE messages or from raw bytes, and imports them into a project that
 * already holds one track, then checks the created tracks, the report and the message. The model
 * lives for a whole test, so tests that loop over cases pile up tracks in it; they find the latest
 * result through the ids in the report, which created() looks up. Refused files must leave the
 * model as it was. One test stands apart and compares adding notes in a batch with adding them
 * singly.
 */
#include "MidiFileTestSupport.h"
#include "ModelInvariants.h"

#include "model/MidiFileImport.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace pedagogical;
using namespace miditest;

namespace
{
juce::String utf8 (const char8_t* text)    { return juce::String::fromUTF8 (reinterpret_cast<const char*> (text)); }

// A double, so that beat fractions such as 9.5 * ticksPerBeat and divisions by it are not cut to
// whole numbers.
constexpr double ticksPerBeat = 480.0;

struct ImportFixture : ::testing::Test
{
    ScratchFolder scratch;
    ProjectModel model;
    MidiFileImportReport report;
    juce::String message;

    ImportFixture()
    {
        // An existing track that every import must leave alone.
        auto& existing = model.addInstrumentTrack ("Existant");
        model.addMidiNote (model.addMidiClip (existing, 0.0, 4.0, "Motif"), 60, 0.0, 1.0, 100);
    }

    // Overwrites the same in.mid and the same report on each call, but does not reset the model:
    // tracks from earlier calls stay in it.
    bool import (const juce::MidiFile& midiFile, bool adoptTempo = false, int format = 1)
    {
        return readMidiFileIntoProject (writeMidiFile (scratch.file ("in.mid"), midiFile, format), model, adoptTempo,
                                        report, message);
    }

    // Looks up by id because the position in the model depends on earlier imports. Call it after a
    // successful import with an index below report.tracksCreated, as the result of the lookup is
    // dereferenced unchecked.
    const InstrumentTrack& created (int index) const
    {
        return *model.findInstrumentTrack (report.createdTrackIds[index]);
    }

    // The order of the list becomes the track order in the file, which decides default names such
    // as "MIDI 3" and which of two tempos at the same tick wins.
    static juce::MidiFile fileWithTracks (std::initializer_list<juce::MidiMessageSequence> tracks)
    {
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote ((int) ticksPerBeat);
        for (const auto& track : tracks)
            midiFile.addTrack (track);
        return midiFile;
    }
};

// One note at beat 0 so that a file has something to import.
juce::MidiMessageSequence oneNoteTrack()
{
    juce::MidiMessageSequence track;
    addNote (track, 1, 60, 100, 0.0, ticksPerBeat);
    return track;
}
}

TEST_F (ImportFixture, EachSourceTrackAndChannelBecomesANamedTrackWithOneClip)
{
    juce::MidiMessageSequence conductor;
    // Without notes this track creates nothing in the project, yet its tempo is read and it still
    // counts in the numbering of tracks.
    conductor.addEvent (tempoAt (100.0, 0.0));

    auto piano = namedTrack ("Piano");
    // The notes are added out of time order and on two channels, so the import has to split the
    // track and sort each part.
    addNote (piano, 2, 64, 90, 8 * ticksPerBeat, 9.5 * ticksPerBeat);
    addNote (piano, 1, 60, 80, 9 * ticksPerBeat, 9.5 * ticksPerBeat);
    addNote (piano, 1, 62, 70, 8.5 * ticksPerBeat, 9 * ticksPerBeat);

    juce::MidiMessageSequence unnamed;
    unnamed.addEvent (juce::MidiMessage::textMetaEvent (3, "   "), 0.0);   // a blank name does not count
    addNote (unnamed, 5, 48, 127, 0.0, 2 * ticksPerBeat);

    ASSERT_TRUE (import (fileWithTracks ({ conductor, piano, unnamed }))) << message;
    EXPECT_TRUE (message.isEmpty());

    // Buckets in the order of their first note: channel 2 starts at beat 8, before channel 1.
    struct Expected { const char8_t* name; int channel; double clipStart; double clipLength; int notes; };
    // The channel is added to the name only where one source track gives several. The unnamed
    // track is third in the file, hence "MIDI 3". Clips run from their first note to their last
    // end: channel 1 has notes from 8.5 to 9 and from 9 to 9.5, so it starts at 8.5 and is 1.0
    // long.
    const Expected expected[] { { u8"Piano — canal 2", 2, 8.0, 1.5, 1 },
                                { u8"Piano — canal 1", 1, 8.5, 1.0, 2 },
                                { u8"MIDI 3", 5, 0.0, 2.0, 1 } };

    // These sizes must hold before the loop below indexes the lists, so they stop the test on
    // failure.
    ASSERT_EQ (report.tracksCreated, 3);
    ASSERT_EQ (report.createdTrackIds.size(), 3);
    ASSERT_EQ (report.createdClipIds.size(), 3);
    EXPECT_EQ (report.notesImported, 4);
    EXPECT_EQ (report.grooveboxTracks, 0);
    EXPECT_EQ (report.midiFileType, 1);
    ASSERT_EQ (model.instrumentTracks.size(), 4u);
    EXPECT_EQ (model.instrumentTracks[0].name, "Existant");
    EXPECT_EQ (model.instrumentTracks[0].clips.size(), 1u);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& track = created (i);
        EXPECT_EQ (track.name, utf8 (expected[i].name));
        EXPECT_EQ (track.midiChannel, expected[i].channel);
        EXPECT_EQ (track.instrument, "synth");
        ASSERT_EQ (track.clips.size(), 1u);
        const auto& clip = track.clips[0];
        EXPECT_EQ (clip.id, report.createdClipIds[i]);
        EXPECT_EQ (clip.name, track.name);
        EXPECT_DOUBLE_EQ (clip.startBeats, expected[i].clipStart);
        EXPECT_DOUBLE_EQ (clip.lengthBeats, expected[i].clipLength);
        EXPECT_EQ ((int) clip.notes.size(), expected[i].notes);
    }

    // Note starts are relative to the clip: the note at beat 8.5 becomes 0.0 and comes first, the
    // one at beat 9 becomes 0.5.
    const auto& channelOne = created (1).clips[0].notes;
    EXPECT_EQ (channelOne[0].noteNumber, 62);
    EXPECT_DOUBLE_EQ (channelOne[0].startBeats, 0.0);
    EXPECT_DOUBLE_EQ (channelOne[0].lengthBeats, 0.5);
    EXPECT_EQ (channelOne[0].velocity, 70);
    EXPECT_EQ (channelOne[1].noteNumber, 60);
    EXPECT_DOUBLE_EQ (channelOne[1].startBeats, 0.5);

    const auto& channelTwo = created (0).clips[0].notes[0];
    EXPECT_DOUBLE_EQ (channelTwo.startBeats, 0.0);
    EXPECT_DOUBLE_EQ (channelTwo.lengthBeats, 1.5);
    EXPECT_EQ (channelTwo.velocity, 90);

    EXPECT_DOUBLE_EQ (report.fileTempo, 100.0);
    EXPECT_FALSE (report.tempoAdopted);
    // Adoption was not asked for, so the file's 100 appears in the report while the project keeps
    // its 120.
    EXPECT_DOUBLE_EQ (model.tempo, 120.0);
    EXPECT_EQ (modeltest::InvariantChecker (model).firstProblem(), juce::String());
}

TEST_F (ImportFixture, TrackNamesAreTrimmedCutAndReadAsLatin1WhenNotUtf8)
{
    struct Case { juce::MidiMessage nameEvent; juce::String expected; };
    const auto longName = juce::String::repeatedString ("abcdefghij", 6);
    // Written as raw bytes, since an event made from a juce::String would hold valid UTF-8. The
    // first two bytes mark a track name, the third is the number of text bytes and must match what
    // follows.
    const juce::uint8 latin1[] { 0xff, 0x03, 0x04, 'C', 'l', 0xe9, '!' };
    const juce::uint8 cutShort[] { 0xff, 0x03, 0x02, 'O', 0xc3 };   // a UTF-8 lead byte with nothing after it
    // Taking the pair for a NUL would end the name after "nu"; the expected text keeps both bytes
    // as Latin-1 characters and the "xy" behind them.
    const juce::uint8 overLongNul[] { 0xff, 0x03, 0x06, 'n', 'u', 0xc0, 0x80, 'x', 'y' };   // NUL in two bytes
    // UTF-8 does not allow surrogates, so the three bytes after the 'a' are read one by one as
    // Latin-1.
    const juce::uint8 loneSurrogate[] { 0xff, 0x03, 0x04, 'a', 0xed, 0xa0, 0x80 };

    // The second name has 60 letters and is cut to its first 48.
    const Case cases[] { { juce::MidiMessage::textMetaEvent (3, "  Basse  "), "Basse" },
                         { juce::MidiMessage::textMetaEvent (3, longName), longName.substring (0, 48) },
                         { juce::MidiMessage (latin1, (int) sizeof (latin1)), utf8 (u8"Clé!") },
                         { juce::MidiMessage (cutShort, (int) sizeof (cutShort)), utf8 (u8"OÃ") },
                         { juce::MidiMessage (overLongNul, (int) sizeof (overLongNul)), utf8 (u8"nuÀ\u0080xy") },
                         { juce::MidiMessage (loneSurrogate, (int) sizeof (loneSurrogate)), utf8 (u8"aí\u00a0\u0080") } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        auto track = oneNoteTrack();
        // The name event has a timestamp of 0, so it sits at the start of the track beside the
        // note.
        track.addEvent (c.nameEvent);
        ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
        EXPECT_EQ (created (0).name, c.expected);
        EXPECT_EQ (created (0).clips[0].name, c.expected);
    }
}

TEST_F (ImportFixture, ChannelTenWithOnlyGrooveboxDrumNotesBecomesAGroovebox)
{
    struct Case { int channel; std::vector<int> notes; bool groovebox; };
    // One note outside the drum set, 37, is enough to turn the whole track into a synth, and the
    // right notes on channel 9 do not count either.
    const Case cases[] { { 10, { 36, 38, 42 }, true },
                         { 10, { 39, 45, 46 }, true },
                         { 10, { 36, 38, 42, 37 }, false },
                         { 9, { 36, 38, 42 }, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        juce::MidiMessageSequence drums;
        for (size_t i = 0; i < c.notes.size(); ++i)
            addNote (drums, c.channel, c.notes[i], 100, (double) i * 240.0, (double) i * 240.0 + 120.0);

        ASSERT_TRUE (import (fileWithTracks ({ drums }))) << message;
        const auto& track = created (0);
        EXPECT_EQ (track.instrument, c.groovebox ? "groovebox" : "synth");
        EXPECT_EQ (report.grooveboxTracks, c.groovebox ? 1 : 0);
        EXPECT_EQ (track.midiChannel, c.channel);
        ASSERT_EQ (track.clips.size(), 1u);
        // Notes stay in the clip whichever instrument was chosen.
        EXPECT_EQ (track.clips[0].notes.size(), c.notes.size());

        // The pattern itself is not derived from the notes.
        for (const auto& voice : track.groovebox.voices)
            for (auto level : voice.steps)
                EXPECT_EQ (level, 0);
    }
}

TEST_F (ImportFixture, EarliestUsableTempoWinsAndIsAdoptedOnlyWithinRange)
{
    struct TempoEvent { int track; double bpm; double tick; };
    // events lists what goes into the file, adopt is the caller's request, and the remaining
    // fields are the outcome expected in the report and the project.
    struct Case
    {
        const char* what;
        std::vector<TempoEvent> events;
        bool adopt;
        double fileTempo;
        bool several;       // tempo events, counted
        bool differ;        // tempo values, compared
        bool adopted;
        double projectTempo;
    };

    // A file without a tempo counts as 120, and that value is adopted too. A tempo outside the
    // range, such as 250, is still reported as the file's tempo while the project stays at 120.
    // The lower bound of 40 is itself accepted.
    const Case cases[] {
        { "none", {}, true, 120.0, false, false, true, 120.0 },
        { "same tick: the later track wins", { { 0, 100.0, 0.0 }, { 1, 90.0, 0.0 } }, true, 90.0, true, true, true, 90.0 },
        { "the earliest wins", { { 0, 100.0, 480.0 }, { 1, 80.0, 0.0 } }, true, 80.0, true, true, true, 80.0 },
        { "one tempo written in both tracks", { { 0, 80.0, 0.0 }, { 1, 80.0, 0.0 } }, true, 80.0, true, false, true, 80.0 },
        { "not asked to adopt", { { 0, 90.0, 0.0 } }, false, 90.0, false, false, false, 120.0 },
        { "above 240 is kept out", { { 0, 250.0, 0.0 } }, true, 250.0, false, false, false, 120.0 },
        { "at the lower bound", { { 0, 40.0, 0.0 } }, true, 40.0, false, false, true, 40.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The model is shared by the cases. Without this reset, a tempo adopted by one case would
        // still be there for the cases that expect 120 to remain.
        model.tempo = 120.0;
        std::vector<juce::MidiMessageSequence> tracks (2);
        // Both tracks can hold tempo events, but a file without notes would be refused, so the
        // second one gets a note.
        addNote (tracks[1], 1, 60, 100, 0.0, ticksPerBeat);
        for (const auto& event : c.events)
            tracks[(size_t) event.track].addEvent (tempoAt (event.bpm, event.tick));

        ASSERT_TRUE (import (fileWithTracks ({ tracks[0], tracks[1] }), c.adopt)) << message;
        // MIDI stores a tempo as whole microseconds per quarter note, so 90 bpm comes back as
        // about 89.99996 or 90.0001 and cannot be compared exactly.
        EXPECT_NEAR (report.fileTempo, c.fileTempo, 1.0e-3);
        EXPECT_EQ (report.severalTempos, c.several);
        EXPECT_EQ (report.tempoValuesDiffer, c.differ);
        EXPECT_EQ (report.tempoAdopted, c.adopted);
        EXPECT_NEAR (model.tempo, c.projectTempo, 1.0e-3);
    }
}

TEST_F (ImportFixture, ZeroAndTruncatedTempoEventsAreSkipped)
{
    // Tick 0: a tempo of zero microseconds and one with a single data byte; tick 960: 75 bpm.
    auto track = oneNoteTrack();
    // Zero microseconds per beat has no finite tempo, so it cannot be used in a conversion.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (0), 0.0);
    // A tempo needs three data bytes; this event declares and holds one.
    const juce::uint8 truncated[] { 0xff, 0x51, 0x01, 0x07 };
    track.addEvent (juce::MidiMessage (truncated, (int) sizeof (truncated)), 0.0);
    track.addEvent (tempoAt (75.0, 960.0));

    ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
    EXPECT_NEAR (report.fileTempo, 75.0, 1.0e-3);
    // Counts tempo events, usable or not, so three events count as several although a single tempo
    // can be read from them.
    EXPECT_TRUE (report.severalTempos);
    EXPECT_FALSE (report.tempoValuesDiffer) << "the unusable events hold no tempo";
}

TEST_F (ImportFixture, OnlyASingleFourFourLeavesTheMeterSupported)
{
    struct Signature { int numerator; int denominator; double tick; };
    // unsupported counts signatures; otherMeter is what the learner is told.
    struct Case { const char* what; std::vector<Signature> signatures; bool unsupported, otherMeter; };
    // A lone 3/4 sets both flags. Two 4/4 signatures set the first flag alone: there is more than
    // one signature, but no other meter to tell the learner about. The 4/8 case shows that the
    // denominator is compared as well as the numerator.
    const Case cases[] { { "none", {}, false, false },
                         { "one 4/4", { { 4, 4, 0.0 } }, false, false },
                         { "one 3/4", { { 3, 4, 0.0 } }, true, true },
                         { "one 4/8", { { 4, 8, 0.0 } }, true, true },
                         { "two 4/4", { { 4, 4, 0.0 }, { 4, 4, 960.0 } }, true, false },
                         { "4/4 then 6/8", { { 4, 4, 0.0 }, { 6, 8, 1920.0 } }, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto track = oneNoteTrack();
        for (const auto& signature : c.signatures)
            track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (signature.numerator, signature.denominator),
                            signature.tick);

        ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
        EXPECT_EQ (report.meterNotFourFour, c.unsupported);
        EXPECT_EQ (report.meterOtherThanFourFour, c.otherMeter);
        // The project keeps its own meter whatever the file says.
        EXPECT_EQ (model.numerator, 4);
    }
}

// A long file of chords: every note arrives once, with its own id, in start order, and notes of
// one chord keep the order the clip's own note adding gives them.
TEST_F (ImportFixture, FiftyThousandNotesArriveWholeAndSorted)
{
    constexpr int noteCount = 50'000;
    juce::MidiMessageSequence track;
    // A multiset, because it compares the notes whatever their order and still notices one that is
    // lost or doubled.
    std::multiset<std::tuple<double, int, int>> expected;   // start, number, velocity

    for (int i = 0; i < noteCount; ++i)
    {
        // Four-note chords, written highest first, a quarter beat apart.
        const auto tick = (i / 4) * ticksPerBeat / 4.0;
        // Runs from 96 down to 96 - 21 - 23 = 52, so it stays a valid note number, and the four
        // notes of a chord differ by 7.
        const auto number = 96 - (i % 4) * 7 - (i / 4) % 24;
        // Runs from 1 to 127. It must not reach 0, because a note-on with velocity 0 is a
        // note-off.
        const auto velocity = 1 + i % 127;
        // Chords start 120 ticks apart and last 60, so a pitch repeated in the next chord has been
        // released before it starts again.
        addNote (track, 1, number, velocity, tick, tick + ticksPerBeat / 8.0);
        expected.emplace (tick / ticksPerBeat, number, velocity);
    }

    ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
    EXPECT_EQ (report.notesImported, noteCount);

    // The first note is at tick 0, so the clip starts at beat 0 and note starts can be compared
    // directly with the expected project beats.
    const auto& notes = created (0).clips.at (0).notes;
    ASSERT_EQ ((int) notes.size(), noteCount);

    std::multiset<std::tuple<double, int, int>> imported;
    std::set<juce::String> ids;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        imported.emplace (notes[i].startBeats, notes[i].noteNumber, notes[i].velocity);
        ids.insert (notes[i].id);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, 0.125);

        if (i > 0)
        {
            // Stops at the first pair out of order instead of reporting up to 50,000 failures.
            ASSERT_LE (notes[i - 1].startBeats, notes[i].startBeats) << i;
        }
    }

    EXPECT_TRUE (imported == expected);
    // Duplicate ids would collapse in the set and make it smaller than the number of notes.
    EXPECT_EQ ((int) ids.size(), noteCount);
}

// States no expected values: addMidiNote sets the standard, and addMidiNotes has to apply the same
// limits and end up with the same order.
TEST (MidiNotesAddedTogether, MatchAddingThemOneByOne)
{
    ProjectModel one, many;
    auto& clipOne = one.addMidiClip (one.addInstrumentTrack ("A"), 0.0, 4.0, "M");
    auto& clipMany = many.addMidiClip (many.addInstrumentTrack ("A"), 0.0, 4.0, "M");
    // A window that starts inside a longer source makes the two ways agree on a clip whose source
    // is not just its visible part.
    clipOne.sourceOffsetBeats = clipMany.sourceOffsetBeats = 1.0;
    clipOne.sourceLengthBeats = clipMany.sourceLengthBeats = 6.0;

    // Out of order, equal starts, and starts, lengths, numbers and velocities out of range.
    const struct { int number; double start; double length; int velocity; } notes[] {
        { 60, 2.0, 1.0, 100 }, { 62, 0.5, 0.5, 90 }, { 64, 2.0, 0.25, 80 }, { 200, -1.0, 9.0, 0 },
        { -5, 7.0, 0.01, 300 }, { 65, 0.5, 1.0, 70 }, { 67, 3.99, 1.0, 60 },
    };

    std::vector<MidiNote> batch;

    for (const auto& n : notes)
    {
        one.addMidiNote (clipOne, n.number, n.start, n.length, n.velocity);
        // No id is set here, while the last check below asks for a 32-character id on each note of
        // the batch.
        MidiNote note;
        note.noteNumber = n.number;
        note.startBeats = n.start;
        note.lengthBeats = n.length;
        note.velocity = n.velocity;
        batch.push_back (note);
    }

    many.addMidiNotes (clipMany, batch);
    ASSERT_EQ (clipOne.notes.size(), clipMany.notes.size());

    for (size_t i = 0; i < clipOne.notes.size(); ++i)
    {
        // Comparing by index also covers notes with equal starts, such as 60 and 64 at beat 2,
        // which must come out in the same order both ways.
        SCOPED_TRACE (i);
        EXPECT_EQ (clipOne.notes[i].noteNumber, clipMany.notes[i].noteNumber);
        EXPECT_EQ (clipOne.notes[i].startBeats, clipMany.notes[i].startBeats);
        EXPECT_EQ (clipOne.notes[i].lengthBeats, clipMany.notes[i].lengthBeats);
        EXPECT_EQ (clipOne.notes[i].velocity, clipMany.notes[i].velocity);
        EXPECT_EQ (clipMany.notes[i].id.length(), 32);
    }
}

TEST_F (ImportFixture, ShortAndUnreleasedNotesGetTheirLimits)
{
    juce::MidiMessageSequence track;
    addNote (track, 1, 60, 100, 4 * ticksPerBeat, 4 * ticksPerBeat);          // released at once
    addNote (track, 1, 62, 100, 4 * ticksPerBeat, 4 * ticksPerBeat + 3.0);    // a few ticks
    // Ends on the tick where the next note-on of the same pitch lies. That note-off has to close
    // this note, giving it a full beat, and must not cut the new one.
    addNote (track, 1, 65, 90, 4 * ticksPerBeat, 5 * ticksPerBeat);
    track.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 80), 5 * ticksPerBeat);    // never released,
    track.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 5 * ticksPerBeat);   // as is this one

    ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
    const auto& clip = created (0).clips[0];
    EXPECT_DOUBLE_EQ (clip.startBeats, 4.0);
    // The clip starts at beat 4, and the unreleased notes at beat 5 are given a quarter beat, so
    // it ends at 5.25.
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 1.25);
    ASSERT_EQ (clip.notes.size(), 5u);

    struct Expected { int noteNumber; double start; double length; int velocity; };
    // Released notes shorter than 0.0625 beats, 30 ticks here, are raised to that length; notes
    // without a release get 0.25.
    const Expected expected[] { { 60, 0.0, 0.0625, 100 }, { 62, 0.0, 0.0625, 100 }, { 65, 0.0, 1.0, 90 },
                                { 65, 1.0, 0.25, 80 }, { 64, 1.0, 0.25, 127 } };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.noteNumber);
        const auto found = std::find_if (clip.notes.begin(), clip.notes.end(), [&] (const MidiNote& n)
        {
            // Pitch 65 occurs twice, so the start is needed to tell the two apart. Looking notes
            // up this way also leaves the order within a chord open.
            return n.noteNumber == e.noteNumber && std::abs (n.startBeats - e.start) < 1.0e-9;
        });
        ASSERT_NE (found, clip.notes.end());
        EXPECT_DOUBLE_EQ (found->lengthBeats, e.length);
        EXPECT_EQ (found->velocity, e.velocity);
    }
}

TEST_F (ImportFixture, ASingleVeryShortNoteGivesAMinimalClip)
{
    juce::MidiMessageSequence track;
    addNote (track, 3, 72, 64, 2 * ticksPerBeat, 2 * ticksPerBeat + 1.0);

    ASSERT_TRUE (import (fileWithTracks ({ track }))) << message;
    const auto& clip = created (0).clips[0];
    EXPECT_DOUBLE_EQ (clip.startBeats, 2.0);
    // The clip has a larger minimum than the note in it: one tick becomes a note of 0.0625 beats
    // in a clip of 0.25.
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 0.25);
    EXPECT_DOUBLE_EQ (clip.sourceLengthBeats, 0.25);
    EXPECT_DOUBLE_EQ (clip.notes[0].lengthBeats, 0.0625);
    EXPECT_EQ (created (0).name, "MIDI 1");
}

TEST_F (ImportFixture, SmpteTimesConvertThroughTheFileTempo)
{
    // 25 frames of 40 subframes: 1000 ticks per second; at 75 bpm one second is 1.25 beats.
    juce::MidiMessageSequence track;
    track.addEvent (tempoAt (75.0, 0.0));
    // Ticks 1000 to 3000 are seconds 1 to 3, which at 1.25 beats per second is beat 1.25 to 3.75,
    // a length of 2.5.
    addNote (track, 1, 60, 100, 1000.0, 3000.0);

    juce::MidiFile midiFile;
    midiFile.setSmpteTimeFormat (25, 40);
    midiFile.addTrack (track);

    ASSERT_TRUE (import (midiFile, true)) << message;
    EXPECT_DOUBLE_EQ (report.fileTempo, 75.0);
    EXPECT_TRUE (report.tempoAdopted);
    const auto& clip = created (0).clips[0];
    EXPECT_NEAR (clip.startBeats, 1.25, 1.0e-9);
    EXPECT_NEAR (clip.lengthBeats, 2.5, 1.0e-9);
    EXPECT_NEAR (clip.notes[0].lengthBeats, 2.5, 1.0e-9);
}

TEST_F (ImportFixture, TypeZeroFilesAreReportedAsSuch)
{
    // A type 0 file holds exactly one track, so it is written with a single one; the refusal cases
    // below include a type 0 file with two.
    ASSERT_TRUE (import (fileWithTracks ({ oneNoteTrack() }), false, 0)) << message;
    EXPECT_EQ (report.midiFileType, 0);
    EXPECT_EQ (report.tracksCreated, 1);
}

TEST_F (ImportFixture, RefusedFilesLeaveTheModelUnchanged)
{
    // Numbers in a MIDI file are big-endian. Format and track count fill only the low byte, so
    // they must stay below 256, while division uses both bytes.
    const auto header = [] (int format, int tracks, int division)
    {
        return std::vector<int> { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, tracks, (division >> 8) & 0xff, division & 0xff };
    };
    // The declared size is passed separately so that a case can announce more bytes than follow.
    // Taking the bytes by value and returning them lets calls be nested to append several tracks.
    const auto withTrack = [] (std::vector<int> bytes, std::vector<int> chunk, int declaredSize)
    {
        for (int byte : std::vector<int> { 'M', 'T', 'r', 'k', 0, 0, (declaredSize >> 8) & 0xff, declaredSize & 0xff })
            bytes.push_back (byte);
        bytes.insert (bytes.end(), chunk.begin(), chunk.end());
        return bytes;
    };

    // Tempo 90 at tick 0, a note-on at velocity 0, end of track.
    const std::vector<int> noNotes { 0, 0xff, 0x51, 3, 0x0a, 0x2c, 0x2b, 0, 0x90, 60, 0, 0, 0xff, 0x2f, 0 };
    const std::vector<int> oneNote { 0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xff, 0x2f, 0 };

    const auto notMidi = utf8 (u8"Le fichier n’est pas un fichier MIDI standard lisible.");
    // The extra byte goes in after the chunk is complete, so the chunk's declared size stays right
    // and the byte belongs to no chunk.
    auto trailing = withTrack (header (1, 1, 480), oneNote, (int) oneNote.size());
    trailing.push_back (0);

    struct Case { const char* what; std::vector<int> bytes; juce::String expected; };
    // The last case has a valid time format byte but zero subframes, so ticks have no duration and
    // its note cannot be placed. It is therefore refused as having no usable note, and not as an
    // unreadable file.
    const Case cases[] {
        { "text", { 'h', 'e', 'l', 'l', 'o' }, notMidi },
        { "empty", {}, notMidi },
        { "header only, one track announced", header (1, 1, 480), notMidi },
        { "truncated chunk", withTrack (header (1, 1, 480), oneNote, (int) oneNote.size() + 4), notMidi },
        { "trailing bytes", trailing, notMidi },
        { "type 0 with two tracks", withTrack (withTrack (header (0, 2, 480), oneNote, (int) oneNote.size()),
                                               oneNote, (int) oneNote.size()), notMidi },
        { "time format 0", withTrack (header (1, 1, 0), oneNote, (int) oneNote.size()),
          utf8 (u8"La résolution temporelle du fichier MIDI est invalide.") },
        { "no notes", withTrack (header (1, 1, 480), noNotes, (int) noNotes.size()),
          utf8 (u8"Le fichier MIDI ne contient aucune note exploitable.") },
        { "SMPTE without subframes", withTrack (header (1, 1, 0xe700), oneNote, (int) oneNote.size()),
          utf8 (u8"Le fichier MIDI ne contient aucune note exploitable.") },
    };

    // A full copy, so that the tempo and the track count can be compared after each refusal.
    const auto before = model;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeBytes (scratch.file ("bad.mid"), c.bytes);

        // A refusal that forgot to set its message would leave this text, or the message of the
        // case before, in place.
        message = "stale";
        EXPECT_FALSE (readMidiFileIntoProject (file, model, true, report, message));
        EXPECT_EQ (message, c.expected);
        EXPECT_DOUBLE_EQ (model.tempo, before.tempo);
        ASSERT_EQ (model.instrumentTracks.size(), before.instrumentTracks.size());
        EXPECT_EQ (model.instrumentTracks[0].clips.size(), 1u);
    }

    // The well-formed file of the same bytes is accepted, so the cases fail for their own reason.
    message.clear();
    const auto good = writeBytes (scratch.file ("good.mid"), withTrack (header (1, 1, 480), oneNote, (int) oneNote.size()));
    EXPECT_TRUE (readMidiFileIntoProject (good, model, false, report, message)) << message;
    // The note-off comes 0x60 = 96 ticks after the note-on, and 96 / 480 is 0.2 beats.
    EXPECT_DOUBLE_EQ (created (0).clips[0].notes[0].lengthBeats, 0.2);
}

TEST_F (ImportFixture, MissingFilesAndFoldersAreRefused)
{
    const auto missing = utf8 (u8"Le fichier MIDI n’existe pas.");

    // The scratch folder exists, but a folder is not a file, so it gets the same message as a
    // missing path.
    for (const auto& file : { scratch.file ("absent.mid"), scratch.folder })
    {
        EXPECT_FALSE (readMidiFileIntoProject (file, model, true, report, message));
        EXPECT_EQ (message, missing);
        EXPECT_EQ (model.instrumentTracks.size(), 1u);
    }
}
