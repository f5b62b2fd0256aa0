#pragma once

// A take outlives a crash. While it runs, a small record beside the recovery file says which
// project it records into, where it starts and what each armed track has captured so far: the
// audio files (whose headers the engine keeps up to date while they grow) and the notes played.
// The record is written when the take starts, kept up to date while it records, and removed
// once the recovery file holds the committed take. The next start offers the take back.

#include "model/ProjectModel.h"
#include "views/TakeState.h"

#include <limits>
#include <optional>
#include <vector>

namespace engine
{
class AudioFileCache;
}

namespace zendrel
{
struct TakeRecoveryRecord
{
    // The project as the take started: its own document when it had no unsaved change, else a
    // copy written beside the record (the recovery file may be older, or absent).
    juce::File baseDocument;
    double startSeconds = 0.0;
    double positionSeconds = 0.0; // how far the take had got at the last update
    double limitSeconds = std::numeric_limits<double>::max();

    struct Track
    {
        juce::String trackId;
        int kind = 0; // as TakeTrack: 0 mono audio, 1 stereo audio, 2 MIDI
        double recordStartSeconds = 0.0;
        juce::File recording;            // audio
        std::vector<LiveTakeNote> notes; // MIDI; a note still held ends at the take's position
    };
    std::vector<Track> tracks;
};

// The record and the project copy it may name, beside the recovery file.
juce::File takeRecoveryRecordFile (const juce::File& recoveryFile);
juce::File takeRecoveryBaseFile (const juce::File& recoveryFile);

// Replaces the file in one step once every byte is on disk: a crash while writing keeps the
// previous record.
bool writeTakeRecoveryRecord (const juce::File& file, const TakeRecoveryRecord& record);

// Nothing when the file is absent or holds no record.
std::optional<TakeRecoveryRecord> readTakeRecoveryRecord (const juce::File& file);

// Puts the recorded take into a model read from the record's base, as the commit of a finished
// take would: each recording as a clip at its punch-in, as long as its file's header says (a
// file that holds nothing adds nothing), and each MIDI track's notes as a clip ending where the
// take had got. The audio clips are added even when the model refuses the MIDI clips.
struct RecoveredTake
{
    int audioClips = 0;
    int midiClips = 0;
    juce::String midiError; // the model's refusal of the MIDI clips, in French
};

RecoveredTake addRecoveredTake (pedagogical::ProjectModel& model, const TakeRecoveryRecord& record, engine::AudioFileCache& files);

// Deletes the record's recordings that hold no sample: the engine creates a take's file when the
// take starts, so a take killed during its count-in leaves it empty.
void removeEmptyTakeRecordings (const TakeRecoveryRecord& record, engine::AudioFileCache& files);
} // namespace zendrel
