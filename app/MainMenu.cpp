/*
 * Builds the menu bar's contents from one table of commands and runs the command behind a chosen
 * item. getMenuCommands makes that table anew on each call from the live project, selection,
 * clipboard and language, so nothing is cached between calls. getMenuForIndex uses it to lay out
 * one top-level menu; menuItemSelected asks for a fresh one to find the closure to run. The item
 * id is the link between the table, the menu layouts and the two id tests, so a new command needs
 * its id in each place that concerns it.
 */
#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "views/DrawingPrimitives.h"

namespace zendrel
{
namespace
{
    // shift and alt are positional, so Alt without Shift has to spell out both: ctrl ('a', false,
    // true) is Ctrl+Alt+A, while ctrl ('s', true) is Ctrl+Shift+S.
    juce::KeyPress ctrl (char letter, bool shift = false, bool alt = false)
    {
        int mods = juce::ModifierKeys::ctrlModifier;
        if (shift)
            mods |= juce::ModifierKeys::shiftModifier;
        if (alt)
            mods |= juce::ModifierKeys::altModifier;
        // With a text character of 0 the key code and modifiers decide a match: JUCE compares
        // characters only when both key presses carry one.
        return juce::KeyPress (letter, juce::ModifierKeys (mods), 0);
    }

    // Items whose command is refused during a take before it runs. The device settings (10) refuse
    // with their own wording.
    bool isGuardedMenuItem (int id)
    {
        // Besides 10, this lets through the languages (11, 12), copying a clip (16) and the
        // display and help items (31 to 39), the same ones whose enabled flag ignores notBusy in
        // the table. The open end at 40 guards new ids by default: one that has to work during a
        // take needs an exception here.
        return (id >= 1 && id <= 9) || id == 13 || id == 14 || id == 15 || (id >= 17 && id <= 30) || id >= 40;
    }

    // Items that act on a focused text field first.
    bool isTextEditingMenuItem (int id)
    {
        // 15 is cut, 16 copy and 17 paste. menuItemSelected treats whatever is neither 15 nor 16
        // as a paste, so widening this range means adding a branch there.
        return id >= 15 && id <= 17;
    }

} // namespace

// One enabled clip is enough for the disabling text: three clips selected with one enabled gives
// "Désactiver les clips sélectionnés", and "Réactiver" appears once none is enabled. A count of 0
// or 1 gives the singular. getMenuCommands passes the French result on for translation.
juce::String clipEnableMenuText (bool selectionHasEnabledClip, int selectedClipCount)
{
    const bool several = selectedClipCount > 1;
    if (selectionHasEnabledClip)
        return juce::String::fromUTF8 (several ? "Désactiver les clips sélectionnés" : "Désactiver le clip");
    return juce::String::fromUTF8 (several ? "Réactiver les clips sélectionnés" : "Réactiver le clip");
}

//==============================================================================
bool MainComponent::isClipSelected() const
{
    // The clip items are greyed from this single id, while the wording of item 22 comes from the
    // selectedClipIds list. The two have to agree for that item to make sense.
    return arrangementView != nullptr && arrangementView->selectedClipId.isNotEmpty();
}

// Searches the audio tracks, then the instrument tracks, for each selected id and stops at the
// first enabled clip. An id that matches no clip counts as not enabled, and so does an empty list.
bool MainComponent::selectionHasEnabledClip() const
{
    if (arrangementView == nullptr)
        return false;
    for (auto& id : arrangementView->selectedClipIds)
    {
        for (auto& track : project.tracks)
            for (auto& clip : track.clips)
                if (clip.id == id && clip.enabled)
                    return true;
        for (auto& track : project.instrumentTracks)
            for (auto& clip : track.clips)
                if (clip.id == id && clip.enabled)
                    return true;
    }
    return false;
}

// The flags and texts are a snapshot taken now, but the closures capture this and read the members
// when they run. A table may therefore go stale without harm to its commands, but it must not
// outlive the component.
std::vector<MainComponent::MenuCommand> MainComponent::getMenuCommands()
{
    const bool notBusy = ! isTakeBusy();
    const bool clipSelected = isClipSelected();

    // Splitting (18) is offered for clips on audio tracks, so only those are searched: with a clip
    // of an instrument track selected this stays false and "Scinder" is grey while "Dupliquer"
    // remains available. The loop can use arrangementView unchecked because clipSelected is true
    // only when the view exists.
    bool audioClipSelected = false;
    if (clipSelected)
        for (auto& track : project.tracks)
            for (auto& clip : track.clips)
                audioClipSelected = audioClipSelected || clip.id == arrangementView->selectedClipId;

    const bool junctionSelected = arrangementView != nullptr && arrangementView->junctionLeftClipId.isNotEmpty();
    const int selectedCount = arrangementView != nullptr ? arrangementView->selectedClipIds.size() : 0;
    // Any preference other than English ticks "Français", so one of items 11 and 12 is ticked, and
    // not both.
    const bool english = preferredInterfaceLanguage() == InterfaceLanguage::English;

    const juce::Colour teal { 0xff63b3a4 }, violet { 0xffb69ad9 }, blue { 0xff7189c7 }, amber { 0xffd19a5b };

    // Makes the closure for one mixer mode. The mode is captured by value because the parameter is
    // gone by the time the item is chosen. resized then applies it, since the mode decides the
    // mixer's visibility, its compact form and its height.
    auto setMixerMode = [this] (int mode) {
        return [this, mode] {
            mixerMode = mode;
            resized();
        };
    };

    // Each entry gives its id, text, shortcut, icon number (-1 for none), icon colour, enabled
    // flag, ticked flag and closure, in that order. The two flags are neighbouring bools, so
    // swapping them still compiles. Ids have to differ from 0, which JUCE keeps for a menu closed
    // without a choice.
    return {
        // Projet
        { 3, translateInterfaceText (juce::String::fromUTF8 ("Nouveau projet")), ctrl ('n'), -1, {}, notBusy, false, [this] { newProject(); } },
        { 1, translateInterfaceText (juce::String::fromUTF8 ("Importer audio…")), {}, 9, teal, notBusy, false, [this] { importAudioFile(); } },
        { 2, translateInterfaceText (juce::String::fromUTF8 ("Importer un fichier MIDI…")), {}, 7, teal, notBusy, false, [this] { importMidiFile(); } },
        { 4, translateInterfaceText (juce::String::fromUTF8 ("Ouvrir un projet Zendrel…")), ctrl ('o'), -1, {}, notBusy, false, [this] { openProject(); } },
        { 5, translateInterfaceText (juce::String::fromUTF8 ("Enregistrer le projet")), ctrl ('s'), -1, {}, notBusy, false, [this] { saveProject(); } },
        { 6, translateInterfaceText (juce::String::fromUTF8 ("Enregistrer sous…")), ctrl ('s', true), -1, {}, notBusy, false, [this] { saveProjectAs(); } },
        { 7, translateInterfaceText (juce::String::fromUTF8 ("Exporter le projet MIDI…")), {}, -1, {}, notBusy, false, [this] { exportMidiFile(); } },
        { 8, translateInterfaceText (juce::String::fromUTF8 ("Exporter le mixage…")), {}, -1, {}, notBusy, false, [this] { exportWav(); } },
        { 9, translateInterfaceText (juce::String::fromUTF8 ("Réglages de session…")), {}, -1, {}, notBusy, false, [this] { showSessionSettings(); } },
        { 10, translateInterfaceText (juce::String::fromUTF8 ("Périphériques audio et MIDI…")), {}, -1, {}, notBusy, false, [this] { showDeviceSettings(); } },
        { 11, translateInterfaceText (juce::String::fromUTF8 ("Français")), {}, -1, {}, true, ! english,
          [this] { switchInterfaceLanguage (InterfaceLanguage::French); } },
        { 12, "English", {}, -1, {}, true, english, [this] { switchInterfaceLanguage (InterfaceLanguage::English); } },

        // Édition
        { 13, translateInterfaceText (juce::String::fromUTF8 ("Annuler")), ctrl ('z'), -1, {}, ! undoStack.empty() && notBusy, false, [this] { undo(); } },
        { 14, translateInterfaceText (juce::String::fromUTF8 ("Rétablir")), ctrl ('z', true), -1, {}, ! redoStack.empty() && notBusy, false, [this] { redo(); } },
        { 15, translateInterfaceText (juce::String::fromUTF8 ("Couper le clip")), ctrl ('x'), -1, {}, clipSelected && notBusy, false, [this] { cutSelectedClip(); } },
        { 16, translateInterfaceText (juce::String::fromUTF8 ("Copier le clip")), ctrl ('c'), -1, {}, clipSelected, false, [this] { copySelectedClip(); } },
        { 17, translateInterfaceText (juce::String::fromUTF8 ("Coller le clip à la tête de lecture")), ctrl ('v'), -1, {}, clipboard.kind != 0 && notBusy, false, [this] { pasteClipAtPlayhead(); } },

        // Piste
        { 24, translateInterfaceText (juce::String::fromUTF8 ("Nouvelle piste audio mono")), ctrl ('a', true), 5, teal, notBusy, false, [this] { addAudioTrack (1); } },
        { 25, translateInterfaceText (juce::String::fromUTF8 ("Nouvelle piste audio stéréo")), ctrl ('a', false, true), 6, teal, notBusy, false, [this] { addAudioTrack (2); } },
        { 26, translateInterfaceText (juce::String::fromUTF8 ("Nouvelle piste instrument")), ctrl ('i', true), 8, violet, notBusy, false, [this] { addInstrumentTrack(); } },
        { 27, translateInterfaceText (juce::String::fromUTF8 ("Nouvelle piste MIDI externe…")), ctrl ('m', true), 7, violet, notBusy, false, [this] { addExternalMidiTrack(); } },
        { 28, translateInterfaceText (juce::String::fromUTF8 ("Nouvelle piste auxiliaire")), ctrl ('u', true), 11, blue, notBusy, false, [this] { addAuxTrack(); } },
        { 29, translateInterfaceText (juce::String::fromUTF8 ("Nouveau groupe")), ctrl ('g', true), 10, amber, notBusy, false, [this] { addGroupTrack(); } },

        // Clip
        { 18, translateInterfaceText (juce::String::fromUTF8 ("Scinder")), juce::KeyPress ('s'), -1, {}, audioClipSelected && notBusy, false, [this] { splitSelectedClip(); } },
        { 20, translateInterfaceText (juce::String::fromUTF8 ("Dupliquer")), ctrl ('d'), -1, {}, clipSelected && notBusy, false, [this] { duplicateSelectedClip (false); } },
        { 21, translateInterfaceText (juce::String::fromUTF8 ("Répéter")), juce::KeyPress ('r'), -1, {}, clipSelected && notBusy, false, [this] { duplicateSelectedClip (true); } },
        { 22, translateInterfaceText (clipEnableMenuText (selectionHasEnabledClip(), selectedCount)), juce::KeyPress ('0'), -1, {},
          clipSelected && notBusy, false, [this] { toggleSelectedClipsEnabled(); } },
        { 23, translateInterfaceText (juce::String::fromUTF8 ("Supprimer")), juce::KeyPress (juce::KeyPress::backspaceKey), -1, {}, clipSelected && notBusy, false, [this] { deleteSelectedClips(); } },
        { 19, translateInterfaceText (juce::String::fromUTF8 ("Activer / désactiver le crossfade")), {}, -1, {}, junctionSelected && notBusy, false, [this] { toggleCrossfadeAtSelectedJunction(); } },

        // Repères
        { 30, translateInterfaceText (juce::String::fromUTF8 ("Ajouter un repère à la tête de lecture")), {}, -1, {}, notBusy, false,
          [this] { showMarkerEditor (edit != nullptr ? edit->getTransport().getPosition() : 0.0); } },

        // Affichage
        { 32, translateInterfaceText (juce::String::fromUTF8 ("Inspecteur")), juce::KeyPress ('i'), -1, {}, true, inspectorVisible, [this] { toggleInspector(); } },
        { 33, translateInterfaceText (juce::String::fromUTF8 ("Placer la tête au clic dans les pistes")), {}, -1, {}, true, clickInTracksMovesPlayhead,
          [this] {
              // The member holds the setting and gives the tick; the view works from its own copy,
              // which has to be updated with it.
              clickInTracksMovesPlayhead = ! clickInTracksMovesPlayhead;
              if (arrangementView != nullptr)
                  arrangementView->seekOnTrackClick = clickInTracksMovesPlayhead;
          } },
        { 34, translateInterfaceText (juce::String::fromUTF8 ("Masqué")), {}, -1, {}, true, mixerMode == 0, setMixerMode (0) },
        { 35, translateInterfaceText (juce::String::fromUTF8 ("Compact")), {}, -1, {}, true, mixerMode == 1, setMixerMode (1) },
        { 36, translateInterfaceText (juce::String::fromUTF8 ("Développé")), {}, -1, {}, true, mixerMode == 2, setMixerMode (2) },

        // Aide
        { 31, translateInterfaceText (juce::String::fromUTF8 ("Afficher le trajet du signal…")), {}, -1, {}, true, false, [this] { showSignalPath(); } },
        { 38, translateInterfaceText (juce::String::fromUTF8 ("Expliquer la sélection…")), {}, -1, {}, true, false, [this] { explainSelection(); } },
        { 37, translateInterfaceText (juce::String::fromUTF8 ("Glossaire MAO…")), {}, -1, {}, true, false, [this] { showGlossary(); } },
        { 39, translateInterfaceText (juce::String::fromUTF8 ("À propos de Zendrel…")), {}, -1, {}, true, false, [this] { showAboutBox(); } },
    };
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames()
{
    // The position of each name is the index that getMenuForIndex switches on: "Clip" is fourth,
    // so its items are under case 3. Moving or inserting a name means renumbering the cases.
    return { translateInterfaceText (juce::String::fromUTF8 ("Projet")), translateInterfaceText (juce::String::fromUTF8 ("Édition")), translateInterfaceText (juce::String::fromUTF8 ("Piste")), translateInterfaceText (juce::String::fromUTF8 ("Clip")), translateInterfaceText (juce::String::fromUTF8 ("Repères")), translateInterfaceText (juce::String::fromUTF8 ("Affichage")), translateInterfaceText (juce::String::fromUTF8 ("Aide")) };
}

// Grouping and order are decided here by id; the order of the table has no effect on the menus.
// The menu's name is ignored, as it changes with the language.
juce::PopupMenu MainComponent::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    // Fetched once, so that the items of one menu all describe the same moment.
    const auto commands = getMenuCommands();
    // An id that the table lacks adds nothing and raises no error, and an id listed twice there
    // would add two items. The icon is created for each item because the menu item takes ownership
    // of it.
    auto addItem = [&commands] (juce::PopupMenu& menu, int id) {
        for (auto& command : commands)
            if (command.id == id)
                addMenuItemWithShortcut (menu, id, command.text, command.enabled && command.perform != nullptr,
                                         command.shortcut, command.ticked,
                                         command.icon >= 0 ? createIconDrawable (command.icon, command.iconColour) : nullptr);
    };

    juce::PopupMenu menu;
    switch (topLevelMenuIndex)
    {
        // The braces end the scope of the submenu before the next case; without them the later
        // labels would jump over its initialisation, which C++ refuses.
        case 0:
        {
            addItem (menu, 3);
            menu.addSeparator();
            for (int id : { 1, 2, 4 })
                addItem (menu, id);
            menu.addSeparator();
            for (int id : { 5, 6, 7, 8 })
                addItem (menu, id);
            menu.addSeparator();
            addItem (menu, 9);
            addItem (menu, 10);
            juce::PopupMenu languages;
            addItem (languages, 11);
            addItem (languages, 12);
            // The submenu is passed by value, so it has to be filled before this call: items added
            // to languages afterwards would not show.
            menu.addSubMenu (translateInterfaceText (juce::String::fromUTF8 ("Langue de l’interface")), languages);
            break;
        }
        case 1:
            addItem (menu, 13);
            addItem (menu, 14);
            menu.addSeparator();
            for (int id : { 15, 16, 17 })
                addItem (menu, id);
            break;
        case 2:
            addItem (menu, 24);
            addItem (menu, 25);
            menu.addSeparator();
            addItem (menu, 26);
            addItem (menu, 27);
            menu.addSeparator();
            addItem (menu, 28);
            addItem (menu, 29);
            break;
        case 3:
            for (int id : { 18, 20, 21 })
                addItem (menu, id);
            menu.addSeparator();
            addItem (menu, 22);
            addItem (menu, 23);
            menu.addSeparator();
            addItem (menu, 19);
            break;
        case 4:
            addItem (menu, 30);
            menu.addSeparator();
            // A section header cannot be chosen, so this hint needs neither an id nor a command.
            menu.addSectionHeader (translateInterfaceText (juce::String::fromUTF8 ("Double-cliquez aussi dans la règle")));
            break;
        case 5:
        {
            addItem (menu, 32);
            menu.addSeparator();
            addItem (menu, 33);
            menu.addSeparator();
            // The ticks compare mixerMode with 0, 1 and 2, so these three items behave as a radio
            // group without being declared as one.
            juce::PopupMenu mixer;
            for (int id : { 34, 35, 36 })
                addItem (mixer, id);
            menu.addSubMenu (translateInterfaceText (juce::String::fromUTF8 ("Mixeur")), mixer);
            break;
        }
        case 6:
            addItem (menu, 31);
            addItem (menu, 38);
            menu.addSeparator();
            addItem (menu, 37);
            menu.addSeparator();
            addItem (menu, 39);
            break;
        // An index outside the seven names gives an empty menu.
        default:
            break;
    }
    return menu;
}

// Runs in three steps whose order matters: a focused text field takes cut, copy and paste first,
// then the take may refuse, then the command is looked up and run.
void MainComponent::menuItemSelected (int menuItemID, int)
{
    if (isTextEditingMenuItem (menuItemID))
    {
        // Climbs from the focused component through its parents, so a field is also found when the
        // focus is on a component inside it.
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        {
            if (auto* field = dynamic_cast<juce::TextEditor*> (c))
            {
                if (menuItemID == 15)
                    field->cutToClipboard();
                else if (menuItemID == 16)
                    field->copyToClipboard();
                else
                    field->pasteFromClipboard();
                // Leaving here keeps the clip command from running as well: pasting text must not
                // also drop a clip at the playhead.
                return;
            }
        }
    }

    // The greyed items date from when the menu was built and a take may have begun since, so the
    // question is asked again now. refuseDuringTake is called for guarded ids alone, thanks to the
    // short circuit.
    if (isGuardedMenuItem (menuItemID) && refuseDuringTake ("utiliser cette commande"))
        return;

    // The loop keeps the temporary table alive until it ends, so the closure stays valid while it
    // runs, even if it changes the project, the undo stack or the language that the table was made
    // from.
    for (auto& command : getMenuCommands())
    {
        if (command.id == menuItemID && command.perform != nullptr)
        {
            command.perform();
            break;
        }
    }

    // The command may have changed ticks, texts or the language, so the menu bar is told to ask
    // again. An id without a command gets here too; a refusal or a text field edit returns
    // earlier.
    menuItemsChanged();
}

//==============================================================================
void addMenuItemWithShortcut (juce::PopupMenu& menu, int itemId, const juce::String& text, bool enabled,
                              const juce::KeyPress& key, bool ticked, std::unique_ptr<juce::Drawable> icon)
{
    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    // The item becomes the icon's owner; a null pointer simply leaves it without an image.
    item.image = std::move (icon);
    // An entry with {} as its shortcut holds an invalid key and gets no text. The description is
    // merely drawn beside the item: it registers no key.
    if (key.isValid())
        item.shortcutKeyDescription = translateKeyDescription (key.getTextDescription());
    menu.addItem (std::move (item));
}
} // namespace zendrel
