// The mixer's continuous values: the faders, pans, mute and solo of the tracks and the levels of
// the groups, the auxiliary returns and the master. Every step writes the model and the matching
// engine objects in place, without a rebuild, so that playback goes on under a fader; the view's
// gesture start has already made the gesture's one undo entry. They keep working during a take.

#include "app/MainComponent.h"

#include <cmath>

namespace zendrel
{
namespace
{
    constexpr double mixTolerance = 1.0e-6;

    struct MixValues
    {
        double volumeDb = 0.0;
        double pan = 0.0;
        bool muted = false;
        bool solo = false;
    };

    bool isExternal (const pedagogical::InstrumentTrack& track)
    {
        return track.instrument == pedagogical::externalInstrumentType;
    }

    // The mix of an audio track, or of an instrument track that has a fader.
    std::optional<MixValues> findFaderMix (const pedagogical::ProjectModel& model, const juce::String& id)
    {
        if (const auto* track = model.findAudioTrack (id))
            return MixValues { track->volumeDb, track->pan, track->muted, track->solo };
        if (const auto* track = model.findInstrumentTrack (id); track != nullptr && ! isExternal (*track))
            return MixValues { track->volumeDb, track->pan, track->muted, track->solo };
        return std::nullopt;
    }

    bool writeMix (pedagogical::ProjectModel& model, const juce::String& id, const MixValues& mix)
    {
        return model.setAudioTrackMix (id, mix.volumeDb, mix.pan, mix.muted, mix.solo)
            || model.setInstrumentTrackMix (id, mix.volumeDb, mix.pan, mix.muted, mix.solo);
    }

    template <typename Records>
    int indexOfId (const Records& records, const juce::String& id)
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == id)
                return (int) i;
        return -1;
    }
} // namespace

//==============================================================================
void MainComponent::setTrackMixerValues (const juce::String& trackId, double volumeDb, double pan, bool muted, bool solo)
{
    juce::StringArray written;

    if (const auto* external = project.findInstrumentTrack (trackId); external != nullptr && isExternal (*external))
    {
        // An external MIDI track has no fader: its level and pan are ignored, but mute and solo
        // silence what it sends to its instrument.
        project.setInstrumentTrackMix (trackId, external->volumeDb, external->pan, muted, solo);
        written.add (trackId);
    }
    else if (const auto current = findFaderMix (project, trackId))
    {
        // Several selected strips move together by the gesture's delta, each from its own value
        // at the gesture's start, so that a strip held at a limit does not drift from the others.
        auto reference = [this] (const juce::String& id) {
            const auto atStart = gestureSnapshot.has_value() ? findFaderMix (*gestureSnapshot, id) : std::nullopt;
            return atStart.has_value() ? atStart : findFaderMix (project, id);
        };

        const auto start = *reference (trackId);
        const double levelDelta = volumeDb - start.volumeDb;
        const double panDelta = pan - start.pan;
        const bool movesFader = std::abs (levelDelta) > mixTolerance || std::abs (panDelta) > mixTolerance
                             || std::abs (volumeDb - current->volumeDb) > mixTolerance
                             || std::abs (pan - current->pan) > mixTolerance;

        auto targets = mixerView != nullptr ? mixerView->selectedTrackIds : juce::StringArray();
        if (! targets.contains (trackId) || ! movesFader)
            targets = juce::StringArray (trackId);

        for (auto& id : targets)
        {
            const auto now = findFaderMix (project, id);
            if (! now.has_value())
                continue;

            MixValues mix { volumeDb, pan, muted, solo };
            if (id != trackId)
            {
                const auto from = *reference (id);
                mix = { from.volumeDb + levelDelta, from.pan + panDelta, now->muted, now->solo };
            }

            if (writeMix (project, id, mix))
                written.addIfNotAlreadyThere (id);
        }
    }

    if (edit != nullptr)
    {
        const auto layout = makeEngineTrackLayout (project);
        for (auto& id : written)
        {
            if (const int i = indexOfId (project.tracks, id); i >= 0)
            {
                const auto& track = project.tracks[(size_t) i];
                if (auto* engineTrack = edit->getAudioTrack (layout.audioTrack (i)))
                    applyTrackMix (*engineTrack, track.volumeDb, track.pan, track.muted, track.solo);
            }
            else if (const int k = indexOfId (project.instrumentTracks, id); k >= 0)
            {
                const auto& track = project.instrumentTracks[(size_t) k];
                if (auto* engineTrack = edit->getAudioTrack (layout.instrumentTrack (k)))
                    applyTrackMix (*engineTrack, track.volumeDb, track.pan, track.muted, track.solo);
            }
        }
    }

    if (written.isEmpty())
        return;
    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

//==============================================================================
void MainComponent::setMasterLevel (double db, bool muted)
{
    const double level = project.setMasterLevel (db, muted);
    if (edit != nullptr)
        applyMasterLevel (*edit, level, muted);
    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setAuxLevel (const juce::String& auxId, double db, bool muted)
{
    if (! project.setAuxTrackLevel (auxId, db, muted))
        return;

    const int a = indexOfId (project.auxTracks, auxId);
    const auto& aux = project.auxTracks[(size_t) a];
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (makeEngineTrackLayout (project).auxiliary (a)) : nullptr)
        applyBusLevel (*engineTrack, aux.volumeDb, aux.muted || ! aux.effectEnabled);

    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setGroupLevel (const juce::String& groupId, double db, bool muted)
{
    if (! project.setGroupTrackLevel (groupId, db, muted))
        return;

    const int g = indexOfId (project.groupTracks, groupId);
    const auto& group = project.groupTracks[(size_t) g];
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (makeEngineTrackLayout (project).group (g)) : nullptr)
        applyBusLevel (*engineTrack, group.volumeDb, group.muted);

    if (mixerView != nullptr)
        mixerView->repaint();
}
} // namespace zendrel
