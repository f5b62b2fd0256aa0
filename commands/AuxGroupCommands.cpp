// Auxiliary returns and groups: adding them (two of each at most) and renaming them. A rename
// changes the engine track's name in place: rebuilding would stop the transport for a label.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    // Tested against the model's lists before any edit starts, so that reaching a limit gives the
    // user a message instead of an edit that fails.
    constexpr size_t maximumAuxTracks = 2;
    constexpr size_t maximumGroupTracks = 2;
    // Limits only the name given to the engine track. The model's name is not cut by it, so the
    // two can differ past 64 characters.
    constexpr int longestEngineTrackName = 64;

    // The field name is the key under which the answer is read back, so it must match the string
    // each caller's callback passes to answer.value, "auxName" or "groupName".
    PromptRequest makeBusNameRequest (const juce::String& title, const char* fieldName, const juce::String& currentName)
    {
        return { title, translateInterfaceText (juce::String::fromUTF8 ("Choisissez un nom court et descriptif.")),
                 { { fieldName, translateInterfaceText (juce::String::fromUTF8 ("Nom")), currentName } },
                 translateInterfaceText (juce::String::fromUTF8 ("Renommer")), translateInterfaceText (dialogCancelButtonKey) };
    }

    // A template because auxiliaries and groups are different record types; it needs only a size,
    // an index and an id. The position it returns is also the one that the engine track layout
    // takes, and -1 means that no record has the id.
    template <typename Records>
    int indexOfId (const Records& records, const juce::String& id)
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == id)
                return (int) i;
        return -1;
    }
} // namespace

void MainComponent::addAuxTrack()
{
    if (project.auxTracks.size() >= maximumAuxTracks)
    {
        showTranslatedAlert ("Limite atteinte", juce::String::fromUTF8 ("Le projet accepte deux pistes auxiliaires au maximum."));
        return;
    }
    // A null result from the model becomes false, which tells applyProjectEdit that the edit was
    // not made.
    applyProjectEdit ({}, {}, [] (pedagogical::ProjectModel& model, juce::String&) { return model.addAuxTrack() != nullptr; });
}

// Named by count, not by the names in use: after the first of two groups goes, the next is
// "GROUPE 2" again.
void MainComponent::addGroupTrack()
{
    if (project.groupTracks.size() >= maximumGroupTracks)
    {
        showTranslatedAlert ("Limite atteinte", juce::String::fromUTF8 ("Le projet accepte deux groupes au maximum."));
        return;
    }
    // The number is worked out before the edit: with one group in the project, the name ends in 1
    // + 1 = 2.
    const auto name = translateInterfaceText ("GROUPE ") + juce::String ((int) project.groupTracks.size() + 1);
    applyProjectEdit ({}, {}, [name] (pedagogical::ProjectModel& model, juce::String&) { return model.addGroupTrack (name) != nullptr; });
}

//==============================================================================
void MainComponent::showAuxNameEditor (const juce::String& auxId)
{
    // Refusing here spares the user a dialog whose answer would be turned down.
    // renameAuxFromEditor checks again, because a take can start while the dialog is open.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Auxiliaires verrouillés"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de renommer un auxiliaire."));
        return;
    }
    const int index = indexOfId (project.auxTracks, auxId);
    if (index < 0)
        return;

    // The answer can come after this component is gone, hence the safe pointer. The callback keeps
    // the id and not the index, since the list may change while the dialog is open.
    interfaceDialogs().askForText (makeBusNameRequest (translateInterfaceText (juce::String::fromUTF8 ("Renommer l’auxiliaire")), "auxName", project.auxTracks[(size_t) index].name),
                                   [safe = juce::Component::SafePointer<MainComponent> (this), auxId] (const PromptAnswer& answer) {
                                       if (safe != nullptr)
                                           safe->renameAuxFromEditor (auxId, answer.accepted ? 1 : 0, answer.value ("auxName"));
                                   });
}

void MainComponent::renameAuxFromEditor (const juce::String& auxId, int result, const juce::String& enteredName)
{
    // The result is tested first, so a cancelled dialog (0) ends silently and never reaches the
    // check for a running take.
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("renommer un auxiliaire")))
        return;

    // Trimmed before the test, so a name made only of spaces counts as empty.
    const auto name = enteredName.trim();
    if (name.isEmpty())
    {
        showTranslatedAlert ("Nom invalide", juce::String::fromUTF8 ("Le nom de l’auxiliaire ne peut pas être vide."));
        return;
    }

    // No engine follow-up is asked for: the code below renames the engine track itself. When the
    // edit is refused, neither the engine track nor the views are touched.
    if (! applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) { return model.renameAuxTrack (auxId, name); },
                            EngineFollowUp::none))
        return;

    // Looked up again in the project as it stands after the edit. Without a running edit the
    // rename stays in the model alone, and the views are still repainted.
    const int index = indexOfId (project.auxTracks, auxId);
    if (edit != nullptr && index >= 0)
        if (auto* track = edit->getAudioTrack (makeEngineTrackLayout (project).auxiliary (index)))
            track->setName (project.auxTracks[(size_t) index].name.substring (0, longestEngineTrackName));

    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

//==============================================================================
void MainComponent::showGroupNameEditor (const juce::String& groupId)
{
    // Works as for an auxiliary: checked before the dialog opens and once more when the answer
    // arrives.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Routage verrouillé"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de renommer un groupe."));
        return;
    }
    const int index = indexOfId (project.groupTracks, groupId);
    if (index < 0)
        return;

    // The group is passed on by id and looked up again on the answer, so a group removed in the
    // meantime is not mistaken for the one that took its position.
    interfaceDialogs().askForText (makeBusNameRequest (translateInterfaceText (juce::String::fromUTF8 ("Renommer le groupe")), "groupName", project.groupTracks[(size_t) index].name),
                                   [safe = juce::Component::SafePointer<MainComponent> (this), groupId] (const PromptAnswer& answer) {
                                       if (safe != nullptr)
                                           safe->renameGroupFromEditor (groupId, answer.accepted ? 1 : 0, answer.value ("groupName"));
                                   });
}

void MainComponent::renameGroupFromEditor (const juce::String& groupId, int result, const juce::String& enteredName)
{
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("renommer un groupe")))
        return;

    // The trimmed name is the one stored, so spaces around the entry never reach the model.
    const auto name = enteredName.trim();
    if (name.isEmpty())
    {
        showTranslatedAlert ("Nom invalide", juce::String::fromUTF8 ("Le nom du groupe ne peut pas être vide."));
        return;
    }

    // The lambda borrows the id and the name by reference, which holds because its result is
    // needed before this statement ends.
    if (! applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) { return model.renameGroupTrack (groupId, name); },
                            EngineFollowUp::none))
        return;

    // The index counts groups only; the layout turns it into the position of the engine track. The
    // name comes from the model's record, not from the text typed, so the engine shows what the
    // model kept.
    const int index = indexOfId (project.groupTracks, groupId);
    if (edit != nullptr && index >= 0)
        if (auto* track = edit->getAudioTrack (makeEngineTrackLayout (project).group (index)))
            track->setName (project.groupTracks[(size_t) index].name.substring (0, longestEngineTrackName));

    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
}
} // namespace zendrel
