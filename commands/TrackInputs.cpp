// Record arming and input monitoring: a track's R and IN bind it to an engine input device, and
// the model says armed or monitoring only once the input could be opened for it.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "engine/InputDeviceInstance.h"
#include "views/TrackRouting.h"

namespace zendrel
{
namespace
{
    // The first enabled audio input of the track's width, with the track's input name when it
    // has one.
    engine::WaveInputDevice* chooseAudioInput (engine::DeviceManager& devices, const pedagogical::AudioTrack& track)
    {
        // Devices are tried in the device manager's order and the first match wins. With an empty
        // input name, the first enabled device of the right width will do. With a name, width and
        // name must both match, so a mono track that names a stereo pair gets null rather than
        // another mono input.
        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        {
            auto* device = devices.getWaveInDevice (i);
            if (device != nullptr && device->isEnabled() && device->isStereoPair() == (track.channels == 2)
                && (track.inputName.isEmpty() || device->getName() == track.inputName))
                return device;
        }
        return nullptr;
    }

    // Leaves the matching to instrumentTrackUsesMidiInput, so a track bound to one device and a
    // track that takes all inputs go through the same search. Disabled devices are skipped, and
    // null means no enabled device serves the track. The shared pointer keeps the chosen device
    // alive while the caller sets it up.
    std::shared_ptr<engine::MidiInputDevice> chooseMidiInput (engine::DeviceManager& devices,
                                                              const pedagogical::InstrumentTrack& track)
    {
        for (auto& device : devices.getMidiInDevices())
            if (device != nullptr && device->isEnabled() && instrumentTrackUsesMidiInput (track, *device))
                return device;
        return nullptr;
    }

    // Every note as played, on any channel, into a clip of its own.
    void prepareMidiInputForRecording (engine::MidiInputDevice& device)
    {
        // These settings belong to the device, not to one track, so they hold for every track fed
        // by this input. Both arming and monitoring apply them before they fetch the edit's
        // instance.
        device.mergeRecordings = false;
        device.recordingEnabled = true;
        device.replaceExistingClips = false;
        device.recordToNoteAutomation = false;
        device.quantisationType = {};
        device.setChannelToUse (0);
        // MIDI channels count from 1, so the loop runs from 1 to 16 inclusive and lifts a channel
        // filter set earlier on this device.
        for (int channel = 1; channel <= 16; ++channel)
            device.setChannelAllowed (channel, true);
        // MIDI note numbers stop at 127, so a range from 0 to 128 leaves no note out.
        device.setNoteFilterRange (0, 128);
        device.setUseFullVelocity (false);
        device.setMinimumLengthMs (0.0);
    }

    // The edit's instance of an audio input, once the playback context exists.
    engine::InputDeviceInstance* audioInputInstance (engine::Edit& edit, engine::InputDevice& device)
    {
        // Input instances belong to the playback context, so it has to exist before the search
        // below can find one. Passing false keeps a context that is already allocated.
        edit.getTransport().ensureContextAllocated (false);
        engine::InputDeviceInstance* instance = nullptr;
        // The match is made on the device's address, not on its name, so two inputs with the same
        // name are not confused. Null comes back when the edit has no instance of the device, and
        // callers report that as an input that could not be opened.
        for (auto* candidate : edit.getAllInputDevices())
            if (&candidate->getInputDevice() == &device)
                instance = candidate;
        return instance;
    }

    // The edit's instance of a MIDI input, added to the playback context when it has none yet.
    engine::InputDeviceInstance* midiInputInstance (engine::Edit& edit, engine::MidiInputDevice& device)
    {
        auto& transport = edit.getTransport();
        transport.ensureContextAllocated (false);
        auto* context = transport.getCurrentPlaybackContext();
        // Without a context there is nowhere to add the input. Callers treat this null like any
        // other failure to open it.
        if (context == nullptr)
            return nullptr;
        // Adding is conditional, so arming a track whose input is already in the context does not
        // add the device a second time. The instance is looked up afresh afterwards, and it is
        // still null if adding did not work.
        if (context->getInputFor (&device) == nullptr)
            context->addMidiInputDeviceInstance (device);
        return context->getInputFor (&device);
    }

    // Names once each, joined as « a », « b ».
    juce::String joinQuotedNames (const juce::StringArray& names)
    {
        // The separator goes between names only; the outer quotation marks come from the caller's
        // sentence. "Bass" and "Pad" give « Bass », « Pad » once the caller has put its own marks
        // around the result.
        return names.joinIntoString (translateInterfaceText (juce::String::fromUTF8 (" », « ")));
    }
} // namespace

//==============================================================================
void MainComponent::assignDefaultAudioInput (pedagogical::AudioTrack& track)
{
    // A name already stored is kept, even when its device is absent or disabled, so the track does
    // not silently move to another input.
    if (track.inputName.isNotEmpty())
        return;
    auto& devices = engine.getDeviceManager();
    // The width test is the one chooseAudioInput makes, so the name stored here can be found again
    // when the track is armed. A track with 2 channels takes the first enabled stereo pair. If
    // nothing fits, the name stays empty and the track is unassigned.
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
        if (auto* device = devices.getWaveInDevice (i); device != nullptr && device->isEnabled()
                                                         && device->isStereoPair() == (track.channels == 2))
        {
            track.inputName = device->getName();
            return;
        }
}

// An unassigned track counts as unavailable here, although chooseAudioInput would accept any
// enabled device of its width for it. The const_cast is there to reach the device manager from a
// const method; the search itself changes nothing.
bool MainComponent::isAudioInputAvailable (const pedagogical::AudioTrack& track) const
{
    return track.inputName.isNotEmpty()
        && chooseAudioInput (const_cast<engine::Engine&> (engine).getDeviceManager(), track) != nullptr;
}

// There is no test for an empty name, unlike the audio case, because an instrument track without a
// named input can still be served by the input that gathers all MIDI devices.
bool MainComponent::isMidiInputAvailable (const pedagogical::InstrumentTrack& track) const
{
    return chooseMidiInput (const_cast<engine::Engine&> (engine).getDeviceManager(), track) != nullptr;
}

// Works out every device's monitor mode afresh from the model instead of switching one device. It
// must therefore run after the model has changed: called earlier, it would put back the old state.
void MainComponent::updateInputMonitorModes()
{
    auto& devices = engine.getDeviceManager();
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
    {
        auto* device = devices.getWaveInDevice (i);
        if (device == nullptr)
            continue;
        // The mode is per device, so one monitoring track is enough to keep it on. If two tracks
        // monitor the same input and one switches IN off, the device stays on for the other.
        const bool monitored = std::any_of (project.tracks.begin(), project.tracks.end(), [device] (const pedagogical::AudioTrack& t) {
            return t.inputMonitoring && t.inputName == device->getName();
        });
        device->setMonitorMode (monitored ? engine::InputDevice::MonitorMode::on : engine::InputDevice::MonitorMode::off);
    }

    for (auto& device : devices.getMidiInDevices())
    {
        // Tracks are matched through the routing rule rather than by name, so a track listening to
        // all inputs is judged in the same way as in chooseMidiInput.
        const bool monitored = std::any_of (project.instrumentTracks.begin(), project.instrumentTracks.end(),
                                            [&device] (const pedagogical::InstrumentTrack& t) {
                                                return t.inputMonitoring && instrumentTrackUsesMidiInput (t, *device);
                                            });
        device->setMonitorMode (monitored ? engine::InputDevice::MonitorMode::on : engine::InputDevice::MonitorMode::off);
    }
}

//==============================================================================
bool MainComponent::setTrackRecordArmed (const juce::String& trackId, bool armed, bool fromGesture)
{
    // fromGesture marks a direct user action: it brings the take guard here and the undo snapshots
    // below. The input menu handlers pass false, because they have already checked for a take and
    // pushed one snapshot for the whole change.
    if (fromGesture && isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Armement verrouillé"),
                             juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier les pistes armées."));
        return false;
    }
    // Without an edit there is no engine track to bind, so the call fails and the model stays as
    // it was.
    if (edit == nullptr)
        return false;

    // The layout turns a track's position in the model into its engine track index. It is computed
    // on each call, since adding or deleting tracks moves those positions.
    const auto layout = makeEngineTrackLayout (project);
    auto& devices = engine.getDeviceManager();

    auto repaintViews = [this] {
        if (arrangementView != nullptr)
            arrangementView->repaint();
        if (mixerView != nullptr)
            mixerView->repaint();
    };

    // Audio tracks are searched first, then instrument tracks. Each branch returns once it has
    // found the id, so the two searches do not both act on a track.
    for (size_t i = 0; i < project.tracks.size(); ++i)
    {
        if (project.tracks[i].id != trackId)
            continue;

        auto* engineTrack = edit->getAudioTrack (layout.audioTrack ((int) i));
        if (engineTrack == nullptr)
            return false;
        const auto& track = project.tracks[i];

        if (! armed)
        {
            // Disarming stops recording but leaves the input targeting the engine track. The
            // instrument branch further down goes further and also drops the target when
            // monitoring does not need it.
            for (auto* instance : edit->getAllInputDevices())
                if (instance->isOnTargetTrack (*engineTrack, 0))
                    instance->setRecordingEnabled (*engineTrack, false);
            if (fromGesture)
                pushCurrentModelToUndo();
            // The setter takes the armed flag and the input name together, so the current name is
            // passed back to keep the assignment.
            project.setAudioTrackRecordInput (trackId, false, project.tracks[i].inputName);
            repaintViews();
            return true;
        }

        // A track without an input is not refused here: the first enabled device of its width is
        // taken, and its name is stored once arming succeeds.
        auto* device = chooseAudioInput (devices, track);
        if (device == nullptr)
        {
            const auto text = track.inputName.isNotEmpty()
                                  ? translateInterfaceText (juce::String::fromUTF8 ("L’entrée assignée « ")) + track.inputName
                                        + translateInterfaceText (juce::String::fromUTF8 (" » est absente, désactivée dans les réglages audio/MIDI ou incompatible avec le format attendu. "
                                                                          "Activez-la dans les réglages ou choisissez une autre entrée depuis le menu contextuel de la piste."))
                              : track.channels == 2 ? juce::String::fromUTF8 ("Aucune entrée stéréo n’est activée. Vérifiez les réglages audio/MIDI.")
                                                    : juce::String::fromUTF8 ("Aucune entrée mono n’est activée. Vérifiez les réglages audio/MIDI.");
            showTranslatedAlert (juce::String::fromUTF8 ("Aucune entrée compatible"), text);
            return false;
        }

        device->setOutputFormat ("WAV file");
        // The depth is checked against the supported list before it is set, so a project depth the
        // engine cannot write is refused with a message instead of being replaced by another.
        if (! engine::WaveInputDevice::getAvailableBitDepths().contains (project.recordingBitDepth))
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Profondeur indisponible"),
                                 translateInterfaceText (juce::String::fromUTF8 ("Cette entrée ne peut pas enregistrer en WAV ")) + juce::String (project.recordingBitDepth)
                                     + translateInterfaceText (juce::String::fromUTF8 (" bits. Choisissez une autre profondeur dans les réglages de session.")));
            return false;
        }
        device->setBitDepth (project.recordingBitDepth);

        auto* instance = audioInputInstance (*edit, *device);
        if (instance == nullptr)
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Entrée indisponible"), juce::String::fromUTF8 ("Le moteur audio n’a pas pu ouvrir cette entrée."));
            return false;
        }

        // The input is bound before recording is switched on. A failure leaves through this branch
        // before the undo snapshot, so a refused arming adds no undo step.
        if (const auto result = instance->setTarget (*engineTrack, false); result.failed())
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Armement impossible"), result.getErrorMessage());
            return false;
        }

        instance->setRecordingEnabled (*engineTrack, true);
        if (fromGesture)
            pushCurrentModelToUndo();
        // Stores the name of the device that was actually opened. A track with an empty input name
        // that got a device called "Input 1" is bound to "Input 1" from now on.
        project.setAudioTrackRecordInput (trackId, true, device->getName());
        // Runs after the model has the new input name, because the monitor modes are matched on
        // that name.
        updateInputMonitorModes();
        repaintViews();
        return true;
    }

    for (size_t k = 0; k < project.instrumentTracks.size(); ++k)
    {
        if (project.instrumentTracks[k].id != trackId)
            continue;

        auto* engineTrack = edit->getAudioTrack (layout.instrumentTrack ((int) k));
        if (engineTrack == nullptr)
            return false;
        const auto& track = project.instrumentTracks[k];

        if (! armed)
        {
            // An instrument track's target is kept only while IN is on. Otherwise it is removed,
            // so the device stops feeding the instrument as soon as the track is neither armed nor
            // monitoring.
            for (auto* instance : edit->getAllInputDevices())
            {
                if (! instance->isOnTargetTrack (*engineTrack, 0))
                    continue;
                instance->setRecordingEnabled (*engineTrack, false);
                if (! track.inputMonitoring)
                    instance->removeTarget (*engineTrack);
            }
            if (fromGesture)
                pushCurrentModelToUndo();
            project.setInstrumentTrackRecordArmed (trackId, false);
            updateInputMonitorModes();
            repaintViews();
            return true;
        }

        // The engine monitors a MIDI input for all its targets at once.
        juce::StringArray conflicts;
        // A conflict needs another armed or monitoring track on the same input, and IN on at least
        // one of the two. Two tracks that are merely armed may share a device. If this track has
        // IN on and the other is only armed, this track is named; if both have IN on, both are.
        // Several sharing tracks would repeat this track's name, hence the duplicate check.
        for (auto& other : project.instrumentTracks)
        {
            if (other.id == track.id || ! (other.recordArmed || other.inputMonitoring) || ! instrumentTracksShareMidiInput (track, other))
                continue;
            if (track.inputMonitoring)
                conflicts.addIfNotAlreadyThere (track.name);
            if (other.inputMonitoring)
                conflicts.addIfNotAlreadyThere (other.name);
        }
        if (! conflicts.isEmpty())
        {
            // A call that is not a gesture may be restoring a state the model already records, so
            // the flag is cleared to match the refusal. After a gesture the model has not been
            // touched yet and needs no correction.
            if (! fromGesture)
                project.setInstrumentTrackRecordArmed (trackId, false);
            showTranslatedAlert (juce::String::fromUTF8 ("Armement MIDI incompatible"),
                                 translateInterfaceText (juce::String::fromUTF8 ("Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou désactivez IN sur « "))
                                     + joinQuotedNames (conflicts) + translateInterfaceText (juce::String::fromUTF8 (" ».")));
            repaintViews();
            return false;
        }

        auto device = chooseMidiInput (devices, track);
        if (device == nullptr)
        {
            const auto text = track.midiInputName.isNotEmpty()
                                  ? translateInterfaceText (juce::String::fromUTF8 ("L’entrée MIDI assignée « ")) + track.midiInputName
                                        + translateInterfaceText (juce::String::fromUTF8 (" » est absente ou désactivée dans les réglages audio/MIDI. Activez-la dans les réglages "
                                                                          "ou choisissez une autre entrée depuis le menu de la piste."))
                                  : juce::String::fromUTF8 ("L’entrée virtuelle « Toutes les entrées MIDI » est indisponible. Vérifiez les entrées activées "
                                          "dans les réglages audio/MIDI.");
            showTranslatedAlert (juce::String::fromUTF8 ("Aucune entrée MIDI compatible"), text);
            return false;
        }

        // The device is prepared before its instance is fetched and recording is enabled, so the
        // first notes are already taken under these settings.
        prepareMidiInputForRecording (*device);
        auto* instance = midiInputInstance (*edit, *device);
        if (instance == nullptr)
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Entrée MIDI indisponible"), juce::String::fromUTF8 ("Le moteur n’a pas pu ouvrir l’entrée MIDI sélectionnée."));
            return false;
        }

        // Monitoring may already have bound this input to the track. In that case the target is
        // left alone and arming comes down to enabling recording below.
        if (! instance->isOnTargetTrack (*engineTrack, 0))
            if (const auto result = instance->setTarget (*engineTrack, false); result.failed())
            {
                showTranslatedAlert (juce::String::fromUTF8 ("Armement MIDI impossible"), result.getErrorMessage());
                return false;
            }

        instance->setRecordingEnabled (*engineTrack, true);
        // Everything that can fail is behind this point. The snapshot has to come before the model
        // changes, otherwise undo would return to the armed state.
        if (fromGesture)
            pushCurrentModelToUndo();
        project.setInstrumentTrackRecordArmed (trackId, true);
        updateInputMonitorModes();
        repaintViews();
        return true;
    }

    // Reached when the id belongs to no track. The result is the same false as for a refusal, but
    // without a message.
    return false;
}

//==============================================================================
void MainComponent::setTrackInputMonitoring (const juce::String& trackId, bool enabled, bool fromGesture)
{
    // Same guard as for arming. This method returns nothing, so a caller that needs to know
    // whether monitoring took effect must read the flag in the model.
    if (fromGesture && isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Monitoring verrouillé"),
                             juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier le monitoring d’entrée."));
        return;
    }
    if (edit == nullptr)
        return;

    const auto layout = makeEngineTrackLayout (project);
    auto& devices = engine.getDeviceManager();

    // Expects the model to be up to date already: it derives the device modes from it and then
    // repaints both views, either of which may not exist.
    auto finish = [this] {
        updateInputMonitorModes();
        if (arrangementView != nullptr)
            arrangementView->repaint();
        if (mixerView != nullptr)
            mixerView->repaint();
    };

    // Points the engine's instance of the input at the track; false, with the refusal shown, when
    // the engine could not open the input or target the track.
    auto monitorOnTrack = [this] (engine::InputDeviceInstance* instance, engine::AudioTrack& engineTrack, bool armed,
                                  const juce::String& title, const juce::String& notOpened) {
        // Starts from the "could not open" text and clears it once there is an instance, after
        // which only a failed setTarget fills it again. An empty text therefore means success.
        juce::String problem = notOpened;
        if (instance != nullptr)
        {
            problem.clear();
            if (! instance->isOnTargetTrack (engineTrack, 0))
                if (const auto result = instance->setTarget (engineTrack, false); result.failed())
                    problem = result.getErrorMessage();
        }
        // One test covers both failures. The caller's notOpened text must not be empty: a null
        // instance would then pass this test and be used below.
        if (problem.isNotEmpty())
        {
            showTranslatedAlert (title, problem);
            // Callers switch the device's monitoring on before they get here. Recomputing from the
            // model takes that back, unless a track in the model still monitors the device.
            updateInputMonitorModes();
            return false;
        }
        // Recording is set to the track's present armed state, so switching IN on neither arms nor
        // disarms it.
        instance->setRecordingEnabled (engineTrack, armed);
        return true;
    };

    for (size_t i = 0; i < project.tracks.size(); ++i)
    {
        if (project.tracks[i].id != trackId)
            continue;

        auto* engineTrack = edit->getAudioTrack (layout.audioTrack ((int) i));
        if (engineTrack == nullptr)
            return;
        const auto& track = project.tracks[i];

        if (! enabled)
        {
            if (fromGesture)
                pushCurrentModelToUndo();
            // For audio, switching IN off changes only the model and the device mode. The input
            // keeps its target, and an armed track goes on recording.
            project.setAudioTrackInputMonitoring (trackId, false);
            finish();
            return;
        }

        auto* device = chooseAudioInput (devices, track);
        if (device == nullptr)
        {
            const auto text = track.inputName.isNotEmpty()
                                  ? translateInterfaceText (juce::String::fromUTF8 ("L’entrée mémorisée « ")) + track.inputName
                                        + translateInterfaceText (juce::String::fromUTF8 (" » est absente, désactivée dans les réglages audio/MIDI ou incompatible avec le format attendu. "
                                                                          "Activez-la dans les réglages ou choisissez une entrée compatible depuis le menu contextuel de la piste."))
                              : track.channels == 2 ? juce::String::fromUTF8 ("Aucune entrée stéréo compatible n’est activée dans les réglages audio/MIDI.")
                                                    : juce::String::fromUTF8 ("Aucune entrée mono compatible n’est activée dans les réglages audio/MIDI.");
            showTranslatedAlert (juce::String::fromUTF8 ("Monitoring impossible"), text);
            return;
        }

        // Switched on directly, because the model does not say monitoring yet and
        // updateInputMonitorModes could turn the device off again. The final mode is worked out
        // from the model on success and on failure alike.
        device->setMonitorMode (engine::InputDevice::MonitorMode::on);
        if (! monitorOnTrack (audioInputInstance (*edit, *device), *engineTrack, track.recordArmed, juce::String::fromUTF8 ("Monitoring impossible"),
                              juce::String::fromUTF8 ("Le moteur n’a pas pu ouvrir cette entrée.")))
            return;

        if (fromGesture)
            pushCurrentModelToUndo();
        // The input name can only be stored together with an armed flag, so the current flag is
        // read and handed back unchanged. Monitoring can thus bind an unassigned track to the
        // device found for it.
        const bool armedNow = project.tracks[i].recordArmed;
        project.setAudioTrackRecordInput (trackId, armedNow, device->getName());
        project.setAudioTrackInputMonitoring (trackId, true);
        finish();
        return;
    }

    for (size_t k = 0; k < project.instrumentTracks.size(); ++k)
    {
        if (project.instrumentTracks[k].id != trackId)
            continue;

        auto* engineTrack = edit->getAudioTrack (layout.instrumentTrack ((int) k));
        if (engineTrack == nullptr)
            return;
        const auto& track = project.instrumentTracks[k];

        if (! enabled)
        {
            // An armed track still needs the input to record, so its target stays. Otherwise each
            // input aimed at the engine track is removed, and playing the device no longer sounds
            // the instrument.
            if (! track.recordArmed)
                for (auto* instance : edit->getAllInputDevices())
                    if (instance->isOnTargetTrack (*engineTrack, 0))
                        instance->removeTarget (*engineTrack);
            if (fromGesture)
                pushCurrentModelToUndo();
            project.setInstrumentTrackInputMonitoring (trackId, false);
            finish();
            return;
        }

        juce::StringArray conflicts;
        // Wider than the test made when arming: here this track is about to monitor, so another
        // track on the same input conflicts even when it is only armed with IN off.
        for (auto& other : project.instrumentTracks)
            if (other.id != track.id && (other.recordArmed || other.inputMonitoring) && instrumentTracksShareMidiInput (track, other))
                conflicts.addIfNotAlreadyThere (other.name);
        if (! conflicts.isEmpty())
        {
            // As with arming, a refused call that is not a gesture clears the flag in the model,
            // and finish below then derives the device modes from the corrected state.
            if (! fromGesture)
                project.setInstrumentTrackInputMonitoring (trackId, false);
            showTranslatedAlert (juce::String::fromUTF8 ("Monitoring MIDI incompatible"),
                                 translateInterfaceText (juce::String::fromUTF8 ("Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou laissez IN désactivé sur « "))
                                     + track.name + translateInterfaceText (juce::String::fromUTF8 (" ». Cette entrée cible déjà « ")) + joinQuotedNames (conflicts) + translateInterfaceText (juce::String::fromUTF8 (" ».")));
            finish();
            return;
        }

        auto device = chooseMidiInput (devices, track);
        if (device == nullptr)
        {
            const auto text = track.midiInputName.isNotEmpty()
                                  ? translateInterfaceText (juce::String::fromUTF8 ("L’entrée MIDI mémorisée « ")) + track.midiInputName
                                        + translateInterfaceText (juce::String::fromUTF8 (" » est absente ou désactivée dans les réglages audio/MIDI. Activez-la dans les réglages "
                                                                          "ou choisissez une autre entrée depuis le menu de la piste."))
                                  : juce::String::fromUTF8 ("L’entrée « Toutes les entrées MIDI » est indisponible. Vérifiez les entrées activées dans les réglages audio/MIDI.");
            showTranslatedAlert (juce::String::fromUTF8 ("Monitoring MIDI impossible"), text);
            return;
        }

        // The recording settings are applied even if the track is not armed, since the same device
        // may be recording already or be armed later.
        prepareMidiInputForRecording (*device);
        device->setMonitorMode (engine::InputDevice::MonitorMode::on);
        if (! monitorOnTrack (midiInputInstance (*edit, *device), *engineTrack, track.recordArmed, juce::String::fromUTF8 ("Monitoring MIDI impossible"),
                              juce::String::fromUTF8 ("Le moteur n’a pas pu ouvrir l’entrée MIDI sélectionnée.")))
            return;

        if (fromGesture)
            pushCurrentModelToUndo();
        // No input is written back here, unlike the audio branch: the track keeps its own MIDI
        // choice, which may be all inputs rather than the single device found.
        project.setInstrumentTrackInputMonitoring (trackId, true);
        finish();
        return;
    }
}
} // namespace zendrel
