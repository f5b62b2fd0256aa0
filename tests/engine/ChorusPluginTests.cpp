/*
 * Runs a chorus plugin offline on synthetic signals and checks its output sample by sample:
 * impulses measure the modulated delay, sines reveal clicks and altered dry signal, and a NaN
 * tests recovery. The fixture builds the plugin inside an empty edit. A test that processes audio
 * sets its parameters, calls start() and then process(), which may be called again to continue the
 * same stream. Parameters changed between two such calls therefore act on a plugin that is already
 * running.
 */
#include <engine/ChorusPlugin.h>
#include <engine/Edit.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{

using engine::ChorusPlugin;

class ChorusFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chorus = new ChorusPlugin ({ *edit, "chorus", true });
    }

    // Kept apart from SetUp so that a test can set parameters first and have the plugin initialise
    // with them, without a jump from the defaults.
    void start()
    {
        chorus->baseClassInitialise ({ sampleRate, blockSize, 0.0 });
    }

    // Processes a stereo signal (the same input on both channels) in blocks.
    std::array<std::vector<float>, 2> process (const std::vector<float>& input)
    {
        std::array<std::vector<float>, 2> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (size_t startSample = 0; startSample < input.size(); startSample += (size_t) blockSize)
        {
            // The last block may be short: 9600 samples make 37 blocks of 256 and one of 128. Only
            // the first n samples of the buffer are then filled, announced to the plugin and
            // copied out, so the output is exactly as long as the input.
            const int n = (int) std::min ((size_t) blockSize, input.size() - startSample);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, input[startSample + (size_t) i]);

            engine::PluginRenderContext rc;
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = n;
            engine::callInRealtimeContext ([&] { chorus->applyToBuffer (rc); });

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    out[(size_t) ch].push_back (buffer.getSample (ch, i));
        }
        return out;
    }

    // The order of these members matters, as they are destroyed in reverse: the plugin reference
    // goes first, then the edit, then the engine that the edit was created with.
    engine::Engine engine { "Test", nullptr };
    std::unique_ptr<engine::Edit> edit = engine::createEmptyEdit (engine, {});
    juce::ReferenceCountedObjectPtr<ChorusPlugin> chorus;
    double sampleRate = 48000.0;
    int blockSize = 256;
};

// Delay of the wet signal's echo of an impulse, in ms: the centroid of the output around its peak.
double echoDelayMs (const std::vector<float>& y, size_t impulseAt, double rate)
{
    // The search covers 40 ms, or 1920 samples at 48 kHz. That is less than the 2400 samples
    // between impulses, so the next impulse's echo can't be taken for this one's.
    size_t peak = impulseAt;
    for (size_t i = impulseAt; i < impulseAt + (size_t) (0.04 * rate); ++i)
        if (std::abs (y[i]) > std::abs (y[peak]))
            peak = i;
    double weighted = 0.0, total = 0.0;
    // A delay between whole samples spreads the echo over its neighbours, so the magnitudes are
    // averaged by position. Equal values at offsets 480 and 481 give 480.5 samples, about 10.01
    // ms. The peak must lie at least 3 samples into the signal, or the unsigned start would wrap;
    // the first impulse is at 2400.
    for (size_t i = peak - 3; i <= peak + 3; ++i)
    {
        weighted += (double) i * std::abs (y[i]);
        total += std::abs (y[i]);
    }
    return (weighted / total - (double) impulseAt) * 1000.0 / rate;
}

TEST_F (ChorusFixture, WetDelaySwingsOverItsDepthAtItsSpeedWithTheWidthAsPhaseOffset)
{
    const double depth = 5.0, speed = 1.0, width = 1.0;
    chorus->setDepthMs (depth);
    chorus->setSpeedHz (speed);
    chorus->setWidth (width);
    chorus->setMixProportion (1.0);
    start();

    std::vector<float> input ((size_t) (2.0 * sampleRate), 0.0f);
    const size_t spacing = (size_t) (0.05 * sampleRate);
    // The condition leaves a full spacing after the last impulse, at 91200 of 96000 samples, so
    // the search for its echo stays inside the output. The 38 impulses sample the 1 Hz swing about
    // 20 times per cycle.
    for (size_t at = spacing; at + spacing < input.size(); at += spacing)
        input[at] = 1.0f;

    auto y = process (input);
    for (size_t at = spacing; at + spacing < input.size(); at += spacing)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const double measured = echoDelayMs (y[(size_t) ch], at, sampleRate);
            // The delay read at the echo's own output time t: base + depth * (1 + sin) / 2.
            const double t = (double) at / sampleRate + measured / 1000.0;
            // Full width puts the right channel half a cycle away. At t = 0.25 s the left phase is
            // 0.25 and its delay is base + 5 ms, while the right phase is 0.75 and its delay is
            // just the base.
            const double phase = speed * t + (ch == 1 ? 0.5 * width : 0.0);
            const double expected = ChorusPlugin::baseDelayMs + depth * 0.5 * (1.0 + std::sin (juce::MathConstants<double>::twoPi * phase));
            EXPECT_NEAR (measured, expected, 0.1) << "impulse at " << at << " channel " << ch;
            EXPECT_GE (measured, ChorusPlugin::baseDelayMs - 0.05);
            EXPECT_LE (measured, ChorusPlugin::baseDelayMs + depth + 0.05);
        }
    }
}

TEST_F (ChorusFixture, DryMixPassesTheInputUnchanged)
{
    chorus->setMixProportion (0.0);
    start();
    std::vector<float> input (4096);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.01f * (float) i);
    auto y = process (input);
    // The comparison is exact, so even a rounding error from mixing in a silent wet part would
    // fail here.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (y[0][i], input[i]) << i;
}

TEST_F (ChorusFixture, ParameterJumpsDoNotClick)
{
    chorus->setMixProportion (0.5);
    chorus->setDepthMs (0.1);
    start();

    std::vector<float> input ((size_t) sampleRate);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / (float) sampleRate);

    // The sine is cut in two without a gap, so any step at the join comes from the plugin and not
    // from the input.
    auto first = process (std::vector<float> (input.begin(), input.begin() + 24000));
    chorus->setDepthMs (20.0);
    chorus->setMixProportion (1.0);
    auto second = process (std::vector<float> (input.begin() + 24000, input.end()));

    // A 220 Hz sine at 0.5 moves at most about 0.0144 per sample; allow for the delay's pitch shift.
    float previous = first[0].back();
    // Starting from the last sample of the first part includes the join itself, the first place
    // where the jump from 0.1 to 20 ms could be heard.
    for (size_t i = 0; i < second[0].size(); ++i)
    {
        ASSERT_LT (std::abs (second[0][i] - previous), 0.03f) << i;
        previous = second[0][i];
    }
}

TEST_F (ChorusFixture, ClampsItsRanges)
{
    // Four values to set, then the four expected back. The rows lie at or below the lower limits,
    // above the upper limits, and within the ranges, where values must come back unchanged.
    struct Case { double depth, speed, width, mix; double eDepth, eSpeed, eWidth, eMix; };
    const Case cases[] = {
        { 0.0, 0.0, -1.0, -1.0, 0.1, 0.05, 0.0, 0.0 },
        { 30.0, 50.0, 2.0, 2.0, 20.0, 10.0, 1.0, 1.0 },
        { 8.0, 0.8, 0.8, 1.0, 8.0, 0.8, 0.8, 1.0 },
    };
    for (auto c : cases)
    {
        chorus->setDepthMs (c.depth);
        chorus->setSpeedHz (c.speed);
        chorus->setWidth (c.width);
        chorus->setMixProportion (c.mix);
        EXPECT_DOUBLE_EQ (chorus->getDepthMs(), c.eDepth);
        EXPECT_DOUBLE_EQ (chorus->getSpeedHz(), c.eSpeed);
        EXPECT_DOUBLE_EQ (chorus->getWidth(), c.eWidth);
        EXPECT_DOUBLE_EQ (chorus->getMixProportion(), c.eMix);
    }
}

TEST_F (ChorusFixture, NonFiniteInputDoesNotPoisonTheLine)
{
    chorus->setMixProportion (1.0);
    start();
    std::vector<float> input (9600, 0.0f);
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[5000] = 1.0f;
    auto y = process (input);
    for (size_t i = 0; i < y[0].size(); ++i)
        ASSERT_TRUE (std::isfinite (y[0][i])) << i;
    // The impulse comes 4900 samples after the NaN. Finite output alone would also be met by a
    // plugin that had gone silent, so its echo must still come through.
    EXPECT_GT (*std::max_element (y[0].begin() + 5000, y[0].end()), 0.1f);
}

} // namespace
