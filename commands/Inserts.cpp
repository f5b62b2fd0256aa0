// The equaliser and compressor inserts of the strips: their switches, where a strip's settings
// and plugins are, and the hand-over of new settings to the running plugins. Nothing here rebuilds
// the edit; a switch's undo entry is the mixer gesture's.

#include "app/MainComponent.h"

namespace zendrel
{
namespace
{
    // Gives the position of the first record with this id, or -1 when there is none. Callers need
    // the position rather than a pointer because the engine track layout is addressed by index.
    template <typename Records>
    int indexOfId (const Records& records, const juce::String& id)
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == id)
                return (int) i;
        return -1;
    }
} // namespace

// The rebuild's own rules, reached through the component by the code that predates them.
void MainComponent::ensureStandardInsertPlugins (engine::AudioTrack& track, bool compressorFirst)
{
    // The qualifier is needed: without it the name would resolve to this member and the call would
    // recurse without end.
    zendrel::ensureStandardInsertPlugins (track, compressorFirst);
}

void MainComponent::applyInsertParameters (engine::PluginList& plugins, const pedagogical::StandardInsertParameters& parameters)
{
    zendrel::applyInsertParameters (plugins, parameters);
}

//==============================================================================
void MainComponent::setAudioTrackInsertsEnabled (const juce::String& trackId, bool equaliser, bool compressor)
{
    // The model is written first and decides. When it refuses the change, neither the engine nor
    // the mixer is touched.
    if (! project.setAudioTrackInsertsEnabled (trackId, equaliser, compressor))
        return;

    // The index is used unchecked, so this relies on the model's setter having refused an id that
    // names no audio track.
    const int i = indexOfId (project.tracks, trackId);
    const auto& track = project.tracks[(size_t) i];
    // Without an edit, or without an engine track at that position, the switch still stands in the
    // model and only the mixer is repainted.
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (makeEngineTrackLayout (project).audioTrack (i)) : nullptr)
    {
        auto& plugins = engineTrack->getPluginList();
        // Must be read before the next call, which may add the missing plugin. With only the
        // equaliser present this is false, and the strip's settings are then handed to both
        // plugins.
        const bool bothThere = findStandardEqualiserPlugin (plugins) != nullptr && findStandardCompressorPlugin (plugins) != nullptr;
        zendrel::ensureStandardInsertPlugins (*engineTrack, track.compressorBeforeEq);
        // A plugin made here must play the strip's settings, not its defaults.
        if (! bothThere)
            zendrel::applyInsertParameters (plugins, track.inserts);
        // Comes last, so that a plugin just made already has the strip's settings when its switch
        // is set.
        setStandardInsertsEnabled (plugins, equaliser, compressor);
    }

    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setInstrumentTrackInsertsEnabled (const juce::String& trackId, bool equaliser, bool compressor)
{
    if (! project.setInstrumentTrackInsertsEnabled (trackId, equaliser, compressor))
        return;

    // Unlike the audio track version, no plugin is made here: the flags go to the plugin list as
    // it stands. The lookup gives null for an external track or without an edit, and then only the
    // model holds the new flags.
    if (auto* plugins = findInsertPluginList ({ 1, trackId }))
        setStandardInsertsEnabled (*plugins, equaliser, compressor);

    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setGroupInsertsEnabled (const juce::String& groupId, bool equaliser, bool compressor)
{
    if (! project.setGroupInsertsEnabled (groupId, equaliser, compressor))
        return;

    if (auto* plugins = findInsertPluginList ({ 2, groupId }))
        setStandardInsertsEnabled (*plugins, equaliser, compressor);

    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setMasterInsertsEnabled (bool equaliser, bool compressor)
{
    // The master needs no lookup and no result is tested, so the engine and the mixer are
    // refreshed at each call, even when the flags were already set.
    project.setMasterInsertsEnabled (equaliser, compressor);
    if (edit != nullptr)
        applyMasterInserts (*edit, project);

    if (mixerView != nullptr)
        mixerView->repaint();
}

//==============================================================================
pedagogical::StandardInsertParameters* MainComponent::findInsertParameters (const StandardInsertTarget& target)
{
    // The pointer leads into the project itself, so it must not be kept across a change that may
    // replace or move the tracks. The insert editor's callbacks ask for it again each time.
    switch (target.kind)
    {
        case 0:
            if (auto* track = project.findAudioTrack (target.id))
                return &track->inserts;
            return nullptr;
        case 1:
            // An external track counts as having no inserts. The insert editor tells it from a
            // deleted track by looking the track up itself.
            if (auto* track = project.findInstrumentTrack (target.id); track != nullptr && track->instrument != pedagogical::externalInstrumentType)
                return &track->inserts;
            return nullptr;
        case 2:
            if (const int g = indexOfId (project.groupTracks, target.id); g >= 0)
                return &project.groupTracks[(size_t) g].inserts;
            return nullptr;
        case 3:
            return &project.masterInserts;
        default:
            return nullptr;
    }
}

engine::PluginList* MainComponent::findInsertPluginList (const StandardInsertTarget& target)
{
    // A strip may have settings in the model and no plugins yet, so callers must expect null even
    // where findInsertParameters succeeds.
    if (edit == nullptr)
        return nullptr;

    const auto layout = makeEngineTrackLayout (project);
    // Stays -1 for an unknown kind, a missing strip or an external track, and goes as such to the
    // track lookup at the end.
    int index = -1;

    switch (target.kind)
    {
        case 0:
            if (const int i = indexOfId (project.tracks, target.id); i >= 0)
                index = layout.audioTrack (i);
            break;
        case 1:
            if (const int k = indexOfId (project.instrumentTracks, target.id);
                k >= 0 && project.instrumentTracks[(size_t) k].instrument != pedagogical::externalInstrumentType)
                index = layout.instrumentTrack (k);
            break;
        case 2:
            if (const int g = indexOfId (project.groupTracks, target.id); g >= 0)
                index = layout.group (g);
            break;
        case 3:
            // The master's plugins belong to the edit and not to an engine track, so this case
            // returns without using the layout.
            return &edit->getMasterPluginList();
        default:
            break;
    }

    auto* engineTrack = edit->getAudioTrack (index);
    return engineTrack != nullptr ? &engineTrack->getPluginList() : nullptr;
}

bool MainComponent::setStandardInsertParameters (const StandardInsertTarget& target, const pedagogical::StandardInsertParameters& parameters)
{
    // The track setter receives an id without its kind, so the lookup first confirms that this
    // kind of strip exists and has inserts. An external instrument track is turned away there.
    bool changed = false;
    if (target.kind == 3)
        changed = project.setMasterInsertParameters (parameters);
    else if (target.kind >= 0 && target.kind <= 2 && findInsertParameters (target) != nullptr)
        changed = project.setTrackInsertParameters (target.id, parameters);

    // False also tells the insert editor's commit that nothing changed, so that it keeps its
    // snapshot and makes no undo entry.
    if (! changed)
        return false;

    // The stored settings, as the next rebuild will hand them over.
    if (auto* plugins = findInsertPluginList (target))
        zendrel::applyInsertParameters (*plugins, *findInsertParameters (target));

    if (mixerView != nullptr)
        mixerView->repaint();
    return true;
}
} // namespace zendrel
