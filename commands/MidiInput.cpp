// Incoming MIDI that is not music: the activity dot, the controller's mode and modifier button,
// MIDI learn, learned controls, the controller's transport buttons, knobs and pads, and the pad
// lights. Notes reach instruments and recordings through the engine's inputs, not through here.
//
// The handler runs on MIDI threads (the engine's for every enabled input, the controller link's
// for its own port). It writes atomics only and posts everything else to the message thread; each
// posted closure holds a weak reference to this component, so a message still queued when the
// component goes does nothing.

#include "app/MainComponent.h"
#include "app/ModelessEditorWindow.h"
#include "editors/GrooveboxEditorComponent.h"
#include "editors/InstrumentEditorComponent.h"

namespace zendrel
{
namespace
{
    // The front-most editor window of a list that is visible and the active window, walking from
    // the last opened; entries of windows that have gone are dropped on the way.
    ModelessEditorWindow* findActiveEditorWindow (EditorWindowList& windows)
    {
        for (int i = windows.size(); --i >= 0;)
        {
            auto* window = dynamic_cast<ModelessEditorWindow*> (windows.getReference (i).getComponent());
            if (window == nullptr)
            {
                windows.remove (i);
                continue;
            }
            if (window->isVisible() && window->isActiveWindow())
                return window;
        }
        return nullptr;
    }
} // namespace

//==============================================================================
void MainComponent::handleIncomingMidiMessage (const juce::String& deviceID, const juce::String& name,
                                               const juce::MidiMessage& message)
{
    if (message.isActiveSense() || message.isMidiClock())
        return;

    // The timer reads the counter first, then the hashes.
    lastMidiDeviceIdHash.store (deviceID.hashCode(), std::memory_order_relaxed);
    lastMidiDeviceNameHash.store (name.hashCode(), std::memory_order_relaxed);
    midiActivityCounter.fetch_add (1, std::memory_order_release);

    const bool fromController = MiniLab3Controller::isMiniLab3PortName (name);
    const int mode = controllerMode.load (std::memory_order_acquire);
    juce::Component::SafePointer<MainComponent> safeThis (this);

    if (fromController)
    {
        if (const auto reportedMode = MiniLab3Controller::parseModeSysEx (message))
        {
            controllerMode.store (*reportedMode, std::memory_order_release);
            juce::MessageManager::callAsync ([safeThis, newMode = *reportedMode] {
                if (safeThis != nullptr)
                    safeThis->controller.setDeviceMode (newMode);
            });
            return;
        }
        if (const auto state = MiniLab3Controller::parseStateSysEx (message))
        {
            juce::MessageManager::callAsync ([safeThis, newState = *state] {
                if (safeThis != nullptr)
                    safeThis->controller.setDeviceState (newState);
            });
            return;
        }
        if (MiniLab3Controller::isModifierControl (message, mode))
        {
            controllerButtonHeld.store (message.getControllerValue() != 0, std::memory_order_release);
            return;
        }
    }

    const bool modifierHeld = controllerButtonHeld.load (std::memory_order_acquire);
    juce::MessageManager::callAsync ([safeThis, message, modifierHeld, deviceID, fromController, mode] {
        if (safeThis != nullptr)
            safeThis->applyIncomingControlMessage (message, modifierHeld, deviceID, fromController, mode);
    });
}

//==============================================================================
void MainComponent::applyIncomingControlMessage (const juce::MidiMessage& message, bool modifierHeld,
                                                 const juce::String& deviceID, bool fromController, int mode)
{
    // A played note lights a dot and moves meters.
    TimerPace::wakeAll();

    const bool isController = message.isController();

    // The first knob or fader moved on any device completes a pending learn.
    if (isController && pendingMidiLearnTarget.isNotEmpty())
    {
        const MidiLearnMapping learned { deviceID, message.getChannel(), message.getControllerNumber() };
        bool replaced = false;
        for (auto it = midiLearnMappings.begin(); it != midiLearnMappings.end();)
        {
            const auto& mapping = it->second;
            if (it->first != pendingMidiLearnTarget && mapping.device == learned.device && mapping.channel == learned.channel
                && mapping.number == learned.number)
            {
                it = midiLearnMappings.erase (it);
                replaced = true;
            }
            else
            {
                ++it;
            }
        }
        midiLearnMappings[pendingMidiLearnTarget] = learned;
        pendingMidiLearnTarget.clear();
        saveMidiLearnMappings();
        showTranslatedAlert ("Affectation MIDI",
                             replaced ? juce::String::fromUTF8 ("Le contrôle MIDI est maintenant affecté. Son ancienne affectation a été remplacée.")
                                      : juce::String::fromUTF8 ("Le contrôle MIDI est maintenant affecté."));
        return;
    }

    juce::String learnedTarget;
    if (isController)
    {
        for (const auto& [target, mapping] : midiLearnMappings)
        {
            if (mapping.number == message.getControllerNumber()
                && (mapping.channel == 0 || mapping.channel == message.getChannel())
                && (mapping.device.isEmpty() || mapping.device == deviceID))
            {
                learnedTarget = target;
                break;
            }
        }
    }

    // A learned assignment wins over the controller's own transport buttons.
    if (fromController && learnedTarget.isEmpty())
    {
        switch (MiniLab3Controller::getTransportButton (message))
        {
            case 1: toggleLoop(); return;
            case 2: stopTransport(); return;
            case 3: togglePlayPause(); return;
            case 4: toggleRecording(); return;
            default: break;
        }
    }

    // The front-most active groovebox window takes the message, whatever it holds.
    if (auto* window = findActiveEditorWindow (grooveboxWindows))
    {
        auto* groovebox = dynamic_cast<GrooveboxEditorComponent*> (window->getEditor());
        if (groovebox == nullptr)
            return;

        // The controller's own knobs set the voice volumes, catching the shown volume first.
        auto controlId = learnedTarget;
        if (controlId.isEmpty() && fromController)
            if (const int knob = MiniLab3Controller::getKnobIndex (message, mode); knob >= 0)
                controlId = "groove-volume-" + juce::String (knob);

        const bool pickup = learnedTarget.isEmpty() && fromController;
        if (controlId.isNotEmpty() && groovebox->applyMidiLearnedControl (controlId, message, pickup))
            return;

        // The controller's other knobs and faders mean nothing to the pattern; its pads and voice
        // buttons do, unless a learn waits for its knob.
        if (pendingMidiLearnTarget.isEmpty()
            && ! (fromController && isController && ! MiniLab3Controller::isVoiceSelectControl (message, mode)))
            groovebox->handleControllerMidi (message, modifierHeld);
        return;
    }

    if (auto* window = findActiveEditorWindow (editorWindows))
    {
        auto* instrument = dynamic_cast<InstrumentEditorComponent*> (window->getEditor());
        if (instrument == nullptr)
            return;
        if (learnedTarget.isNotEmpty() && instrument->applyMidiLearnedControl (learnedTarget, message))
            return;
        if (isController)
            instrument->handleControllerMidi (message);
    }
}

//==============================================================================
void MainComponent::updateControllerPads()
{
    // A controller plugged in later is found by a new search every 60 full-rate ticks (2 s).
    if ((controllerReconnectTicks += timerPace.ticksPerTick()) >= 60)
    {
        controllerReconnectTicks = 0;
        if (controller.connect (isControllerMidiInputEnabled()))
            controllerMode.store (controller.getMode(), std::memory_order_release);
    }

    std::optional<GrooveboxPadState> display;
    if (auto* window = findActiveEditorWindow (grooveboxWindows))
        if (auto* groovebox = dynamic_cast<GrooveboxEditorComponent*> (window->getEditor()))
            display = groovebox->getControllerPadState();

    // The link sends colours only when the display changed.
    controller.setPadDisplay (display);
}

// Whether the engine already delivers the controller's input (the first port with its name).
bool MainComponent::isControllerMidiInputEnabled()
{
    auto& devices = engine.getDeviceManager();
    for (const auto& port : devices.getMidiBackend().getInputs())
    {
        if (! MiniLab3Controller::isMiniLab3PortName (port.name))
            continue;
        for (const auto& input : devices.getMidiInDevices())
            if (auto* physical = dynamic_cast<engine::PhysicalMidiInputDevice*> (input.get());
                physical != nullptr && physical->getBackendIdentifier() == port.identifier)
                return physical->isEnabled();
        return false;
    }
    return false;
}
} // namespace zendrel
