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

    float peak (const juce::AudioBuffer<float>& b, int start, int end)
    {
        return b.getMagnitude (0, start, end - start);
    }

    int sampleAt (double seconds, double from) { return (int) std::lround ((seconds - from) * rate); }

    // Input 0 carries a ramp that identifies every sample since the device started.
    float ramp (int, juce::int64 n) { return (float) (n % 4800) / 4800.0f; }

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
    auto input = [] (int ch, juce::int64) { return ch == 1 ? 0.5f : 0.25f; };

    t.device().runBlock (input);
    EXPECT_EQ (peak (t.device().output, 0, 256), 0.0f) << "monitoring is off";
    EXPECT_NEAR (inputMeter.getAndClearAudioLevel (0).dB, juce::Decibels::gainToDecibels (0.5f), 0.01f) << "the input meter moves";

    t.devices().getWaveInDevice (1)->setMonitorMode (engine::InputDevice::MonitorMode::on);
    t.device().runBlock (input);
    EXPECT_NEAR (t.device().output.getSample (0, 300), 0.5f, 1.0e-3);
    EXPECT_NEAR (t.device().output.getSample (1, 300), 0.5f, 1.0e-3);

    edit->getAudioTrack (1)->setMute (true);
    t.device().runBlock (input);
    EXPECT_EQ (peak (t.device().output, 512, 768), 0.0f);
    t.devices().getWaveInDevice (1)->getLevelMeasurer().removeClient (inputMeter);
}

TEST (LivePlayback, PlayStopSeekAndLoopFollowTheDevice)
{
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto& transport = edit->getTransport();
    transport.play();
    t.device().runSeconds (0.5);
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

struct RecordingCase
{
    int bitDepth;
    int countIn;
    int deviceIndex; // 0 "In 1" (mono), 4 "In 1 + In 2"
};

class LiveRecording : public ::testing::TestWithParam<RecordingCase> {};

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

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! in->isRecordingActive (*track); }, 5000, &t.device()));
    EXPECT_TRUE (listener->finished.load());

    ASSERT_EQ (track->getClips().size(), 2);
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
    EXPECT_NEAR (note.startBeat, tempo.toBeats (noteOnTime - 0.5), tempo.toBeats (256 / rate + 1.0e-3));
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
