#pragma once

// The rules of the track commands that need no window: typed numbers, room for a new MIDI clip,
// the external output list and the import summaries. A test reaches them without a main component.

#include "model/MidiFileImport.h"
#include "model/ProjectModel.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace engine
{
class DeviceManager;
}

namespace zendrel
{
// The integer a typed field starts with: white space, an optional sign, then decimal digits;
// whatever follows is ignored ("5 voix" reads 5). None when no digit comes. Values beyond the
// int range are clamped, so they stay out of range.
std::optional<int> readLeadingInteger (const juce::String& text);

//==============================================================================
// A new MIDI clip fills the free space after its start, at most four beats, and needs a quarter
// of a beat; it never starts inside another clip.
struct MidiClipRoom
{
    bool allowed = false;
    double lengthBeats = 0.0;
    juce::String refusal; // French, when not allowed
};

MidiClipRoom findRoomForMidiClip (const pedagogical::InstrumentTrack& track, double startBeats);

// The transport position as a clip start in beats: on the nearest grid point when snapping is on
// (the time grid, else the bar divided by the snap division), never before 0.
double midiClipStartAtPosition (const pedagogical::ProjectModel& model, double positionSeconds);

//==============================================================================
// One entry of the external MIDI output dialog. The engine reaches an output by its name, so a
// port whose name another port shares cannot be chosen.
struct MidiOutputChoice
{
    juce::String identifier;
    juce::String name;
    bool reachable = true;
};

int countMidiOutputsNamed (engine::DeviceManager& devices, const juce::String& name);

// "No output" first, then every enabled output of the device manager in its order, then the
// track's remembered port when none of them matches it. selected receives the track's entry.
std::vector<MidiOutputChoice> listMidiOutputChoices (engine::DeviceManager& devices,
                                                     const pedagogical::InstrumentTrack& track, int& selected);

// The list's label for an entry from 1 on (translated), given how many outputs carry its name.
juce::String midiOutputChoiceLabel (const MidiOutputChoice& choice, int sharedNameCount);

//==============================================================================
// The text of the box that ends a MIDI file import (translated).
juce::String makeMidiImportSummary (const pedagogical::MidiFileImportReport& report);

// The text of the box that counts audio files left out of a batch import (translated).
juce::String makeIgnoredFilesMessage (int count);

// The text of the box refusing a file whose rate the project cannot resample: the file's rate and
// the rates the project takes (translated).
juce::String makeUnsupportedSampleRateMessage (const juce::File& file, double fileRate, double projectRate);

// The root-note dialog's message for a note number (translated).
juce::String makeSamplerRootMessage (int noteNumber);

} // namespace zendrel
