// Takes recorded on a live device: every armed track records from the playhead into free space,
// the take stops by itself before the next clip, and the commit turns the recordings into clips
// with one undo entry, without touching the clips that were there.

#include "TakeTestSupport.h"

#include "app/EditRebuild.h"

namespace zendrel::test
{
namespace
{
const auto keys = "20:0";

// The cast selects the JUCE overload that takes velocity as a byte from 0 to 127; the float
// overload expects 0 to 1.
juce::MidiMessage noteOn (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the released stream, and the last argument has the stream
    // deleted if no reader can be made. A null result therefore means the file could not be read
    // as WAV.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// Returns a pointer into the track's own clip list, so it must not be kept across a change to that
// list. Starts are compared within a nanosecond because they are computed doubles; with no match
// the result is null.
const pedagogical::AudioClip* findClipStartingAt (const pedagogical::AudioTrack& track, double start)
{
    for (auto& clip : track.clips)
        if (std::abs (clip.startSeconds - start) < 1.0e-9)
            return &clip;
    return nullptr;
}

//==============================================================================
class TakeOnThreeTracks : public TakeFixture, public ::testing::WithParamInterface<TakeDevice>
{
};

// Runs the whole path of a take on two audio tracks and one instrument track: arm, record, play a
// note, stop, commit, undo. The same body serves a dummy device, driven by the test's ticks, and a
// JACK device, whose callbacks run on their own; the waits and tolerances below exist for the
// second.
TEST_P (TakeOnThreeTracks, BecomesThreeClipsAtThePunchInAndLeavesTheOtherClipsAlone)
{
    auto* m = makeTakeMain (GetParam());
    if (m == nullptr)
        ZENDREL_SKIP_WITHOUT_JACK ("no JACK server answers");

    const auto inputs = monoInputs (2);
    ASSERT_EQ (inputs.size(), 2) << inputs.joinIntoString (", ");
    // Differs from a mere default only if it reaches the file, which the reader opened after the
    // commit confirms.
    model().recordingBitDepth = 16;
    const auto voiceId = model().addAudioTrack (1, "Voix").id;
    const auto guitarId = model().addAudioTrack (1, "Guitare").id;
    // The tracks listen to different inputs, so a recording routed to the wrong track shows up as
    // a wrong level further down.
    model().findAudioTrack (voiceId)->inputName = inputs[0];
    model().findAudioTrack (guitarId)->inputName = inputs[1];
    auto& earlier = model().appendAudioClip (*model().findAudioTrack (voiceId), wav ("earlier.wav", 1, model().sampleRate, 1.0), 1.0);
    // Earlier means that it existed before the take; on the timeline it comes after the punch-in
    // at 1 s and closes the free zone at 4 s.
    earlier.startSeconds = 4.0;
    const auto keysId = model().addInstrumentTrack ("Clavier").id;
    // Beat 16 falls at 8 s at 120 BPM, later than the audio clip at 4 s, so the audio clip is the
    // one that limits the take.
    model().addMidiClip (*model().findInstrumentTrack (keysId), 16.0, 4.0, "Plus tard");
    // The take lists its tracks in this same order, which is why index 2 below stands for the
    // instrument track.
    const auto ids = juce::StringArray (voiceId, guitarId, keysId);

    const auto folder = home.folder.getChildFile ("Chanson");
    // Saving first gives the project a folder, and the recordings are expected in the Media folder
    // beside the document instead of the one for untitled projects.
    m->saveProjectToFile (folder.getChildFile ("Chanson.zendrel"));
    ASSERT_EQ (m->getProjectFile(), folder.getChildFile ("Chanson.zendrel"));
    for (auto& id : ids)
        ASSERT_TRUE (m->setTrackRecordArmed (id, true, true)) << id;
    // A full copy of the model, kept to compare clip ids after the commit has added new clips to
    // the live one.
    const auto before = model();
    const auto undoDepth = MainComponentTestAccess::undoDepth (*m);

    const double punchIn = 1.0;
    transport().setPosition (punchIn);
    m->toggleRecording();
    ASSERT_TRUE (transport().isRecording());
    ASSERT_NE (take(), nullptr);
    // The phase is 1 during a count-in, 2 while recording, and 3 from the stop until the commit
    // has finished.
    EXPECT_EQ (take()->phase, 2) << "no count-in";
    // One limit holds for all armed tracks: the nearest clip ahead on any of them, here 4 s on the
    // voice track, even though the guitar track is empty.
    EXPECT_EQ (take()->limitSeconds, 4.0) << "the earlier clip ends the free zone";
    EXPECT_TRUE (m->isTakeBusy());

    // A live device's callbacks keep their own pace, however slow this thread is: the note is
    // played once the player hears the take under way, and the take is looked at once it holds it.
    auto& driver = m->getEngine().getDeviceManager().getLiveDriver();
    // Reads the time the live player has reached, so that the note's timing follows the device and
    // not the number of ticks made by this thread.
    const auto heard = [&] { return driver.getLiveEditTime (transport()); };
    // Gives up after 300 ticks, so a device that stalls fails the test instead of hanging it. The
    // condition is evaluated again at the end, and that result is what the caller asserts.
    const auto tickUntil = [&] (const std::function<bool()>& done) {
        for (int i = 0; i < 300 && ! done(); ++i)
            tick (tickSeconds, constantInput);
        return done();
    };
    for (int i = 0; i < 6; ++i)
        tick (tickSeconds, constantInput);
    ASSERT_TRUE (tickUntil ([&] { return heard() > punchIn + 0.1; }));
    enginetest::sendFromPort (*midi, keys, noteOn (64, 90));
    // Taken right after the note-on, so the next wait keeps the note down for at least 0.1 s of
    // player time. At 120 BPM that is 0.2 beat, far above the 1/64 beat under which a note is
    // dropped.
    const auto noteOnHeardAt = heard();
    for (int i = 0; i < 6; ++i)
        tick (tickSeconds, constantInput);
    ASSERT_TRUE (tickUntil ([&] { return heard() > noteOnHeardAt + 0.1; }));
    enginetest::sendFromPort (*midi, keys, noteOff (64));
    tick (tickSeconds, constantInput);
    // The size is asserted before the wait below, whose condition indexes the tracks directly.
    ASSERT_EQ (take()->tracks.size(), 3u);
    ASSERT_TRUE (tickUntil ([&] { return take()->tracks[0].capturing && take()->tracks[2].notes.size() == 1u; }));

    EXPECT_TRUE (take()->tracks[0].capturing);
    EXPECT_NE (take()->tracks[0].audioThumbnail, nullptr) << "the live waveform";
    ASSERT_EQ (take()->tracks[2].notes.size(), 1u) << "the live note";
    EXPECT_EQ (take()->tracks[2].notes[0].noteNumber, 64);

    // Read before the stop, as the stop itself may move the transport.
    const auto stoppedAt = transport().getPosition();
    m->toggleRecording();
    EXPECT_FALSE (transport().isRecording());
    // Stopping only closes the recording. The take object stays until finishTake has let the
    // commit run, and is null afterwards.
    EXPECT_EQ (take()->phase, 3);
    ASSERT_TRUE (finishTake());

    EXPECT_TRUE (boxes().empty()) << boxes()[0].title;
    EXPECT_EQ (take(), nullptr);
    // Three tracks gained a clip, yet the history grew by one step; the undo at the end relies on
    // this.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (*m), undoDepth + 1) << "one undo entry";
    EXPECT_TRUE (m->hasUnsavedChanges());

    // One audio block in seconds, plus a nanosecond for rounding. With 512 samples at 48 kHz it
    // would be about 10.7 ms.
    const double block = blockSize() / model().sampleRate + 1.0e-9;
    const double beatsPerSecond = model().tempo / 60.0;
    const auto& clips = model().findInstrumentTrack (keysId)->clips;
    ASSERT_EQ (clips.size(), 2u);
    // The MIDI clip ends where the engine stopped: at the position read just before the stop,
    // or a block or two later when a live device's callbacks run in between.
    const double takeLength = clips[0].lengthBeats / beatsPerSecond;
    // Centring the tolerance one block after the position read accepts an end from that position
    // up to two blocks later, but not an earlier one.
    EXPECT_NEAR (takeLength, stoppedAt - punchIn + block, block);
    // What arrives at the stop was played a round trip earlier: the file ends that much sooner.
    auto* audioDevice = m->getEngine().getDeviceManager().deviceManager.getCurrentAudioDevice();
    // With 256 samples of latency each way at 48 kHz, for example, the round trip is 512 / 48000,
    // about 10.7 ms, and the audio clips are expected to be that much shorter than the MIDI clip.
    const double roundTrip = (audioDevice->getInputLatencyInSamples() + audioDevice->getOutputLatencyInSamples()) / model().sampleRate;
    const auto media = folder.getChildFile ("Media");
    for (auto& id : { ids[0], ids[1] })
    {
        const auto& track = *model().findAudioTrack (id);
        const auto* recorded = findClipStartingAt (track, punchIn);
        ASSERT_NE (recorded, nullptr) << track.name;
        EXPECT_NEAR (recorded->durationSeconds, takeLength - roundTrip, block) << track.name;
        EXPECT_EQ (recorded->source.getParentDirectory(), media);
        // The file is expected at the project rate, so its samples need no rate conversion to line
        // up with the session.
        EXPECT_EQ (recorded->sourceSampleRate, model().sampleRate);
        auto reader = openWav (recorded->source);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, 16);
        // Levels are known only for the dummy device, which is fed constantInput by the ticks;
        // what a JACK input carries is not under the test's control.
        if (GetParam() == TakeDevice::dummy)
        {
            juce::AudioBuffer<float> samples (1, 1);
            // Reads a single sample from the middle of the file, away from anything particular to
            // its start or end. As the input is constant, one sample is enough to identify it.
            reader->read (&samples, 0, 1, reader->lengthInSamples / 2, true, false);
            EXPECT_NEAR (samples.getSample (0, 0), id == ids[0] ? 0.25f : 0.5f, 1.0e-3) << "each track records its own input";
        }
    }
    ASSERT_EQ (model().findAudioTrack (ids[0])->clips.size(), 2u);
    // The new clip at 1 s now precedes the old one at 4 s, so the old clip has moved from index 0
    // to index 1 while keeping its id.
    EXPECT_EQ (model().findAudioTrack (ids[0])->clips[1].id, before.findAudioTrack (ids[0])->clips[0].id);
    EXPECT_EQ (model().findAudioTrack (ids[0])->clips[1].startSeconds, 4.0);
    EXPECT_EQ (model().findAudioTrack (ids[0])->clips[1].durationSeconds, 1.0);

    EXPECT_EQ (clips[1].id, before.findInstrumentTrack (keysId)->clips[0].id) << "the later MIDI clip is untouched";
    EXPECT_EQ (clips[1].startBeats, 16.0);
    const auto& recorded = clips[0];
    // The model stores MIDI positions in beats: 1 s at 120 BPM is 1 x 120 / 60 = beat 2.
    EXPECT_NEAR (recorded.startBeats, punchIn * beatsPerSecond, 1.0e-9);
    ASSERT_EQ (recorded.notes.size(), 1u);
    EXPECT_EQ (recorded.notes[0].noteNumber, 64);
    EXPECT_EQ (recorded.notes[0].velocity, 90);

    // The engine plays the new clips under their model ids, without a rebuild.
    bool found = false;
    // Looks for the guitar track's new clip among the engine's clips by model id. The loop above
    // has already asserted that this clip exists, so the lookup result can be dereferenced.
    for (auto& [id, clip] : MainComponentTestAccess::audioClips (*m))
        found = found || id == findClipStartingAt (*model().findAudioTrack (ids[1]), punchIn)->id;
    EXPECT_TRUE (found);

    m->undo();
    EXPECT_EQ (model().findAudioTrack (ids[0])->clips.size(), 1u) << "one undo takes the whole take back";
    EXPECT_TRUE (model().findAudioTrack (ids[1])->clips.empty());
    EXPECT_EQ (model().findInstrumentTrack (keysId)->clips.size(), 1u);
}

// The suffix function turns the device into a readable test name; GoogleTest would otherwise
// number the cases.
INSTANTIATE_TEST_SUITE_P (Devices, TakeOnThreeTracks, ::testing::Values (TakeDevice::dummy, TakeDevice::jack),
                          [] (const auto& info) { return std::string (info.param == TakeDevice::dummy ? "EngineDummy" : "Jack"); });

//==============================================================================
// The free zone ends at the next clip: the take stops 2 ms before it on the tick that reaches it,
// and a tick that comes only after the playhead went past still ends the clip at the next one.
struct AutoStopCase
{
    const char* name;
    // How much time a single tick advances the device. A large value imitates an interface thread
    // that wakes up late.
    double secondsPerTick;
};

class AutoStop : public TakeFixture, public ::testing::WithParamInterface<AutoStopCase>
{
};

// Records from 1.5 s towards a clip at 2 s, a free zone of half a second, and never asks for a
// stop. The two tick lengths reach the limit differently: small steps arrive just before it, while
// one step of 0.8 s lands at about 2.3 s, already inside the next clip.
TEST_P (AutoStop, EndsTheNewClipAtTheNextClipAndLeavesThatClipAlone)
{
    auto& m = *makeTakeMain();
    auto& track = model().addAudioTrack (1, "Voix");
    m.assignDefaultAudioInput (track);
    auto& next = model().appendAudioClip (track, wav ("next.wav", 1, model().sampleRate, 1.0), 1.0);
    next.startSeconds = 2.0;
    const auto trackId = track.id;
    // Copied by value, so that the comparisons after the commit do not depend on a reference into
    // a clip list that has grown since.
    const auto nextClip = next;
    // The tracks and the clip were put straight into the model, so the engine has to be brought in
    // line before a track is armed and recorded.
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (trackId, true, true));

    transport().setPosition (1.5);
    m.toggleRecording();
    ASSERT_TRUE (transport().isRecording());

    int ticks = 0;
    // The bound of 100 ticks ends the loop if the automatic stop never comes; the expectation
    // after it then fails.
    while (transport().isRecording() && ++ticks < 100)
        tick (GetParam().secondsPerTick, constantInput);
    EXPECT_FALSE (transport().isRecording()) << "stopped by itself";
    // Even when the playhead has run on to 2.3 s, the end of the take is held back to the next
    // clip's start.
    EXPECT_LT (take()->endSeconds, 2.0 + 1.0e-9);
    ASSERT_TRUE (finishTake());
    EXPECT_TRUE (boxes().empty());

    const auto& clips = model().findAudioTrack (trackId)->clips;
    ASSERT_EQ (clips.size(), 2u);
    const auto& recorded = clips[0];
    EXPECT_EQ (recorded.startSeconds, 1.5);
    EXPECT_LE (recorded.endSeconds(), 2.0 + 1.0e-9) << "never over the next clip";
    // Together with the check above, this places the end between 1.998 and 2 s: the take may give
    // up the 2 ms margin but no more.
    EXPECT_GE (recorded.endSeconds(), 2.0 - 0.002 - 1.0e-9);
    EXPECT_EQ (clips[1].id, nextClip.id);
    EXPECT_EQ (clips[1].startSeconds, 2.0);
    EXPECT_EQ (clips[1].durationSeconds, 1.0);

    for (auto& [id, clip] : MainComponentTestAccess::audioClips (m))
    {
        if (id == recorded.id)
        {
            // The model and the engine hold separate clips. If only the model's were cut, the
            // engine would play the recording's tail over the next clip.
            EXPECT_LE (clip->getPosition().end, 2.0 + 1.0e-9) << "the engine clip is cut as well";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Ticks, AutoStop,
                          ::testing::Values (AutoStopCase { "every_thirtieth_of_a_second", 1.0 / 30.0 },
                                             AutoStopCase { "late_tick_past_the_next_clip", 0.8 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (TakeFixture, AMidiOnlyTakeWithACountInRefusesEditsFromItsFirstTick)
{
    // Follows a take without audio tracks through its count-in, the recording and the commit. The
    // project must be locked from the moment recording is requested, not only once notes are being
    // captured.
    auto& m = *makeTakeMain();
    const auto id = model().addInstrumentTrack ("Clavier").id;
    model().countInBars = 1;
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, true));
    const auto undoDepth = MainComponentTestAccess::undoDepth (m);

    transport().setPosition (1.0);
    // Starts through the toolbar button and later stops with the space bar, so both routes are
    // exercised besides toggleRecording.
    MainComponentTestAccess::toolbarButton (m, 2).onClick(); // "Enregistrer"
    ASSERT_NE (take(), nullptr);
    EXPECT_EQ (take()->phase, 1);
    // One bar of four beats lasts 2 s at 120 BPM, so the count-in starts at -1 s; a position
    // before zero is valid here.
    EXPECT_NEAR (take()->positionSeconds, 1.0 - 2.0, 1.0e-9) << "one bar at 120 BPM before the start";
    EXPECT_EQ (take()->tracks.size(), 1u);

    const auto tempoBefore = model().tempo;
    // A tempo change stands for any edit. A refused attempt returns false and also shows a box,
    // which is why two calls leave two boxes.
    auto tryEdit = [&m] {
        return m.applyProjectEdit (juce::String::fromUTF8 ("modifier la session"), "Tempo",
                                   [] (pedagogical::ProjectModel& p, juce::String& message) { return p.setTempo (90.0, message); });
    };
    EXPECT_FALSE (tryEdit()) << "refused from the start";
    tick();
    EXPECT_EQ (take()->phase, 1);
    EXPECT_FALSE (tryEdit()) << "refused at the first tick of the count-in";
    EXPECT_EQ (model().tempo, tempoBefore);
    ASSERT_EQ (boxes().size(), 2u);
    EXPECT_EQ (boxes()[1].title, "Action indisponible pendant la prise");
    EXPECT_EQ (boxes()[1].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier la session."));

    // The note must be sent after the count-in, when the take captures what is played.
    while (take()->phase == 1)
        tick();
    enginetest::sendFromPort (*midi, keys, noteOn (60, 100));
    for (int i = 0; i < 10; ++i)
        tick();
    enginetest::sendFromPort (*midi, keys, noteOff (60));
    tick();
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "Space ends the take";
    EXPECT_FALSE (transport().isRecording());
    ASSERT_TRUE (finishTake());

    // Still the two boxes from the refused edits: stopping and committing added none.
    EXPECT_EQ (boxes().size(), 2u);
    const auto& clips = model().findInstrumentTrack (id)->clips;
    ASSERT_EQ (clips.size(), 1u);
    // The punch-in at 1 s is beat 2. Counting from the start of the count-in would have given beat
    // -2.
    EXPECT_NEAR (clips[0].startBeats, 2.0, 1.0e-9) << "the clip starts at the punch-in, after the count-in";
    EXPECT_EQ (clips[0].notes.size(), 1u);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), undoDepth + 1);
}

TEST_F (TakeFixture, StoppingDuringTheCountInLeavesNothingBehind)
{
    // Stops an audio and MIDI take before its punch-in. Nothing may remain of it: no clip, no undo
    // step, no audio file and no message.
    auto& m = *makeTakeMain();
    auto& track = model().addAudioTrack (1, "Voix");
    m.assignDefaultAudioInput (track);
    const auto audioId = track.id;
    const auto midiId = model().addInstrumentTrack ("Clavier").id;
    model().countInBars = 2;
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (audioId, true, true));
    ASSERT_TRUE (m.setTrackRecordArmed (midiId, true, true));
    const auto undoDepth = MainComponentTestAccess::undoDepth (m);

    transport().setPosition (0.5);
    m.toggleRecording();
    ASSERT_TRUE (transport().isRecording());
    // Two bars are eight beats, or 4 s at 120 BPM, so the take begins at -3.5 s.
    EXPECT_NEAR (take()->positionSeconds, 0.5 - 4.0, 1.0e-9) << "two bars before the start";
    for (int i = 0; i < 10; ++i)
        tick (tickSeconds, constantInput);
    EXPECT_EQ (take()->phase, 1);

    m.toggleRecording();
    EXPECT_EQ (take()->phase, 3);
    // The playhead is still before the punch-in, so the end is set to the start itself. The take
    // then has a length of zero instead of a negative one.
    EXPECT_EQ (take()->endSeconds, 0.5);
    ASSERT_TRUE (finishTake());

    EXPECT_TRUE (boxes().empty()) << "nothing was meant to be recorded yet: " << boxes()[0].title;
    EXPECT_TRUE (model().findAudioTrack (audioId)->clips.empty());
    EXPECT_TRUE (model().findInstrumentTrack (midiId)->clips.empty());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), undoDepth);
    // The project was never saved, so its recordings would go to this folder; an audio file left
    // there would belong to no clip.
    EXPECT_TRUE (untitledRecordingsFolder().findChildFiles (juce::File::findFiles, false, "*.wav").isEmpty());
    EXPECT_FALSE (m.isTakeBusy());
}

TEST_F (TakeFixture, AMidiTakeOfOnlyATooShortNoteChangesNothingAndSaysSo)
{
    auto& m = *makeTakeMain();
    const auto id = model().addInstrumentTrack ("Clavier").id;
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, true));
    const auto undoDepth = MainComponentTestAccess::undoDepth (m);

    m.toggleRecording();
    tick();
    // Both messages are sent without a tick in between, so the note lasts almost no time. The
    // threshold is 1/64 of a beat, about 7.8 ms at 120 BPM.
    enginetest::sendFromPort (*midi, keys, noteOn (60, 100));
    enginetest::sendFromPort (*midi, keys, noteOff (60));
    for (int i = 0; i < 5; ++i)
        tick();
    m.toggleRecording();
    ASSERT_TRUE (finishTake());

    EXPECT_TRUE (model().findInstrumentTrack (id)->clips.empty());
    // A take that yields no clip must not add a history step, or the next undo would appear to do
    // nothing.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), undoDepth);
    auto* engineTrack = m.getEdit()->getAudioTrack (0);
    // The engine creates its own clip while recording. Dropping the note from the model alone
    // would leave that clip behind in the edit.
    EXPECT_TRUE (engineTrack->getClips().isEmpty()) << "the provisional clip is removed";
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Notes MIDI ignorées"));
    EXPECT_EQ (boxes()[0].message, utf8Text ("1 note plus courte qu’un soixante-quatrième de temps n’a pas été conservée."));
}

// A learner records a phrase, then another: the second take on the same armed track keeps its
// notes as the first did.
TEST_F (TakeFixture, ASecondMidiTakeOnTheSameTrackKeepsItsNotes)
{
    auto& m = *makeTakeMain();
    const auto id = model().addInstrumentTrack ("Clavier").id;
    m.syncEngineFromProject (false);
    // Armed once, before the loop: the second take depends on the first commit leaving the track
    // armed and its MIDI input connected.
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, true));

    // The second start lies beyond the short first clip, so both takes find a free zone.
    for (const double start : { 0.5, 4.0 })
    {
        transport().setPosition (start);
        m.toggleRecording();
        ASSERT_TRUE (transport().isRecording()) << start;
        tick();
        enginetest::sendFromPort (*midi, keys, noteOn (62, 100));
        // Holds the note for ten ticks so that it is long enough to be kept.
        for (int i = 0; i < 10; ++i)
            tick();
        enginetest::sendFromPort (*midi, keys, noteOff (62));
        tick();
        m.toggleRecording();
        ASSERT_TRUE (finishTake()) << start;
    }

    EXPECT_TRUE (boxes().empty()) << boxes()[0].title;
    const auto& clips = model().findInstrumentTrack (id)->clips;
    ASSERT_EQ (clips.size(), 2u);
    for (auto& clip : clips)
        EXPECT_EQ (clip.notes.size(), 1u) << clip.startBeats;
}

TEST_F (TakeFixture, AnUntitledProjectsTakeLandsInTheRecordingsFolderAndASaveAsGathersIt)
{
    auto& m = *makeTakeMain();
    auto& track = model().addAudioTrack (1, "Voix");
    m.assignDefaultAudioInput (track);
    const auto id = track.id;
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, true));

    m.toggleRecording();
    for (int i = 0; i < 10; ++i)
        tick (tickSeconds, constantInput);
    m.toggleRecording();
    ASSERT_TRUE (finishTake());
    ASSERT_EQ (model().findAudioTrack (id)->clips.size(), 1u);
    // Copied before the save, which redirects the clip to another file.
    const auto recording = model().findAudioTrack (id)->clips[0].source;
    EXPECT_EQ (recording.getParentDirectory(), untitledRecordingsFolder());
    EXPECT_TRUE (recording.isAChildOf (home.folder)) << "a per-user folder, not /tmp";

    const auto folder = home.folder.getChildFile ("Projets");
    folder.createDirectory();
    // The name is given without an extension; the save is expected to add .zendrel.
    dialogs.chosenFile = folder.getChildFile ("Premier essai");
    m.saveProjectAs();

    const auto document = folder.getChildFile ("Premier essai.zendrel");
    ASSERT_EQ (m.getProjectFile(), document);
    EXPECT_FALSE (m.hasUnsavedChanges());
    const auto gathered = model().findAudioTrack (id)->clips[0].source;
    EXPECT_EQ (gathered.getParentDirectory(), folder.getChildFile ("Media"));
    EXPECT_TRUE (gathered.existsAsFile());
    // Both sizes are read after the save, so the recording must still be in its first folder:
    // gathering copies it and does not move it.
    EXPECT_EQ (gathered.getSize(), recording.getSize());

    // Loading the document into a fresh model proves that the new location was written to disk and
    // not just changed in memory.
    pedagogical::ProjectModel reread;
    juce::String error;
    ASSERT_TRUE (reread.loadFromFile (document, error)) << error;
    EXPECT_EQ (reread.findAudioTrack (id)->clips[0].source, gathered);
    // The edit file's folder decides where the engine records, so it has to follow the project
    // into its new Media folder.
    EXPECT_EQ (m.getEdit()->getEditFile().getParentDirectory(), folder.getChildFile ("Media")) << "the next take records there";
}

//==============================================================================
// Every refused start says why and leaves the project, its history and the transport as they were.
struct RefusalCase
{
    // Becomes part of the GoogleTest test name, which allows only letters, digits and underscores.
    const char* name;
    const char* title;
    const char* text;
    // The test's own folder holds any media the case needs.
    std::function<void (MainComponent&, pedagogical::ProjectModel&, const juce::String& audioId, const juce::String& midiId,
                        const juce::File& folder)> arrange;
};

class TakeRefusal : public TakeFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

// Prepares one audio and one instrument track, lets the case spoil one condition, then asks for a
// recording. Neither track is armed here, so a case arms just the one it needs.
TEST_P (TakeRefusal, SaysWhyAndStartsNothing)
{
    const auto& c = GetParam();
    auto& m = *makeTakeMain();
    auto& track = model().addAudioTrack (1, "Voix");
    m.assignDefaultAudioInput (track);
    const auto audioId = track.id;
    const auto midiId = model().addInstrumentTrack ("Clavier").id;
    m.syncEngineFromProject (false);
    // Runs after the engine was built. A case that wants the engine to know its changes must sync
    // again; one that wants model and engine to disagree leaves that out.
    c.arrange (m, model(), audioId, midiId, home.folder);
    // Taken after the case has made its changes, so only what the refused start does can make a
    // difference.
    const auto before = model();
    const auto undoDepth = MainComponentTestAccess::undoDepth (m);
    // Discards boxes shown during the preparation, so that those checked below come from the
    // refused start.
    dialogs.shown.clear();

    m.toggleRecording();

    EXPECT_FALSE (transport().isRecording());
    EXPECT_EQ (take(), nullptr);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), undoDepth);
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
    ASSERT_FALSE (boxes().empty());
    // The last box is the one that counts; others may precede it.
    EXPECT_EQ (boxes().back().title, utf8Text (c.title));
    EXPECT_EQ (boxes().back().message, utf8Text (c.text));
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the test is
// marked as failed but the caller goes on.
void arm (MainComponent& m, const juce::String& id) { ASSERT_TRUE (m.setTrackRecordArmed (id, true, true)); }

void addAudioClipAt (pedagogical::ProjectModel& p, const juce::String& trackId, double start, const juce::File& file)
{
    auto& clip = p.appendAudioClip (*p.findAudioTrack (trackId), file, 1.0);
    // The clip is appended first and then moved to its start, so it occupies the second from start
    // to start + 1.
    clip.startSeconds = start;
}

juce::File silentWav (const juce::File& folder)
{
    return enginetest::writeDc (folder.getChildFile ("silence.wav"), 1, 48000.0, 1.0, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Table, TakeRefusal,
    ::testing::Values (
        RefusalCase { "nothing_armed", "Aucune piste armée", "Armez une piste audio ou instrument avec son bouton R avant de lancer l’enregistrement.",
                      [] (MainComponent&, pedagogical::ProjectModel&, const juce::String&, const juce::String&, const juce::File&) {} },
        RefusalCase { "a_take_still_pending", "Enregistrement différé",
                      "Attendez que la prise précédente apparaisse comme clip avant d’en démarrer une nouvelle.",
                      [] (MainComponent& m, pedagogical::ProjectModel&, const juce::String& a, const juce::String&, const juce::File&) {
                          arm (m, a);
                          // A countdown that has not run out makes the previous take look as if it
                          // were still being turned into clips, without recording one.
                          MainComponentTestAccess::setTakeFinalisationCountdown (m, 1);
                      } },
        RefusalCase { "rates_differ", "Fréquences incompatibles",
                      "Le projet est réglé sur 44,1 kHz, mais l’interface audio fonctionne à 48,0 kHz. L’enregistrement est bloqué pour éviter un fichier "
                      "dont la fréquence contredirait la session. Réglez l’interface à la fréquence du projet ou créez une session correspondante.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String& a, const juce::String&, const juce::File&) {
                          arm (m, a);
                          // Changed after arming and without a sync, so the model says 44.1 kHz
                          // while the device goes on running at 48 kHz.
                          p.sampleRate = 44100.0;
                      } },
        RefusalCase { "media_folder_not_writable", "Enregistrement impossible",
                      "Le dossier Media de la session ne peut pas être créé ou écrit. Sauvegardez le projet dans un emplacement accessible avant de recommencer.",
                      [] (MainComponent& m, pedagogical::ProjectModel&, const juce::String& a, const juce::String&, const juce::File&) {
                          const auto folder = untitledRecordingsFolder();
                          folder.deleteRecursively();
                          // A plain file now occupies the folder's path, so the folder can neither
                          // be created nor written to. The sync that follows lets the session meet
                          // this state before the take.
                          folder.replaceWithText ("not a folder");
                          m.syncEngineFromProject (false);
                          arm (m, a);
                      } },
        RefusalCase { "audio_input_gone", "Départ de prise annulé",
                      "La cible matérielle de « Voix » n’a pas pu être rétablie. L’enregistrement n’a pas commencé.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String& a, const juce::String&, const juce::File&) {
                          arm (m, a);
                          // Names an input that the device does not offer, after arming succeeded
                          // with the real one; the start has to look the input up again.
                          p.findAudioTrack (a)->inputName = "Ailleurs";
                      } },
        RefusalCase { "playhead_inside_an_audio_clip", "Enregistrement impossible",
                      "La tête de lecture se trouve dans un clip existant de la piste armée.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String& a, const juce::String&, const juce::File& f) {
                          // The clip covers 0.5 to 1.5 s, so the playhead at 1 s is inside it.
                          addAudioClipAt (p, a, 0.5, silentWav (f));
                          m.syncEngineFromProject (false);
                          arm (m, a);
                          m.getEdit()->getTransport().setPosition (1.0);
                      } },
        RefusalCase { "playhead_inside_a_midi_clip", "Enregistrement MIDI impossible",
                      "La tête de lecture se trouve dans le clip « Refrain » de la piste « Clavier ». Placez-la dans une zone vide : Zendrel n’écrase et ne superpose pas les prises.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String&, const juce::String& i, const juce::File&) {
                          // Beats 0 to 4 cover 0 to 2 s at 120 BPM; the playhead at 1 s is at beat
                          // 2, inside the clip. The names of clip and track appear in the message.
                          p.addMidiClip (*p.findInstrumentTrack (i), 0.0, 4.0, "Refrain");
                          m.syncEngineFromProject (false);
                          arm (m, i);
                          m.getEdit()->getTransport().setPosition (1.0);
                      } },
        RefusalCase { "thirty_milliseconds_free", "Enregistrement impossible",
                      "Un clip commence à la tête de lecture sur une piste armée. Placez la tête dans une zone libre offrant au moins 50 ms.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String& a, const juce::String&, const juce::File& f) {
                          addAudioClipAt (p, a, 1.0, silentWav (f));
                          m.syncEngineFromProject (false);
                          arm (m, a);
                          // From 0.97 s to the clip at 1 s there are 30 ms, less than the 50 ms an
                          // audio take requires.
                          m.getEdit()->getTransport().setPosition (0.97);
                      } },
        RefusalCase { "less_than_a_quarter_beat_free_for_midi", "Enregistrement MIDI impossible",
                      "La zone libre avant le prochain clip offre moins d’un quart de temps. Déplacez la tête de lecture ou le clip suivant avant d’enregistrer.",
                      [] (MainComponent& m, pedagogical::ProjectModel& p, const juce::String&, const juce::String& i, const juce::File&) {
                          // The clip starts at beat 2, which is 1 s. The 100 ms left would satisfy
                          // the 50 ms rule for audio, so this case reaches the separate minimum of
                          // a quarter beat for MIDI.
                          p.addMidiClip (*p.findInstrumentTrack (i), 2.0, 4.0, "Refrain");
                          m.syncEngineFromProject (false);
                          arm (m, i);
                          m.getEdit()->getTransport().setPosition (0.9); // 0.1 s = 0.2 beat at 120 BPM
                      } },
        RefusalCase { "the_engine_cannot_write_the_take", "Enregistrement non démarré",
                      "Le moteur n’a pas pu démarrer la prise. Vérifiez les entrées audio/MIDI, leurs autorisations et, pour l’audio, l’espace disponible, puis réessayez.",
                      [] (MainComponent& m, pedagogical::ProjectModel&, const juce::String& a, const juce::String&, const juce::File&) {
                          arm (m, a);
                          // The folder went away after the edit was built on it.
                          const auto folder = untitledRecordingsFolder();
                          folder.deleteRecursively();
                          // Unlike the case of the unwritable Media folder, no sync follows, so
                          // the earlier checks pass and the failure appears only when the engine
                          // tries to start.
                          folder.replaceWithText ("not a folder");
                      } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel::test
