// A groovebox track's plugin in the running edit, and its pattern handed to it without a rebuild.

#include "app/InstrumentSettings.h"
#include "app/MainComponent.h"

#include <plugins/GrooveboxPlugin.h>

namespace zendrel
{
pedagogical::GrooveboxPlugin* MainComponent::findGrooveboxPlugin (const juce::String& trackId) const
{
    if (edit == nullptr)
        return nullptr;

    for (size_t i = 0; i < project.instrumentTracks.size(); ++i)
    {
        const auto& track = project.instrumentTracks[i];
        if (track.id != trackId)
            continue;
        if (track.instrument != pedagogical::grooveboxInstrumentType)
            return nullptr;

        // The rebuild creates the audio tracks' engine tracks first, then the instrument tracks'.
        auto* engineTrack = edit->getAudioTrack (makeEngineTrackLayout (project).instrumentTrack ((int) i));
        return engineTrack != nullptr ? engineTrack->getPluginList().findFirst<pedagogical::GrooveboxPlugin>() : nullptr;
    }
    return nullptr;
}

void MainComponent::syncGrooveboxToEngine (const juce::String& trackId)
{
    const auto* track = project.findInstrumentTrack (trackId);
    auto* plugin = findGrooveboxPlugin (trackId);
    if (track == nullptr || plugin == nullptr)
        return;

    plugin->setParameters (makeGrooveboxPluginParameters (track->groovebox, standaloneGrooveboxTrackIds.contains (trackId)));
    plugin->setProjectTempo (project.tempo);
    plugin->setProjectPlaying (false);
}
} // namespace zendrel
