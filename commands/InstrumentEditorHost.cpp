// The instrument editor of a synthesiser or sampler track in its window, and the callbacks that
// connect it to the project: commits write the model and the running instrument in place (no
// rebuild), one undo entry per gesture; the editor's polls read the model and the plugin's meters.
//
// Every callback holds a weak reference to this component and the track id, and looks the track up
// again: a track deleted or turned into another instrument meanwhile is not found, and the editor
// then disables itself until its state comes back. While a take is busy the editor's changes are
// dropped without a word, since the take guard's box would interrupt a knob drag.

#include "app/MainComponent.h"

#include "app/InstrumentSettings.h"
#include "language/InterfaceTranslation.h"
#include "commands/InstrumentHosting.h"
#include "editors/InstrumentEditorComponent.h"

namespace zendrel
{
namespace
{
    bool playsEditableInstrument (const pedagogical::InstrumentTrack* track)
    {
        return track != nullptr
               && (track->instrument == pedagogical::synthInstrumentType || track->instrument == pedagogical::samplerInstrumentType);
    }
} // namespace

void MainComponent::showInstrumentEditor (const juce::String& trackId)
{
    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr || track->instrument == pedagogical::externalInstrumentType)
        return;
    if (track->instrument == pedagogical::grooveboxInstrumentType)
    {
        showGrooveboxEditor (trackId);
        return;
    }

    const auto windowId = "instrument:" + trackId;
    if (bringModelessEditorToFront (windowId))
        return;

    // Auditioned notes sound at once: the playback context exists before the first key, and is
    // asked for again once the window has settled.
    const juce::Component::SafePointer<MainComponent> safe (this);
    if (edit != nullptr)
    {
        edit->getTransport().ensureContextAllocated();
        juce::Timer::callAfterDelay (20, [safe] {
            if (safe != nullptr && safe->edit != nullptr)
                safe->edit->getTransport().ensureContextAllocated();
        });
    }

    const auto gesture = std::make_shared<EditorGestureUndo>();

    auto* editor = new InstrumentEditorComponent (
        makeInstrumentEditorState (*track),
        [gesture] { gesture->beginGesture(); },
        [safe, trackId, gesture] (const InstrumentEditorState& before, const InstrumentEditorState& after) {
            if (safe != nullptr)
                gesture->commit (*safe, [&] { return safe->applyInstrumentEditorEdit (trackId, before, after); });
        },
        [safe, trackId]() -> std::optional<InstrumentEditorState> {
            if (safe == nullptr)
                return std::nullopt;
            const auto* current = safe->getProject().findInstrumentTrack (trackId);
            if (! playsEditableInstrument (current))
                return std::nullopt;
            return makeInstrumentEditorState (*current);
        },
        [safe, trackId] {
            if (safe != nullptr)
                safe->chooseSamplerSource (trackId);
        },
        [safe, trackId] (int noteNumber, bool on) {
            if (safe != nullptr)
                safe->sendInstrumentAuditionMidi (trackId, noteNumber, on);
        },
        [safe, trackId] {
            return safe != nullptr ? safe->getInstrumentEditorTelemetry (trackId) : InstrumentEditorTelemetry();
        },
        [safe] (const juce::String& controlId, bool remove) {
            if (safe != nullptr)
                safe->handleMidiLearnRequest (controlId, remove);
        });

    const auto title = (track->instrument == pedagogical::samplerInstrumentType
                            ? translateInterfaceText (juce::String::fromUTF8 ("Sampler — "))
                            : translateInterfaceText (juce::String::fromUTF8 ("Synthétiseur — ")))
                       + track->name;
    showModelessEditor (windowId, title, editor, true);
}

bool MainComponent::applyInstrumentEditorEdit (const juce::String& trackId, const InstrumentEditorState& before,
                                               const InstrumentEditorState& after)
{
    if (before.isSampler != after.isSampler || isTakeBusy())
        return false;

    const auto* track = project.findInstrumentTrack (trackId);
    const bool sampler = after.isSampler == 1;
    if (track == nullptr || track->instrument != (sampler ? pedagogical::samplerInstrumentType : pedagogical::synthInstrumentType))
        return false;

    bool changed = false;
    if (sampler)
    {
        if (before.samplerRootNote != after.samplerRootNote)
            changed = project.setSamplerRootNote (trackId, after.samplerRootNote);
        changed = project.setSamplerState (trackId, after.sampler) || changed;
    }
    else
    {
        changed = project.setSynthState (trackId, after.synth);
    }

    if (! changed)
        return false;

    syncInstrumentToEngine (trackId);
    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
    updateInspectorText();
    return true;
}

void MainComponent::syncInstrumentToEngine (const juce::String& trackId)
{
    const auto* track = project.findInstrumentTrack (trackId);
    auto* engineTrack = track != nullptr ? findInstrumentEngineTrack (edit.get(), project, trackId) : nullptr;
    if (engineTrack == nullptr)
        return;

    auto& plugins = engineTrack->getPluginList();
    if (track->instrument == pedagogical::synthInstrumentType)
    {
        if (auto* synth = plugins.findFirst<engine::FourOscPlugin>())
        {
            const juce::ScopedLock deviceLock (engine.getDeviceManager().getDeviceLock());
            applySynthSettingsToFourOsc (*synth, track->synth);
        }
    }
    else if (track->instrument == pedagogical::samplerInstrumentType)
    {
        // The sample stays: only a change of sample rebuilds, which loads it before the plugin runs.
        if (auto* sampler = findPedagogicalSamplerPlugin (plugins))
            sampler->setParameters (makeSamplerPluginParameters (*track));
    }
}

InstrumentEditorTelemetry MainComponent::getInstrumentEditorTelemetry (const juce::String& trackId)
{
    InstrumentEditorTelemetry telemetry;
    const auto* track = project.findInstrumentTrack (trackId);
    auto* engineTrack = track != nullptr ? findInstrumentEngineTrack (edit.get(), project, trackId) : nullptr;
    if (engineTrack == nullptr)
        return telemetry;

    auto& plugins = engineTrack->getPluginList();
    if (track->instrument == pedagogical::synthInstrumentType)
    {
        if (auto* synth = plugins.findFirst<engine::FourOscPlugin>())
        {
            telemetry.peakLeftDb = synth->getLevel (0);
            telemetry.peakRightDb = synth->getLevel (1);
        }
    }
    else if (track->instrument == pedagogical::samplerInstrumentType)
    {
        if (auto* sampler = findPedagogicalSamplerPlugin (plugins))
        {
            telemetry.peakLeftDb = sampler->getPeakLevelDb (0);
            telemetry.peakRightDb = sampler->getPeakLevelDb (1);
            telemetry.samplerPosition = sampler->getPlaybackPosition();
        }
    }
    return telemetry;
}
} // namespace zendrel
