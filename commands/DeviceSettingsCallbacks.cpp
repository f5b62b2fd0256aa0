// What the device settings window's MIDI rows do: each change goes to the engine at once (the
// engine keeps it on this computer) and marks the devices as changed, so that closing the window
// brings the project in line. Nothing changes while a take is busy.

#include "app/MainComponent.h"

#include "app/DeviceSettingsComponent.h"
#include "app/DeviceSettingsRules.h"
#include "engine/InputDevices.h"

namespace zendrel
{
void MainComponent::setMidiInputEnabledFromSettings (const juce::String& identifier, bool enabled)
{
    if (isTakeBusy())
        return;
    auto& devices = engine.getDeviceManager();

    // A disabled input leaves the all-inputs source, even when the engine no longer lists it.
    if (! enabled)
    {
        const auto all = findAllMidiInputsDevice (devices);
        const bool wasListed = all != nullptr && (all->useAllInputs || all->inputDevices.contains (identifier));
        setMidiInputIncludedInAllInputs (devices, identifier, false);
        midiInputsChangedOnOpen = midiInputsChangedOnOpen || wasListed;
    }

    for (auto& device : devices.getMidiInDevices())
    {
        if (dynamic_cast<engine::PhysicalMidiInputDevice*> (device.get()) != nullptr && device->getDeviceID() == identifier)
        {
            device->setEnabled (enabled);
            midiInputsChangedOnOpen = true;
            return;
        }
    }
}

void MainComponent::setMidiInputInAllInputsFromSettings (const juce::String& identifier, bool included)
{
    if (isTakeBusy())
        return;
    setMidiInputIncludedInAllInputs (engine.getDeviceManager(), identifier, included);
    midiInputsChangedOnOpen = true;
}

void MainComponent::setMidiOutputEnabledFromSettings (const juce::String& identifier, bool enabled)
{
    if (isTakeBusy())
        return;
    auto& devices = engine.getDeviceManager();
    for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
    {
        if (auto* device = devices.getMidiOutDevice (i); device != nullptr && device->getDeviceID() == identifier)
        {
            device->setEnabled (enabled);
            midiInputsChangedOnOpen = true;
            return;
        }
    }
}

void MainComponent::rescanMidiDevicesFromSettings()
{
    if (isTakeBusy())
        return;
    midiInputsChangedOnOpen = true;
    engine.getDeviceManager().rescanMidiDeviceList();

    // The engine's lists are rebuilt within 100 ms.
    juce::Timer::callAfterDelay (100, [safeThis = juce::Component::SafePointer<MainComponent> (this)] {
        if (safeThis != nullptr)
            safeThis->refreshSettingsMidiDeviceLists();
    });
}

void MainComponent::refreshSettingsMidiDeviceLists()
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (deviceSettingsWindow.get());
    if (window == nullptr)
        return;

    auto& devices = engine.getDeviceManager();
    midiInputsChangedOnOpen = refreshAllMidiInputsDevice (devices) || midiInputsChangedOnOpen;
    auto drafts = collectMidiDeviceDrafts (devices);
    if (auto* content = dynamic_cast<DeviceSettingsComponent*> (window->getContentComponent()))
        content->setMidiDevices (std::move (drafts.inputs), std::move (drafts.outputs));
}
} // namespace zendrel
