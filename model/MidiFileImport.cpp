/*
 * Turns the bytes of a MIDI file into new instrument tracks with one clip each. Tempo and meter
 * facts are read first, because the file tempo is needed to turn SMPTE times into beats. Notes are
 * then gathered into buckets by source track and channel, and the buckets are named, sorted and
 * added to a copy of the project. Only when that copy is complete does it replace the caller's
 * model. The report is filled along the way, so after a failure it can already hold facts about
 * the file.
 */
#include "model/MidiFileImport.h"
#include "model/FrenchText.h"
#include "model/ProjectDocumentJson.h"
#include "model/RecordNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <span>

namespace pedagogical
{
namespace
{
    constexpr double defaultFileTempo = 120.0;
    constexpr double minimumImportedNoteBeats = 0.0625;
    // Length given to a note-on for which no note-off can be found.
    constexpr double missingNoteOffBeats = 0.25;
    constexpr double minimumImportedClipBeats = 0.25;
    constexpr int drumChannel = 10;
    // The same six numbers that the exporter uses for its voices. Only membership is tested, so
    // their order here has no meaning.
    constexpr int grooveboxDrumNotes[] { 36, 38, 39, 42, 45, 46 };

    // The payload of a meta event, never beyond the bytes the message holds: JUCE's own
    // tempo and time-signature getters read a fixed number of bytes whatever the event's length.
    std::span<const juce::uint8> metaPayload (const juce::MidiMessage& message)
    {
        if (message.getRawDataSize() < 2 || ! message.isMetaEvent())
            return {};

        // The span is a view into the message's own bytes and must not outlive the message.
        return { message.getMetaEventData(), (size_t) message.getMetaEventLength() };
    }

    bool isTrackName (const juce::MidiMessage& message)
    {
        // Meta type 3 is the track name, the type the exporter writes as well.
        return message.getRawDataSize() >= 2 && message.isMetaEvent() && message.getMetaEventType() == 3;
    }

    /** 0 when the tempo event is too short to hold its three bytes. */
    double secondsPerQuarterNote (const juce::MidiMessage& tempoEvent)
    {
        const auto payload = metaPayload (tempoEvent);

        if (payload.size() < 3)
            return 0.0;

        // The three bytes are big-endian: 07 A1 20 in hexadecimal is 500000 microseconds, so 0.5
        // seconds per quarter note, or 120 BPM. Three zero bytes give 0, which callers treat like
        // an event that is too short.
        const auto microseconds = ((unsigned int) payload[0] << 16) | ((unsigned int) payload[1] << 8) | payload[2];
        return microseconds / 1000000.0;
    }

    bool isFourFour (const juce::MidiMessage& timeSignatureEvent)
    {
        const auto payload = metaPayload (timeSignatureEvent);
        // The second byte is the denominator as a power of two, so 4/4 is stored as 4, 2 and 6/8
        // as 6, 3. An event too short to hold both bytes counts as not 4/4.
        return payload.size() >= 2 && payload[0] == 4 && payload[1] == 2;
    }

    // Names in files are often Latin-1; invalid UTF-8 would corrupt the project's texts, so
    // such bytes are read one character each. Text stops at an embedded zero byte.
    juce::String metaEventText (const juce::MidiMessage& message)
    {
        const auto payload = metaPayload (message);

        // Zero padding keeps JUCE's UTF-8 check inside the buffer.
        std::vector<char> bytes (payload.size() + 8, 0);
        std::copy (payload.begin(), payload.end(), bytes.begin());

        // Strictly: an over-long NUL or a lone surrogate would pass JUCE's test and make the
        // saved project unreadable.
        const auto untilZero = std::find (bytes.begin(), bytes.begin() + (std::ptrdiff_t) payload.size(), 0);

        if (isStrictUtf8 (bytes.data(), (size_t) (untilZero - bytes.begin())))
            return juce::String (juce::CharPointer_UTF8 (bytes.data()));

        juce::String text;

        // The step through juce::uint8 matters where char is signed: byte E9 must become character
        // 233 (é), not a negative value.
        for (size_t i = 0; i < payload.size() && bytes[i] != 0; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) bytes[i]);

        return text;
    }

    bool isGrooveboxDrumNote (int noteNumber)
    {
        return std::find (std::begin (grooveboxDrumNotes), std::end (grooveboxDrumNotes), noteNumber)
            != std::end (grooveboxDrumNotes);
    }

    // One note outside the set, such as 49, disqualifies the whole bucket. An empty bucket on the
    // drum channel would pass, but collectNotes creates a bucket only when it has a note to put in
    // it.
    bool bucketIsGrooveboxPattern (const MidiImportBucket& bucket)
    {
        return bucket.channel == drumChannel
            && std::all_of (bucket.notes.begin(), bucket.notes.end(),
                            [] (const ImportedNote& note) { return isGrooveboxDrumNote (note.noteNumber); });
    }

    /** Converts event times of the file to beats: ticks with a positive time format,
        seconds (after JUCE's conversion) with an SMPTE one. */
    struct BeatClock
    {
        int timeFormat;
        double fileTempo;

        double toBeats (double time) const
        {
            // At 960 ticks per quarter note, tick 1440 is beat 1.5; with an SMPTE format, 3
            // seconds at 120 BPM is beat 6. timeFormat must not be 0, which
            // readMidiStreamIntoProject rules out before it builds the clock.
            return timeFormat > 0 ? time / timeFormat : time * fileTempo / 60.0;
        }
    };

    using EventHolder = juce::MidiMessageSequence::MidiEventHolder;

    // JUCE's reader puts note-offs before note-ons of the same time, so a note released at
    // the very time it starts is left unmatched; its note-off is the unclaimed one just before it.
    const EventHolder* sameTimeNoteOff (const juce::MidiMessageSequence& track, int noteOnIndex,
                                        std::set<const EventHolder*>& claimedNoteOffs)
    {
        const auto& noteOn = track.getEventPointer (noteOnIndex)->message;

        for (int i = noteOnIndex; --i >= 0;)
        {
            const auto* candidate = track.getEventPointer (i);
            const auto& message = candidate->message;

            // The events are in time order, so the first one with another time ends the search.
            if (message.getTimeStamp() != noteOn.getTimeStamp())
                break;

            // The insert comes last because it has a side effect: only a note-off that matches in
            // channel and note number is claimed, and one already claimed makes the insert fail so
            // that the search goes on.
            if (message.isNoteOff() && message.getChannel() == noteOn.getChannel()
                && message.getNoteNumber() == noteOn.getNoteNumber() && claimedNoteOffs.insert (candidate).second)
                return candidate;
        }

        return nullptr;
    }

    void collectNotes (const juce::MidiMessageSequence& track, int trackIndex, const BeatClock& clock,
                       std::vector<MidiImportBucket>& buckets)
    {
        const auto name = midiTrackName (track, trackIndex + 1);

        // Note-offs that the reader has already paired are claimed before the main loop. Otherwise
        // a note starting at the moment an earlier one of the same pitch ends could take that
        // note's note-off and be cut to the minimum length.
        std::set<const EventHolder*> claimedNoteOffs;
        for (const auto* event : track)
            if (event->noteOffObject != nullptr)
                claimedNoteOffs.insert (event->noteOffObject);

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto* event = track.getEventPointer (i);
            const auto& message = event->message;

            // With false, a note-on of velocity 0 is not taken as a note, since it stands for a
            // note-off.
            if (! message.isNoteOn (false))
                continue;

            const auto* noteOff = event->noteOffObject != nullptr ? event->noteOffObject
                                                                  : sameTimeNoteOff (track, i, claimedNoteOffs);
            const auto start = clock.toBeats (message.getTimeStamp());
            const auto end = noteOff != nullptr ? clock.toBeats (noteOff->message.getTimeStamp())
                                                : start + missingNoteOffBeats;

            // Leaving here before the bucket lookup means that a track with only unusable notes
            // creates no bucket, and so no empty instrument track.
            if (! std::isfinite (start) || ! std::isfinite (end) || start < 0.0)
                continue;

            ImportedNote note;
            note.noteNumber = message.getNoteNumber();
            note.velocity = juce::jlimit (1, 127, (int) message.getVelocity());
            note.startBeats = start;
            // A note released at its own start has length 0 here and is raised to 0.0625.
            note.lengthBeats = std::max (end - start, minimumImportedNoteBeats);

            findOrAddImportBucket (buckets, trackIndex, message.getChannel(), name).notes.push_back (note);
        }
    }

    void nameAndSortBuckets (std::vector<MidiImportBucket>& buckets)
    {
        for (auto& bucket : buckets)
        {
            // Buckets are compared by source track index, not by name, so renaming them during the
            // loop does not disturb the count. A track named Piano on channels 1 and 10 gives
            // "Piano — canal 1" and "Piano — canal 10"; a track on one channel keeps its plain
            // name.
            const auto sharesSourceTrack = std::count_if (buckets.begin(), buckets.end(), [&] (const MidiImportBucket& other)
            {
                return other.trackIndex == bucket.trackIndex;
            }) > 1;

            if (sharesSourceTrack)
                bucket.name = (bucket.name + frenchText (u8" — canal ") + juce::String (bucket.channel))
                                  .substring (0, maximumNameLength);

            // Buckets are filled in the order of the source events; the sort orders them by start
            // only, so notes that start together have no guaranteed order.
            std::sort (bucket.notes.begin(), bucket.notes.end(),
                       [] (const ImportedNote& a, const ImportedNote& b) { return a.startBeats < b.startBeats; });
        }
    }

    // The clip runs from the earliest note start to the latest note end, and its notes are stored
    // relative to its start. Notes at beats 8 to 9 and 10.5 to 11 give a clip at 8 of length 3,
    // with notes at 0 and 2.5. The bucket must hold a note, or the starting extremes would remain
    // as the clip's bounds.
    void addBucketToModel (const MidiImportBucket& bucket, ProjectModel& model, MidiFileImportReport& report)
    {
        auto clipStart = std::numeric_limits<double>::max();
        auto clipEnd = std::numeric_limits<double>::lowest();

        for (const auto& note : bucket.notes)
        {
            clipStart = std::min (clipStart, note.startBeats);
            clipEnd = std::max (clipEnd, note.startBeats + note.lengthBeats);
        }

        clipEnd = std::max (clipEnd, clipStart + minimumImportedNoteBeats);
        // A lone note of 0.0625 beat still gets a clip of 0.25.
        const auto clipLength = std::max (clipEnd - clipStart, minimumImportedClipBeats);

        auto& track = model.addInstrumentTrack (bucket.name);
        track.midiChannel = juce::jlimit (1, 16, bucket.channel);

        // The type change is attempted only for a fitting bucket and counted only when the model
        // accepts it. Either way the notes go into a clip below; they are not turned into pattern
        // steps.
        if (bucketIsGrooveboxPattern (bucket) && model.setInstrumentType (track.id, grooveboxInstrumentType, {}))
            ++report.grooveboxTracks;

        auto& clip = model.addMidiClip (track, clipStart, clipLength, bucket.name);

        std::vector<MidiNote> notes (bucket.notes.size());

        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto& imported = bucket.notes[i];
            notes[i].noteNumber = imported.noteNumber;
            notes[i].startBeats = imported.startBeats - clipStart;
            notes[i].lengthBeats = imported.lengthBeats;
            notes[i].velocity = imported.velocity;
        }

        model.addMidiNotes (clip, notes);

        report.createdTrackIds.add (track.id);
        report.createdClipIds.add (clip.id);
        report.notesImported += (int) bucket.notes.size();
    }

    bool fail (juce::String& errorMessage, const char8_t* message)
    {
        errorMessage = frenchText (message);
        return false;
    }
}

double findMidiFileTempo (const juce::MidiFile& midiFile, int& tempoEventCount)
{
    juce::MidiMessageSequence tempoEvents;
    midiFile.findAllTempoEvents (tempoEvents);   // time order; equal times keep track order
    tempoEventCount = tempoEvents.getNumEvents();

    auto tempo = defaultFileTempo;
    auto earliest = std::numeric_limits<double>::max();

    for (const auto* event : tempoEvents)
    {
        const auto time = event->message.getTimeStamp();

        // Only strictly later events are skipped, so an event at the same time replaces the
        // earlier choice. With 500000 and then 600000 microseconds both at tick 0, the result is
        // 100 BPM, and a change at tick 960 is ignored.
        if (time > earliest)
            continue;

        const auto seconds = secondsPerQuarterNote (event->message);

        // An unusable event leaves earliest alone, so a zero tempo at tick 0 does not hide a valid
        // one that comes later.
        if (std::isfinite (seconds) && seconds > 0.0)
        {
            tempo = 60.0 / seconds;
            earliest = time;
        }
    }

    return std::isfinite (tempo) && tempo > 0.0 ? tempo : defaultFileTempo;
}

bool midiFileMeterIsUnsupported (const juce::MidiFile& midiFile)
{
    juce::MidiMessageSequence timeSignatures;
    midiFile.findAllTimeSigEvents (timeSignatures);

    if (timeSignatures.getNumEvents() == 0)
        return false;

    // This counts events, so two identical 4/4 signatures also give true. The return above
    // guarantees that event 0 exists.
    return timeSignatures.getNumEvents() > 1 || ! isFourFour (timeSignatures.getEventPointer (0)->message);
}

bool midiFileTempoValuesDiffer (const juce::MidiFile& midiFile)
{
    juce::MidiMessageSequence tempoEvents;
    midiFile.findAllTempoEvents (tempoEvents);

    // Compared as written in the file, in whole microseconds per quarter note.
    std::set<juce::int64> microseconds;

    // Going through seconds and back may not give an exact whole number; rounding restores it, so
    // equal tempos in the file become one entry in the set. Events without a usable tempo are left
    // out.
    for (const auto* event : tempoEvents)
        if (const auto seconds = secondsPerQuarterNote (event->message); seconds > 0.0)
            microseconds.insert (std::llround (seconds * 1000000.0));

    return microseconds.size() > 1;
}

bool midiFileHasMeterOtherThanFourFour (const juce::MidiFile& midiFile)
{
    juce::MidiMessageSequence timeSignatures;
    midiFile.findAllTimeSigEvents (timeSignatures);

    // A file without time signatures gives false, in line with the MIDI file convention that 4/4
    // then applies.
    return std::any_of (timeSignatures.begin(), timeSignatures.end(),
                        [] (const auto* event) { return ! isFourFour (event->message); });
}

juce::String midiTrackName (const juce::MidiMessageSequence& track, int trackNumber)
{
    for (const auto* event : track)
    {
        if (! isTrackName (event->message))
            continue;

        // Trimming comes before the emptiness test, so a name made of spaces is passed over and a
        // later name event can still be used.
        const auto text = metaEventText (event->message).trim();

        if (text.isNotEmpty())
            return text.substring (0, maximumNameLength);
    }

    return "MIDI " + juce::String (trackNumber);
}

// The returned reference points into the vector, and a later call that appends a bucket can
// invalidate it. Use it at once, as collectNotes does. The name counts only when the bucket is
// created.
MidiImportBucket& findOrAddImportBucket (std::vector<MidiImportBucket>& buckets, int trackIndex, int channel,
                                         const juce::String& name)
{
    for (auto& bucket : buckets)
        if (bucket.trackIndex == trackIndex && bucket.channel == channel)
            return bucket;

    MidiImportBucket bucket;
    bucket.trackIndex = trackIndex;
    bucket.channel = channel;
    bucket.name = name;
    buckets.push_back (std::move (bucket));
    return buckets.back();
}

bool readMidiFileIntoProject (const juce::File& file, ProjectModel& model, bool adoptTempo,
                              MidiFileImportReport& report, juce::String& errorMessage)
{
    // Reset here as well as in the stream version, because the two failures below return before
    // that function is reached.
    report = {};
    errorMessage.clear();

    if (! file.existsAsFile())
        return fail (errorMessage, u8"Le fichier MIDI n’existe pas.");

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return fail (errorMessage, u8"Le fichier n’est pas un fichier MIDI standard lisible.");

    return readMidiStreamIntoProject (stream, model, adoptTempo, report, errorMessage);
}

bool readMidiStreamIntoProject (juce::InputStream& stream, ProjectModel& model, bool adoptTempo,
                                MidiFileImportReport& report, juce::String& errorMessage)
{
    report = {};
    errorMessage.clear();

    juce::MidiFile midiFile;

    // The true asks JUCE to pair note-ons with their note-offs; collectNotes relies on those links
    // for note lengths.
    if (! midiFile.readFrom (stream, true, &report.midiFileType))
        return fail (errorMessage, u8"Le fichier n’est pas un fichier MIDI standard lisible.");

    // Positive means ticks per quarter note and negative an SMPTE format. Zero is refused because
    // BeatClock could not convert with it.
    const int timeFormat = midiFile.getTimeFormat();

    if (timeFormat == 0)
        return fail (errorMessage, u8"La résolution temporelle du fichier MIDI est invalide.");

    int tempoEventCount = 0;
    report.fileTempo = findMidiFileTempo (midiFile, tempoEventCount);
    // Counts every tempo event, including those too short to use, unlike tempoValuesDiffer.
    report.severalTempos = tempoEventCount > 1;
    report.meterNotFourFour = midiFileMeterIsUnsupported (midiFile);
    report.tempoValuesDiffer = midiFileTempoValuesDiffer (midiFile);
    report.meterOtherThanFourFour = midiFileHasMeterOtherThanFourFour (midiFile);

    // Only SMPTE files are converted. With a positive format the times must stay in ticks, since
    // BeatClock divides them by timeFormat.
    if (timeFormat < 0)
        midiFile.convertTimestampTicksToSeconds();

    const BeatClock clock { timeFormat, report.fileTempo };
    std::vector<MidiImportBucket> buckets;

    for (int i = 0; i < midiFile.getNumTracks(); ++i)
        collectNotes (*midiFile.getTrack (i), i, clock, buckets);

    if (buckets.empty())
        return fail (errorMessage, u8"Le fichier MIDI ne contient aucune note exploitable.");

    nameAndSortBuckets (buckets);

    // All changes go to this copy, so the caller's model stays untouched until the final move.
    auto copy = model;

    // A file at 300 BPM is still imported and its tempo reported, but the project keeps its own.
    // Note positions in beats are the same whether or not the tempo is adopted.
    if (adoptTempo && report.fileTempo >= 40.0 && report.fileTempo <= 240.0)
    {
        copy.tempo = report.fileTempo;
        report.tempoAdopted = true;
    }

    // Room for all new tracks at once, so adding them one by one does not reallocate the vector.
    copy.instrumentTracks.reserve (copy.instrumentTracks.size() + buckets.size());

    for (const auto& bucket : buckets)
        addBucketToModel (bucket, copy, report);

    report.tracksCreated = (int) buckets.size();
    model = std::move (copy);
    return true;
}

} // namespace pedagogical
