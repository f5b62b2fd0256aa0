// The routing menus of the mixer and what their items do. Every menu is asynchronous: its
// callback holds a weak reference to the main component and the ids it was opened for, looks
// them up again when the pick arrives and applies the take guard then. Outputs, effects and bus
// removals rebuild the edit; send options change the running send in place.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "views/TrackRouting.h"

namespace zendrel
{
namespace
{
    // The French text is also the key of the translation. It goes through fromUTF8 because its
    // accents are multi-byte and a plain char pointer would not be read as UTF-8.
    juce::String tr (const char* frenchText)
    {
        return translateInterfaceText (juce::String::fromUTF8 (frenchText));
    }

    namespace item
    {
        // Auxiliary strip menu
        constexpr int auxRename = 1;
        // Item ids start at 1 because a juce::PopupMenu reports 0 when it is dismissed without a
        // pick.
        constexpr int auxChooseEffect = 2;
        constexpr int auxAdjustEffect = 3;
        constexpr int auxRemove = 4;

        // Group strip menu
        constexpr int groupRename = 1;
        // Ids are unique only within one menu: 2 is also auxChooseEffect and sendPreFader. A
        // result must therefore go to the handler of the menu that produced it.
        constexpr int groupRemove = 2;

        // Send menu
        constexpr int sendMuteSwitch = 1;
        constexpr int sendPreFader = 2;
        constexpr int sendPostFader = 3;
    } // namespace item

    void showCommandMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult)
    {
        interfaceDialogs().showMenu (menu, options, std::move (onResult));
    }

    // The mouse position is set last because withTargetComponent also sets the target area, to the
    // component's bounds; in the other order the menu would open beside the component.
    juce::PopupMenu::Options atMouse (juce::Component* target)
    {
        return juce::PopupMenu::Options().withTargetComponent (target).withMousePosition();
    }

    // Tracks with an external instrument get neither an output menu nor a send menu.
    bool isExternal (const pedagogical::InstrumentTrack& track)
    {
        return track.instrument == pedagogical::externalInstrumentType;
    }

    // Serves audio and instrument tracks alike, since both use the same field names. The pair is
    // muted first, pre-fader second. Any send other than 0 reads the reverb fields, so callers
    // admit only 0 and 1 beforehand.
    template <typename Track>
    std::pair<bool, bool> sendSwitchesOf (const Track& track, int send)
    {
        return send == 0 ? std::pair { track.delaySendMuted, track.delaySendPreFader }
                         : std::pair { track.reverbSendMuted, track.reverbSendPreFader };
    }

    // "MASTER" (item 1), then one item per group by name; the current output ticked.
    juce::PopupMenu makeTrackOutputMenu (const juce::String& currentOutput, const std::vector<pedagogical::GroupTrack>& groups)
    {
        // Ids must stay in step with makeTrackOutputChoices: group g has id g + 2 here and index g
        // + 1 there, so the handler subtracts 1. With two groups, item 3 leads to index 2, the
        // second group.
        juce::PopupMenu menu;
        menu.addItem (1, "MASTER", true, currentOutput == pedagogical::masterOutputId);
        for (size_t g = 0; g < groups.size(); ++g)
            menu.addItem ((int) g + 2, groups[g].name, true, currentOutput == groups[g].id);
        return menu;
    }

    // The outputs of the output menu's items in item order.
    juce::StringArray makeTrackOutputChoices (const std::vector<pedagogical::GroupTrack>& groups)
    {
        juce::StringArray outputs (pedagogical::masterOutputId);
        for (auto& group : groups)
            outputs.add (group.id);
        return outputs;
    }

    // Each id is the effect number plus 1, which keeps 0 free for a dismissed menu.
    // auxEffectForMenuItem turns it back, so the two must change together.
    juce::PopupMenu makeAuxEffectMenu (int currentEffect)
    {
        juce::PopupMenu menu;
        menu.addItem (1, tr ("Aucun insert"), true, currentEffect == 0);
        menu.addItem (2, tr ("Délai (Delay)"), true, currentEffect == 1);
        menu.addItem (3, tr ("Réverbération (Reverb)"), true, currentEffect == 2);
        menu.addItem (4, tr ("Chorus (modulation)"), true, currentEffect == 3);
        return menu;
    }

    // Item 3 gives effect 2. Ids outside 2 to 4 give 0, no insert, and that includes the 0 of a
    // dismissed menu: the caller must sort that one out first or a dismissal would remove the
    // effect.
    int auxEffectForMenuItem (int itemId) noexcept
    {
        return itemId >= 2 && itemId <= 4 ? itemId - 1 : 0;
    }

    // editingAllowed reflects the moment the menu opens. A take may start while it is shown, so
    // the handler checks again.
    juce::PopupMenu makeAuxContextMenu (const pedagogical::AuxTrack& aux, bool editingAllowed)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (aux.name);
        menu.addItem (item::auxRename, tr ("Renommer…"), editingAllowed);
        menu.addItem (item::auxChooseEffect, tr ("Choisir le traitement…"), editingAllowed);
        // Depends on there being an effect to adjust and not on editingAllowed, so it stays
        // available during a take.
        menu.addItem (item::auxAdjustEffect, tr ("Régler le traitement…"), aux.effect != 0);
        menu.addSeparator();
        menu.addItem (item::auxRemove, tr ("Supprimer l’auxiliaire et ses départs"), editingAllowed);
        return menu;
    }

    juce::PopupMenu makeGroupContextMenu (const pedagogical::GroupTrack& group, bool editingAllowed)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (group.name);
        menu.addItem (item::groupRename, tr ("Renommer…"), editingAllowed);
        menu.addSeparator();
        menu.addItem (item::groupRemove, tr ("Supprimer le groupe et rediriger ses pistes vers MASTER"), editingAllowed);
        return menu;
    }

    // The mute item is one switch whose text names the action it would perform, while the two
    // fader positions are both listed with the current one ticked.
    juce::PopupMenu makeSendMenu (const std::vector<pedagogical::AuxTrack>& auxTracks, int sendIndex, double levelDb, bool muted,
                                  bool preFader)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (tr ("DÉPART ") + auxSendLabel (auxTracks, sendIndex) + juce::String::fromUTF8 (" · ")
                               + formatSendLevel (levelDb));
        menu.addItem (item::sendMuteSwitch, muted ? tr ("Réactiver le départ") : tr ("Couper le départ"));
        menu.addSeparator();
        menu.addItem (item::sendPreFader, tr ("Pré-fader"), true, preFader);
        menu.addItem (item::sendPostFader, tr ("Post-fader"), true, ! preFader);
        return menu;
    }

    // Carries both switches together, because the send setters take both even when only one
    // changes.
    struct SendOptions
    {
        bool muted = false;
        bool preFader = false;
    };

    // What a send menu item asks for, or nothing when it changes nothing.
    std::optional<SendOptions> sendOptionsForMenuItem (int itemId, bool muted, bool preFader) noexcept
    {
        // For a send that is muted and post-fader, the mute item gives unmuted and post-fader, the
        // pre-fader item gives muted and pre-fader, and the post-fader item gives nothing. A
        // dismissed menu falls to the default.
        switch (itemId)
        {
            case item::sendMuteSwitch: return SendOptions { ! muted, preFader };
            case item::sendPreFader:   return preFader ? std::nullopt : std::optional (SendOptions { muted, true });
            case item::sendPostFader:  return preFader ? std::optional (SendOptions { muted, false }) : std::nullopt;
            default:                   return std::nullopt;
        }
    }
} // namespace

//==============================================================================
// A track's output: the master or a group.
void MainComponent::chooseTrackOutput (const juce::String& trackId)
{
    // Refuses before a menu appears; the handler repeats the test, because the menu is
    // asynchronous and a take can start before the pick.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Routage verrouillé"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de changer une sortie."));
        return;
    }

    // The id may name an audio or an instrument track. An unknown id or an external instrument
    // opens no menu.
    juce::String output;
    if (const auto* track = project.findAudioTrack (trackId))
        output = track->output;
    else if (const auto* instrument = project.findInstrumentTrack (trackId); instrument != nullptr && ! isExternal (*instrument))
        output = instrument->output;
    else
        return;

    // The callback keeps the list of outputs built together with the menu. If groups are added or
    // removed while it is open, the picked item still stands for the id it was shown for.
    showCommandMenu (makeTrackOutputMenu (output, project.groupTracks), juce::PopupMenu::Options().withMousePosition(),
                     [safe = juce::Component::SafePointer<MainComponent> (this), trackId,
                      outputs = makeTrackOutputChoices (project.groupTracks)] (int itemId) {
                         if (safe != nullptr)
                             safe->handleTrackOutputMenuResult (trackId, outputs, itemId);
                     });
}

void MainComponent::handleTrackOutputMenuResult (const juce::String& trackId, const juce::StringArray& outputs, int itemId)
{
    // Dismissal is tested first, so closing the menu never reaches the take guard. The range test
    // admits items 1 to outputs.size(): with two groups, 1 to 3.
    if (itemId == 0 || refuseDuringTake ("changer une sortie") || ! juce::isPositiveAndBelow (itemId - 1, outputs.size()))
        return;

    // The current output is read again from the project, not taken from the opened menu, so
    // picking the output already in use makes no edit.
    const auto wanted = outputs[itemId - 1];
    const auto* track = project.findAudioTrack (trackId);
    const auto* instrument = track == nullptr ? project.findInstrumentTrack (trackId) : nullptr;
    const auto current = track != nullptr ? track->output : instrument != nullptr ? instrument->output : juce::String();
    if (wanted == current)
        return;

    // The model takes only the master or an existing group: a track never feeds another track or
    // a return, so no loop can form.
    const bool audio = track != nullptr;
    // The edit captures the id and a flag rather than the track pointers found above: it works on
    // the model it is handed, where those pointers would not belong.
    applyProjectEdit ({}, {}, [trackId, wanted, audio] (pedagogical::ProjectModel& model, juce::String&) {
        return audio ? model.setAudioTrackOutput (trackId, wanted) : model.setInstrumentTrackOutput (trackId, wanted);
    });
}

//==============================================================================
// An auxiliary's effect and its strip menu.
void MainComponent::chooseAuxEffect (const juce::String& auxId)
{
    // Reached directly or from the auxiliary's context menu, so it tests for a take itself.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Routage verrouillé"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de modifier un auxiliaire."));
        return;
    }

    // An id that matches no auxiliary opens nothing. The callback takes the id and not the
    // reference, since the list may change before the pick.
    for (auto& aux : project.auxTracks)
        if (aux.id == auxId)
            showCommandMenu (makeAuxEffectMenu (aux.effect), juce::PopupMenu::Options().withMousePosition(),
                             [safe = juce::Component::SafePointer<MainComponent> (this), auxId] (int itemId) {
                                 if (safe != nullptr)
                                     safe->handleAuxEffectMenuResult (auxId, itemId);
                             });
}

void MainComponent::handleAuxEffectMenuResult (const juce::String& auxId, int itemId)
{
    // The dismissal test must stay ahead of auxEffectForMenuItem, which would read 0 as the choice
    // of no insert.
    if (itemId == 0 || refuseDuringTake ("modifier un auxiliaire"))
        return;

    const int effect = auxEffectForMenuItem (itemId);
    // Looks the auxiliary up afresh, as it may have been removed while the menu was open. Picking
    // the effect already set ends here too, before its editor would be closed.
    const auto found = std::find_if (project.auxTracks.begin(), project.auxTracks.end(), [&] (auto& aux) { return aux.id == auxId; });
    if (found == project.auxTracks.end() || found->effect == effect)
        return;

    // An open editor of the old effect would edit settings the return no longer plays. It goes
    // before the change, so that whatever it does on its way out still meets the effect it was
    // opened for and comes before the change's undo entry.
    closeModelessEditorWindowWithId ("aux:" + auxId);

    // The edit is told to do no engine follow-up of its own; the engine is synchronised here
    // instead, once and only if the change was applied.
    if (applyProjectEdit ({}, {}, [auxId, effect] (pedagogical::ProjectModel& model, juce::String&) { return model.setAuxEffect (auxId, effect); },
                          EngineFollowUp::none))
        syncEngineFromProject (true);
}

// The menu is built from the auxiliary as it is now, while the callback carries only its id, which
// each action resolves again.
void MainComponent::showAuxContextMenu (const juce::String& auxId, juce::Component* target)
{
    for (auto& aux : project.auxTracks)
        if (aux.id == auxId)
            showCommandMenu (makeAuxContextMenu (aux, ! isTakeBusy()), atMouse (target),
                             [safe = juce::Component::SafePointer<MainComponent> (this), auxId] (int itemId) {
                                 if (safe != nullptr)
                                     safe->handleAuxContextMenuResult (auxId, itemId);
                             });
}

void MainComponent::handleAuxContextMenuResult (const juce::String& auxId, int itemId)
{
    // Opening the effect's editor changes nothing by itself: no take guard.
    if (itemId == item::auxAdjustEffect)
    {
        showAuxInsertEditor (auxId);
        return;
    }

    // Lets only the three editing items through. A dismissed menu stops here without meeting the
    // take guard, and the last branch below can rely on the item being the removal.
    if (itemId != item::auxRename && itemId != item::auxChooseEffect && itemId != item::auxRemove)
        return;
    if (refuseDuringTake ("modifier un auxiliaire"))
        return;

    // Choosing an effect opens a second menu, whose own handler checks the take again. The removal
    // message appears only when the edit was applied.
    if (itemId == item::auxRename)
        showAuxNameEditor (auxId);
    else if (itemId == item::auxChooseEffect)
        chooseAuxEffect (auxId);
    else if (applyProjectEdit ({}, {}, [auxId] (pedagogical::ProjectModel& model, juce::String&) { return model.removeAuxTrack (auxId); }))
        showTranslatedAlert (juce::String::fromUTF8 ("Auxiliaire supprimé"),
                             juce::String::fromUTF8 ("Le bus et ses départs ont été retirés. Aucun niveau de départ orphelin n’a été conservé."));
}

//==============================================================================
void MainComponent::showGroupContextMenu (const juce::String& groupId, juce::Component* target)
{
    // Works as the auxiliary's menu does: an unknown id shows nothing, and the items are greyed if
    // a take is running at this moment.
    for (auto& group : project.groupTracks)
        if (group.id == groupId)
            showCommandMenu (makeGroupContextMenu (group, ! isTakeBusy()), atMouse (target),
                             [safe = juce::Component::SafePointer<MainComponent> (this), groupId] (int itemId) {
                                 if (safe != nullptr)
                                     safe->handleGroupContextMenuResult (groupId, itemId);
                             });
}

void MainComponent::handleGroupContextMenuResult (const juce::String& groupId, int itemId)
{
    // The rename dialog guards the take itself.
    if (itemId == item::groupRename)
    {
        showGroupNameEditor (groupId);
        return;
    }

    // The item is compared first, so a dismissed menu never reaches the take guard.
    if (itemId != item::groupRemove || refuseDuringTake ("supprimer un groupe"))
        return;

    // The message claims that tracks were redirected, so it is shown only after the model accepted
    // the removal.
    if (applyProjectEdit ({}, {}, [groupId] (pedagogical::ProjectModel& model, juce::String&) { return model.removeGroupTrack (groupId); }))
        showTranslatedAlert (juce::String::fromUTF8 ("Groupe supprimé"),
                             juce::String::fromUTF8 ("Toutes les pistes qui sortaient vers ce groupe ont été redirigées explicitement vers MASTER."));
}

//==============================================================================
// A send's menu. A send exists only while its auxiliary does, so a send without one opens nothing.
void MainComponent::showSendOptions (const juce::String& trackId, int send, juce::Component* target)
{
    // Send 0 belongs to the first auxiliary and send 1 to the second: with a single auxiliary only
    // send 0 opens a menu. The cast keeps the comparison between signed values.
    const auto* track = project.findAudioTrack (trackId);
    if (track == nullptr || (send != 0 && send != 1) || send >= (int) project.auxTracks.size())
        return;

    // These values serve only to label and tick the menu. The handler reads the switches again
    // when the pick arrives.
    const auto [muted, preFader] = sendSwitchesOf (*track, send);
    showCommandMenu (makeSendMenu (project.auxTracks, send, send == 0 ? track->delaySendDb : track->reverbSendDb, muted, preFader),
                     atMouse (target), [safe = juce::Component::SafePointer<MainComponent> (this), trackId, send] (int itemId) {
                         if (safe != nullptr)
                             safe->handleSendMenuResult (trackId, send, false, itemId);
                     });
}

// The instrument counterpart of showSendOptions. It also turns external instruments away, and it
// passes true to the shared handler so that the id is looked up among the instrument tracks.
void MainComponent::showInstrumentSendOptions (const juce::String& trackId, int send, juce::Component* target)
{
    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr || isExternal (*track) || (send != 0 && send != 1) || send >= (int) project.auxTracks.size())
        return;

    const auto [muted, preFader] = sendSwitchesOf (*track, send);
    showCommandMenu (makeSendMenu (project.auxTracks, send, send == 0 ? track->delaySendDb : track->reverbSendDb, muted, preFader),
                     atMouse (target), [safe = juce::Component::SafePointer<MainComponent> (this), trackId, send] (int itemId) {
                         if (safe != nullptr)
                             safe->handleSendMenuResult (trackId, send, true, itemId);
                     });
}

// No take guard of its own: the send options refuse a position change during a take themselves.
void MainComponent::handleSendMenuResult (const juce::String& trackId, int send, bool instrumentTrack, int itemId)
{
    // The optional tells a track that has gone, which ends the handler, from one whose two
    // switches are both off.
    std::optional<std::pair<bool, bool>> switches;
    if (instrumentTrack)
    {
        if (const auto* track = project.findInstrumentTrack (trackId))
            switches = sendSwitchesOf (*track, send);
    }
    else if (const auto* track = project.findAudioTrack (trackId))
    {
        switches = sendSwitchesOf (*track, send);
    }
    if (! switches.has_value())
        return;

    // Built on the switches as they are now, so picking a fader position keeps the present mute
    // state even if it changed while the menu was open. An empty result means a dismissal or the
    // position already set, and no setter is called.
    const auto wanted = sendOptionsForMenuItem (itemId, switches->first, switches->second);
    if (! wanted.has_value())
        return;

    // Both switches are passed although one pick changes only one of them; the other goes along
    // with its present value.
    if (instrumentTrack)
        setInstrumentTrackSendOptions (trackId, send, wanted->muted, wanted->preFader);
    else
        setAudioTrackSendOptions (trackId, send, wanted->muted, wanted->preFader);
}
} // namespace zendrel
