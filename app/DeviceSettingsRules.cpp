/*
 * Reads the engine's device lists and brings two things in line with them: the explicit list of
 * the virtual all-inputs device, and the arm and monitor flags of a project's tracks. The
 * functions keep no state of their own; what they change lives in the engine's devices or in the
 * model passed in. refreshAllMidiInputsDevice has to run before collectMidiDeviceDrafts, because
 * the drafts read the explicit list and do not look at useAllInputs.
 */
#include "app/DeviceSettingsRules.h"

#include "app/EditRebuildAppliers.h"

#include <algorithm>

namespace zendrel
{
std::shared_ptr<engine::VirtualMidiInputDevice> findAllMidiInputsDevice (engine::DeviceManager& devices)
{
    return devices.getAllMidiInsDevice();
}

juce::StringArray listEnabledMidiInputIds (engine::DeviceManager& devices)
{
    juce::StringArray ids;
    for (auto& device : devices.getMidiInDevices())
        if (dynamic_cast<engine::PhysicalMidiInputDevice*> (device.get()) != nullptr && device->isEnabled())
            ids.addIfNotAlreadyThere (device->getDeviceID());
    return ids;
}

bool refreshAllMidiInputsDevice (engine::DeviceManager& devices)
{
    auto all = findAllMidiInputsDevice (devices);
    if (all == nullptr)
        return false;

    // With useAllInputs set, the list starts as the enabled inputs; otherwise the stored list is
    // filtered and keeps its own order. A stored list A, B, C with B disabled becomes A, C.
    const auto enabledIds = listEnabledMidiInputIds (devices);
    juce::StringArray kept;
    for (auto& id : all->useAllInputs ? enabledIds : all->inputDevices)
        if (enabledIds.contains (id))
            kept.add (id);

    bool changed = false;
    if (! all->isEnabled())
    {
        all->setEnabled (true);
        changed = true;
    }

    // Leaving the useAllInputs mode counts as a change even when the identifiers are the same,
    // since the explicit list now has to be saved.
    if (all->useAllInputs || kept != all->inputDevices)
    {
        all->useAllInputs = false;
        all->inputDevices = kept;
        all->saveProps();
        changed = true;
    }
    return changed;
}

void setMidiInputIncludedInAllInputs (engine::DeviceManager& devices, const juce::String& identifier, bool included)
{
    auto all = findAllMidiInputsDevice (devices);
    if (all == nullptr)
        return;

    // While useAllInputs is set the stored list is not the effective one, so the enabled inputs
    // are written out first. Excluding B from enabled A, B, C then leaves A, C instead of an edit
    // of an outdated list.
    auto list = all->useAllInputs ? listEnabledMidiInputIds (devices) : all->inputDevices;
    if (included)
        list.addIfNotAlreadyThere (identifier);
    else
        list.removeString (identifier);

    all->useAllInputs = false;
    all->inputDevices = list;
    if (! all->isEnabled())
        all->setEnabled (true);
    all->saveProps();
}

MidiDeviceDraftLists collectMidiDeviceDrafts (engine::DeviceManager& devices)
{
    MidiDeviceDraftLists drafts;
    const auto all = findAllMidiInputsDevice (devices);
    const auto allList = all != nullptr ? all->inputDevices : juce::StringArray();

    // A disabled input is shown as not included even if its identifier is still in the list.
    for (auto& device : devices.getMidiInDevices())
        if (dynamic_cast<engine::PhysicalMidiInputDevice*> (device.get()) != nullptr)
            drafts.inputs.push_back ({ device->getDeviceID(), device->getName(), device->isEnabled(),
                                       device->isEnabled() && allList.contains (device->getDeviceID()) });

    for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        if (auto* device = devices.getMidiOutDevice (i))
            drafts.outputs.push_back ({ device->getDeviceID(), device->getName(), device->isEnabled() });

    auto byNameThenIdentifier = [] (const auto& a, const auto& b) {
        if (const auto order = a.name.compareIgnoreCase (b.name); order != 0)
            return order < 0;
        return a.identifier.compare (b.identifier) < 0;
    };
    std::sort (drafts.inputs.begin(), drafts.inputs.end(), byNameThenIdentifier);
    std::sort (drafts.outputs.begin(), drafts.outputs.end(), byNameThenIdentifier);
    return drafts;
}

void disarmTracksWithUnavailableInputs (pedagogical::ProjectModel& model, engine::DeviceManager& devices,
                                        juce::StringArray* collectedNames)
{
    // An empty input name never matches, so an armed or monitoring track without a chosen input is
    // released too.
    auto audioInputAvailable = [&devices] (const pedagogical::AudioTrack& track) {
        if (track.inputName.isEmpty())
            return false;
        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
            if (auto* device = devices.getWaveInDevice (i); device != nullptr && device->isEnabled()
                                                             && device->getName() == track.inputName
                                                             && device->isStereoPair() == (track.channels == 2))
                return true;
        return false;
    };

    const auto midiInputs = devices.getMidiInDevices();
    auto midiInputAvailable = [&midiInputs] (const pedagogical::InstrumentTrack& track) {
        return std::any_of (midiInputs.begin(), midiInputs.end(), [&track] (const std::shared_ptr<engine::MidiInputDevice>& device) {
            return device != nullptr && device->isEnabled() && instrumentTrackUsesMidiInput (track, *device);
        });
    };

    auto collect = [collectedNames] (const juce::String& name) {
        if (collectedNames != nullptr)
            collectedNames->addIfNotAlreadyThere (name);
    };

    for (size_t i = 0; i < model.tracks.size(); ++i)
    {
        const auto& track = model.tracks[i];
        if ((! track.recordArmed && ! track.inputMonitoring) || audioInputAvailable (track))
            continue;
        // The identifier and input name are copied because track refers into the model that the
        // setters are about to change. Passing the same name back is what keeps the remembered
        // input while the arming goes.
        const auto id = track.id;
        const auto inputName = track.inputName;
        collect (track.name);
        model.setAudioTrackRecordInput (id, false, inputName);
        model.setAudioTrackInputMonitoring (id, false);
    }

    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
    {
        const auto& track = model.instrumentTracks[i];
        if ((! track.recordArmed && ! track.inputMonitoring) || midiInputAvailable (track))
            continue;
        const auto id = track.id;
        collect (track.name);
        model.setInstrumentTrackRecordArmed (id, false);
        model.setInstrumentTrackInputMonitoring (id, false);
    }
}
} // namespace zendrel
