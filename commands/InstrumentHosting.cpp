/*
 * Gives the editor hosts two helpers: a wrapper that turns a gesture's first successful change
 * into an undo snapshot, and a lookup from an instrument track's id to its engine track.
 */
#include "commands/InstrumentHosting.h"

#include "app/EditRebuildAppliers.h"
#include "app/MainComponent.h"

namespace zendrel
{
bool EditorGestureUndo::commit (MainComponent& main, const std::function<bool()>& change)
{
    std::optional<pedagogical::ProjectModel> before;
    // Copied before change() runs, since the old state is gone afterwards.
    if (! entryMade)
        before = main.getProject();

    if (! change())
        return false;

    if (before.has_value())
    {
        main.pushUndoSnapshot (std::move (*before));
        entryMade = true;
    }
    return true;
}

engine::AudioTrack* findInstrumentEngineTrack (engine::Edit* edit, const pedagogical::ProjectModel& project,
                                               const juce::String& trackId)
{
    if (edit == nullptr)
        return nullptr;

    // The position in instrumentTracks selects the engine track, not the id itself.
    for (size_t k = 0; k < project.instrumentTracks.size(); ++k)
        if (project.instrumentTracks[k].id == trackId)
            return edit->getAudioTrack (makeEngineTrackLayout (project).instrumentTrack ((int) k));
    return nullptr;
}
} // namespace zendrel
