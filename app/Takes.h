#pragma once

// The arithmetic of a take, beside the main component so that tests reach it without a device:
// where a take may start and how far it may go, the notes shown while it records, and what a
// finished recording becomes in the project.

#include "engine/Clip.h"
#include "engine/MidiClip.h"
#include "engine/RecordingWriter.h"
#include "model/MidiTake.h"
#include "model/ProjectModel.h"
#include "views/TakeState.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <limits>
#include <optional>
#include <vector>

namespace engine
{
class AudioTrack;
class Edit;
} // namespace engine

namespace zendrel
{
inline constexpr double noTakeLimit = std::numeric_limits<double>::max();

// The live waveform of one recording file: the engine's writer thread hands it every block it
// writes; the arrangement draws it on the message thread (juce::AudioThumbnail locks inside).
class RecordingThumbnail final : public engine::RecordingListener
{
public:
    RecordingThumbnail (juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache);

    void recordingStarted (const juce::File&, double sampleRate, int numChannels) override;
    void recordingBlockWritten (const juce::File&, juce::int64 startSample, const juce::AudioBuffer<float>& block) override;

    juce::AudioThumbnail thumbnail;
};

// Why a take cannot start at the playhead, as the box shows it (translated), or where its free
// zone ends: the start of the first clip at or after the playhead on the armed tracks.
struct TakeFreeZone
{
    juce::String refusalTitle; // empty: the take may start
    juce::String refusalText;
    double limitSeconds = noTakeLimit;

    bool isRefused() const noexcept { return refusalTitle.isNotEmpty(); }
};

// The position rules of a start on the armed tracks of the model: the playhead outside every
// clip, at least 50 ms free, and a quarter beat free when an instrument track is armed. MIDI clip
// positions are converted at the edit's tempo.
TakeFreeZone findTakeFreeZone (const pedagogical::ProjectModel& model, double playheadSeconds, double beatsPerMinute);

// The engine track of a take track: audio tracks by their model index, instrument tracks after
// all audio tracks; null when the edit has no such track.
engine::AudioTrack* findTakeEngineTrack (engine::Edit& edit, const pedagogical::ProjectModel& model, const TakeTrack& take);

// One message captured during a take, applied to the notes shown for its track.
void applyLiveMidiMessage (std::vector<LiveTakeNote>& notes, const juce::MidiMessage& message, double recordStartSeconds);

// The shortest note a take keeps, in beats: the model's own minimum note length.
inline constexpr double shortestTakeNoteBeats = 0.0625;

// The shortest MIDI take, in beats: the model commits no shorter clip.
inline constexpr double shortestMidiTakeBeats = 0.25;

// A recorded engine MIDI clip as a take for the model. The clip spans [clipStartBeats,
// clipEndBeats), cut at the free-zone limit (pass noTakeLimit for none) and never shorter than
// a quarter beat. Notes shorter than the shortest take note are dropped and counted in
// shortNotes; notes that start at or after the take's end were played after it and are dropped
// without counting.
pedagogical::MidiTake makeMidiTake (const juce::String& trackId, const juce::String& clipName, double clipStartBeats,
                                    double clipEndBeats, double limitBeats, const std::vector<engine::MidiList::Note>& notes,
                                    int& shortNotes);

// Where a recorded audio clip lands in the model: a start before 0 is cut off, and the clip
// ends at the first clip of the track that starts at or after it, never over it.
struct RecordedAudioSpan
{
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
    double sourceOffsetSeconds = 0.0;
};

RecordedAudioSpan placeRecordedAudioClip (double start, double end, double offset, const pedagogical::AudioTrack& track);

// The project clip of a recording on its track at the span; null when nothing of it fits
// (1 ms or less). The file's header, when valid, gives the source's length and rate.
pedagogical::AudioClip* appendRecordedAudioClip (pedagogical::ProjectModel& model, pedagogical::AudioTrack& track,
                                                 const juce::File& file, const juce::String& name,
                                                 const RecordedAudioSpan& span, const engine::AudioFileInfo& header);

// The texts of the take's boxes that carry numbers.
juce::String makeIncompleteTakeText (int expectedClips, int createdClips);
juce::String makeShortNotesText (int droppedNotes);

// A recording of the take that the engine could not write as it came: samples that did not
// reach the disk in time (silence stands in their place) or a file that took no more.
struct TakeWriteProblem
{
    juce::String fileName;
    double secondsLost = 0.0;
    bool writeFailed = false;
};

// One sentence per problem, then what to do before the next take.
juce::String makeTakeWriteProblemsText (const std::vector<TakeWriteProblem>& problems);
} // namespace zendrel
