// The two sends of a track (send n feeds the n-th auxiliary return): their level, mute switch and
// pre/post-fader position, applied to the running send plugins. A level drag's undo entry is the
// mixer gesture's; a mute or position change makes its own. Nothing here rebuilds the edit.

#include "app/MainComponent.h"

namespace zendrel
{
namespace
{
    // Slot 0 reads the delay fields and any other index the reverb fields, so the number is not
    // checked here. A caller must have limited it to 0 or 1 first, as changeSendOptions does.
    template <typename Track>
    double sendLevelOf (const Track& track, int send)
    {
        return send == 0 ? track.delaySendDb : track.reverbSendDb;
    }

    template <typename Track>
    bool sendMutedOf (const Track& track, int send)
    {
        return send == 0 ? track.delaySendMuted : track.reverbSendMuted;
    }

    template <typename Track>
    bool sendPreFaderOf (const Track& track, int send)
    {
        return send == 0 ? track.delaySendPreFader : track.reverbSendPreFader;
    }

    // Gives the position of the first record with this id, or -1 when none has it. Both track
    // lists go through it, and the position is what the engine layout takes as input.
    template <typename Records>
    int indexOfId (const Records& records, const juce::String& id)
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].id == id)
                return (int) i;
        return -1;
    }

    // Where a track sits among the edit's tracks, or -1.
    int engineIndexOfTrack (const pedagogical::ProjectModel& model, const juce::String& trackId, bool instrumentTrack)
    {
        // The layout is worked out anew from the model on each call, so the index follows the
        // tracks as they stand now. It should not be kept across a change of the track list.
        const auto layout = makeEngineTrackLayout (model);
        if (instrumentTrack)
        {
            const int k = indexOfId (model.instrumentTracks, trackId);
            return k >= 0 ? layout.instrumentTrack (k) : -1;
        }
        const int i = indexOfId (model.tracks, trackId);
        return i >= 0 ? layout.audioTrack (i) : -1;
    }

    // The send's mute switch and position, for a track of either kind. The position moves the
    // plugin to the other side of the fader; a refused move leaves the model as it was (the undo
    // entry already made stays).
    template <typename Track>
    void changeSendOptions (MainComponent& main, const Track& track, int engineIndex, int send, bool muted, bool preFader,
                            const std::function<bool (bool muted, bool preFader)>& writeModel)
    {
        // A send exists only with its auxiliary, and there are at most two. With one auxiliary the
        // limit is min(1, 2) = 1, so send 0 passes and send 1 is ignored; with three it is 2.
        if (send < 0 || send >= juce::jmin ((int) main.getProject().auxTracks.size(), 2))
            return;

        // Kept as copies because writeModel changes the project that track refers to. The old
        // values are needed afterwards, to tell whether the position changed and to restore the
        // model.
        const bool wasMuted = sendMutedOf (track, send);
        const bool wasPreFader = sendPreFaderOf (track, send);
        // Only a change of position is held back during a take; a mute alone goes through. A call
        // that changes both is refused as a whole, before anything is written.
        if (preFader != wasPreFader && main.isTakeBusy())
        {
            main.showTranslatedAlert (juce::String::fromUTF8 ("Position du départ verrouillée"),
                                      juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de basculer ce départ entre pré-fader et post-fader."));
            return;
        }
        if (muted == wasMuted && preFader == wasPreFader)
            return;

        auto* engineTrack = main.getEdit() != nullptr ? main.getEdit()->getAudioTrack (engineIndex) : nullptr;
        if (engineTrack == nullptr)
            return;
        auto* plugin = engineTrack->getAuxSendPlugin (send);
        // A track may not have its send plugin yet, so the bus routing is synchronised once and
        // the plugin looked up again. A second miss gives up before the undo entry and the model
        // write.
        if (plugin == nullptr)
        {
            main.syncBusRoutingToEngine();
            plugin = engineTrack->getAuxSendPlugin (send);
        }
        if (plugin == nullptr)
            return;

        // The undo entry has to come before writeModel, so that it holds the state to return to.
        // It comes after the early returns, so a call that changes nothing or finds no plugin adds
        // no undo step.
        main.pushCurrentModelToUndo();
        if (! writeModel (muted, preFader))
            return;

        if (preFader != wasPreFader && ! placeAuxSendRelativeToFader (*engineTrack, *plugin, preFader))
        {
            writeModel (wasMuted, wasPreFader);
            return;
        }

        applyAuxSendLevel (*plugin, sendLevelOf (track, send), muted);
        if (auto* mixer = main.getMixerView())
            mixer->repaint();
    }
} // namespace

//==============================================================================
void MainComponent::setAudioTrackSendLevel (const juce::String& trackId, int send, double db)
{
    if (! project.setAudioTrackSendLevel (trackId, send, db))
        return;

    // The level and mute sent to the plugin are read back from the model instead of using db
    // directly, so the engine gets what the model holds.
    const auto& track = *project.findAudioTrack (trackId);
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (engineIndexOfTrack (project, trackId, false)) : nullptr)
        if (auto* plugin = engineTrack->getAuxSendPlugin (send))
            applyAuxSendLevel (*plugin, sendLevelOf (track, send), sendMutedOf (track, send));

    if (mixerView != nullptr)
        mixerView->repaint();
}

void MainComponent::setInstrumentTrackSendLevel (const juce::String& trackId, int send, double db)
{
    if (! project.setInstrumentTrackSendLevel (trackId, send, db))
        return;

    // Works as for an audio track, except that the engine index comes from the instrument part of
    // the layout. Without an edit or a send plugin, only the model and the mixer display change.
    const auto& track = *project.findInstrumentTrack (trackId);
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (engineIndexOfTrack (project, trackId, true)) : nullptr)
        if (auto* plugin = engineTrack->getAuxSendPlugin (send))
            applyAuxSendLevel (*plugin, sendLevelOf (track, send), sendMutedOf (track, send));

    if (mixerView != nullptr)
        mixerView->repaint();
}

//==============================================================================
void MainComponent::setAudioTrackSendOptions (const juce::String& trackId, int send, bool muted, bool preFader)
{
    if (const auto* track = project.findAudioTrack (trackId))
        changeSendOptions (*this, *track, engineIndexOfTrack (project, trackId, false), send, muted, preFader,
                           [this, trackId, send] (bool m, bool p) { return project.setAudioTrackSendOptions (trackId, send, m, p); });
}

void MainComponent::setInstrumentTrackSendOptions (const juce::String& trackId, int send, bool muted, bool preFader)
{
    // A track of the external type is left out: it gives no audio in its strip, so there is
    // nothing for a send to take.
    if (const auto* track = project.findInstrumentTrack (trackId); track != nullptr && track->instrument != pedagogical::externalInstrumentType)
        changeSendOptions (*this, *track, engineIndexOfTrack (project, trackId, true), send, muted, preFader,
                           [this, trackId, send] (bool m, bool p) { return project.setInstrumentTrackSendOptions (trackId, send, m, p); });
}
} // namespace zendrel
