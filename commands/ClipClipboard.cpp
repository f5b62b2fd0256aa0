// The clip commands that copy clips or make new ones: copy, cut and paste at the playhead, split
// at the playhead, duplicate and repeat. Cut and paste rebuild the edit; split and the duplicate
// of an audio clip change the running edit in place, and push their undo entry only once the
// engine accepted the change.

#include "app/MainComponent.h"
#include "commands/ClipEngineSync.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    // The French texts hold accents and typographic apostrophes, which the plain conversion from
    // char* does not decode as UTF-8.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // Why the audio clip on the clipboard can no longer be pasted from its media, or empty.
    juce::String checkClipboardMedia (juce::AudioFormatManager& formats, const MainComponent::ClipClipboard& clipboard)
    {
        const auto& clip = clipboard.audioClip;
        // A clip on the clipboard refers to its media by path only, so the file may have been
        // moved, replaced or shortened since the copy. The checks run from the file's presence to
        // its format and then to the copied window, each relying on the one before.
        if (! clip.source.existsAsFile())
            return translateInterfaceText (utf8 ("Le média source n’est plus disponible : ")) + clip.source.getFullPathName();

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (clip.source));
        // Written as a negated comparison so that a rate that is not a number is refused too,
        // before it divides the length below.
        if (reader == nullptr || reader->lengthInSamples < 1 || ! (reader->sampleRate > 0.0))
            return utf8 ("Le média source est illisible, vide ou sans fréquence valide.");

        // A mono copy needs a file of one channel and any other copy a file of two; a file of six
        // channels is refused in both cases.
        if ((int) reader->numChannels != (clipboard.sourceChannels == 1 ? 1 : 2))
            return utf8 ("Le nombre de canaux du média a changé depuis la copie. Aucune conversion mono/stéréo n’est appliquée implicitement.");

        const double mediaSeconds = (double) reader->lengthInSamples / reader->sampleRate;
        // The copied window must lie within the media, with 1 ms of slack for rounding. In a file
        // of 10 s, an offset of 4 s accepts a duration of 6.0005 s but refuses 6.002 s.
        if (clip.sourceOffsetSeconds < 0.0 || ! (clip.durationSeconds > 0.0)
            || clip.sourceOffsetSeconds + clip.durationSeconds > mediaSeconds + 0.001)
            return utf8 ("Le trim copié dépasse désormais la durée du média source.");

        return {};
    }
} // namespace

//==============================================================================
const pedagogical::AudioClip* findModelAudioClip (const pedagogical::ProjectModel& model, const juce::String& clipId,
                                                  int* trackIndex)
{
    // The track index is written only when the clip is found, so callers set it to -1 beforehand.
    // It counts the audio tracks alone.
    for (size_t t = 0; t < model.tracks.size(); ++t)
        for (auto& clip : model.tracks[t].clips)
            if (clip.id == clipId)
            {
                if (trackIndex != nullptr)
                    *trackIndex = (int) t;
                return &clip;
            }
    return nullptr;
}

pedagogical::AudioClip* findModelAudioClip (pedagogical::ProjectModel& model, const juce::String& clipId, int* trackIndex)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting the const away is valid because the model passed in is not const.
    return const_cast<pedagogical::AudioClip*> (findModelAudioClip (std::as_const (model), clipId, trackIndex));
}

void applyClipLook (engine::WaveAudioClip& engineClip, const pedagogical::AudioClip& clip)
{
    engineClip.setFadeInType (engine::WaveAudioClip::linearFade);
    engineClip.setFadeOutType (engine::WaveAudioClip::linearFade);
    engineClip.setFadeIn (clip.fadeInSeconds);
    engineClip.setFadeOut (clip.fadeOutSeconds);
    engineClip.setGainDB ((float) clip.gainDb);
    // The model stores whether the clip is enabled, the engine whether it is muted, hence the
    // negation.
    engineClip.setMuted (! clip.enabled);
}

void applyModelClipToEngine (const AudioClipLookup& clips, const pedagogical::AudioClip& clip)
{
    // The search goes on after a match, so each live engine clip listed under this id is updated.
    for (auto& [id, engineClip] : clips)
    {
        if (id != clip.id || engineClip == nullptr)
            continue;
        // Start, end and source offset, all in seconds, are set together: the clip moves and trims
        // in one step.
        engineClip->setPosition ({ clip.startSeconds, clip.endSeconds(), clip.sourceOffsetSeconds });
        applyClipLook (*engineClip, clip);
    }
}

void syncJunctionsOfClip (const pedagogical::ProjectModel& model, const AudioClipLookup& clips,
                          const pedagogical::AudioTrack& track, const juce::String& clipId)
{
    // A clip can be the right side of one crossfade and the left side of the next, so the loop
    // does not stop at the first match.
    for (auto& crossfade : track.crossfades)
        if (crossfade.leftClipId == clipId || crossfade.rightClipId == clipId)
            syncJunctionToEngine (model, clips, crossfade.leftClipId, crossfade.rightClipId);
}

//==============================================================================
bool MainComponent::getSelectedClipForClipboard (ClipClipboard& out) const
{
    // Reset before the first return, so nothing from an earlier use remains when no clip is found.
    // The MIDI part gets a valid window of four beats even when an audio clip fills the clipboard.
    out = ClipClipboard();
    out.midiClip.startBeats = 0.0;
    out.midiClip.lengthBeats = 4.0;
    out.midiClip.sourceOffsetBeats = 0.0;
    out.midiClip.sourceLengthBeats = 4.0;

    if (arrangementView == nullptr || arrangementView->selectedClipId.isEmpty())
        return false;

    const auto& id = arrangementView->selectedClipId;
    for (auto& track : project.tracks)
        for (auto& clip : track.clips)
            if (clip.id == id)
            {
                // Kind 1 is audio and kind 2 is MIDI; pasting tells them apart by this number. The
                // channel count comes from the track, and the paste later compares it with the
                // file.
                out.kind = 1;
                out.audioClip = clip;
                out.sourceChannels = track.channels;
                return true;
            }

    for (auto& track : project.instrumentTracks)
        for (auto& clip : track.clips)
            if (clip.id == id)
            {
                out.kind = 2;
                out.midiClip = clip;
                return true;
            }

    return false;
}

void MainComponent::copySelectedClip()
{
    // Filled apart from the clipboard, so a copy without a usable selection leaves the earlier
    // contents in place.
    ClipClipboard copied;
    if (! getSelectedClipForClipboard (copied))
    {
        showTranslatedAlert (utf8 ("Aucun clip à copier"), utf8 ("Sélectionnez un clip audio ou MIDI dans l’arrangement."));
        return;
    }

    clipboard = std::move (copied);
    menuItemsChanged();
}

void MainComponent::cutSelectedClip()
{
    if (refuseDuringTake ("couper un clip"))
        return;

    ClipClipboard cut;
    if (! getSelectedClipForClipboard (cut))
    {
        showTranslatedAlert (utf8 ("Aucun clip à couper"), utf8 ("Sélectionnez un clip audio ou MIDI dans l’arrangement."));
        return;
    }

    // The arrangement view needs no null test here: the lookup above returns false without one.
    const auto clipId = arrangementView->selectedClipId;
    auto before = project;
    // An id belongs to an audio or a MIDI clip, so the second removal is tried only when the first
    // finds nothing. If both fail, the clipboard and the undo history are untouched.
    if (! project.removeAudioClip (clipId) && ! project.removeMidiClip (clipId))
    {
        showTranslatedAlert (utf8 ("Coupe impossible"), utf8 ("Le clip sélectionné n’existe plus."));
        return;
    }

    // The clipboard changes only once the clip has left the model. The undo entry then takes the
    // project as it was before the removal, and the rebuild brings the engine into line.
    clipboard = std::move (cut);
    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);
    menuItemsChanged();
}

void MainComponent::pasteClipAtPlayhead()
{
    if (refuseDuringTake ("coller un clip"))
        return;

    if (clipboard.kind == 0)
    {
        showTranslatedAlert (utf8 ("Presse-papiers vide"), utf8 ("Copiez ou coupez d’abord un clip audio ou MIDI."));
        return;
    }

    // The destination is the track selected in the mixer. There is no falling back on the track
    // that the clip was copied from.
    const auto trackId = mixerView != nullptr ? mixerView->getSelectedTrackId() : juce::String();
    if (trackId.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucune piste de destination"),
                             utf8 ("Sélectionnez explicitement une piste compatible dans l’arrangement ou le mixeur."));
        return;
    }

    const double position = edit != nullptr ? edit->getTransport().getPosition() : 0.0;

    // Only audio needs this check, since a MIDI clip does not depend on a media file.
    if (clipboard.kind == 1)
    {
        if (const auto problem = checkClipboardMedia (formatManager, clipboard); problem.isNotEmpty())
        {
            showTranslatedAlert (utf8 ("Collage impossible"), problem);
            return;
        }
    }

    auto before = project;
    juce::String error;
    // Audio is placed in seconds and MIDI in beats: at a tempo of 120, a playhead at 3 s gives 3 *
    // 120 / 60 = 6 beats.
    const auto newId = clipboard.kind == 1
                           ? project.pasteAudioClip (clipboard.audioClip, clipboard.sourceChannels, trackId, position, error)
                           : project.pasteMidiClip (clipboard.midiClip, trackId, position * project.tempo / 60.0, error);

    // An empty id means that the model refused the clip. The general message stands in when it
    // gave no reason.
    if (newId.isEmpty())
    {
        showTranslatedAlert (utf8 ("Collage impossible"), error.isNotEmpty() ? error : utf8 ("La destination n’accepte pas ce clip."));
        return;
    }

    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);

    if (mixerView != nullptr)
    {
        mixerView->selectedTrackIds = juce::StringArray (trackId);
        mixerView->selectTrack (trackId);
    }
    if (arrangementView != nullptr)
    {
        arrangementView->revealTrack (trackId);
        arrangementView->selectClip (newId);
    }
    menuItemsChanged();
}

//==============================================================================
void MainComponent::splitSelectedClip()
{
    const auto clipId = arrangementView != nullptr ? arrangementView->selectedClipId : juce::String();
    if (clipId.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucun clip sélectionné"), utf8 ("Sélectionnez un clip avant d'utiliser la commande Split."));
        return;
    }

    // Read once and used for both splits, so the engine and the model cut at the same time even
    // while the transport is moving.
    const double t = edit != nullptr ? edit->getTransport().getPosition() : 0.0;

    if (project.findMidiClip (clipId) != nullptr)
    {
        showTranslatedAlert (utf8 ("Split MIDI non disponible"),
                             utf8 ("La scission concerne les clips audio. Éditez les notes dans le piano-roll ou créez un autre clip MIDI."));
        return;
    }

    const auto* clip = findModelAudioClip (project, clipId);
    // The cut must lie more than 1 ms inside each edge, so neither part is practically empty: a
    // clip from 2 s to 5 s can be cut between 2.001 s and 4.999 s.
    if (clip == nullptr || ! (t > clip->startSeconds + 0.001 && t < clip->endSeconds() - 0.001))
    {
        showTranslatedAlert (utf8 ("Split impossible"), utf8 ("Placez la tête de lecture à l'intérieur du clip sélectionné."));
        return;
    }

    auto before = project;

    engine::WaveAudioClip* rightPart = nullptr;
    // The engine splits first and the model follows. The engine clip already in the table stays as
    // the left part under its old id, and the created one becomes the right part.
    for (size_t i = 0; i < audioClipsById.size(); ++i)
        if (audioClipsById[i].first == clipId && audioClipsById[i].second != nullptr)
            if (auto* created = engine::split (*audioClipsById[i].second, t))
                rightPart = created;

    // The model has not been changed at this point, so there is nothing to restore.
    if (rightPart == nullptr)
    {
        showTranslatedAlert (utf8 ("Split impossible"), utf8 ("Le moteur audio n'a pas pu diviser le clip."));
        return;
    }

    const auto newId = project.splitAudioClip (clipId, t);
    if (newId.isEmpty())
    {
        // The rebuild takes the engine's split back.
        project = std::move (before);
        syncEngineFromProject (true);
        return;
    }

    pushUndoSnapshot (std::move (before));
    // The right part has to be in the table before the next loop, which finds engine clips by id.
    audioClipsById.emplace_back (newId, rightPart);

    // Both parts take their model windows and looks; a crossfade either part carries is laid
    // over them again, so that the edit plays what a rebuild would.
    int trackIndex = -1;
    for (auto* id : { &clipId, &newId })
        if (const auto* part = findModelAudioClip (project, *id, &trackIndex))
            applyModelClipToEngine (audioClipsById, *part);
    // A second pass, because a junction may involve either part: setting a clip's position after
    // its crossfade was laid out would undo that layout.
    if (trackIndex >= 0)
        for (auto* id : { &clipId, &newId })
            syncJunctionsOfClip (project, audioClipsById, project.tracks[(size_t) trackIndex], *id);

    if (arrangementView != nullptr)
    {
        arrangementView->addThumbnail (newId, rightPart->getSourceFile());
        arrangementView->selectClip (newId);
        arrangementView->repaint();
    }
    menuItemsChanged();
}

//==============================================================================
void MainComponent::duplicateSelectedClip (bool repeat)
{
    const auto title = utf8 (repeat ? "Répétition impossible" : "Duplication impossible");
    const auto clipId = arrangementView != nullptr ? arrangementView->selectedClipId : juce::String();
    if (clipId.isEmpty())
    {
        showTranslatedAlert (utf8 ("Aucun clip sélectionné"),
                             utf8 (repeat ? "Sélectionnez le clip à répéter." : "Sélectionnez le clip à dupliquer."));
        return;
    }

    // The MIDI case is completed inside this block and rebuilds the edit; the code after it deals
    // with audio only.
    if (const auto* midiClip = project.findMidiClip (clipId))
    {
        // Copied by value because the paste adds to the project's clips, which can move them in
        // memory and leave the pointer dangling.
        const auto copied = *midiClip;
        juce::String trackId;
        for (auto& track : project.instrumentTracks)
            for (auto& clip : track.clips)
                if (clip.id == clipId && trackId.isEmpty())
                    trackId = track.id;

        if (trackId.isEmpty())
        {
            showTranslatedAlert (title, utf8 ("La piste MIDI de destination n’est plus disponible."));
            return;
        }

        auto before = project;
        juce::String error;
        // The copy starts where the original ends: a clip at beat 4 that lasts 8 beats is repeated
        // at beat 12.
        const auto newId = project.pasteMidiClip (copied, trackId, copied.startBeats + copied.lengthBeats, error);
        if (newId.isEmpty())
        {
            showTranslatedAlert (title, error);
            return;
        }

        // A repetition keeps the name of what it repeats.
        if (repeat)
            for (auto& track : project.instrumentTracks)
                for (auto& clip : track.clips)
                    if (clip.id == newId)
                        clip.name = copied.name;

        pushUndoSnapshot (std::move (before));
        syncEngineFromProject (true);
        if (arrangementView != nullptr)
        {
            arrangementView->revealTrack (trackId);
            arrangementView->selectClip (newId);
        }
        menuItemsChanged();
        return;
    }

    auto before = project;
    juce::String error;
    // The model chooses the place and creates the record first; the engine clip is then built from
    // that record.
    const auto newId = project.duplicateAudioClip (clipId, repeat, error);
    if (newId.isEmpty())
    {
        showTranslatedAlert (title, error);
        if (arrangementView != nullptr)
            arrangementView->repaint();
        return;
    }

    int trackIndex = -1;
    // Points into the project, so it is valid only until the project is replaced. The failure
    // paths below put the old project back and do not use it again.
    const auto* created = findModelAudioClip (project, newId, &trackIndex);
    auto engineTracks = edit != nullptr ? engine::getAudioTracks (*edit) : juce::Array<engine::AudioTrack*>();
    // The model's track position is used directly as an index into the engine's tracks, so both
    // must list the audio tracks first and in the same order.
    if (created == nullptr || trackIndex < 0 || trackIndex >= engineTracks.size())
    {
        // The engine has not been changed yet, so putting the model back is enough and no rebuild
        // is needed.
        project = std::move (before);
        showTranslatedAlert (title, utf8 ("La piste de destination n’est plus disponible dans le moteur."));
        return;
    }

    auto* engineClip = engineTracks[trackIndex]->insertWaveClip (created->name, created->source,
                                                                 { created->startSeconds, created->endSeconds(),
                                                                   created->sourceOffsetSeconds });
    if (engineClip == nullptr)
    {
        project = std::move (before);
        showTranslatedAlert (title, utf8 ("Le moteur audio n'a pas pu créer la nouvelle occurrence."));
        return;
    }

    // From here both sides hold the clip, so the change can be undone as one step. The position
    // was given on insertion, which leaves only the fades, the gain and the mute to apply.
    pushUndoSnapshot (std::move (before));
    applyClipLook (*engineClip, *created);
    // Lets later commands, such as a split, find this engine clip by its model id without a
    // rebuild.
    audioClipsById.emplace_back (newId, engineClip);

    if (arrangementView != nullptr)
    {
        arrangementView->addThumbnail (newId, created->source);
        arrangementView->selectClip (newId);
        arrangementView->repaint();
    }
    menuItemsChanged();
}
} // namespace zendrel
