// New tracks: mono and stereo audio tracks with a usable default input, synthesiser tracks and
// external MIDI tracks, whose output is chosen at once.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
// Names count the tracks of the kind, whatever their names: a third audio track is "Audio 3"
// even when "Audio 3" is taken.
void MainComponent::addAudioTrack (int channels)
{
    const auto name = translateInterfaceText ("Audio ") + juce::String ((int) project.tracks.size() + 1);
    applyProjectEdit ({}, {}, [this, channels, name] (pedagogical::ProjectModel& model, juce::String&) {
        assignDefaultAudioInput (model.addAudioTrack (channels == 2 ? 2 : 1, name));
        return true;
    });
}

void MainComponent::addInstrumentTrack()
{
    const auto name = translateInterfaceText ("Instrument ") + juce::String ((int) project.instrumentTracks.size() + 1);
    applyProjectEdit ({}, {}, [name] (pedagogical::ProjectModel& model, juce::String&) {
        model.addInstrumentTrack (name);
        return true;
    });
}

void MainComponent::addExternalMidiTrack()
{
    juce::String newId;
    const bool added = applyProjectEdit ({}, {}, [&newId] (pedagogical::ProjectModel& model, juce::String&) {
        auto& track = model.addInstrumentTrack (translateInterfaceText ("MIDI externe"));
        track.instrument = pedagogical::externalInstrumentType;
        track.midiChannel = 1;
        newId = track.id;
        return true;
    });

    // The track makes no sound until it has a destination.
    if (added)
        showExternalMidiOutputEditor (newId);
}
} // namespace zendrel
