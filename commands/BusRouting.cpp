// The buses on the running edit: every track's sends and every auxiliary return's plugins made to
// match the model, and an auxiliary effect edit written into the model and its running plugin.

#include "app/MainComponent.h"

#include "editors/AuxEditorParameters.h"

#include <cmath>

namespace zendrel
{
namespace
{
    // The tolerance keeps the rounding of unit conversions, such as percent to fraction and back,
    // from passing for a change made by the user.
    bool differs (double a, double b)
    {
        return std::abs (a - b) > 1.0e-9;
    }

    // The auxiliary's settings with what the gesture changed (after against before) taken from
    // after, for the auxiliary's own effect only.
    pedagogical::AuxEffectSettings mergeAuxEditorChange (const pedagogical::AuxTrack& aux, const AuxEditorParameters& before,
                                                         const AuxEditorParameters& after)
    {
        // Starts from what the model holds now, not from the editor's earlier values: a setting
        // that the gesture left alone keeps its present value even if it changed elsewhere since
        // the gesture began.
        auto settings = makeAuxEffectSettings (aux);

        if (after.effectEnabled != before.effectEnabled)
            settings.effectEnabled = after.effectEnabled;

        if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::delay))
        {
            // Mode 0 follows the tempo and mode 1 uses the length in milliseconds.
            if (after.delaySynchronised != before.delaySynchronised)
                settings.delayTimingMode = after.delaySynchronised ? 0 : 1;
            // Divisions 0 to 4 are taken as they are; anything else becomes 1, so 7 is stored as
            // 1.
            if (after.delayNoteDivision != before.delayNoteDivision)
                settings.delayNoteDivision = after.delayNoteDivision >= 0 && after.delayNoteDivision <= 4 ? after.delayNoteDivision : 1;
            // The setting is a whole number of milliseconds: 250.6 is stored as 251.
            if (differs (after.delayLengthMs, before.delayLengthMs))
                settings.delayLengthMs = (int) std::lround (after.delayLengthMs);
            if (differs (after.delayFeedbackPercent, before.delayFeedbackPercent))
                settings.delayFeedbackPercent = after.delayFeedbackPercent;
            if (after.delayPingPong != before.delayPingPong)
                settings.delayPingPong = after.delayPingPong;
        }
        else if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::reverb))
        {
            if (after.reverbFamily != before.reverbFamily)
                settings.reverbFamily = sanitisedReverbFamily (after.reverbFamily);
            if (differs (after.reverbPreDelayMs, before.reverbPreDelayMs))
                settings.reverbPreDelayMs = after.reverbPreDelayMs;
            if (differs (after.reverbDecaySeconds, before.reverbDecaySeconds))
                settings.reverbDecaySeconds = after.reverbDecaySeconds;
            // The editor works in percent and the settings in fractions, so 35 becomes 0.35.
            // Damping and the chorus width are converted the same way.
            if (differs (after.reverbRoomSize, before.reverbRoomSize))
                settings.reverbRoomSize = after.reverbRoomSize / 100.0;
            if (differs (after.reverbDamping, before.reverbDamping))
                settings.reverbDamping = after.reverbDamping / 100.0;
        }
        else if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::chorus))
        {
            if (differs (after.chorusDepthMs, before.chorusDepthMs))
                settings.chorusDepthMs = after.chorusDepthMs;
            if (differs (after.chorusSpeedHz, before.chorusSpeedHz))
                settings.chorusSpeedHz = after.chorusSpeedHz;
            if (differs (after.chorusWidth, before.chorusWidth))
                settings.chorusWidth = after.chorusWidth / 100.0;
        }

        return settings;
    }
} // namespace

void MainComponent::syncBusRoutingToEngine()
{
    // The qualified name calls the free function; without it, the member of the same name would
    // hide that function.
    if (edit != nullptr)
        zendrel::syncBusRoutingToEngine (*edit, project);
}

void MainComponent::applyAuxEditorEdit (const juce::String& auxId, const AuxEditorParameters& before, const AuxEditorParameters& after)
{
    // The index is kept, not just the record, because the layout needs it to find the engine
    // track.
    int a = -1;
    for (size_t i = 0; i < project.auxTracks.size(); ++i)
        if (project.auxTracks[i].id == auxId)
            a = (int) i;
    if (a < 0 || project.auxTracks[(size_t) a].effect == 0)
        return;

    // An editor opened on another effect than the auxiliary has now commits nothing.
    const int effect = auxEditorEffectFromModel (project.auxTracks[(size_t) a].effect);
    // Both records are checked because the merge chooses its fields by the auxiliary's own effect:
    // values from an editor for another effect would be compared in fields that mean nothing to
    // it.
    if (before.effect != effect || after.effect != effect)
        return;

    // The model comes first. If it refuses the settings, the running plugins and the views stay as
    // they were.
    if (! project.setAuxEffectSettings (auxId, mergeAuxEditorChange (project.auxTracks[(size_t) a], before, after)))
        return;

    // Read after the write, so the plugins get the values that the model stored rather than those
    // the editor sent.
    const auto& aux = project.auxTracks[(size_t) a];
    if (auto* engineTrack = edit != nullptr ? edit->getAudioTrack (makeEngineTrackLayout (project).auxiliary (a)) : nullptr)
    {
        applyAuxEffectToPlugins (engineTrack->getPluginList(), aux, project.tempo);
        // Switching the effect off silences the whole return: an auxiliary that is not muted but
        // has its effect disabled still passes true here.
        applyBusLevel (*engineTrack, aux.volumeDb, aux.muted || ! aux.effectEnabled);
    }

    if (mixerView != nullptr)
        mixerView->repaint();
    updateInspectorText();
}
} // namespace zendrel
