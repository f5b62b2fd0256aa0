#pragma once

// The one entry point shared by the libFuzzer target and the GoogleTest replay of the seed corpus:
// any byte string read as a Standard MIDI file must not crash; a refusal must carry one of the
// import's messages and leave the model as it was; an accepted file must add exactly what the
// report says, within the model's limits, and leave a project that the document writer and
// reader carry unchanged.

#include "model/MidiFileImport.h"
#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace zendrelfuzz
{
inline juce::String importText (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

inline bool isMidiImportMessage (const juce::String& message)
{
    for (const auto* text : { u8"Le fichier n’est pas un fichier MIDI standard lisible.",
                              u8"La résolution temporelle du fichier MIDI est invalide.",
                              u8"Le fichier MIDI ne contient aucune note exploitable." })
        if (message == importText (text))
            return true;

    return false;
}

// A project with tracks of its own, so that "unchanged" and "appended after" mean something.
inline pedagogical::ProjectModel midiImportReferenceProject()
{
    using namespace pedagogical;
    ProjectModel m;
    m.tempo = 97.5;
    m.addAudioTrack (1, "Voix");
    auto& instrument = m.addInstrumentTrack ("Basse");
    m.addMidiNote (m.addMidiClip (instrument, 2.0, 4.0, "Motif"), 40, 0.5, 1.0, 90);
    return m;
}

inline juce::String projectText (const pedagogical::ProjectModel& model)
{
    return pedagogical::formatDocumentJson (model.toJson());
}

// Empty when the created track and its clip keep the model's limits; otherwise what broke.
inline juce::String checkImportedTrack (const pedagogical::InstrumentTrack& track, const juce::String& clipId)
{
    using namespace pedagogical;

    if (track.name.trim().isEmpty() || track.name.length() > 48)
        return "a created track has a blank or long name: " + track.name;

    if (track.midiChannel < 1 || track.midiChannel > 16)
        return "a created track has channel " + juce::String (track.midiChannel);

    if (track.instrument == grooveboxInstrumentType && track.midiChannel != 10)
        return "a groovebox track was created outside channel 10";

    if (track.clips.size() != 1 || track.clips[0].id != clipId)
        return "a created track does not hold exactly its created clip";

    const auto& clip = track.clips[0];

    if (! std::isfinite (clip.startBeats) || clip.startBeats < 0.0 || ! (clip.lengthBeats >= 0.25)
        || clip.sourceOffsetBeats != 0.0 || clip.sourceLengthBeats != clip.lengthBeats || clip.notes.empty())
        return "a created clip has an invalid window";

    for (size_t i = 0; i < clip.notes.size(); ++i)
    {
        const auto& note = clip.notes[i];

        if (note.noteNumber < 0 || note.noteNumber > 127 || note.velocity < 1 || note.velocity > 127
            || ! (note.startBeats >= 0.0) || ! (note.lengthBeats >= 0.0625)
            || ! (note.startBeats + note.lengthBeats <= clip.sourceLengthBeats + 1.0e-6))
            return "a created note lies outside its clip or its limits";

        if (i > 0 && note.startBeats < clip.notes[i - 1].startBeats)
            return "the notes of a created clip are not sorted";
    }

    return {};
}

// Empty when every property held; otherwise what broke.
inline juce::String checkMidiFileImportInput (const uint8_t* data, size_t size)
{
    using namespace pedagogical;

    static const auto reference = midiImportReferenceProject();

    auto model = reference;
    MidiFileImportReport report;
    juce::String error;
    juce::MemoryInputStream stream (data, size, false);

    if (! readMidiStreamIntoProject (stream, model, true, report, error))
    {
        if (! isMidiImportMessage (error))
            return "refusal with an unknown message: " + error;

        // The field comparison stands for comparing the texts (accepted files check that).
        if (! haveSameDocumentText (model, reference))
            return "a refused file changed the model";

        return {};
    }

    if (error.isNotEmpty())
        return "an accepted file left a message: " + error;

    const auto before = reference.instrumentTracks.size();
    const auto created = model.instrumentTracks.size() - before;

    if (report.tracksCreated <= 0 || (size_t) report.tracksCreated != created
        || report.createdTrackIds.size() != report.tracksCreated || report.createdClipIds.size() != report.tracksCreated)
        return "the report's track counts do not match the created tracks";

    int notes = 0, grooveboxes = 0;

    for (size_t i = 0; i < created; ++i)
    {
        const auto& track = model.instrumentTracks[before + i];

        if (track.id != report.createdTrackIds[(int) i])
            return "the created track ids are not those of the appended tracks";

        const auto broken = checkImportedTrack (track, report.createdClipIds[(int) i]);

        if (broken.isNotEmpty())
            return broken;

        notes += (int) track.clips[0].notes.size();
        grooveboxes += track.instrument == grooveboxInstrumentType ? 1 : 0;
    }

    if (notes != report.notesImported || grooveboxes != report.grooveboxTracks)
        return "the report's note or groovebox counts do not match the created tracks";

    const auto adopted = report.fileTempo >= 40.0 && report.fileTempo <= 240.0;

    if (report.tempoAdopted != adopted || model.tempo != (adopted ? report.fileTempo : reference.tempo))
        return "the tempo was adopted against the rules";

    // What was there before is untouched.
    auto earlier = model;
    earlier.instrumentTracks.resize (before);
    earlier.tempo = reference.tempo;

    if (! haveSameDocumentText (earlier, reference))
        return "an accepted file changed what the project held before";

    // The imported project can be saved and opened again as it is. The text comes straight from
    // the model; once in sixteen files it is also checked against the formatted tree (the
    // tree is most of an input's cost, and the document fuzzer checks it on every input).
    const auto written = writeProjectDocumentText (model);

    const auto checksum = std::accumulate (data, data + size, (uint32_t) size, [] (uint32_t sum, uint8_t byte)
    {
        return sum * 31u + byte;
    });

    if (checksum % 16 == 0 && written != projectText (model).toStdString())
        return "the text written from the imported model differs from the formatted tree";

    ProjectModel again;
    juce::String secondError;

    if (! readProjectDocumentText (written.data(), written.size(), juce::File ("/tmp"), again, secondError))
        return "the imported project, written as a document, is refused: " + secondError;

    if (! haveSameDocumentText (again, model) || haveSameDocumentText (model, reference))
        return "the imported project changes when written and read again";

    return {};
}
} // namespace zendrelfuzz
