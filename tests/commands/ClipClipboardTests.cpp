// Copy, cut and paste at the playhead, split at the playhead, duplicate and repeat, through the
// commands: the model they leave, the edit they leave (played against a rebuilt one), their
// undo entries and their refusals.

#include "commands/ClipTestSupport.h"

namespace zendrel::test
{
namespace
{
// The fixture holds one mono clip on the first of three tracks: it plays from 0.5 to 1.5 s and
// reads its media from 0.5 to 1.5 s. The second mono track starts empty and takes the pastes,
// while the stereo one serves the channel refusal. Tests reach tracks by index, so the order of
// the addTrack calls matters.
class ClipClipboard : public ClipCommandFixture
{
public:
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        voice = addTrack (1, "Voix").id;
        choir = addTrack (1, "Choeur").id;
        wide = addTrack (2, "Nappe").id;
        media = ramp ("ramp.wav");
        first = addClip (voice, media, 0.5, 1.0, 0.5);
        // clip() returns a const pointer, so the cast lets the fixture write model fields
        // directly, without a command and so without an undo entry; the tests that count undo
        // entries from zero rely on this. The writes must come before build(), which makes the
        // engine edit from the model.
        auto* c = const_cast<pedagogical::AudioClip*> (clip (first));
        c->gainDb = -6.0;
        c->fadeInSeconds = 0.1;
        build();
    }

    void copyFirst()
    {
        select (first);
        m().copySelectedClip();
    }

    // Paste takes its destination from the track selected in the mixer view, not from the clip
    // that was copied. An empty id leaves no destination, which the first refusal case uses.
    void focusTrack (const juce::String& trackId) { m().getMixerView()->selectTrack (trackId); }

    juce::String voice, choir, wide, first;
    juce::File media;
};

//==============================================================================
TEST_F (ClipClipboard, CopyThenPasteAtThePlayheadPutsACopyOnTheFocusedTrack)
{
    copyFirst();
    // A copy with nothing selected keeps what was copied before.
    view().clearClipSelection();
    m().copySelectedClip();
    expectOneBox (fr ("Aucun clip à copier"), fr ("Sélectionnez un clip audio ou MIDI dans l’arrangement."), "empty copy");

    focusTrack (choir);
    // At 120 BPM the playhead at 2.0 s is beat 4, so the copy must get both values: startSeconds
    // 2.0 and startBeats 4.0. It then spans 2.0 to 3.0 s, on a track that is still empty.
    setPlayhead (2.0);
    const auto depth = undoDepth();
    m().pasteClipAtPlayhead();

    ASSERT_EQ (model().tracks[1].clips.size(), 1u);
    const auto& pasted = model().tracks[1].clips[0];
    EXPECT_EQ (pasted.name, "ramp copie");
    EXPECT_DOUBLE_EQ (pasted.startSeconds, 2.0);
    EXPECT_DOUBLE_EQ (pasted.startBeats, 4.0);
    EXPECT_DOUBLE_EQ (pasted.sourceOffsetSeconds, 0.5);
    EXPECT_DOUBLE_EQ (pasted.gainDb, -6.0);
    // The copy needs its own id because selection and engine clips are looked up by id; a shared
    // one would make the copy and its source indistinguishable.
    EXPECT_NE (pasted.id, first);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_EQ (view().selectedClipId, pasted.id);
    EXPECT_EQ (m().getMixerView()->getSelectedTrackId(), choir);
    EXPECT_EQ (model().tracks[0].clips.size(), 1u);

    const auto audio = render (3.5);
    // The loud window runs from 2.1 to 2.9 s, after the copied 0.1 s fade-in and before the clip
    // ends at 3.0 s. The silent one runs from 1.6 to 1.9 s, between the end of the original at 1.5
    // s and the start of the copy.
    EXPECT_GT (audio.getMagnitude (0, (int) (2.1 * rate), (int) (0.8 * rate)), 0.05f);
    EXPECT_LT (audio.getMagnitude (0, (int) (1.6 * rate), (int) (0.3 * rate)), 1.0e-6f);
    expectEditPlaysTheModel (3.5, "paste");

    // Undo and redo leave the clipboard usable.
    m().undo();
    focusTrack (choir);
    // The undo has emptied the track again, so a single clip at 1.0 s can only come from this
    // second paste, made without another copy.
    setPlayhead (1.0);
    m().pasteClipAtPlayhead();
    ASSERT_EQ (model().tracks[1].clips.size(), 1u);
    EXPECT_DOUBLE_EQ (model().tracks[1].clips[0].startSeconds, 1.0);
}

TEST_F (ClipClipboard, CutRemovesTheClipInOneUndoEntryAndPasteBringsItBackElsewhere)
{
    select (first);
    // The snapshot is taken before the cut, so the two undos at the end, first of the paste and
    // then of the cut, must lead back to exactly this text. A cut that pushed two entries would
    // leave the document one step short.
    const auto before = documentText();
    m().cutSelectedClip();
    EXPECT_TRUE (model().tracks[0].clips.empty());
    EXPECT_EQ (undoDepth(), 1u);

    focusTrack (choir);
    setPlayhead (0.0);
    m().pasteClipAtPlayhead();
    ASSERT_EQ (model().tracks[1].clips.size(), 1u);
    expectEditPlaysTheModel (2.0, "cut and paste");

    m().undo();
    m().undo();
    EXPECT_EQ (documentText(), before);
    EXPECT_TRUE (boxes().empty());
}

TEST_F (ClipClipboard, AMidiClipPastesAtThePlayheadInBeats)
{
    auto& synth = model().addInstrumentTrack ("Synth");
    const auto synthId = synth.id;
    auto& midi = model().addMidiClip (synth, 0.0, 2.0, "Motif");
    model().addMidiNote (midi, 60, 0.0, 1.0, 100);
    // Ids are copied out here and used from now on, so nothing depends on the references still
    // being valid once build() and the paste have run.
    const auto midiId = midi.id;
    build();

    select (midiId);
    m().copySelectedClip();
    focusTrack (synthId);
    setPlayhead (3.0); // 120 BPM: beat 6
    m().pasteClipAtPlayhead();

    const auto& clips = model().instrumentTracks[0].clips;
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_DOUBLE_EQ (clips[1].startBeats, 6.0);
    EXPECT_EQ (clips[1].name, "Motif copie");
    EXPECT_EQ (clips[1].notes.size(), 1u);
    EXPECT_TRUE (boxes().empty());
}

//==============================================================================
struct PasteRefusal;

// The parameter type is only declared at this point because its callbacks take this fixture by
// reference, and so each type needs the other. GoogleTest keeps just a pointer to the parameter,
// which an incomplete type allows.
class PasteRefusals : public ClipClipboard, public ::testing::WithParamInterface<PasteRefusal>
{
};

struct PasteRefusal
{
    const char* name;
    std::function<void (PasteRefusals&)> prepare; // after the copy of the first clip, the choir focused
    const char* title;
    // The expected message is a function rather than a literal because one case includes the full
    // path of the media, known only once the fixture has written the file.
    std::function<juce::String (PasteRefusals&)> message;
};

TEST_P (PasteRefusals, ShowTheirReasonAndChangeNothing)
{
    const auto& c = GetParam();
    copyFirst();
    focusTrack (choir);
    setPlayhead (2.0);
    // The case's change comes after the shared copy and focus, so it can override the track, the
    // playhead or the media file. Dialogs are cleared and the snapshots taken after it, which
    // leaves the paste as the only possible source of a box, a document change or an undo entry.
    c.prepare (*this);
    dialogs.shown.clear();

    const auto before = documentText();
    const auto depth = undoDepth();
    m().pasteClipAtPlayhead();

    expectOneBox (fr (c.title), c.message (*this), c.name);
    EXPECT_EQ (documentText(), before) << c.name;
    EXPECT_EQ (undoDepth(), depth) << c.name;
}

// Each case spoils one condition of a paste that would otherwise succeed. In media_shortened the
// copied trim needs 0.5 + 1.0 = 1.5 s of media, but the file is rewritten with 1.2 s. The names
// become part of the test names, where GoogleTest accepts only letters, digits and underscores, so
// they have no spaces.
INSTANTIATE_TEST_SUITE_P (
    Cases, PasteRefusals,
    ::testing::Values (
        PasteRefusal { "no_destination", [] (PasteRefusals& f) { f.focusTrack ({}); }, "Aucune piste de destination",
                       [] (PasteRefusals&) { return fr ("Sélectionnez explicitement une piste compatible dans l’arrangement ou le mixeur."); } },
        PasteRefusal { "mono_clip_on_stereo_track", [] (PasteRefusals& f) { f.focusTrack (f.wide); }, "Collage impossible",
                       [] (PasteRefusals&) { return fr ("Le presse-papiers contient un clip mono : sélectionnez une piste audio mono."); } },
        PasteRefusal { "media_became_stereo", [] (PasteRefusals& f) { f.ramp ("ramp.wav", 2); }, "Collage impossible",
                       [] (PasteRefusals&) {
                           // The focused track and the copied clip are both mono here, so this
                           // refusal can only come from looking at the file again at paste time.
                           // The file keeps its name and gets two channels.
                           return fr ("Le nombre de canaux du média a changé depuis la copie. Aucune conversion mono/stéréo n’est appliquée implicitement.");
                       } },
        PasteRefusal { "media_gone", [] (PasteRefusals& f) { f.media.deleteFile(); }, "Collage impossible",
                       [] (PasteRefusals& f) { return fr ("Le média source n’est plus disponible : ") + f.media.getFullPathName(); } },
        PasteRefusal { "media_unreadable", [] (PasteRefusals& f) { f.media.replaceWithText ("pas un son"); }, "Collage impossible",
                       [] (PasteRefusals&) { return fr ("Le média source est illisible, vide ou sans fréquence valide."); } },
        PasteRefusal { "media_shortened", [] (PasteRefusals& f) { f.ramp ("ramp.wav", 1, 1.2); }, "Collage impossible",
                       [] (PasteRefusals&) { return fr ("Le trim copié dépasse désormais la durée du média source."); } },
        PasteRefusal { "place_taken",
                       [] (PasteRefusals& f) {
                           // The copied clip's own track becomes the destination. Its clip covers
                           // 0.5 to 1.5 s, so a one-second copy at 1.0 s would overlap it from 1.0
                           // to 1.5 s.
                           f.focusTrack (f.voice);
                           f.setPlayhead (1.0);
                       },
                       "Collage impossible",
                       [] (PasteRefusals&) {
                           return fr ("La piste « Voix » est déjà occupée à la tête de lecture. Déplacez la tête ou choisissez une zone libre.");
                       } },
        PasteRefusal { "during_a_take", [] (PasteRefusals& f) { MainComponentTestAccess::setTakeInProgress (f.m(), true); },
                       "Action indisponible pendant la prise",
                       [] (PasteRefusals&) { return fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de coller un clip."); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ClipClipboard, PasteWithNothingEverCopiedIsRefused)
{
    // A destination is focused so that the empty clipboard is the only reason left to refuse. The
    // test also relies on copies made in other tests not reaching this one.
    focusTrack (choir);
    m().pasteClipAtPlayhead();
    expectOneBox (fr ("Presse-papiers vide"), fr ("Copiez ou coupez d’abord un clip audio ou MIDI."), "never copied");
    EXPECT_EQ (undoDepth(), 0u);
}

TEST_F (ClipClipboard, CutWithoutSelectionOrDuringATakeIsRefused)
{
    const auto before = documentText();
    m().cutSelectedClip();
    expectOneBox (fr ("Aucun clip à couper"), fr ("Sélectionnez un clip audio ou MIDI dans l’arrangement."), "no selection");

    dialogs.shown.clear();
    // A clip is selected this time, so the refusal has to come from the take and not from the
    // missing selection tested above. Both refusals are then compared with the one snapshot taken
    // at the start.
    select (first);
    MainComponentTestAccess::setTakeInProgress (m(), true);
    m().cutSelectedClip();
    expectOneBox (fr ("Action indisponible pendant la prise"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de couper un clip."), "take");
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (undoDepth(), 0u);
}

//==============================================================================
class ClipSplit : public ClipCommandFixture
{
protected:
    // The clip spans 1.0 to 3.0 s and reads its media from 0.5 to 2.5 s. The two fades have
    // different lengths, so a split that gave a fade to the wrong part would show in the values.
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        track = addTrack (1, "Voix").id;
        id = addClip (track, ramp ("ramp.wav"), 1.0, 2.0, 0.5);
        auto* c = const_cast<pedagogical::AudioClip*> (clip (id));
        c->fadeInSeconds = 0.2;
        c->fadeOutSeconds = 0.3;
        c->gainDb = -3.0;
        build();
        select (id);
    }

    juce::String track, id;
};

TEST_F (ClipSplit, ThePlayheadMustLieMoreThanOneMillisecondInsideTheClip)
{
    struct Case
    {
        double playhead;
        bool splits;
    };
    // The cases sit on both sides of each limit. At 1.001 s the playhead is exactly 1 ms inside
    // the clip, which is still refused, while 1.0011 s is accepted; 2.999 and 2.9989 s do the same
    // at the end. The last case lies wholly before the clip.
    for (auto c : { Case { 1.001, false }, Case { 1.0011, true }, Case { 2.999, false }, Case { 2.9989, true }, Case { 0.5, false } })
    {
        SCOPED_TRACE (c.playhead);
        // A successful split selects the right part, which the undo then removes. Rebuilding and
        // selecting the clip again gives each case the same starting state whatever the previous
        // one did.
        build();
        select (id);
        dialogs.shown.clear();
        setPlayhead (c.playhead);
        m().splitSelectedClip();

        EXPECT_EQ (model().tracks[0].clips.size(), c.splits ? 2u : 1u);
        if (c.splits)
        {
            EXPECT_TRUE (boxes().empty());
            m().undo();
        }
        else
        {
            expectOneBox (fr ("Split impossible"), fr ("Placez la tête de lecture à l'intérieur du clip sélectionné."), "outside");
        }
        // This stops the loop if an undo has not restored the single clip, since the following
        // cases would otherwise test the limits of a different clip.
        ASSERT_EQ (model().tracks[0].clips.size(), 1u);
    }
}

TEST_F (ClipSplit, SplitsModelAndEngineInPlaceAndSelectsTheRightPart)
{
    const auto before = documentText();
    const auto* editBefore = m().getEdit();
    setPlayhead (2.0);
    m().splitSelectedClip();

    ASSERT_EQ (model().tracks[0].clips.size(), 2u);
    // Both parts are taken by value, so their ids and fields stay usable after later commands
    // change the track. The left part keeps the original id and the right one gets a new id.
    const auto left = model().tracks[0].clips[0];
    const auto right = model().tracks[0].clips[1];
    EXPECT_EQ (left.id, id);
    EXPECT_DOUBLE_EQ (left.durationSeconds, 1.0);
    EXPECT_DOUBLE_EQ (left.fadeInSeconds, 0.2);
    EXPECT_DOUBLE_EQ (left.fadeOutSeconds, 0.0);
    EXPECT_DOUBLE_EQ (right.startSeconds, 2.0);
    // The right part starts 1.0 s into the clip, so its source offset is 0.5 + (2.0 - 1.0) = 1.5
    // s. The outer fades stay with their ends, and the two edges made by the cut have none.
    EXPECT_DOUBLE_EQ (right.sourceOffsetSeconds, 1.5);
    EXPECT_DOUBLE_EQ (right.fadeInSeconds, 0.0);
    EXPECT_DOUBLE_EQ (right.fadeOutSeconds, 0.3);
    EXPECT_EQ (view().selectedClipId, right.id);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (m().getEdit(), editBefore); // no rebuild

    const auto& part = engineClip (right.id);
    EXPECT_DOUBLE_EQ (part.getPosition().start, 2.0);
    EXPECT_DOUBLE_EQ (part.getPosition().offset, 1.5);
    EXPECT_DOUBLE_EQ (engineClip (id).getFadeOut(), 0.0);
    expectEditPlaysTheModel (3.5, "split");

    m().undo();
    EXPECT_EQ (documentText(), before);
}

TEST_F (ClipSplit, RefusesWithoutSelectionOnAMidiClipAndWithoutAnEngineClip)
{
    auto& synth = model().addInstrumentTrack ("Synth");
    const auto midiId = model().addMidiClip (synth, 0.0, 8.0, "Motif").id;
    build();
    // At 2.0 s the playhead is inside the audio clip, which spans 1.0 to 3.0 s, and inside the
    // MIDI clip, whose 8 beats last 4 s. The playhead position therefore cannot explain any of the
    // refusals below.
    setPlayhead (2.0);
    const auto before = documentText();

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { "nothing selected", [this] { view().clearClipSelection(); }, "Aucun clip sélectionné",
          "Sélectionnez un clip avant d'utiliser la commande Split." },
        { "MIDI clip", [&] { select (midiId); }, "Split MIDI non disponible",
          "La scission concerne les clips audio. Éditez les notes dans le piano-roll ou créez un autre clip MIDI." },
        { "media gone since the rebuild",
          [this] {
              // With the file gone, the rebuild leaves a model clip that the engine cannot split.
              // The refusal must leave the model whole too, or the two would disagree. This case
              // stays last because it deletes the media that the others share.
              home.folder.getChildFile ("ramp.wav").deleteFile();
              build();
              select (id);
              setPlayhead (2.0);
          },
          "Split impossible", "Le moteur audio n'a pas pu diviser le clip." },
    };

    for (auto& c : cases)
    {
        c.prepare();
        dialogs.shown.clear();
        m().splitSelectedClip();
        expectOneBox (fr (c.title), fr (c.message), c.name);
        EXPECT_EQ (documentText(), before) << c.name;
        EXPECT_EQ (undoDepth(), 0u) << c.name;
    }
}

// A clip that carries a crossfade is split: the crossfade stays with the part at the junction,
// the running edit plays what a rebuild plays, and the saved document reads back.
TEST_F (ClipCommandFixture, SplittingAClipWithACrossfadeKeepsTheJunctionPlayableAndSavable)
{
    const auto track = addTrack (1, "Voix").id;
    const auto a = addClip (track, ramp ("a.wav"), 0.0, 2.0, 0.5);
    const auto b = addClip (track, ramp ("b.wav"), 2.0, 1.5, 1.0);
    build();
    // The junction is named by its two clip ids, set directly on the view in place of a click. The
    // clips touch at 2.0 s, so the 0.5 s crossfade covers 1.75 to 2.25 s.
    view().junctionLeftClipId = a;
    view().junctionRightClipId = b;
    m().toggleCrossfadeAtSelectedJunction();
    ASSERT_EQ (model().tracks[0].crossfades.size(), 1u);
    EXPECT_DOUBLE_EQ (model().tracks[0].crossfades[0].durationSeconds, 0.5);

    // The left clip of the junction, then the right one.
    for (auto [clipId, time] : { std::pair<juce::String, double> { a, 1.0 }, std::pair<juce::String, double> { b, 2.6 } })
    {
        // Both cuts fall outside the overlap: 1.0 s is before 1.75 s and 2.6 s is after 2.25 s.
        // Comparing with a rebuilt edit after each cut shows which side went wrong.
        select (clipId);
        setPlayhead (time);
        m().splitSelectedClip();
        EXPECT_TRUE (boxes().empty());
        expectEditPlaysTheModel (4.0, "split beside a crossfade");
    }

    ASSERT_EQ (model().tracks[0].clips.size(), 4u);
    ASSERT_EQ (model().tracks[0].crossfades.size(), 1u);
    // The left part of a split keeps the id. Splitting the first clip therefore moves its junction
    // end to a new clip, now at index 1, and the crossfade must follow it. Splitting the second
    // clip leaves its id at the junction, so that side stays the same.
    EXPECT_EQ (model().tracks[0].crossfades[0].leftClipId, model().tracks[0].clips[1].id);
    EXPECT_EQ (model().tracks[0].crossfades[0].rightClipId, b);

    const auto file = home.folder.getChildFile ("projet.zendrel");
    juce::String error;
    ASSERT_TRUE (model().saveToFile (file, error, false)) << error;
    pedagogical::ProjectModel reopened;
    ASSERT_TRUE (reopened.loadFromFile (file, error)) << error;
    EXPECT_EQ (reopened.tracks[0].crossfades.size(), 1u);
}

//==============================================================================
struct DuplicateCase
{
    const char* name;
    bool midi;
    bool repeat;
    bool sourceIsARepeat; // the copied clip already repeats another one
};

class ClipDuplicate : public ClipCommandFixture, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P (ClipDuplicate, PutsTheCopyRightAfterTheClip)
{
    const auto& c = GetParam();
    const auto track = addTrack (1, "Voix").id;
    const auto original = addClip (track, ramp ("ramp.wav"), 0.0, 1.0, 0.0);
    // This clip spans 1.0 to 2.0 s, right after the original, so its copy must start at 2.0 s,
    // which is beat 4. Its source offset of 1.0 s differs from the original's 0.0, which shows
    // which of the two was copied.
    const auto copied = addClip (track, ramp ("ramp.wav"), 1.0, 1.0, 1.0);
    if (c.sourceIsARepeat)
        const_cast<pedagogical::AudioClip*> (clip (copied))->repeatSourceId = original;
    auto& synth = model().addInstrumentTrack ("Synth");
    const auto midiId = model().addMidiClip (synth, 2.0, 3.0, "Motif").id;
    build();

    select (c.midi ? midiId : copied);
    const auto* editBefore = m().getEdit();
    m().duplicateSelectedClip (c.repeat);
    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (undoDepth(), 1u);

    if (c.midi)
    {
        const auto& clips = model().instrumentTracks[0].clips;
        ASSERT_EQ (clips.size(), 2u);
        // The source starts at beat 2 and lasts 3 beats, so the copy starts at beat 5. The MIDI
        // cases return below, before the checks on repeatSourceId and on the edit staying in
        // place.
        EXPECT_DOUBLE_EQ (clips[1].startBeats, 5.0);
        EXPECT_EQ (clips[1].name, c.repeat ? "Motif" : "Motif copie");
        EXPECT_EQ (view().selectedClipId, clips[1].id);
        return;
    }

    const auto& clips = model().tracks[0].clips;
    ASSERT_EQ (clips.size(), 3u);
    const auto& made = clips[2];
    EXPECT_DOUBLE_EQ (made.startSeconds, 2.0);
    EXPECT_DOUBLE_EQ (made.startBeats, 4.0);
    EXPECT_DOUBLE_EQ (made.sourceOffsetSeconds, 1.0);
    EXPECT_EQ (made.name, c.repeat ? "ramp" : "ramp copie");
    // A plain duplicate has no repeat source, even when the copied clip had one. A repeat points
    // to the copied clip, or to that clip's own source if it is already a repeat, so repeats refer
    // to the first clip and do not form a chain.
    EXPECT_EQ (made.repeatSourceId, ! c.repeat ? juce::String() : c.sourceIsARepeat ? original : copied);
    EXPECT_EQ (view().selectedClipId, made.id);
    EXPECT_EQ (m().getEdit(), editBefore); // in place
    EXPECT_EQ (engineClips (made.id).size(), 1u);
    expectEditPlaysTheModel (3.5, c.name);
}

// The MIDI cases leave sourceIsARepeat false because the test applies that flag only to the audio
// clip.
INSTANTIATE_TEST_SUITE_P (Cases, ClipDuplicate,
                          ::testing::Values (DuplicateCase { "audio_duplicate", false, false, false },
                                             DuplicateCase { "audio_repeat", false, true, false },
                                             DuplicateCase { "repeat_of_a_repeat", false, true, true },
                                             DuplicateCase { "duplicate_of_a_repeat", false, false, true },
                                             DuplicateCase { "midi_duplicate", true, false, false },
                                             DuplicateCase { "midi_repeat", true, true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ClipCommandFixture, DuplicateAndRepeatRefuseWithTheirOwnTitles)
{
    const auto track = addTrack (1, "Voix").id;
    // The clip ends at 1.0 s and the next one starts at 1.5 s, so the gap holds 0.5 s while a copy
    // needs 1.0 s. The MIDI clips leave no gap at all: the first ends at beat 4, where the second
    // begins.
    const auto a = addClip (track, ramp ("ramp.wav"), 0.0, 1.0);
    addClip (track, ramp ("ramp.wav"), 1.5, 1.0);
    auto& synth = model().addInstrumentTrack ("Synth");
    const auto m1 = model().addMidiClip (synth, 0.0, 4.0, "Motif").id;
    model().addMidiClip (synth, 4.0, 4.0, "Suite");
    build();
    const auto before = documentText();

    struct Case
    {
        const char* name;
        juce::String selected;
        bool repeat;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { "duplicate without selection", {}, false, "Aucun clip sélectionné", "Sélectionnez le clip à dupliquer." },
        { "repeat without selection", {}, true, "Aucun clip sélectionné", "Sélectionnez le clip à répéter." },
        { "audio space taken", a, false, "Duplication impossible",
          "L'espace suivant le clip est occupé. Déplacez le clip ou libérez une zone avant de recommencer." },
        { "audio space taken, repeat", a, true, "Répétition impossible",
          "L'espace suivant le clip est occupé. Déplacez le clip ou libérez une zone avant de recommencer." },
        { "MIDI space taken", m1, true, "Répétition impossible",
          "La piste « Synth » contient déjà un clip MIDI à la tête de lecture. Déplacez la tête ou choisissez une zone libre." },
    };

    for (auto& c : cases)
    {
        // An empty id stands for no selection. The selection has to be cleared explicitly, since
        // an earlier case could otherwise leave its clip selected.
        if (c.selected.isEmpty())
            view().clearClipSelection();
        else
            select (c.selected);
        dialogs.shown.clear();
        m().duplicateSelectedClip (c.repeat);
        expectOneBox (fr (c.title), fr (c.message), c.name);
        EXPECT_EQ (documentText(), before) << c.name;
        EXPECT_EQ (undoDepth(), 0u) << c.name;
    }
}
} // namespace
} // namespace zendrel::test
