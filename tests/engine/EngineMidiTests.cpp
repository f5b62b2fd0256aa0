/*
 * Checks that clip notes and live MIDI reach a track's plugins or a MIDI output on the right
 * sample, and that no note is left sounding when playback loops, stops, jumps or is edited or
 * silenced. The fixture puts a MidiCapturePlugin into a one-track edit, and the tests compare what
 * it recorded with positions worked out by hand. Blocks come from an OfflineDriver or from direct
 * calls to the playback context's process. A change made between blocks shows in the output only
 * once another block has been processed.
 */
#include "EngineTestSupport.h"

using namespace engine;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

// Members are built in this order and destroyed in reverse, so the edit is gone before the engine
// that made it.
struct MidiPlayback : public ::testing::Test
{
    TestEngine te;
    std::unique_ptr<Edit> edit = te.makeEdit (1);
    AudioTrack* track = edit->getAudioTrack (0);
    MidiCapturePlugin* capture = nullptr;

    void SetUp() override
    {
        Plugin::Ptr p (new MidiCapturePlugin ({ *edit, MidiCapturePlugin::xmlTypeName, true }));
        // A borrowed pointer: after SetUp the track's plugin list keeps the plugin alive, so it
        // must stay in the list for the whole test.
        capture = dynamic_cast<MidiCapturePlugin*> (p.get());
        track->getPluginList().insertPlugin (p, 0);
        edit->getTransport().setPlaybackFormat (rate, 512);
    }

    // A beat lasts 0.5 s, so beat 1.5 is sample 36000. Rounding matters for beats such as 4/3,
    // which must give exactly 32000.
    static juce::int64 sampleOfBeat (double beat) { return (juce::int64) std::llround (beat * 0.5 * rate); } // 120 BPM
};

TEST_F (MidiPlayback, NotesArriveOnTheirSampleWhateverTheBlockSize)
{
    auto* clip = track->insertMIDIClip ("m", { 0.25, 4.0 });
    ASSERT_NE (clip, nullptr);
    clip->setMidiChannel (3);
    clip->getSequence().addNote (60, 0.5, 1.0, 100, 0);   // 0.25 s + 0.25 s
    // Beat 4/3 is 32000 samples into the clip. The clip itself starts at sample 12000, so the
    // note-on is expected at 44000.
    clip->getSequence().addNote (64, 1.0 + 1.0 / 3.0, 0.25, 90, 0);

    // The first note-on, at sample 24000, falls differently in each size: on a block boundary with
    // 64, at offset 448 with 512 and at offset 72 with 997.
    for (int block : { 64, 512, 997 })
    {
        capture->clear();
        // The plugin is shared by the three runs, and the expected positions count from the start
        // of each, so the sample counter has to go back to 0.
        capture->samplesSeen = 0;
        OfflineDriver d (*edit, rate, block);
        d.run (3 * 48000);
        auto ons = capture->notes (true);
        auto offs = capture->notes (false);
        ASSERT_EQ (ons.size(), 2u) << block;
        ASSERT_EQ (offs.size(), 2u) << block;
        const auto clipStart = (juce::int64) (0.25 * rate);
        EXPECT_EQ (ons[0].sample, clipStart + sampleOfBeat (0.5)) << block;
        EXPECT_EQ (offs[0].sample, clipStart + sampleOfBeat (1.5)) << block;
        EXPECT_EQ (ons[1].sample, clipStart + sampleOfBeat (1.0 + 1.0 / 3.0)) << block;
        EXPECT_EQ (offs[1].note, 64);
    }
}

TEST_F (MidiPlayback, NotesBeyondTheClipEndAreCutAtTheEnd)
{
    auto* clip = track->insertMIDIClip ("m", { 0.0, 1.0 });
    // Starts at 0.5 s and would last until 4.5 s, beyond the 2 s that are run. The one note-off
    // can therefore only come from the clip end at 1 s, sample 48000.
    clip->getSequence().addNote (60, 1.0, 8.0, 100, 0);
    OfflineDriver d (*edit);
    d.run (96000);
    auto offs = capture->notes (false);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].sample, 48000);
}

TEST_F (MidiPlayback, LoopWrapReplaysTheClipAndSilencesNotesAtTheWrap)
{
    auto* clip = track->insertMIDIClip ("m", { 0.0, 4.0 });
    clip->getSequence().addNote (60, 0.0, 0.5, 100, 0);
    // Starts at 0.75 s and would end at 1.25 s, so the loop end at 1 s cuts it.
    clip->getSequence().addNote (62, 1.5, 1.0, 100, 0); // sounds across the loop end (1 s)

    auto& transport = edit->getTransport();
    transport.setLoopRange ({ 0.0, 1.0 });
    transport.looping = true;
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 500);
    // 96 blocks of 500 make exactly one loop pass of 48000 samples, so each wrap falls on a block
    // boundary.
    for (int i = 0; i < 240; ++i) // 2.5 s
        callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 500); });

    auto ons = capture->notes (true);
    std::vector<juce::int64> on60;
    for (auto& e : ons)
        if (e.note == 60)
            on60.push_back (e.sample);
    EXPECT_EQ (on60, (std::vector<juce::int64> { 0, 48000, 96000 }));

    // The note across the wrap gets its note-off at the wrap, and the block is flagged.
    int off62AtWrap = 0;
    for (auto& e : capture->notes (false))
        if (e.note == 62 && (e.sample == 48000 || e.sample == 96000))
            ++off62AtWrap;
    // Note 62 starts at samples 36000 and 84000 and is cut at 48000 and 96000. The run ends at
    // 120000, before the third pass reaches it at 132000.
    EXPECT_EQ (off62AtWrap, 2);
    EXPECT_TRUE (capture->sawAllNotesOff());
    // 2.5 s of playback in a 1 s loop leaves the looped position at 0.5, while the unlooped one
    // goes on counting.
    EXPECT_NEAR (transport.getPosition(), 0.5, 1.0e-9);
    EXPECT_NEAR (transport.getUnloopedPosition(), 2.5, 1.0e-9);

    // A loop shorter than 10 ms does not wrap.
    transport.setLoopRange ({ 0.5, 0.505 });
    transport.setPosition (0.4);
    // 20 blocks are 10000 samples, about 0.208 s, which takes the position from 0.4 to about
    // 0.608. Had the 5 ms loop wrapped, it would have stayed near 0.505.
    for (int i = 0; i < 20; ++i)
        callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 500); });
    EXPECT_GT (transport.getPosition(), 0.6);
}

TEST_F (MidiPlayback, StopAndJumpSilenceSoundingNotes)
{
    auto* clip = track->insertMIDIClip ("m", { 0.0, 8.0 });
    clip->getSequence().addNote (60, 0.0, 8.0, 100, 0);

    auto& transport = edit->getTransport();
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 512);
    auto runBlock = [&] { callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); }); };

    // 5120 samples are far less than the note's 4 s, so it is still sounding when the transport
    // stops.
    for (int i = 0; i < 10; ++i)
        runBlock();
    ASSERT_EQ (capture->notes (true).size(), 1u);
    EXPECT_TRUE (capture->notes (false).empty());

    transport.stop (false, false);
    // The note-off is delivered by the first block processed after the stop, so without this call
    // there would be nothing to check.
    runBlock();
    EXPECT_EQ (capture->notes (false).size(), 1u);
    EXPECT_TRUE (capture->sawAllNotesOff());
    const auto stoppedAt = transport.getPosition();
    runBlock();
    EXPECT_EQ (transport.getPosition(), stoppedAt);

    capture->clear();
    transport.play();
    runBlock(); // re-enters the clip mid-note: nothing to start
    EXPECT_TRUE (capture->notes (true).empty());
    // Jumping back puts the note's start in front of the playhead again. The block has to flag all
    // notes off as well as send the new note-on.
    transport.setPosition (0.0);
    runBlock();
    EXPECT_TRUE (capture->sawAllNotesOff());
    EXPECT_EQ (capture->notes (true).size(), 1u); // the note at 0 starts again after the jump
}

TEST_F (MidiPlayback, NoteEditsWhilePlayingAreHeardFromTheNextPassWithoutHangingNotes)
{
    auto* clip = track->insertMIDIClip ("m", { 0.0, 2.0 });
    auto& seq = clip->getSequence();
    seq.addNote (60, 0.0, 3.0, 100, 0); // 0 .. 1.5 s

    auto& transport = edit->getTransport();
    transport.setLoopRange ({ 0.0, 2.0 });
    transport.looping = true;
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 480);
    auto runSeconds = [&] (double s)
    {
        for (int i = 0; i < (int) std::lround (s * rate / 480); ++i)
            callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 480); });
    };

    // Leaves the playhead at 0.5 s, with note 60 sounding and the new note's place at 1.0 s still
    // ahead in the same pass.
    runSeconds (0.5);
    seq.clear();
    seq.addNote (67, 2.0, 0.5, 100, 0); // 1.0 s
    // The test runs no message loop, so it has pending updates carried out itself before the next
    // block.
    transport.dispatchPendingUpdates();
    runSeconds (2.0); // to 2.5 s: the rest of this pass, then the first 0.5 s of the next

    std::vector<std::pair<int, juce::int64>> ons, offs;
    for (auto& e : capture->notes (true))
        ons.emplace_back (e.note, e.sample);
    for (auto& e : capture->notes (false))
        offs.emplace_back (e.note, e.sample);

    // This pass keeps its notes (60 ends at 1.5 s); the new note waits for the next pass.
    EXPECT_EQ (ons, (std::vector<std::pair<int, juce::int64>> { { 60, 0 } }));
    ASSERT_FALSE (offs.empty());
    EXPECT_EQ (offs[0], (std::pair<int, juce::int64> { 60, 72000 }));

    // Takes playback from 2.5 s to 3.5 s. The second pass starts at sample 96000 and the new note
    // lies 48000 into it, so it is due at 144000, which is 3.0 s.
    runSeconds (1.0);
    bool heard67 = false;
    for (auto& e : capture->notes (true))
        heard67 = heard67 || (e.note == 67 && e.sample == 96000 + 48000);
    EXPECT_TRUE (heard67);
    int on60 = 0;
    for (auto& e : capture->notes (true))
        on60 += e.note == 60 ? 1 : 0;
    // Still 1: the second pass must not replay the note that was cleared.
    EXPECT_EQ (on60, 1);
}

TEST_F (MidiPlayback, RemovingAClipWhileItsNoteSoundsSendsTheNoteOff)
{
    auto* clip = track->insertMIDIClip ("m", { 0.0, 4.0 });
    clip->getSequence().addNote (60, 0.0, 4.0, 100, 0);
    auto& transport = edit->getTransport();
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 4; ++i)
        callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); });
    ASSERT_EQ (capture->notes (true).size(), 1u);

    // The note would have lasted 2 s, but only 2048 samples have been played. Its note-off is
    // expected on the first sample of the next block, with no call to dispatchPendingUpdates in
    // between.
    track->removeClip (clip);
    EXPECT_FALSE (clip->isOnTrack()); // the object stays valid
    for (int i = 0; i < 4; ++i)
        callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); });
    auto offs = capture->notes (false);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].note, 60);
    EXPECT_EQ (offs[0].sample, 4 * 512);
}

TEST_F (MidiPlayback, MidiDeviceTracksSendTheirNotesToTheSinkAndNoAudio)
{
    // Keeps the first 8 note-ons in a fixed array, so that nothing is allocated while a block is
    // processed. The position is the block offset plus the timestamp in seconds turned into
    // samples.
    struct Sink : MidiOutputSink
    {
        void sendBlock (const juce::String& device, const MidiMessageArray& midi, int offset, double sampleRate) noexcept override
        {
            for (auto& m : midi)
                if (m.isNoteOn() && count < 8)
                    received[(size_t) count++] = { device == "Synth", m.getChannel(), offset + std::llround (m.getTimeStamp() * sampleRate) };
        }
        struct Entry { bool rightDevice; int channel; juce::int64 sampleInBlock; };
        std::array<Entry, 8> received {};
        int count = 0;
    };

    auto* clip = track->insertMIDIClip ("m", { 0.0, 2.0 });
    clip->setMidiChannel (10);
    clip->getSequence().addNote (36, 1.0, 0.5, 100, 0);
    track->setOutputToMidiDevice ("Synth");

    for (bool muted : { false, true })
    {
        track->setMute (muted);
        Sink sink;
        // Built after the sink, so it is destroyed first and its context never holds a pointer to
        // a dead sink.
        OfflineDriver d (*edit);
        d.context->setMidiOutputSink (&sink);
        auto out = d.run (48000);
        EXPECT_EQ (out.getMagnitude (0, 48000), 0.0f);
        if (muted)
        {
            EXPECT_EQ (sink.count, 0);
            continue;
        }
        ASSERT_EQ (sink.count, 1);
        EXPECT_TRUE (sink.received[0].rightDevice);
        EXPECT_EQ (sink.received[0].channel, 10);
        // Beat 1 is sample 24000, which is 46 whole blocks of 512 plus 448.
        EXPECT_EQ (sink.received[0].sampleInBlock, 24000 % 512);
    }
}

// An external instrument never keeps a note sounding: whatever silences a MIDI-output track
// in the middle of a note sends its note-off.
TEST_F (MidiPlayback, SilencingAMidiOutputTrackMidNoteSendsItsNoteOff)
{
    // Records note-ons and note-offs in order of arrival, up to 16, so that a surplus event shows
    // in the count.
    struct Sink : MidiOutputSink
    {
        void sendBlock (const juce::String& device, const MidiMessageArray& midi, int, double) noexcept override
        {
            for (auto& m : midi)
                if (m.isNoteOnOrOff() && count < (int) events.size())
                    events[(size_t) count++] = { device == "Synth", m.getNoteNumber(), m.isNoteOn() };
        }
        struct Event { bool rightDevice; int note; bool on; };
        std::array<Event, 16> events {};
        int count = 0;
    };

    struct Case
    {
        const char* name;
        std::function<void (Edit&)> silence;
    };
    const Case cases[] = {
        { "muted", [] (Edit& e) { e.getAudioTrack (0)->setMute (true); } },
        { "another track soloed", [] (Edit& e) { e.getAudioTrack (1)->setSolo (true); } },
        { "output moved to the master", [] (Edit& e) { e.getAudioTrack (0)->setOutputToDefault(); } },
    };

    for (auto& c : cases)
    {
        // A new edit for each case, so that a mute, solo or changed output does not carry over
        // into the next.
        auto e = te.makeEdit (2);
        auto* t = e->getAudioTrack (0);
        t->setOutputToMidiDevice ("Synth");
        t->insertMIDIClip ("m", { 0.0, 2.0 })->getSequence().addNote (60, 0.0, 1.0, 100, 0); // 0.5 s at 120 BPM

        auto& transport = e->getTransport();
        transport.setPlaybackFormat (rate, 480);
        transport.play();
        Sink sink;
        auto* context = transport.getCurrentPlaybackContext();
        context->setMidiOutputSink (&sink);
        juce::AudioBuffer<float> block (2, 480);
        auto run = [&] (double seconds)
        {
            // A block of 480 samples lasts 10 ms, so there are 100 to the second.
            for (int i = 0; i < (int) (seconds * 100); ++i)
                callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 480); });
        };

        // Stops inside the 0.5 s note. The next run passes the note's own end, and the last one
        // follows the stop.
        run (0.2);
        c.silence (*e);
        transport.dispatchPendingUpdates();
        run (0.5);
        transport.stop (false, false);
        run (0.1);

        // Exactly one note-on and one note-off: neither the note's own end at 0.5 s nor the stop
        // may send another.
        ASSERT_EQ (sink.count, 2) << c.name;
        EXPECT_TRUE (sink.events[0].on && sink.events[0].note == 60 && sink.events[0].rightDevice) << c.name;
        EXPECT_TRUE (! sink.events[1].on && sink.events[1].note == 60 && sink.events[1].rightDevice) << c.name;
    }
}

TEST_F (MidiPlayback, LiveMidiReachesThePluginsWhileStopped)
{
    auto& transport = edit->getTransport();
    // Gives the edit a playback context without starting the transport, so blocks can be processed
    // while stopped.
    transport.ensureContextAllocated();
    EXPECT_TRUE (transport.isPlayContextActive());
    EXPECT_FALSE (transport.isPlaying());

    track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 90), 0);
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 256);
    callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 256); });

    auto ons = capture->notes (true);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].note, 72);
    EXPECT_EQ (ons[0].sample, 0);

    // Long messages are refused (they would allocate on the audio thread).
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    track->injectLiveMidiMessage (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 0);
    // Empties only the plugin's record of the earlier note-on. The next block is what would bring
    // the long message to the plugin, so clearing after the injection hides nothing.
    capture->clear();
    callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 256); });
    EXPECT_TRUE (capture->events().empty());

    // `context` must not be used after this call.
    transport.freePlaybackContext();
    EXPECT_FALSE (transport.isPlayContextActive());
}
} // namespace
