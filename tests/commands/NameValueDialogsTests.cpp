// The small dialogs: what each shows, which open during a take, and how the typed value is
// checked and applied once the dialog has closed.

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
// One of each thing a dialog names.
struct Ids
{
    // These stay plain ids, looked up again through the model whenever a record is needed. The
    // sampler and the external track are both instrument tracks, told apart only by the instrument
    // type that makeProject gives them.
    juce::String audio, sampler, external, aux, group;
};

// The tests built on this fixture call makeProject before they use *main, so the window, its model
// and the recorded dialogs start from the same state.
class NameValueDialogs : public TrackCommandsFixture
{
protected:
    // The project of Ids, on a rebuilt edit.
    Ids makeProject()
    {
        // The records below go straight into the model and not through commands, so they leave
        // nothing on the undo stack. Later checks for a depth of 0 or 1 rely on that.
        auto& m = makeLiveMain();
        Ids ids;
        ids.audio = model().addAudioTrack (1, "Voix").id;
        ids.sampler = model().addInstrumentTrack ("Echantillons").id;
        model().findInstrumentTrack (ids.sampler)->instrument = pedagogical::samplerInstrumentType;
        ids.external = model().addInstrumentTrack ("Expandeur").id;
        model().findInstrumentTrack (ids.external)->instrument = pedagogical::externalInstrumentType;
        // The auxiliary keeps the name the model gives it, which the dialog table further down
        // expects to be "AUX 1".
        ids.aux = model().addAuxTrack()->id;
        ids.group = model().addGroupTrack (utf8Text ("Chœurs"))->id;
        // The edit is rebuilt once the instrument types are set, so that it reflects the finished
        // project and not the tracks as they were first added.
        m.syncEngineFromProject (false);
        // Anything recorded during setup is dropped, since the tests count prompts and boxes from
        // zero.
        dialogs.shown.clear();
        return ids;
    }
};

//==============================================================================
struct OpeningCase
{
    const char* name;
    // Takes the ids as an argument because the table is built before any test has made a project.
    std::function<void (MainComponent&, const Ids&)> open;
    const char* title;     // the box during a take, empty when the dialog opens anyway
    const char* message;
};

// Pairs each opening case with a new project, so a dialog left open by one row can't be counted in
// another.
class DialogOpening : public NameValueDialogs, public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P (DialogOpening, DuringATakeEitherRefusesWithItsOwnBoxOrOpensAndRefusesOnConfirm)
{
    const auto& c = GetParam();
    const auto ids = makeProject();
    // The take starts before the dialog is asked for. A take that starts while a dialog is open is
    // covered by the confirmation tests below.
    setBusy (true);

    c.open (*main, ids);

    // An empty title marks a row whose dialog must open in spite of the take.
    if (juce::String (c.title).isNotEmpty())
    {
        // A refusal must replace the dialog: one box and no prompt behind it.
        EXPECT_TRUE (prompts().empty());
        expectOnlyBox (c.title, c.message);
        return;
    }
    // Only the opening is checked here. The refusal on confirming is tested with the root note and
    // the marker, the two dialogs that can open during a take.
    ASSERT_EQ (prompts().size(), 1u);
    EXPECT_TRUE (boxes().empty());
}

// The four dialogs for names and MIDI output are refused on opening, with a box title that depends
// on what is locked. The case name becomes the test's suffix, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Table, DialogOpening,
    ::testing::Values (
        OpeningCase { "track_name", [] (auto& m, auto& ids) { m.showTrackNameEditor (ids.audio); }, "Pistes verrouillées",
                      "Arrêtez l’enregistrement avant de renommer une piste." },
        OpeningCase { "aux_name", [] (auto& m, auto& ids) { m.showAuxNameEditor (ids.aux); }, "Auxiliaires verrouillés",
                      "Arrêtez l’enregistrement avant de renommer un auxiliaire." },
        OpeningCase { "group_name", [] (auto& m, auto& ids) { m.showGroupNameEditor (ids.group); }, "Routage verrouillé",
                      "Arrêtez l’enregistrement avant de renommer un groupe." },
        OpeningCase { "external_output", [] (auto& m, auto& ids) { m.showExternalMidiOutputEditor (ids.external); }, "Routage verrouillé",
                      "Arrêtez l’enregistrement avant de changer une sortie MIDI." },
        OpeningCase { "root_note_opens", [] (auto& m, auto& ids) { m.showSamplerRootEditor (ids.sampler); }, "", "" },
        OpeningCase { "marker_opens", [] (auto& m, auto&) { m.showMarkerEditor (1.0); }, "", "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (NameValueDialogs, EachDialogShowsItsTitleMessageFieldAndButtons)
{
    const auto ids = makeProject();
    auto& m = *main;
    // Note 61 is 5 x 12 + 1, a semitone above C, so the message must show a sharp: C#3.
    model().findInstrumentTrack (ids.sampler)->samplerRootNote = 61;
    model().addMarker (0.5, "Intro");
    // Two markers already exist, which is why the dialog is expected to propose "Repère 3".
    model().addMarker (0.7, "Couplet");
    // The marker dialog is opened from the menu below without a time, so its position has to come
    // from the transport: 2.5 s, shown with a decimal comma and three decimals.
    m.getEdit()->getTransport().setPosition (2.5);

    m.showTrackNameEditor (ids.audio);
    m.showAuxNameEditor (ids.aux);
    m.showGroupNameEditor (ids.group);
    m.showSamplerRootEditor (ids.sampler);
    m.menuItemSelected (30, 4);

    // No answer is prepared, so the prompts are simply recorded in the order of the five calls
    // above.
    const auto shown = prompts();
    ASSERT_EQ (shown.size(), 5u);
    struct Expected
    {
        const char *title, *message, *field, *label, *initial, *accept;
    };
    // Rows are matched to the prompts by index, so they must stay in the order of the calls.
    const Expected expected[] {
        { "Renommer la piste", "Choisissez un nom court et descriptif.", "trackName", "Nom", "Voix", "Renommer" },
        { "Renommer l’auxiliaire", "Choisissez un nom court et descriptif.", "auxName", "Nom", "AUX 1", "Renommer" },
        { "Renommer le groupe", "Choisissez un nom court et descriptif.", "groupName", "Nom", "Chœurs", "Renommer" },
        { "Note racine du sampler",
          "Numéro MIDI actuel : 61 (C#3)\nLa hauteur originale de l’échantillon sera jouée sur cette note.", "rootNote",
          "Note MIDI 0–127", "61", "Appliquer" },
        { "Ajouter un repère", "Position : 2,500 s", "markerName", "Nom", "Repère 3", "Ajouter" },
    };
    for (size_t i = 0; i < shown.size(); ++i)
    {
        // Names the dialog in any failure, since the same checks run for all five.
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (shown[i].title, utf8Text (expected[i].title));
        EXPECT_EQ (shown[i].message, utf8Text (expected[i].message));
        // Stops here if the count is wrong, because the next lines read field 0.
        ASSERT_EQ (shown[i].fields.size(), 1u);
        EXPECT_EQ (shown[i].fields[0].name, expected[i].field);
        EXPECT_EQ (shown[i].fields[0].label, utf8Text (expected[i].label));
        EXPECT_EQ (shown[i].fields[0].initialText, utf8Text (expected[i].initial));
        // The order counts too: the accepting button comes first, then "Annuler".
        EXPECT_EQ (shown[i].buttons, lines ({ utf8Text (expected[i].accept), "Annuler" }));
    }

    // Nothing for an id that names no suitable record.
    m.showTrackNameEditor ("no-such-track");
    m.showAuxNameEditor ("no-such-aux");
    // Both ids here exist but belong to the wrong kind of instrument. A lookup that checked only
    // the id would open a dialog for each.
    m.showSamplerRootEditor (ids.external);
    m.showExternalMidiOutputEditor (ids.sampler);
    // Still the five prompts from above: none of the four calls added one.
    EXPECT_EQ (prompts().size(), 5u);
}

TEST_F (NameValueDialogs, MiddleCIsC3InTheRootNoteMessage)
{
    const auto ids = makeProject();
    // The octave is the note divided by 12, less 2: 60 gives 5 - 2 = 3, 0 gives -2, and 127 gives
    // 10 - 2 = 8 with remainder 7, a G. The two ends of the MIDI range are included because the
    // octave is negative at one of them.
    for (int note : { 60, 0, 127 })
    {
        model().findInstrumentTrack (ids.sampler)->samplerRootNote = note;
        main->showSamplerRootEditor (ids.sampler);
    }
    const auto shown = prompts();
    ASSERT_EQ (shown.size(), 3u);
    // The text compared includes the line break, so the number and note name must end exactly
    // there, while the second line of the message is left to the test above.
    EXPECT_TRUE (shown[0].message.startsWith (utf8Text ("Numéro MIDI actuel : 60 (C3)\n")));
    EXPECT_TRUE (shown[1].message.startsWith (utf8Text ("Numéro MIDI actuel : 0 (C-2)\n")));
    EXPECT_TRUE (shown[2].message.startsWith (utf8Text ("Numéro MIDI actuel : 127 (G8)\n")));
}

//==============================================================================
// Names are checked the same way for a track, an auxiliary and a group; only a track's rename
// rebuilds the edit.
enum class Named
{
    track,
    aux,
    group
};

struct NameCase
{
    const char* name;
    // May hold the markers <60>, <48> and <47>, which expand replaces by that many characters.
    const char* typed;
    const char* stored; // empty: refused
    // False when the stored name equals the current one, and for a refused name: neither may leave
    // an undo entry.
    bool makesEntry;
};

// Ten different letters repeated six times, so a cut at the wrong place gives a different text and
// not just a different length.
const juce::String sixtyCharacters = juce::String::repeatedString ("abcdefghij", 6);

// Each parameter is a pair, so every name case runs against all three kinds of record.
class NameValidation : public NameValueDialogs, public ::testing::WithParamInterface<std::tuple<Named, NameCase>>
{
protected:
    // The order of the replacements doesn't matter, since the inserted letters contain no angle
    // brackets. "X<47>" becomes X and 47 letters, 48 characters in all.
    static juce::String expand (const char* text)
    {
        return juce::String (text)
            .replace ("<60>", sixtyCharacters)
            .replace ("<48>", sixtyCharacters.substring (0, 48))
            .replace ("<47>", sixtyCharacters.substring (0, 47));
    }

    // The auxiliary and the group are read at index 0 because makeProject adds exactly one of
    // each.
    juce::String currentName (Named named, const Ids& ids)
    {
        switch (named)
        {
            case Named::track: return model().findAudioTrack (ids.audio)->name;
            case Named::aux: return model().auxTracks[0].name;
            case Named::group: return model().groupTracks[0].name;
        }
        // Reached only for a value outside the enumeration; the switch returns for all three
        // names.
        return {};
    }
};

TEST_P (NameValidation, TrimsCutsAndRefusesBlankNames)
{
    const auto& [named, c] = GetParam();
    const auto ids = makeProject();
    auto& m = *main;
    // The current name is 48 characters, so that a longer text can come back to it once cut.
    const auto longName = sixtyCharacters.substring (0, 48);
    // Renamed in the model directly, so that the undo stack is still empty when the dialog is
    // confirmed.
    ASSERT_TRUE (model().renameTrack (ids.audio, longName));
    ASSERT_TRUE (model().renameAuxTrack (ids.aux, longName));
    ASSERT_TRUE (model().renameGroupTrack (ids.group, longName));
    // The engine must carry the long names before the edit pointer is taken; a rebuild after that
    // would look like one caused by the dialog.
    m.syncEngineFromProject (false);
    auto* editBefore = m.getEdit();
    // A full copy of the project, compared as document text, so a change anywhere in it is noticed
    // and not only one to the name.
    const auto before = model();

    // The answer is keyed by field name, which has to match the field of the dialog opened just
    // below.
    const char* field = named == Named::track ? "trackName" : named == Named::aux ? "auxName" : "groupName";
    // The answer is set before the dialog is shown and is given as soon as it opens, so no
    // separate answerPrompt call follows.
    dialogs.promptAnswer = accepted (field, expand (c.typed));
    if (named == Named::track)
        m.showTrackNameEditor (ids.audio);
    else if (named == Named::aux)
        m.showAuxNameEditor (ids.aux);
    else
        m.showGroupNameEditor (ids.group);

    if (juce::String (c.stored).isEmpty())
    {
        const char* message = named == Named::track ? "Le nom de la piste ne peut pas être vide."
                              : named == Named::aux ? "Le nom de l’auxiliaire ne peut pas être vide."
                                                    : "Le nom du groupe ne peut pas être vide.";
        expectOnlyBox ("Nom invalide", message);
        // A refusal must leave the whole project as it was and add nothing to undo.
        EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
        EXPECT_EQ (undoDepth(), 0u);
        return;
    }

    const auto expected = expand (c.stored);
    EXPECT_EQ (currentName (named, ids), expected);
    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (undoDepth(), c.makesEntry ? 1u : 0u);
    // With no entry there is nothing to undo, and the edit has no reason to change.
    if (! c.makesEntry)
        return;

    if (named == Named::track)
    {
        EXPECT_NE (m.getEdit(), editBefore) << "a track's name is part of the rebuilt edit";
    }
    else
    {
        EXPECT_EQ (m.getEdit(), editBefore) << "renamed in place";
        // The layout turns the auxiliary's or group's index into its engine track, so the new name
        // is checked on the live track as well as in the model.
        const auto layout = makeEngineTrackLayout (model());
        EXPECT_EQ (m.getEdit()->getAudioTrack (named == Named::aux ? layout.auxiliary (0) : layout.group (0))->getName(), expected);
    }

    // One undo must bring back the long name and everything else in the document.
    m.undo();
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
}

// "X<60>" is 61 characters and keeps its first 48, X and 47 letters. "<60>" is cut to the same 48
// letters as the current name, so the comparison with the current name has to come after trimming
// and cutting. Three kinds of record times seven rows give 21 tests.
const NameCase nameCases[] {
    { "surrounding_spaces_are_trimmed", "  Basse  ", "Basse", true },
    { "only_spaces_are_refused", "   ", "", false },
    { "empty_is_refused", "", "", false },
    { "sixty_characters_keep_forty_eight", "X<60>", "X<47>", true },
    { "cut_back_to_the_current_name_makes_no_entry", "<60>", "<48>", false },
    { "the_current_name_with_spaces_makes_no_entry", " <48> ", "<48>", false },
    { "a_new_name", "Refrains", "Refrains", true },
};

INSTANTIATE_TEST_SUITE_P (Table, NameValidation,
                          ::testing::Combine (::testing::Values (Named::track, Named::aux, Named::group), ::testing::ValuesIn (nameCases)),
                          [] (const auto& info) {
                              // The kind comes first in the test name, as in
                              // "aux_empty_is_refused", which keeps names unique across the
                              // combination.
                              const auto named = std::get<0> (info.param);
                              return std::string (named == Named::track ? "track_" : named == Named::aux ? "aux_" : "group_")
                                     + std::get<1> (info.param).name;
                          });

TEST_F (NameValueDialogs, AConfirmationAfterATakeStartedOrTheRecordWentDoesNothingButSay)
{
    const auto ids = makeProject();
    auto& m = *main;

    // All three dialogs open while no take is running, so the refusals that follow can only come
    // from the check made on confirming.
    m.showTrackNameEditor (ids.audio);
    m.showAuxNameEditor (ids.aux);
    m.showGroupNameEditor (ids.group);
    setBusy (true);
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("trackName", "Autre")));
    expectTakeGuardBox ("renommer une piste");
    // Clears the recorded box so that the next check sees just its own. The dialogs still waiting
    // can be answered all the same, as the next line asserts.
    dialogs.shown.clear();
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("auxName", "Autre")));
    expectTakeGuardBox ("renommer un auxiliaire");
    dialogs.shown.clear();
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("groupName", "Autre")));
    expectTakeGuardBox ("renommer un groupe");

    // The take is over, so silence from here on can't be due to the take guard.
    setBusy (false);
    dialogs.shown.clear();
    m.showAuxNameEditor (ids.aux);
    // The auxiliary goes while its dialog is open; the confirmation then finds no record for its
    // id and must end without a box.
    ASSERT_TRUE (model().removeAuxTrack (ids.aux));
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("auxName", "Autre")));

    m.showTrackNameEditor (ids.audio);
    // Not accepted, yet it carries a new name, so code that read the values without looking at the
    // button would rename the track and fail below.
    PromptAnswer cancelled;
    cancelled.values.set ("trackName", "Autre");
    ASSERT_TRUE (dialogs.answerPrompt (cancelled));

    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (model().findAudioTrack (ids.audio)->name, "Voix");
    // The auxiliary was removed in the model directly, so even that leaves no undo entry.
    EXPECT_EQ (undoDepth(), 0u);
}

//==============================================================================
struct RootNoteCase
{
    const char* name;
    const char* typed;
    // Any value from 0 up is the note expected in the model.
    int stored; // -1: refused with "Note invalide"
};

class RootNoteValidation : public NameValueDialogs, public ::testing::WithParamInterface<RootNoteCase>
{
};

TEST_P (RootNoteValidation, TakesTheLeadingNumberWithinTheMidiRange)
{
    const auto& c = GetParam();
    const auto ids = makeProject();
    // As in the name tests, the answer waits for the dialog and is given when it opens.
    dialogs.promptAnswer = accepted ("rootNote", utf8Text (c.typed));

    main->showSamplerRootEditor (ids.sampler);

    const int root = model().findInstrumentTrack (ids.sampler)->samplerRootNote;
    if (c.stored < 0)
    {
        expectOnlyBox ("Note invalide", "Entrez un numéro MIDI compris entre 0 et 127.");
        // makeProject sets no root note, so 60 is the value a new instrument track starts with.
        EXPECT_EQ (root, 60);
        EXPECT_EQ (undoDepth(), 0u);
        return;
    }
    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (root, c.stored);
    // Typing the note already in place is accepted but makes no undo entry.
    EXPECT_EQ (undoDepth(), c.stored == 60 ? 0u : 1u);
}

// "do" and "-" must be refused and not read as 0, which is a valid note. "64 (mi)" stops at the
// first character that isn't part of the number. The huge value doesn't fit in 32 bits and must
// not wrap round into the range.
INSTANTIATE_TEST_SUITE_P (Table, RootNoteValidation,
                          ::testing::Values (RootNoteCase { "below_the_range", "-1", -1 }, RootNoteCase { "above_the_range", "128", -1 },
                                             RootNoteCase { "letters_only", "do", -1 }, RootNoteCase { "empty", "", -1 },
                                             RootNoteCase { "a_sign_alone", "-", -1 }, RootNoteCase { "lowest", "0", 0 },
                                             RootNoteCase { "highest", "127", 127 }, RootNoteCase { "leading_spaces", "  64", 64 },
                                             RootNoteCase { "followed_by_letters", "64 (mi)", 64 }, RootNoteCase { "plus_sign", "+48", 48 },
                                             RootNoteCase { "the_current_note", "60", 60 },
                                             RootNoteCase { "huge", "99999999999999", -1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (NameValueDialogs, ARootNoteConfirmedDuringATakeIsRefused)
{
    const auto ids = makeProject();
    main->showSamplerRootEditor (ids.sampler);
    // This dialog may open during a take, so the check on confirming is what protects the sampler.
    setBusy (true);
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("rootNote", "48")));
    expectTakeGuardBox ("modifier le sampler");
    EXPECT_EQ (model().findInstrumentTrack (ids.sampler)->samplerRootNote, 60);
}

//==============================================================================
TEST_F (NameValueDialogs, AMarkerLandsAtTheCapturedTimeWithItsTrimmedNameAndNoRebuild)
{
    makeProject();
    auto& m = *main;
    auto* editBefore = m.getEdit();

    m.showMarkerEditor (3.25);
    // Moving the playhead while the dialog is open separates the time passed on opening, 3.25 s,
    // from the one on confirming, 9 s.
    m.getEdit()->getTransport().setPosition (9.0);
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("markerName", "  Pont  ")));
    ASSERT_EQ (model().markers.size(), 1u);
    EXPECT_EQ (model().markers[0].name, "Pont");
    EXPECT_DOUBLE_EQ (model().markers[0].timeSeconds, 3.25);
    EXPECT_EQ (undoDepth(), 1u);
    // The same pointer means the edit was not rebuilt for a marker.
    EXPECT_EQ (m.getEdit(), editBefore);

    // An empty name adds nothing and says nothing; a take refuses.
    m.showMarkerEditor (4.0);
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("markerName", "   ")));
    m.showMarkerEditor (4.0);
    // The take starts after the dialog has opened, so the refusal comes from the confirmation.
    setBusy (true);
    ASSERT_TRUE (dialogs.answerPrompt (accepted ("markerName", "Fin")));
    expectTakeGuardBox ("ajouter un repère");
    // Both counts still stand for "Pont" alone.
    EXPECT_EQ (model().markers.size(), 1u);
    EXPECT_EQ (undoDepth(), 1u);
}
} // namespace
} // namespace zendrel::test
