// The main window's 30 Hz heartbeat: the controller's pads, MIDI activity, the status line, the
// recovery autosave, the end of takes, the inspector, the playhead and clock, and the mixer's
// meters. A tick does a handful of label, button and repaint calls, and asks to repaint only what
// changed: nothing at rest, the playhead's columns, the clock and the meters that moved while
// playing. The meter clients are remade only when the tracks, their inputs or the master's
// measurer change.
//
// At rest (nothing playing, no take, every meter at its floor) the timer slows to five ticks a
// second: enough to see a level rise or a device come, to search for the controller, and to keep
// the autosave's 30 s and the search's 2 s, which count in full-rate ticks whatever the pace (a
// tick at rest stands for the ticks it replaces).

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>
#include <cstdio>

namespace zendrel
{
namespace
{
    constexpr float silenceDb = -100.0f;

    // A handle whose measurer has gone: its edit or its input device was replaced.
    bool watchesAGoneMeasurer (const std::unique_ptr<MeterClientHandle>& handle)
    {
        return handle != nullptr && handle->registered && ! handle->client.isAttached();
    }

    // Held peaks since the last tick, taken and cleared; the right channel repeats the left one
    // for a mono source.
    LevelPair takeLevels (MeterClientHandle& handle)
    {
        auto& client = handle.client;
        const float left = client.getAndClearAudioLevel (0);
        const float right = client.getNumChannelsUsed() >= 2 ? (float) client.getAndClearAudioLevel (1) : left;
        return { left, right };
    }

    engine::WaveInputDevice* findWaveInput (engine::DeviceManager& devices, const juce::String& name, bool stereo)
    {
        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
            if (auto* device = devices.getWaveInDevice (i); device != nullptr && device->getName() == name && device->isStereoPair() == stereo)
                return device;
        return nullptr;
    }
} // namespace

// Rounded to the millisecond before splitting, so that 59.9996 s shows 01:00.000, not 00:60.000.
juce::String makeClockText (double seconds)
{
    const auto milliseconds = std::isfinite (seconds) ? std::llround (std::abs (seconds) * 1000.0) : 0LL;
    char text[48];
    std::snprintf (text, sizeof (text), "%s%02lld:%06.3f", seconds < 0.0 && milliseconds > 0 ? "-" : "", milliseconds / 60000,
                   (double) (milliseconds % 60000) / 1000.0);
    return text;
}

//==============================================================================
void MainComponent::timerCallback()
{
    if (edit == nullptr)
        return;
    auto& transport = edit->getTransport();
    timerPace.beginTick();

    updateControllerPads();

    // The handler bumps the counter after storing the hashes: reading it first sees them.
    const auto activity = midiActivityCounter.load (std::memory_order_acquire);
    if (activity != lastShownMidiActivity)
    {
        lastShownMidiActivity = activity;
        mixerView->updateMidiInputActivity (lastMidiDeviceIdHash.load (std::memory_order_relaxed),
                                            lastMidiDeviceNameHash.load (std::memory_order_relaxed));
    }

    if (std::abs (engine.getDeviceManager().getSampleRate() - lastDeviceSampleRate) > 1.0)
        updateStatusLabel();

    // Both views mark the inputs that are missing or disabled; an input can come, go, or be
    // switched in the device settings while its device object stays the same.
    if (auto inputs = shownInputAvailability(); inputs != lastInputAvailabilityShown)
    {
        lastInputAvailabilityShown = std::move (inputs);
        arrangementView->repaint();
        mixerView->repaint();
    }

    // The count runs whether or not there is anything to save.
    if ((autosaveTicks += timerPace.ticksPerTick()) >= 900)
    {
        autosaveTicks = 0;
        autosaveRecovery();
    }

    const double position = transport.getPosition();

    // The take: its display, the automatic stop 2 ms before the next clip, and once recording
    // has stopped by any means, the wait for its clips and the commit.
    if (takeState.phase != 0)
        updateTakeProgress();
    stopTakeBeforeNextClip (position);
    followTakeAfterRecording();

    updateInspectorText();

    arrangementView->movePlayhead (position);

    clockLabel.setText (makeClockText (position), juce::dontSendNotification);

    refreshMeterClientHandles();

    std::vector<LevelPair> trackLevels, inputLevels;
    trackLevels.reserve (trackMeterClients.size());
    for (auto& handle : trackMeterClients)
        trackLevels.push_back (handle != nullptr ? takeLevels (*handle) : LevelPair { silenceDb, silenceDb });

    // More tracks on one input than its measurer has clients for: those read the level of an
    // earlier track on the same input.
    inputLevels.reserve (inputMeterClients.size());
    for (size_t i = 0; i < inputMeterClients.size(); ++i)
    {
        auto& [inputName, handle] = inputMeterClients[i];
        LevelPair levels { silenceDb, silenceDb };
        if (handle != nullptr && handle->registered)
            levels = takeLevels (*handle);
        else if (handle != nullptr)
            for (size_t earlier = 0; earlier < i; ++earlier)
                if (inputMeterClients[earlier].first == inputName && inputMeterClients[earlier].second != nullptr
                    && inputMeterClients[earlier].second->registered)
                    levels = inputLevels[earlier];
        inputLevels.push_back (levels);
    }

    const auto masterLevels = masterMeterClient != nullptr ? takeLevels (*masterMeterClient) : LevelPair { silenceDb, silenceDb };
    mixerView->setMeterLevels (std::move (trackLevels), std::move (inputLevels), masterLevels);

    updateTransportButtons();

    // While anything moves here (the transport, a take, a sounding meter) the editors' timers run
    // too: their playheads, steps and meters follow the same sound. The slow watch at rest is
    // what sees a level rise or the transport start elsewhere, and wakes them all.
    const bool moving = transport.isPlaying() || transport.isRecording() || takeState.phase != 0 || isTakeBusy()
                        || ! standaloneGrooveboxTrackIds.isEmpty() || ! mixerView->areMetersStill();
    if (moving)
        TimerPace::wakeAll();
    timerPace.settle (moving);

    // What the tick asked to repaint is painted now rather than at the window's next frame,
    // which would wake the program a second time for each tick.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

std::vector<bool> MainComponent::shownInputAvailability() const
{
    std::vector<bool> available;
    available.reserve (project.tracks.size() + project.instrumentTracks.size());
    for (const auto& track : project.tracks)
        available.push_back (isAudioInputAvailable (track));
    for (const auto& track : project.instrumentTracks)
        available.push_back (isMidiInputAvailable (track));
    return available;
}

//==============================================================================
void MainComponent::refreshMeterClientHandles()
{
    // The device settings may replace the devices and their measurers: no client until they close.
    if (deviceSettingsWindow != nullptr || edit == nullptr)
    {
        trackMeterClients.clear();
        inputMeterClients.clear();
        masterMeterClient.reset();
        masterMeterSource = nullptr;
        return;
    }

    // One entry per engine track, in the mixer's strip order; a track without a meter reads silence.
    const auto engineTracks = engine::getAudioTracks (*edit);
    if (trackMeterClients.size() != (size_t) engineTracks.size()
        || std::any_of (trackMeterClients.begin(), trackMeterClients.end(), watchesAGoneMeasurer))
    {
        trackMeterClients.clear();
        for (auto* track : engineTracks)
        {
            auto* meter = track != nullptr ? track->getLevelMeterPlugin() : nullptr;
            trackMeterClients.push_back (createMeterClientHandle (meter != nullptr ? &meter->measurer : nullptr));
        }
    }

    // An input closed and opened again by its device is a new measurer under the same name.
    const auto& tracks = project.tracks;
    auto& devices = engine.getDeviceManager();
    auto inputMeasurer = [&devices] (const pedagogical::AudioTrack& track) -> engine::LevelMeasurer* {
        auto* device = findWaveInput (devices, track.inputName, track.channels == 2);
        return device != nullptr ? &device->getLevelMeasurer() : nullptr;
    };
    bool inputsChanged = inputMeterClients.size() != tracks.size();
    for (size_t i = 0; ! inputsChanged && i < tracks.size(); ++i)
    {
        const auto& [inputName, handle] = inputMeterClients[i];
        inputsChanged = inputName != tracks[i].inputName || (handle != nullptr ? handle->source : nullptr) != inputMeasurer (tracks[i])
                        || watchesAGoneMeasurer (handle);
    }
    if (inputsChanged)
    {
        inputMeterClients.clear();
        for (const auto& track : tracks)
        {
            auto* measurer = inputMeasurer (track);
            inputMeterClients.emplace_back (track.inputName, measurer != nullptr ? createMeterClientHandle (measurer) : nullptr);
        }
    }

    auto* masterSource = edit->getTransport().getCurrentPlaybackContext() != nullptr ? edit->getMasterLevelMeasurer() : nullptr;
    if (masterSource != masterMeterSource || watchesAGoneMeasurer (masterMeterClient))
    {
        masterMeterClient.reset();
        masterMeterSource = masterSource;
        if (masterSource != nullptr)
            masterMeterClient = createMeterClientHandle (masterSource);
    }
}
} // namespace zendrel
