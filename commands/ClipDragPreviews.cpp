// The bodies of the arrangement's drag hooks. A drag made its one undo entry when it began
// (beginGesture); single-clip steps then change the model and the matching engine clips in
// place, with no rebuild and no model copy. Moves to another track, grouped moves and trims,
// and MIDI commits go through a model operation and rebuild.

#include "app/MainComponent.h"
#include "commands/ClipEngineSync.h"

#include "language/InterfaceTranslation.h"

#include <algorithm>

namespace zendrel
{
namespace
{
    // A crossfade shorter than this cannot be set from the arrangement.
    constexpr double shortestCrossfadeSeconds = 0.01;

    // Looks only among audio clips, so the id of a MIDI clip gives false. trimSelectedAudioClips
    // relies on that to pick the audio part out of a mixed selection.
    bool containsAudioClip (const pedagogical::ProjectModel& model, const juce::String& clipId)
    {
        return findModelAudioClip (model, clipId) != nullptr;
    }

    // The selection the fade and gain steps act on: the arrangement's, or the dragged clip alone
    // when the drag started outside it.
    juce::StringArray dragSelection (const ArrangementView* view, const juce::String& clipId)
    {
        auto ids = view != nullptr ? view->selectedClipIds : juce::StringArray();
        // With A and B selected, a drag on B acts on both, while a drag on C acts on C alone and
        // leaves the selection itself as it was. A null view ends here too, since its empty list
        // cannot contain the clip.
        if (! ids.contains (clipId))
            ids = juce::StringArray (clipId);
        return ids;
    }
} // namespace

//==============================================================================
void MainComponent::syncJunctionToEngine (const juce::String& leftClipId, const juce::String& rightClipId)
{
    // The namespace qualifier is needed: inside the class the plain name finds this two-argument
    // member first and hides the free function.
    zendrel::syncJunctionToEngine (project, audioClipsById, leftClipId, rightClipId);
}

// Takes absolute values, not deltas, so a drag can call it at each step without the steps adding
// up. moveAudioClip also goes through it, with the duration and source offset unchanged.
void MainComponent::previewAudioClipTrim (const juce::String& clipId, double start, double duration, double sourceOffset)
{
    if (! containsAudioClip (project, clipId))
        return;

    // Taken off the model before the window changes. The returned list is kept because it is the
    // only record here of which pairs must be synced once the clip has its new window.
    const auto removed = project.removeCrossfadesOfClip (clipId);

    for (auto& track : project.tracks)
        for (auto& clip : track.clips)
        {
            if (clip.id != clipId)
                continue;
            clip.startSeconds = start;
            // Seconds and beats describe the same position and must change together: at tempo 120,
            // a start of 3 s becomes 3 * 120 / 60 = 6 beats.
            clip.startBeats = start * project.tempo / 60.0;
            clip.durationSeconds = duration;
            clip.sourceOffsetSeconds = sourceOffset;
            // The fade-in is fitted first and the fade-out gets what remains, so the two never
            // overlap. A clip cut to 2 s with fades of 1.5 s and 1 s keeps 1.5 s in and 0.5 s out.
            clip.fadeInSeconds = juce::jmin (clip.fadeInSeconds, duration);
            clip.fadeOutSeconds = juce::jmin (clip.fadeOutSeconds, duration - clip.fadeInSeconds);
            // Comes after the last field is written, because the engine clip takes its window,
            // fades and gain from the model clip as it stands now.
            applyModelClipToEngine (audioClipsById, clip);
        }

    // With the crossfade gone both neighbours go back to their plain windows.
    for (auto& crossfade : removed)
        syncJunctionToEngine (crossfade.leftClipId, crossfade.rightClipId);

    if (arrangementView != nullptr)
        arrangementView->repaint();
}

// Returns true only when the clip moved. No undo entry is pushed on either path: the one made when
// the drag began covers them.
bool MainComponent::moveAudioClip (const juce::String& clipId, const juce::String& trackId, double startSeconds)
{
    int trackIndex = -1;
    // trackIndex is meaningful only when a clip is found. The null test must stay ahead of the
    // indexing below, where -1 cast to size_t would be a huge index.
    const auto* clip = findModelAudioClip (project, clipId, &trackIndex);
    if (clip == nullptr)
        return false;

    if (project.tracks[(size_t) trackIndex].id != trackId)
    {
        juce::String error;
        if (! project.moveAudioClip (clipId, trackId, startSeconds, error))
        {
            // An empty error means the model refused without a message, and the move then ends
            // silently.
            if (error.isNotEmpty())
                showTranslatedAlert (juce::String::fromUTF8 ("Déplacement impossible"), error);
            return false;
        }

        // The rebuild comes before the selection, so that selectClip works on the arrangement as
        // it is after the move.
        syncEngineFromProject (true);
        if (arrangementView != nullptr)
            arrangementView->selectClip (clipId);
        return true;
    }

    // Within its track the clip moves in place, between its neighbours.
    if (std::abs (clip->startSeconds - startSeconds) <= 1.0e-6)
        return false;

    // A shift of a microsecond or less has already returned, so a drag that goes nowhere does not
    // cost the clip its crossfades. A real move does drop them, as a trim would.
    previewAudioClipTrim (clipId, startSeconds, clip->durationSeconds, clip->sourceOffsetSeconds);
    return true;
}

// Moves the edge two clips share. The left clip keeps its start and the right clip keeps its end,
// so the pair covers the same span before and after.
void MainComponent::previewJunctionMove (const juce::String& leftClipId, const juce::String& rightClipId, double timeSeconds)
{
    auto* left = findModelAudioClip (project, leftClipId);
    auto* right = findModelAudioClip (project, rightClipId);
    if (left == nullptr || right == nullptr)
        return;

    // The old start and duration are saved because the lines below overwrite them and still need
    // them. With left at 0-4 s and right at 4-10 s, offset 1 s, a move to 5 s gives left 5 s long
    // and right starting at 5 s, lasting 4 + 6 - 5 = 5 s, with offset 1 + 5 - 4 = 2 s.
    const double rightStart = right->startSeconds;
    const double rightDuration = right->durationSeconds;
    left->durationSeconds = timeSeconds - left->startSeconds;
    right->startSeconds = timeSeconds;
    right->durationSeconds = rightStart + rightDuration - timeSeconds;
    right->startBeats = timeSeconds * project.tempo / 60.0;
    right->sourceOffsetSeconds += timeSeconds - rightStart;

    // Done after both durations are final, since each fade is limited by the new length of its
    // clip.
    for (auto* clip : { left, right })
    {
        clip->fadeInSeconds = juce::jmin (clip->fadeInSeconds, clip->durationSeconds);
        clip->fadeOutSeconds = juce::jmin (clip->fadeOutSeconds, clip->durationSeconds - clip->fadeInSeconds);
    }

    // The crossfade follows the media margins left around the new junction; when they no longer
    // allow the shortest crossfade it goes, as a trim removes it, rather than staying longer
    // than the media allow (the document could not be read back).
    for (auto& track : project.tracks)
    {
        // The pair is matched in order, left then right. A crossfade that either clip has with
        // another neighbour is not touched.
        const auto crossfade = std::find_if (track.crossfades.begin(), track.crossfades.end(), [&] (const pedagogical::Crossfade& c) {
            return c.leftClipId == leftClipId && c.rightClipId == rightClipId;
        });
        if (crossfade == track.crossfades.end())
            continue;

        // The margin depends on the windows just written to the model, so this test cannot move
        // above them. The toggle acts as a removal because the crossfade is known to exist here.
        // Otherwise its present length is submitted again, to be settled against the new margins.
        if (project.getMaxCrossfadeDuration (leftClipId, rightClipId) < shortestCrossfadeSeconds)
            project.toggleCrossfade (leftClipId, rightClipId, 0.0);
        else
            project.setCrossfadeDuration (leftClipId, rightClipId, crossfade->durationSeconds);
    }

    // Both engine clips get their plain windows first and the junction is synced last. In the
    // reverse order these windows would overwrite what the sync had set for the crossfade.
    if (const auto* l = findModelAudioClip (project, leftClipId))
        applyAudioClipWindow (audioClipsById, leftClipId, l->startSeconds, l->durationSeconds, l->sourceOffsetSeconds,
                              l->fadeInSeconds, l->fadeOutSeconds);
    if (const auto* r = findModelAudioClip (project, rightClipId))
        applyAudioClipWindow (audioClipsById, rightClipId, r->startSeconds, r->durationSeconds, r->sourceOffsetSeconds,
                              r->fadeInSeconds, r->fadeOutSeconds);

    syncJunctionToEngine (leftClipId, rightClipId);
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

// The dragged clip takes the given lengths, and the other selected clips change by the same
// difference from their own lengths.
void MainComponent::previewClipFades (const juce::String& clipId, double fadeIn, double fadeOut)
{
    const auto ids = dragSelection (arrangementView.get(), clipId);
    // Differences are measured from the state at the start of the drag, so a limit met on the way
    // leaves no trace. If the dragged fade goes from 0.5 s to 0.2 s, another clip's 0.1 s fade
    // stops at 0. Back at 0.5 s the difference is 0 and the other returns to 0.1 s, where steps
    // added to the live value would give 0.3 s.
    const auto& reference = gestureSnapshot.has_value() ? *gestureSnapshot : project;

    const auto* dragged = findModelAudioClip (reference, clipId);
    // Worked out before the loop: without a snapshot the reference is the live project, and the
    // loop changes the very clip read here.
    const double deltaIn = fadeIn - (dragged != nullptr ? dragged->fadeInSeconds : 0.0);
    const double deltaOut = fadeOut - (dragged != nullptr ? dragged->fadeOutSeconds : 0.0);

    for (auto& track : project.tracks)
        for (auto& clip : track.clips)
        {
            if (! ids.contains (clip.id))
                continue;

            // A clip absent from the snapshot is measured from its current fades instead.
            const auto* ref = findModelAudioClip (reference, clip.id);
            if (ref == nullptr)
                ref = &clip;

            const bool isDragged = clip.id == clipId;
            // Here too the fade-in has priority. In a 2 s clip, a fade-in of 1.5 s limits the
            // fade-out to 0.5 s, whatever was asked.
            const double newIn = juce::jlimit (0.0, clip.durationSeconds, isDragged ? fadeIn : ref->fadeInSeconds + deltaIn);
            const double newOut = juce::jlimit (0.0, clip.durationSeconds - newIn, isDragged ? fadeOut : ref->fadeOutSeconds + deltaOut);
            clip.fadeInSeconds = newIn;
            clip.fadeOutSeconds = newOut;
        }

    // The whole list is walked because an id may have more than one engine clip. MIDI ids in the
    // selection match no audio clip and pass through without effect.
    for (auto& [id, engineClip] : audioClipsById)
        if (engineClip != nullptr && ids.contains (id))
            if (const auto* clip = findModelAudioClip (project, id))
            {
                engineClip->setFadeInType (engine::WaveAudioClip::linearFade);
                engineClip->setFadeOutType (engine::WaveAudioClip::linearFade);
                engineClip->setFadeIn (clip->fadeInSeconds);
                engineClip->setFadeOut (clip->fadeOutSeconds);
            }

    if (arrangementView != nullptr)
        arrangementView->repaint();
}

void MainComponent::previewClipGain (const juce::String& clipId, double gainDb)
{
    const auto ids = dragSelection (arrangementView.get(), clipId);
    const auto& reference = gestureSnapshot.has_value() ? *gestureSnapshot : project;

    const auto* dragged = findModelAudioClip (reference, clipId);
    // The same number of decibels is added to each clip, which keeps their balance: dragging one
    // from -6 to -3 dB takes another from -10 to -7 dB.
    const double delta = gainDb - (dragged != nullptr ? dragged->gainDb : 0.0);

    // Holds only the ids whose gain the model reported as changed, so the other engine clips are
    // left alone.
    juce::StringArray changed;
    for (auto& id : ids)
        if (const auto* ref = findModelAudioClip (reference, id))
            if (project.setAudioClipGain (id, id == clipId ? gainDb : ref->gainDb + delta))
                changed.add (id);

    if (changed.isEmpty())
        return;

    // The gain is read back from the model rather than reused from above, so the engine plays the
    // value the model stored.
    for (auto& [id, engineClip] : audioClipsById)
        if (engineClip != nullptr && changed.contains (id))
            if (const auto* clip = findModelAudioClip (project, id))
                engineClip->setGainDB ((float) clip->gainDb);

    if (arrangementView != nullptr)
        arrangementView->repaint();
}

void MainComponent::previewCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId, double duration)
{
    // When the model refuses the length, the engine and the display keep the previous one.
    if (! project.setCrossfadeDuration (leftClipId, rightClipId, duration))
        return;

    syncJunctionToEngine (leftClipId, rightClipId);
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

//==============================================================================
bool MainComponent::applyGroupedClipEdit (const juce::StringArray& selection, bool recordUndo,
                                          const std::function<bool (pedagogical::ProjectModel&)>& operation)
{
    // Read before the rebuild, so that the main clip of the selection can be restored with the
    // rest afterwards.
    const auto primary = arrangementView != nullptr ? arrangementView->selectedClipId : juce::String();

    // The model is copied only when an undo entry is wanted, and always before the operation
    // changes it.
    std::optional<pedagogical::ProjectModel> before;
    if (recordUndo)
        before = project;

    // Nothing is rolled back here, so an operation that returns false must have left the model as
    // it found it.
    if (! operation (project))
        return false;

    if (before.has_value())
        pushUndoSnapshot (std::move (*before));
    syncEngineFromProject (true);
    if (arrangementView != nullptr)
        arrangementView->setSelectedClips (selection, primary);
    return true;
}

bool MainComponent::moveSelectedClipsBy (const juce::StringArray& clipIds, double deltaSeconds, bool recordUndo,
                                         juce::String& error)
{
    // The shift is given in both units: 1.5 s at tempo 120 is also 3 beats. Capturing by reference
    // is enough because the operation runs before applyGroupedClipEdit returns.
    return applyGroupedClipEdit (clipIds, recordUndo, [&] (pedagogical::ProjectModel& model) {
        return model.moveClipsBy (clipIds, deltaSeconds, deltaSeconds * model.tempo / 60.0, error);
    });
}

bool MainComponent::trimSelectedAudioClips (const juce::StringArray& clipIds, bool fromStart, double deltaSeconds,
                                            bool recordUndo, juce::String& error)
{
    // Each id is kept once, so a repeated one is not trimmed twice. The full clipIds still goes to
    // applyGroupedClipEdit, which keeps the MIDI clips selected after the rebuild.
    juce::StringArray audioIds;
    for (auto& id : clipIds)
        if (containsAudioClip (project, id))
            audioIds.addIfNotAlreadyThere (id);

    return applyGroupedClipEdit (clipIds, recordUndo, [&] (pedagogical::ProjectModel& model) {
        return model.trimAudioClips (audioIds, fromStart, deltaSeconds, error);
    });
}

bool MainComponent::trimSelectedMidiClips (const juce::StringArray& clipIds, bool fromStart, double deltaBeats,
                                           bool recordUndo, juce::String& error)
{
    // Mirrors the audio version, with the delta in beats and the audio clips left out but still
    // selected.
    juce::StringArray midiIds;
    for (auto& id : clipIds)
        if (project.findMidiClip (id) != nullptr)
            midiIds.addIfNotAlreadyThere (id);

    return applyGroupedClipEdit (clipIds, recordUndo, [&] (pedagogical::ProjectModel& model) {
        return model.trimMidiClips (midiIds, fromStart, deltaBeats, error);
    });
}

bool MainComponent::trimMidiClip (const juce::String& clipId, double startBeats, double lengthBeats)
{
    // Copied before the attempt and pushed only on success, so a refused trim leaves no empty undo
    // step.
    auto before = project;
    juce::String error;
    if (! project.trimMidiClip (clipId, startBeats, lengthBeats, error))
    {
        if (error.isNotEmpty())
            showTranslatedAlert ("Trim MIDI impossible", error);
        return false;
    }

    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);
    if (arrangementView != nullptr)
        arrangementView->selectClip (clipId);
    return true;
}

bool MainComponent::moveMidiClipTo (const juce::String& clipId, const juce::String& trackId, double startBeats, juce::String& error)
{
    auto before = project;
    // The reason for a refusal goes back to the caller through error; unlike trimMidiClip, no
    // alert is shown here.
    if (! project.moveMidiClip (clipId, trackId, startBeats, error))
        return false;

    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);
    if (arrangementView != nullptr)
        arrangementView->selectClip (clipId);
    if (mixerView != nullptr)
    {
        // The mixer follows the clip to its destination track. An empty track id clears the
        // mixer's selection instead of leaving an empty id in the list.
        mixerView->selectedTrackIds = trackId.isEmpty() ? juce::StringArray() : juce::StringArray (trackId);
        mixerView->selectTrack (trackId);
    }
    return true;
}
} // namespace zendrel
