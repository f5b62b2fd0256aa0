/*
 * Checks a stereo echo effect from its parts up: the interpolated line read and the parameter
 * clamping as free functions, then tail length, line sizes and rendered sound. In the audio tests
 * a buffer is rendered in place and its samples are compared with worked-out values or with a
 * second plugin. The output is wet only, so an impulse leaves nothing but its echoes. Settings
 * given before initialise apply at once, while those given to a running plugin glide over 25 ms,
 * and two tests count samples along that ramp.
 */
#include "AuxEffectTestSupport.h"
#include <plugins/AuxDelayPlugin.h>
#include <plugins/InterpolatedDelayRead.h>
#include <gtest/gtest.h>

using pedagogical::AuxDelayPlugin;

namespace
{

using Params = AuxDelayPlugin::Parameters;
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

struct DelayFixture : public ::testing::Test
{
    auxtest::PluginHost host;
    juce::ReferenceCountedObjectPtr<AuxDelayPlugin> delay = host.create<AuxDelayPlugin>();

    // The order matters: settings given before initialise hold from the first sample, while
    // setParameters on a running plugin would start a glide and shift the first echoes.
    void prepare (Params p, double rate = 48000.0)
    {
        delay->setParameters (p);
        auxtest::initialise (*delay, rate);
    }
};

//==============================================================================
TEST (AuxDelayRead, InterpolatesWrapsAndClamps)
{
    // Each value equals its index, so a result names the position read, which is write minus delay
    // wrapped over 8 samples. A delay of 100 is cut to 6, and 3 - 6 = -3 wraps to 5. A delay of
    // 3.5 gives -0.5, half way between index 7 and index 0: (7 + 0) / 2 = 3.5.
    const std::vector<float> line { 0, 1, 2, 3, 4, 5, 6, 7 };

    struct Case { int write; double delay; float expected; };
    const Case cases[] = {
        { 3, 1.0, 2.0f },
        { 3, 0.5, 2.5f },
        { 3, 0.0, 3.0f },
        { 3, 3.5, 3.5f },    // between the last sample and the first
        { 0, 2.0, 6.0f },    // wraps below the start
        { 3, 100.0, 5.0f },  // clamped to length - 2
        { 3, -4.0, 3.0f },   // clamped to 0
    };

    for (auto c : cases)
        EXPECT_FLOAT_EQ (pedagogical::readDelayLineInterpolated (line, c.write, c.delay), c.expected)
            << "write " << c.write << ", delay " << c.delay;

    EXPECT_EQ (pedagogical::readDelayLineInterpolated ({}, 0, 1.0), 0.0f);
}

TEST (AuxDelayParameters, SanitisedIntoRange)
{
    struct Case { Params in, out; };
    // A non-finite value becomes the default, not the nearest limit: +inf gives 250 ms, not 2000,
    // and feedback 0, not 0.92. Finite values are clamped to 10..2000 ms and 0..0.92.
    const Case cases[] = {
        { { 250.0f, 0.5f, true }, { 250.0f, 0.5f, true } },
        { { nan, nan, false }, { 250.0f, 0.0f, false } },
        { { inf, inf, false }, { 250.0f, 0.0f, false } },
        { { -inf, -0.3f, false }, { 250.0f, 0.0f, false } },
        { { 5.0f, 1.5f, false }, { 10.0f, 0.92f, false } },
        { { 2500.0f, 0.92f, true }, { 2000.0f, 0.92f, true } },
    };

    for (auto c : cases)
    {
        const auto s = pedagogical::sanitiseAuxDelayParameters (c.in);
        EXPECT_EQ (s.delayMs, c.out.delayMs);
        EXPECT_EQ (s.feedback, c.out.feedback);
        EXPECT_EQ (s.pingPong, c.out.pingPong);
    }
}

TEST_F (DelayFixture, TailLengthFollowsTheEchoesDownToMinus60dB)
{
    struct Case { Params p; double seconds; };
    // The repeats are the count after which the feedback has fallen to 0.001, rounded up. For 0.5
    // that is ln 0.001 / ln 0.5 = 9.97, so 10 repeats of 0.25 s; for 0.92 the 83 repeats would
    // last 41.5 s, so the cap of 3 s applies.
    const Case cases[] = {
        { { 500.0f, 0.92f, false }, 3.0 },   // 83 repeats, capped
        { { 250.0f, 0.5f, false }, 2.5 },    // 10 repeats
        { { 250.0f, 0.0f, false }, 0.25 },
        { { 100.0f, 0.2f, true }, 0.5 },     // 5 repeats
        { { 1000.0f, 0.0005f, false }, 1.0 }, // one repeat is enough
        { { 5000.0f, nan, false }, 2.0 },    // sanitised first
    };

    for (auto c : cases)
    {
        delay->setParameters (c.p);
        EXPECT_NEAR (delay->getTailLength(), c.seconds, 1e-6) << c.p.delayMs << " ms, feedback " << c.p.feedback;
    }
}

TEST_F (DelayFixture, LinesHoldTwoSecondsAtTheUsableRate)
{
    struct Case { double rate; int length; };
    // Two seconds plus four samples: 2 * 48000 + 4 = 96004. A rate that is zero, negative or NaN
    // sizes the lines as 44100 does.
    const Case cases[] = { { 48000.0, 96004 }, { 44100.0, 88204 }, { 0.0, 88204 },
                           { -1.0, 88204 }, { std::numeric_limits<double>::quiet_NaN(), 88204 } };

    for (auto c : cases)
    {
        auxtest::initialise (*delay, c.rate);
        EXPECT_EQ (auxtest::Peer::lineLength (*delay), c.length) << c.rate;
    }
}

//==============================================================================
// Echoes of an impulse, left 1 and right 0.5, land exactly on multiples of the delay.
struct EchoCase
{
    double rate;
    float delayMs;
    float feedback;
    bool pingPong;
    // Must be delayMs * rate / 1000 and a whole number, as in 10 * 44.1 = 441; a fraction would
    // spread each echo over two samples.
    int delaySamples;
};

class DelayEchoes : public DelayFixture, public ::testing::WithParamInterface<EchoCase> {};

TEST_P (DelayEchoes, LandOnMultiplesOfTheDelayScaledByTheFeedback)
{
    const auto c = GetParam();
    prepare ({ c.delayMs, c.feedback, c.pingPong }, c.rate);

    const int d = c.delaySamples;
    auto buffer = auxtest::silence (2, 4 * d + 16);
    buffer.setSample (0, 0, 1.0f);
    // The ping-pong rows play the left side alone: its impulse of 1 is expected back at 0.5, first
    // on the left. In normal mode each side keeps its own level and channel.
    buffer.setSample (1, 0, c.pingPong ? 0.0f : 0.5f);
    auxtest::render (*delay, buffer);

    auto expected = auxtest::silence (2, buffer.getNumSamples());
    for (int k = 1; k <= 4; ++k)
    {
        // The first echo has not been through the feedback yet, so the exponent starts at 0. That
        // also serves the row without feedback: pow (0, 0) is 1 and the higher powers are 0, which
        // leaves a single echo.
        const float scale = std::pow (c.feedback, (float) (k - 1));
        if (c.pingPong)
            expected.setSample ((k - 1) % 2, k * d, 0.5f * scale); // left, right, left, right
        else
        {
            expected.setSample (0, k * d, scale);
            expected.setSample (1, k * d, 0.5f * scale);
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), expected.getSample (ch, i), 1e-6f) << "channel " << ch << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Table, DelayEchoes, ::testing::Values (
    EchoCase { 48000.0, 250.0f, 0.5f, false, 12000 },
    EchoCase { 48000.0, 250.0f, 0.5f, true, 12000 },
    EchoCase { 44100.0, 10.0f, 0.92f, false, 441 },
    EchoCase { 44100.0, 10.0f, 0.92f, true, 441 },
    EchoCase { 48000.0, 2000.0f, 0.0f, false, 96000 },
    EchoCase { 48000.0, 2000.0f, 0.7f, true, 96000 }));

TEST_F (DelayFixture, FractionalDelaySplitsTheEchoBetweenNeighbours)
{
    prepare ({ 10.01f, 0.0f, false }); // 480.48 samples

    auto buffer = auxtest::silence (2, 1000);
    buffer.setSample (0, 0, 1.0f);
    auxtest::render (*delay, buffer);

    EXPECT_NEAR (buffer.getSample (0, 479), 0.0f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (0, 480), 0.52f, 1e-4f);
    EXPECT_NEAR (buffer.getSample (0, 481), 0.48f, 1e-4f);
    EXPECT_NEAR (buffer.getSample (0, 482), 0.0f, 1e-6f);
}

//==============================================================================
TEST_F (DelayFixture, DelayChangeGlidesOver25Milliseconds)
{
    // With a ramp as input the output tells the delay sample by sample: y = (n - d) / 10000.
    prepare ({ 100.0f, 0.0f, false });
    // Late enough that the line holds only ramp: the oldest sample read during the glide is 21679
    // - 9600 = 12079, far from the start where the line was still empty.
    const int change = 80 * 256, total = change + 4000;

    juce::AudioBuffer<float> buffer (2, total);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            buffer.setSample (ch, i, (float) i * 1.0e-4f);

    auxtest::render (*delay, buffer, 0, change);
    delay->setParameters ({ 200.0f, 0.0f, false });
    auxtest::render (*delay, buffer, change, total - change);

    // Solves the ramp equation for d. Near an output of 2 one float step is 2.4e-7, or 0.0024
    // samples, well inside the tolerance of 0.05.
    auto delayAt = [&] (int n) { return (double) n - (double) buffer.getSample (1, n) * 1.0e4; };
    EXPECT_NEAR (delayAt (change - 1), 4800.0, 0.05);
    EXPECT_NEAR (delayAt (change), 4804.0, 0.05);          // first step of 1200
    // Each step is (9600 - 4800) / 1200 = 4 samples, and 600 steps have been taken here: 4800 +
    // 600 * 4 = 7200.
    EXPECT_NEAR (delayAt (change + 599), 7200.0, 0.05);    // half way
    EXPECT_NEAR (delayAt (change + 1199), 9600.0, 0.05);   // there after 25 ms
    EXPECT_NEAR (delayAt (change + 3000), 9600.0, 0.05);
}

TEST_F (DelayFixture, FeedbackChangeGlidesOver25Milliseconds)
{
    prepare ({ 100.0f, 0.0f, false }); // 4800 samples; ramps of 1200

    auto buffer = auxtest::silence (1, 3 * 4800 + 10);
    buffer.setSample (0, 0, 1.0f);

    // The first echo is fed back 600 samples after the change: half way up the ramp.
    auxtest::render (*delay, buffer, 0, 4200);
    delay->setParameters ({ 100.0f, 0.5f, false });
    auxtest::render (*delay, buffer, 4200, buffer.getNumSamples() - 4200);

    // Sample 4800 is the 601st after the change at 4200, which gives about 0.2504. The ramp ends
    // before sample 5400, so the next pass at 9600 uses the full 0.5.
    const float halfWay = 0.5f * 601.0f / 1200.0f;
    EXPECT_NEAR (buffer.getSample (0, 4800), 1.0f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (0, 9600), halfWay, 1e-5f);
    EXPECT_NEAR (buffer.getSample (0, 14400), halfWay * 0.5f, 1e-5f);
}

//==============================================================================
TEST_F (DelayFixture, MonoInputEchoesOnTheLeftAsInNormalMode)
{
    // One channel: ping-pong cannot apply, the right line is fed from the left input.
    prepare ({ 30.0f, 0.6f, true });
    auto mono = auxtest::noise (1, 20000);
    auxtest::render (*delay, mono);

    auto reference = host.create<AuxDelayPlugin>();
    reference->setParameters ({ 30.0f, 0.6f, false });
    auxtest::initialise (*reference, 48000.0);
    // The default seed makes this the same signal as the mono buffer. setSize keeps the left
    // channel while adding the right, which then receives a copy of it.
    auto stereo = auxtest::noise (1, 20000);
    stereo.setSize (2, 20000, true);
    stereo.copyFrom (1, 0, stereo, 0, 0, 20000);
    auxtest::render (*reference, stereo);

    ASSERT_EQ (mono.getNumChannels(), 1);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST_F (DelayFixture, NonFiniteInputSamplesEnterTheLineAsZero)
{
    // Otherwise they would come back at every pass, even without feedback, and spread.
    for (float feedback : { 0.0f, 0.5f })
    {
        // On the second turn this plugin has already rendered noise while the reference is new, so
        // exact equality also requires initialise to empty the lines and apply the feedback
        // without a glide.
        prepare ({ 10.01f, feedback, false });
        auto reference = host.create<AuxDelayPlugin>();
        reference->setParameters ({ 10.01f, feedback, false });
        auxtest::initialise (*reference, 48000.0);

        auto buffer = auxtest::noise (2, 48000);
        auto expected = auxtest::noise (2, 48000);
        const struct { int channel, sample; float value; } bad[] = {
            { 0, 0, nan }, { 0, 1, inf }, { 1, 1, -inf }, { 1, 3000, nan }, { 0, 3000, nan } };
        for (auto b : bad)
        {
            buffer.setSample (b.channel, b.sample, b.value);
            expected.setSample (b.channel, b.sample, 0.0f);
        }

        auxtest::render (*delay, buffer);
        auxtest::render (*reference, expected);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "feedback " << feedback << ", channel " << ch << ", sample " << i;
    }
}

//==============================================================================
TEST_F (DelayFixture, SilentBeforeInitialiseAndAfterDeinitialise)
{
    delay->setParameters ({ 10.0f, 0.5f, false });
    auto before = auxtest::noise (2, 2000);
    auxtest::render (*delay, before);
    EXPECT_EQ (auxtest::peak (before, 0, 2000), 0.0f);

    auxtest::initialise (*delay, 48000.0);
    auto running = auxtest::noise (2, 2000);
    auxtest::render (*delay, running);
    EXPECT_GT (auxtest::peak (running, 480, 1520), 0.1f);

    delay->deinitialise();
    EXPECT_EQ (auxtest::Peer::lineLength (*delay), 0);
    auto after = auxtest::noise (2, 2000);
    auxtest::render (*delay, after);
    EXPECT_EQ (auxtest::peak (after, 0, 2000), 0.0f);

    // Prepared again, it runs from empty lines.
    auxtest::initialise (*delay, 48000.0);
    auto impulse = auxtest::silence (2, 1000);
    impulse.setSample (0, 0, 1.0f);
    auxtest::render (*delay, impulse);
    EXPECT_NEAR (impulse.getSample (0, 480), 1.0f, 1e-6f);
    EXPECT_EQ (auxtest::peak (impulse, 0, 480), 0.0f);
}

TEST_F (DelayFixture, ResetDropsPendingEchoesAndJumpsToTheNewSettings)
{
    prepare ({ 10.0f, 0.5f, false });
    // Only 300 samples, fewer than the delay of 480, so all of the noise is still waiting in the
    // lines when reset is called.
    auto buffer = auxtest::noise (2, 300);
    auxtest::render (*delay, buffer);

    delay->setParameters ({ 20.0f, 0.0f, false });
    delay->reset();

    auto impulse = auxtest::silence (2, 2000);
    impulse.setSample (0, 0, 1.0f);
    auxtest::render (*delay, impulse);
    EXPECT_EQ (auxtest::peak (impulse, 0, 960), 0.0f);
    EXPECT_NEAR (impulse.getSample (0, 960), 1.0f, 1e-6f); // no glide after a reset
    // The range reaches past 1920 to cover the feedback too: had it glided down from 0.5 instead
    // of jumping to 0, a second echo would sound there.
    EXPECT_EQ (auxtest::peak (impulse, 961, 1039), 0.0f);
}

TEST_F (DelayFixture, OnlyTheBlockRangeOfTheFirstTwoChannelsIsTouched)
{
    prepare ({ 10.0f, 0.0f, false });
    auto buffer = auxtest::noise (3, 1000);
    const auto original = auxtest::noise (3, 1000);

    auxtest::render (*delay, buffer, 100, 600);

    for (int ch = 0; ch < 3; ++ch)
        for (int i : { 0, 99, 700, 999 })
            EXPECT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << ch << " " << i;

    // The block starts at 100, so the first echo falls on 580. The third channel gets no echo: it
    // is cleared inside the range and keeps its input outside.
    EXPECT_EQ (auxtest::peak (buffer, 100, 480), 0.0f); // wet only: nothing before the first echo
    for (int i = 100; i < 700; ++i)
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
}

TEST_F (DelayFixture, StaysBoundedForMinutesAtTheLongestSettings)
{
    for (bool pingPong : { false, true })
    {
        prepare ({ 2000.0f, 0.92f, pingPong });
        const int seconds = 180;
        auto buffer = auxtest::noise (2, 48000 * seconds, 1.0f, pingPong ? 7 : 3);
        // 180 s make 90 passes through the 2 s delay. 0.92^90 is about 0.0006, so the level has
        // all but settled and slow growth would have had time to show.
        auxtest::render (*delay, buffer, 0, -1, 512);

        // Echoes of a signal bounded by 1 sum to at most 1 / (1 - 0.92).
        EXPECT_TRUE (auxtest::allFinite (buffer));
        EXPECT_LT (auxtest::peak (buffer, 0, buffer.getNumSamples()), 12.5f);

        // And die away once the input stops: 0.92^80 is about -58 dB.
        const float running = auxtest::peak (buffer, buffer.getNumSamples() - 96000, 96000);
        auto tail = auxtest::silence (2, 48000 * 160);
        auxtest::render (*delay, tail, 0, -1, 512);
        // Each window of 96000 samples spans one whole pass of the delay, so it cannot fall into a
        // quiet gap. The limit of 0.01 is -40 dB, which leaves room above the expected -58 dB.
        EXPECT_LT (auxtest::peak (tail, tail.getNumSamples() - 96000, 96000), 0.01f * running);
    }
}

} // namespace
