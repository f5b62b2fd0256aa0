// The device settings window: opening it (never during a take), closing it, and bringing the
// project in line with the devices that remain. The choices belong to this computer and are kept
// in the engine's settings, never in the project; the project only loses the R and IN of tracks
// whose input has gone, in the model and in every undo and redo snapshot, so that an undo never
// re-arms a track on a missing input.

#include "app/MainComponent.h"

#include "app/DeviceSettingsComponent.h"
#include "app/DeviceSettingsDialog.h"
#include "app/DeviceSettingsRules.h"
#include "app/OwnedWindows.h"
#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    // Gives null for a null window as well as for foreign content, because dynamic_cast of a null
    // pointer is null; callers need a single check.
    DeviceSettingsComponent* findDeviceSettingsContent (juce::Component* window)
    {
        if (auto* dialog = dynamic_cast<juce::ResizableWindow*> (window))
            return dynamic_cast<DeviceSettingsComponent*> (dialog->getContentComponent());
        return nullptr;
    }
} // namespace

void MainComponent::showDeviceSettings()
{
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Périphériques verrouillés"),
                             juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez la création des clips avant de modifier les périphériques."));
        return;
    }

    // One window at a time: a second request raises the open one and leaves the remembered audio
    // setup untouched, so closing still compares with the state before the first opening.
    if (deviceSettingsWindow != nullptr)
    {
        deviceSettingsWindow->toFront (true);
        return;
    }

    if (edit != nullptr)
    {
        edit->getTransport().stop (false, false, true);
        updateTransportButtons();
    }

    // The window may replace the devices and their measurers: no meter client while it is open.
    trackMeterClients.clear();
    inputMeterClients.clear();
    masterMeterClient.reset();
    masterMeterSource = nullptr;

    auto& devices = engine.getDeviceManager();
    // Pending device updates are handled before the setup is remembered, so that they are less
    // likely to look like a choice made in the window.
    devices.dispatchPendingUpdates();
    deviceSetupBeforeDialog = devices.deviceManager.getAudioDeviceSetup();

    // This may alter the all-inputs list before the user touches anything. The result is kept so
    // that closing treats it as a change; the drafts are collected afterwards because they read
    // the explicit list.
    midiInputsChangedOnOpen = refreshAllMidiInputsDevice (devices);
    auto drafts = collectMidiDeviceDrafts (devices);

    const juce::Component::SafePointer<MainComponent> safeThis (this);
    DeviceSettingsComponent::Callbacks callbacks;
    callbacks.onMidiInputEnabledChanged = [safeThis] (const juce::String& identifier, bool enabled) {
        if (safeThis != nullptr)
            safeThis->setMidiInputEnabledFromSettings (identifier, enabled);
    };
    callbacks.onMidiInputInAllInputsChanged = [safeThis] (const juce::String& identifier, bool included) {
        if (safeThis != nullptr)
            safeThis->setMidiInputInAllInputsFromSettings (identifier, included);
    };
    callbacks.onMidiOutputEnabledChanged = [safeThis] (const juce::String& identifier, bool enabled) {
        if (safeThis != nullptr)
            safeThis->setMidiOutputEnabledFromSettings (identifier, enabled);
    };
    callbacks.onRescanRequested = [safeThis] {
        if (safeThis != nullptr)
            safeThis->rescanMidiDevicesFromSettings();
    };
    // Posted instead of called, because closeDeviceSettings deletes the content whose Close button
    // is still in its click handler. The pointer is checked when the message arrives, as this
    // component may be gone by then.
    callbacks.onCloseRequested = [safeThis] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->closeDeviceSettings (true);
        });
    };

    auto content = std::make_unique<DeviceSettingsComponent> (devices.deviceManager, std::move (drafts.inputs),
                                                              std::move (drafts.outputs), std::move (callbacks));
    // Read now, since the content pointer is empty once its ownership has passed to the window.
    const auto size = content->getBounds().getBottomRight();

    auto window = std::make_unique<DeviceSettingsDialog> (
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->closeDeviceSettings (true);
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->togglePlayPause();
        });
    window->setContentOwned (content.release(), true);
    window->setSize (size.x, size.y);

    // The unique_ptr is emptied by the move below, so the dialog is reached through this reference
    // from here on.
    auto& shown = *window;
    deviceSettingsWindow = std::move (window);
    showOverOwner (shown, this, [&shown] {
        shown.setVisible (true);
        shown.toFront (true);
    });
}

void MainComponent::closeDeviceSettings (bool reportRemovedInputs)
{
    if (deviceSettingsWindow == nullptr)
        return;

    // The member is emptied before the window is hidden and deleted, so a nested call during
    // either step finds null and returns.
    auto window = std::move (deviceSettingsWindow);
    if (window->isCurrentlyModal (false))
        window->exitModalState (0);
    window->setVisible (false);
    window.reset();

    auto& devices = engine.getDeviceManager();
    // Without a remembered setup there is nothing to compare with, so the safe assumption is that
    // something changed.
    const bool changed = ! deviceSetupBeforeDialog.has_value() || devices.deviceManager.getAudioDeviceSetup() != *deviceSetupBeforeDialog
                         || midiInputsChangedOnOpen;
    deviceSetupBeforeDialog.reset();
    midiInputsChangedOnOpen = false;

    devices.saveSettings();
    applyClosedDeviceSettings (changed, reportRemovedInputs);
}

void MainComponent::applyClosedDeviceSettings (bool changed, bool reportRemovedInputs)
{
    if (isTakeBusy())
    {
        // A held value means that changes are waiting, and its content says whether to report
        // them. A request to report is not lost: a waiting true followed by false stays true.
        // Without a change nothing new is stored.
        if (changed)
            deviceChangesAwaitingTakeEnd = reportRemovedInputs || deviceChangesAwaitingTakeEnd.value_or (false);
        updateStatusLabel();
        return;
    }

    auto& devices = engine.getDeviceManager();
    devices.rescanWaveDeviceList();
    devices.dispatchPendingUpdates();

    juce::StringArray removedNames;
    if (changed)
    {
        // The project is compared as JSON around the disarming, so the dirty state is refreshed
        // only when the current project really differs; edits to the snapshots do not count.
        const auto before = currentProjectJson();
        disarmTracksWithUnavailableInputs (project, devices, &removedNames);
        for (auto& snapshot : undoStack)
            disarmTracksWithUnavailableInputs (snapshot, devices, nullptr);
        for (auto& snapshot : redoStack)
            disarmTracksWithUnavailableInputs (snapshot, devices, nullptr);
        if (currentProjectJson() != before)
            updateDirtyState();
        // Runs even if no track was disarmed, because the devices under the engine's tracks have
        // changed.
        syncEngineFromProject (true);
    }
    else
    {
        // The meter clients were dropped when the window opened, so they are fetched again here
        // although nothing else changed.
        refreshMeterClientHandles();
        if (mixerView != nullptr)
            mixerView->repaint();
        if (arrangementView != nullptr)
            arrangementView->repaint();
    }

    updateStatusLabel();

    if (reportRemovedInputs && ! removedNames.isEmpty())
        showTranslatedAlert (juce::String::fromUTF8 ("Entrées retirées"),
                             juce::String::fromUTF8 ("Les boutons R et IN ont été désactivés sur : ") + removedNames.joinIntoString (", ")
                                 + juce::String::fromUTF8 (". Leur entrée mémorisée reste affichée, mais elle n’est plus active sur cet ordinateur."));
}

void MainComponent::followTakeInDeviceSettings()
{
    const bool busy = isTakeBusy();

    // Enabled equal to busy means the controls are out of step: enabled during a take, or disabled
    // after it. When they already agree, repeated calls do nothing here.
    if (auto* content = findDeviceSettingsContent (deviceSettingsWindow.get());
        content != nullptr && content->areDeviceControlsEnabled() == busy)
    {
        content->setDeviceControlsEnabled (! busy);
        if (! busy)
            refreshSettingsMidiDeviceLists();
    }

    if (! busy && deviceChangesAwaitingTakeEnd.has_value())
    {
        const bool report = *deviceChangesAwaitingTakeEnd;
        // Cleared before posting, so another call cannot post the same work twice. If a new take
        // has started when the message runs, applyClosedDeviceSettings stores the request again.
        deviceChangesAwaitingTakeEnd.reset();
        // After the take's own follow-up has returned: the rebuild replaces the edit.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainComponent> (this), report] {
            if (safeThis != nullptr)
                safeThis->applyClosedDeviceSettings (true, report);
        });
    }
}
} // namespace zendrel
