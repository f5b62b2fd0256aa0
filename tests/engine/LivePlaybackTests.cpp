/*
 * Runs a whole engine on a test audio device and checks playback, the click, monitored inputs,
 * audio and MIDI takes, and MIDI output. Audio time moves as a test runs the device block by
 * block, and what was played collects in t.device().output, whose indices count from the first
 * block run or from the last time it was emptied. Tests route an input or clip to a track, start
 * the transport, run the device and stop; audio takes and outgoing MIDI also need the message loop
 * run before their results are there.
 */
#include "DeviceTestSupport.h"
#include <engine/ClickGenerator.h>

using namespace enginetest;

namespace
{
    constexpr double rate = 48000.0;

    HoldSynthPlugin* addHoldSynth (engine::Edit& edit, engine::AudioTrack& track)
    {
        auto* synth = new HoldSynthPlugin ({ edit, "testHoldSynth", true });
        track.getPluginList().insertPlugin (engine::Plugin::Ptr (synth), 0);
        return synth;
    }

    // Reads channel 0 only, from start up to but not including end. The magnitude is absolute, so
    // exactly 0 means that every sample in the range is zero.
    float peak (const juce::AudioBuffer<float>& b, int start, int end)
    {
        return b.getMagnitude (0, start, end - start);
    }

    // Turns an edit time into an index into output that began at edit time from. It rounds because
    // the product can come out a hair under a whole sample; 1.1 s in output begun at -1.0 s gives
    // 100800.
    int sampleAt (double seconds, double from) { return (int) std::lround ((seconds - from) * rate); }

    // Input 0 carries a ramp that identifies every sample since the device started.
    float ramp (int, juce::int64 n) { return (float) (n % 4800) / 4800.0f; }

    // Sample indices where a click starts: the click's first sample is sin (0) = 0, so a click
    // starting at s shows as the first non-zero sample s + 1 after silence.
    struct OnsetCounter
    {
        std::vector<juce::int64> onsets;
        // samplesSeen runs on from one add to the next, so onsets are positions in the whole
        // stream and not within a block.
        juce::int64 count = 0, samplesSeen = 0;
        // Carries the last sample across calls, so a click that spans two blocks counts once.
        // Starting at 0 treats the time before the first sample as silence.
        float last = 0.0f;
        bool keepPositions = true;

        void add (const float* samples, int n)
        {
            for (int i = 0; i < n; ++i, ++samplesSeen)
            {
                // The comparison is with exact zero: a zero sample within a click, followed by a
                // non-zero one, would count as a further onset.
                if (last == 0.0f && samples[i] != 0.0f)
                {
                    ++count;
                    if (keepPositions)
                        onsets.push_back (samplesSeen - 1);
                }
                last = samples[i];
            }
        }
    };

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
    }
}

TEST (LivePlayback, AnInjectedNoteSoundsWhileStoppedAndMetersMove)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    addHoldSynth (*edit, *track);

    // The measurer is given this local by reference, and it is destroyed before edit, so
    // removeClient has to run at the end of the test.
    engine::LevelMeasurer::Client meter;
    edit->getMasterLevelMeasurer()->addClient (meter);

    t.device().runBlock();
    EXPECT_EQ (peak (t.device().output, 0, 256), 0.0f) << "nothing plays without a playback context";

    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    EXPECT_TRUE (transport.isPlayContextActive());
    EXPECT_EQ (transport.getPlaybackSampleRate(), rate) << "the context follows the device";
    EXPECT_FALSE (transport.isPlaying());

    track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    t.device().runBlock();
    EXPECT_NEAR (peak (t.device().output, 256, 512), 1.0f, 1.0e-3);
    EXPECT_GT (meter.getAndClearAudioLevel (0).dB, -1.0f);

    track->injectLiveMidiMessage (juce::MidiMessage::noteOff (1, 60), 0);
    // Two blocks run after the note-off: 512 to 767 may still hold the end of the note, and only
    // 768 to 1023 has to be silent.
    t.device().runBlock();
    t.device().runBlock();
    EXPECT_EQ (peak (t.device().output, 768, 1024), 0.0f);

    transport.freePlaybackContext();
    track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    t.device().runBlock();
    EXPECT_EQ (peak (t.device().output, 1024, 1280), 0.0f);
    edit->getMasterLevelMeasurer()->removeClient (meter);
}

TEST (LivePlayback, AMonitoredInputIsHeardOnItsTrackOnly)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (2);
    auto* in = findInstance (*edit, "In 2");
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*edit->getAudioTrack (1), true).wasOk());
    edit->getTransport().ensureContextAllocated();

    engine::LevelMeasurer::Client inputMeter;
    t.devices().getWaveInDevice (1)->getLevelMeasurer().addClient (inputMeter);
    // The channels carry different levels, so 0.5 in the output points to "In 2", which is channel
    // 1 here; another single channel would show as 0.25.
    auto input = [] (int ch, juce::int64) { return ch == 1 ? 0.5f : 0.25f; };

    t.device().runBlock (input);
    EXPECT_EQ (peak (t.device().output, 0, 256), 0.0f) << "monitoring is off";
    EXPECT_NEAR (inputMeter.getAndClearAudioLevel (0).dB, juce::Decibels::gainToDecibels (0.5f), 0.01f) << "the input meter moves";

    t.devices().getWaveInDevice (1)->setMonitorMode (engine::InputDevice::MonitorMode::on);
    t.device().runBlock (input);
    // Sample 300 lies in the second block, 256 to 511, the first with monitoring on. Both output
    // channels carry the input at its full level.
    EXPECT_NEAR (t.device().output.getSample (0, 300), 0.5f, 1.0e-3);
    EXPECT_NEAR (t.device().output.getSample (1, 300), 0.5f, 1.0e-3);

    edit->getAudioTrack (1)->setMute (true);
    t.device().runBlock (input); // fades out
    t.device().runBlock (input);
    EXPECT_EQ (peak (t.device().output, 768, 1024), 0.0f);
    t.devices().getWaveInDevice (1)->getLevelMeasurer().removeClient (inputMeter);
}

TEST (LivePlayback, PlayStopSeekAndLoopFollowTheDevice)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto& transport = edit->getTransport();
    transport.play();
    t.device().runSeconds (0.5);
    // Half a second is 24000 samples, or 93.75 blocks of 256, so the position is held to within
    // one block and not to the exact time.
    EXPECT_NEAR (transport.getPosition(), 0.5, 256 / rate);

    transport.stop (false, false);
    t.device().runSeconds (0.2);
    EXPECT_NEAR (transport.getPosition(), 0.5, 256 / rate) << "stop keeps the position";

    transport.setPosition (3.0);
    transport.play();
    t.device().runBlock();
    EXPECT_NEAR (transport.getPosition(), 3.0 + 256 / rate, 1.0e-9);

    transport.setLoopRange ({ 1.0, 1.5 });
    transport.looping = true;
    transport.setPosition (1.0);
    // The transport is still playing when the loop is switched on. Running 1.2 s from 1.0 goes
    // through the 0.5 s loop twice and ends near 1.2, while the unlooped position runs on to about
    // 2.2.
    t.device().runSeconds (1.2);
    EXPECT_GE (transport.getPosition(), 1.0);
    EXPECT_LT (transport.getPosition(), 1.5);
    EXPECT_GT (transport.getUnloopedPosition(), 2.1);
}

TEST (LivePlayback, ClickAccentsBarsAndCountsIn)
{
    engine::BeatInBlock beats[8];
    // 120 bpm: a beat every 24000 samples; from -1 s the beats at -1, -0.5 (bar start at 0 s, 2 s...).
    const int n = engine::findBeatsInBlock (-1.0, 48000 * 2, rate, 120.0, beats, 8);
    // The block covers -1.0 s up to but not including 1.0 s. Beats at -1.0, -0.5, 0 and 0.5 s fall
    // on samples 0, 24000, 48000 and 72000; the one at 1.0 s would be sample 96000, the first of
    // the next block.
    ASSERT_EQ (n, 4);
    EXPECT_EQ (beats[0].sample, 0);
    EXPECT_FALSE (beats[0].barStart) << "beat -2 is the third beat of bar -1";
    EXPECT_EQ (beats[2].sample, 48000);
    EXPECT_TRUE (beats[2].barStart);

    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    edit->clickTrackEnabled = true;
    auto& transport = edit->getTransport();
    transport.play();
    t.device().runSeconds (2.0);
    auto& out = t.device().output;
    const float accent = peak (out, 0, 1440), beat = peak (out, 24000, 24000 + 1440);
    EXPECT_GT (accent, beat * 1.3f) << "the first beat of the bar is louder";
    EXPECT_GT (beat, 0.1f);
    EXPECT_EQ (peak (out, 2000, 23999), 0.0f) << "silence between clicks";

    transport.stop (false, false);
    out.setSize (2, 0);
    t.device().runSeconds (0.6);
    EXPECT_EQ (peak (out, 0, out.getNumSamples()), 0.0f) << "no click while stopped";
    OfflineDriver render (*edit, rate, 256);
    const auto rendered = render.run (48000);
    EXPECT_EQ (rendered.getMagnitude (0, rendered.getNumSamples()), 0.0f) << "the click is never rendered";
}

// Ten minutes of callbacks from 0 at several tempos, rates and block sizes, then one-minute
// plays from random positions: every beat clicks once, none is lost at a block boundary.
TEST (Click, EveryBeatClicksOnceWhateverTheBlockBoundaries)
{
    struct Case { double bpm, rate; int block; };
    // The cases place beats differently against the blocks. At 200 bpm and 96 kHz a beat is 28800
    // samples, exactly 60 blocks of 480, so beats fall on block starts; at 136 bpm and 44.1 kHz it
    // is about 19455.88 samples, so beats fall between samples and wander through the blocks.
    const Case cases[] = { { 136.0, 44100.0, 256 }, { 120.0, 48000.0, 512 }, { 97.3, 48000.0, 128 }, { 200.0, 96000.0, 480 } };

    auto play = [] (const Case& c, double start, double seconds)
    {
        engine::ClickGenerator click;
        click.prepare (c.rate);
        juce::AudioBuffer<float> block (1, c.block);
        OnsetCounter counter;
        counter.keepPositions = false;
        const auto total = (juce::int64) (seconds * c.rate) / c.block * c.block;
        for (juce::int64 done = 0; done < total; done += c.block)
        {
            block.clear();
            auto* out = block.getWritePointer (0);
            // The time is worked out from the sample count for every block; adding up block
            // lengths instead would let rounding errors grow over ten minutes and could move beats
            // across block boundaries.
            click.addClicks (&out, 1, 0, c.block, start + (double) done / c.rate, c.bpm, true, std::numeric_limits<double>::infinity());
            counter.add (out, c.block);
        }
        // The beats whose nearest sample lies in the stretch played.
        juce::int64 expected = 0;
        // Both limits lie half a sample early, because a beat belongs to the sample nearest to it.
        // One just under half a sample before start still lands on sample 0, and one that close to
        // the end lands on the sample after the last.
        const double first = start - 0.5 / c.rate, end = start + (total - 0.5) / c.rate;
        // Floor can begin one beat too early, which the check in the body drops: from 0 s at 120
        // bpm it begins at beat -1, then counts beats 0 to 1199 over 600 s, so 1200.
        for (auto beat = (juce::int64) std::floor (first * c.bpm / 60.0); beat * 60.0 / c.bpm < end; ++beat)
            if (beat * 60.0 / c.bpm >= first)
                ++expected;
        return std::make_pair (counter.count, expected);
    };

    for (auto& c : cases)
    {
        const auto [clicks, beats] = play (c, 0.0, 600.0);
        EXPECT_EQ (clicks, beats) << c.bpm << " BPM at " << c.rate << " Hz, blocks of " << c.block;
    }

    juce::Random random (16);
    int plays = 0, wrong = 0;
    for (int i = 0; i < 100; ++i, ++plays)
    {
        const auto [clicks, beats] = play ({ 120.0, 48000.0, 256 }, random.nextDouble() * 100.0, 60.0);
        wrong += clicks != beats ? 1 : 0;
    }
    EXPECT_EQ (wrong, 0) << "of " << plays << " one-minute plays";
}

// A loop wrapping inside a callback: the beat just before the loop end and the one at its start
// click on their samples in every pass.
TEST (LivePlayback, ClicksKeepTheirPlaceAcrossALoopWrapInsideABlock)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    edit->clickTrackEnabled = true;
    auto& transport = edit->getTransport();
    // 24010 samples are about 93.8 blocks of 256, so the loop wraps inside callbacks and not
    // between them.
    const int loopLength = 24000 + 10; // the beat at 1.5 s lies 10 samples before the loop end
    transport.setLoopRange ({ 1.0, 1.0 + loopLength / rate });
    transport.looping = true;
    transport.setPosition (1.0);
    transport.play();
    t.device().runSeconds (5 * loopLength / rate);

    OnsetCounter counter;
    // Only five passes are read, 120050 samples, so a sixth begun by the last block is left out.
    // The click at 24010 counts as an onset only if that sample is exactly 0, so the click begun
    // at 24000 must not sound past the wrap.
    counter.add (t.device().output.getReadPointer (0), 5 * loopLength);
    std::vector<juce::int64> expected;
    for (int pass = 0; pass < 5; ++pass)
        for (int beat : { 0, 24000 })
            expected.push_back ((juce::int64) pass * loopLength + beat);
    EXPECT_EQ (counter.onsets, expected);
}

struct RecordingCase
{
    int bitDepth;
    // In bars, each 2 s long in these tests: 2 with a punch-in at 1.0 s starts the transport at
    // -3.0 s.
    int countIn;
    int deviceIndex; // 0 "In 1" (mono), 4 "In 1 + In 2"
};

class LiveRecording : public ::testing::TestWithParam<RecordingCase> {};

// Follows one take from arming to file. The transport rolls from the start of the count-in, the
// input records from the punch-in, stop leaves data still to be written, and the clip and its file
// are checked once the input is no longer active.
TEST_P (LiveRecording, AnAudioTakeBecomesAClipFromThePunchIn)
{
    const auto c = GetParam();
    LiveTestEngine t;
    auto edit = t.makeEdit (2);
    edit->setCountInMode (c.countIn);
    auto* track = edit->getAudioTrack (0);
    track->setName ("Voice");
    const auto existing = writeDc (t.folder.getChildFile ("existing.wav"), 1, rate, 1.0, 0.1f);
    auto* later = track->insertWaveClip ("later", existing, { 4.0, 5.0, 0.0 });
    ASSERT_NE (later, nullptr);

    auto* device = t.devices().getWaveInDevice (c.deviceIndex);
    ASSERT_TRUE (device->setBitDepth (c.bitDepth));
    auto* in = edit->getEditInputDevices().getInputFor (*device);
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    struct Listener : engine::RecordingListener
    {
        std::atomic<juce::int64> samples { 0 };
        std::atomic<bool> finished { false };
        void recordingBlockWritten (const juce::File&, juce::int64 start, const juce::AudioBuffer<float>& b) override
        {
            // Blocks must follow each other without gap or overlap: each starts where the samples
            // counted so far end. The total is later compared with the length of the file.
            EXPECT_EQ (start, samples.load());
            samples += b.getNumSamples();
        }
        void recordingFinished (const juce::File&, juce::int64) override { finished = true; }
    };
    auto listener = std::make_shared<Listener>();
    t.devices().getRecordingThumbnailManager().setFactory ([listener] (const juce::File&) { return listener; });

    auto& transport = edit->getTransport();
    const double punchIn = 1.0;
    transport.setPosition (punchIn);
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    const double start = punchIn - c.countIn * 2.0;
    EXPECT_NEAR (transport.getPosition(), start, 1.0e-9) << "the count-in starts before the punch-in";
    EXPECT_TRUE (std::isnan (in->getPunchInTime (*edit->getAudioTrack (1))));

    // Ends 0.01 s, or 480 samples, before the punch-in. That is nearly two blocks, so rounding up
    // to a whole block still leaves the count-in running.
    t.device().runSeconds (c.countIn * 2.0 - 0.01, ramp);
    if (c.countIn > 0)
    {
        EXPECT_FALSE (in->isRecording (*track)) << "still counting in";
        EXPECT_GT (peak (t.device().output, 0, 1440), 0.1f) << "the click sounds during the count-in";
    }

    t.device().runSeconds (0.8, ramp);
    EXPECT_TRUE (in->isRecording (*track));
    EXPECT_EQ (in->getPunchInTime (*track), punchIn);
    const auto file = in->getRecordingFile (*track);
    EXPECT_EQ (file.getParentDirectory(), t.folder);
    EXPECT_EQ (t.devices().getRecordingThumbnailManager().getThumbnailFor (file), listener);
    const int clickEnd = sampleAt (punchIn + 0.1, start);
    EXPECT_EQ (peak (t.device().output, clickEnd, clickEnd + 4800), 0.0f) << "no click after the count-in";

    const auto stopAt = transport.getPosition();
    transport.stop (false, false);
    EXPECT_FALSE (transport.isRecording());
    EXPECT_TRUE (in->isRecordingActive (*track)) << "still holding unwritten data";

    // stop returns while samples are still waiting to be written, so the checks on the clip and
    // its file have to come after this wait.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! in->isRecordingActive (*track); }, 5000, &t.device()));
    EXPECT_TRUE (listener->finished.load());

    ASSERT_EQ (track->getClips().size(), 2);
    // The take is at index 1 although it starts earlier, at 1.0 s against 4.0: clips stand in the
    // order they were added.
    EXPECT_EQ (track->getClips()[0], later);
    EXPECT_EQ (later->getPosition().start, 4.0) << "other clips are never touched";
    auto* take = dynamic_cast<engine::WaveAudioClip*> (track->getClips()[1].get());
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->getPosition().start, punchIn);
    EXPECT_NEAR (take->getPosition().end, stopAt, 256 / rate);
    EXPECT_TRUE (edit->getAudioTrack (1)->getClips().isEmpty());

    auto reader = openWav (take->getSourceFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((int) reader->bitsPerSample, c.bitDepth);
    EXPECT_EQ ((int) reader->numChannels, device->getNumChannels());
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->lengthInSamples, listener->samples.load());
    juce::AudioBuffer<float> data ((int) reader->numChannels, 10);
    reader->read (&data, 0, 10, 0, true, true);
    // The first recorded sample is the input at the punch-in.
    const auto first = ramp (0, sampleAt (punchIn, start));
    EXPECT_NEAR (data.getSample (0, 0), first, c.bitDepth == 16 ? 1.0e-4 : 1.0e-6);
    // In all three cases the punch-in is a whole number of 4800-sample ramps from the start, so
    // the first sample is 0 and the tenth, 9/4800 = 0.001875, tells the ramp from silence. A shift
    // of one sample changes the value by about 0.00021, above even the 16-bit tolerance.
    EXPECT_NEAR (data.getSample (0, 9), ramp (0, sampleAt (punchIn, start) + 9), c.bitDepth == 16 ? 1.0e-4 : 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (BitDepthsAndCountIns, LiveRecording,
                          ::testing::Values (RecordingCase { 16, 0, 0 }, RecordingCase { 24, 1, 4 }, RecordingCase { 32, 2, 0 }));

TEST (LivePlayback, StoppingDuringTheCountInLeavesNoClip)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    edit->setCountInMode (1);
    auto* track = edit->getAudioTrack (0);
    auto* in = findInstance (*edit, "In 1");
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    // One bar of count-in before 2.0 s starts the transport at 0 s, so running for one second
    // stops half-way through it.
    edit->getTransport().setPosition (2.0);
    edit->getTransport().record (false, false);
    ASSERT_TRUE (edit->getTransport().isRecording());
    t.device().runSeconds (1.0, ramp);
    edit->getTransport().stop (false, false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! in->isRecordingActive (*track); }, 5000, &t.device()));
    EXPECT_TRUE (track->getClips().isEmpty());
    EXPECT_TRUE (t.folder.findChildFiles (juce::File::findFiles, false, "*.wav").isEmpty()) << "the unused file is deleted";
}

TEST (LivePlayback, AMidiTakeBecomesAClipWithItsNotes)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (2);
    auto* track = edit->getAudioTrack (1);
    track->setName ("Keys track");
    addHoldSynth (*edit, *track);

    auto keys = t.devices().findMidiInputDeviceForID ("midiin:Keys");
    keys->setMonitorMode (engine::InputDevice::MonitorMode::on);
    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    auto* context = transport.getCurrentPlaybackContext();
    context->addMidiInputDeviceInstance (*keys);
    auto* in = context->getInputFor (keys.get());
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    transport.setPosition (0.5);
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    EXPECT_TRUE (in->isRecording (*track)) << "no count-in: recording from the start";

    t.device().runSeconds (0.25);
    const auto noteOnTime = transport.getPosition();
    sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90));
    t.device().runSeconds (0.5);
    EXPECT_GT (peak (t.device().output, t.device().output.getNumSamples() - 256, t.device().output.getNumSamples()), 0.5f)
        << "the monitored note sounds";
    const auto noteOffTime = transport.getPosition();
    sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOff (3, 64));
    t.device().runSeconds (0.1);

    std::vector<juce::MidiMessage> live;
    in->getLiveMidiBuffer()->readAll (live);
    ASSERT_EQ (live.size(), 2u);
    EXPECT_NEAR (live[0].getTimeStamp(), noteOnTime, 256 / rate + 1.0e-3) << "edit seconds";
    in->getLiveMidiBuffer()->readAll (live);
    EXPECT_EQ (live.size(), 2u) << "each message is read once";

    const auto stopAt = transport.getPosition();
    transport.stop (false, false);
    // Unlike an audio take, this one is complete when stop returns, so the clip can be checked
    // without running the message loop first.
    EXPECT_FALSE (in->isRecordingActive (*track));

    ASSERT_EQ (track->getClips().size(), 1);
    auto* clip = dynamic_cast<engine::MidiClip*> (track->getClips()[0].get());
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getPosition().start, 0.5);
    EXPECT_NEAR (clip->getPosition().end, stopAt, 1.0e-9);
    EXPECT_EQ (clip->getMidiChannel(), 3);
    ASSERT_EQ (clip->getSequence().size(), 1);
    const auto& note = clip->getSequence().getNotes()[0];
    EXPECT_EQ (note.noteNumber, 64);
    EXPECT_EQ (note.velocity, 90);
    const auto& tempo = edit->getTempoSequence();
    // Notes are stored in beats from the clip's start, so the 0.5 s at which the clip begins comes
    // off first. A note 0.25 s into the take is half a beat in at 120 bpm.
    EXPECT_NEAR (note.startBeat, tempo.toBeats (noteOnTime - 0.5), tempo.toBeats (256 / rate + 1.0e-3));
    // The length depends on two stamps, each off by up to a block and 1 ms, hence twice the
    // tolerance.
    EXPECT_NEAR (note.lengthBeats, tempo.toBeats (noteOffTime - noteOnTime), tempo.toBeats (2 * 256 / rate + 2.0e-3));
}

TEST (LivePlayback, MidiOutputTracksSendTheirClipsOnTheClipChannel)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    track->setOutputToMidiDevice ("Synth Out");
    auto* clip = track->insertMIDIClip ("riff", { 0.0, 2.0 });
    clip->setMidiChannel (5);
    // Half a beat at 120 bpm is 0.25 s, so both the note-on and the note-off fall within the half
    // second played.
    clip->getSequence().addNote (62, 0.0, 0.5, 100, 0);

    auto& transport = edit->getTransport();
    transport.play();
    t.device().runSeconds (0.5);
    transport.stop (false, false);
    t.device().runBlock();

    ASSERT_TRUE (runMessageLoopUntil ([&] { std::lock_guard<std::mutex> l (t.midi->lock); return t.midi->sent.size() >= 2; }, 2000, &t.device()));
    {
        std::lock_guard<std::mutex> l (t.midi->lock);
        EXPECT_EQ (t.midi->sent[0].port, "Synth Out");
        EXPECT_TRUE (t.midi->sent[0].message.isNoteOn());
        EXPECT_EQ (t.midi->sent[0].message.getChannel(), 5);
        EXPECT_EQ (t.midi->sent[0].message.getNoteNumber(), 62);
        EXPECT_TRUE (t.midi->sent[1].message.isNoteOff());
        t.midi->sent.clear();
    }
    EXPECT_EQ (peak (t.device().output, 0, t.device().output.getNumSamples()), 0.0f) << "no audio from a MIDI output track";

    track->setMute (true);
    transport.setPosition (0.0);
    transport.play();
    t.device().runSeconds (0.3);
    runMessageLoopFor (50);
    std::lock_guard<std::mutex> l (t.midi->lock);
    EXPECT_TRUE (t.midi->sent.empty()) << "a muted track sends nothing";
}

// A note played during a callback is stamped after one played just before it: the take keeps
// the few milliseconds the note lasted, never a note that runs on until the take stops.
TEST (LivePlayback, MidiPlayedDuringACallbackIsStampedAfterWhatCameBefore)
{
    // Holds the callback until the test's MIDI thread has played into it.
    struct CallbackHook : engine::Plugin
    {
        explicit CallbackHook (const engine::PluginCreationInfo& i) : Plugin (i) {}
        juce::String getName() const override { return "Hook"; }
        juce::String getPluginType() override { return "testHook"; }
        void initialise (const engine::PluginInitialisationInfo&) override {}
        void deinitialise() override {}
        // Does nothing until armed. Then it announces that the callback is inside, spins until the
        // MIDI thread sets released, and disarms itself, so that one callback is held and the
        // later ones pass.
        void applyToBuffer (const engine::PluginRenderContext&) override
        {
            if (! armed.load())
                return;
            entered.store (true);
            // The limit on spins ends the callback even if released is never set, so a failing
            // test doesn't hang here.
            for (long spins = 0; ! released.load() && spins < 2000000000L; ++spins) {}
            armed.store (false);
        }
        std::atomic<bool> armed { false }, entered { false }, released { false };
    };

    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    auto* hook = new CallbackHook ({ *edit, "testHook", true });
    track->getPluginList().insertPlugin (engine::Plugin::Ptr (hook), 0);

    auto keys = t.devices().findMidiInputDeviceForID ("midiin:Keys");
    auto* in = edit->getEditInputDevices().getInputFor (*keys);
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    auto& transport = edit->getTransport();
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    t.device().runSeconds (0.1);

    // The note-on comes late in the gap between two callbacks, the note-off during the next one.
    std::this_thread::sleep_for (std::chrono::milliseconds (6));
    // Sent at least 6 ms after the last callback, longer than the 5.33 ms a block lasts. A stamp
    // taken from elapsed time alone could then lie past the start of the next block, and so after
    // a note-off played during it.
    sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    hook->armed.store (true);
    std::thread midiThread ([&]
    {
        while (! hook->entered.load())
            std::this_thread::yield();
        // Must come before released is set: that keeps the callback inside the hook while the
        // note-off is sent.
        sendFromPort (*t.midi, "20:0", juce::MidiMessage::noteOff (1, 60));
        hook->released.store (true);
    });
    t.device().runBlock();
    midiThread.join();
    t.device().runSeconds (0.5);
    transport.stop (false, false);

    ASSERT_EQ (track->getClips().size(), 1);
    auto* clip = dynamic_cast<engine::MidiClip*> (track->getClips()[0].get());
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->getSequence().size(), 1);
    const auto seconds = edit->getTempoSequence().toSeconds (clip->getSequence().getNotes()[0].lengthBeats);
    // If the note-off didn't end the note, it would run on to the stop, about 0.5 s later; 0.02 s
    // tells the two outcomes apart.
    EXPECT_LT (seconds, 0.02) << "the note-off was stamped before its note-on";
}

// With a device that reports its latencies, a take lines up with what the player heard: audio
// by the round trip, MIDI by the output latency.
TEST (LivePlayback, TakesAreCompensatedForTheDeviceLatency)
{
    const int inLatency = 100, outLatency = 2048;
    LiveTestEngine t (true, 4, inLatency, outLatency);
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    auto* in = findInstance (*edit, "In 1");
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    auto& transport = edit->getTransport();
    const double punchIn = 1.0;
    transport.setPosition (punchIn);
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());
    t.device().runSeconds (0.5, ramp);

    // Taken before the block runs, as the edit time of its first sample. The output latency of
    // 2048 samples is about 42.7 ms, so what is heard now may lie up to that much earlier.
    const auto blockStart = transport.getPosition();
    t.device().runBlock (ramp);
    const auto heard = t.devices().getLiveDriver().getLiveEditTime (transport);
    EXPECT_LT (heard, blockStart) << "MIDI played now belongs to what was heard, 2048 samples ago";
    EXPECT_GE (heard, blockStart - outLatency / rate);

    transport.stop (false, false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! in->isRecordingActive (*track); }, 5000, &t.device()));
    ASSERT_EQ (track->getClips().size(), 1);
    auto* take = dynamic_cast<engine::WaveAudioClip*> (track->getClips()[0].get());
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->getPosition().start, punchIn);
    auto reader = openWav (take->getSourceFile());
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> data (1, 4);
    reader->read (&data, 0, 4, 0, true, false);
    // The device started at the punch-in: the input at the punch-in arrived a round trip later.
    EXPECT_NEAR (data.getSample (0, 0), ramp (0, inLatency + outLatency), 1.0e-6);
    // 100 + 2048 = 2148, so the file's first sample is 2148/4800 = 0.4475, and the fourth, three
    // samples on, confirms that the ramp continues from there.
    EXPECT_NEAR (data.getSample (0, 3), ramp (0, inLatency + outLatency + 3), 1.0e-6);
}

// Whatever ends the playback of a MIDI-output track, the instrument gets the note-off of the
// note it was playing.
TEST (LivePlayback, AnExternalInstrumentGetsItsNoteOffWhateverEndsPlayback)
{
    struct Case
    {
        const char* name;
        std::function<void (std::unique_ptr<engine::Edit>&)> end;
    };
    const Case cases[] = {
        { "stop, then the edit is deleted", [] (auto& e) { e->getTransport().stop (false, false); e.reset(); } },
        { "the edit is deleted while playing", [] (auto& e) { e.reset(); } },
        { "the playback context is freed while playing", [] (auto& e) { e->getTransport().freePlaybackContext(); } },
    };

    for (auto& c : cases)
    {
        LiveTestEngine t;
        auto edit = t.makeEdit (1);
        auto* track = edit->getAudioTrack (0);
        track->setOutputToMidiDevice ("Synth Out");
        // Four beats last 2 s at 120 bpm, so the note is still sounding when playback is ended
        // after about 0.1 s.
        track->insertMIDIClip ("riff", { 0.0, 4.0 })->getSequence().addNote (62, 0.0, 4.0, 100, 0);

        edit->getTransport().play();
        t.device().runSeconds (0.1);
        // The note-on must have gone out first; until then there is no sounding note for the
        // ending to release.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return t.midi->wasSent (62, true); }, 2000)) << c.name;

        c.end (edit);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return t.midi->wasSent (62, false); }, 2000)) << c.name;
    }
}

// A device that stops calling back without reporting a stop (a stalled server, an unplugged
// interface) never holds up an edit; when it calls again it plays the new graph at once.
TEST (LivePlayback, EditsNeverWaitOnADeviceThatStoppedCallingBack)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto& list = edit->getAudioTrack (0)->getPluginList();
    auto* probe = new ProbePlugin ({ *edit, "testProbe", true });
    const engine::Plugin::Ptr keep (probe); // the retired graph lets go of its last reference
    list.insertPlugin (keep, 0);
    edit->getTransport().play();
    t.device().runBlock();
    ASSERT_EQ (probe->calls.load(), 1);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    // No callback runs between here and the runBlock below, so a removal that waited for one would
    // show up in the elapsed time.
    list.removePlugin (probe);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0) << "the removal waited for the device";
    EXPECT_EQ (probe->deinitialiseCount, 0) << "the old graph may still be playing it";

    // This callback takes up the graph without the probe, so calls stays at 1. The old graph is
    // then out of use, and the probe can be deinitialised while the message loop runs.
    t.device().runBlock();
    EXPECT_EQ (probe->calls.load(), 1);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return probe->deinitialiseCount == 1; }, 2000));
}
