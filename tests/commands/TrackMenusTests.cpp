// The menus of a track and of its inputs: what each offers for each kind of track and
// state of the devices, and what a pick does once the menu has closed (a take may have started,
// the track may be gone).

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
// Opens the menus of a track through the main component, reads them as lines of text from the
// recorded dialogs, and feeds an item number back as the user's pick. A recorded menu stays
// pending until it is picked from, which lets a test change the state in between, for example by
// starting a take. Results are then read from the model, the engine, the undo depth and the boxes.
// Tests that look at engine tracks sync the project first, and the ones about menu text alone can
// work from the model and the device list.
class TrackMenus : public TrackCommandsFixture
{
protected:
    // Translates a backend identifier such as "20:0" into the engine's device ID, the form that
    // the model stores. The cast passes over devices that are not physical, which have no backend
    // identifier to compare.
    juce::String midiInputId (const juce::String& backendId)
    {
        for (auto& device : main->getEngine().getDeviceManager().getMidiInDevices())
            if (auto* physical = dynamic_cast<engine::PhysicalMidiInputDevice*> (device.get());
                physical != nullptr && physical->getBackendIdentifier() == backendId)
                return device->getDeviceID();
        // Empty when no physical input has the identifier, so a test can check that its ports were
        // really found.
        return {};
    }

    // Replaces the ports of the MIDI backend and brings the engine's device list up to date before
    // returning, so a menu opened next shows the new ports.
    void setMidiInputs (juce::Array<engine::MidiPortInfo> ports)
    {
        {
            // The inner block ends the lock before the rescan starts, so the lock is not held
            // while the device manager runs.
            std::lock_guard<std::mutex> l (midi->lock);
            midi->inputs = std::move (ports);
        }
        main->getEngine().getDeviceManager().rescanMidiDeviceList();
        // Handles the updates that the rescan left pending now, instead of waiting for the message
        // loop, which the test does not run here.
        main->getEngine().getDeviceManager().dispatchPendingUpdates();
    }

    // Picks an item of the menu the test just opened.
    void pick (int itemId)
    {
        // Exactly one menu must be waiting, otherwise the number would have no clear target. A
        // failure leaves this helper but not the calling test, as fatal assertions return from
        // their own function.
        ASSERT_EQ (dialogs.pendingMenuCount(), 1u);
        dialogs.chooseMenuItem (itemId);
    }
};

//==============================================================================
struct TrackMenuCase
{
    const char* name;
    const char* kind; // "mono", "stereo" or an instrument type
    // Runs once the track exists and finds it by id; nullptr in a row means that the new track is
    // used as it is.
    std::function<void (pedagogical::ProjectModel&, const juce::String& trackId)> setUp;
    bool english;
    // The whole menu, one string per line: an item's number and text, "--" for a separator, "> "
    // for a submenu with its items indented by two spaces, and "(v)" after a ticked item.
    std::vector<const char*> lines;
};

const char* const orderEqFirst[] { "> Ordre des inserts", "  6 EQ → Compresseur (v)", "  7 Compresseur → EQ", "--" };

// The rows differ in what the kind adds. A sampler has items 11 and 4, a groovebox has 12, and an
// external output has 5 but neither an instrument nor an insert order. Audio tracks have item 8 in
// place of the MIDI items. In both languages the numbers stay the same, so a pick does not depend
// on the language.
const TrackMenuCase trackMenuCases[] {
    { "audio_track_with_an_input", "mono", [] (auto& m, auto& id) { m.findAudioTrack (id)->inputName = "In 1"; }, false,
      { "8 Entrée audio… — In 1", "--", "> Ordre des inserts", "  6 EQ → Compresseur (v)", "  7 Compresseur → EQ", "--",
        "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "audio_track_without_input_compressor_first", "stereo",
      [] (auto& m, auto& id) { m.findAudioTrack (id)->compressorBeforeEq = true; }, false,
      { "8 Entrée audio… — non assignée", "--", "> Ordre des inserts", "  6 EQ → Compresseur", "  7 Compresseur → EQ (v)", "--",
        "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "synthesiser_on_every_input", "synth", nullptr, false,
      { "3 Créer un clip MIDI à la tête de lecture", "--", "13 Ouvrir l’instrument…", "10 Instrument… — Synthétiseur",
        "9 Entrée MIDI… — Toutes les entrées", "--", "> Ordre des inserts", "  6 EQ → Compresseur (v)", "  7 Compresseur → EQ", "--",
        "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "sampler_whose_keyboard_was_unplugged", "sampler",
      [] (auto& m, auto& id) {
          // The menu shows just the file name of the sample, "kick.wav". The stored identifier
          // matches no device, so the remembered name is shown with the notice that it is
          // unavailable.
          auto* t = m.findInstrumentTrack (id);
          t->samplerSource = juce::File ("/echantillons/kick.wav");
          t->midiInputId = "midiin:absent";
          t->midiInputName = "Ancien clavier";
      },
      false,
      { "3 Créer un clip MIDI à la tête de lecture", "--", "13 Ouvrir l’instrument…", "10 Instrument… — Sampler",
        "11 Changer l’échantillon… — kick.wav", "9 Entrée MIDI… — Ancien clavier · INDISPONIBLE", "4 Régler la note racine…", "--",
        "> Ordre des inserts", "  6 EQ → Compresseur (v)", "  7 Compresseur → EQ", "--", "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "groovebox", "groovebox", nullptr, false,
      { "3 Créer un clip MIDI à la tête de lecture", "--", "13 Ouvrir l’instrument…", "10 Instrument… — Groovebox",
        "12 Ouvrir la groovebox…", "9 Entrée MIDI… — Toutes les entrées", "--", "> Ordre des inserts", "  6 EQ → Compresseur (v)",
        "  7 Compresseur → EQ", "--", "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "external_output_has_no_instrument_or_inserts", "external", nullptr, false,
      { "3 Créer un clip MIDI à la tête de lecture", "--", "9 Entrée MIDI… — Toutes les entrées", "5 Affecter la sortie et le canal MIDI…",
        "--", "1 Renommer…", "--", "2 Supprimer la piste" } },
    { "sampler_in_english_keeps_its_word_and_the_notice", "sampler",
      [] (auto& m, auto& id) {
          // No sample is set, so item 11 ends right after its dash. The input's name is project
          // data and appears as stored, while the notice after it follows the language.
          auto* t = m.findInstrumentTrack (id);
          t->midiInputId = "midiin:absent";
          t->midiInputName = "Old keys";
      },
      true,
      { "3 Create MIDI clip at playhead", "--", "13 Open instrument…", "10 Instrument… — Sampler", "11 Change sample… — ",
        "9 MIDI input… — Old keys · UNAVAILABLE", "4 Set root note…", "--", "> Insert order", "  6 EQ → Compressor (v)",
        "  7 Compressor → EQ", "--", "1 Rename…", "--", "2 Delete track" } },
    { "synthesiser_in_english", "synth", nullptr, true,
      { "3 Create MIDI clip at playhead", "--", "13 Open instrument…", "10 Instrument… — Synthesizer", "9 MIDI input… — All inputs",
        "--", "> Insert order", "  6 EQ → Compressor (v)", "  7 Compressor → EQ", "--", "1 Rename…", "--", "2 Delete track" } },
};

class TrackContextMenu : public TrackMenus, public ::testing::WithParamInterface<TrackMenuCase>
{
};

// Compares the complete list of lines, so a missing, added, renamed or reordered item fails, as
// does a tick in the wrong place.
TEST_P (TrackContextMenu, OffersTheItemsOfTheTracksKind)
{
    const auto& c = GetParam();
    // Chosen before the main component is made, so everything built from here on sees the language
    // of the row.
    if (c.english)
        setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeLiveMain();
    const juce::String kind (c.kind);
    juce::String id;
    // The two audio kinds become a width of 1 or 2 channels; any other kind is stored as the
    // instrument type of an instrument track.
    if (kind == "mono" || kind == "stereo")
        id = model().addAudioTrack (kind == "mono" ? 1 : 2, "Voix").id;
    else
    {
        auto& track = model().addInstrumentTrack ("Clavier");
        track.instrument = kind;
        id = track.id;
    }
    if (c.setUp)
        c.setUp (model(), id);
    juce::Component anchor;

    m.showTrackContextMenu (id, &anchor);

    ASSERT_EQ (menus().size(), 1u);
    juce::StringArray expected;
    for (auto* line : c.lines)
        expected.add (utf8Text (line));
    EXPECT_EQ (lastMenu(), expected);
    // The component given by the caller has to arrive as the menu's target, so that the menu opens
    // beside it.
    EXPECT_EQ (menus()[0].menuTarget, &anchor);
}

INSTANTIATE_TEST_SUITE_P (Table, TrackContextMenu, ::testing::ValuesIn (trackMenuCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (TrackMenus, TheTrackMenuDoesNotOpenDuringATakeAndAPickAfterOneStartedIsRefused)
{
    auto& m = makeLiveMain();
    const auto id = model().addAudioTrack (1, "Voix").id;
    m.syncEngineFromProject (false);

    // First guard: with a take in progress the request shows a box and no menu is recorded.
    setBusy (true);
    m.showTrackContextMenu (id, nullptr);
    EXPECT_TRUE (menus().empty());
    expectOnlyBox ("Pistes verrouillées", "Arrêtez l’enregistrement avant de modifier la structure d’une piste.");

    // Drops the first box, so that the next check sees just the one caused by the pick.
    dialogs.shown.clear();
    setBusy (false);
    m.showTrackContextMenu (id, nullptr);
    // The take starts while the menu is open, so the check made on opening has already passed and
    // the pick has to make its own.
    setBusy (true);
    // Item 2 would delete the track; the track count and the undo depth below show that it did
    // not.
    pick (2);
    expectTakeGuardBox ("modifier une piste");
    EXPECT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (undoDepth(), 0u);
}

// Items that open another menu or a dialog: what opens, named by its title or header.
struct DispatchCase
{
    const char* name;
    const char* kind;
    // The item must exist for the row's kind: 4 belongs to samplers and 5 to external outputs.
    int item;
    RecordingDialogs::Kind opens;
    const char* title; // a prompt's title, or the opened menu's first line
};

class TrackMenuDispatch : public TrackMenus, public ::testing::WithParamInterface<DispatchCase>
{
};

// Picks an item that leads to a further question and checks what appears, leaving it unanswered.
TEST_P (TrackMenuDispatch, APickOpensItsDialogOrMenu)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    const juce::String kind (c.kind);
    juce::String id;
    if (kind == "mono")
        id = model().addAudioTrack (1, "Voix").id;
    else
    {
        auto& track = model().addInstrumentTrack ("Clavier");
        track.instrument = kind;
        id = track.id;
    }

    m.showTrackContextMenu (id, nullptr);
    pick (c.item);

    const auto opened = shownOfKind (c.opens);
    // The track menu itself is recorded too, so an item that opens another menu gives two of that
    // kind, while a prompt is the first of its kind.
    ASSERT_EQ (opened.size(), c.opens == RecordingDialogs::Kind::menu ? 2u : 1u);
    // Menus are compared by their first line, the "# " header, because they carry no title like a
    // prompt.
    if (c.opens == RecordingDialogs::Kind::menu)
        EXPECT_EQ (describeMenu (opened.back().menu)[0], utf8Text (c.title));
    else
        EXPECT_EQ (opened.back().title, utf8Text (c.title));
    // Opening the dialog or menu is not yet a change, so nothing can be undone.
    EXPECT_EQ (undoDepth(), 0u);
}

// Covers the items that ask something further; items 2, 3, 6 and 7 act at once and have tests of
// their own.
INSTANTIATE_TEST_SUITE_P (
    Table, TrackMenuDispatch,
    ::testing::Values (DispatchCase { "rename", "mono", 1, RecordingDialogs::Kind::prompt, "Renommer la piste" },
                       DispatchCase { "root_note", "sampler", 4, RecordingDialogs::Kind::prompt, "Note racine du sampler" },
                       DispatchCase { "external_output", "external", 5, RecordingDialogs::Kind::prompt, "Sortie MIDI externe" },
                       DispatchCase { "audio_input", "mono", 8, RecordingDialogs::Kind::menu, "# Entrées mono compatibles" },
                       DispatchCase { "midi_input", "synth", 9, RecordingDialogs::Kind::menu, "# Entrée MIDI" }),
    [] (const auto& info) { return std::string (info.param.name); });

// A new track runs the EQ first, so item 6 is the ticked one and item 7 is the real change.
TEST_F (TrackMenus, TheInsertOrderChangesOnlyWhenItDiffers)
{
    auto& m = makeLiveMain();
    const auto id = model().addAudioTrack (1, "Voix").id;
    m.syncEngineFromProject (false);
    // Kept for comparison by address: a rebuild would put another edit in its place.
    auto* editBefore = m.getEdit();

    m.showTrackContextMenu (id, nullptr);
    pick (6);
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_EQ (m.getEdit(), editBefore) << "the ticked order neither pushes nor rebuilds";

    m.showTrackContextMenu (id, nullptr);
    pick (7);
    EXPECT_TRUE (model().tracks[0].compressorBeforeEq);
    EXPECT_EQ (undoDepth(), 1u);
    // Read after the pick, from the edit that the change rebuilt.
    auto& plugins = m.getEdit()->getAudioTrack (0)->getPluginList();
    // Plugins run in list order, so a lower index for the compressor means that it comes before
    // the EQ.
    EXPECT_LT (plugins.indexOf (findStandardCompressorPlugin (plugins)), plugins.indexOf (findStandardEqualiserPlugin (plugins)))
        << "the rebuilt track runs the compressor first";
}

//==============================================================================
// A new MIDI clip at the playhead: 120 BPM, snapping on a quarter-note grid, the playhead at 1.1 s
// (which snaps to 1.0 s, beat 2).
struct NewClipCase
{
    const char* name;
    std::vector<std::pair<double, double>> existing; // start, length in beats
    double startBeats;                                // -1: at the playhead
    double expectedStart, expectedLength;             // length 0: refused
    // Left empty in rows that succeed, where it is not read.
    const char* refusal;
};

class NewMidiClip : public TrackMenus, public ::testing::WithParamInterface<NewClipCase>
{
};

// Creates a clip from the menu or at a given beat and checks its place and length, or, for a
// refusal, that the project is unchanged.
TEST_P (NewMidiClip, FillsTheFreeSpaceAfterItsStartOrSaysWhyNot)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    auto& track = model().addInstrumentTrack ("Clavier");
    const auto id = track.id;
    for (auto [start, length] : c.existing)
        model().addMidiClip (track, start, length, "Existant");
    m.syncEngineFromProject (false);
    // Comes after the sync, since the transport belongs to the edit. At 120 BPM 1.1 s is beat 2.2,
    // and the nearest quarter note is beat 2.
    m.getEdit()->getTransport().setPosition (1.1);
    // A copy of the whole project, against which a refusal is compared.
    const auto before = model();

    // A negative start goes through menu item 3 and so through the playhead and the snapping;
    // other rows call createMidiClip with their beat.
    if (c.startBeats < 0.0)
    {
        m.showTrackContextMenu (id, nullptr);
        pick (3);
    }
    else
        m.createMidiClip (id, c.startBeats);

    if (c.expectedLength == 0.0)
    {
        expectOnlyBox ("Création impossible", c.refusal);
        // Compares the text of the documents, so any change that would be saved counts, not just
        // an added clip.
        EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
        EXPECT_EQ (undoDepth(), 0u);
        return;
    }

    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (undoDepth(), 1u);
    const auto& clips = model().findInstrumentTrack (id)->clips;
    ASSERT_EQ (clips.size(), c.existing.size() + 1);
    const pedagogical::MidiClip* created = nullptr;
    // The clips set up by the row are called "Existant", so the default name singles out the new
    // one.
    for (auto& clip : clips)
        if (clip.name == "Clip MIDI")
            created = &clip;
    ASSERT_NE (created, nullptr);
    // The tolerance allows for rounding where a position in seconds becomes beats.
    EXPECT_NEAR (created->startBeats, c.expectedStart, 1.0e-9);
    EXPECT_NEAR (created->lengthBeats, c.expectedLength, 1.0e-9);
    // The new clip ends up selected, and its track becomes the single selected track in the mixer.
    EXPECT_EQ (m.getArrangementView()->selectedClipId, created->id);
    EXPECT_EQ (m.getMixerView()->selectedTrackIds, juce::StringArray (id));
}

// The length is the distance to the next clip, at most 4 beats and at least 0.25. From beat 2, a
// clip at 3 leaves 1, one at 2.25 leaves just enough, and one at 2.2 leaves 0.2 and is refused. A
// clip from 0 to 2 ends where the new one starts and does not block it. A given start is not
// snapped: 5.5 stays 5.5, and the clip at 8 leaves 2.5.
INSTANTIATE_TEST_SUITE_P (
    Table, NewMidiClip,
    ::testing::Values (
        NewClipCase { "empty_track_gets_four_beats", {}, -1.0, 2.0, 4.0, "" },
        NewClipCase { "up_to_the_next_clip", { { 3.0, 1.0 } }, -1.0, 2.0, 1.0, "" },
        NewClipCase { "a_clip_before_leaves_the_full_length", { { 0.0, 2.0 } }, -1.0, 2.0, 4.0, "" },
        NewClipCase { "exactly_a_quarter_free", { { 2.25, 1.0 } }, -1.0, 2.0, 0.25, "" },
        NewClipCase { "less_than_a_quarter_free", { { 2.2, 1.0 } }, -1.0, 0.0, 0.0,
                      "Il n’y a pas assez d’espace libre à cet endroit pour créer un clip MIDI." },
        NewClipCase { "inside_a_clip", { { 1.0, 2.0 } }, -1.0, 0.0, 0.0, "Un clip MIDI occupe déjà cet emplacement sur la piste instrument." },
        NewClipCase { "at_a_clips_start", { { 2.0, 1.0 } }, -1.0, 0.0, 0.0, "Un clip MIDI occupe déjà cet emplacement sur la piste instrument." },
        NewClipCase { "where_the_arrangement_asks", { { 8.0, 1.0 } }, 5.5, 5.5, 2.5, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (TrackMenus, DeletingATrackClosesEveryEditorAndIsOneUndoEntry)
{
    auto& m = makeLiveMain();
    auto& groove = model().addInstrumentTrack ("Rythme");
    groove.instrument = pedagogical::grooveboxInstrumentType;
    const auto grooveId = groove.id;
    const auto otherId = model().addInstrumentTrack ("Piano").id;
    m.syncEngineFromProject (false);
    auto otherTracksEditor = openStandInWindow (MainComponentTestAccess::editorWindows (m));
    auto grooveboxEditor = openStandInWindow (MainComponentTestAccess::grooveboxWindows (m));

    m.showTrackContextMenu (grooveId, nullptr);
    pick (2);

    ASSERT_EQ (model().instrumentTracks.size(), 1u);
    EXPECT_EQ (model().instrumentTracks[0].id, otherId);
    EXPECT_EQ (otherTracksEditor.getComponent(), nullptr) << "the editors of other tracks close too";
    EXPECT_EQ (grooveboxEditor.getComponent(), nullptr);
    EXPECT_EQ (undoDepth(), 1u);
    // The engine has lost its track as well, so the deletion went through to the edit.
    EXPECT_EQ (m.getEdit()->getNumAudioTracks(), 1);
    EXPECT_TRUE (boxes().empty()) << "no confirmation";

    // An id that matches no track is ignored and must not leave an empty undo entry.
    m.deleteTrack ("no-such-track");
    EXPECT_EQ (undoDepth(), 1u);
}

//==============================================================================
TEST_F (TrackMenus, TheAudioInputMenuListsTheInputsOfTheTracksWidth)
{
    auto& m = makeLiveMain();
    const auto stereoId = model().addAudioTrack (2, "Stereo").id;
    model().findAudioTrack (stereoId)->inputName = "In 3 + In 4";
    const auto goneId = model().addAudioTrack (1, "Mono").id;
    model().findAudioTrack (goneId)->inputName = "Ailleurs";

    // Item numbers start at 100 and follow the inputs of the track's width, so "In 3 + In 4", the
    // second pair, is 101 and ticked.
    m.showAudioInputSelector (stereoId);
    EXPECT_EQ (lastMenu(), lines ({ utf8Text ("# Entrées stéréo compatibles"), utf8Text ("1 Non assignée"), "100 In 1 + In 2",
                                                "101 In 3 + In 4 (v)" }));

    // A stored input that is gone is listed first as item 2, disabled but ticked, so the user sees
    // what the track still remembers.
    m.showAudioInputSelector (goneId);
    EXPECT_EQ (lastMenu(), lines ({ utf8Text ("# Entrées mono compatibles"), utf8Text ("2 Mémorisée mais indisponible : Ailleurs (off) (v)"),
                                                "--", utf8Text ("1 Non assignée"), "100 In 1", "101 In 2", "102 In 3", "103 In 4" }));

    auto& devices = m.getEngine().getDeviceManager();
    // Enables the mono inputs and disables the pairs, which leaves a stereo track without a
    // choice.
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        devices.getWaveInDevice (i)->setEnabled (! devices.getWaveInDevice (i)->isStereoPair());
    // Clears the stored name too, so that no remembered input is listed and "Non assignée" takes
    // the tick.
    model().findAudioTrack (stereoId)->inputName = {};
    m.showAudioInputSelector (stereoId);
    EXPECT_EQ (lastMenu(), lines ({ utf8Text ("# Entrées stéréo compatibles"), utf8Text ("1 Non assignée (v)"), "--",
                                                utf8Text ("3 Aucune paire stéréo disponible (off)") }));

    // An unknown track opens nothing, so the count stays at the three menus above.
    m.showAudioInputSelector ("no-such-track");
    EXPECT_EQ (menus().size(), 3u);
}

// Follows one armed and monitoring track through another input, the same input and no input, and
// counts one undo entry per real change.
TEST_F (TrackMenus, ChangingTheAudioInputOfAnArmedTrackMovesItsArmingAndMonitoring)
{
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (1, "Voix");
    track.inputName = "In 1";
    const auto id = track.id;
    m.syncEngineFromProject (false);
    // Passing false makes no undo entry, here and in the next line, so the depths below count the
    // picks alone.
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, false));
    m.setTrackInputMonitoring (id, true, false);

    // Another compatible input: still armed and monitoring, on that input.
    m.showAudioInputSelector (id);
    // The mono inputs are numbered from 100, so 101 is "In 2".
    pick (101);
    EXPECT_EQ (model().findAudioTrack (id)->inputName, "In 2");
    EXPECT_TRUE (model().findAudioTrack (id)->recordArmed);
    EXPECT_TRUE (model().findAudioTrack (id)->inputMonitoring);
    auto* instance = findInputInstance (*m.getEdit(), "In 2");
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->isRecordingEnabled (*m.getEdit()->getAudioTrack (0)));
    auto& devices = m.getEngine().getDeviceManager();
    // Goes through all wave devices: "In 2" must be monitored and the others not, which also shows
    // that "In 1" was released.
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        EXPECT_EQ (devices.getWaveInDevice (i)->isMonitoring(), devices.getWaveInDevice (i)->getName() == "In 2")
            << devices.getWaveInDevice (i)->getName();
    // Moving the input, the arming and the monitoring together is a single entry, so one undo
    // covers the whole pick.
    EXPECT_EQ (undoDepth(), 1u);

    // The same input again: nothing.
    m.showAudioInputSelector (id);
    pick (101);
    EXPECT_EQ (undoDepth(), 1u);

    // No input: neither armed nor monitoring any more.
    m.showAudioInputSelector (id);
    pick (1);
    EXPECT_EQ (model().findAudioTrack (id)->inputName, "");
    EXPECT_FALSE (model().findAudioTrack (id)->recordArmed);
    EXPECT_FALSE (model().findAudioTrack (id)->inputMonitoring);
    // This is still the instance of "In 2", which must no longer record to the track.
    EXPECT_FALSE (instance->isRecordingEnabled (*m.getEdit()->getAudioTrack (0)));
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_TRUE (boxes().empty());

    m.showAudioInputSelector (id);
    // The audio menu opened before the take began, so here the refusal comes from the pick, and
    // the input stays unassigned.
    setBusy (true);
    pick (100);
    expectTakeGuardBox ("changer une entrée");
    EXPECT_EQ (model().findAudioTrack (id)->inputName, "");
}

//==============================================================================
TEST_F (TrackMenus, TheMidiInputMenuTellsInputsOfOneNameApartByIdentifier)
{
    auto& m = makeLiveMain();
    // Two ports share the name "Keys" and differ in their backend identifier; "Pads" is unique.
    setMidiInputs (enginetest::ports ({ { "Keys", "20:0" }, { "Keys", "21:0" }, { "Pads", "24:0" } }));
    const auto first = midiInputId ("20:0"), second = midiInputId ("21:0"), pads = midiInputId ("24:0");
    // Two distinct, non-empty IDs are the basis of what follows; with equal ones the menu could
    // not tell the ports apart.
    ASSERT_TRUE (first.isNotEmpty() && second.isNotEmpty() && first != second);
    auto& track = model().addInstrumentTrack ("Clavier");
    const auto id = track.id;

    m.showMidiInputSelector (id);
    // The identifier is added where a name occurs twice, so "Pads" is shown without one.
    EXPECT_EQ (lastMenu(), lines ({ utf8Text ("# Entrée MIDI"), utf8Text ("1 Toutes les entrées MIDI (v)"),
                                                utf8Text ("100 Keys — identifiant ") + first, utf8Text ("101 Keys — identifiant ") + second,
                                                "102 Pads" }));

    // A stored input that is gone stays shown, and the one of the same name is not ticked for it.
    model().setMidiInput (id, "midiin:absent", "Keys");
    m.showMidiInputSelector (id);
    // The remembered input takes a line and a separator ahead of the usual items, which moves
    // "Toutes les entrées MIDI" from index 1 to 3 and the first "Keys" to 4.
    EXPECT_EQ (lastMenu()[1], utf8Text ("2 Mémorisée mais indisponible : Keys (off) (v)"));
    EXPECT_EQ (lastMenu()[3], utf8Text ("1 Toutes les entrées MIDI"));
    EXPECT_EQ (lastMenu()[4], utf8Text ("100 Keys — identifiant ") + first);

    // By name when the track has no identifier: the first of the name is ticked.
    model().setMidiInput (id, {}, "Pads");
    m.showMidiInputSelector (id);
    EXPECT_EQ (lastMenu().joinIntoString ("|"), utf8Text ("# Entrée MIDI|1 Toutes les entrées MIDI|100 Keys — identifiant ") + first
                                                    + utf8Text ("|101 Keys — identifiant ") + second + "|102 Pads (v)");
    juce::ignoreUnused (pads);

    // With no ports left, the choice of all inputs remains and a disabled line says that there is
    // no individual one.
    setMidiInputs ({});
    model().setMidiInput (id, pedagogical::allMidiInputsId, {});
    m.showMidiInputSelector (id);
    EXPECT_EQ (lastMenu(), lines ({ utf8Text ("# Entrée MIDI"), utf8Text ("1 Toutes les entrées MIDI (v)"), "--",
                                                utf8Text ("3 Aucune entrée MIDI individuelle détectée (off)") }));
}

// Moves a monitoring instrument track from all inputs to one keyboard and checks in the edit that
// the old input lets go of the track and the new one takes it.
TEST_F (TrackMenus, ChangingTheMidiInputKeepsTheTrackMonitoringOnTheNewInput)
{
    auto& m = makeLiveMain();
    const auto id = model().addInstrumentTrack ("Clavier").id;
    m.syncEngineFromProject (false);
    // Made without an undo entry, so that the depth counts the picks below.
    m.setTrackInputMonitoring (id, true, false);
    ASSERT_TRUE (model().findInstrumentTrack (id)->inputMonitoring);
    const auto keys = midiInputId ("20:0");

    // Already on every input with no name: picking it again does nothing.
    m.showMidiInputSelector (id);
    pick (1);
    EXPECT_EQ (undoDepth(), 0u);

    m.showMidiInputSelector (id);
    pick (100);
    // Looked up after the pick, so the checks read the track as the change left it.
    const auto& track = *model().findInstrumentTrack (id);
    EXPECT_EQ (track.midiInputId, keys);
    EXPECT_EQ (track.midiInputName, "Keys");
    EXPECT_TRUE (track.inputMonitoring);
    EXPECT_EQ (undoDepth(), 1u);
    auto& edit = *m.getEdit();
    // If the old input kept the track as a target, notes from the keyboard could reach it by two
    // ways.
    EXPECT_FALSE (findInputInstance (edit, engine::VirtualMidiInputDevice::allMidiInsName)->isOnTargetTrack (*edit.getAudioTrack (0)))
        << "the old input no longer plays the track";
    auto* keysInstance = findInputInstance (edit, "Keys");
    ASSERT_NE (keysInstance, nullptr);
    EXPECT_TRUE (keysInstance->isOnTargetTrack (*edit.getAudioTrack (0)));

    setBusy (true);
    m.showMidiInputSelector (id);
    // Unlike the audio input menu opened before a take, this request comes during one: no third
    // menu appears, and the box explains why.
    EXPECT_EQ (menus().size(), 2u);
    expectTakeGuardBox ("changer une entrée MIDI");
}

} // namespace
} // namespace zendrel::test
