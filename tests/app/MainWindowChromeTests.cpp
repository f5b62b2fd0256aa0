/*
 * Checks what surrounds the arrangement in the main window: the layout, the menus, the routing of
 * keys and the toolbar's buttons. Most of it is driven by tables whose rows hold an input and the
 * expected result. Layout and shortcut rules are plain functions and need no window; the other
 * tests build one with makeMain, act on it as a user would and read refusals from the fixture's
 * list of shown dialogs. A take is only simulated, by setting its flags through
 * MainComponentTestAccess.
 */
#include "ShellTestSupport.h"
#include "support/UiTestSupport.h"

#include <set>

namespace zendrel::test
{
namespace
{
//==============================================================================
// Layout

struct LayoutCase
{
    // 0 is hidden, 1 compact and 2 expanded.
    int mixerMode;
    // Whether a strip of the mixer is unfolded, which makes the expanded mixer taller.
    bool unfolded;
    bool inspector;
    // From here on, the expected result.
    int arrangementHeight;
    int arrangementWidth;
};

class MainWindowLayoutAtMinimumHeight : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (MainWindowLayoutAtMinimumHeight, ArrangementKeepsWhatTheMixerAndInspectorLeave)
{
    const auto& c = GetParam();
    // Built from the two pure functions: one turns mode and unfolding into a mixer height, the
    // other shares out the window.
    const auto layout = layoutMainWindow ({ 0, 0, 1180, 650 }, c.inspector, mixerHeightFor (c.mixerMode, c.unfolded));
    EXPECT_EQ (layout.arrangement.getHeight(), c.arrangementHeight);
    EXPECT_EQ (layout.arrangement.getWidth(), c.arrangementWidth);
    EXPECT_EQ (layout.arrangement.getY(), 80);
    // Menu bar and toolbar take the top 80 pixels of 650. The remaining 570 are shared between
    // mixer and arrangement without a gap or an overlap.
    EXPECT_EQ (layout.mixer.getHeight() + layout.arrangement.getHeight(), 570);
}

// The expanded mixer is 270 high and leaves 300, or 380 with an unfolded strip and leaves 190. The
// compact one is 200 high and leaves 370, and the hidden one leaves all 570. The inspector takes a
// column of 240 from the width: 1180 - 240 = 940.
INSTANTIATE_TEST_SUITE_P (Table, MainWindowLayoutAtMinimumHeight,
                          ::testing::Values (LayoutCase { 2, false, false, 300, 1180 }, LayoutCase { 2, true, false, 190, 1180 },
                                             LayoutCase { 1, true, false, 370, 1180 }, LayoutCase { 0, true, false, 570, 1180 },
                                             LayoutCase { 2, false, true, 300, 940 }));

TEST (MainWindowLayout, ToolbarRowFromTheLeftAndTheInspectorColumn)
{
    // The toolbar row lies between y = 28 and y = 80, with controls 38 high and 7 pixels above and
    // below. The status label takes what is left, up to 8 pixels from the right edge: 770 + 402 =
    // 1172.
    const auto layout = layoutMainWindow ({ 0, 0, 1180, 760 }, true, 270);
    EXPECT_EQ (layout.menuBar, juce::Rectangle<int> (0, 0, 1180, 28));
    EXPECT_EQ (layout.playButton, juce::Rectangle<int> (8, 35, 44, 38));
    EXPECT_EQ (layout.clickButton, juce::Rectangle<int> (152, 35, 44, 38));
    EXPECT_EQ (layout.gridButton, juce::Rectangle<int> (200, 35, 110, 38));
    EXPECT_EQ (layout.countInButton, juce::Rectangle<int> (314, 35, 94, 38));
    EXPECT_EQ (layout.inspectorButton, juce::Rectangle<int> (412, 35, 86, 38));
    EXPECT_EQ (layout.clockLabel, juce::Rectangle<int> (510, 35, 100, 38));
    EXPECT_EQ (layout.tempoLabel, juce::Rectangle<int> (610, 35, 160, 38));
    EXPECT_EQ (layout.statusLabel, juce::Rectangle<int> (770, 35, 402, 38));
    // The inspector runs down the whole height beside both arrangement and mixer, 6 pixels in from
    // its column's edges: 86 + 668 = 754 in a window of 760. The mixer therefore starts at x =
    // 240, and at y = 760 - 270 = 490.
    EXPECT_EQ (layout.inspector, juce::Rectangle<int> (6, 86, 226, 668));
    EXPECT_EQ (layout.mixer, juce::Rectangle<int> (240, 490, 940, 270));
}

class MainWindowComponent : public ShellFixture
{
};

TEST_F (MainWindowComponent, UnfoldingAStripGrowsTheExpandedMixerExceptForAnExternalTrack)
{
    auto& m = makeMain();
    auto& project = MainComponentTestAccess::project (m);
    auto& external = project.addInstrumentTrack ("Ext");
    external.instrument = pedagogical::externalInstrumentType;
    // The id is copied before another track is added, so that nothing has to read through the
    // reference once the list has grown.
    const auto externalId = external.id;
    const auto audioId = project.addAudioTrack (1, "Voix").id;
    m.setSize (1180, 650);

    m.getMixerView()->expandedStripIds = { externalId };
    // The list of unfolded strips is written directly, which lays nothing out by itself, so the
    // layout is asked for by hand.
    m.resized();
    EXPECT_EQ (m.getMixerView()->getHeight(), 270);

    // The external strip stays in the list: one strip of another kind beside it is enough to make
    // the mixer grow.
    m.getMixerView()->expandedStripIds.add (audioId);
    m.resized();
    EXPECT_EQ (m.getMixerView()->getHeight(), 380);
    // 650 - 80 - 380 = 190, the same as in the layout table.
    EXPECT_EQ (m.getArrangementView()->getHeight(), 190);
}

//==============================================================================
// Menus

struct ShownItem
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
    juce::String shortcut;
};

// Flattens a menu in display order. A submenu's items take the place of the entry that opens it,
// and entries with the id 0, such as separators, are left out.
void collectItems (const juce::PopupMenu& menu, std::vector<ShownItem>& into)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, into);
        else if (item.itemID != 0)
            into.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.shortcutKeyDescription });
    }
}

// The menu is built anew at each call, so ticks and enabled states are those of the moment.
std::vector<ShownItem> menuItems (MainComponent& m, int index)
{
    std::vector<ShownItem> items;
    collectItems (m.getMenuForIndex (index, {}), items);
    return items;
}

// One expected item. The first number is the menu's place in the bar, from 0 for the project menu
// to 6 for help.
struct MenuItemCase
{
    int menu;
    int id;
    const char* french;
    const char* english;
    const char* shortcut;
};

// Every item, in menu order, with its texts and shortcut label (as JUCE describes it in English;
// in French the key words are French).
const std::vector<MenuItemCase> menuTable {
    { 0, 3, "Nouveau projet", "New project", "ctrl + N" },
    { 0, 1, "Importer audio…", "Import audio…", "" },
    { 0, 2, "Importer un fichier MIDI…", "Import MIDI file…", "" },
    { 0, 4, "Ouvrir un projet Zendrel…", "Open Zendrel project…", "ctrl + O" },
    { 0, 5, "Enregistrer le projet", "Save project", "ctrl + S" },
    { 0, 6, "Enregistrer sous…", "Save as…", "ctrl + shift + S" },
    { 0, 7, "Exporter le projet MIDI…", "Export MIDI project…", "" },
    { 0, 8, "Exporter le mixage…", "Export mix…", "" },
    { 0, 9, "Réglages de session…", "Session settings…", "" },
    { 0, 10, "Périphériques audio et MIDI…", "Audio and MIDI devices…", "" },
    { 0, 11, "Français", "French", "" },
    { 0, 12, "English", "English", "" },
    { 1, 13, "Annuler", "Undo", "ctrl + Z" },
    { 1, 14, "Rétablir", "Redo", "ctrl + shift + Z" },
    { 1, 15, "Couper le clip", "Cut clip", "ctrl + X" },
    { 1, 16, "Copier le clip", "Copy clip", "ctrl + C" },
    { 1, 17, "Coller le clip à la tête de lecture", "Paste clip at playhead", "ctrl + V" },
    { 2, 24, "Nouvelle piste audio mono", "New mono audio track", "ctrl + shift + A" },
    { 2, 25, "Nouvelle piste audio stéréo", "New stereo audio track", "ctrl + alt + A" },
    { 2, 26, "Nouvelle piste instrument", "New instrument track", "ctrl + shift + I" },
    { 2, 27, "Nouvelle piste MIDI externe…", "New external MIDI track…", "ctrl + shift + M" },
    { 2, 28, "Nouvelle piste auxiliaire", "New auxiliary track", "ctrl + shift + U" },
    { 2, 29, "Nouveau groupe", "New group", "ctrl + shift + G" },
    { 3, 18, "Scinder", "Split", "S" },
    { 3, 20, "Dupliquer", "Duplicate", "ctrl + D" },
    { 3, 21, "Répéter", "Repeat", "R" },
    { 3, 22, "Réactiver le clip", "Enable clip", "0" },
    { 3, 23, "Supprimer", "Delete", "backspace" },
    { 3, 19, "Activer / désactiver le crossfade", "Turn crossfade on / off", "" },
    { 4, 30, "Ajouter un repère à la tête de lecture", "Add marker at playhead", "" },
    { 5, 32, "Inspecteur", "Inspector", "I" },
    { 5, 33, "Placer la tête au clic dans les pistes", "Move the playhead on click in the tracks", "" },
    { 5, 34, "Masqué", "Hidden", "" },
    { 5, 35, "Compact", "Compact", "" },
    { 5, 36, "Développé", "Expanded", "" },
    { 6, 31, "Afficher le trajet du signal…", "Show signal path…", "" },
    { 6, 38, "Expliquer la sélection…", "Explain selection…", "" },
    { 6, 37, "Glossaire MAO…", "DAW glossary…", "" },
    { 6, 39, "À propos de Zendrel…", "About Zendrel…", "" },
};

// The items whose command exists; every other item is shown disabled until its command arrives.
const std::set<int> wiredItems { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39 };

class MainMenus : public ShellFixture
{
protected:
    static juce::String frenchShortcut (const char* english)
    {
        // The replacements respect case, so the capital letter of the key itself is left alone:
        // "ctrl + shift + A" becomes "Ctrl + Maj + A".
        return juce::String (english).replace ("ctrl", "Ctrl").replace ("shift", "Maj").replace ("alt", "Alt").replace ("backspace", utf8Text ("Retour arrière"));
    }

    // Builds the component and compares all seven menus with the table. The interface language has
    // to be active before the call, and the flag only chooses which column is expected.
    void checkTexts (bool english)
    {
        auto& m = makeMain();
        const juce::StringArray names = m.getMenuBarNames();
        juce::StringArray expectedNames;
        for (auto* name : english ? std::vector<const char*> { "Project", "Edit", "Track", "Clip", "Markers", "View", "Help" }
                                  : std::vector<const char*> { "Projet", "Édition", "Piste", "Clip", "Repères", "Affichage", "Aide" })
            expectedNames.add (utf8Text (name));
        EXPECT_EQ (names, expectedNames);
        for (int menu = 0; menu < 7; ++menu)
        {
            const auto items = menuItems (m, menu);
            std::vector<const MenuItemCase*> expected;
            for (auto& c : menuTable)
                if (c.menu == menu)
                    expected.push_back (&c);
            // An ASSERT, because the loop below uses one index for both lists. It also catches an
            // item that is missing from the table.
            ASSERT_EQ (items.size(), expected.size()) << "menu " << menu;
            for (size_t i = 0; i < items.size(); ++i)
            {
                // Compared place by place, so a change of order fails too.
                EXPECT_EQ (items[i].id, expected[i]->id);
                EXPECT_EQ (items[i].text, utf8Text (english ? expected[i]->english : expected[i]->french)) << "item " << items[i].id;
                EXPECT_EQ (items[i].shortcut, english ? juce::String (expected[i]->shortcut) : frenchShortcut (expected[i]->shortcut))
                    << "item " << items[i].id;
                // Holds for a freshly started component, with nothing selected in it.
                EXPECT_EQ (items[i].enabled, wiredItems.count (items[i].id) == 1) << "item " << items[i].id;
            }
        }
    }
};

TEST_F (MainMenus, FrenchTextsShortcutsAndEnabledItems)
{
    checkTexts (false);
}

TEST_F (MainMenus, EnglishTextsShortcutsAndEnabledItems)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    checkTexts (true);
}

TEST_F (MainMenus, ViewItemsTickAndActAlsoDuringATake)
{
    auto& m = makeMain();
    // The view items change only the display, so a take in progress must not hold them back.
    MainComponentTestAccess::setTakeInProgress (m, true);

    // True only for an item that is found, ticked and enabled, so a tick on a greyed item does not
    // count.
    auto ticked = [&m] (int id) {
        for (auto& item : menuItems (m, 5))
            if (item.id == id)
                return item.ticked && item.enabled;
        return false;
    };
    // The defaults: a click in the tracks moves the playhead, the mixer is expanded and the
    // inspector is hidden.
    EXPECT_TRUE (ticked (33));
    EXPECT_TRUE (ticked (36));
    EXPECT_FALSE (ticked (32));

    m.menuItemSelected (32, 5);
    m.menuItemSelected (33, 5);
    m.menuItemSelected (35, 5);
    EXPECT_TRUE (m.isInspectorShown());
    EXPECT_TRUE (MainComponentTestAccess::inspector (m).isVisible());
    EXPECT_FALSE (m.getArrangementView()->seekOnTrackClick);
    EXPECT_EQ (m.getMixerMode(), 1);
    // Mode and view have to agree: choosing the compact item must also reach the mixer view.
    EXPECT_TRUE (m.getMixerView()->compact);
    EXPECT_TRUE (ticked (32));
    EXPECT_TRUE (ticked (35));
    // A refused command would have left a box here.
    EXPECT_TRUE (dialogs.shown.empty());

    m.menuItemSelected (34, 5);
    EXPECT_FALSE (m.getMixerView()->isVisible());
}

TEST_F (MainMenus, GuardedItemsAreRefusedDuringATakeWithTheCommandWording)
{
    auto& m = makeMain();
    // The recording itself is over, but its clip has yet to be made: this phase must refuse
    // guarded commands just as the recording does.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 3);
    // Item 5 saves the project.
    m.menuItemSelected (5, 0);
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Action indisponible pendant la prise");
    EXPECT_EQ (dialogs.shown[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de utiliser cette commande."));

    for (int unguarded : { 11, 12, 16, 31, 37, 38 })
        m.menuItemSelected (unguarded, 0);
    // Starts at 1 to pass over the refusal already checked. Other boxes are allowed, so only the
    // titles are looked at.
    for (size_t i = 1; i < dialogs.shown.size(); ++i)
        EXPECT_NE (dialogs.shown[i].title, "Action indisponible pendant la prise");
}

// The first argument is the clip's present state, so true offers to disable it. The second is the
// number of clips, and any count above one takes the plural wording.
TEST_F (MainMenus, ClipEnableItemFollowsTheSelection)
{
    EXPECT_EQ (clipEnableMenuText (true, 1), utf8Text ("Désactiver le clip"));
    EXPECT_EQ (clipEnableMenuText (true, 3), utf8Text ("Désactiver les clips sélectionnés"));
    EXPECT_EQ (clipEnableMenuText (false, 1), utf8Text ("Réactiver le clip"));
    EXPECT_EQ (clipEnableMenuText (false, 2), utf8Text ("Réactiver les clips sélectionnés"));
}

//==============================================================================
// Keys

enum class Effect
{
    // No visible effect. It goes with keys left to others and also with keys swallowed without a
    // word.
    none,
    inspectorToggled,
    busyRefusal,
    learnCancelled,
    commandBox // the command ran and answered with a box of its own
};

// One key press: the state of the window before it, what keyPressed must return and what must
// follow.
struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool busy;
    bool learning;
    // The expected return value: true keeps the key from going any further.
    bool consumed;
    Effect effect;
    // Used by the commandBox rows only; it stays null in the others.
    const char* commandBoxTitle = nullptr;
};

const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto shift = juce::ModifierKeys::shiftModifier;
const auto alt = juce::ModifierKeys::altModifier;

// A key as the keyboard delivers it: the code is in lower case while the text character keeps its
// case. typed ('I', shift) gives the code 'i', the shift modifier and the text 'I'.
juce::KeyPress typed (char c, int mods = 0)
{
    return juce::KeyPress (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c), juce::ModifierKeys (mods), (juce::juce_wchar) c);
}

class KeyRouting : public ShellFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (KeyRouting, MainWindowSeesEveryKeyFirst)
{
    const auto& c = GetParam();
    auto& m = makeMain();
    MainComponentTestAccess::setTakeInProgress (m, c.busy);
    // Any pending target will do; what matters is that learning is under way when the key arrives.
    if (c.learning)
        MainComponentTestAccess::setPendingMidiLearnTarget (m, "groove-volume-0");

    // As the arrangement view's key listener: what is consumed never reaches the view.
    EXPECT_EQ (m.keyPressed (c.key, m.getArrangementView()), c.consumed);

    // The inspector is hidden at the start, so being shown means that it was toggled.
    EXPECT_EQ (m.isInspectorShown(), c.effect == Effect::inspectorToggled);
    if (c.effect == Effect::busyRefusal || c.effect == Effect::learnCancelled)
    {
        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].title, c.effect == Effect::busyRefusal ? "Action indisponible pendant la prise" : "Apprentissage MIDI");
        EXPECT_EQ (dialogs.shown[0].message,
                   c.effect == Effect::busyRefusal
                       ? utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier la structure, ouvrir ou sauvegarder le projet.")
                       : utf8Text ("Apprentissage annulé."));
    }
    else if (c.effect == Effect::commandBox)
    {
        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].title, utf8Text (c.commandBoxTitle));
    }
    else
    {
        EXPECT_TRUE (dialogs.shown.empty());
    }
    // A pending target goes away only through the cancellation, and without learning there must be
    // none, before or after.
    EXPECT_EQ (MainComponentTestAccess::pendingMidiLearnTarget (m).isEmpty(), c.learning ? c.effect == Effect::learnCancelled : true);
}

// Three groups of rows. Some keys are left alone, such as Escape without learning or Ctrl+I. Some
// are swallowed without effect, such as Shift+S, so that the arrangement never sees them. During a
// take, keys that change the structure are refused, while copying or the 0 key still run and
// answer with a box of their own.
INSTANTIATE_TEST_SUITE_P (
    Table, KeyRouting,
    ::testing::Values (
        KeyCase { "EscapeCancelsLearning", juce::KeyPress (juce::KeyPress::escapeKey), false, true, true, Effect::learnCancelled },
        KeyCase { "EscapeWithoutLearningIsLeft", juce::KeyPress (juce::KeyPress::escapeKey), false, false, false, Effect::none },
        KeyCase { "ITogglesTheInspector", typed ('i'), false, false, true, Effect::inspectorToggled },
        KeyCase { "ShiftIToo", typed ('I', shift), false, false, true, Effect::inspectorToggled },
        KeyCase { "IDuringATake", typed ('i'), true, false, true, Effect::inspectorToggled },
        KeyCase { "CtrlIIsLeft", juce::KeyPress ('i', juce::ModifierKeys (ctrl), 0), false, false, false, Effect::none },
        KeyCase { "ShiftSNeverReachesTheArrangement", typed ('S', shift), false, false, true, Effect::none },
        KeyCase { "AltRNeverReachesTheArrangement", typed ('r', alt), false, false, true, Effect::none },
        KeyCase { "CtrlSDuringATake", juce::KeyPress ('s', juce::ModifierKeys (ctrl), 0), true, false, true, Effect::busyRefusal },
        KeyCase { "ShiftRDuringATake", typed ('R', shift), true, false, true, Effect::busyRefusal },
        KeyCase { "TrackChordDuringATake", juce::KeyPress ('a', juce::ModifierKeys (ctrl | shift), 0), true, false, true, Effect::busyRefusal },
        KeyCase { "DeleteDuringATake", juce::KeyPress (juce::KeyPress::deleteKey), true, false, true, Effect::busyRefusal },
        KeyCase { "CtrlCDuringATakeIsNotStructural", juce::KeyPress ('c', juce::ModifierKeys (ctrl), 0), true, false, true, Effect::commandBox,
                  "Aucun clip à copier" },
        KeyCase { "ZeroDuringATakeIsNotStructural", typed ('0'), true, false, true, Effect::commandBox, "Clips verrouillés pendant la prise" },
        KeyCase { "LetterQIsLeft", typed ('q'), false, false, false, Effect::none }),
    [] (const ::testing::TestParamInfo<KeyCase>& info) { return std::string (info.param.name); });

TEST_F (MainWindowComponent, CtrlXCAndVInATextFieldAreLeftToTheField)
{
    auto& m = makeMain();
    // The take makes a handled Ctrl+X visible: it would be refused with a box, so the empty list
    // below shows that the key was not touched.
    MainComponentTestAccess::setTakeInProgress (m, true);
    // The inspector plays the text field that the key comes from.
    auto& field = MainComponentTestAccess::inspector (m);

    EXPECT_FALSE (m.keyPressed (juce::KeyPress ('x', juce::ModifierKeys (ctrl), 0), &field));
    EXPECT_TRUE (dialogs.shown.empty());

    // The same key from the arrangement is a clip command, so it is consumed and refused.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('x', juce::ModifierKeys (ctrl), 0), m.getArrangementView()));
    EXPECT_EQ (dialogs.shown.size(), 1u);
}

struct ShortcutCase
{
    const char* name;
    juce::KeyPress key;
    // 0 when the key creates no track. Otherwise it follows the order of the track menu: 1 for
    // mono audio, 2 for stereo, 5 for an auxiliary track and 6 for a group.
    int trackChord;
    // Whether an editor window must hand the key back to the main window instead of keeping it.
    bool mainWindowShortcut;
};

class Shortcuts : public ::testing::TestWithParam<ShortcutCase>
{
};

TEST_P (Shortcuts, TrackChordsAndKeysHandedBackByEditorWindows)
{
    EXPECT_EQ (getTrackCreationShortcut (GetParam().key), GetParam().trackChord);
    EXPECT_EQ (isMainWindowShortcut (GetParam().key), GetParam().mainWindowShortcut);
}

// Modifiers have to match exactly: Ctrl+Shift+Alt+A contains both audio chords and is neither. A
// mouse button held down is ignored, although JUCE keeps it among the same flags. The case of the
// key code does not matter either, as 'A' and 'a' both count.
INSTANTIATE_TEST_SUITE_P (
    Table, Shortcuts,
    ::testing::Values (
        ShortcutCase { "CtrlShiftA", juce::KeyPress ('A', juce::ModifierKeys (ctrl | shift), 0), 1, true },
        ShortcutCase { "CtrlAltA", juce::KeyPress ('a', juce::ModifierKeys (ctrl | alt), 0), 2, true },
        ShortcutCase { "CtrlShiftG", juce::KeyPress ('g', juce::ModifierKeys (ctrl | shift), 0), 6, true },
        ShortcutCase { "CtrlShiftAltAIsNoChord", juce::KeyPress ('a', juce::ModifierKeys (ctrl | shift | alt), 0), 0, false },
        ShortcutCase { "ChordWithAMouseButtonHeld",
                       juce::KeyPress ('u', juce::ModifierKeys (ctrl | shift | juce::ModifierKeys::leftButtonModifier), 0), 5, true },
        ShortcutCase { "CtrlZ", juce::KeyPress ('z', juce::ModifierKeys (ctrl), 0), 0, true },
        ShortcutCase { "CtrlBackspace", juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys (ctrl), 0), 0, false },
        ShortcutCase { "ShiftBackspace", juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys (shift), 0), 0, true },
        ShortcutCase { "ShiftS", juce::KeyPress ('s', juce::ModifierKeys (shift), 'S'), 0, false },
        ShortcutCase { "AltZero", juce::KeyPress ('0', juce::ModifierKeys (alt), '0'), 0, false },
        ShortcutCase { "ShiftKeypadZero", juce::KeyPress (juce::KeyPress::numberPad0, juce::ModifierKeys (shift), 0), 0, true },
        ShortcutCase { "Space", juce::KeyPress (juce::KeyPress::spaceKey), 0, false }),
    [] (const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (MainWindowComponent, EveryToolbarControlExplainsItself)
{
    auto& m = makeMain();
    // The views answer for their own controls.
    for (auto* child : m.getChildren())
    {
        if (child == m.getArrangementView() || child == m.getMixerView())
            continue;
        // Gathers the names of the controls without a tooltip, so that a failure lists them all at
        // once.
        const auto missing = controlsWithoutTooltip (*child);
        EXPECT_TRUE (missing.empty()) << juce::StringArray (missing.data(), (int) missing.size()).joinIntoString (", ");
    }
    EXPECT_EQ (MainComponentTestAccess::inspectorButton (m).getTooltip(),
               utf8Text ("Inspecteur — explique la piste, le clip ou la plage sélectionnée (I)"));
}

// The metronome, play and record, the snap, a count-in and the open panel show on their buttons'
// faces, not only in their icons or texts (the icons of the on state are dark: on the off face
// they would look disabled).
TEST_F (MainWindowComponent, ToolbarButtonsShowTheirOnState)
{
    auto& m = makeMain();
    // The buttons need real bounds, as their faces are read from snapshots below.
    m.setSize (1180, 760);
    auto& project = MainComponentTestAccess::project (m);

    struct Case
    {
        const char* name;
        juce::Button& button;
        // Brings the control to the given state by the means proper to it.
        std::function<void (bool)> set;
        juce::Colour onFace;
    };
    const juce::Colour offFace { 0xff303841 };
    auto setDirectly = [&m] (int index) {
        // For play and record the toggle is set on the button itself, since no transport runs
        // here. Without a notification no command is set off. The index is captured by value
        // because the inner lambda outlives this call.
        return [&m, index] (bool on) { MainComponentTestAccess::toolbarButton (m, index).setToggleState (on, juce::dontSendNotification); };
    };
    // Metronome, snap and count-in are changed in the project and then carried to the buttons by
    // updateTransportButtons, so these rows also check that link. The inspector is toggled only
    // when its state differs, as a second toggle would undo the first.
    const Case cases[] = {
        { "metronome", MainComponentTestAccess::toolbarButton (m, 3),
          [&] (bool on) { project.metronomeEnabled = on; m.updateTransportButtons(); }, juce::Colour (0xff63b3a4) },
        { "play", MainComponentTestAccess::toolbarButton (m, 0), setDirectly (0), juce::Colour (0xff63b3a4) },
        { "record", MainComponentTestAccess::toolbarButton (m, 2), setDirectly (2), juce::Colour (0xffb8414b) },
        { "snap", MainComponentTestAccess::toolbarButton (m, 4),
          [&] (bool on) { project.snapEnabled = on; m.updateTransportButtons(); }, juce::Colour (0xff63b3a4) },
        { "count-in", MainComponentTestAccess::toolbarButton (m, 5),
          [&] (bool on) { project.countInBars = on ? 2 : 0; m.updateTransportButtons(); }, juce::Colour (0xff7189c7) },
        { "inspector", MainComponentTestAccess::inspectorButton (m),
          [&] (bool on) { if (MainComponentTestAccess::inspectorButton (m).getToggleState() != on) m.toggleInspector(); },
          juce::Colour (0xff63b3a4) },
    };

    // The face beside the text; the look-and-feel tints it slightly, so the nearer colour counts.
    auto faceIsNearer = [] (juce::Button& button, juce::Colour expected, juce::Colour other) {
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        // Six pixels from the left edge at mid-height, clear of the text and the icon.
        const auto pixel = image.getPixelAt (6, image.getHeight() / 2);
        auto distance = [&pixel] (juce::Colour c) {
            // The sum of the differences over the three channels. Between the off face and the
            // green one it is 51 + 123 + 99 = 273, and for the red of the record button, the
            // closest, still 136 + 9 + 10 = 155. A slight tint cannot tip the balance.
            return std::abs (pixel.getRed() - c.getRed()) + std::abs (pixel.getGreen() - c.getGreen()) + std::abs (pixel.getBlue() - c.getBlue());
        };
        return distance (expected) < distance (other);
    };

    for (auto& c : cases)
    {
        // Adds the control's name to the message of a failure inside the loop.
        SCOPED_TRACE (c.name);
        // Off comes first, so that the on state has to be reached by a real change.
        c.set (false);
        EXPECT_FALSE (c.button.getToggleState());
        EXPECT_TRUE (faceIsNearer (c.button, offFace, c.onFace));
        c.set (true);
        EXPECT_TRUE (c.button.getToggleState());
        EXPECT_TRUE (faceIsNearer (c.button, c.onFace, offFace));
    }
}

TEST_F (MainWindowComponent, InspectorButtonShowsThePanelAtTheLeft)
{
    auto& m = makeMain();
    m.setSize (1180, 760);
    MainComponentTestAccess::inspectorButton (m).triggerClick();
    // triggerClick only posts the click; it is carried out once the message loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (MainComponentTestAccess::inspectorButton (m).getToggleState());
    // The same rectangle as in the layout test, which uses the same window size.
    EXPECT_EQ (MainComponentTestAccess::inspector (m).getBounds(), juce::Rectangle<int> (6, 86, 226, 668));
    EXPECT_EQ (m.getArrangementView()->getX(), 240);
}
} // namespace
} // namespace zendrel::test
