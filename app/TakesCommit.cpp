// A finished take becomes project clips: the engine clips the recording made stay in the edit
// under the new model ids (no rebuild), and the whole take is one undo entry.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "app/Takes.h"
#include "engine/WaveAudioClip.h"
#include "model/ClipLookup.h"

namespace zendrel
{
// Turns what the engine recorded into project clips, on the thread of one commit.
// commitFinishedTake looks on the engine tracks for clips the id lookups don't know, has
// makeMidiTake or placeRecordedAudioClip cut them to what the model may hold, adds them to the
// project, then writes the resulting bounds and notes back to the same engine clips and registers
// them under the new ids. It reads takeState and takeAutoStopTime, so it must run before either is
// reset. The cutting and adding helpers know nothing of the edit, which lets a restore after a
// crash use them too.
pedagogical::MidiTake makeMidiTake (const juce::String& trackId, const juce::String& clipName, double clipStartBeats,
                                    double clipEndBeats, double limitBeats, const std::vector<engine::MidiList::Note>& notes,
                                    int& shortNotes)
{
    pedagogical::MidiTake take;
    take.trackId = trackId;
    take.clipName = clipName;

    // The take stops at whichever comes first, the recorded end or the limit. With no limit, the
    // caller passes noTakeLimit and the clip's own end stands.
    const double end = juce::jmin (clipEndBeats, limitBeats);
    take.startBeats = juce::jmax (clipStartBeats, 0.0);
    take.sourceOffsetBeats = 0.0;
    // A very short take still makes a clip the model accepts, rather than a refusal of the
    // whole recording.
    take.lengthBeats = juce::jmax (end - clipStartBeats, shortestMidiTakeBeats);
    take.sourceLengthBeats = take.lengthBeats;

    for (auto& note : notes)
    {
        if (! std::isfinite (note.startBeat) || ! std::isfinite (note.lengthBeats))
            continue;

        const double start = juce::jmax (note.startBeat, 0.0);
        // Note positions are relative to the clip, so they are compared with the length and not
        // with the end on the timeline. The small tolerance also drops a note that starts right on
        // the end.
        if (start >= take.lengthBeats - 1.0e-9)
            continue; // played after the take's end

        // The end is taken from the unclamped start, so a note that began before the clip loses
        // its early part instead of sliding later. In a 4-beat take, a note at -0.25 lasting 1
        // beat is kept from 0 for 0.75, and one at 3.5 lasting 1 beat is cut to 0.5.
        const double length = juce::jmin (note.startBeat + note.lengthBeats, take.lengthBeats) - start;
        if (length < shortestTakeNoteBeats)
        {
            // The count is added to, not set: the caller passes one counter through all the tracks
            // of a take to show a single message.
            ++shortNotes;
            continue;
        }

        pedagogical::CapturedMidiNote captured;
        captured.noteNumber = juce::jmin (note.noteNumber, 127);
        captured.startBeats = start;
        captured.lengthBeats = length;
        captured.velocity = juce::jlimit (1, 127, note.velocity);
        take.notes.push_back (captured);
    }
    return take;
}

// Fits a recording onto the timeline without moving its sound. Whatever lies before zero is cut by
// advancing the source offset: start -0.5, end 4 and offset 0.1 give start 0, offset 0.6 and
// duration 4. The duration then ends at the next clip, and it can come out as 0, which
// appendRecordedAudioClip refuses.
RecordedAudioSpan placeRecordedAudioClip (double start, double end, double offset, const pedagogical::AudioTrack& track)
{
    const double cut = juce::jmax (-start, 0.0);
    RecordedAudioSpan span;
    span.startSeconds = juce::jmax (start, 0.0);
    span.sourceOffsetSeconds = offset + cut;
    span.durationSeconds = juce::jmax (end - start - cut, 0.0);

    // The scan covers the whole list and keeps the smallest gap, so it doesn't depend on the clips
    // being sorted. A clip that began earlier than the span is not considered, even if it reaches
    // into it. One that starts at the same place, within a millisecond, leaves no duration.
    for (auto& clip : track.clips)
        if (clip.startSeconds >= span.startSeconds - 0.001)
            span.durationSeconds = juce::jmin (span.durationSeconds, juce::jmax (clip.startSeconds - span.startSeconds, 0.0));
    return span;
}

// Returns null, with the model untouched, when a millisecond or less is left of the span. Callers
// must test for it before they use the clip.
pedagogical::AudioClip* appendRecordedAudioClip (pedagogical::ProjectModel& model, pedagogical::AudioTrack& track,
                                                 const juce::File& file, const juce::String& name,
                                                 const RecordedAudioSpan& span, const engine::AudioFileInfo& header)
{
    if (span.durationSeconds <= 0.001)
        return nullptr;

    auto& added = model.appendAudioClip (track, file, span.durationSeconds);
    added.name = name;
    added.startSeconds = span.startSeconds;
    // The model keeps the start in both units, and they must agree: 3 s at a tempo of 120 is beat
    // 6.
    added.startBeats = span.startSeconds * model.tempo / 60.0;
    added.sourceOffsetSeconds = span.sourceOffsetSeconds;
    // The source length and rate come from the file and not from the span, which may be a shorter
    // part of it. With an unreadable header both fields stay as appendAudioClip left them.
    if (header.isValid())
    {
        added.sourceDurationSeconds = (double) header.lengthInSamples / header.sampleRate;
        added.sourceSampleRate = header.sampleRate;
    }
    return &added;
}

// One file can give two sentences, as lost time and a failed write are tested separately. The
// advice on disk space closes the text once, whatever the number of files.
juce::String makeTakeWriteProblemsText (const std::vector<TakeWriteProblem>& problems)
{
    juce::StringArray sentences;
    for (auto& problem : problems)
    {
        if (problem.secondsLost > 0.0)
            sentences.add (translateInterfaceText (juce::String::fromUTF8 ("Le disque n’a pas suivi l’enregistrement de « "))
                           + problem.fileName + translateInterfaceText (juce::String::fromUTF8 (" » : "))
                           + formatLocalisedNumber (problem.secondsLost, 2)
                           + translateInterfaceText (juce::String::fromUTF8 (" s perdues ont été remplacées par du silence ; la suite de la prise garde sa place.")));
        if (problem.writeFailed)
            sentences.add (translateInterfaceText (juce::String::fromUTF8 ("Le fichier « ")) + problem.fileName
                           + translateInterfaceText (juce::String::fromUTF8 (" » n’a pas pu être écrit en entier (disque plein ?) : le clip ne contient que ce qui a été écrit.")));
    }
    return sentences.joinIntoString ("\n")
           + translateInterfaceText (juce::String::fromUTF8 ("\n\nLibérez de l’espace disque ou fermez les programmes qui sollicitent le disque avant la prochaine prise."));
}

juce::String makeShortNotesText (int droppedNotes)
{
    return juce::String (droppedNotes)
           + (droppedNotes == 1
                  ? translateInterfaceText (juce::String::fromUTF8 (" note plus courte qu’un soixante-quatrième de temps n’a pas été conservée."))
                  : translateInterfaceText (juce::String::fromUTF8 (" notes plus courtes qu’un soixante-quatrième de temps n’ont pas été conservées.")));
}

//==============================================================================
namespace
{
    // The lookups are keyed by model id, so finding a clip by its pointer means going through the
    // entries.
    template <typename ClipType, typename Lookup>
    bool isKnown (const Lookup& lookup, const ClipType* clip)
    {
        for (auto& entry : lookup)
            if (entry.second == clip)
                return true;
        return false;
    }

    bool isTakeTrack (const TakeState& take, const juce::String& trackId)
    {
        for (auto& track : take.tracks)
            if (track.trackId == trackId)
                return true;
        return false;
    }

    // The clips the recording made on a track: on the track's engine track, unknown to the
    // lookups, and starting at or after the take's start (a clip that arrived too late for an
    // earlier take is not this take's).
    template <typename ClipType, typename Lookup>
    std::vector<ClipType*> findRecordedClips (engine::AudioTrack& engineTrack, const Lookup& lookup, double takeStart)
    {
        // The result is a separate list of pointers, so callers can change or remove clips without
        // disturbing a walk over the engine track's own list.
        std::vector<ClipType*> found;
        for (auto& clip : engineTrack.getClips())
            if (auto* typed = dynamic_cast<ClipType*> (clip);
                typed != nullptr && ! isKnown (lookup, typed) && typed->getPosition().start >= takeStart - 1.0e-6)
                found.push_back (typed);
        return found;
    }

    // Ties a cut take to the engine clip it came from, so that the id the model gives it can be
    // matched back by position. The clip is a plain pointer, with no ownership.
    struct PendingMidiTake
    {
        pedagogical::MidiTake take;
        engine::MidiClip* clip = nullptr;
        int midiChannel = 1;
    };
} // namespace

void MainComponent::commitFinishedTake()
{
    if (edit == nullptr)
        return;

    // Copied before anything is added, as this is the state an undo must return to. It is dropped
    // if the commit adds nothing.
    auto undoCandidate = project;
    int shortNotes = 0;
    bool changed = false;

    const auto layout = makeEngineTrackLayout (project);
    const auto& tempo = edit->getTempoSequence();
    const double limit = takeState.phase != 0 ? takeState.limitSeconds : takeAutoStopTime;
    // noTakeLimit is a marker and not a time, so it is passed on as it is instead of going through
    // the tempo conversion.
    const double limitBeats = limit < noTakeLimit ? tempo.toBeats (limit) : noTakeLimit;
    const double takeStart = takeState.phase != 0 ? takeState.startSeconds : 0.0;

    // MIDI
    std::vector<PendingMidiTake> pending;
    std::vector<engine::MidiClip*> empty;
    for (size_t k = 0; k < project.instrumentTracks.size(); ++k)
    {
        const auto& track = project.instrumentTracks[k];
        auto* engineTrack = edit->getAudioTrack (layout.instrumentTrack ((int) k));
        // While a take state exists, its tracks alone are searched. Without one, all tracks are,
        // from time 0.
        if (engineTrack == nullptr || (takeState.phase != 0 && ! isTakeTrack (takeState, track.id)))
            continue;

        for (auto* clip : findRecordedClips<engine::MidiClip> (*engineTrack, midiClipsById, takeStart))
        {
            const auto position = clip->getPosition();
            const auto name = clip->getName().isNotEmpty() ? clip->getName() : translateInterfaceText ("Prise MIDI");
            auto take = makeMidiTake (track.id, name, tempo.toBeats (position.start), tempo.toBeats (position.end), limitBeats,
                                      clip->getSequence().getNotes(), shortNotes);
            // A take left without notes is not offered to the model. Its engine clip is set aside
            // and removed further down.
            if (take.notes.empty())
                empty.push_back (clip);
            else
                pending.push_back ({ std::move (take), clip, track.midiChannel });
        }
    }

    if (! pending.empty())
    {
        std::vector<pedagogical::MidiTake> takes;
        // The takes are copied, not moved, because the notes in pending are needed again to
        // rewrite the engine clips.
        for (auto& p : pending)
            takes.push_back (p.take);

        std::vector<juce::String> createdIds;
        juce::String error;
        if (project.commitMidiTakes (takes, createdIds, error))
        {
            // Relies on createdIds following the order of takes, which is the order of pending.
            for (size_t i = 0; i < pending.size() && i < createdIds.size(); ++i)
            {
                auto& p = pending[i];
                auto position = p.clip->getPosition();
                // If the limit cut a take at 10 s while the engine clip ran to 10.3 s, the clip is
                // shortened to 10 s here. The start and offset are kept.
                const double end = tempo.toSeconds (p.take.startBeats + p.take.lengthBeats);
                // The engine clip spans exactly what the model clip holds.
                if (std::abs (end - position.end) > 1.0e-6)
                    p.clip->setPosition ({ position.start, juce::jmax (end, position.start), position.offset });

                // The recorded notes are replaced by the ones the model accepted. Otherwise
                // playback would still contain those that were dropped or shortened, until the
                // edit is rebuilt.
                auto& sequence = p.clip->getSequence();
                sequence.clear();
                for (auto& note : p.take.notes)
                    sequence.addNote (note.noteNumber, note.startBeats, note.lengthBeats, note.velocity, 0);
                p.clip->setMidiChannel (p.midiChannel);
                p.clip->setMuted (false);
                // From here on findRecordedClips treats the clip as known, so another commit won't
                // add it again.
                midiClipsById.emplace_back (createdIds[i], p.clip);
            }
            changed = changed || ! createdIds.empty();
        }
        else
        {
            // The project refused the takes, so their engine clips go too. Left in place, they
            // would sound without being in the project, and a later commit could pick them up.
            for (auto& p : pending)
                p.clip->getTrack().removeClip (p.clip);
            showTranslatedAlert (juce::String::fromUTF8 ("Prise MIDI non intégrée"),
                                 translateComposite (error)
                                     + translateInterfaceText (juce::String::fromUTF8 ("\n\nAucun clip MIDI de cette prise n’a été ajouté au projet.")));
        }
    }

    for (auto* clip : empty)
        clip->getTrack().removeClip (clip);
    // One alert at most: if short notes were dropped, their message already explains why a clip
    // came out empty.
    if (! empty.empty() && shortNotes == 0)
        showTranslatedAlert (juce::String::fromUTF8 ("Prise MIDI vide"),
                             juce::String::fromUTF8 ("Aucune note MIDI exploitable n’a été capturée. Le clip provisoire a été retiré sans modifier le projet ni l’historique."));
    else if (shortNotes > 0)
        showTranslatedAlert (juce::String::fromUTF8 ("Notes MIDI ignorées"), makeShortNotesText (shortNotes));

    // Audio
    for (size_t i = 0; i < project.tracks.size(); ++i)
    {
        auto& track = project.tracks[i];
        auto* engineTrack = edit->getAudioTrack (layout.audioTrack ((int) i));
        if (engineTrack == nullptr || (takeState.phase != 0 && ! isTakeTrack (takeState, track.id)))
            continue;

        for (auto* clip : findRecordedClips<engine::WaveAudioClip> (*engineTrack, audioClipsById, takeStart))
        {
            const auto file = clip->getSourceFile();
            if (! file.existsAsFile())
                continue;

            const auto position = clip->getPosition();
            // Measured against the project's clips, so a recording that ran over the next clip is
            // cut at its start.
            const auto span = placeRecordedAudioClip (position.start, position.end, position.offset, track);
            auto* added = appendRecordedAudioClip (project, track, file, clip->getName(), span,
                                                   engine.getAudioFileCache().readInfo (file));
            if (added == nullptr)
                continue; // stays out of the project; the next rebuild drops it from the edit
            const auto clipId = added->id;

            clip->setFadeInType (engine::WaveAudioClip::linearFade);
            clip->setFadeOutType (engine::WaveAudioClip::linearFade);
            clip->setMuted (false);
            // Cutting at zero shortens the span as well, so this one test covers both an early
            // start and a next clip in the way.
            if (span.durationSeconds < position.end - position.start - 1.0e-6)
                clip->setPosition ({ span.startSeconds, span.startSeconds + span.durationSeconds, span.sourceOffsetSeconds });

            audioClipsById.emplace_back (clipId, clip);
            if (arrangementView != nullptr)
                arrangementView->addThumbnail (clipId, file);
            changed = true;
            // followTakeAfterRecording compares this count with the expected one, so a recording
            // without a file or with too short a span shows up there as missing.
            if (takeInProgress)
                ++createdTakeAudioClips;
        }
    }

    // Done after the loop, once the additions to the track lists are over.
    for (auto& track : project.tracks)
        pedagogical::sortAudioClips (track);

    // takeUndoPushed keeps a second commit of the same take from adding another undo entry.
    // followTakeAfterRecording clears it when the take is over.
    if (changed && ! takeUndoPushed)
    {
        pushUndoSnapshot (std::move (undoCandidate));
        takeUndoPushed = true;
    }

    // The clips exist: what the engine could not write as it came is told now, once.
    std::vector<TakeWriteProblem> problems;
    for (auto& report : edit->getEditInputDevices().takeRecordingReports())
    {
        if (! report.file.existsAsFile())
            continue; // a discarded recording: no clip to warn about
        const auto info = engine.getAudioFileCache().readInfo (report.file);
        // Lost samples become seconds at the file's own rate, or the device's if the header can't
        // be read: 4800 samples at 48000 Hz are 0.1 s. Without a usable rate the loss is given as
        // 0, which leaves its sentence out.
        const double rate = info.isValid() ? info.sampleRate : engine.getDeviceManager().getSampleRate();
        problems.push_back ({ report.file.getFileName(), rate > 0.0 ? (double) report.samplesLost / rate : 0.0, report.writeFailed });
    }
    if (! problems.empty())
        showTranslatedAlert (juce::String::fromUTF8 ("Prise audio altérée"), makeTakeWriteProblemsText (problems));

    if (arrangementView != nullptr)
        arrangementView->repaint();
    if (mixerView != nullptr)
        mixerView->repaint();
}
} // namespace zendrel
