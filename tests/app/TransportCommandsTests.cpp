// Play, pause, stop, loop, the metronome, snap and count-in as the main component runs them:
// their refusals with their texts, what they leave in the model, the edit and the undo stack,
// and the toolbar, Space and menu routes that reach them.

#include "LiveShellSupport.h"

namespace zendrel::test
{
namespace
{
// Runs the main component's own commands and reads each outcome in several places at once: the
// message boxes, the project model, the engine's edit, the toolbar buttons and the undo depth. A
// test first calls makeLiveMain(), because the helpers below reach through the main component it
// sets up. Boxes pile up over a test, so a test counts them at its end or clears them between
// cases. Where a test writes to the model directly, it calls syncEngineFromProject() to carry the
// change to the edit.
class TransportCommands : public LiveShellFixture
{
protected:
    // Asks for the edit again at each call, so the tests hold no reference to a transport whose
    // edit a sync may have replaced.
    engine::TransportControl& transport() { return main->getEdit()->getTransport(); }
    void startTake() { MainComponentTestAccess::setTakeInProgress (*main, true); }
};

TEST_F (TransportCommands, PlayNeedsATrackOrTheMetronomeAndPauseKeepsThePosition)
{
    // The project starts with no track and the metronome off, so the first play has nothing to
    // sound and is refused.
    auto& m = makeLiveMain();

    m.togglePlayPause();
    EXPECT_FALSE (transport().isPlaying());
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Aucun média");
    EXPECT_EQ (boxes()[0].message, "Importez d'abord un fichier WAV mono ou stéréo.");

    // The metronome alone is something to hear.
    m.toggleMetronome();
    m.togglePlayPause();
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_TRUE (MainComponentTestAccess::toolbarButton (m, 0).getToggleState());

    transport().setPosition (2.0);
    m.togglePlayPause();
    EXPECT_FALSE (transport().isPlaying());
    // The tolerance leaves room for the little that playback may advance between setting 2.0 and
    // pausing. After a stop the position is compared exactly, since stopping goes back to 0.
    EXPECT_NEAR (transport().getPosition(), 2.0, 0.05);
    EXPECT_FALSE (MainComponentTestAccess::toolbarButton (m, 0).getToggleState());

    // Play is started again so that stop acts on a running transport. Pause kept the position near
    // 2.0; stop must bring it back to 0.
    m.togglePlayPause();
    m.stopTransport();
    EXPECT_FALSE (transport().isPlaying());
    EXPECT_EQ (transport().getPosition(), 0.0);
    EXPECT_EQ (boxes().size(), 1u);
}

TEST_F (TransportCommands, DuringATakeTheTransportRefusesOrIgnoresAndTheMetronomeStillSwitches)
{
    auto& m = makeLiveMain();
    // With a track in the project and a one-second selection, play and loop would both be allowed.
    // What holds them back below can then only be the take.
    model().addAudioTrack (1, "Piste");
    m.syncEngineFromProject (false);
    m.getArrangementView()->rangeStartSeconds = 1.0;
    m.getArrangementView()->rangeEndSeconds = 2.0;
    startTake();

    m.togglePlayPause();
    m.toggleLoop();
    m.chooseCountIn();
    // Item 12 stands for two bars. The menu's result has a guard apart from the one that opens the
    // menu, because a take can begin while the menu is open; hence two different messages under
    // the same title.
    m.handleCountInMenuResult (12);
    m.toggleMetronome();

    EXPECT_FALSE (transport().isPlaying());
    EXPECT_FALSE (transport().isLooping()) << "a loop request during a take is ignored without a word";
    EXPECT_EQ (model().countInBars, 0);
    EXPECT_TRUE (model().metronomeEnabled);
    EXPECT_TRUE (m.getEdit()->clickTrackEnabled.load());

    const auto shown = boxes();
    // Five requests give three boxes: play, opening the count-in menu and its late result. The
    // loop request stays silent, and the metronome is accepted.
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_EQ (shown[0].title, utf8Text ("Lecture différée"));
    EXPECT_EQ (shown[0].message, "Attendez que la prise apparaisse comme clip avant de relancer la lecture.");
    EXPECT_EQ (shown[1].title, utf8Text ("Décompte verrouillé"));
    EXPECT_EQ (shown[1].message, utf8Text ("Le décompte prépare la prochaine prise et ne peut pas être modifié pendant l’enregistrement."));
    EXPECT_EQ (shown[2].title, utf8Text ("Décompte verrouillé"));
    EXPECT_EQ (shown[2].message, utf8Text ("La prise a commencé : le nouveau décompte n’a pas été appliqué."));

    EXPECT_FALSE (MainComponentTestAccess::toolbarButton (m, 5).isEnabled()) << "count-in button while busy";
    EXPECT_FALSE (m.getArrangementView()->editingEnabled);
}

TEST_F (TransportCommands, LoopingNeedsATimeSelectionOfATenMillisecondsOrMore)
{
    auto& m = makeLiveMain();
    auto& view = *m.getArrangementView();

    struct Case { double start, end; bool loops; };
    // The second case is 9 ms long, just under the limit. The third is a selection dragged
    // backwards, from 3 s to 1 s, which has to give the loop 1 to 3.
    for (auto c : { Case { 0.0, 0.0, false }, Case { 1.0, 1.009, false }, Case { 3.0, 1.0, true } })
    {
        view.rangeStartSeconds = c.start;
        view.rangeEndSeconds = c.end;
        dialogs.shown.clear();
        m.toggleLoop();
        EXPECT_EQ (transport().isLooping(), c.loops) << c.start << " " << c.end;
        if (c.loops)
        {
            EXPECT_EQ (transport().getLoopRange().start, 1.0);
            EXPECT_EQ (transport().getLoopRange().end, 3.0);
            EXPECT_TRUE (MainComponentTestAccess::toolbarButton (m, 0).getButtonText().endsWith (utf8Text (" ↻")));
            // With the same selection still in place, a second call switches the loop off instead
            // of setting it again.
            m.toggleLoop();
            EXPECT_FALSE (transport().isLooping());
        }
        else
        {
            ASSERT_EQ (boxes().size(), 1u);
            EXPECT_EQ (boxes()[0].title, utf8Text ("Boucle non définie"));
            EXPECT_EQ (boxes()[0].message, utf8Text ("Créez une sélection temporelle dans la règle avant d’activer la boucle."));
        }
    }
}

TEST_F (TransportCommands, SnapAndCountInChoicesMakeOneUndoEntryOnlyWhenTheyChangeSomething)
{
    auto& m = makeLiveMain();
    auto& grid = MainComponentTestAccess::toolbarButton (m, 4);
    auto& countIn = MainComponentTestAccess::toolbarButton (m, 5);
    EXPECT_EQ (grid.getButtonText(), utf8Text ("Snap ON · 1/4"));
    auto* const editBefore = m.getEdit();

    // The steps run one after the other on the same model, so each row starts from what the row
    // before left, and undoDepth is the running total. Item 202 chosen twice, for example, goes
    // from 0 to 1 and then stays at 1.
    struct Step { int item; bool countInMenu; size_t undoDepth; const char* gridText; };
    const Step steps[] = {
        { 4, false, 0, "Snap ON · 1/4" },       // the division in force
        { 202, false, 1, "Snap ON · 500 ms" },
        { 202, false, 1, "Snap ON · 500 ms" },  // twice: one entry
        { 4, false, 2, "Snap ON · 1/4" },       // the division again, now that the grid is on
        { 100, false, 3, "Snap OFF · 1/4" },
        { 1, false, 4, "Snap OFF · 1 mesure" },
        { 204, false, 5, "Snap OFF · 5 s" },
        { 10, true, 5, "Snap OFF · 5 s" },      // no count-in already
        { 12, true, 6, "Snap OFF · 5 s" },
        { 13, true, 6, "Snap OFF · 5 s" },      // not an item of the menu
    };
    for (auto& s : steps)
    {
        if (s.countInMenu)
            m.handleCountInMenuResult (s.item);
        else
            m.handleSnapMenuResult (s.item);
        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), s.undoDepth) << s.item;
        EXPECT_EQ (grid.getButtonText(), utf8Text (s.gridText)) << s.item;
    }

    EXPECT_EQ (model().countInBars, 2);
    EXPECT_EQ (m.getEdit()->getCountInMode(), 2);
    EXPECT_EQ (countIn.getButtonText(), utf8Text ("Décompte 2"));
    // The address taken before the first step still matches, so none of the ten choices replaced
    // the edit.
    EXPECT_EQ (m.getEdit(), editBefore) << "settings are applied without a rebuild";
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_TRUE (boxes().empty());

    // Undo brings the magnetism back, and a rebuild keeps the count-in in the new edit.
    for (int i = 0; i < 4; ++i)
        m.undo();
    // Of the six entries, four undos take back the two-bar count-in, the 5 s grid, the one-bar
    // division and the switch to off. What remains is the state at depth 2: snap on at 1/4, with
    // no count-in.
    EXPECT_TRUE (model().snapEnabled);
    EXPECT_EQ (model().countInBars, 0);
    // Written straight to the model, past the menu handler, so the value can reach the edit only
    // through the sync that follows.
    model().countInBars = 1;
    m.syncEngineFromProject (false);
    EXPECT_EQ (m.getEdit()->getCountInMode(), 1);
}

TEST_F (TransportCommands, ToolbarSpaceAndMenuReachTheCommands)
{
    auto& m = makeLiveMain();
    MainComponentTestAccess::toolbarButton (m, 3).onClick(); // "Clic"
    EXPECT_TRUE (model().metronomeEnabled);
    EXPECT_TRUE (MainComponentTestAccess::toolbarButton (m, 3).getToggleState());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 1u);

    EXPECT_TRUE (m.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (transport().isPlaying());
    MainComponentTestAccess::toolbarButton (m, 0).onClick();
    EXPECT_FALSE (transport().isPlaying());
    MainComponentTestAccess::toolbarButton (m, 1).onClick();
    EXPECT_EQ (transport().getPosition(), 0.0);

    // Undo and redo, by menu and by key, enabled as their stacks are.
    auto itemEnabled = [&m] (int menu, int id) {
        // The menu is built afresh at each call, because an item's enabled state is fixed when the
        // menu is made. An id that is not found reads as disabled.
        const auto items = m.getMenuForIndex (menu, {});
        for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled;
        return false;
    };
    EXPECT_TRUE (itemEnabled (1, 13));
    EXPECT_FALSE (itemEnabled (1, 14));
    m.menuItemSelected (13, 1);
    EXPECT_FALSE (model().metronomeEnabled);
    // One undo empties the stack although play, pause and stop came after the metronome: transport
    // moves leave no undo entry.
    EXPECT_FALSE (itemEnabled (1, 13));
    EXPECT_TRUE (itemEnabled (1, 14));
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (model().metronomeEnabled);
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (model().metronomeEnabled);

    // During a take the menu's own guard speaks, and the key's.
    m.menuItemSelected (14, 1);
    // The redo puts an entry back on the undo stack, so that the undo item found disabled below is
    // disabled by the take and not by an empty stack.
    EXPECT_TRUE (model().metronomeEnabled);
    startTake();
    EXPECT_FALSE (itemEnabled (1, 13));
    // Calling the handler directly passes by the disabled item, which shows that the command
    // refuses by itself: the metronome stays on and a box says why.
    m.menuItemSelected (13, 1);
    EXPECT_TRUE (model().metronomeEnabled);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de utiliser cette commande."));
}
} // namespace
} // namespace zendrel::test
