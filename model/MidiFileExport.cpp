/*
 * Turns a project into a multi-track MIDI file: a tempo and meter track first, then one sequence
 * for each instrument track that yields at least one note. Positions stay in beats until
 * addEventAtBeats turns them into ticks. latestEndBeats starts again at 0 for each track and
 * passes by reference through the note writers, so that the end-of-track event can follow the last
 * note. The destination is touched only once the sequences are built in memory and hold a note.
 */
#include "model/MidiFileExport.h"
#include "model/FileWriting.h"
#include "model/FrenchText.h"
#include "model/VisibleNoteRange.h"

#include <array>
#include <cmath>
#include <memory>

namespace pedagogical
{
namespace
{
    constexpr double minimumExportedNoteBeats = 0.0625;
    constexpr int grooveboxChannel = 10;
    constexpr double grooveboxStepBeats = 0.5;
    // A quarter of a step, or 120 ticks, so a step's note-off comes before the next step of the
    // same voice.
    constexpr double grooveboxNoteBeats = 0.125;

    // Note numbers of the voices, in GrooveboxVoice order.
    constexpr std::array<int, grooveboxVoiceCount> grooveboxVoiceNotes { 36, 38, 42, 46, 39, 45 };

    // Levels 1 and 2 have their own velocities and everything from 3 up shares the loudest. The 0
    // for a silent step never reaches a note-on, because addGrooveboxSteps skips such steps first.
    int grooveboxStepVelocity (int level)
    {
        if (level <= 0)
            return 0;
        if (level == 1)
            return 32;
        if (level == 2)
            return 78;
        return 118;
    }

    juce::MidiMessageSequence conductorTrack (double tempo)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, "Zendrel"), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (exportTempoMicrosecondsPerQuarterNote (tempo)), 0.0);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
        // The conductor events bypass addEventAtBeats, so their times are raw ticks: this 1.0 is
        // one tick, not one beat.
        track.addEvent (juce::MidiMessage::endOfTrack(), 1.0);
        return track;
    }

    int addClipNotes (juce::MidiMessageSequence& sequence, const InstrumentTrack& track, int channel,
                      double& latestEndBeats)
    {
        int count = 0;

        for (const auto& clip : track.clips)
        {
            if (! clip.enabled)
                continue;

            for (const auto& note : clip.notes)
            {
                const auto range = getVisibleNoteRange (clip, note);

                // range.startBeats counts from the clip's start: a clip at beat 8 with a range
                // starting at 1.5 gives a note at 9.5. A note that addExportNote refuses is not
                // counted.
                if (range.visible
                    && addExportNote (sequence, channel, note.noteNumber, note.velocity,
                                      clip.startBeats + range.startBeats, range.lengthBeats, latestEndBeats))
                    ++count;
            }
        }

        return count;
    }

    // The pattern once, in the first bar, whatever the project's length.
    int addGrooveboxSteps (juce::MidiMessageSequence& sequence, const GrooveboxState& pattern, double& latestEndBeats)
    {
        int count = 0;

        for (size_t voice = 0; voice < pattern.voices.size(); ++voice)
        {
            const auto noteNumber = juce::jlimit (0, 127, grooveboxVoiceNotes[voice]);

            for (int step = 0; step < GrooveboxState::stepCount; ++step)
            {
                const auto level = pattern.voices[voice].steps[(size_t) step];

                if (level <= 0)
                    continue;

                const auto velocity = juce::jlimit (1, 127, grooveboxStepVelocity (level));
                // Step 3 starts at beat 1.5 and ends at 1.625, which become ticks 1440 and 1560.
                const auto start = step * grooveboxStepBeats;
                const auto end = start + grooveboxNoteBeats;

                addEventAtBeats (sequence, juce::MidiMessage::noteOn (grooveboxChannel, noteNumber, (juce::uint8) velocity), start);
                addEventAtBeats (sequence, juce::MidiMessage::noteOff (grooveboxChannel, noteNumber, (juce::uint8) 0), end);
                latestEndBeats = std::max (latestEndBeats, end);
                ++count;
            }
        }

        return count;
    }

    bool fail (juce::String& errorMessage, const char8_t* message)
    {
        errorMessage = frenchText (message);
        return false;
    }

}

void addEventAtBeats (juce::MidiMessageSequence& sequence, juce::MidiMessage message, double beats)
{
    message.setTimeStamp (std::max (beats, 0.0) * exportTicksPerQuarterNote);
    sequence.addEvent (message);
}

bool addExportNote (juce::MidiMessageSequence& sequence, int channel, int noteNumber, int velocity,
                    double startBeats, double lengthBeats, double& latestEndBeats)
{
    if (! std::isfinite (startBeats) || ! std::isfinite (lengthBeats) || startBeats < 0.0 || lengthBeats <= 0.0)
        return false;

    // A length of 0.01 beat is raised to 0.0625, or 60 ticks, so the note-off always lands after
    // the note-on.
    const auto endBeats = startBeats + std::max (lengthBeats, minimumExportedNoteBeats);
    channel = juce::jlimit (1, 16, channel);
    noteNumber = juce::jlimit (0, 127, noteNumber);
    // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    velocity = juce::jlimit (1, 127, velocity);

    addEventAtBeats (sequence, juce::MidiMessage::noteOn (channel, noteNumber, (juce::uint8) velocity), startBeats);
    addEventAtBeats (sequence, juce::MidiMessage::noteOff (channel, noteNumber, (juce::uint8) 0), endBeats);
    latestEndBeats = std::max (latestEndBeats, endBeats);
    return true;
}

int exportTempoMicrosecondsPerQuarterNote (double tempo)
{
    // A tempo that is not a number would give no usable value at all.
    const auto bpm = std::isfinite (tempo) ? juce::jlimit (40.0, 240.0, tempo) : 120.0;
    // 120 BPM gives 500000; the tempo limits 240 and 40 give 250000 and 1500000. 16777215 is the
    // largest value that the three bytes of a tempo event can hold.
    return juce::jlimit (1, 16777215, (int) std::llround (60000000.0 / bpm));
}

int exportChannelOf (const InstrumentTrack& track)
{
    // Clip notes of a groovebox track take this channel too, so they share it with the pattern's
    // steps whatever midiChannel holds.
    if (track.instrument == grooveboxInstrumentType)
        return grooveboxChannel;

    return juce::jlimit (1, 16, track.midiChannel);
}

bool writeProjectMidiFile (const juce::File& destination, const ProjectModel& model, MidiFileExportReport& report,
                           juce::String& errorMessage)
{
    report = {};
    errorMessage.clear();

    if (destination == juce::File())
        return fail (errorMessage, u8"La destination du fichier MIDI est invalide.");

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (exportTicksPerQuarterNote);
    midiFile.addTrack (conductorTrack (model.tempo));

    for (const auto& track : model.instrumentTracks)
    {
        const auto channel = exportChannelOf (track);
        auto latestEndBeats = 0.0;
        juce::MidiMessageSequence sequence;

        auto noteCount = addClipNotes (sequence, track, channel, latestEndBeats);

        if (track.instrument == grooveboxInstrumentType)
        {
            const auto steps = addGrooveboxSteps (sequence, track.groovebox, latestEndBeats);
            report.grooveboxNotes += steps;
            noteCount += steps;
        }

        // Both sources are counted by now, so a groovebox track with pattern steps but no clip
        // notes is still written.
        if (noteCount <= 0)
            continue;

        addEventAtBeats (sequence, juce::MidiMessage::textMetaEvent (3, track.name), 0.0);
        // One tick after the last note ends: an end at beat 4 puts this event at tick 3841.
        addEventAtBeats (sequence, juce::MidiMessage::endOfTrack(), latestEndBeats + 1.0 / exportTicksPerQuarterNote);
        midiFile.addTrack (sequence);
        ++report.tracksWritten;
        // Counted while the tracks are built, before anything is written, so the totals describe a
        // file on disk only when the function returns true.
        report.notesWritten += noteCount;
    }

    // Tested before the destination is replaced, so a project without notes leaves an existing
    // file as it was.
    if (report.notesWritten == 0)
        return fail (errorMessage, u8"Le projet ne contient aucune note MIDI active à exporter.");

    const auto result = replaceFileCompletely (destination, [&] (CheckedFileOutput& out)
    {
        return midiFile.writeTo (out.stream(), 1);
    });

    if (result == FileReplacement::cannotWrite)
        return fail (errorMessage, u8"Le fichier MIDI temporaire n’a pas pu être écrit.");

    if (result == FileReplacement::cannotReplace)
        return fail (errorMessage, u8"Le fichier MIDI n’a pas pu remplacer la destination.");

    return true;
}

} // namespace pedagogical
