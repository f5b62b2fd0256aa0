/*
 * Tests the compressor from its formulas outwards: first parameter clamping, the static gain curve
 * and the time coefficients as free functions, then the plugin itself on rendered audio. The
 * processing tests hold the output against a model computed in the test, or against a second
 * plugin that is fed just the tail of the same signal. Parameters are set before rendering, and
 * the envelope and meters carry over from one render call to the next, which the release and meter
 * tests depend on.
 */
#include "InsertTestSupport.h"
#include <plugins/StandardCompressorPlugin.h>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using pedagogical::StandardCompressorPlugin;
using Parameters = StandardCompressorPlugin::Parameters;
using namespace inserttest;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using SanitiseCase = FieldSanitiseCase<Parameters>;

// Runs once per table row, and each row names the one field it disturbs through a pointer to
// member.
class CompressorSanitising : public ::testing::TestWithParam<SanitiseCase> {};

TEST_P (CompressorSanitising, ClampsFiniteValuesAndDefaultsTheRest)
{
    const auto& c = GetParam();
    Parameters p;
    p.*c.field = c.given;
    EXPECT_EQ (pedagogical::sanitiseParameters (p).*c.field, c.expected) << c.name;
}

// Finite values move to the nearer limit, while NaN and both infinities take the field's default.
// An infinite ratio therefore gives 4, not the upper limit of 20 that a ratio of 25 gives.
INSTANTIATE_TEST_SUITE_P (Fields, CompressorSanitising, ::testing::Values (
    SanitiseCase { "input gain low",      &Parameters::inputGainDb,  -30.0f, -24.0f },
    SanitiseCase { "input gain NaN",      &Parameters::inputGainDb,  nan,    0.0f },
    SanitiseCase { "threshold low",       &Parameters::thresholdDb,  -60.0f, -40.0f },
    SanitiseCase { "threshold high",      &Parameters::thresholdDb,  3.0f,   0.0f },
    SanitiseCase { "threshold NaN",       &Parameters::thresholdDb,  nan,    -18.0f },
    SanitiseCase { "ratio 1",             &Parameters::ratio,        1.0f,   1.1f },
    SanitiseCase { "ratio 25",            &Parameters::ratio,        25.0f,  20.0f },
    SanitiseCase { "ratio infinite",      &Parameters::ratio,        inf,    4.0f },
    SanitiseCase { "attack short",        &Parameters::attackMs,     0.1f,   0.3f },
    SanitiseCase { "attack NaN",          &Parameters::attackMs,     nan,    10.0f },
    SanitiseCase { "release long",        &Parameters::releaseMs,    800.0f, 300.0f },
    SanitiseCase { "release -inf",        &Parameters::releaseMs,    -inf,   100.0f },
    SanitiseCase { "output gain high",    &Parameters::outputGainDb, 40.0f,  24.0f },
    SanitiseCase { "in range kept",       &Parameters::ratio,        2.5f,   2.5f }
), [] (const auto& info) { return testNameFrom (info.param.name); });

//==============================================================================
struct CurveCase
{
    // The reduction is a positive number of decibels, to be taken off the level.
    float levelDb, thresholdDb, ratio, expectedReductionDb;
};

TEST (CompressorGainComputer, HardKneeReduction)
{
    const CurveCase cases[] = {
        { -6.0f,   -18.0f, 4.0f,  9.0f },   // (1 - 1/4) × 12
        { -8.0f,   -18.0f, 20.0f, 9.5f },   // 0.95 × the excess
        { -18.0f,  -18.0f, 4.0f,  0.0f },   // at the threshold
        { -30.0f,  -18.0f, 4.0f,  0.0f },
        { -160.0f, -40.0f, 20.0f, 0.0f },
        { 0.0f,    -40.0f, 1.1f,  40.0f * (1.0f - 1.0f / 1.1f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (pedagogical::compressorGainReductionDb (c.levelDb, c.thresholdDb, c.ratio), c.expectedReductionDb, 1e-5f)
            << c.levelDb << " dB over " << c.thresholdDb << " at " << c.ratio;

    // Zero has no finite logarithm, so silence is reported as a floor of -160 dB.
    EXPECT_EQ (pedagogical::compressorDetectorLevelDb (0.0f), -160.0f);
    EXPECT_NEAR (pedagogical::compressorDetectorLevelDb (1.0f), 0.0f, 1e-6f);
}

// The gain computed without log10 and pow stays within 1e-6 of the decibel formula (its error
// is 120 dB below the signal it multiplies), is exactly 1 up to the threshold, and 0 once the
// reduction reaches 100 dB. The block-wise computation gives the same values bit for bit.
TEST (CompressorGainComputer, GainCurveFollowsTheDecibelFormula)
{
    for (float ratio : { 1.1f, 1.5f, 4.0f, 20.0f })
        for (float thresholdDb : { -40.0f, -18.0f, -0.5f, 0.0f })
        {
            const pedagogical::CompressorGainCurve curve (thresholdDb, ratio);
            std::vector<float> envelopes;
            // Sweeps from 3 dB under the threshold to +40 dBFS, so the flat part, the knee and the
            // slope are all covered.
            for (double levelDb = thresholdDb - 3.0; levelDb < 40.0; levelDb += 0.0137)
                envelopes.push_back ((float) std::pow (10.0, levelDb / 20.0));
            // Rounds the count up to a multiple of four for the block-wise call. At a -40 dB
            // threshold the sweep gives 6059 values, which become 6060. The padding is an envelope
            // of 1, a valid level, so it is compared like the others.
            envelopes.resize ((envelopes.size() + 3) & ~(size_t) 3, 1.0f);

            std::vector<float> gains (envelopes.size());
            curve.gainsFor (envelopes.data(), gains.data(), (int) envelopes.size());

            double worst = 0.0;
            for (size_t i = 0; i < envelopes.size(); ++i)
            {
                // Clamped at zero, so that envelopes under the threshold expect 10^0 = 1, no
                // reduction.
                const double excess = std::max (20.0 * std::log10 ((double) envelopes[i]) - thresholdDb, 0.0);
                const double expected = std::pow (10.0, -(1.0 - 1.0 / ratio) * excess / 20.0);
                const float gain = curve.gainFor (envelopes[i]);
                worst = std::max (worst, std::abs (gain - expected));
                // Exact equality on purpose: a block and a single sample must not differ even in
                // the last bit.
                ASSERT_EQ (gains[i], gain) << envelopes[i];
            }
            EXPECT_LT (worst, 1.0e-6) << "ratio " << ratio << ", threshold " << thresholdDb;

            // The last envelope tried below is the largest float under the threshold, where the
            // gain must still be exactly 1 and not merely close to it.
            const float atThreshold = juce::Decibels::decibelsToGain (thresholdDb);
            for (float envelope : { 0.0f, 1.0e-8f, 0.5f * atThreshold, std::nextafter (atThreshold, 0.0f) })
                EXPECT_EQ (curve.gainFor (envelope), 1.0f) << envelope << " under " << thresholdDb << " dB";
        }

    // +80 dBFS over a -40 dB threshold at 20:1 is 0.95 × 120 = 114 dB of reduction: past the
    // -100 dB floor; +40 dBFS gives 76 dB.
    EXPECT_EQ (pedagogical::CompressorGainCurve (-40.0f, 20.0f).gainFor (1.0e4f), 0.0f);
    EXPECT_GT (pedagogical::CompressorGainCurve (-40.0f, 20.0f).gainFor (100.0f), 0.0f);
}

TEST (CompressorGainComputer, AttackAndReleaseCoefficients)
{
    // The time constant in samples is ms × rate / 1000, so 0.3 ms at 44100 Hz is 13.23. At 2000 Hz
    // it would be 0.6, and the expected value shows it held at one sample.
    struct Case { float ms; double rate; double samples; };
    const Case cases[] = {
        { 0.3f,   44100.0, 13.23 },
        { 10.0f,  48000.0, 480.0 },
        { 300.0f, 44100.0, 13230.0 },
        { 0.3f,   2000.0,  1.0 },     // under one sample: exp (-1)
        { 0.3f,   1.0,     1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (pedagogical::compressorTimeCoefficient (c.ms, c.rate), std::exp (-1.0 / c.samples), 1e-6)
            << c.ms << " ms at " << c.rate;
}

//==============================================================================
class CompressorProcessing : public ::testing::Test
{
protected:
    // Declared before the plugin because members are built in order and destroyed in reverse: the
    // fixture must exist to make the plugin, and it outlives this reference to it.
    EngineFixture fixture;
    juce::ReferenceCountedObjectPtr<StandardCompressorPlugin> comp = fixture.makePlugin<StandardCompressorPlugin> (44100.0);

    // A constant magnitude with alternating sign: the peak detector sees a steady level.
    static std::vector<float> steady (float amplitude, size_t numSamples)
    {
        std::vector<float> s (numSamples);
        for (size_t i = 0; i < numSamples; ++i)
            s[i] = (i % 2 == 0) ? amplitude : -amplitude;
        return s;
    }
};

TEST_F (CompressorProcessing, ASteadyLevelSettlesOnTheStaticCurve)
{
    // The level is -6 dB over a -18 dB threshold, an excess of 12 dB: 4:1 takes off 0.75 × 12 = 9
    // dB, and 20:1 takes off 0.95 × 12 = 11.4 dB.
    struct Case { float ratio; float outputGainDb; float reductionDb; };
    const Case cases[] = { { 4.0f, 0.0f, 9.0f }, { 20.0f, 0.0f, 11.4f }, { 4.0f, 5.0f, 9.0f } };

    for (const auto& c : cases)
    {
        Parameters p;
        p.thresholdDb = -18.0f;
        p.ratio = c.ratio;
        p.outputGainDb = c.outputGainDb;
        comp->setParameters (p);
        // The plugin is shared by the three cases, so it is reset to keep one case's settled
        // envelope from shaping the next.
        comp->reset();

        const float minus6 = juce::Decibels::decibelsToGain (-6.0f);
        // One second of signal, long enough for the attack to have died away by the last sample.
        const auto output = renderSignal (*comp, steady (minus6, 44100), 512, 2);
        const auto t = comp->getTelemetry();

        EXPECT_NEAR (t.gainReductionDb, c.reductionDb, 0.01f) << "ratio " << c.ratio;
        // In the third case this is -6 - 9 + 5 = -10 dB: the output gain adds to the reduced
        // level, and nothing else raises it.
        EXPECT_NEAR (toDb (std::abs (output.back())), -6.0 - c.reductionDb + c.outputGainDb, 0.01) << "no automatic make-up";
        // The input meter reads the level before any reduction.
        EXPECT_NEAR (t.inputPeakLeft, minus6, 1e-6f);
    }
}

TEST_F (CompressorProcessing, SilenceKeepsTheEnvelopeAtZero)
{
    renderSilence (*comp, 4096, 512);
    EXPECT_EQ (Peer::envelope (*comp), 0.0f);
    EXPECT_EQ (comp->getTelemetry().gainReductionDb, 0.0f);
}

// The gain follows the envelope sample by sample: attack while the level is above it,
// release below, each a one-pole smoother of its own time constant.
TEST_F (CompressorProcessing, TheEnvelopeAttacksAndReleasesWithItsTimeConstants)
{
    Parameters p;
    p.thresholdDb = -40.0f;
    p.ratio = 20.0f;
    p.attackMs = 1.0f;
    p.releaseMs = 10.0f;
    comp->setParameters (p);
    // A silent block lets the new parameters take hold while the envelope stays at zero, which is
    // where the model below starts.
    renderSilence (*comp, 64, 64);

    // At 44100 Hz, 1 ms is 44.1 samples and 10 ms is 441.
    const double ka = std::exp (-1.0 / 44.1), kr = std::exp (-1.0 / 441.0);
    // About -6 and -46 dBFS, on either side of the -40 dB threshold.
    const double loud = 0.5, quiet = 0.005;
    // 0.95 is 1 - 1/20, the slope for the 20:1 ratio set above. The envelope is positive whenever
    // this is called, so the logarithm is defined.
    auto expectedGain = [&] (double envelope)
    {
        const double reduction = 0.95 * std::max (20.0 * std::log10 (envelope) + 40.0, 0.0);
        return std::pow (10.0, -reduction / 20.0);
    };

    // 200 loud samples are about 4.5 attack constants, and the 1000 quiet ones just over two
    // release constants. The envelope ends near 0.056, still above the threshold, so the gain is
    // moving right through the release.
    std::vector<float> input (200, (float) loud);
    input.resize (1200, (float) quiet);
    const auto output = renderSignal (*comp, input, 100);

    double envelope = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double level = input[i];
        // The choice between attack and release looks at the envelope before this sample updates
        // it.
        const double k = level > envelope ? ka : kr;
        envelope = (1.0 - k) * level + k * envelope;
        // Input and output gains are left at their defaults, so output over input is the
        // compressor's gain. The input has no zeros to divide by.
        ASSERT_NEAR (output[i] / input[i], expectedGain (envelope), 2e-4) << "sample " << i;
    }
}

// The two channels share one detector, so a quiet channel is reduced with the loud one.
TEST_F (CompressorProcessing, TheChannelsAreLinkedByTheirLouderSide)
{
    juce::AudioBuffer<float> buffer (2, 4410);
    for (int i = 0; i < 4410; ++i)
    {
        buffer.setSample (0, i, 0.8f);
        // 0.01 is -40 dBFS, far under the default threshold of -18 dB. Judged by itself this
        // channel would pass unreduced, so an equal gain on both sides can come only from the
        // shared detector.
        buffer.setSample (1, i, 0.01f);
    }
    render (*comp, buffer);

    const float leftGain = buffer.getSample (0, 4409) / 0.8f;
    EXPECT_LT (leftGain, 0.5f);
    EXPECT_NEAR (buffer.getSample (1, 4409) / 0.01f, leftGain, 1e-4f);
}

// After a loud passage the published reduction falls 30 dB per second once the detector
// is below the threshold, and rises again at once.
TEST_F (CompressorProcessing, PublishedGainReductionFallsThirtyDecibelsPerSecond)
{
    Parameters p;
    p.thresholdDb = -40.0f;
    p.ratio = 20.0f;
    p.attackMs = 0.3f;
    p.releaseMs = 10.0f;
    comp->setParameters (p);
    renderSignal (*comp, steady (0.5f, 4410), 441, 2);
    const float loudReduction = comp->getTelemetry().gainReductionDb;
    // 0.5 is about -6 dBFS, 34 dB over the threshold, which gives roughly 32.3 dB of reduction.
    ASSERT_NEAR (loudReduction, 0.95f * (juce::Decibels::gainToDecibels (0.5f) + 40.0f), 0.05f);

    std::vector<float> published;
    // Each block lasts 10 ms, so 30 dB per second is 0.3 dB per block. Falling from 32.3 dB takes
    // about 108 blocks, and 150 leave time to reach zero.
    for (int block = 0; block < 150; ++block)
    {
        renderSilence (*comp, 441, 441);
        published.push_back (comp->getTelemetry().gainReductionDb);
    }

    // The first blocks are skipped because the detector is still above the threshold there.
    // Falling from 0.5 to 0.01 takes ln 50, about 3.9 release constants of one block each, so ten
    // blocks leave a margin.
    for (size_t b = 10; b < published.size(); ++b)
    {
        const float expected = std::max (published[b - 1] - 0.3f, 0.0f);
        ASSERT_NEAR (published[b], expected, 1e-4f) << "block " << b;
    }
    EXPECT_EQ (published.back(), 0.0f);

    // One 10 ms block is more than thirty attack constants of 0.3 ms, enough to bring the full
    // reduction back.
    renderSignal (*comp, steady (0.5f, 441), 441, 2);
    EXPECT_GT (comp->getTelemetry().gainReductionDb, loudReduction - 0.5f);
}

// A NaN reaching the detector costs that sample, not the rest of the strip's life.
TEST_F (CompressorProcessing, ANonFiniteSampleRestartsTheDetectorInsteadOfSilencingTheStrip)
{
    auto input = steady (0.5f, 8192);
    // Lies inside the sixth block of 512, so the restart has to happen at the sample and not at
    // the next block boundary.
    const size_t bad = 3000;
    input[bad] = nan;

    const auto output = renderSignal (*comp, input, 512, 2);
    EXPECT_EQ (output[bad], 0.0f);

    // The reference runs in an engine of its own, with the same default parameters and no history.
    EngineFixture other;
    auto fresh = other.makePlugin<StandardCompressorPlugin> (44100.0);
    // The reference hears the signal from the sample after the bad one. The match below therefore
    // shows that nothing from before the NaN remains in the detector.
    const auto reference = renderSignal (*fresh, std::vector<float> (input.begin() + (long) bad + 1, input.end()), 512, 2);
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_FLOAT_EQ (output[bad + 1 + i], reference[i]) << "sample " << bad + 1 + i;

    const auto t = comp->getTelemetry();
    EXPECT_TRUE (std::isfinite (t.gainReductionDb));
    EXPECT_NEAR (t.inputPeakLeft, 0.5f, 1e-3f);
}

// One bad channel is enough: the detector restarts even when the other side is clean.
TEST_F (CompressorProcessing, ANonFiniteSampleOnTheRightAloneRestartsTheDetector)
{
    const auto left = steady (0.5f, 4096);
    // Both sides are equal apart from the one bad sample, so the left channel can be compared with
    // a reference made from the left signal.
    auto right = left;
    const size_t bad = 1500;
    right[bad] = nan;

    juce::AudioBuffer<float> buffer (2, 4096);
    for (int i = 0; i < 4096; ++i)
    {
        buffer.setSample (0, i, left[(size_t) i]);
        buffer.setSample (1, i, right[(size_t) i]);
    }
    // The channels differ, so the stereo buffer is filled by hand and rendered in the same
    // 512-sample blocks as the reference.
    for (int start = 0; start < 4096; start += 512)
        render (*comp, buffer, start, 512);

    EXPECT_EQ (buffer.getSample (1, (int) bad), 0.0f);

    EngineFixture other;
    auto fresh = other.makePlugin<StandardCompressorPlugin> (44100.0);
    const auto reference = renderSignal (*fresh, std::vector<float> (left.begin() + (long) bad + 1, left.end()), 512, 2);
    // The left channel had no bad sample, yet its gain must restart too, because both sides follow
    // one detector.
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, (int) (bad + 1 + i)), reference[i]) << "sample " << bad + 1 + i;
}

TEST_F (CompressorProcessing, AnInfiniteInputDoesNotHoldTheMetersAtInfinity)
{
    auto input = steady (0.25f, 2048);
    // Falls in the first of four blocks, leaving three ordinary ones before the meters are read.
    input[100] = inf;
    renderSignal (*comp, input, 512, 2);

    const auto t = comp->getTelemetry();
    EXPECT_NEAR (t.inputPeakLeft, 0.25f, 1e-3f);
    EXPECT_TRUE (std::isfinite (t.gainReductionDb));
}

} // namespace
