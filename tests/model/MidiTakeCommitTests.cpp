/*
 * Tests how recorded MIDI takes are committed to a model as clips, with one call taking a whole
 * list that succeeds or fails as a unit. A fresh fixture per test holds a keys track with one clip
 * and an empty drums track. Tests build takes with a small factory, bend one property where needed
 * and pass them through the fixture's commit helper. They then compare the returned ids and
 * message with what the model holds.
 */
#include "model/ProjectModel.h"

#include <gtest/gtest.h>

using namespace pedagogical;

namespace
{
// In C++20 a u8 literal is made of char8_t, which does not convert to const char*, so the cast
// hands the same UTF-8 bytes to JUCE.
juce::String utf8 (const char8_t* text)    { return juce::String::fromUTF8 (reinterpret_cast<const char*> (text)); }

// The source window equals the clip, and the default note spans beats 0 to 1, so a take needs a
// length of at least 1 for that note to fit.
MidiTake take (const juce::String& trackId, double start, double length, std::vector<CapturedMidiNote> notes = { { 60, 0.0, 1.0, 100 } })
{
    MidiTake t;
    t.trackId = trackId;
    t.clipName = "Prise";
    t.startBeats = start;
    t.lengthBeats = length;
    t.sourceOffsetBeats = 0.0;
    t.sourceLengthBeats = length;
    t.notes = std::move (notes);
    return t;
}

struct TakeFixture : ::testing::Test
{
    ProjectModel model;
    juce::String keysId, drumsId;

    TakeFixture()
    {
        keysId = model.addInstrumentTrack ("Claviers").id;
        drumsId = model.addInstrumentTrack ("Batterie").id;
        model.addMidiClip (*model.findInstrumentTrack (keysId), 8.0, 4.0, "Existant");   // beats 8 to 12
    }

    // The lookup is dereferenced unchecked, so the id must belong to an existing instrument track.
    size_t clipCount (const juce::String& trackId)    { return model.findInstrumentTrack (trackId)->clips.size(); }

    bool commit (const std::vector<MidiTake>& takes, std::vector<juce::String>& ids, juce::String& message)
    {
        // Both outputs start dirty, so checks for an empty list or message pass only when the call
        // itself clears them.
        ids = { "stale" };
        message = "stale";
        return model.commitMidiTakes (takes, ids, message);
    }
};
}

TEST_F (TakeFixture, TakesBecomeClipsInTakeOrder)
{
    // The later note comes first, so finding note 36 at index 0 proves the sort.
    auto unsorted = take (drumsId, 0.0, 4.0, { { 38, 2.0, 0.5, 90 }, { 36, 0.0, 0.5, 127 } });
    // A blank name must fall back to "Prise MIDI".
    unsorted.clipName = "   ";
    const std::vector<MidiTake> takes = {
        unsorted,
        take (keysId, 0.0, 4.0),                  // same time, other track
        take ("gone", 0.0, 4.0, {}),              // no notes: skipped before any test
        take (keysId, 12.0, 2.0),                 // starts where the existing clip ends
    };

    std::vector<juce::String> ids;
    juce::String message;
    ASSERT_TRUE (commit (takes, ids, message)) << message;
    EXPECT_TRUE (message.isEmpty());
    // Four takes give three ids: the note-less one leaves no gap, so ids[2] belongs to the fourth
    // take.
    ASSERT_EQ (ids.size(), 3u);

    const auto* drums = model.findMidiClip (ids[0]);
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->name, "Prise MIDI");
    ASSERT_EQ (drums->notes.size(), 2u);
    EXPECT_EQ (drums->notes[0].noteNumber, 36) << "notes sorted by start";
    EXPECT_EQ (drums->notes[0].velocity, 127);
    // juce::Uuid writes itself as 32 hex digits without dashes.
    EXPECT_EQ (drums->notes[0].id.length(), 32);
    EXPECT_NE (drums->notes[0].id, drums->notes[1].id);

    // Ids follow the order of the takes, while clips follow their starts: 0, 8, then 12.
    const auto& keys = model.findInstrumentTrack (keysId)->clips;
    ASSERT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys[0].id, ids[1]);
    EXPECT_EQ (keys[1].name, "Existant");
    EXPECT_EQ (keys[2].id, ids[2]) << "clips re-sorted by start";
    EXPECT_EQ (keys[2].startBeats, 12.0);
    EXPECT_TRUE (keys[2].enabled);
}

TEST_F (TakeFixture, OneBadTakeRefusesTheWholeCommit)
{
    const auto badWindow = utf8 (u8"Une prise MIDI possède une position, une durée ou une fenêtre source invalide.");
    const auto badNote = utf8 (u8"Une note de la prise MIDI est hors limites du contenu source.");

    // The window would run from 0.5 to 4.5 in a source of 4 beats.
    auto windowPastSource = take (drumsId, 0.0, 4.0);
    windowPastSource.sourceOffsetBeats = 0.5;
    // The default note also overruns this 0.2 beat source, so expecting badWindow pins the window
    // test ahead of the note test.
    auto shortTake = take (drumsId, 0.0, 0.2);
    // NaN compares false with everything, so a bare "start < 0" check would let it through.
    auto nanStart = take (drumsId, std::numeric_limits<double>::quiet_NaN(), 4.0);
    auto negativeStart = take (drumsId, -1.0, 4.0);

    struct Case { const char* what; MidiTake bad; juce::String message; };
    // Note ends and overlaps go just past a limit: 3.0 + 1.01 passes a source of 4, beats 11 to 13
    // cross the clip at 8 to 12, and 3.5 falls inside the first take's 0 to 4.
    const Case cases[] = {
        { "missing track", take ("gone", 0.0, 4.0), utf8 (u8"La prise MIDI vise une piste instrument qui n’existe plus.") },
        { "window past source", windowPastSource, badWindow },
        { "short take", shortTake, badWindow },
        { "NaN start", nanStart, badWindow },
        { "negative start", negativeStart, badWindow },
        { "note past source", take (drumsId, 0.0, 4.0, { { 60, 3.0, 1.01, 100 } }), badNote },
        { "velocity 0", take (drumsId, 0.0, 4.0, { { 60, 0.0, 1.0, 0 } }), badNote },
        { "note 128", take (drumsId, 0.0, 4.0, { { 128, 0.0, 1.0, 100 } }), badNote },
        { "short note", take (drumsId, 0.0, 4.0, { { 60, 0.0, 0.05, 100 } }), badNote },
        { "over an existing clip", take (keysId, 11.0, 2.0),
          utf8 (u8"La piste « Claviers » contient déjà un clip MIDI dans la zone de la prise.") },
        { "over the first take", take (drumsId, 3.5, 4.0),
          utf8 (u8"Deux prises MIDI se chevauchent sur la piste « Batterie ».") },
    };

    for (const auto& c : cases)
    {
        // The good take comes first, so a partial commit would show.
        const std::vector<MidiTake> takes = { take (drumsId, 0.0, 4.0), c.bad };
        std::vector<juce::String> ids;
        juce::String message;
        EXPECT_FALSE (commit (takes, ids, message)) << c.what;
        EXPECT_EQ (message, c.message) << c.what;
        EXPECT_TRUE (ids.empty()) << c.what;
        // The model is shared by all the cases, so a clip kept here would also disturb the next
        // ones.
        EXPECT_EQ (clipCount (drumsId), 0u) << c.what;
        EXPECT_EQ (clipCount (keysId), 1u) << c.what;
    }
}

TEST_F (TakeFixture, OverlapsWithinTheToleranceAreAccepted)
{
    // Overlaps the existing clip by 5.0e-7 beats; the second drums take does the same to the
    // first.
    auto nearlyTouching = take (keysId, 12.0 - 5.0e-7, 2.0);
    const std::vector<MidiTake> takes = {
        take (drumsId, 0.0, 4.0), take (drumsId, 4.0 - 5.0e-7, 4.0), nearlyTouching,
    };
    std::vector<juce::String> ids;
    juce::String message;
    EXPECT_TRUE (commit (takes, ids, message)) << message;
    EXPECT_EQ (ids.size(), 3u);

    // Beat 16 is clear of the drums clips, which end near beat 8, so only the instrument type is
    // under test.
    auto& external = *model.findInstrumentTrack (drumsId);
    external.instrument = "external";
    EXPECT_TRUE (commit ({ take (drumsId, 16.0, 4.0) }, ids, message)) << "external tracks record too";
}

TEST_F (TakeFixture, EmptyListsAndNoteLessTakesCommitNothing)
{
    std::vector<juce::String> ids;
    juce::String message;
    EXPECT_TRUE (commit ({}, ids, message));
    EXPECT_TRUE (ids.empty());
    EXPECT_TRUE (message.isEmpty());

    // Missing track, negative start and zero length all pass, because a take without notes is
    // skipped before validation. The other take would lie over the existing clip.
    auto invalid = take ("gone", -5.0, 0.0, {});
    EXPECT_TRUE (commit ({ invalid, take (keysId, 9.0, 1.0, {}) }, ids, message));
    EXPECT_TRUE (ids.empty());
    EXPECT_EQ (clipCount (keysId), 1u);
}

TEST_F (TakeFixture, ClipNamesAreTrimmedAndCut)
{
    auto named = take (drumsId, 0.0, 4.0);
    // Two spaces and 60 digits become 48 digits. Cutting before trimming would leave only 46.
    named.clipName = "  123456789012345678901234567890123456789012345678901234567890";
    std::vector<juce::String> ids;
    juce::String message;
    ASSERT_TRUE (commit ({ named }, ids, message));
    EXPECT_EQ (model.findMidiClip (ids[0])->name, "123456789012345678901234567890123456789012345678");
}
