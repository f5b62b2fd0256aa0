// The arithmetic of a take without a device: the free zone a start allows, the notes shown while
// recording, and what a recorded MIDI clip or audio file becomes in the project.

#include "language/InterfaceLanguage.h"
#include "app/Takes.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
// The expected texts hold accents and typographic quotes, which a juce::String built straight from
// a char pointer would not decode as UTF-8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

//==============================================================================
struct FreeZoneCase
{
    const char* name;
    double playhead;
    bool armAudio, armMidi;
    const char* title;    // empty: accepted
    // In seconds, like the playhead. The 0.0 of the refused rows is not compared.
    double limit;         // when accepted
};

// An armed audio track with clips at [1, 2) and [3, 4); an instrument track with a clip at beats
// [10, 12) = [5, 6) s at 120 BPM; an unarmed audio track with a clip covering everything.
pedagogical::ProjectModel freeZoneProject (bool armAudio, bool armMidi)
{
    pedagogical::ProjectModel p;
    auto& audio = p.addAudioTrack (1, "Voix");
    audio.recordArmed = armAudio;
    // The later clip is added first, so the zone has to be right for clips that were not added in
    // time order.
    for (double start : { 3.0, 1.0 })
        p.appendAudioClip (audio, juce::File ("/media/a.wav"), 1.0).startSeconds = start;
    // Left unarmed on purpose: its 100 s clip lies under every playhead of the table and would
    // refuse them all if it counted.
    auto& other = p.addAudioTrack (1, "Autre");
    p.appendAudioClip (other, juce::File ("/media/b.wav"), 100.0);
    auto& keys = p.addInstrumentTrack ("Clavier");
    keys.recordArmed = armMidi;
    p.addMidiClip (keys, 10.0, 2.0, "Refrain");
    return p;
}

class FreeZone : public ::testing::TestWithParam<FreeZoneCase>
{
};

TEST_P (FreeZone, FollowsTheClipsOfTheArmedTracksOnly)
{
    const auto& c = GetParam();
    // The refusal title is written in the active language, which is shared state that another test
    // may have changed.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    const auto zone = findTakeFreeZone (freeZoneProject (c.armAudio, c.armMidi), c.playhead, 120.0);

    EXPECT_EQ (zone.refusalTitle, utf8 (c.title));
    if (! zone.isRefused())
    {
        EXPECT_DOUBLE_EQ (zone.limitSeconds, c.limit);
    }
}

// A clip's start belongs to it and its end does not: 1.0 is refused, 2.0 accepted. Some room is
// needed before the next clip. For audio, 0.03 s is too little and 0.06 s enough. For MIDI the
// room is counted in beats: at 120 BPM 4.9 s is beat 9.8, 0.2 before the clip at beat 10 and
// refused, while 4.875 s is beat 9.75 and its quarter beat is enough. With both kinds armed, the
// nearest clip of either sets the limit.
INSTANTIATE_TEST_SUITE_P (
    Table, FreeZone,
    ::testing::Values (
        FreeZoneCase { "before_the_first_clip", 0.5, true, false, "", 1.0 },
        FreeZoneCase { "exactly_at_a_clip_end", 2.0, true, false, "", 3.0 },
        FreeZoneCase { "inside_an_audio_clip", 1.5, true, false, "Enregistrement impossible", 0.0 },
        FreeZoneCase { "exactly_at_a_clip_start", 1.0, true, false, "Enregistrement impossible", 0.0 },
        FreeZoneCase { "thirty_ms_before_a_clip", 0.97, true, false, "Enregistrement impossible", 0.0 },
        FreeZoneCase { "sixty_ms_before_a_clip", 0.94, true, false, "", 1.0 },
        FreeZoneCase { "after_the_last_clip", 4.0, true, false, "", noTakeLimit },
        FreeZoneCase { "midi_clip_limits_an_audio_take_too", 4.5, true, true, "", 5.0 },
        FreeZoneCase { "inside_a_midi_clip", 5.5, false, true, "Enregistrement MIDI impossible", 0.0 },
        FreeZoneCase { "a_fifth_of_a_beat_before_a_midi_clip", 4.9, false, true, "Enregistrement MIDI impossible", 0.0 },
        FreeZoneCase { "a_fifth_of_a_beat_is_enough_for_audio_alone", 4.9, true, false, "", noTakeLimit },
        FreeZoneCase { "a_quarter_beat_before_a_midi_clip", 4.875, false, true, "", 5.0 },
        FreeZoneCase { "unarmed_clips_do_not_count", 2.5, false, false, "", noTakeLimit }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FreeZoneRefusal, NamesTheMidiClipAndItsTrackInEitherLanguage)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    const auto english = findTakeFreeZone (freeZoneProject (false, true), 5.5, 120.0);
    // The zone holds finished texts, so switching now leaves the English result as it is. 5.5 s is
    // beat 11, inside the clip at beats 10 to 12.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    const auto french = findTakeFreeZone (freeZoneProject (false, true), 5.5, 120.0);

    EXPECT_EQ (french.refusalText, utf8 ("La tête de lecture se trouve dans le clip « Refrain » de la piste « Clavier ». "
                                         "Placez-la dans une zone vide : Zendrel n’écrase et ne superpose pas les prises."));
    EXPECT_EQ (english.refusalTitle, "Could not record MIDI");
    EXPECT_EQ (english.refusalText, utf8 ("The playhead is inside clip “Refrain” on track “Clavier”. "
                                          "Place it in an empty area: Zendrel never overwrites or overlaps takes."));
}

//==============================================================================
juce::MidiMessage at (juce::MidiMessage message, double seconds)
{
    message.setTimeStamp (seconds);
    return message;
}

TEST (LiveTakeNotes, FollowNoteOnsOffsAndAllNotesOffPerChannel)
{
    std::vector<LiveTakeNote> notes;
    const double recordStart = 1.0;
    for (auto& m : { at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.9),  // before the punch-in
                     at (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 50), 1.1),   // same note, other channel
                     at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 80), 1.2),   // retriggers channel 1's note
                     at (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), 1.3),    // velocity 0: an off, nothing sounds
                     at (juce::MidiMessage::noteOff (1, 60), 1.4),
                     at (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 127), 1.5),
                     at (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 1), std::numeric_limits<double>::quiet_NaN()),
                     at (juce::MidiMessage::allNotesOff (2), 1.6) })
        applyLiveMidiMessage (notes, m, recordStart);

    // Must stop the test on a mismatch, since the loop below indexes expected by the size of
    // notes.
    ASSERT_EQ (notes.size(), 4u);
    struct Expected { int note, channel, velocity; double start, end; bool sounding; };
    const Expected expected[] = { { 60, 1, 100, 1.0, 1.2, false },
                                  { 60, 2, 50, 1.1, 1.6, false },
                                  { 60, 1, 80, 1.2, 1.4, false },
                                  { 67, 1, 127, 1.5, 1.5, true } };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i].noteNumber, expected[i].note);
        EXPECT_EQ (notes[i].channel, expected[i].channel);
        EXPECT_EQ (notes[i].velocity, expected[i].velocity);
        EXPECT_DOUBLE_EQ (notes[i].startSeconds, expected[i].start);
        EXPECT_DOUBLE_EQ (notes[i].endSeconds, expected[i].end);
        EXPECT_EQ (notes[i].sounding, expected[i].sounding);
    }
}

//==============================================================================
engine::MidiList::Note note (double start, double length, int number = 60, int velocity = 100)
{
    // The start counts in beats from the start of the take, not of the project.
    engine::MidiList::Note n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    n.velocity = velocity;
    return n;
}

TEST (MidiTakeFromRecording, IsCutAtTheLimitAndKeepsOnlyNotesTheModelAccepts)
{
    int shortNotes = 0;
    const auto take = makeMidiTake ("t", "Prise", 2.0, 9.0, 6.0,
                                    { note (0.0, 1.0, 130, 0),    // number and velocity brought into range
                                      note (1.0, 0.0625),         // the model's shortest note: kept
                                      note (1.5, 0.0624995),      // a hair shorter: dropped and counted
                                      note (3.5, 2.0),            // cut at the free zone's end
                                      note (4.5, 1.0) },          // played after the take's end
                                    shortNotes);

    EXPECT_EQ (take.trackId, "t");
    EXPECT_EQ (take.startBeats, 2.0);
    EXPECT_EQ (take.lengthBeats, 4.0);
    EXPECT_EQ (take.sourceLengthBeats, 4.0);
    EXPECT_EQ (take.sourceOffsetBeats, 0.0);
    EXPECT_EQ (shortNotes, 1);
    ASSERT_EQ (take.notes.size(), 3u);
    EXPECT_EQ (take.notes[0].noteNumber, 127);
    EXPECT_EQ (take.notes[0].velocity, 1);
    EXPECT_EQ (take.notes[1].lengthBeats, 0.0625);
    EXPECT_EQ (take.notes[2].startBeats, 3.5);
    EXPECT_EQ (take.notes[2].lengthBeats, 0.5);

    pedagogical::ProjectModel model;
    auto& track = model.addInstrumentTrack ("Clavier");
    // The id "t" names no track of this model, so a copy gets the id of a real one before the
    // commit.
    auto accepted = take;
    accepted.trackId = track.id;
    std::vector<juce::String> ids;
    juce::String message;
    EXPECT_TRUE (model.commitMidiTakes ({ accepted }, ids, message)) << message;
}

// From beat 1.0 to 1.1 the take lasts only 0.1 beat; the clip is lengthened to a quarter beat.
TEST (MidiTakeFromRecording, AVeryShortTakeStillMakesAClipTheModelAccepts)
{
    int shortNotes = 0;
    const auto take = makeMidiTake ("t", "Prise", 1.0, 1.1, noTakeLimit, { note (0.0, 0.0625) }, shortNotes);
    EXPECT_EQ (take.lengthBeats, 0.25);

    pedagogical::ProjectModel model;
    auto accepted = take;
    accepted.trackId = model.addInstrumentTrack ("Clavier").id;
    std::vector<juce::String> ids;
    juce::String message;
    EXPECT_TRUE (model.commitMidiTakes ({ accepted }, ids, message)) << message;
}

//==============================================================================
TEST (RecordedAudioPlacement, NeverReachesOverTheNextClipAndCutsWhatLiesBeforeZero)
{
    pedagogical::ProjectModel p;
    auto& track = p.addAudioTrack (1, "Voix");
    p.appendAudioClip (track, juce::File ("/media/before.wav"), 1.0).startSeconds = 0.0;
    p.appendAudioClip (track, juce::File ("/media/after.wav"), 1.0).startSeconds = 3.0;

    // The second argument is the end, not a length: 3.4 is pulled back to the next clip's start at
    // 3.0, which leaves 1.5 s.
    const auto over = placeRecordedAudioClip (1.5, 3.4, 0.0, track);
    EXPECT_EQ (over.startSeconds, 1.5);
    EXPECT_DOUBLE_EQ (over.durationSeconds, 1.5);

    // Nothing is in the way up to 2.0, so the source offset passes through unchanged.
    const auto free = placeRecordedAudioClip (1.5, 2.0, 0.1, track);
    EXPECT_DOUBLE_EQ (free.durationSeconds, 0.5);
    EXPECT_DOUBLE_EQ (free.sourceOffsetSeconds, 0.1);

    pedagogical::AudioTrack empty;
    // The quarter second before zero is skipped in the source instead of shifting the sound: the
    // clip starts at 0 and still ends at 1.0.
    const auto early = placeRecordedAudioClip (-0.25, 1.0, 0.0, empty);
    EXPECT_EQ (early.startSeconds, 0.0);
    EXPECT_DOUBLE_EQ (early.durationSeconds, 1.0);
    EXPECT_DOUBLE_EQ (early.sourceOffsetSeconds, 0.25);
}

TEST (TakeTexts, CountNotesAndClipsInFrench)
{
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    // The noun, its adjective and the verb all change with the count, so singular and plural are
    // checked separately.
    EXPECT_EQ (makeShortNotesText (1), utf8 ("1 note plus courte qu’un soixante-quatrième de temps n’a pas été conservée."));
    EXPECT_EQ (makeShortNotesText (3), utf8 ("3 notes plus courtes qu’un soixante-quatrième de temps n’ont pas été conservées."));
    EXPECT_EQ (makeIncompleteTakeText (2, 1),
               utf8 ("Clips audio attendus : 2 · clips audio utilisables créés : 1. Vérifiez l’interface, les autorisations d’entrée et l’espace disque avant de recommencer."));
}
} // namespace
} // namespace zendrel
