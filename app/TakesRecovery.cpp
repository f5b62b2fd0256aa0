// A take's crash record: what it holds, how it is written and read, what a restore makes of it,
// and the main component's steps that keep it while the take runs.

#include "app/TakesRecovery.h"

#include "app/MainComponent.h"
#include "app/Takes.h"
#include "engine/InputDeviceInstance.h"
#include "language/InterfaceTranslation.h"
#include "model/ClipLookup.h"
#include "model/FileWriting.h"

namespace zendrel
{
namespace
{
    // Keeps enough of a running take on disk to rebuild it after a crash. startTakeRecoveryRecord
    // writes a JSON record naming a base document and the audio files being recorded;
    // updateTakeRecoveryRecord adds the MIDI notes as they come, and removeTakeRecoveryRecord
    // deletes it all. takeRecovery holds the same record in memory and is set only once the first
    // write succeeded, so without it the updates do nothing. On a restore, readTakeRecoveryRecord
    // loads the record and addRecoveredTake turns it into clips with the same helpers as a normal
    // commit.
    constexpr const char* recordType = "ZendrelTakeRecovery";

    // What a MIDI take captured reaches the record at least this often; audio files keep
    // themselves up to date.
    constexpr juce::uint32 midiUpdateMs = 1000;

    juce::var toJson (const TakeRecoveryRecord& record)
    {
        auto* root = new juce::DynamicObject();
        root->setProperty ("documentType", recordType);
        root->setProperty ("baseDocument", record.baseDocument.getFullPathName());
        root->setProperty ("startSeconds", record.startSeconds);
        root->setProperty ("positionSeconds", record.positionSeconds);
        // Left out when the take has no limit. The reader accepts its absence and keeps the
        // field's initial value.
        if (record.limitSeconds < noTakeLimit)
            root->setProperty ("limitSeconds", record.limitSeconds);

        juce::Array<juce::var> tracks;
        for (auto& track : record.tracks)
        {
            auto* t = new juce::DynamicObject();
            t->setProperty ("trackId", track.trackId);
            t->setProperty ("kind", track.kind);
            t->setProperty ("recordStartSeconds", track.recordStartSeconds);
            if (track.recording != juce::File())
                t->setProperty ("recording", track.recording.getFullPathName());
            juce::Array<juce::var> notes;
            // A note is five values without names, in this order: number, velocity, channel,
            // start, end. The reader picks them by index and refuses other sizes, so both sides
            // have to change together.
            for (auto& note : track.notes)
                notes.add (juce::Array<juce::var> { note.noteNumber, note.velocity, note.channel, note.startSeconds, note.endSeconds });
            t->setProperty ("notes", notes);
            tracks.add (juce::var (t));
        }
        root->setProperty ("tracks", tracks);
        return juce::var (root);
    }

    // Accepts whole numbers too, because a value such as 4 can come back from JSON as an integer.
    // Text, booleans and non-finite values are refused, and the target then keeps what it had.
    bool readNumber (const juce::var& value, double& into)
    {
        if (! (value.isDouble() || value.isInt() || value.isInt64()) || ! std::isfinite ((double) value))
            return false;
        into = (double) value;
        return true;
    }

    // A juce::File must be built from an absolute path, so anything else, including a missing
    // entry, becomes an empty file that callers can test for.
    juce::File readAbsoluteFile (const juce::var& value)
    {
        const auto path = value.toString();
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
} // namespace

juce::File takeRecoveryRecordFile (const juce::File& recoveryFile)
{
    return recoveryFile.getSiblingFile ("recuperation-prise.json");
}

juce::File takeRecoveryBaseFile (const juce::File& recoveryFile)
{
    return recoveryFile.getSiblingFile ("recuperation-prise.zendrel");
}

bool writeTakeRecoveryRecord (const juce::File& file, const TakeRecoveryRecord& record)
{
    // Fifteen decimals keep the times close to their exact values through the text form.
    const auto text = juce::JSON::toString (toJson (record), true, 15);
    // True only if the file was really replaced; any other outcome counts as a failure.
    return pedagogical::replaceFileCompletely (file, [&text] (pedagogical::CheckedFileOutput& out) {
               return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
           })
           == pedagogical::FileReplacement::replaced;
}

// Strict about the record, lenient about its contents. A wrong type, a missing base document or a
// missing start or position gives no record at all, while a bad track or note is skipped and the
// others are kept.
std::optional<TakeRecoveryRecord> readTakeRecoveryRecord (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;
    const auto root = juce::JSON::parse (file.loadFileAsString());
    if (root.getProperty ("documentType", {}).toString() != recordType)
        return std::nullopt;

    TakeRecoveryRecord record;
    record.baseDocument = readAbsoluteFile (root["baseDocument"]);
    if (record.baseDocument == juce::File() || ! readNumber (root["startSeconds"], record.startSeconds)
        || ! readNumber (root["positionSeconds"], record.positionSeconds))
        return std::nullopt;
    // The result is ignored on purpose: a take without a limit has no such entry.
    readNumber (root["limitSeconds"], record.limitSeconds);

    if (const auto* tracks = root["tracks"].getArray())
    {
        for (auto& t : *tracks)
        {
            TakeRecoveryRecord::Track track;
            track.trackId = t["trackId"].toString();
            track.kind = (int) t["kind"];
            // Without an id, a known kind and a start, a track can't be placed, so it is left out.
            if (track.trackId.isEmpty() || track.kind < 0 || track.kind > 2
                || ! readNumber (t["recordStartSeconds"], track.recordStartSeconds))
                continue;
            track.recording = readAbsoluteFile (t["recording"]);
            if (const auto* notes = t["notes"].getArray())
            {
                for (auto& n : *notes)
                {
                    LiveTakeNote note;
                    const auto* fields = n.getArray();
                    if (fields == nullptr || fields->size() != 5 || ! readNumber ((*fields)[3], note.startSeconds)
                        || ! readNumber ((*fields)[4], note.endSeconds))
                        continue;
                    note.noteNumber = (int) (*fields)[0];
                    note.velocity = (int) (*fields)[1];
                    note.channel = (int) (*fields)[2];
                    track.notes.push_back (note);
                }
            }
            record.tracks.push_back (std::move (track));
        }
    }
    return record;
}

// Adds the recorded take to a model already loaded from the base document. MIDI takes are gathered
// and committed together at the end, while audio clips are added one by one. The result counts
// what was added, so a track that no longer exists or a file that can't be read just doesn't
// count.
RecoveredTake addRecoveredTake (pedagogical::ProjectModel& model, const TakeRecoveryRecord& record, engine::AudioFileCache& files)
{
    RecoveredTake result;
    // Seconds become beats with the model's single tempo, as there is no edit here to ask: at 120
    // that is 2 beats per second.
    const double beatsPerSecond = model.tempo / 60.0;
    const double limitBeats = record.limitSeconds < noTakeLimit ? record.limitSeconds * beatsPerSecond : noTakeLimit;
    std::vector<pedagogical::MidiTake> midiTakes;

    for (auto& track : record.tracks)
    {
        if (track.kind == 2)
        {
            std::vector<engine::MidiList::Note> notes;
            for (auto& played : track.notes)
            {
                engine::MidiList::Note note;
                note.noteNumber = played.noteNumber;
                // Recorded times are on the timeline, but makeMidiTake wants them from the clip's
                // start. At 2 beats per second, a note at 5 s in a track recorded from 4 s starts
                // at beat 2.
                note.startBeat = (played.startSeconds - track.recordStartSeconds) * beatsPerSecond;
                note.lengthBeats = (played.endSeconds - played.startSeconds) * beatsPerSecond;
                note.velocity = played.velocity;
                notes.push_back (note);
            }
            int shortNotes = 0;
            // The last saved position serves as the clip's end, so the clip reaches as far as the
            // record was kept up to date. The count of short notes is not passed on.
            auto take = makeMidiTake (track.trackId, translateInterfaceText ("Prise MIDI"), track.recordStartSeconds * beatsPerSecond,
                                      record.positionSeconds * beatsPerSecond, limitBeats, notes, shortNotes);
            if (! take.notes.empty() && model.findInstrumentTrack (track.trackId) != nullptr)
                midiTakes.push_back (std::move (take));
            continue;
        }

        auto* audioTrack = model.findAudioTrack (track.trackId);
        const auto header = files.readInfo (track.recording);
        if (audioTrack == nullptr || ! header.isValid())
            continue;
        // The length comes from the file itself and not from the saved position: 480000 samples at
        // 48000 Hz from a start of 4 s end at 14 s. Audio is thus kept as far as its header counts
        // it.
        const double end = track.recordStartSeconds + (double) header.lengthInSamples / header.sampleRate;
        const auto span = placeRecordedAudioClip (track.recordStartSeconds, end, 0.0, *audioTrack);
        if (appendRecordedAudioClip (model, *audioTrack, track.recording, track.recording.getFileNameWithoutExtension(), span, header) != nullptr)
        {
            // Sorted after each addition, so the track is in order even if the record lists it
            // again.
            pedagogical::sortAudioClips (*audioTrack);
            ++result.audioClips;
        }
    }

    std::vector<juce::String> createdIds;
    // If the model refuses the takes, the reason is left in result.midiError and the audio clips
    // already added stay.
    if (! midiTakes.empty() && model.commitMidiTakes (midiTakes, createdIds, result.midiError))
        result.midiClips = (int) createdIds.size();
    return result;
}

void removeEmptyTakeRecordings (const TakeRecoveryRecord& record, engine::AudioFileCache& files)
{
    for (auto& track : record.tracks)
    {
        if (track.recording == juce::File() || ! track.recording.existsAsFile())
            continue;
        // Nothing written yet, or a header that counts no sample.
        const auto header = files.readInfo (track.recording);
        // A file that has bytes but no readable header is kept, since that doesn't show that it is
        // empty.
        if (track.recording.getSize() == 0 || (header.numChannels > 0 && header.sampleRate > 0.0 && header.lengthInSamples == 0))
            track.recording.deleteFile();
    }
}

//==============================================================================
void MainComponent::startTakeRecoveryRecord()
{
    // Forgets the previous take's record first, so that an early return below leaves no old one
    // for the updates to write.
    takeRecovery.reset();
    // The record the start offers back is left as it is while the offer waits for its answer.
    if (recoveryAnswerPending || edit == nullptr || takeState.phase == 0)
        return;

    TakeRecoveryRecord record;
    // A saved project without changes can serve as the base as it is. Otherwise the file on disk
    // lacks the latest edits, and a restored take would be added to the wrong state.
    if (! modified && projectFile.existsAsFile())
    {
        record.baseDocument = projectFile;
    }
    else
    {
        // The recovery file is older than the take, or absent: the take keeps its own copy.
        record.baseDocument = takeRecoveryBaseFile (recoveryFile);
        juce::String error;
        if (! project.saveToFile (record.baseDocument, error, false))
            return; // the take records all the same, without a way back after a crash
    }
    record.startSeconds = takeState.startSeconds;
    // Nothing is captured yet, so the position begins at the start and moves with the updates.
    record.positionSeconds = takeState.startSeconds;
    record.limitSeconds = takeState.limitSeconds;

    const auto instances = edit->getEditInputDevices().getInstances();
    for (auto& take : takeState.tracks)
    {
        TakeRecoveryRecord::Track track;
        track.trackId = take.trackId;
        track.kind = take.kind;
        track.recordStartSeconds = take.recordStartSeconds;
        // Stays null for a MIDI track, which makes the loop below pass over it. Such a track has
        // no file to name; its notes arrive through updateTakeRecoveryRecord.
        auto* engineTrack = take.kind != 2 ? findTakeEngineTrack (*edit, project, take) : nullptr;
        for (auto* instance : instances)
        {
            if (engineTrack == nullptr || ! instance->isOnTargetTrack (*engineTrack) || ! instance->isRecordingActive (*engineTrack))
                continue;
            track.recording = instance->getRecordingFile (*engineTrack);
            if (const auto punchIn = instance->getPunchInTime (*engineTrack); std::isfinite (punchIn))
                track.recordStartSeconds = punchIn;
            break;
        }
        record.tracks.push_back (std::move (track));
    }

    // If the write fails, takeRecovery stays empty and the take goes on without a record.
    if (writeTakeRecoveryRecord (takeRecoveryRecordFile (recoveryFile), record))
    {
        takeRecovery = std::move (record);
        takeRecoveryWrittenAt = juce::Time::getMillisecondCounter();
    }
}

void MainComponent::updateTakeRecoveryRecord (bool now)
{
    if (! takeRecovery.has_value() || takeState.phase == 0)
        return;
    const auto time = juce::Time::getMillisecondCounter();
    // A stop passes now as true, so the last notes don't wait for the interval.
    if (! now && time - takeRecoveryWrittenAt < midiUpdateMs)
        return;

    // After the stop the fixed end is used, the same one the take is judged by.
    const double position = takeState.phase == 3 ? takeState.endSeconds : takeState.positionSeconds;
    bool midi = false;
    for (auto& track : takeRecovery->tracks)
    {
        if (track.kind != 2)
            continue;
        midi = true;
        for (auto& take : takeState.tracks)
        {
            if (take.trackId != track.trackId)
                continue;
            track.recordStartSeconds = take.recordStartSeconds;
            // The notes are a copy, so closing the sounding ones below doesn't touch the running
            // take. A key held since 6.0 is saved with an end of 7.5 when the position is 7.5, and
            // gets a later end at the next update.
            track.notes = take.notes;
            for (auto& note : track.notes)
                if (note.sounding)
                    note.endSeconds = juce::jmax (note.startSeconds, position);
        }
    }
    // An audio-only take needs no rewrite, as its files were named at the start.
    if (! midi)
        return;

    takeRecovery->positionSeconds = position;
    writeTakeRecoveryRecord (takeRecoveryRecordFile (recoveryFile), *takeRecovery);
    // Set even if the write failed, so the next try waits for the interval instead of coming at
    // each tick.
    takeRecoveryWrittenAt = time;
}

void MainComponent::removeTakeRecoveryRecord()
{
    takeRecovery.reset();
    // The files on disk then still belong to the earlier take being offered, so only the record in
    // memory is dropped.
    if (recoveryAnswerPending)
        return;
    takeRecoveryRecordFile (recoveryFile).deleteFile();
    // This is the take's own copy. When the base was the saved project, that file is not touched.
    takeRecoveryBaseFile (recoveryFile).deleteFile();
}
} // namespace zendrel
