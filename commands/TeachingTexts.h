#pragma once

// The texts that explain the project to a learner: the inspector's description of the selection,
// the route of a track's signal, the "Comprendre — …" boxes and the glossary.
//
// Every builder writes in the installed interface language: each fixed piece is translated on its
// own and names, file names and numbers are inserted as they are (numbers with the language's
// decimal separator). A box's title and message then go through translateComposite when shown.

#include "model/ProjectModel.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace zendrel
{
class ArrangementView;
class MixerView;

// What the teaching texts describe: the arrangement's primary selected clip, its time selection
// and the mixer's selected strip.
struct TeachingSelection
{
    juce::String clipId;
    double rangeStartSeconds = 0.0;
    double rangeEndSeconds = 0.0;
    juce::String mixerTrackId;
};

// The selection the two views hold now; either view may be missing.
TeachingSelection readTeachingSelection (const ArrangementView* arrangement, const MixerView* mixer);

// A time selection counts from 0.01 s on.
bool timeSelectionCounts (const TeachingSelection& selection);

// Whether a track's input can be used on this machine now.
struct InputAvailability
{
    std::function<bool (const pedagogical::AudioTrack&)> audio;
    std::function<bool (const pedagogical::InstrumentTrack&)> midi;
};

//==============================================================================
// Inspector

juce::String makeAudioClipInspectorText (const pedagogical::ProjectModel& model, const pedagogical::AudioTrack& track,
                                         const pedagogical::AudioClip& clip);
juce::String makeMidiClipInspectorText (const pedagogical::InstrumentTrack& track, const pedagogical::MidiClip& clip);
juce::String makeTimeSelectionInspectorText (double startSeconds, double endSeconds);
juce::String makeAudioTrackInspectorText (const pedagogical::ProjectModel& model, const pedagogical::AudioTrack& track,
                                          bool inputAvailable);
juce::String makeInstrumentTrackInspectorText (const pedagogical::ProjectModel& model, const pedagogical::InstrumentTrack& track,
                                               bool midiInputAvailable);

// A selected clip first, then a time selection, then the mixer's strip, else the "nothing
// selected" text.
juce::String makeInspectorText (const pedagogical::ProjectModel& model, const TeachingSelection& selection,
                                const InputAvailability& availability);

//==============================================================================
// Information boxes

struct TeachingBox
{
    juce::String title;
    juce::String message;
};

// The route of the selected clip's track, else of the mixer's strip; "Aucune piste sélectionnée"
// when neither names a track.
TeachingBox makeSignalPathBox (const pedagogical::ProjectModel& model, const TeachingSelection& selection,
                               const std::function<bool (const pedagogical::InstrumentTrack&)>& midiInputAvailable);

TeachingBox makeSelectionExplanation (const pedagogical::ProjectModel& model, const TeachingSelection& selection);

// The fifteen entries of the production vocabulary, translated as one text.
TeachingBox makeGlossaryBox();

} // namespace zendrel
