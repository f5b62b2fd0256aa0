// The clip commands that act on the arrangement's selection without a clipboard: the switch that
// disables or re-enables the selected clips, their deletion, and the crossfade switch of the
// selected junction. The two switches change the running edit in place; deletion rebuilds.

#include "app/MainComponent.h"
#include "commands/ClipEngineSync.h"
#include "commands/ClipMenus.h"

#include "language/InterfaceTranslation.h"

#include <algorithm>
#include <set>

namespace zendrel
{
namespace
{
    // The literals hold accented letters, which the plain juce::String constructor does not
    // accept: it expects ASCII.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // A clip whose engine clip must be created again before it can be heard.
    struct PendingClipReenable
    {
        // A copy taken before the switch, so it still says disabled and stays valid when the
        // project is replaced.
        pedagogical::AudioClip clip;
        // Position in project.tracks, used as the position of the matching engine track.
        int trackIndex = 0;
        // Stays null until the insertion succeeds, which tells the rollback which clips it has to
        // remove.
        engine::WaveAudioClip* engineClip = nullptr;
    };

    bool hasEngineClip (const AudioClipLookup& clips, const juce::String& clipId)
    {
        // An entry with a null pointer counts as no engine clip.
        return std::any_of (clips.begin(), clips.end(), [&] (auto& entry) { return entry.first == clipId && entry.second != nullptr; });
    }
} // namespace

juce::String makeClipEnableAnnouncement (int clipCount, bool enabled)
{
    // Only the words are translated; the number is put in front, which is why each suffix starts
    // with a space. A count of 3 with enabled false gives "3 clips désactivés" before translation.
    const char* suffix = clipCount == 1 ? (enabled ? " clip réactivé" : " clip désactivé")
                                        : (enabled ? " clips réactivés" : " clips désactivés");
    return juce::String (clipCount) + translateInterfaceText (utf8 (suffix));
}

//==============================================================================
void MainComponent::toggleSelectedClipsEnabled()
{
    if (isTakeBusy())
    {
        showTranslatedAlert (utf8 ("Clips verrouillés pendant la prise"),
                             utf8 ("Arrêtez l’enregistrement et attendez l’apparition des clips avant de les désactiver ou de les réactiver."));
        return;
    }
    if (arrangementView == nullptr)
        return;

    const auto ids = arrangementView->selectedClipIds;
    if (ids.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucun clip sélectionné"), utf8 ("Sélectionnez un clip audio ou MIDI dans l’arrangement."));
        return;
    }

    // One direction for the whole selection: a single enabled clip among three disables all three,
    // and only a fully disabled selection is enabled again.
    const bool target = ! selectionHasEnabledClip();

    // The change is tried on a second copy. Until that copy replaces the project, each early
    // return cancels the command with nothing to restore in the model.
    auto before = project;
    auto working = project;
    bool changed = false;
    for (auto& id : ids)
        changed = working.setClipEnabled (id, target) || changed;
    if (! changed)
        return;

    // Clips whose media could not be played at the last rebuild have no engine clip: they are
    // created now, muted, and only once every one of them exists is anything applied.
    std::vector<PendingClipReenable> pending;
    // Disabling needs only the mute further down, so missing media never prevents it.
    if (target)
    {
        for (size_t t = 0; t < project.tracks.size(); ++t)
        {
            const auto& track = project.tracks[t];
            for (auto& clip : track.clips)
            {
                if (! ids.contains (clip.id) || hasEngineClip (audioClipsById, clip.id))
                    continue;

                const auto info = engine.getAudioFileCache().readInfo (clip.source);
                // A non-empty description means the media cannot be used. This pass checks all the
                // clips before any is inserted, so returning here leaves nothing to undo in the
                // engine.
                if (describeUnusableClipMedia (track.name, clip.name, clip.source, info, track.channels).isNotEmpty())
                {
                    showTranslatedAlert (utf8 ("Réactivation impossible"),
                                         utf8 ("Le média audio d’un clip sélectionné est absent, illisible ou ne correspond plus au format "
                                               "de sa piste. Replacez le fichier compatible avant de réactiver la sélection."));
                    return;
                }
                pending.push_back ({ clip, (int) t, nullptr });
            }
        }

        // Without an edit the array is empty, each insertion is skipped and the null test below
        // reports the failure.
        auto engineTracks = edit != nullptr ? engine::getAudioTracks (*edit) : juce::Array<engine::AudioTrack*>();
        for (auto& entry : pending)
        {
            if (entry.trackIndex < engineTracks.size())
                entry.engineClip = engineTracks[entry.trackIndex]->insertWaveClip (
                    entry.clip.name, entry.clip.source,
                    { entry.clip.startSeconds, entry.clip.endSeconds(), entry.clip.sourceOffsetSeconds });

            if (entry.engineClip == nullptr)
            {
                // Removes the clips this loop has already inserted, so a failure halfway leaves
                // the tracks as they were.
                for (auto& made : pending)
                    if (made.engineClip != nullptr)
                        made.engineClip->getTrack().removeClip (made.engineClip);
                showTranslatedAlert (utf8 ("Réactivation impossible"),
                                     utf8 ("Le moteur audio n’a pas pu recréer tous les clips sélectionnés. La sélection reste désactivée."));
                return;
            }
            applyClipLook (*entry.engineClip, entry.clip); // still disabled: muted
        }
    }

    // From here on nothing can refuse: the model, the undo entry and the engine all change
    // together.
    project = std::move (working);
    pushUndoSnapshot (std::move (before));

    if (! pending.empty())
    {
        for (auto& entry : pending)
        {
            arrangementView->addThumbnail (entry.clip.id, entry.clip.source);
            // The new clips must be in the lookup before the junctions are synced and before the
            // mute loop, since both find engine clips by id.
            audioClipsById.emplace_back (entry.clip.id, entry.engineClip);
        }

        // A crossfade between two recreated clips matches once for each of them. The set lets the
        // pair through the first time only, so its junction is synced once.
        std::set<juce::String> synced;
        for (auto& track : project.tracks)
            for (auto& crossfade : track.crossfades)
                for (auto& entry : pending)
                    if ((crossfade.leftClipId == entry.clip.id || crossfade.rightClipId == entry.clip.id)
                        && synced.insert (crossfade.leftClipId + ":" + crossfade.rightClipId).second)
                        syncJunctionToEngine (crossfade.leftClipId, crossfade.rightClipId);
    }

    // This also unmutes the clips inserted above, which have been silent until now.
    for (auto& [id, engineClip] : audioClipsById)
        if (engineClip != nullptr && ids.contains (id))
            engineClip->setMuted (! target);
    for (auto& [id, engineClip] : midiClipsById)
        if (engineClip != nullptr && ids.contains (id))
            engineClip->setMuted (! target);

    arrangementView->updateSelectionDescription();
    arrangementView->repaint();
    menuItemsChanged();

    // The count is the size of the selection, which can be larger than the number of clips whose
    // state changed.
    juce::AccessibilityHandler::postAnnouncement (makeClipEnableAnnouncement (ids.size(), target),
                                                  juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void MainComponent::deleteSelectedClips()
{
    const auto ids = arrangementView != nullptr ? arrangementView->selectedClipIds : juce::StringArray();
    if (ids.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucun clip sélectionné"), utf8 ("Sélectionnez le clip à supprimer."));
        return;
    }

    // Removing an audio clip drops its crossfades; the clips that repeated it stay, as clips of
    // their own.
    auto before = project;
    bool removed = false;
    // Each id is tried as audio, then as MIDI. Keeping removed at the end of the chain preserves
    // an earlier success without skipping a removal: an unknown id after a deleted clip still
    // leaves it true.
    for (auto& id : ids)
        removed = project.removeAudioClip (id) || project.removeMidiClip (id) || removed;

    // Ids that match no clip leave no undo entry and cause no rebuild.
    if (! removed)
        return;

    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);
}

void MainComponent::toggleCrossfadeAtSelectedJunction()
{
    const auto left = arrangementView != nullptr ? arrangementView->junctionLeftClipId : juce::String();
    const auto right = arrangementView != nullptr ? arrangementView->junctionRightClipId : juce::String();
    if (left.isEmpty() || right.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucune jonction sélectionnée"), utf8 ("Cliquez sur la double poignée entre deux clips adjacents."));
        return;
    }

    // Written as a negated comparison so that a NaN is refused as well as zero and negative
    // margins.
    if (! (project.getMaxCrossfadeDuration (left, right) > 0.0))
    {
        showTranslatedAlert (utf8 ("Crossfade impossible"), utf8 ("Les médias ne possèdent pas de marge suffisante autour de cette coupe."));
        return;
    }

    auto before = project;
    // The 0.5 s length matters when the crossfade is being added. The copy above is dropped if the
    // model refuses.
    if (! project.toggleCrossfade (left, right, 0.5))
    {
        showTranslatedAlert (utf8 ("Crossfade impossible"), utf8 ("La jonction a changé avant l’application de la commande."));
        return;
    }

    pushUndoSnapshot (std::move (before));
    // Syncing this one junction is enough, so no rebuild is needed. The view is not null here:
    // without it both ids would have been empty.
    syncJunctionToEngine (left, right);
    arrangementView->repaint();
}
} // namespace zendrel
