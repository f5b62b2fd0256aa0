// The clip and marker context menus (their items for the selection, and what each pick does),
// and the commands behind them: the enable switch, deletion and the crossfade switch.

#include "commands/ClipMenus.h"
#include "commands/ClipTestSupport.h"

namespace zendrel::test
{
namespace
{
// "id text" per item, "(off)" when disabled, "---" for a separator.
juce::String describe (const juce::PopupMenu& menu)
{
    // The item ids go into the text along with the wording, so an expected string fails when an
    // item is renumbered as well as when it is renamed, moved or greyed out.
    juce::StringArray rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            rows.add ("---");
        else
            rows.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
    }
    return rows.joinIntoString (" | ");
}

// Shared ground for the tests below: one audio track with three touching one-second clips and one
// MIDI clip on an instrument track. The tests put a selection on the view, run a command or a menu
// pick on the main component, then check the model, the engine clips, the undo depth and the
// message boxes.
class ClipMenus : public ClipCommandFixture
{
public:
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        track = addTrack (1, "Voix").id;
        media = ramp ("ramp.wav");
        // The offset equals the start, so the three clips show seconds 0 to 3 of the four-second
        // file without a jump. The cuts at 1 s and 2 s therefore have media on both sides, which
        // the crossfade tests need.
        for (double start : { 0.0, 1.0, 2.0 })
            ids.add (addClip (track, media, start, 1.0, start));
        auto& synth = model().addInstrumentTrack ("Synth");
        midiId = model().addMidiClip (synth, 8.0, 4.0, "Motif").id;
        model().addMidiNote (model().instrumentTracks[0].clips[0], 60, 0.0, 1.0, 100);
        // Comes last so that the edit holds the clips added above and the undo depth starts at
        // zero, which the tests' exact counts rely on.
        build();
    }

    // Writes the flag straight into the model, without going through the switch command. A test
    // that then looks at engine clips has to call build() first.
    void setEnabled (const juce::String& id, bool enabled)
    {
        model().setClipEnabled (id, enabled);
    }

    juce::String track, midiId;
    // In start order: ids[i] is the clip that starts at i seconds.
    juce::StringArray ids;
    juce::File media;
};

//==============================================================================
TEST_F (ClipMenus, ItemsSpeakOfTheClipOrOfTheSelectedClipsAndOfWhatTheSwitchWillDo)
{
    struct Case
    {
        const char* name;
        // Its length is also the number of clips selected, so it decides between the singular and
        // the plural wording.
        std::vector<bool> enabled; // of the selected audio clips
        const char* audioMenu;
        const char* midiMenu;
    };
    // Two rules are crossed here. The switch reads "Désactiver" as soon as one selected clip is
    // enabled, and the wording turns plural above one clip. The row { false, true, false } gives
    // both: one enabled clip is enough to offer disabling for all three.
    const Case cases[] = {
        { "one enabled", { true }, "1 Désactiver le clip | --- | 2 Supprimer le clip audio",
          "1 Ouvrir l’éditeur MIDI (piano roll)… (off) | --- | 2 Désactiver le clip | --- | 3 Supprimer le clip MIDI" },
        { "one disabled", { false }, "1 Réactiver le clip | --- | 2 Supprimer le clip audio",
          "1 Ouvrir l’éditeur MIDI (piano roll)… (off) | --- | 2 Réactiver le clip | --- | 3 Supprimer le clip MIDI" },
        { "three disabled", { false, false, false }, "1 Réactiver les clips sélectionnés | --- | 2 Supprimer les clips sélectionnés",
          "1 Ouvrir l’éditeur MIDI (piano roll)… (off) | --- | 2 Réactiver les clips sélectionnés | --- | 3 Supprimer les clips sélectionnés" },
        { "one enabled among disabled", { false, true, false },
          "1 Désactiver les clips sélectionnés | --- | 2 Supprimer les clips sélectionnés",
          "1 Ouvrir l’éditeur MIDI (piano roll)… (off) | --- | 2 Désactiver les clips sélectionnés | --- | 3 Supprimer les clips sélectionnés" },
    };

    for (auto& c : cases)
    {
        juce::StringArray selection;
        // The rows share one model, so each sets the flags of the clips it selects. A clip outside
        // the selection may keep the flag of an earlier row, with no effect on the wording.
        for (size_t i = 0; i < c.enabled.size(); ++i)
        {
            setEnabled (ids[(int) i], c.enabled[i]);
            selection.add (ids[(int) i]);
        }
        view().setSelectedClips (selection, selection[0]);
        const bool live = m().selectionHasEnabledClip();
        EXPECT_EQ (describe (makeAudioClipMenu (live, selection.size())), fr (c.audioMenu)) << c.name;
        // The last argument governs the piano-roll item: false greys it out, hence "(off)" in the
        // MIDI strings of the table.
        EXPECT_EQ (describe (makeMidiClipMenu (live, selection.size(), false)), fr (c.midiMenu)) << c.name;
    }

    // The interface language outlives this statement and the French expectations elsewhere depend
    // on it. The check that follows is an EXPECT, which does not leave the test on failure, so
    // French is still put back at the end.
    installInterfaceTranslations (InterfaceLanguage::English);
    EXPECT_EQ (describe (makeMidiClipMenu (true, 2, true)),
               "1 Open MIDI editor (piano roll)… | --- | 2 Disable selected clips | --- | 3 Delete selected clips");
    setActiveInterfaceLanguage (InterfaceLanguage::French);
}

// One pick: which menu it comes from, the item id that arrives, whether a take is running, and
// what must follow.
struct MenuPick
{
    const char* name;
    bool midiMenu;
    // 0 is what a popup menu returns when it is dismissed without a choice.
    int item;
    bool busy;
    const char* effect; // "toggled", "deleted", "nothing"
    // nullptr means that no box may appear; boxMessage is then not read.
    const char* boxTitle;
    const char* boxMessage;
};

// A class of its own, so that the TEST_F cases on ClipMenus stay free of a parameter while this
// one has GetParam().
class ClipMenuPicks : public ClipMenus, public ::testing::WithParamInterface<MenuPick>
{
};

TEST_P (ClipMenuPicks, ActOnTheWholeSelection)
{
    const auto& c = GetParam();
    // ids[1] is left out on purpose: it must come through untouched. The MIDI clip is included so
    // that a pick from either menu has to reach both kinds of clip.
    juce::StringArray selection { ids[0], ids[2], midiId };
    view().setSelectedClips (selection, ids[0]);
    MainComponentTestAccess::setTakeInProgress (m(), c.busy);
    // Taken after the selection and the take flag are set, so that only the pick itself can make
    // the text differ.
    const auto before = documentText();

    // The handlers are called directly, without opening a menu. The audio one receives only the
    // item; the MIDI one also needs the clicked clip for its piano roll.
    if (c.midiMenu)
        m().handleMidiClipMenuResult (midiId, c.item);
    else
        m().handleAudioClipMenuResult (c.item);

    const juce::String effect (c.effect);
    if (effect == "toggled")
    {
        // The clips all start enabled, so the switch can only disable here.
        EXPECT_FALSE (clip (ids[0])->enabled);
        EXPECT_TRUE (clip (ids[1])->enabled);
        EXPECT_FALSE (clip (ids[2])->enabled);
        EXPECT_FALSE (model().findMidiClip (midiId)->enabled);
    }
    else if (effect == "deleted")
    {
        // Three audio clips less the two selected leaves one, and the MIDI clip goes in the same
        // command.
        EXPECT_EQ (model().tracks[0].clips.size(), 1u);
        EXPECT_TRUE (model().instrumentTracks[0].clips.empty());
    }
    else
    {
        // Comparing the whole serialised document catches a change in any saved field, not only in
        // the clips.
        EXPECT_EQ (documentText(), before);
    }
    // Two audio clips and one MIDI clip changed together still make a single undo entry, while a
    // dismissed, unknown or refused pick makes none.
    EXPECT_EQ (undoDepth(), effect == "nothing" ? 0u : 1u);

    if (c.boxTitle != nullptr)
        expectOneBox (fr (c.boxTitle), fr (c.boxMessage), c.name);
    else
        EXPECT_TRUE (boxes().empty());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Table, ClipMenuPicks,
    ::testing::Values (
        MenuPick { "audio_dismissed", false, 0, false, "nothing", nullptr, nullptr },
        MenuPick { "audio_toggle", false, clipmenu::audioToggleEnabled, false, "toggled", nullptr, nullptr },
        MenuPick { "audio_delete", false, clipmenu::audioDelete, false, "deleted", nullptr, nullptr },
        MenuPick { "audio_unknown_item", false, 7, false, "nothing", nullptr, nullptr },
        MenuPick { "audio_delete_during_a_take", false, clipmenu::audioDelete, true, "nothing", "Action indisponible pendant la prise",
                   "Arrêtez l’enregistrement et attendez l’apparition du clip avant de supprimer des clips." },
        MenuPick { "audio_toggle_during_a_take", false, clipmenu::audioToggleEnabled, true, "nothing", "Clips verrouillés pendant la prise",
                   "Arrêtez l’enregistrement et attendez l’apparition des clips avant de les désactiver ou de les réactiver." },
        MenuPick { "midi_open_editor_leaves_the_project_alone", true, clipmenu::midiOpenEditor, false, "nothing", nullptr, nullptr },
        MenuPick { "midi_toggle", true, clipmenu::midiToggleEnabled, false, "toggled", nullptr, nullptr },
        MenuPick { "midi_delete", true, clipmenu::midiDelete, false, "deleted", nullptr, nullptr },
        MenuPick { "midi_delete_during_a_take", true, clipmenu::midiDelete, true, "nothing", "Action indisponible pendant la prise",
                   "Arrêtez l’enregistrement et attendez l’apparition du clip avant de supprimer des clips." }),
    [] (const auto& info) { return std::string (info.param.name); });

// The menus open on the selection as it is; the pick acts on the selection as it is then.
TEST_F (ClipMenus, AMenuIsWordedWhenItOpensAndActsOnTheSelectionWhenThePickArrives)
{
    view().setSelectedClips (ids, ids[0]);
    m().showAudioClipContextMenu (ids[0], &view());
    // Changed while the menu is still open, so the wording (three clips) and the effect (one clip)
    // can be told apart.
    view().setSelectedClips (juce::StringArray (ids[1]), ids[1]);

    const auto menus = dialogs.shownOfKind (RecordingDialogs::Kind::menu);
    ASSERT_EQ (menus.size(), 1u);
    // Plural, from the three clips selected when the menu opened.
    EXPECT_EQ (describe (menus[0].menu), fr ("1 Désactiver les clips sélectionnés | --- | 2 Supprimer les clips sélectionnés"));
    EXPECT_EQ (menus[0].menuTarget, &view());

    ASSERT_TRUE (dialogs.chooseMenuItem (clipmenu::audioDelete));
    // Only ids[1] has gone. Had the pick used the selection of the opening, no audio clip would be
    // left.
    EXPECT_EQ (model().tracks[0].clips.size(), 2u);
    EXPECT_EQ (clip (ids[1]), nullptr);
    EXPECT_EQ (undoDepth(), 1u);

    // The MIDI menu holds the clicked clip for its piano-roll item, the rest acts on the selection.
    view().setSelectedClips (juce::StringArray (midiId), midiId);
    m().showMidiClipContextMenu (midiId, &view());
    // The recorded menus add up over the test: this is the second, after the audio one.
    ASSERT_EQ (dialogs.shownOfKind (RecordingDialogs::Kind::menu).size(), 2u);
    ASSERT_TRUE (dialogs.chooseMenuItem (clipmenu::midiToggleEnabled));
    EXPECT_FALSE (model().findMidiClip (midiId)->enabled);

    // A pick that arrives after the main window has gone does nothing.
    m().showAudioClipContextMenu (ids[0], &view());
    // The menu opened just above is still waiting for its pick, so its callback now runs without a
    // main component. m() and view() both dereference main and must not be used from here on.
    main.reset();
    EXPECT_TRUE (dialogs.chooseMenuItem (clipmenu::audioDelete));
}

TEST_F (ClipMenus, DeletingAMarkerIsOneUndoEntryAndLeavesPlaybackAlone)
{
    const auto markerId = model().addMarker (1.0, "Refrain").id;
    // Kept to compare addresses later: a rebuilt edit would be another object.
    const auto* edit = m().getEdit();
    setPlayhead (1.5);

    // Opens a new menu for each pick and reads the last one recorded. The wording is checked each
    // time, so the item must also show as enabled during a take: the refusal comes with the pick,
    // not with the menu.
    auto pick = [this, &markerId] (int item) {
        m().showMarkerContextMenu (markerId, &view());
        const auto menus = dialogs.shownOfKind (RecordingDialogs::Kind::menu);
        EXPECT_EQ (describe (menus.back().menu), fr ("1 Supprimer le repère"));
        dialogs.chooseMenuItem (item);
    };

    pick (0);
    EXPECT_EQ (model().markers.size(), 1u);

    // The same pick that succeeds below is first tried during a take, where it must leave the
    // marker and say why.
    MainComponentTestAccess::setTakeInProgress (m(), true);
    pick (1);
    expectOneBox (fr ("Action indisponible pendant la prise"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de supprimer un repère."), "take");
    EXPECT_EQ (model().markers.size(), 1u);
    MainComponentTestAccess::setTakeInProgress (m(), false);

    pick (1);
    EXPECT_TRUE (model().markers.empty());
    EXPECT_EQ (undoDepth(), 1u);
    // Same edit and same playhead: the marker was removed without rebuilding what is playing.
    EXPECT_EQ (m().getEdit(), edit);
    EXPECT_DOUBLE_EQ (m().getEdit()->getTransport().getPosition(), 1.5);

    // Gone already: nothing more.
    m().handleMarkerContextMenuResult (markerId, 1);
    // A late pick for a marker that no longer exists adds no undo entry.
    EXPECT_EQ (undoDepth(), 1u);
    // The one box is still the refusal during the take, since the list was not cleared.
    EXPECT_EQ (boxes().size(), 1u);
}

//==============================================================================
TEST_F (ClipMenus, TheEnableSwitchDisablesAllWhenOneIsEnabledAndReenablesOtherwise)
{
    // Leaves ids[0] as the only enabled clip, a mixed selection. The switch does not flip clips
    // one by one: on, off, off becomes all off, then all on.
    setEnabled (ids[1], false);
    setEnabled (ids[2], false);
    // Brings the engine clips in line with the flags just written to the model.
    build();
    view().setSelectedClips (ids, ids[0]);
    const auto* edit = m().getEdit();

    m().toggleSelectedClipsEnabled();
    for (auto& id : ids)
    {
        EXPECT_FALSE (clip (id)->enabled) << id;
        // The flag is checked on both sides, in the model and as the mute of the engine clip,
        // because the edit is kept and must be updated in place.
        EXPECT_TRUE (engineClip (id).isMuted()) << id;
    }
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (m().getEdit(), edit);
    // The three clips fill [0, 3), so the first 3.0 * 48000 = 144000 samples must be silent.
    EXPECT_LT (render (3.0).getMagnitude (0, 0, (int) (3.0 * rate)), 1.0e-6f);

    m().toggleSelectedClipsEnabled();
    for (auto& id : ids)
    {
        EXPECT_TRUE (clip (id)->enabled) << id;
        EXPECT_FALSE (engineClip (id).isMuted()) << id;
    }
    EXPECT_EQ (undoDepth(), 2u);
    EXPECT_TRUE (boxes().empty());
    // This helper rebuilds the edit from the model, so the address comparison has to come before
    // it.
    expectEditPlaysTheModel (3.0, "re-enabled");

    // Nothing selected.
    view().clearClipSelection();
    m().toggleSelectedClipsEnabled();
    expectOneBox (fr ("Aucun clip sélectionné"), fr ("Sélectionnez un clip audio ou MIDI dans l’arrangement."), "none");
}

TEST_F (ClipMenus, TheAnnouncementCountsTheClipsAndSaysWhatBecameOfThem)
{
    // The second argument is the state the clips end up in: false for disabled, true for enabled
    // again.
    EXPECT_EQ (makeClipEnableAnnouncement (1, false), fr ("1 clip désactivé"));
    EXPECT_EQ (makeClipEnableAnnouncement (1, true), fr ("1 clip réactivé"));
    EXPECT_EQ (makeClipEnableAnnouncement (3, false), fr ("3 clips désactivés"));
    EXPECT_EQ (makeClipEnableAnnouncement (2, true), fr ("2 clips réactivés"));
    installInterfaceTranslations (InterfaceLanguage::English);
    EXPECT_EQ (makeClipEnableAnnouncement (3, false), "3 clips disabled");
    // Puts back the language the other tests expect.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
}

// A disabled clip whose media was missing at the last rebuild has no engine clip; once the
// media is back, re-enabling it creates one and lays its crossfade over it again.
TEST_F (ClipMenus, ReenablingAClipWhoseMediaCameBackCreatesItsEngineClip)
{
    const auto late = ramp ("late.wav");
    model().tracks[0].clips[2].source = late;
    // Leaves one second of media before the clip's start, more than the 0.2 s its half of the
    // crossfade needs.
    model().tracks[0].clips[2].sourceOffsetSeconds = 1.0;
    model().tracks[0].crossfades.push_back ({ ids[1], ids[2], 0.4 });
    setEnabled (ids[2], false);
    // The file has to be away before build(), so that the rebuild finds no media and makes no
    // engine clip.
    late.moveFileTo (home.folder.getChildFile ("away.wav"));
    build();
    // expectOneBox counts the boxes recorded so far, so this one would spoil the count below.
    dialogs.shown.clear(); // the missing-media report
    ASSERT_TRUE (engineClips (ids[2]).empty());
    view().setSelectedClips (juce::StringArray (ids[2]), ids[2]);

    // Still missing: refused, nothing changes.
    const auto before = documentText();
    m().toggleSelectedClipsEnabled();
    expectOneBox (fr ("Réactivation impossible"),
                  fr ("Le média audio d’un clip sélectionné est absent, illisible ou ne correspond plus au format de sa piste. "
                      "Replacez le fichier compatible avant de réactiver la sélection."),
                  "missing");
    EXPECT_EQ (documentText(), before);
    EXPECT_EQ (undoDepth(), 0u);

    dialogs.shown.clear();
    // Moving a file does not change the juce::File that names it, so late still holds the path
    // stored in the clip.
    home.folder.getChildFile ("away.wav").moveFileTo (late);
    m().toggleSelectedClipsEnabled();
    EXPECT_TRUE (clip (ids[2])->enabled);
    ASSERT_EQ (engineClips (ids[2]).size(), 1u);
    EXPECT_FALSE (engineClip (ids[2]).isMuted());
    // The crossfade is centred on the cut at 2.0 s and reaches 0.4 / 2 = 0.2 s to each side: the
    // right clip starts at 1.8 and the left one ends at 2.2.
    EXPECT_NEAR (engineClip (ids[2]).getPosition().start, 1.8, 1.0e-9); // under the crossfade
    EXPECT_NEAR (engineClip (ids[1]).getPosition().end, 2.2, 1.0e-9);
    // One entry, for the attempt that succeeded; the refused one left none.
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (boxes().empty());
    expectEditPlaysTheModel (3.5, "media back");
}

//==============================================================================
TEST_F (ClipMenus, DeletionKeepsRepeatsAndDropsTheirLinksAndCrossfades)
{
    auto& clips = model().tracks[0].clips;
    // Both remaining clips point at the one to be deleted, and the crossfade below names it as its
    // left side, so deletion has three references to clean up.
    clips[1].repeatSourceId = ids[0];
    clips[2].repeatSourceId = ids[0];
    model().tracks[0].crossfades.push_back ({ ids[0], ids[1], 0.5 });
    build();

    view().setSelectedClips (juce::StringArray (ids[0]), ids[0]);
    m().deleteSelectedClips();

    ASSERT_EQ (model().tracks[0].clips.size(), 2u);
    // The repeats stay as ordinary clips: a link to a deleted id would lead nowhere.
    for (auto& clip : model().tracks[0].clips)
        EXPECT_TRUE (clip.repeatSourceId.isEmpty());
    EXPECT_TRUE (model().tracks[0].crossfades.empty());
    // The clip, the links and the crossfade go in one entry, so a single undo covers them.
    EXPECT_EQ (undoDepth(), 1u);
    expectEditPlaysTheModel (3.0, "deleted");

    // Only ids that no longer exist: no entry, no rebuild, nothing said.
    const auto* edit = m().getEdit();
    // Written straight into the field to give the command a selection that names only a deleted
    // clip.
    view().selectedClipIds = juce::StringArray (ids[0]);
    m().deleteSelectedClips();
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (m().getEdit(), edit);
    EXPECT_TRUE (boxes().empty());

    view().clearClipSelection();
    m().deleteSelectedClips();
    // An empty selection does bring up a box, unlike the stale one above.
    expectOneBox (fr ("Aucun clip sélectionné"), fr ("Sélectionnez le clip à supprimer."), "none");
}

TEST_F (ClipMenus, TheCrossfadeSwitchAddsOrRemovesTheJunctionsCrossfadeInPlace)
{
    // ids[0] [0, 1) shows the file from 0 s, ids[1] [1, 2) from 1 s: the junction has media on
    // both sides; ids[2] starts 2 s into its file and ids[1]'s file goes on after it.
    auto junction = [this] (const juce::String& l, const juce::String& r) {
        view().junctionLeftClipId = l;
        view().junctionRightClipId = r;
    };
    const auto* edit = m().getEdit();

    m().toggleCrossfadeAtSelectedJunction();
    expectOneBox (fr ("Aucune jonction sélectionnée"), fr ("Cliquez sur la double poignée entre deux clips adjacents."), "none");

    dialogs.shown.clear();
    // ids[1] now shows [0, 1) of its file: nothing before it to fade in from, but three seconds
    // after it, which the next junction uses.
    model().tracks[0].clips[1].sourceOffsetSeconds = 0.0; // no media before the right clip's start
    junction (ids[0], ids[1]);
    m().toggleCrossfadeAtSelectedJunction();
    expectOneBox (fr ("Crossfade impossible"), fr ("Les médias ne possèdent pas de marge suffisante autour de cette coupe."), "margin");
    EXPECT_TRUE (model().tracks[0].crossfades.empty());

    dialogs.shown.clear();
    junction (ids[1], ids[2]);
    m().toggleCrossfadeAtSelectedJunction();
    ASSERT_EQ (model().tracks[0].crossfades.size(), 1u);
    EXPECT_DOUBLE_EQ (model().tracks[0].crossfades[0].durationSeconds, 0.5);
    // Half of the 0.5 s lies before the cut: 2.0 - 0.25 = 1.75.
    EXPECT_NEAR (engineClip (ids[2]).getPosition().start, 1.75, 1.0e-9);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (m().getEdit(), edit);
    EXPECT_TRUE (boxes().empty());

    // The same call on the same junction now finds a crossfade and removes it, so the right clip
    // returns to its own start.
    m().toggleCrossfadeAtSelectedJunction();
    EXPECT_TRUE (model().tracks[0].crossfades.empty());
    EXPECT_DOUBLE_EQ (engineClip (ids[2]).getPosition().start, 2.0);
    EXPECT_EQ (undoDepth(), 2u);
    // The offset of ids[1] was changed in the model without a build(), so this also requires its
    // engine clip to have taken the new offset. One second off on this ramp is a difference of
    // 0.2, far above the tolerance.
    expectEditPlaysTheModel (3.0, "crossfade removed");
}
} // namespace
} // namespace zendrel::test

namespace zendrel::test
{
namespace
{
//==============================================================================
// Every menu item and key of the clip commands reaches its command.
struct Trigger
{
    const char* name;
    // Receives the main component when the test runs, since the table is built before a fixture
    // exists.
    std::function<void (MainComponent&)> fire;
    const char* expected; // what the audio track holds afterwards: one letter per clip, "-" for a disabled one
};

juce::KeyPress letter (char c, int modifiers = 0)
{
    // A plain letter carries its text character as a typed key would; with a modifier held there
    // is none, hence 0.
    return juce::KeyPress (c, juce::ModifierKeys (modifiers), modifiers == 0 ? (juce::juce_wchar) c : 0);
}

class ClipTriggers : public ClipMenus, public ::testing::WithParamInterface<Trigger>
{
public:
    // Per clip "a", "h" for one of half the length, "r" for a repetition, "-" for a disabled one;
    // a space before a clip that does not touch the one before it, " x" for a crossfade.
    juce::String layout()
    {
        juce::String text;
        // Starting from zero means that a first clip placed later than 0 s also gets a space in
        // front.
        double end = 0.0;
        for (auto& c : model().tracks[0].clips)
        {
            if (std::abs (c.startSeconds - end) > 1.0e-6)
                text << " ";
            // The first match wins: a disabled repetition shows as "-", a short repetition as "r".
            // The 0.9 s limit parts the whole clips of 1 s from the halves of 0.5 s.
            text << (! c.enabled ? "-" : c.repeatSourceId.isNotEmpty() ? "r" : c.durationSeconds < 0.9 ? "h" : "a");
            end = c.endSeconds();
        }
        return text + (model().tracks[0].crossfades.empty() ? "" : " x");
    }
};

TEST_P (ClipTriggers, ReachTheirCommand)
{
    const auto& c = GetParam();
    // One starting state serves all rows: the last clip is selected for the clip commands, the
    // playhead stands in its middle so that a split gives two halves, and the junction before it
    // is set for the crossfade.
    select (ids[2]);
    setPlayhead (2.5);
    view().junctionLeftClipId = ids[1];
    view().junctionRightClipId = ids[2];
    m().getMixerView()->selectTrack (track);

    // Stops here if the starting layout is wrong, since the expected strings only make sense from
    // "aaa".
    ASSERT_EQ (layout(), "aaa");
    c.fire (m());
    EXPECT_EQ (layout(), c.expected);
}

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// Where a command has both a menu item and a key, the two rows expect the same layout.
// menuItemSelected takes the item id, then the index of the top-level menu.
INSTANTIATE_TEST_SUITE_P (
    Table, ClipTriggers,
    ::testing::Values (
        Trigger { "split_item", [] (MainComponent& m) { m.menuItemSelected (18, 3); }, "aahh" },
        Trigger { "split_key", [] (MainComponent& m) { m.keyPressed (letter ('s')); }, "aahh" },
        Trigger { "duplicate_item", [] (MainComponent& m) { m.menuItemSelected (20, 3); }, "aaaa" },
        Trigger { "duplicate_key", [] (MainComponent& m) { m.keyPressed (letter ('d', ctrl)); }, "aaaa" },
        Trigger { "repeat_item", [] (MainComponent& m) { m.menuItemSelected (21, 3); }, "aaar" },
        Trigger { "repeat_key", [] (MainComponent& m) { m.keyPressed (letter ('r')); }, "aaar" },
        Trigger { "enable_item", [] (MainComponent& m) { m.menuItemSelected (22, 3); }, "aa-" },
        Trigger { "enable_key", [] (MainComponent& m) { m.keyPressed (letter ('0')); }, "aa-" },
        Trigger { "delete_item", [] (MainComponent& m) { m.menuItemSelected (23, 3); }, "aa" },
        Trigger { "delete_key", [] (MainComponent& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); }, "aa" },
        Trigger { "backspace_key", [] (MainComponent& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)); }, "aa" },
        Trigger { "crossfade_item", [] (MainComponent& m) { m.menuItemSelected (19, 3); }, "aaa x" },
        Trigger { "cut_item", [] (MainComponent& m) { m.menuItemSelected (15, 1); }, "aa" },
        Trigger { "cut_key", [] (MainComponent& m) { m.keyPressed (letter ('x', ctrl)); }, "aa" },
        Trigger { "cut_then_paste_items",
                  [] (MainComponent& m) {
                      m.menuItemSelected (15, 1);
                      m.getMixerView()->selectTrack (m.getProject().tracks[0].id);
                      // The two remaining clips end at 2.0 s, so pasting at 3.5 s leaves a gap,
                      // which the layout shows as a space: "aa a".
                      m.getEdit()->getTransport().setPosition (3.5);
                      m.menuItemSelected (17, 1);
                  },
                  "aa a" },
        Trigger { "copy_then_paste_keys",
                  [] (MainComponent& m) {
                      m.keyPressed (letter ('c', ctrl));
                      // The copied clip stays, so the track is filled up to 3.0 s. The playhead
                      // has to leave 2.5 s for the pasted clip to stand apart from the others.
                      m.getEdit()->getTransport().setPosition (3.5);
                      m.keyPressed (letter ('v', ctrl));
                  },
                  "aaa a" }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel::test
