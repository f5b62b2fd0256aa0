/*
 * Builds small projects in memory, exports them to a .mid file in a scratch folder and checks what
 * lands on disk. The accepted exports are parsed back by mido, by juce::MidiFile where raw event
 * order matters, or by the importer for a round trip. The fixture shares one model, report and
 * message between its helpers: a test fills the model through track(), calls exportProject(), then
 * reads the report and the file. The refusal fixture first puts known content at the destination,
 * so a failed export can be shown to have left it alone.
 */
#include "MidiFileTestSupport.h"

#include "model/FrenchText.h"
#include "model/MidiFileExport.h"
#include "model/MidiFileImport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace pedagogical;
using namespace miditest;

namespace
{
juce::String utf8 (const char8_t* text)    { return frenchText (text); }

/** A note as mido reads it, in ticks. */
struct WrittenNote
{
    int tick;
    int channel;
    int noteNumber;
    int velocity;
    // Holds -1 when the parsed note has no length, which no expected list here contains, so such a
    // note shows up as a mismatch.
    int length;

    bool operator== (const WrittenNote&) const = default;
};

// GoogleTest picks this up to print notes in failure messages, in place of raw bytes.
std::ostream& operator<< (std::ostream& out, const WrittenNote& n)
{
    return out << "{tick " << n.tick << ", ch " << n.channel << ", note " << n.noteNumber << ", vel " << n.velocity
               << ", len " << n.length << "}";
}

// A track without a "notes" array gives an empty list, the same result as a track whose array is
// empty.
std::vector<WrittenNote> notesOf (const juce::var& track)
{
    std::vector<WrittenNote> notes;
    if (auto* array = track["notes"].getArray())
        for (const auto& n : *array)
            notes.push_back ({ n["tick"], n["channel"], n["note"], n["velocity"],
                               n["length"].isVoid() ? -1 : (int) n["length"] });
    return notes;
}

struct ExportFixture : ::testing::Test
{
    ScratchFolder scratch;
    ProjectModel model;
    MidiFileExportReport report;
    juce::String message;
    // Initialised from scratch, so it has to stay declared after it.
    juce::File destination = scratch.file ("export.mid");

    ExportFixture()
    {
        // track() returns references into this list, and growth could move the tracks and leave
        // those references dangling. The tests here add at most five tracks to one model, so eight
        // places are enough; a test that adds more needs a larger number.
        model.instrumentTracks.reserve (8);
    }

    InstrumentTrack& track (const juce::String& name, int channel = 1)
    {
        auto& added = model.addInstrumentTrack (name);
        added.midiChannel = channel;
        return added;
    }

    bool exportProject()
    {
        // Non-zero values go in first, so a count of 0 checked after a refusal must have been
        // written by the export and cannot be left over from initialisation.
        report = { 9, 9, 9 };
        return writeProjectMidiFile (destination, model, report, message);
    }
};
}

TEST_F (ExportFixture, MidoReadsTheConductorTrackAndTheVisibleNotesOfEachTrack)
{
    juce::String setMessage;
    ASSERT_TRUE (model.setTempo (90.0, setMessage));

    // A clip at beat 4 whose window starts 1 beat into its 4-beat source.
    auto& lead = track (utf8 (u8"Mélodie"), 3);
    // The clip shows source beats 1 to 3 at project beats 4 to 6, so a source position s lands on
    // beat 4 + (s - 1).
    auto& window = model.addMidiClip (lead, 4.0, 2.0, "Fenêtre");
    window.sourceLengthBeats = 4.0;
    window.sourceOffsetBeats = 1.0;
    // Pushes straight into clip.notes, so the positions, the lengths and the unsorted order reach
    // the export exactly as written here, without passing through addMidiNote.
    auto addSourceNote = [&] (MidiClip& clip, int noteNumber, double start, double length, int velocity)
    {
        MidiNote note;
        note.id = createRecordId();
        note.noteNumber = noteNumber;
        note.startBeats = start;
        note.lengthBeats = length;
        note.velocity = velocity;
        clip.notes.push_back (note);
    };
    addSourceNote (window, 62, 0.5, 1.0, 90);     // straddles the window start: cut to 4.0 .. 4.5
    addSourceNote (window, 60, 1.5, 0.5, 100);    // inside: beat 4.5
    addSourceNote (window, 64, 2.5, 1.0, 80);     // straddles the window end: cut at 6.0
    addSourceNote (window, 65, 3.5, 0.5, 70);     // outside the window: not written

    auto& silent = model.addMidiClip (lead, 8.0, 4.0, "Muet");
    model.addMidiNote (silent, 67, 0.0, 1.0, 100);
    silent.enabled = false;

    // A groovebox set to channel 3 plays on channel 10: its pattern, then its clip's note.
    auto& drums = track ("Batterie", 3);
    ASSERT_TRUE (model.setInstrumentType (drums.id, "groovebox", {}));
    // The three numbers are voice, step and level. Going by the notes expected below, a step lasts
    // half a beat: voice 0 at step 4 becomes note 36 at tick 4 * 480 = 1920, and level 3 becomes
    // velocity 118.
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 0, 0, 3));
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 0, 4, 3));
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 2, 1, 1));
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 4, 7, 2));

    track ("Vide", 5);                                    // no clip: not written
    auto& emptyGroovebox = track ("Groovebox vide");      // empty pattern: not written
    ASSERT_TRUE (model.setInstrumentType (emptyGroovebox.id, "groovebox", {}));

    auto& external = track ("Externe", 16);
    external.instrument = "external";
    model.addMidiNote (model.addMidiClip (external, 0.0, 1.0, "Ext"), 48, 0.0, 0.25, 1);

    ASSERT_TRUE (exportProject()) << message;
    EXPECT_TRUE (message.isEmpty());
    // Counts the lead, the drums and the external track. The conductor track is not included,
    // which is why the file itself holds four.
    EXPECT_EQ (report.tracksWritten, 3);
    // Three notes from the window, four from the pattern and one from the external track.
    EXPECT_EQ (report.notesWritten, 8);
    EXPECT_EQ (report.grooveboxNotes, 4);

    const auto file = readWithMido (destination);
    ASSERT_TRUE (file.isObject());
    EXPECT_EQ ((int) file["type"], 1);
    EXPECT_EQ ((int) file["ticksPerBeat"], 960);

    const auto* tracks = file["tracks"].getArray();
    ASSERT_NE (tracks, nullptr);
    ASSERT_EQ (tracks->size(), 4);

    const auto& conductor = (*tracks)[0];
    EXPECT_EQ (conductor["name"].toString(), "Zendrel");
    // Comparing the JSON text checks the tick, the value and the number of events at once.
    // 60,000,000 / 90 is 666,666.67, rounded up to 666,667.
    EXPECT_EQ (juce::JSON::toString (conductor["tempos"], true), "[[0, 666667]]");
    EXPECT_EQ (juce::JSON::toString (conductor["timeSignatures"], true), "[[0, 4, 4, 1, 96]]");
    EXPECT_EQ ((int) conductor["end"], 1);
    EXPECT_TRUE (notesOf (conductor).empty());

    struct ExpectedTrack { juce::String name; std::vector<WrittenNote> notes; int end; };
    // Ticks are beats times 960. Note 62 is cut to start at beat 4, tick 3840, and keeps half a
    // beat, 480 ticks. The end of a track lies one tick after its last note-off: 5280 + 480 + 1 =
    // 5761 for the first, 3360 + 120 + 1 = 3481 for the drums.
    const ExpectedTrack expected[] {
        { utf8 (u8"Mélodie"), { { 3840, 3, 62, 90, 480 }, { 4320, 3, 60, 100, 480 }, { 5280, 3, 64, 80, 480 } }, 5761 },
        { "Batterie", { { 0, 10, 36, 118, 120 }, { 480, 10, 42, 32, 120 }, { 1920, 10, 36, 118, 120 },
                        { 3360, 10, 39, 78, 120 } }, 3481 },
        { "Externe", { { 0, 16, 48, 1, 240 } }, 241 },
    };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        // Index 0 is the conductor, so the exported tracks start at 1.
        const auto& written = (*tracks)[i + 1];
        EXPECT_EQ (written["name"].toString(), expected[i].name);
        // Catches a name event written twice, which the comparison of the name alone would miss.
        EXPECT_EQ (written["names"].size(), 1);
        EXPECT_EQ (notesOf (written), expected[i].notes);
        EXPECT_EQ ((int) written["end"], expected[i].end);
    }
}

TEST_F (ExportFixture, TheTrackNameFollowsNoteOnsAtTickZero)
{
    auto& piano = track ("Piano");
    model.addMidiNote (model.addMidiClip (piano, 0.0, 1.0, "A"), 60, 0.0, 0.5, 100);
    ASSERT_TRUE (exportProject()) << message;

    // notesOf() keeps notes but not their place among other events, so this test reads the
    // sequence itself.
    juce::MidiFile written;
    juce::FileInputStream stream (destination);
    ASSERT_TRUE (written.readFrom (stream));
    const auto* sequence = written.getTrack (1);
    ASSERT_NE (sequence, nullptr);
    // Note-on, name and note-off are the least this track can hold, and the checks below
    // dereference the first two.
    ASSERT_GE (sequence->getNumEvents(), 3);
    EXPECT_TRUE (sequence->getEventPointer (0)->message.isNoteOn());
    EXPECT_TRUE (sequence->getEventPointer (1)->message.isTrackNameEvent());
}

TEST_F (ExportFixture, TheConductorTempoIsLimitedAndRounded)
{
    struct Case { double tempo; int microseconds; };
    // The value is 60,000,000 / tempo after the tempo is limited to 40 to 240: 30 is treated as 40
    // and gives 1,500,000, while 300 is treated as 240 and gives 250,000. NaN falls back to 120.
    const Case cases[] { { 120.0, 500000 }, { 90.0, 666667 }, { 30.0, 1500000 }, { 300.0, 250000 },
                         { std::numeric_limits<double>::quiet_NaN(), 500000 } };

    for (const auto& c : cases)
        EXPECT_EQ (exportTempoMicrosecondsPerQuarterNote (c.tempo), c.microseconds) << c.tempo;
}

TEST_F (ExportFixture, TwoTracksOfTheSameNameAreBothWritten)
{
    for (auto channel : { 1, 2 })
        model.addMidiNote (model.addMidiClip (track ("Piano", channel), 0.0, 1.0, "A"), 60, 0.0, 1.0, 100);

    ASSERT_TRUE (exportProject()) << message;
    const auto file = readWithMido (destination);
    ASSERT_EQ (file["tracks"].size(), 3);
    EXPECT_EQ (file["tracks"][1]["name"].toString(), "Piano");
    EXPECT_EQ (file["tracks"][2]["name"].toString(), "Piano");
    // Channel 2 proves that this is the second project track and not a second copy of the first.
    EXPECT_EQ (notesOf (file["tracks"][2]), (std::vector<WrittenNote> { { 0, 2, 60, 100, 960 } }));
}

TEST_F (ExportFixture, AnExistingDestinationIsReplacedWhole)
{
    // 30,000 bytes, far longer than the export. If the new file were written over the start of the
    // old one, the remaining text would push the size past the limit checked below.
    ASSERT_TRUE (destination.replaceWithText (juce::String::repeatedString ("ancien contenu ", 2000)));
    model.addMidiNote (model.addMidiClip (track ("Piano"), 0.0, 1.0, "A"), 60, 0.0, 1.0, 100);

    ASSERT_TRUE (exportProject()) << message;
    EXPECT_LT (destination.getSize(), 200);
    EXPECT_EQ (readWithMido (destination)["tracks"].size(), 2);
    EXPECT_EQ (scratch.fileNames(), juce::StringArray { "export.mid" });
}

// Every refusal leaves the destination as it was and no temporary file behind.
struct ExportRefusalFixture : ExportFixture
{
    const juce::String previousContent { "previous" };

    // Runs once the fixture's members exist. A failed ASSERT here skips the test body, since the
    // refusal checks mean nothing without the previous content.
    void SetUp() override
    {
        ASSERT_TRUE (destination.replaceWithText (previousContent));
    }

    // Only fits refusals that go through the fixture's destination; tests with a destination of
    // their own call the writer directly and repeat the checks that apply.
    void expectRefusedWith (const char8_t* expected)
    {
        EXPECT_FALSE (exportProject());
        EXPECT_EQ (message, utf8 (expected));
        EXPECT_EQ (destination.loadFileAsString(), previousContent);
        EXPECT_EQ (scratch.fileNames(), juce::StringArray { "export.mid" });
    }

    // Gives the export something to write, so that a refusal comes from the destination and not
    // from an empty project.
    void addPlayableNote()
    {
        model.addMidiNote (model.addMidiClip (track ("Piano"), 0.0, 1.0, "A"), 60, 0.0, 1.0, 100);
    }
};

TEST_F (ExportRefusalFixture, NothingToWriteIsRefused)
{
    auto& piano = track ("Piano");
    auto& disabled = model.addMidiClip (piano, 0.0, 4.0, "Muet");
    model.addMidiNote (disabled, 60, 0.0, 1.0, 100);
    disabled.enabled = false;

    auto& hidden = model.addMidiClip (piano, 4.0, 1.0, "Fenêtre");
    hidden.sourceLengthBeats = 3.0;
    model.addMidiNote (hidden, 62, 0.0, 1.0, 100);
    // Set after the note is added: the note stays on source beats 0 to 1 while the one-beat window
    // moves to 2 to 3.
    hidden.sourceOffsetBeats = 2.0;          // the note now lies before the window

    auto& drums = track ("Batterie");
    ASSERT_TRUE (model.setInstrumentType (drums.id, "groovebox", {}));

    expectRefusedWith (u8"Le projet ne contient aucune note MIDI active à exporter.");
    // exportProject() put 9 here, so the export has to reset its report even when it refuses.
    EXPECT_EQ (report.tracksWritten, 0);
    EXPECT_EQ (report.notesWritten, 0);
}

TEST_F (ExportRefusalFixture, AnEmptyDestinationIsRefused)
{
    addPlayableNote();
    EXPECT_FALSE (writeProjectMidiFile (juce::File(), model, report, message));
    EXPECT_EQ (message, utf8 (u8"La destination du fichier MIDI est invalide."));
}

TEST_F (ExportRefusalFixture, ATemporaryFileThatCannotBeCreatedIsRefused)
{
    addPlayableNote();
    // The parent folder does not exist. The export must fail without creating it, and the file
    // list below, which includes folders, would show it.
    const auto inMissingFolder = scratch.file ("absent").getChildFile ("export.mid");
    EXPECT_FALSE (writeProjectMidiFile (inMissingFolder, model, report, message));
    EXPECT_EQ (message, utf8 (u8"Le fichier MIDI temporaire n’a pas pu être écrit."));
    EXPECT_EQ (scratch.fileNames(), juce::StringArray { "export.mid" });
}

TEST_F (ExportRefusalFixture, WriteErrorsSeenOnlyAtTheFlushAreRefused)
{
    addPlayableNote();

    // Files may not grow beyond a limit for the duration of the export. The buffered stream
    // accepts the whole file; its flush then fails outright (limit 0) or writes only the
    // first bytes without reporting an error (limit 16).
    struct FileSizeLimit
    {
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;

        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            // Going over the limit raises SIGXFSZ, whose default action ends the process. With the
            // signal ignored, the write returns an error instead, so this must come before the
            // limit is lowered.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            // Copying the old values keeps the hard limit as it was. Only the soft limit drops,
            // which an ordinary process may raise again afterwards.
            rlimit limited = previous;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            // The limit goes back first, so the signal is still ignored for as long as the low
            // limit applies.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }
    };

    for (rlim_t limit : { 0, 16 })
    {
        SCOPED_TRACE ((int) limit);
        {
            // The limit covers the whole process, so this block ends it before the checks below
            // run.
            const FileSizeLimit limited (limit);
            EXPECT_FALSE (exportProject());
        }

        EXPECT_EQ (message, utf8 (u8"Le fichier MIDI temporaire n’a pas pu être écrit."));
        EXPECT_EQ (destination.loadFileAsString(), previousContent);
        EXPECT_EQ (scratch.fileNames(), juce::StringArray { "export.mid" });
    }
}

TEST_F (ExportRefusalFixture, ADestinationThatCannotBeReplacedIsRefused)
{
    addPlayableNote();

    // A folder that is not empty cannot be replaced by a file.
    const auto folder = scratch.file ("dossier.mid");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("x"));

    EXPECT_FALSE (writeProjectMidiFile (folder, model, report, message));
    EXPECT_EQ (message, utf8 (u8"Le fichier MIDI n’a pas pu remplacer la destination."));
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (scratch.fileNames(), (juce::StringArray { "dossier.mid", "export.mid" }));
}

TEST_F (ExportFixture, ExportThenImportKeepsEveryNoteWithinOneTick)
{
    // Positions off the tick grid, a windowed clip, and a groovebox pattern.
    auto& keys = track ("Clavier", 4);
    auto& clip = model.addMidiClip (keys, 2.0 / 3.0, 7.0, "Phrase");
    // Note 1 starts at 0.5 + 1/7 in the clip, project beat 1.3095, or tick 1257.14, so it has to
    // be rounded. The twelve pitches differ, so overlapping notes cannot be paired with the wrong
    // note-off.
    for (int i = 0; i < 12; ++i)
        model.addMidiNote (clip, 48 + i, i * 0.5 + i / 7.0, 0.3 + i / 11.0, 10 + i * 9);

    auto& drums = track ("Batterie");
    ASSERT_TRUE (model.setInstrumentType (drums.id, "groovebox", {}));
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 1, 2, 2));
    ASSERT_TRUE (model.setGrooveboxStep (drums.id, 5, 6, 3));

    ASSERT_TRUE (exportProject()) << message;

    ProjectModel imported;
    MidiFileImportReport importReport;
    ASSERT_TRUE (readMidiFileIntoProject (destination, imported, true, importReport, message)) << message;
    EXPECT_DOUBLE_EQ (imported.tempo, 120.0);
    EXPECT_FALSE (importReport.meterNotFourFour);
    // The conductor holds no notes and therefore yields no track; the groovebox pattern comes back
    // as a second track with a clip.
    ASSERT_EQ (imported.instrumentTracks.size(), 2u);

    const auto tick = 1.0 / 960.0;

    const auto& importedKeys = imported.instrumentTracks[0];
    EXPECT_EQ (importedKeys.name, "Clavier");
    EXPECT_EQ (importedKeys.midiChannel, 4);
    ASSERT_EQ (importedKeys.clips.size(), 1u);
    const auto& importedClip = importedKeys.clips[0];
    ASSERT_EQ (importedClip.notes.size(), clip.notes.size());

    for (size_t i = 0; i < clip.notes.size(); ++i)
    {
        SCOPED_TRACE ((int) i);
        // Compares with the notes as the model stored them, not with the formulas above, so limits
        // applied while adding them do not count as export errors.
        const auto& original = clip.notes[i];
        const auto& copy = importedClip.notes[i];
        EXPECT_EQ (copy.noteNumber, original.noteNumber);
        EXPECT_EQ (copy.velocity, original.velocity);
        // The importer starts a clip at its first note, so positions within the two clips need not
        // match; the sum of clip start and note start does.
        EXPECT_NEAR (importedClip.startBeats + copy.startBeats, clip.startBeats + original.startBeats, tick);
        EXPECT_NEAR (copy.lengthBeats, original.lengthBeats, tick);
    }

    const auto& importedDrums = imported.instrumentTracks[1];
    EXPECT_EQ (importedDrums.instrument, "groovebox");
    EXPECT_EQ (importedDrums.midiChannel, 10);
    ASSERT_EQ (importedDrums.clips[0].notes.size(), 2u);
    EXPECT_EQ (importedDrums.clips[0].notes[0].noteNumber, 38);
    // The first hit is at step 2, beat 1, where the imported clip starts. The hit at step 6 is
    // therefore 2 beats into the clip and at beat 3 of the project.
    EXPECT_NEAR (importedDrums.clips[0].startBeats, 1.0, tick);
    EXPECT_EQ (importedDrums.clips[0].notes[1].noteNumber, 45);
    EXPECT_NEAR (importedDrums.clips[0].startBeats + importedDrums.clips[0].notes[1].startBeats, 3.0, tick);
}
