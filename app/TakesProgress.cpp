// A running take as the 30 Hz timer follows it: its position and phase, what each input
// captures, the automatic stop before the next clip, and the wait for the take's clips before
// the commit.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "app/Takes.h"
#include "engine/InputDeviceInstance.h"

#include <map>

namespace zendrel
{
// Follows a take from its count-in to its commit, through takeState.phase: 0 is no take, 1 before
// the start, 2 recording, 3 stopped and waiting for its clips. updateTakeProgress moves between 1
// and 2 and collects thumbnails and live notes; beginTakeFinalisation fixes the end and sets 3.
// followTakeAfterRecording then waits for the inputs to finish, commits, and clears the state in
// that order, since the commit reads it. The arrangement view draws from a pointer to the same
// takeState, which clearTakeState takes back.
RecordingThumbnail::RecordingThumbnail (juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache)
    : thumbnail (512, formats, cache)
{
}

// Sets the channel count and rate that the following blocks are drawn with, and drops what was
// there. The length is given as 0 because it isn't known yet.
void RecordingThumbnail::recordingStarted (const juce::File&, double sampleRate, int numChannels)
{
    thumbnail.reset (numChannels, sampleRate, 0);
}

// The start sample places the block in the drawing, so its position comes from the recording and
// not from the number of calls.
void RecordingThumbnail::recordingBlockWritten (const juce::File&, juce::int64 startSample, const juce::AudioBuffer<float>& block)
{
    thumbnail.addBlock (startSample, block, 0, block.getNumSamples());
}

//==============================================================================
void applyLiveMidiMessage (std::vector<LiveTakeNote>& notes, const juce::MidiMessage& message, double recordStartSeconds)
{
    const double t = message.getTimeStamp();
    if (! std::isfinite (t))
        return;

    const int channel = message.getChannel();
    auto endNote = [t] (LiveTakeNote& note) {
        // A note can't end before it starts. With a take that records from 4.0, a key pressed at
        // 3.8 is stored from 4.0; if it is released at 3.9 the end becomes 4.0, a length of zero.
        note.endSeconds = juce::jmax (t, note.startSeconds);
        note.sounding = false;
    };
    auto endLatest = [&] (int noteNumber) {
        // Searched from the end, so the latest open note of that key and channel is the one
        // closed. If there is none, nothing changes.
        for (auto i = notes.rbegin(); i != notes.rend(); ++i)
            if (i->sounding && i->noteNumber == noteNumber && i->channel == channel)
            {
                endNote (*i);
                return;
            }
    };

    if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (auto& note : notes)
            if (note.sounding && note.channel == channel)
                endNote (note);
    }
    else if (message.isNoteOn())
    {
        // A second strike without a release between closes the first note. Without this the older
        // one would stay sounding, as a later note-off closes one note.
        endLatest (message.getNoteNumber());
        LiveTakeNote note;
        note.noteNumber = message.getNoteNumber();
        note.velocity = juce::jlimit (1, 127, (int) message.getVelocity());
        note.channel = channel;
        note.startSeconds = juce::jmax (t, recordStartSeconds);
        note.endSeconds = t;
        note.sounding = true;
        notes.push_back (note);
    }
    else if (message.isNoteOff())
    {
        endLatest (message.getNoteNumber());
    }
}

//==============================================================================
engine::AudioTrack* findTakeEngineTrack (engine::Edit& edit, const pedagogical::ProjectModel& model, const TakeTrack& take)
{
    const auto layout = makeEngineTrackLayout (model);
    int index = -1;
    if (take.kind == 2)
    {
        for (size_t k = 0; k < model.instrumentTracks.size(); ++k)
            if (model.instrumentTracks[k].id == take.trackId)
                index = layout.instrumentTrack ((int) k);
    }
    else
    {
        for (size_t i = 0; i < model.tracks.size(); ++i)
            if (model.tracks[i].id == take.trackId)
                index = layout.audioTrack ((int) i);
    }
    return index >= 0 && index < edit.getNumAudioTracks() ? edit.getAudioTrack (index) : nullptr;
}

namespace
{
    // Where each take track's lane starts and whether it has begun writing: a change moves or
    // recolours its marker.
    std::vector<std::pair<double, bool>> takeTrackStarts (const TakeState& take)
    {
        std::vector<std::pair<double, bool>> starts;
        for (const auto& track : take.tracks)
            starts.emplace_back (track.recordStartSeconds, track.capturing);
        return starts;
    }
} // namespace

void MainComponent::updateTakeProgress()
{
    if (takeState.phase == 0 || edit == nullptr)
        return;
    auto& transport = edit->getTransport();
    const auto phaseBefore = takeState.phase;
    const auto tracksBefore = takeTrackStarts (takeState);

    // In phase 3 the position stays where it was, but the rest of the method still runs, so late
    // notes and thumbnails are picked up while the take waits for its clips.
    if (takeState.phase != 3)
    {
        auto t = transport.isPlayContextActive() ? transport.getUnloopedPosition() : transport.getPosition();
        // A position that isn't a number would spoil the comparisons below, so the last known one
        // is kept.
        if (! std::isfinite (t))
            t = takeState.positionSeconds;

        if (t < takeState.startSeconds - 1.0e-6)
        {
            takeState.phase = 1;
            takeState.positionSeconds = t;
        }
        else
        {
            takeState.phase = 2;
            // The position doesn't go back while recording, and it stops at the limit. After 6.0 a
            // reading of 5.9 leaves 6.0; with a limit of 8, a reading of 8.1 gives 8.
            takeState.positionSeconds = juce::jmin (takeState.limitSeconds,
                                                    juce::jmax (t, takeState.positionSeconds, takeState.startSeconds));
        }
    }

    const auto instances = edit->getEditInputDevices().getInstances();
    auto& thumbnails = engine.getDeviceManager().getRecordingThumbnailManager();

    for (auto& take : takeState.tracks)
    {
        auto* engineTrack = findTakeEngineTrack (*edit, project, take);
        if (engineTrack == nullptr)
            continue;

        for (auto* instance : instances)
        {
            if (! instance->isOnTargetTrack (*engineTrack) || ! instance->isRecording (*engineTrack))
                continue;

            take.capturing = true;
            // The input's own punch-in time replaces the planned start once it is known. This
            // comes before the MIDI step, which clips notes to it.
            if (const auto punchIn = instance->getPunchInTime (*engineTrack); std::isfinite (punchIn))
                take.recordStartSeconds = punchIn;

            if (take.kind == 2)
            {
                if (take.liveMidi == nullptr)
                    take.liveMidi = instance->getLiveMidiBuffer();
            }
            else if (take.thumbnail == nullptr)
            {
                if (const auto file = instance->getRecordingFile (*engineTrack); file != juce::File())
                {
                    take.thumbnail = thumbnails.getThumbnailFor (file);
                    // audioThumbnail points inside the object that take.thumbnail holds, so it is
                    // good for as long as that one is kept.
                    if (auto* live = dynamic_cast<RecordingThumbnail*> (take.thumbnail.get()))
                        take.audioThumbnail = &live->thumbnail;
                }
            }
            // The first input found recording on the track is the one followed.
            break;
        }
    }

    // Tracks that share an input share its buffer: each buffer is read once, and every track
    // that holds it sees its messages.
    std::map<engine::LiveMidiBuffer*, std::vector<juce::MidiMessage>> messagesByBuffer;
    for (auto& take : takeState.tracks)
        if (take.liveMidi != nullptr && messagesByBuffer.find (take.liveMidi.get()) == messagesByBuffer.end())
            take.liveMidi->readAll (messagesByBuffer[take.liveMidi.get()]);
    for (auto& take : takeState.tracks)
        if (take.liveMidi != nullptr)
            for (auto& message : messagesByBuffer[take.liveMidi.get()])
                applyLiveMidiMessage (take.notes, message, take.recordStartSeconds);

    // The take's state is complete by now, so the capture works the same without a view.
    if (arrangementView == nullptr)
        return;
    auto& view = *arrangementView;
    // Has to be worked out before the view's pointer is set below, or a first display would look
    // like one already shown.
    const bool shownBefore = view.takeState == &takeState && phaseBefore == takeState.phase && tracksBefore == takeTrackStarts (takeState);
    const auto viewStartBefore = view.viewStartSeconds;
    view.takeState = &takeState;
    if (takeState.phase == 2 && view.getWidth() > 196)
    {
        // The take's end stays in sight.
        const double visible = juce::jmax (0.01, (view.getWidth() - 214) / view.pixelsPerSecond);
        // At 100 pixels per second and a width of 1214, 10 s are visible. From a view starting at
        // 0, a position of 8.6 passes the 8.5 mark and the view moves to 1.6, which puts the
        // position at 70 % of the width.
        if (takeState.positionSeconds > view.viewStartSeconds + 0.85 * visible)
            view.viewStartSeconds = juce::jmax (0.0, takeState.positionSeconds - 0.7 * visible);
    }
    view.updateScrollBars();

    // A new phase or a moved start changes the colours and texts of every take lane; a scroll,
    // everything.
    if (shownBefore && view.viewStartSeconds == viewStartBefore)
        view.repaintTakeProgress();
    else
        view.repaint();
}

void MainComponent::beginTakeFinalisation()
{
    // Makes a second call harmless: an automatic stop calls this first, and
    // followTakeAfterRecording calls it again when it sees that the recording ended.
    if (takeState.phase == 0 || takeState.phase == 3)
        return;

    // Takes a last reading while the phase still lets the position move.
    updateTakeProgress();
    // A take stopped during the count-in gets an end equal to its start. followTakeAfterRecording
    // recognises it by that.
    takeState.endSeconds = juce::jmin (takeState.limitSeconds, juce::jmax (takeState.positionSeconds, takeState.startSeconds));
    takeState.phase = 3;

    if (arrangementView != nullptr)
    {
        arrangementView->takeState = &takeState;
        arrangementView->updateScrollBars();
        arrangementView->repaint();
    }
}

// An input counts as long as it reports either of the two recording states on a take track. With
// no edit or no take the answer is false, so the wait ends.
bool MainComponent::isTakeStillCapturing() const
{
    if (edit == nullptr || takeState.phase == 0)
        return false;

    const auto instances = edit->getEditInputDevices().getInstances();
    for (auto& take : takeState.tracks)
    {
        auto* engineTrack = findTakeEngineTrack (*edit, project, take);
        if (engineTrack == nullptr)
            continue;
        for (auto* instance : instances)
            if (instance->isOnTargetTrack (*engineTrack)
                && (instance->isRecording (*engineTrack) || instance->isRecordingActive (*engineTrack)))
                return true;
    }
    return false;
}

void MainComponent::clearTakeState()
{
    // Also lets go of the thumbnails and MIDI buffers the tracks held, so nothing may use the
    // take's tracks after this.
    takeState = {};
    if (arrangementView != nullptr)
    {
        arrangementView->takeState = nullptr;
        arrangementView->repaint();
    }
}

//==============================================================================
// The timer's take steps.

void MainComponent::stopTakeBeforeNextClip (double transportPosition)
{
    if (edit == nullptr)
        return;
    auto& transport = edit->getTransport();
    // Stops up to 2 ms early: with a stop time of 12, a position of 11.998 is enough.
    if (! transport.isRecording() || transportPosition < takeAutoStopTime - 0.002)
        return;

    // Before the stop, so that the end is read from a transport that is still running.
    beginTakeFinalisation();
    takeFinalising = true;
    takeFinalisationCountdown = 1;
    takeCaptureWaitTicks = 300;
    transport.stop (false, false, true);
}

void MainComponent::followTakeAfterRecording()
{
    if (edit == nullptr)
        return;
    const bool recording = edit->getTransport().isRecording();

    // Stopped by any means: the stop button, Space, the controller, or the transport itself.
    const bool stopped = wasRecordingAtLastTick && ! recording;
    // Acts on the tick where recording turns off. The flag from the last tick is what makes this
    // happen once per stop.
    if (stopped)
    {
        beginTakeFinalisation();
        takeFinalisationCountdown = 1;
        takeCaptureWaitTicks = juce::jmax (takeCaptureWaitTicks, 300);
        updateTransportButtons();
    }

    if ((takeFinalising || takeFinalisationCountdown > 0) && ! recording)
    {
        takeFinalising = false;
        // When the ticks run out the commit goes ahead with whatever clips are there, so an input
        // that never finishes can't hold the take open.
        if (isTakeStillCapturing() && takeCaptureWaitTicks > 0)
        {
            // At most 300 ticks (10 s) for inputs that are still writing.
            --takeCaptureWaitTicks;
            takeFinalisationCountdown = 1;
        }
        else if (--takeFinalisationCountdown <= 0)
        {
            // A take stopped before its start (during the count-in) was meant to record nothing.
            const bool reachedItsStart = takeState.phase == 0 || takeState.endSeconds > takeState.startSeconds + 1.0e-6;

            // Cleared ahead of the commit, so a later tick doesn't find the same take still
            // waiting.
            takeFinalisationCountdown = 0;
            takeCaptureWaitTicks = 0;
            commitFinishedTake();
            clearTakeState();
            takeAutoStopTime = noTakeLimit;

            // Compared after the commit, which counts the clips, and before the counters are
            // reset. reachedItsStart was read earlier because clearTakeState wipes the times it
            // depends on.
            if (takeInProgress && reachedItsStart && createdTakeAudioClips < (juce::int32) expectedTakeAudioClips)
                showTranslatedAlert (juce::String::fromUTF8 ("Prise incomplète"),
                                     makeIncompleteTakeText ((int) expectedTakeAudioClips, createdTakeAudioClips));

            takeInProgress = false;
            expectedTakeAudioClips = 0;
            createdTakeAudioClips = 0;
            takeUndoPushed = false;
            updateTransportButtons();

            // The take's crash record goes once the recovery file holds what it added.
            if (modified)
                autosaveRecovery();
            else
                removeTakeRecoveryRecord();
        }
    }

    // What the take captured reaches its crash record here, after any stop of this tick: a
    // write before the stop would delay it. The notes up to a stop are written at once.
    updateTakeRecoveryRecord (stopped);

    // Read afresh, so the next tick compares with the transport as these steps left it.
    wasRecordingAtLastTick = edit->getTransport().isRecording();
}

juce::String makeIncompleteTakeText (int expectedClips, int createdClips)
{
    return translateInterfaceText (juce::String::fromUTF8 ("Clips audio attendus : ")) + juce::String (expectedClips)
           + translateInterfaceText (juce::String::fromUTF8 (" · clips audio utilisables créés : ")) + juce::String (createdClips)
           + translateInterfaceText (juce::String::fromUTF8 (". Vérifiez l’interface, les autorisations d’entrée et l’espace disque avant de recommencer."));
}
} // namespace zendrel
