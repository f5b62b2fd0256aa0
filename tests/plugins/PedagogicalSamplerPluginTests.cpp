/*
 * Tests the sampler from settings and file loading through to rendered audio, peaks and
 * registration. Most playback tests follow one path: start() puts a buffer straight into the
 * processor, hands over the parameters and builds a BlockDriver; noteOn() and noteOff() queue MIDI
 * for the next block; render() runs that block and appends it to the output that the assertions
 * read. Sample indices count from zero again after each start(), because the driver is new. Most
 * buffers are ramps or constants, so an output value reveals which position was read or which gain
 * was applied.
 */
#include "InstrumentTestPeers.h"
#include "InstrumentTestSupport.h"

#include <plugins/PedagogicalSamplerPlugin.h>
#include <plugins/PedagogicalSamplerRegistration.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <thread>

using pedagogical::PedagogicalSamplerPlugin;
using Params = PedagogicalSamplerPlugin::Parameters;

namespace
{

// The output rate of the drivers in these tests. A sample installed at this same rate and played
// at its root note advances exactly one position per output sample.
constexpr double rate = 44100.0;

// In C++20 a u8 literal is made of char8_t, which fromUTF8 does not take directly, hence the cast.
// The accented French messages need decoding as UTF-8 to compare equal.
juce::String utf8 (const char8_t* text) { return juce::String::fromUTF8 (reinterpret_cast<const char*> (text)); }

// A sample whose value at index i is f(channel, i).
juce::AudioBuffer<float> makeSample (int channels, int length, std::function<float (int, int)> f)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, f (ch, i));
    return b;
}

// A ramp that is exact in single precision: value i / 1024.
juce::AudioBuffer<float> ramp (int length) { return makeSample (1, length, [] (int, int i) { return (float) i / 1024.0f; }); }

// Writes WAV bytes whatever the file name says, which lets a test pair another extension with WAV
// content. A failed ASSERT leaves only this helper: the calling test is marked as failed but runs
// on.
void writeWav (const juce::File& file, int channels, double sampleRate, int frames)
{
    // createOutputStream opens an existing file for appending, so old content has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    ASSERT_NE (out, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer now owns the stream and will delete it, so the unique_ptr must let go. This waits
    // until the writer is known to exist, because a failed createWriterFor leaves the stream with
    // the caller.
    out.release();

    const auto data = makeSample (channels, frames, [&] (int ch, int i)
                                  { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (ch + 1) * i / sampleRate); });
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (data, 0, frames));
}

void writeAiff (const juce::File& file, int frames)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    juce::AiffAudioFormat aiff;
    std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    out.release();
    const auto data = makeSample (2, frames, [] (int ch, int i) { return ch == 0 ? 0.25f : (i % 2 == 0 ? 0.5f : -0.5f); });
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (data, 0, frames));
}

// Member order matters: the plugin needs the holder's edit, and the peer and driver refer to the
// plugin. Destruction runs in reverse, so the driver goes first and the engine last.
struct SamplerFixture : public ::testing::Test
{
    instrumenttests::EditHolder holder;
    juce::ReferenceCountedObjectPtr<PedagogicalSamplerPlugin> plugin { new PedagogicalSamplerPlugin (holder.creationInfo (PedagogicalSamplerPlugin::xmlTypeName)) };
    pedagogical::SamplerTestPeer proc { *plugin };
    std::unique_ptr<instrumenttests::BlockDriver> driver;

    // Installs a sample, hands over the settings and prepares the plugin as the rebuild would.
    void start (juce::AudioBuffer<float> sample, double sampleRate, Params p = {}, int outputChannels = 2)
    {
        proc.replaceSample (std::move (sample), sampleRate);
        plugin->setParameters (p);
        // The driver's constructor initialises the plugin, so the sample and settings are handed
        // over before it. Replacing the driver also drops the earlier output and any MIDI still
        // queued, which lets one test call start() several times.
        driver = std::make_unique<instrumenttests::BlockDriver> (*plugin, rate, outputChannels);
    }

    void noteOn (int note, int offset = 0, int velocity = 127) { driver->addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), offset); }
    void noteOff (int note, int offset = 0) { driver->addMidi (juce::MidiMessage::noteOff (1, note), offset); }
    // Each block starts at edit time zero with the transport stopped, so notes come from the
    // queued MIDI alone.
    void render (int n) { driver->render (0.0, n, false); }
    const std::vector<float>& left() const { return driver->channel (0); }
};

//==============================================================================
TEST (SamplerParameters, SanitisingRepairsEveryField)
{
    struct Case { Params in; Params expected; };
    const double nan = std::nan ("");
    // Ratios in the wrong order are swapped. A window narrower than 0.01 grows at its end where
    // there is room, so 0.5 to 0.5 becomes 0.5 to 0.51; otherwise its start moves back, as 0.995 +
    // 0.01 would pass 1 and the start becomes 0.996 - 0.01 = 0.986. NaN ratios give the full
    // range. Transpose stays within 48 semitones either way, root within 0 to 127, attack within 1
    // s and release within 2 s; an unknown mode becomes 0.
    const Case cases[] = {
        { { 0.8, 0.2 },          { 0.2, 0.8 } },
        { { 0.995, 0.996 },      { 0.986, 0.996 } },
        { { 1.0, 1.0 },          { 0.99, 1.0 } },
        { { 0.5, 0.5 },          { 0.5, 0.51 } },
        { { nan, nan },          { 0.0, 1.0 } },
        { { -2.0, 7.0 },         { 0.0, 1.0 } },
        { { 0.0, 1.0, 60, -5, 5, nan, -1.0 },  { 0.0, 1.0, 48, 0, 0, 0.0, 0.0 } },
        { { 0.0, 1.0, -99, 300, -1, 3.0, 5.0, true }, { 0.0, 1.0, -48, 127, 0, 1.0, 2.0, true } },
        { { 0.0, 1.0, 0, 60, 2, 0.5, 1.5 },   { 0.0, 1.0, 0, 60, 2, 0.5, 1.5 } },
    };

    for (const auto& c : cases)
    {
        const auto s = PedagogicalSamplerPlugin::sanitiseParameters (c.in);
        // The ratios may come from an addition or subtraction and so get a tolerance; the other
        // fields are compared exactly.
        EXPECT_NEAR (s.startRatio, c.expected.startRatio, 1e-12) << c.in.startRatio;
        EXPECT_NEAR (s.endRatio, c.expected.endRatio, 1e-12) << c.in.endRatio;
        EXPECT_EQ (s.transposeSemitones, c.expected.transposeSemitones);
        EXPECT_EQ (s.rootNote, c.expected.rootNote);
        EXPECT_EQ (s.mode, c.expected.mode);
        EXPECT_EQ (s.attackSeconds, c.expected.attackSeconds);
        EXPECT_EQ (s.releaseSeconds, c.expected.releaseSeconds);
        EXPECT_EQ (s.reverse, c.expected.reverse);
    }
}

TEST (SamplerParameters, WindowCoversAtLeastOneSample)
{
    struct Case { int length; double start, end; int first, last; };
    // The end index is exclusive. A start between two samples rounds down: 0.999 x 100 = 99.9
    // gives 99. With both ratios at 1.0 over 10 samples the start would be 10, past the last
    // sample, so it is held at 9 and the window is 9 to 10.
    for (auto c : { Case { 100, 0.0, 1.0, 0, 100 }, Case { 100, 0.25, 0.75, 25, 75 }, Case { 100, 0.999, 1.0, 99, 100 },
                    Case { 10, 0.5, 0.5, 5, 6 }, Case { 10, 1.0, 1.0, 9, 10 }, Case { 1, 0.0, 0.01, 0, 1 } })
    {
        const auto w = pedagogical::sampler::getWindow (c.length, c.start, c.end);
        EXPECT_EQ (w.start, c.first) << c.length << " " << c.start;
        EXPECT_EQ (w.end, c.last) << c.length << " " << c.end;
    }
}

//==============================================================================
struct LoadSampleFixture : public SamplerFixture
{
    // Supplies only a unique path, at which SetUp creates a directory. It must be declared before
    // folder, which is initialised from it.
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (LoadSampleFixture, RefusalsKeepThePreviousSampleAndSayWhy)
{
    const auto good = folder.getChildFile ("good.wav");
    writeWav (good, 1, 44100.0, 4410);

    // Each file is meant to fail for one reason. sine.flac holds proper WAV bytes, so only its
    // extension can be at fault, while noise.wav has an accepted extension and unreadable content.
    // The other two WAV files decode but have too many channels or no frames.
    writeWav (folder.getChildFile ("sine.flac"), 1, 44100.0, 100);
    writeWav (folder.getChildFile ("six.wav"), 6, 44100.0, 100);
    writeWav (folder.getChildFile ("empty.wav"), 1, 44100.0, 0);
    folder.getChildFile ("noise.wav").replaceWithText ("not a RIFF file at all");
    folder.getChildFile ("notes.txt").replaceWithText ("text");

    struct Case { const char* name; const char8_t* error; };
    const Case cases[] = {
        { "missing.wav", u8"Fichier audio introuvable." },
        { "sine.flac",   u8"Format non pris en charge (WAV ou AIFF requis)." },
        { "notes.txt",   u8"Format non pris en charge (WAV ou AIFF requis)." },
        { "noise.wav",   u8"Le fichier WAV/AIFF ne peut pas être décodé." },
        { "six.wav",     u8"L’échantillon doit être mono ou stéréo." },
        { "empty.wav",   u8"La durée ou la fréquence de l’échantillon est invalide." },
    };

    // Starts non-empty to show that a successful load clears the text left by an earlier failure.
    juce::String error = "stale";
    ASSERT_TRUE (plugin->loadSample (good, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (proc.sampleLength(), 4410);

    // None of the refused files has 4410 frames, so an unchanged length shows that the good sample
    // stayed in place.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (plugin->loadSample (folder.getChildFile (c.name), error)) << c.name;
        EXPECT_EQ (error, utf8 (c.error)) << c.name;
        EXPECT_EQ (proc.sampleLength(), 4410) << c.name;
        EXPECT_EQ (proc.sampleChannels(), 1) << c.name;
    }
}

TEST_F (LoadSampleFixture, AcceptsEveryWavAndAiffSpellingByContent)
{
    // ".wave" and ".aifc" are refused by an extension-based format choice: the bytes decide.
    writeWav (folder.getChildFile ("mono.wave"), 1, 48000.0, 480);
    writeAiff (folder.getChildFile ("stereo.aifc"), 960);
    writeAiff (folder.getChildFile ("stereo.AIFF"), 960);
    writeWav (folder.getChildFile ("upper.WAV"), 2, 22050.0, 2205);

    struct Case { const char* name; int channels; int length; double sampleRate; };
    for (auto c : { Case { "mono.wave", 1, 480, 48000.0 }, Case { "stereo.aifc", 2, 960, 48000.0 },
                    Case { "stereo.AIFF", 2, 960, 48000.0 }, Case { "upper.WAV", 2, 2205, 22050.0 } })
    {
        juce::String error;
        ASSERT_TRUE (plugin->loadSample (folder.getChildFile (c.name), error)) << c.name << ": " << error;
        EXPECT_EQ (proc.sampleChannels(), c.channels) << c.name;
        EXPECT_EQ (proc.sampleLength(), c.length) << c.name;
        EXPECT_EQ (proc.sampleRate(), c.sampleRate) << c.name;
        // The tail is the sample's duration at its own rate plus 2 s, which equals the longest
        // release that sanitising keeps. For mono.wave that is 480 / 48000 + 2 = 2.01 s.
        EXPECT_DOUBLE_EQ (plugin->getTailLength(), c.length / c.sampleRate + 2.0) << c.name;
    }

    // The samples themselves arrive: the AIFF's right channel alternates at half scale.
    ASSERT_TRUE ([&] { juce::String e; return plugin->loadSample (folder.getChildFile ("stereo.aifc"), e); }());
    // The tolerance leaves room for 16-bit storage, whose step is 1 / 32768, about 0.00003.
    EXPECT_NEAR (proc.sample().getSample (0, 10), 0.25f, 1e-4f);
    EXPECT_NEAR (proc.sample().getSample (1, 11), -0.5f, 1e-4f);
}

TEST_F (LoadSampleFixture, OnlyBeforeInitialisationAndOnTheMessageThread)
{
    const auto good = folder.getChildFile ("good.wav");
    writeWav (good, 2, 44100.0, 100);

    juce::String error;
    std::thread other ([&] { plugin->loadSample (good, error); });
    // Joining before error is read keeps the two threads from touching the string at once and
    // makes the other thread's write visible here.
    other.join();
    EXPECT_EQ (error, utf8 (u8"L’échantillon doit être chargé depuis le fil de l’interface."));
    EXPECT_EQ (proc.sampleLength(), 0);

    plugin->baseClassInitialise ({ rate, 512, 0.0 });
    EXPECT_FALSE (plugin->loadSample (good, error));
    EXPECT_EQ (error, utf8 (u8"L’échantillon doit être chargé avant l’initialisation audio."));

    // The refusal depends on the current state, not on whether the plugin was ever initialised:
    // once it is deinitialised, the same file loads.
    plugin->baseClassDeinitialise();
    EXPECT_TRUE (plugin->loadSample (good, error)) << error;
}

//==============================================================================
TEST_F (SamplerFixture, IncrementFollowsRatesRootAndTranspose)
{
    // The increment is the sample's rate over the output rate, times 2 to the power (note - root +
    // transpose) / 12. In the third case 53 - 60 + 7 = 0, so the transpose cancels the distance
    // from the root and the increment is 1.
    EXPECT_DOUBLE_EQ (pedagogical::sampler::getIncrement (48000.0, 44100.0, 0, 72, 60), 2.0 * 48000.0 / 44100.0);
    EXPECT_DOUBLE_EQ (pedagogical::sampler::getIncrement (44100.0, 44100.0, -12, 60, 60), 0.5);
    EXPECT_DOUBLE_EQ (pedagogical::sampler::getIncrement (44100.0, 44100.0, 7, 53, 60), 1.0);

    // A 48 kHz ramp played an octave above its root at 44.1 kHz reads 2 x 48000 / 44100 positions per sample.
    start (ramp (48000), 48000.0);
    noteOn (72);
    render (200);

    // Multiplying a ramp value by 1024 turns it back into the position read, fractions included,
    // because interpolation between ramp points is linear. At k = 50 that is 50 x 2.17687 =
    // 108.84.
    const double increment = 2.0 * 48000.0 / 44100.0;
    for (int k : { 1, 50, 199 })
        EXPECT_NEAR (left()[(size_t) k] * 1024.0, k * increment, 2e-3) << k;
}

TEST_F (SamplerFixture, ThirtyThirdNoteTakesOverTheOldestVoice)
{
    start (ramp (44100), 44100.0, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop });
    // Starting the notes one sample apart gives each voice a distinct age, so the oldest is well
    // defined, and loop mode keeps all of them sounding while held.
    for (int n = 0; n < 32; ++n)
        noteOn (40 + n, n);
    render (64);
    ASSERT_EQ (proc.getNumActiveVoices(), 32);

    noteOn (100);
    render (64);
    EXPECT_EQ (proc.getNumActiveVoices(), 32);

    // Checks active as well as the note, so that a number left behind in an idle voice would not
    // count.
    auto sounding = [&] (int note)
    {
        return std::any_of (proc.voices().begin(), proc.voices().end(), [&] (auto& v) { return v.active && v.note == note; });
    };
    EXPECT_FALSE (sounding (40));
    EXPECT_TRUE (sounding (41));
    EXPECT_TRUE (sounding (100));

    // The next steal takes the second oldest.
    noteOn (101);
    render (64);
    EXPECT_FALSE (sounding (41));
    EXPECT_TRUE (sounding (42));
}

TEST_F (SamplerFixture, ModesDecideWhatANoteOffDoes)
{
    struct Case { int mode; int notesOffAt; int expectedSoundingSamples; };
    // A 100-sample window at the output rate; the note-off comes at sample 30.
    for (auto c : { Case { PedagogicalSamplerPlugin::oneShot, 30, 100 },  // plays to the window end
                    Case { PedagogicalSamplerPlugin::gate, 30, 30 },      // stops at the note-off
                    Case { PedagogicalSamplerPlugin::loop, 30, 30 },      // likewise, release 0
                    Case { PedagogicalSamplerPlugin::gate, 300, 100 } })  // the window ends first
    {
        // With a constant non-zero sample and an increment of 1, the count of non-zero outputs is
        // the time the voice sounded. A note-off at 30 already silences sample 30, leaving samples
        // 0 to 29, which makes 30.
        start (makeSample (1, 100, [] (int, int) { return 0.5f; }), rate, { 0.0, 1.0, 0, 60, c.mode });
        noteOn (60);
        noteOff (60, c.notesOffAt);
        render (400);

        const auto& out = left();
        const auto sounding = (int) std::count_if (out.begin(), out.end(), [] (float x) { return x != 0.0f; });
        EXPECT_EQ (sounding, c.expectedSoundingSamples) << "mode " << c.mode;
        EXPECT_EQ (out[0], 0.5f);
        EXPECT_EQ (proc.getNumActiveVoices(), 0) << "mode " << c.mode;
    }

    // A loop goes on while held.
    start (makeSample (1, 100, [] (int, int) { return 0.5f; }), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop });
    noteOn (60);
    // Ten times the window length, so the last sample can only be non-zero if the voice kept
    // wrapping.
    render (1000);
    EXPECT_EQ (left().back(), 0.5f);
}

TEST_F (SamplerFixture, LoopsWrapInsideTheWindowBothWays)
{
    // Window 25..75 of a 100-sample ramp.
    start (ramp (100), rate, { 0.25, 0.75, 0, 60, PedagogicalSamplerPlugin::loop });
    noteOn (60);
    render (150);
    // Exact comparison works because the positions are whole numbers and both the ramp and the
    // factor 1024 are exact in a float. At k = 49 the voice reads 74, and at k = 50 it is back at
    // 25, as the end index 75 is never read.
    for (int k = 0; k < 150; ++k)
        ASSERT_EQ (left()[(size_t) k] * 1024.0f, (float) (25 + k % 50)) << k;

    // Reversed, the voice begins on the last sample inside the window, 74, reaches 25 at k = 49
    // and returns to 74 at k = 50.
    start (ramp (100), rate, { 0.25, 0.75, 0, 60, PedagogicalSamplerPlugin::loop, 0.0, 0.0, true });
    noteOn (60);
    render (150);
    for (int k = 0; k < 150; ++k)
        ASSERT_EQ (left()[(size_t) k] * 1024.0f, (float) (74 - k % 50)) << k;

    // Reversed one-shot: from the last sample of the window down to its first, then silence.
    start (ramp (100), rate, { 0.25, 0.75, 0, 60, PedagogicalSamplerPlugin::oneShot, 0.0, 0.0, true });
    noteOn (60);
    render (60);
    EXPECT_EQ (left()[0] * 1024.0f, 74.0f);
    EXPECT_EQ (left()[49] * 1024.0f, 25.0f);
    EXPECT_EQ (left()[50], 0.0f);

    // A fractional increment that crosses the window end wraps by the overshoot.
    start (ramp (100), rate, { 0.0, 0.1, 12, 60, PedagogicalSamplerPlugin::loop }); // window 0..10
    noteOn (61);
    render (12);
    // Note 61 is one semitone above the root and the transpose adds 12, so the increment is
    // 2^(13/12), about 2.1189. The first wrap comes at k = 5: 10.594 becomes 0.594, not 0, which
    // keeps the loop's pitch steady.
    const double increment = std::pow (2.0, 13.0 / 12.0);
    for (int k = 0; k < 12; ++k)
    {
        double position = std::fmod (k * increment, 10.0);
        const double i = std::floor (position);
        // Past the last index of the window, interpolation heads for the window's first sample
        // rather than the one after its end. At k = 9 the position is 9.070, so the expected value
        // is 9 - 9 x 0.070, about 8.37, where reading on to sample 10 would give 9.07.
        const double next = i + 1 >= 10 ? 0.0 : i + 1;
        const double expected = i + (next - i) * (position - i);
        ASSERT_NEAR (left()[(size_t) k] * 1024.0, expected, 1e-3) << k;
    }
}

TEST_F (SamplerFixture, AttackAndReleaseAreLinear)
{
    // Attack 0.1 s at 44.1 kHz: full level after 4410 samples; a note-off at 2205 releases from 0.5.
    const auto dc = [] { return makeSample (1, 44100, [] (int, int) { return 1.0f; }); };

    start (dc(), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::gate, 0.1, 0.0 });
    noteOn (60);
    render (5000);
    EXPECT_NEAR (left()[2205], 0.5f, 1e-6f);
    EXPECT_NEAR (left()[4410], 1.0f, 1e-6f);
    EXPECT_EQ (left()[4999], 1.0f);

    start (dc(), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::gate, 0.1, 0.01 });
    noteOn (60);
    noteOff (60, 2205);
    render (3000);
    EXPECT_NEAR (left()[2205], 0.5f, 1e-6f);
    // The release runs down from the level the attack had reached, not from full level: 0.5 x (1 -
    // 220 / 441) = 0.2506. Since 441 is odd there is no exact midpoint, hence the wider tolerance.
    EXPECT_NEAR (left()[2205 + 220], 0.25f, 1e-3f);         // halfway through the 441-sample release
    EXPECT_EQ (left()[2205 + 441], 0.0f);
    EXPECT_EQ (proc.getNumActiveVoices(), 0);

    // Velocity scales the output.
    start (dc(), rate);
    // Gain is linear in velocity, so 64 gives 64 / 127, about 0.504. The very first sample has
    // that level already because the default settings have no attack.
    noteOn (60, 0, 64);
    render (4);
    EXPECT_NEAR (left()[0], 64.0f / 127.0f, 1e-6f);
}

TEST_F (SamplerFixture, ChangingModeOrDirectionStopsSoundingNotes)
{
    start (ramp (44100), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop });
    noteOn (60);
    render (64);
    ASSERT_EQ (proc.getNumActiveVoices(), 1);

    plugin->setParameters ({ 0.0, 1.0, 5, 60, PedagogicalSamplerPlugin::loop }); // same mode and direction
    render (64);
    EXPECT_EQ (proc.getNumActiveVoices(), 1);

    // Transpose also returns from 5 to 0 here, but the step before shows that a transpose change
    // leaves the note sounding, so the stop comes from the change of direction.
    plugin->setParameters ({ 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop, 0.0, 0.0, true });
    render (64);
    EXPECT_EQ (proc.getNumActiveVoices(), 0);
}

TEST_F (SamplerFixture, PlaybackPositionFollowsTheNewestVoice)
{
    // With no voice sounding the position is -1, because 0 is a real position: the start of the
    // sample.
    EXPECT_EQ (plugin->getPlaybackPosition(), -1.0);

    start (ramp (1000), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop });
    noteOn (60);
    render (100);
    EXPECT_DOUBLE_EQ (plugin->getPlaybackPosition(), 0.1);

    noteOn (72); // twice as fast, started 100 samples later
    render (100);
    EXPECT_DOUBLE_EQ (plugin->getPlaybackPosition(), 0.2);

    driver->flagAllNotesOff();
    // Long enough for the whole fade, which takes about 0.005 x 44100 = 220.5 samples.
    render (300); // the voices fade out first
    EXPECT_EQ (plugin->getPlaybackPosition(), -1.0);
    EXPECT_EQ (proc.getNumActiveVoices(), 0);

    noteOn (60);
    // This message ends the voice faster than the flag does: only five samples follow it in the
    // block, far fewer than the fade needs, and the position is already -1.
    driver->addMidi (juce::MidiMessage::allSoundOff (1), 5);
    render (10);
    EXPECT_EQ (plugin->getPlaybackPosition(), -1.0);
}

// Playback stops, jumps or loops: sounding voices fade out within 5 ms instead of stopping dead.
TEST_F (SamplerFixture, AllNotesOffFadesEveryVoiceOutQuickly)
{
    start (makeSample (1, 1000, [] (int, int) { return 0.5f; }), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop });
    noteOn (60);
    render (100);
    driver->flagAllNotesOff();
    render (400);

    const auto& out = left();
    // 220.5 rounds up to 221, so the midpoint check looks 110 samples in, where a linear fade from
    // 0.5 gives 0.5 x (1 - 110 / 221), about 0.251.
    const int fade = (int) std::lround (0.005 * rate);
    EXPECT_NEAR (out[100], 0.5f, 0.01f) << "not cut at once";
    EXPECT_NEAR (out[100 + fade / 2], 0.25f, 0.01f) << "a linear fade";
    // The level may stay equal between neighbours but never rise, so a retrigger or a jump during
    // the fade would fail here.
    for (int i = 101; i <= 100 + fade; ++i)
        ASSERT_LE (out[(size_t) i], out[(size_t) i - 1]) << i;
    EXPECT_EQ (out[100 + fade + 1], 0.0f) << "silent after the fade";
    EXPECT_EQ (proc.getNumActiveVoices(), 0);
}

TEST_F (SamplerFixture, StereoSampleFeedsBothSidesAndMonoOutputFolds)
{
    start (makeSample (2, 100, [] (int ch, int) { return ch == 0 ? 0.2f : 0.6f; }), rate);
    noteOn (60);
    render (4);
    EXPECT_FLOAT_EQ (driver->channel (0)[1], 0.2f);
    EXPECT_FLOAT_EQ (driver->channel (1)[1], 0.6f);

    start (makeSample (2, 100, [] (int ch, int) { return ch == 0 ? 0.2f : 0.6f; }), rate, {}, 1);
    noteOn (60);
    render (4);
    // A single output channel gets the average of both sides, (0.2 + 0.6) / 2 = 0.4, rather than
    // their sum, 0.8.
    EXPECT_FLOAT_EQ (driver->channel (0)[1], 0.4f);
    EXPECT_FLOAT_EQ (plugin->getPeakLevelDb (0), plugin->getPeakLevelDb (1));
}

TEST_F (SamplerFixture, PeakHoldsFiftyMillisecondsThenFalls)
{
    juce::uint32 now = 100000;
    // Time moves only when the test changes now, which makes the meter's hold and fall repeatable.
    proc.setMillisecondClock ([&] { return now; });

    const float minusSix = std::pow (10.0f, -6.0f / 20.0f);
    start (makeSample (1, 10, [&] (int, int) { return minusSix; }), rate);
    noteOn (60);
    render (64);

    EXPECT_NEAR (plugin->getPeakLevelDb (0), -6.0f, 1e-4f);
    for (int tick = 1; tick <= 80; ++tick)
    {
        now += 33;
        const double elapsed = 33.0 * tick;
        // The level holds for 50 ms, then falls by 0.048 dB per ms down to a floor of -100. Tick
        // 1, at 33 ms, still shows -6; tick 2, at 66 ms, shows -6 - 16 x 0.048 = -6.768. The floor
        // is reached after about 2008 ms, so the 80 ticks, 2640 ms in all, also cover the stretch
        // where the level must stop falling.
        const double expected = std::max (-100.0, -6.0 - std::max (elapsed - 50.0, 0.0) * 0.048);
        ASSERT_NEAR (plugin->getPeakLevelDb (0), expected, 1e-3) << elapsed << " ms";
    }

    // Only channels 0 and 1 have a meter; an index outside them gives the floor value.
    EXPECT_EQ (plugin->getPeakLevelDb (2), -100.0f);
    EXPECT_EQ (plugin->getPeakLevelDb (-1), -100.0f);
}

TEST_F (SamplerFixture, PeaksAccumulateUntilRead)
{
    // The loud part lies wholly in the first block, and the second holds only 0.1. A peak
    // overwritten by each block would read -20 dB instead of about -6.02.
    start (makeSample (1, 40000, [] (int, int i) { return i < 100 ? 0.5f : 0.1f; }), rate);
    noteOn (60);
    render (512);
    render (512);
    EXPECT_NEAR (plugin->getPeakLevelDb (1), 20.0f * std::log10 (0.5f), 1e-4f); // the loudest of both blocks
    // Reading the level takes the pending peak and leaves zero, so the next reading covers only
    // what is rendered after this one.
    EXPECT_FLOAT_EQ (proc.pendingPeak (1), 0.0f);
}

TEST_F (SamplerFixture, SilentWithoutASample)
{
    // Builds the driver directly, because start() would install a sample.
    driver = std::make_unique<instrumenttests::BlockDriver> (*plugin, rate);
    noteOn (60);
    render (64);
    EXPECT_EQ (proc.getNumActiveVoices(), 0);
    EXPECT_EQ (plugin->getTailLength(), 2.0);
}

TEST_F (SamplerFixture, BufferWithoutChannelsStillAdvancesTheVoices)
{
    // The last argument gives the driver a buffer with samples but no channels. Nothing is
    // recorded then, so left() must not be used, and the playback position, 100 / 1000, is what
    // shows that the voice moved.
    start (ramp (1000), rate, { 0.0, 1.0, 0, 60, PedagogicalSamplerPlugin::loop }, 0);
    noteOn (60);
    render (100);
    EXPECT_DOUBLE_EQ (plugin->getPlaybackPosition(), 0.1);
}

//==============================================================================
TEST (SamplerRegistration, RegistersOnceUnderItsTypeId)
{
    instrumenttests::EditHolder holder;
    // Compared as a difference, so the test does not depend on how many types the engine has from
    // the start.
    const int typesBefore = holder.engine.getPluginManager().getNumTypes();
    pedagogical::registerPedagogicalSamplerPlugin (holder.engine);
    pedagogical::registerPedagogicalSamplerPlugin (holder.engine);
    EXPECT_EQ (holder.engine.getPluginManager().getNumTypes(), typesBefore + 1);

    auto plugin = holder.edit->getPluginCache().createNewPlugin ("zendrelPedagogicalSampler");
    // The cast shows that the type id creates this very class. The result is a borrowed pointer,
    // valid while plugin holds its reference.
    auto* sampler = dynamic_cast<PedagogicalSamplerPlugin*> (plugin.get());
    ASSERT_NE (sampler, nullptr);
    EXPECT_EQ (sampler->getName(), "Zendrel Pedagogical Sampler");
    EXPECT_EQ (sampler->getShortName (10), "Sampler");
    EXPECT_EQ (sampler->getPluginType(), "zendrelPedagogicalSampler");
    EXPECT_EQ (sampler->getNumOutputChannelsGivenInputs (1), 2);
    EXPECT_TRUE (sampler->isSynth() && sampler->takesMidiInput() && ! sampler->takesAudioInput());
    EXPECT_FALSE (sampler->noTail());
    EXPECT_EQ (sampler->getPlaybackPosition(), -1.0);
    EXPECT_EQ (sampler->getPeakLevelDb (0), -100.0f);

    juce::StringArray ins, outs;
    sampler->getChannelNames (&ins, &outs);
    EXPECT_TRUE (ins.isEmpty());
    EXPECT_EQ (outs, juce::StringArray ({ "Left", "Right" }));
}

} // namespace
