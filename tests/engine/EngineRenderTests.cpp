/*
 * Renders a small edit to disk and judges the result from the written file. JUCE readers supply
 * the samples and header values, and the command line tool soxi, which has to be installed, gives
 * a second opinion on the header. The fixture puts a one-second sine clip on the only track; the
 * tests take export parameters from it, alter some where needed and pass them to
 * Renderer::renderToFile. Failing renders and the live graph's way through a render are covered
 * too.
 */
#include "EngineTestSupport.h"
#include <engine/Renderer.h>

using namespace engine;
using namespace enginetest;

namespace
{
// Returns the trimmed standard output, or an empty string when the program cannot be started, so a
// missing tool appears in the tests as a failed comparison.
juce::String runCommand (const juce::String& command)
{
    juce::ChildProcess p;
    if (! p.start (command, juce::ChildProcess::wantStdOut)) // soxi warns on stderr about JUCE float headers
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (10000);
    return out.trim();
}

juce::String soxi (const char* option, const juce::File& f)
{
    return runCommand ("soxi " + juce::String (option) + " " + f.getFullPathName());
}

struct Rendering : public ::testing::Test
{
    TestEngine te;
    std::unique_ptr<Edit> edit = te.makeEdit (1);

    void SetUp() override
    {
        auto sine = writeWav (te.folder.getChildFile ("sine.wav"), 1, 44100.0, 44100,
                              [] (int, int i) { return 0.25f * (float) std::sin (i * 0.05); });
        ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("s", sine, { 0.0, 1.0, 0.0 }), nullptr);
    }

    // EXPECT is used here since gtest's ASSERT macros need a function returning void. A format
    // that is not accepted as asked fails the test, but the parameters are still returned.
    RenderParameters params (const juce::String& name, int format, int bits, double rate)
    {
        auto options = RenderOptions::forGeneralExporter (*edit);
        EXPECT_EQ (options->setFormat (format), format);
        options->setSampleRate (rate);
        options->setBitDepth (bits);
        options->setDither (bits == 16);
        options->setFilename (te.folder.getChildFile (name));
        options->setQualityIndex (20);
        return options->getRenderParameters (*edit);
    }
};

TEST_F (Rendering, WavFormatsReadBackWithTheirChannelsRateAndDepth)
{
    struct Case { int bits; double rate; const char* encoding; };
    for (auto c : { Case { 16, 44100.0, "Signed Integer PCM" }, Case { 24, 48000.0, "Signed Integer PCM" },
                    Case { 32, 48000.0, "Floating Point PCM" } })
    {
        juce::String error;
        auto p = params ("mix" + juce::String (c.bits) + ".wav", RenderOptions::wav, c.bits, c.rate);
        auto file = Renderer::renderToFile ("Export du mixage", p, error);
        ASSERT_TRUE (file.existsAsFile()) << error;
        EXPECT_TRUE (error.isEmpty());

        std::unique_ptr<juce::AudioFormatReader> r (te.engine.getAudioFormatManager().createReaderFor (file));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ ((int) r->numChannels, 2);
        EXPECT_EQ (r->sampleRate, c.rate);
        EXPECT_EQ ((int) r->bitsPerSample, c.bits);
        EXPECT_EQ (r->usesFloatingPointData, c.bits == 32);
        EXPECT_NEAR ((double) r->lengthInSamples, c.rate * 1.0, 1.0);

        EXPECT_EQ (soxi ("-c", file), "2");
        EXPECT_EQ (soxi ("-r", file), juce::String ((int) c.rate));
        EXPECT_EQ (soxi ("-b", file), juce::String (c.bits));
        EXPECT_EQ (soxi ("-e", file), c.encoding);
    }
}

TEST_F (Rendering, DitherOnlyAt16BitsAndRendersAreIdentical)
{
    // One second of silence after the clip shows what the quantiser adds.
    auto silent = writeDc (te.folder.getChildFile ("zero.wav"), 1, 48000.0, 1.0, 0.0f);
    ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("z", silent, { 1.0, 2.0, 0.0 }), nullptr);

    // Reads 40000 frames from frame 52000, which at 48 kHz is 1.08 s to 1.92 s: inside the silent
    // clip, clear of the sine and of the end of the file. The comparison with zero is exact, so
    // the smallest dither noise counts.
    auto tailIsSilent = [&] (const juce::File& f)
    {
        std::unique_ptr<juce::AudioFormatReader> r (te.engine.getAudioFormatManager().createReaderFor (f));
        juce::AudioBuffer<float> b (2, 40000);
        r->read (&b, 0, 40000, 52000, true, true);
        return b.getMagnitude (0, 40000) == 0.0f;
    };

    for (int bits : { 16, 24, 32 })
    {
        auto p = params ("d" + juce::String (bits) + ".wav", RenderOptions::wav, bits, 48000.0);
        p.ditheringEnabled = true; // asked for at every depth; only 16 bits gets it
        auto file = Renderer::renderToFile ("render", p);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (tailIsSilent (file), bits != 16) << bits;
    }

    // Both renders are dithered, as params() turns dither on at 16 bits, so equal bytes also mean
    // that the dither noise repeats from one render to the next.
    auto p = params ("a.wav", RenderOptions::wav, 16, 48000.0);
    auto a = Renderer::renderToFile ("render", p);
    p.destFile = te.folder.getChildFile ("b.wav");
    auto b = Renderer::renderToFile ("render", p);
    juce::MemoryBlock ma, mb;
    a.loadFileAsData (ma);
    b.loadFileAsData (mb);
    // Guards the comparison below, which two empty blocks would pass. Two seconds of 16-bit stereo
    // at 48 kHz come to 384000 bytes.
    EXPECT_GT (ma.getSize(), 100000u);
    EXPECT_TRUE (ma == mb);
}

TEST_F (Rendering, Mp3ThroughLameOrAFallbackToWav)
{
    auto options = RenderOptions::forGeneralExporter (*edit);
    const bool haveLame = findLameEncoder().existsAsFile();
    // This check comes before the skip, so the fallback to WAV is tested on machines without the
    // encoder.
    EXPECT_EQ (options->setFormat (RenderOptions::mp3), haveLame ? RenderOptions::mp3 : RenderOptions::wav);
    if (! haveLame)
        GTEST_SKIP() << "lame is not installed";

    auto p = params ("mix.mp3", RenderOptions::mp3, 16, 44100.0);
    p.quality = 23;
    juce::String error;
    auto file = Renderer::renderToFile ("Export du mixage", p, error);
    ASSERT_TRUE (file.existsAsFile()) << error;
    EXPECT_GT (file.getSize(), 1000);
    EXPECT_EQ (soxi ("-t", file), "mp3");
}

TEST_F (Rendering, TimeRangeEndAllowanceAndFailuresLeaveTheTargetAlone)
{
    Plugin::Ptr tail (new ProbePlugin ({ *edit, "testProbe", true }, 0.5));
    edit->getMasterPluginList().insertPlugin (tail, 0);
    EXPECT_DOUBLE_EQ (RenderOptions::findEndAllowance (*edit), 0.5);
    // A disabled plugin adds no allowance. It is enabled again before params() runs, since the 0.5
    // s expected in the parameters comes from the edit as it is then.
    tail->setEnabled (false);
    EXPECT_DOUBLE_EQ (RenderOptions::findEndAllowance (*edit), 0.0);
    tail->setEnabled (true);

    auto p = params ("range.wav", RenderOptions::wav, 24, 48000.0);
    EXPECT_DOUBLE_EQ (p.endAllowance, 0.5);
    p.time = { 0.25, 0.75 };
    auto file = Renderer::renderToFile ("render", p);
    std::unique_ptr<juce::AudioFormatReader> r (te.engine.getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (r, nullptr);
    // The range of 0.5 s plus the allowance of 0.5 s makes one second, 48000 frames exactly.
    EXPECT_EQ (r->lengthInSamples, 48000);
    r.reset();
    auto* probe = static_cast<ProbePlugin*> (tail.get());
    EXPECT_TRUE (probe->sawRendering.load());
    EXPECT_TRUE (probe->sawPlaying.load());

    // Failures: the existing target is untouched, and no temporary file is left beside it.
    const auto target = te.folder.getChildFile ("keep.wav");
    target.replaceWithText ("previous export");
    struct Case { const char* name; std::function<void (RenderParameters&)> change; };
    // The tail plugin is still in the master list, so params() starts each case with 0.5 s of
    // allowance. The two range cases clear it, or 1.0 to 1.0 would still cover half a second of
    // tail.
    const Case cases[] = {
        { "empty range", [] (RenderParameters& q) { q.time = { 1.0, 1.0 }; q.endAllowance = 0.0; } },
        { "reversed range", [] (RenderParameters& q) { q.time = { 2.0, 1.0 }; q.endAllowance = 0.0; } },
        { "bad depth", [] (RenderParameters& q) { q.bitDepth = 12; } },
        { "no edit", [] (RenderParameters& q) { q.edit = nullptr; } },
        { "unwritable folder", [] (RenderParameters& q) { q.destFile = juce::File ("/proc/zendrel-none/mix.wav"); } },
    };
    for (auto& c : cases)
    {
        auto q = params ("keep.wav", RenderOptions::wav, 24, 48000.0);
        c.change (q);
        juce::String error;
        EXPECT_EQ (Renderer::renderToFile ("render", q, error), juce::File()) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
        EXPECT_EQ (target.loadFileAsString(), "previous export") << c.name;
    }
    EXPECT_EQ (te.folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    // Control run: the same parameters without a change succeed and do replace the target, so the
    // failures above come from the changes.
    auto q = params ("keep.wav", RenderOptions::wav, 24, 48000.0);
    EXPECT_EQ (Renderer::renderToFile ("render", q), target);
    EXPECT_NE (target.loadFileAsString(), "previous export");
}

TEST_F (Rendering, RenderStopsTheLiveGraphAndPlaybackContinuesAfterwards)
{
    auto& transport = edit->getTransport();
    transport.setPlaybackFormat (48000.0, 256);
    transport.ensureContextAllocated();
    auto* volume = edit->getAudioTrack (0)->getVolumePlugin();
    EXPECT_EQ (volume->getSampleRate(), 48000.0);

    {
        Edit::ScopedRenderStatus status (*edit, true);
        // The render's 96 kHz differs from the live 48 kHz, so a volume plugin left as the render
        // prepared it would show up in the last check.
        auto file = Renderer::renderToFile ("render", params ("r.wav", RenderOptions::wav, 24, 96000.0));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (transport.isPlayContextActive());
    }
    // With the status object destroyed, the context must be back without any further call from the
    // test.
    ASSERT_TRUE (transport.isPlayContextActive());
    EXPECT_EQ (volume->getSampleRate(), 48000.0); // initialised again for live playback
}
} // namespace
