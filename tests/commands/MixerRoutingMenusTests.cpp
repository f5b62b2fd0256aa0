// The mixer's routing menus: what each offers, judged when it opens, and what each pick does
// when it arrives: outputs, effects and bus removals rebuild the edit with one undo entry, send
// options change the running send; picks during a take are refused.

#include "MixerTestSupport.h"

#include <engine/ChorusPlugin.h>
#include <plugins/AuxReverbPlugin.h>

namespace zendrel::test
{
namespace
{
// Opens the mixer's routing menus on a live main component, compares each menu as one line of
// text, and answers it either through the recorded dialog or by calling the result handler
// directly. A pick then shows in the project model, in the engine edit and in the undo depth,
// which the tests read side by side. A snapshot of the document text taken beforehand shows that a
// refused pick left no trace or that an undo restored the project. Opening a menu and answering it
// are checked separately during a take, so setTakeBusy may be called between the two.
class RoutingMenus : public MixerFixture
{
protected:
    // An empty string stands for "no menu yet", which also keeps back() from being called on an
    // empty vector.
    juce::String lastMenu() const { return menus().empty() ? juce::String() : describe (menus().back().menu); }

    void setTakeBusy (bool busy) { MainComponentTestAccess::setTakeInProgress (m(), busy); }

    void expectNothingChanged (const juce::String& text, size_t undoEntries, const char* context)
    {
        // The text alone would miss a change that was made and then reverted, or an entry pushed
        // for nothing, so the undo depth is compared as well.
        EXPECT_EQ (documentText(), text) << context;
        EXPECT_EQ (undoDepth(), undoEntries) << context;
    }

    void expectTakeRefusal (const char* phrase, const char* context)
    {
        // Exactly one box may have been shown since the record was last cleared, so a test that
        // has already raised a box must clear dialogs.shown before the refused pick.
        expectOneBox (fr ("Action indisponible pendant la prise"),
                      fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de ") + fr (phrase) + ".", context);
    }
};

//==============================================================================
TEST_F (RoutingMenus, ATrackOutputIsTheMasterOrAGroupAndIsHeardThroughIt)
{
    const auto ids = makeMixingProject();
    // G2 comes after G, so the engine tracks are A 0, B 1, G 2, G2 3, and the return moves on to
    // 4.
    const auto second = model().addGroupTrack ("G2")->id;
    m().syncEngineFromProject (false);

    m().chooseTrackOutput (ids.b);
    // Item ids follow the order of the outputs, the master first and then the groups, so 3 is G2;
    // the star marks B's present output.
    EXPECT_EQ (lastMenu(), "1 MASTER * | 2 G | 3 G2");

    // B through G2, whose fader is down: B is heard only once G2 comes up.
    m().setGroupLevel (second, -60.0, true);
    ASSERT_TRUE (dialogs.chooseMenuItem (3));
    EXPECT_EQ (model().findAudioTrack (ids.b)->output, second);
    // The single entry is the pick's: setGroupLevel was called without beginGesture and adds none.
    EXPECT_EQ (undoDepth(), 1u);
    // engineTrack looks the track up in the current edit at each call, so both pointers belong to
    // the edit made after the pick.
    EXPECT_EQ (engineTrack (1).getOutputTrack(), &engineTrack (3)) << "the edit was rebuilt with the new route";
    const auto left = [this] { return middle (render()).first; };
    // G2 is muted as well as down at -60 dB, so this level holds A's sound without B's.
    const float throughA = left();
    m().setGroupLevel (second, 0.0, false);
    // B's 0.25 passes the centre pan, about 0.707 on each side, so the left channel should rise by
    // about 0.177.
    EXPECT_NEAR (left() - throughA, 0.25f * panOf (0.0).left, 1.0e-4f) << "B reaches the master through G2";

    // The ticked output and a dismissed menu change nothing.
    const auto text = documentText();
    m().chooseTrackOutput (ids.b);
    EXPECT_EQ (lastMenu(), "1 MASTER | 2 G | 3 G2 *");
    dialogs.chooseMenuItem (3);
    m().chooseTrackOutput (ids.b);
    // Id 0 is what a menu returns when it is dismissed without a choice.
    dialogs.chooseMenuItem (0);
    expectNothingChanged (text, 1, "ticked output, dismissed menu");

    m().undo();
    EXPECT_EQ (model().findAudioTrack (ids.b)->output, pedagogical::masterOutputId);
}

TEST_F (RoutingMenus, AnOutputIsTheMasterOrAGroupSoNoLoopCanForm)
{
    const auto ids = makeMixingProject();
    // The id is copied out, so no reference to this track is held while the next one is added.
    const auto synth = model().addInstrumentTrack ("Synth").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    // The instrument type is what makes this an external MIDI track; it has to be set before the
    // sync builds the edit.
    externalTrack.instrument = pedagogical::externalInstrumentType;
    const auto external = externalTrack.id;
    m().syncEngineFromProject (false);
    const auto text = documentText();

    // Groups, returns and external MIDI tracks have no output menu.
    for (auto& id : { ids.group, ids.aux, external, juce::String ("nothing") })
        m().chooseTrackOutput (id);
    EXPECT_TRUE (menus().empty());

    // A pick naming anything but the master or an existing group is refused by the model, as is
    // a group removed while the menu was open.
    for (auto& output : { ids.a, ids.aux, synth, juce::String ("gone") })
        m().handleTrackOutputMenuResult (ids.b, { pedagogical::masterOutputId, output }, 2);
    // The menu must be opened while G still exists: item 2 then names a group that is gone by the
    // time the answer arrives.
    m().chooseTrackOutput (synth);
    EXPECT_EQ (lastMenu(), "1 MASTER * | 2 G");
    // Item 2 of the group's strip menu is its removal, called here directly so that the output
    // menu stays the last one shown.
    m().handleGroupContextMenuResult (ids.group, 2);
    dialogs.chooseMenuItem (2);
    EXPECT_EQ (model().findInstrumentTrack (synth)->output, pedagogical::masterOutputId);
    EXPECT_EQ (undoDepth(), 1u) << "the group's removal only";
    EXPECT_TRUE (model().groupTracks.empty());
    // One undo reaches the snapshot again, which also shows that the four refused picks left B's
    // output alone.
    m().undo();
    EXPECT_EQ (documentText(), text);
}

TEST_F (RoutingMenus, OutputChangesWaitForTheTakesEnd)
{
    const auto ids = makeMixingProject();
    const auto text = documentText();

    setTakeBusy (true);
    m().chooseTrackOutput (ids.b);
    EXPECT_TRUE (menus().empty());
    expectOneBox (fr ("Routage verrouillé"), fr ("Arrêtez l’enregistrement avant de changer une sortie."), "opening");

    // A menu opened before the take and answered during it.
    dialogs.shown.clear();
    // The record has just been cleared because the refusal at opening already showed a box, and
    // expectTakeRefusal accepts one box in total.
    setTakeBusy (false);
    m().chooseTrackOutput (ids.b);
    setTakeBusy (true);
    // The take began after the menu opened, so the check made at opening cannot stop this pick;
    // the result handler has to test the flag itself.
    dialogs.chooseMenuItem (2);
    expectTakeRefusal ("changer une sortie", "pick");
    expectNothingChanged (text, 0, "pick during a take");
}

// An editor that notes, as it goes, the effect of the first auxiliary and the undo depth.
struct ClosingEditor : public juce::Component
{
    struct Seen
    {
        // -1 is no effect number, so it remains only if the destructor had nothing to note.
        int effect = -1;
        size_t undoDepth = 0;
    };

    explicit ClosingEditor (MainComponent& main) : owner (&main) { setSize (200, 100); }

    ~ClosingEditor() override
    {
        // The main component may be gone before the editor, in which case the SafePointer is null
        // and nothing is noted.
        if (owner != nullptr && ! owner->getProject().auxTracks.empty())
            *seen = { owner->getProject().auxTracks[0].effect, MainComponentTestAccess::undoDepth (*owner) };
    }

    juce::Component::SafePointer<MainComponent> owner;
    // Shared with the test, which keeps its own copy and can read the notes after the editor has
    // been deleted.
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

//==============================================================================
TEST_F (RoutingMenus, AnAuxiliaryEffectIsChosenFromItsMenu)
{
    const auto ids = makeMixingProject();
    m().chooseAuxEffect (ids.aux);
    EXPECT_EQ (lastMenu(), fr ("1 Aucun insert * | 2 Délai (Delay) | 3 Réverbération (Reverb) | 4 Chorus (modulation)"));

    auto& aux = model().auxTracks[0];
    // Switched off directly in the model, so that the pick has something to switch on and no undo
    // entry is made for the preparation.
    aux.effectEnabled = false;
    dialogs.chooseMenuItem (3);
    // Menu ids start at 1 and effect numbers at 0, so item 3 gives effect 2.
    EXPECT_EQ (aux.effect, 2);
    EXPECT_TRUE (aux.effectEnabled) << "a chosen effect is switched on";
    EXPECT_EQ (undoDepth(), 1u);
    // With one group in the project, the return is engine track 3, after A, B and G.
    auto& list = engineTrack (3).getPluginList();
    EXPECT_NE (dynamic_cast<pedagogical::AuxReverbPlugin*> (list[1]), nullptr) << "the return was rebuilt with its reverb";

    // The effect's editor stays open for the ticked effect and closes for another one, before
    // the change and its undo entry.
    const auto windowId = "aux:" + ids.aux;
    // The editor is handed over to the modeless window and is deleted when that window closes, so
    // the test must not delete it or use the pointer after that.
    auto* editor = new ClosingEditor (m());
    // Taken before the editor is handed over, since reading it through the pointer after the
    // closing would touch a deleted object.
    const auto seenByEditor = editor->seen;
    m().showModelessEditor (windowId, "Reverb", editor, false);

    const auto text = documentText();
    m().chooseAuxEffect (ids.aux);
    EXPECT_EQ (lastMenu(), fr ("1 Aucun insert | 2 Délai (Delay) | 3 Réverbération (Reverb) * | 4 Chorus (modulation)"));
    dialogs.chooseMenuItem (3);
    expectNothingChanged (text, 1, "the ticked effect");
    EXPECT_TRUE (m().bringModelessEditorToFront (windowId));

    m().chooseAuxEffect (ids.aux);
    dialogs.chooseMenuItem (4);
    EXPECT_NE (engineTrack (3).getPluginList().findFirst<engine::ChorusPlugin>(), nullptr);
    EXPECT_FALSE (m().bringModelessEditorToFront (windowId));
    // Item 4 sets effect 3 and brings the depth to 2. An editor closed after the change would have
    // noted 3, and one closed after the undo entry a depth of 2.
    EXPECT_EQ (seenByEditor->effect, 2) << "the editor went while the reverb was still there";
    EXPECT_EQ (seenByEditor->undoDepth, 1u);
    EXPECT_EQ (undoDepth(), 2u) << "one entry for the change";
    m().undo();
    EXPECT_EQ (documentText(), text);
    EXPECT_EQ (model().auxTracks[0].effect, 2) << "the reverb is back";
    EXPECT_FALSE (m().bringModelessEditorToFront (windowId)) << "an undo opens no editor again";

    setTakeBusy (true);
    m().chooseAuxEffect (ids.aux);
    expectOneBox (fr ("Routage verrouillé"), fr ("Arrêtez l’enregistrement avant de modifier un auxiliaire."), "opening");
    dialogs.shown.clear();
    // No menu opened during the take, so the handler is called directly to show that it refuses
    // the pick by itself.
    m().handleAuxEffectMenuResult (ids.aux, 1);
    expectTakeRefusal ("modifier un auxiliaire", "pick");
    EXPECT_EQ (documentText(), text);
}

TEST_F (RoutingMenus, AnAuxiliaryStripMenuRenamesChoosesAndRemoves)
{
    const auto ids = makeMixingProject();
    model().addAuxTrack();
    // A's first send stays at the fixture's -6 dB and the second gets -3 dB, so the two can be
    // told apart once the first return is removed.
    model().setAudioTrackSendLevel (ids.a, 1, -3.0);
    m().syncEngineFromProject (false);
    const auto text = documentText();

    m().showAuxContextMenu (ids.aux, &mixer());
    // "Régler" is off because the return has no effect to adjust.
    EXPECT_EQ (lastMenu(), fr ("# AUX 1 | 1 Renommer… | 2 Choisir le traitement… | 3 Régler le traitement… (off) | --- | "
                               "4 Supprimer l’auxiliaire et ses départs"));
    EXPECT_EQ (menus().back().menuTarget, &mixer());

    dialogs.chooseMenuItem (1);
    EXPECT_EQ (dialogs.pendingPromptCount(), 1u) << "the rename dialog";
    // The handler is called directly because the rename prompt is still pending; its pick opens a
    // second menu, which becomes the last one shown.
    m().handleAuxContextMenuResult (ids.aux, 2);
    EXPECT_EQ (lastMenu(), fr ("1 Aucun insert * | 2 Délai (Delay) | 3 Réverbération (Reverb) | 4 Chorus (modulation)"));

    // Removal: the second return becomes the first and A's sends follow it.
    m().handleAuxContextMenuResult (ids.aux, 4);
    expectOneBox (fr ("Auxiliaire supprimé"), fr ("Le bus et ses départs ont été retirés. Aucun niveau de départ orphelin n’a été conservé."),
                  "removal");
    ASSERT_EQ (model().auxTracks.size(), 1u);
    // delaySendDb is the level of the first send: the -3 dB set on the second has moved down one
    // place and replaced the -6 dB.
    EXPECT_EQ (model().findAudioTrack (ids.a)->delaySendDb, -3.0);
    // There were five tracks, A, B, G and two returns, so four are left.
    EXPECT_EQ (m().getEdit()->getNumAudioTracks(), 4) << "rebuilt without the return";
    EXPECT_EQ (undoDepth(), 1u);
    m().undo();
    EXPECT_EQ (documentText(), text);

    // During a take the menu still opens, with its editing items off, and picks are refused.
    dialogs.shown.clear();
    setTakeBusy (true);
    m().showAuxContextMenu (ids.aux, &mixer());
    EXPECT_EQ (lastMenu(), fr ("# AUX 1 | 1 Renommer… (off) | 2 Choisir le traitement… (off) | 3 Régler le traitement… (off) | --- | "
                               "4 Supprimer l’auxiliaire et ses départs (off)"));
    // A disabled item cannot be picked by hand, but the handler must refuse its id as well.
    m().handleAuxContextMenuResult (ids.aux, 4);
    expectTakeRefusal ("modifier un auxiliaire", "removal during a take");
    EXPECT_EQ (documentText(), text);
}

TEST_F (RoutingMenus, AGroupStripMenuRenamesAndRemovesTheGroup)
{
    const auto ids = makeMixingProject();
    const auto text = documentText();

    m().showGroupContextMenu (ids.group, &mixer());
    EXPECT_EQ (lastMenu(), fr ("# G | 1 Renommer… | --- | 2 Supprimer le groupe et rediriger ses pistes vers MASTER"));
    dialogs.chooseMenuItem (1);
    EXPECT_EQ (dialogs.pendingPromptCount(), 1u) << "the rename dialog";

    m().showGroupContextMenu (ids.group, &mixer());
    dialogs.chooseMenuItem (2);
    expectOneBox (fr ("Groupe supprimé"),
                  fr ("Toutes les pistes qui sortaient vers ce groupe ont été redirigées explicitement vers MASTER."), "removal");
    EXPECT_TRUE (model().groupTracks.empty());
    EXPECT_EQ (model().findAudioTrack (ids.a)->output, pedagogical::masterOutputId);
    // The model's route alone would not show that the edit was rebuilt, so the engine track's
    // output is read too.
    EXPECT_EQ (engineTrack (0).getOutputKind(), engine::AudioTrack::OutputKind::master);

    m().undo();
    EXPECT_EQ (documentText(), text) << "the group and its routing come back";
    // The undo rebuilds the edit with G back at index 2, and A plays into it again.
    EXPECT_EQ (engineTrack (0).getOutputTrack(), &engineTrack (2));

    dialogs.shown.clear();
    setTakeBusy (true);
    m().showGroupContextMenu (ids.group, &mixer());
    EXPECT_EQ (lastMenu(), fr ("# G | 1 Renommer… (off) | --- | 2 Supprimer le groupe et rediriger ses pistes vers MASTER (off)"));
    m().handleGroupContextMenuResult (ids.group, 2);
    expectTakeRefusal ("supprimer un groupe", "removal during a take");
    EXPECT_EQ (documentText(), text);
}

//==============================================================================
TEST_F (RoutingMenus, ASendMenuSwitchesItsSendAsTheItemsSay)
{
    struct Case
    {
        const char* name;
        bool muted, preFader;
        int pick;
        const char* items;
        bool mutedAfter, preFaderAfter;
        // 0 where the pick asks for what is already set or the menu is dismissed.
        size_t undoEntries;
    };
    // Item 1 flips the mute and keeps the position; items 2 and 3 set the position and keep the
    // mute. So a muted post-fader send given pick 2 ends muted and pre-fader.
    const Case cases[] = {
        { "mute", false, true, 1, "1 Couper le départ | --- | 2 Pré-fader * | 3 Post-fader", true, true, 1 },
        { "unmute", true, false, 1, "1 Réactiver le départ | --- | 2 Pré-fader | 3 Post-fader *", false, false, 1 },
        { "to post-fader", false, true, 3, "1 Couper le départ | --- | 2 Pré-fader * | 3 Post-fader", false, false, 1 },
        { "to pre-fader keeping the mute", true, false, 2, "1 Réactiver le départ | --- | 2 Pré-fader | 3 Post-fader *", true, true, 1 },
        { "already pre-fader", false, true, 2, "1 Couper le départ | --- | 2 Pré-fader * | 3 Post-fader", false, true, 0 },
        { "dismissed", false, true, 0, "1 Couper le départ | --- | 2 Pré-fader * | 3 Post-fader", false, true, 0 },
    };

    for (auto& c : cases)
    {
        // A fresh project for each case, so its undo depth counts from 0 and no switch carries
        // over from the case before.
        const auto ids = makeMixingProject();
        model().setAudioTrackSendOptions (ids.a, 0, c.muted, c.preFader);
        m().syncEngineFromProject (false);

        m().showSendOptions (ids.a, 0, &mixer());
        EXPECT_EQ (lastMenu(), fr ("# DÉPART AUX 1 · -6,0 dB | ") + fr (c.items)) << c.name;
        dialogs.chooseMenuItem (c.pick);

        const auto& a = *model().findAudioTrack (ids.a);
        EXPECT_EQ (std::pair (a.delaySendMuted, a.delaySendPreFader), std::pair (c.mutedAfter, c.preFaderAfter)) << c.name;
        // The send stays at -6 dB, well above the level at which it counts as off, so the plugin's
        // mute can come only from the switch.
        EXPECT_EQ (engineTrack (0).getAuxSendPlugin (0)->isMute(), c.mutedAfter) << c.name;
        EXPECT_EQ (undoDepth(), c.undoEntries) << c.name;
    }
}

TEST_F (RoutingMenus, SendMenusOpenOnlyForASendThatExists)
{
    const auto ids = makeMixingProject();
    const auto synth = model().addInstrumentTrack ("Synth").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    externalTrack.instrument = pedagogical::externalInstrumentType;
    const auto external = externalTrack.id;
    // -59.9 dB is the edge at which a send counts as off, hence the −∞ in the menu header below.
    model().setInstrumentTrackSendLevel (synth, 0, -59.9);
    model().auxTracks[0].name = "Echo";
    m().syncEngineFromProject (false);

    // Sends count from 0, so 1 asks for the missing second return and 2 for a send that tracks do
    // not have.
    m().showSendOptions (ids.a, 1, &mixer());
    m().showSendOptions (ids.a, 2, &mixer());
    m().showSendOptions (synth, 0, &mixer());
    m().showInstrumentSendOptions (ids.a, 0, &mixer());
    m().showInstrumentSendOptions (external, 0, &mixer());
    EXPECT_TRUE (menus().empty()) << "no second return, no third send, the wrong kind of track, an external MIDI track";

    m().showInstrumentSendOptions (synth, 0, &mixer());
    // The header adds the return's name after its number. Post-fader is ticked although the test
    // sets no position, as it is where an instrument track's send starts.
    EXPECT_EQ (lastMenu(), fr ("# DÉPART AUX 1 — Echo · −∞ | 1 Couper le départ | --- | 2 Pré-fader | 3 Post-fader *"));
    dialogs.chooseMenuItem (1);
    EXPECT_TRUE (model().findInstrumentTrack (synth)->delaySendMuted);
}

TEST_F (RoutingMenus, DuringATakeASendMenuStillMutesButKeepsItsPosition)
{
    const auto ids = makeMixingProject();
    setTakeBusy (true);

    m().showSendOptions (ids.a, 0, &mixer());
    // A is pre-fader, so item 3 would move the send in the running plugin list, and this is what
    // the take forbids.
    dialogs.chooseMenuItem (3);
    expectOneBox (fr ("Position du départ verrouillée"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de basculer ce départ entre pré-fader et post-fader."),
                  "position");
    EXPECT_TRUE (model().findAudioTrack (ids.a)->delaySendPreFader);

    m().showSendOptions (ids.a, 0, &mixer());
    dialogs.chooseMenuItem (1);
    EXPECT_TRUE (model().findAudioTrack (ids.a)->delaySendMuted);
    // Still the box of the refused position: the mute raised none.
    EXPECT_EQ (boxes().size(), 1u);
}
} // namespace
} // namespace zendrel::test
