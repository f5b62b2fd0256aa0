// The start of a take: every armed audio and instrument track records at once from the playhead,
// into free space only. What refuses a start, and what a start sets up for the timer to follow.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "app/Takes.h"
#include "engine/InputDeviceInstance.h"

namespace zendrel
{
namespace
{
    // Slack in seconds for positions that went through beats or other rounding. With a clip ending
    // at 4.0 s, a playhead at 3.9999995 counts as after the clip, not inside it.
    constexpr double positionTolerance = 1.0e-6;

    // The limit is only a filler here: a caller tests isRefused() before it reads limitSeconds.
    TakeFreeZone refuse (const juce::String& title, const juce::String& text)
    {
        return { title, text, noTakeLimit };
    }
} // namespace

// Stops at the first refusal; otherwise the limit is the earliest clip start ahead of the playhead
// over the armed tracks of both kinds. With the playhead at 4 s and armed clips starting at 10 s
// and 7 s, the take may run to 7 s. The tempo divides, so it must not be zero.
TakeFreeZone findTakeFreeZone (const pedagogical::ProjectModel& model, double playhead, double beatsPerMinute)
{
    double limit = noTakeLimit;
    bool instrumentArmed = false;

    for (auto& track : model.tracks)
    {
        if (! track.recordArmed)
            continue;
        for (auto& clip : track.clips)
        {
            // The clip's end is free and its start is not: for a clip from 2 s to 5 s, a playhead
            // at 2 or 4.9 is refused and one at 5 passes.
            if (playhead >= clip.startSeconds - positionTolerance && playhead < clip.endSeconds() - positionTolerance)
                return refuse (translateInterfaceText ("Enregistrement impossible"),
                               translateInterfaceText (juce::String::fromUTF8 ("La tête de lecture se trouve dans un clip existant de la piste armée.")));
            // Clips behind the playhead don't bound the take. The clips may come in any order,
            // since the minimum is kept over the whole list.
            if (clip.startSeconds >= playhead - positionTolerance)
                limit = juce::jmin (limit, clip.startSeconds);
        }
    }

    // Instrument clips are placed in beats, so they are turned into seconds to be compared with
    // the playhead. At 120 BPM a beat lasts 0.5 s, and a clip at beat 8 that is 4 beats long spans
    // 4 s to 6 s.
    const double secondsPerBeat = 60.0 / beatsPerMinute;
    for (auto& track : model.instrumentTracks)
    {
        if (! track.recordArmed)
            continue;
        // Noted even when the track has no clip: the quarter-beat minimum below then also applies
        // to a limit set by an audio clip.
        instrumentArmed = true;
        for (auto& clip : track.clips)
        {
            const double start = clip.startBeats * secondsPerBeat;
            const double end = (clip.startBeats + clip.lengthBeats) * secondsPerBeat;
            if (playhead >= start - positionTolerance && playhead < end - positionTolerance)
                return refuse (translateInterfaceText ("Enregistrement MIDI impossible"),
                               translateInterfaceText (juce::String::fromUTF8 ("La tête de lecture se trouve dans le clip « ")) + clip.name
                                   + translateInterfaceText (juce::String::fromUTF8 (" » de la piste « ")) + track.name
                                   + translateInterfaceText (juce::String::fromUTF8 (" ». Placez-la dans une zone vide : Zendrel n’écrase et ne superpose pas les prises.")));
            if (start >= playhead - positionTolerance)
                limit = juce::jmin (limit, start);
        }
    }

    // With nothing ahead on the armed tracks the room is unbounded, and neither minimum applies.
    if (limit < noTakeLimit)
    {
        if (limit - playhead < 0.05)
            return refuse (translateInterfaceText ("Enregistrement impossible"),
                           translateInterfaceText (juce::String::fromUTF8 ("Un clip commence à la tête de lecture sur une piste armée. Placez la tête dans une zone libre offrant au moins 50 ms.")));
        // At 120 BPM a gap of 0.1 s passes the 50 ms test but is only 0.2 beat, so it is refused
        // once an instrument is armed. The bound sits just under 0.25 so that rounding doesn't
        // refuse a gap of exactly a quarter beat.
        if (instrumentArmed && (limit - playhead) / secondsPerBeat < 0.249999)
            return refuse (translateInterfaceText ("Enregistrement MIDI impossible"),
                           translateInterfaceText (juce::String::fromUTF8 ("La zone libre avant le prochain clip offre moins d’un quart de temps. Déplacez la tête de lecture ou le clip suivant avant d’enregistrer.")));
    }

    return { {}, {}, limit };
}

//==============================================================================
void MainComponent::toggleRecording()
{
    if (edit == nullptr)
        return;
    TimerPace::wakeAll();
    auto& transport = edit->getTransport();

    if (transport.isRecording())
    {
        // This branch has to prepare the finalisation before the stop, while the transport still
        // records. stopTransport() sets the same values in the same order, so a change here
        // belongs there too.
        beginTakeFinalisation();
        takeFinalising = true;
        takeFinalisationCountdown = 1;
        takeCaptureWaitTicks = 300;
        transport.stop (false, false); // the recordings are kept and the position stays
        updateTransportButtons();
        return;
    }

    // Tested after the recording branch, so that this refusal can't keep a running take from being
    // stopped.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Enregistrement différé"), juce::String::fromUTF8 ("Attendez que la prise précédente apparaisse comme clip avant d’en démarrer une nouvelle."));
        return;
    }

    juce::StringArray armedAudio, armedInstruments;
    for (auto& track : project.tracks)
        if (track.recordArmed)
            armedAudio.add (track.id);
    for (auto& track : project.instrumentTracks)
        if (track.recordArmed)
            armedInstruments.add (track.id);

    // The sample rate and the Media folder matter to audio files only, so a take with nothing but
    // instruments skips both checks. The last branch is reached when no track of either kind is
    // armed.
    if (! armedAudio.isEmpty())
    {
        if (hasSampleRateMismatch())
        {
            explainSampleRateMismatch();
            return;
        }
        if (! mediaFolderWritable)
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Enregistrement impossible"),
                                 juce::String::fromUTF8 ("Le dossier Media de la session ne peut pas être créé ou écrit. Sauvegardez le projet dans un emplacement accessible avant de recommencer."));
            return;
        }
    }
    else if (armedInstruments.isEmpty())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Aucune piste armée"), juce::String::fromUTF8 ("Armez une piste audio ou instrument avec son bouton R avant de lancer l’enregistrement."));
        return;
    }

    // The inputs may have gone since they were armed: each is opened again before anything starts.
    auto reArm = [this] (const juce::StringArray& ids, const juce::String& firstPiece) {
        for (auto& id : ids)
        {
            // The first track that fails ends the loop and cancels the start; the tracks after it
            // are not tried.
            if (setTrackRecordArmed (id, true, false))
                continue;
            // The id may belong to either list, so both are searched for the name to show. The
            // name stays empty if the track is in neither.
            const auto* audio = project.findAudioTrack (id);
            const auto* instrument = project.findInstrumentTrack (id);
            const auto name = audio != nullptr ? audio->name : instrument != nullptr ? instrument->name : juce::String();
            showTranslatedAlert (juce::String::fromUTF8 ("Départ de prise annulé"),
                                 firstPiece + name
                                     + translateInterfaceText (juce::String::fromUTF8 (" » n’a pas pu être rétablie. L’enregistrement n’a pas commencé.")));
            return false;
        }
        return true;
    };
    // Audio goes first, and the instruments are not touched when it fails, so at most one alert
    // appears.
    if (! reArm (armedAudio, translateInterfaceText (juce::String::fromUTF8 ("La cible matérielle de « ")))
        || ! reArm (armedInstruments, translateInterfaceText (juce::String::fromUTF8 ("La cible MIDI de « "))))
        return;

    // Read once: the zone check and beginTake() must work from the same position. Up to the
    // refusal below no take state has been changed, so returning needs no undoing.
    const double playhead = transport.getPosition();
    const auto zone = findTakeFreeZone (project, playhead, edit->getTempoSequence().getBpm());
    if (zone.isRefused())
    {
        showTranslatedAlert (zone.refusalTitle, zone.refusalText);
        return;
    }

    takeFinalising = false;
    takeCaptureWaitTicks = 0;
    // Walks backwards because a removal shifts the later entries down: after removing entry 2, the
    // old entry 3 sits at 2, which has already been visited.
    for (int i = editorWindows.size(); --i >= 0;)
    {
        // The piano rolls edit clips that the take must not see change under it.
        if (auto* window = editorWindows[i].getComponent(); window != nullptr && window->getComponentID().startsWith ("midi:"))
        {
            editorWindows.remove (i);
            delete window;
        }
    }
    // One clip is expected for each armed audio track: three audio tracks and one instrument give
    // 3.
    expectedTakeAudioClips = (juce::uint32) armedAudio.size();
    createdTakeAudioClips = 0;
    takeUndoPushed = false;
    takeInProgress = true;
    // Has to be set before beginTake(), which copies it into the take state as its limit.
    takeAutoStopTime = zone.limitSeconds;
    clearTakeState();
    // A loop would send the playhead back over what the take has just covered. toggleLoop()
    // refuses while a take is busy, so it can't be turned on again midway.
    transport.setLooping (false);

    // What a previous take left in the live MIDI buffers is not this take's.
    std::vector<juce::MidiMessage> stale;
    // The messages are drained into a list that nothing reads afterwards.
    for (auto* instance : edit->getEditInputDevices().getInstances())
        instance->getLiveMidiBuffer()->readAll (stale);

    auto& thumbnails = engine.getDeviceManager().getRecordingThumbnailManager();
    // Installed before record(), so that the factory is in place when the take's files are opened.
    thumbnails.setFactory ([this] (const juce::File&) -> std::shared_ptr<engine::RecordingListener> {
        return std::make_shared<RecordingThumbnail> (formatManager, thumbnailCache);
    });

    transport.record (false, false);
    wasRecordingAtLastTick = transport.isRecording();

    // Success is read from the transport's state after record(), not from the call itself.
    if (transport.isRecording())
    {
        // The take state is filled before the recovery record is started, since that record
        // describes the same start and tracks.
        beginTake (playhead);
        startTakeRecoveryRecord();
    }
    else
    {
        // The flags were raised before record(), so a failed start must lower them again, or the
        // window would go on as if a take were running.
        clearTakeState();
        takeInProgress = false;
        takeUndoPushed = false;
        takeAutoStopTime = noTakeLimit;
        showTranslatedAlert (juce::String::fromUTF8 ("Enregistrement non démarré"),
                             juce::String::fromUTF8 ("Le moteur n’a pas pu démarrer la prise. Vérifiez les entrées audio/MIDI, leurs autorisations et, pour l’audio, l’espace disponible, puis réessayez."));
    }

    updateTransportButtons();
}

// Rebuilds the take state from nothing for the views to follow. It is called once the transport
// records, and the armed flags must still be those the take started with.
void MainComponent::beginTake (double startSeconds)
{
    takeState = {};
    // The value returned is used as a number of bars in the lines below.
    const int countInBars = countInModeForBars (project.countInBars);
    // Without an edit a bar is taken as four beats at the project's tempo: 2 s at 120 BPM.
    const double barSeconds = edit != nullptr ? edit->getTempoSequence().getBarLengthSeconds() : 4.0 * 60.0 / project.tempo;

    takeState.phase = countInBars >= 1 ? 1 : 2;
    takeState.startSeconds = startSeconds;
    // The count-in runs before the punch-in, so the position starts earlier. A start at 10 s with
    // two bars of 2 s begins at 6 s; near the start of the project it can be negative.
    takeState.positionSeconds = startSeconds - countInBars * barSeconds;
    // End equals start: nothing has been captured yet.
    takeState.endSeconds = startSeconds;
    takeState.limitSeconds = takeAutoStopTime;

    auto addTrack = [this, startSeconds] (const juce::String& id, int kind) {
        TakeTrack track;
        track.trackId = id;
        track.kind = kind;
        track.recordStartSeconds = startSeconds;
        takeState.tracks.push_back (std::move (track));
    };
    // Audio tracks come first, then instruments, each in project order. An audio track that
    // doesn't have exactly two channels gets kind 0.
    for (auto& track : project.tracks)
        if (track.recordArmed)
            addTrack (track.id, track.channels == 2 ? 1 : 0);
    for (auto& track : project.instrumentTracks)
        if (track.recordArmed)
            addTrack (track.id, 2);

    updateTakeProgress();
}
} // namespace zendrel
