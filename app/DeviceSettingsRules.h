#pragma once

// The rules that keep the MIDI devices and the project in line with what this computer offers:
// the explicit list of the virtual input "all_midi_in" (only enabled physical inputs), the
// drafts the device settings window shows, and the release of the tracks whose input is gone.

#include "app/DeviceSettingsComponent.h"
#include "engine/DeviceManager.h"
#include "model/ProjectModel.h"

#include <memory>

namespace zendrel
{
// The virtual input "all_midi_in", or null.
std::shared_ptr<engine::VirtualMidiInputDevice> findAllMidiInputsDevice (engine::DeviceManager& devices);

// The identifiers of the enabled physical MIDI inputs, in device order, each once.
juce::StringArray listEnabledMidiInputIds (engine::DeviceManager& devices);

// Turns the all-inputs device's list into an explicit one of enabled inputs (dropping those
// that are gone or disabled) and enables the device; true when anything changed.
bool refreshAllMidiInputsDevice (engine::DeviceManager& devices);

// Adds the input to the all-inputs list or removes every copy of it; the list becomes explicit
// and the device enabled.
void setMidiInputIncludedInAllInputs (engine::DeviceManager& devices, const juce::String& identifier, bool included);

// The physical MIDI inputs and the MIDI outputs, each list sorted by name (ignoring case), equal
// names by identifier.
MidiDeviceDraftLists collectMidiDeviceDrafts (engine::DeviceManager& devices);

// Armed or monitoring tracks whose input is not available on this computer lose R and IN; their
// remembered input stays. An audio input is available when an enabled audio input has exactly
// the track's input name and is a stereo pair exactly when the track is stereo; a MIDI input
// when an enabled MIDI input (the all-inputs device included) is one the track listens to.
// The names of the tracks changed are added to collectedNames (each once) when it is given.
void disarmTracksWithUnavailableInputs (pedagogical::ProjectModel& model, engine::DeviceManager& devices,
                                        juce::StringArray* collectedNames);
} // namespace zendrel
