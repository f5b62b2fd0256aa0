/*
 * Tests the equaliser in three ways: clamping and filter design as free functions, the measured
 * response of the running plugin, and its behaviour over time. The response tests render a sine,
 * measure its amplitude and compare that with the sum of the designed stages in decibels. The
 * processing tests compare samples with a separately fed plugin, with silence or with a known
 * ramp. Filter state and gain ramps carry over between render calls, so the order of setParameters
 * and render is part of what several tests check.
 */
#include "InsertTestSupport.h"
#include <plugins/StandardEqualiserPlugin.h>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using pedagogical::StandardEqualiserPlugin;
using Parameters = StandardEqualiserPlugin::Parameters;
using namespace inserttest;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using SanitiseCase = FieldSanitiseCase<Parameters>;

// Runs once per table row; a row changes one field of a default record and reads the same field
// back.
class EqualiserSanitising : public ::testing::TestWithParam<SanitiseCase> {};

TEST_P (EqualiserSanitising, ClampsFiniteValuesAndDefaultsTheRest)
{
    const auto& c = GetParam();
    Parameters p;
    p.*c.field = c.given;
    EXPECT_EQ (pedagogical::sanitiseParameters (p).*c.field, c.expected) << c.name;
}

// Values outside a range stop at its nearer end, and non-finite ones take the default: a high-pass
// of 5000 Hz becomes 2000, but an infinite one becomes 80. The last row makes sure that a value in
// range is not rounded or moved.
INSTANTIATE_TEST_SUITE_P (Fields, EqualiserSanitising, ::testing::Values (
    SanitiseCase { "input gain high",       &Parameters::inputGainDb,        30.0f,    24.0f },
    SanitiseCase { "input gain NaN",        &Parameters::inputGainDb,        nan,      0.0f },
    SanitiseCase { "high-pass low",         &Parameters::highPassFrequencyHz, 5.0f,    20.0f },
    SanitiseCase { "high-pass high",        &Parameters::highPassFrequencyHz, 5000.0f, 2000.0f },
    SanitiseCase { "high-pass infinite",    &Parameters::highPassFrequencyHz, inf,     80.0f },
    SanitiseCase { "low gain low",          &Parameters::lowGainDb,          -40.0f,   -20.0f },
    SanitiseCase { "low frequency high",    &Parameters::lowFrequencyHz,     900.0f,   500.0f },
    SanitiseCase { "low frequency -inf",    &Parameters::lowFrequencyHz,     -inf,     100.0f },
    SanitiseCase { "mid gain NaN",          &Parameters::midGainDb,          nan,      0.0f },
    SanitiseCase { "mid frequency low",     &Parameters::midFrequencyHz,     50.0f,    100.0f },
    SanitiseCase { "mid Q low",             &Parameters::midQ,               0.0f,     0.1f },
    SanitiseCase { "mid Q NaN",             &Parameters::midQ,               nan,      1.0f },
    SanitiseCase { "high-mid gain high",    &Parameters::highMidGainDb,      21.0f,    20.0f },
    SanitiseCase { "high-mid frequency",    &Parameters::highMidFrequencyHz, 20000.0f, 12000.0f },
    SanitiseCase { "high-mid Q high",       &Parameters::highMidQ,           10.0f,    4.0f },
    SanitiseCase { "high gain NaN",         &Parameters::highGainDb,         nan,      0.0f },
    SanitiseCase { "high frequency low",    &Parameters::highFrequencyHz,    500.0f,   1000.0f },
    SanitiseCase { "low-pass high",         &Parameters::lowPassFrequencyHz, 30000.0f, 20000.0f },
    SanitiseCase { "low-pass NaN",          &Parameters::lowPassFrequencyHz, nan,      18000.0f },
    SanitiseCase { "output gain low",       &Parameters::outputGainDb,       -90.0f,   -24.0f },
    SanitiseCase { "in range kept exactly", &Parameters::midFrequencyHz,     1234.5f,  1234.5f }
), [] (const auto& info) { return testNameFrom (info.param.name); });

// Looks at several fields of one record, which the table above cannot: one bad value must not
// reset its neighbours or the switches.
TEST (EqualiserSanitisingRecord, DefaultsOnlyTheNonFiniteFieldsAndKeepsTheSwitches)
{
    Parameters p;
    p.highPassEnabled = true;
    p.lowPassEnabled = true;
    p.midGainDb = nan;
    p.lowGainDb = 7.5f;
    const auto s = pedagogical::sanitiseParameters (p);
    EXPECT_TRUE (s.highPassEnabled);
    EXPECT_TRUE (s.lowPassEnabled);
    EXPECT_EQ (s.midGainDb, 0.0f);
    EXPECT_EQ (s.lowGainDb, 7.5f);
}

//==============================================================================
TEST (EqualiserDesign, FrequenciesAreLimitedByTheSampleRate)
{
    // The upper limit is 0.49 × the sample rate: 21609 Hz at 44100 and 15680 Hz at 32000. So 20
    // kHz passes unchanged at the first rate and is lowered at the second.
    EXPECT_EQ (pedagogical::limitFrequencyToSampleRate (20000.0, 44100.0), 20000.0);
    EXPECT_NEAR (pedagogical::limitFrequencyToSampleRate (22000.0, 44100.0), 21609.0, 1e-9);
    EXPECT_NEAR (pedagogical::limitFrequencyToSampleRate (20000.0, 32000.0), 15680.0, 1e-9);
    EXPECT_EQ (pedagogical::limitFrequencyToSampleRate (5.0, 44100.0), 10.0);
    // At a rate of 1 Hz, 0.49 × the rate would fall under the 10 Hz lower limit. The result is
    // then 10.01, just above that limit.
    EXPECT_EQ (pedagogical::limitFrequencyToSampleRate (100.0, 1.0), 10.01);
}

// The designed filters, measured in the running plugin against the analytic response of
// the same coefficients, and against the response each band is meant to have.
struct ResponseCase
{
    // Serves as the failure message and, through testNameFrom, as the name of the test.
    const char* name;
    double sampleRate;
    // Applied to a default record, so a case states just what it changes.
    std::function<void (Parameters&)> configure;
    double frequencyHz;
    double expectedDb; // NaN: only compared with the analytic response
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class EqualiserResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (EqualiserResponse, MeasuredGainMatchesTheDesignedBiquads)
{
    const auto& c = GetParam();
    EngineFixture fixture;
    auto eq = fixture.makePlugin<StandardEqualiserPlugin> (c.sampleRate);

    Parameters p;
    c.configure (p);
    eq->setParameters (p);

    // Half a second for the filters' start-up and the gain ramp to die away before the part that
    // is measured.
    const auto settle = (size_t) (c.sampleRate * 0.5);
    // About half a second's worth of periods, but at least 50 for low tones. At 80 Hz that is 50
    // periods, or 27563 samples at 44100 Hz; at 1000 Hz it is 500 periods, or 22050 samples.
    const auto periods = std::max (50.0, std::round (c.frequencyHz * 0.5));
    // A whole number of periods, to the nearest sample, keeps a partial cycle from biasing the
    // measured amplitude.
    const auto window = (size_t) std::round (periods * c.sampleRate / c.frequencyHz);
    const float amplitude = 0.1f;

    const auto output = renderSignal (*eq, makeSine (c.frequencyHz, c.sampleRate, settle + window, amplitude));
    const double measuredDb = toDb (measureAmplitude (output, c.frequencyHz, c.sampleRate, window) / amplitude);

    // The analytic side starts from the clamped values, so a case outside the ranges would still
    // be compared with what the plugin can run.
    const auto sanitised = pedagogical::sanitiseParameters (p);
    const auto stages = pedagogical::designEqualiserStages (sanitised, c.sampleRate);
    // The gains and stages follow one another, so their factors multiply and their decibels add.
    double analyticDb = sanitised.inputGainDb + sanitised.outputGainDb;
    for (int s = 0; s < pedagogical::numEqualiserStages; ++s)
    {
        const auto stage = (pedagogical::EqualiserStage) s;
        // A cut filter has coefficients even when it is switched off, so it must be left out of
        // the sum here. Otherwise the switched-off high-pass at 2000 Hz would count as a cut of
        // about 52 dB at 100 Hz.
        if ((stage == pedagogical::EqualiserStage::highPass && ! sanitised.highPassEnabled)
            || (stage == pedagogical::EqualiserStage::lowPass && ! sanitised.lowPassEnabled))
            continue;
        analyticDb += biquadResponseDb (stages[(size_t) s], c.frequencyHz, c.sampleRate);
    }

    EXPECT_NEAR (measuredDb, analyticDb, 0.02) << c.name;
    // NaN marks a case without a figure of its own. It compares unequal even to itself, so it
    // needs isnan.
    if (! std::isnan (c.expectedDb))
    {
        EXPECT_NEAR (measuredDb, c.expectedDb, 0.05) << c.name;
    }
}

// The cut filters are measured at their cut-off, where the gain is 1/√2, or -3.0103 dB. At 32 kHz
// the low-pass is measured at 15680 Hz, the frequency it is moved to. The peaks are measured at
// their centre, where the band's full gain applies.
INSTANTIATE_TEST_SUITE_P (Bands, EqualiserResponse, ::testing::Values (
    ResponseCase { "flat", 44100.0, [] (Parameters&) {}, 1000.0, 0.0 },
    ResponseCase { "mid peak +6 dB at its centre", 44100.0,
                   [] (Parameters& p) { p.midGainDb = 6.0f; p.midFrequencyHz = 1000.0f; }, 1000.0, 6.0 },
    ResponseCase { "high-mid peak -9 dB at its centre", 48000.0,
                   [] (Parameters& p) { p.highMidGainDb = -9.0f; p.highMidFrequencyHz = 3000.0f; p.highMidQ = 2.0f; }, 3000.0, -9.0 },
    ResponseCase { "high-pass -3 dB at its cut-off", 44100.0,
                   [] (Parameters& p) { p.highPassEnabled = true; p.highPassFrequencyHz = 80.0f; }, 80.0, -3.0103 },
    ResponseCase { "high-pass switched off is flat", 44100.0,
                   [] (Parameters& p) { p.highPassEnabled = false; p.highPassFrequencyHz = 2000.0f; }, 100.0, 0.0 },
    ResponseCase { "low-pass at 20 kHz and 44.1 kHz stays at 20 kHz", 44100.0,
                   [] (Parameters& p) { p.lowPassEnabled = true; p.lowPassFrequencyHz = 20000.0f; }, 20000.0, -3.0103 },
    ResponseCase { "low-pass at 20 kHz and 32 kHz moves to 15680 Hz", 32000.0,
                   [] (Parameters& p) { p.lowPassEnabled = true; p.lowPassFrequencyHz = 20000.0f; }, 15680.0, -3.0103 },
    ResponseCase { "input and output gains add", 44100.0,
                   [] (Parameters& p) { p.inputGainDb = -6.0f; p.outputGainDb = 10.0f; }, 440.0, 4.0 },
    ResponseCase { "every band at once, low", 44100.0, [] (Parameters& p)
                   {
                       // With the bands overlapping there is no simple figure to expect at 150 Hz,
                       // so this case relies on the analytic sum.
                       p.highPassEnabled = true; p.highPassFrequencyHz = 40.0f;
                       p.lowGainDb = 5.0f; p.lowFrequencyHz = 200.0f;
                       p.midGainDb = -4.0f; p.midFrequencyHz = 700.0f; p.midQ = 0.5f;
                       p.highMidGainDb = 3.0f; p.highMidFrequencyHz = 4000.0f;
                       p.highGainDb = -6.0f; p.highFrequencyHz = 8000.0f;
                       p.lowPassEnabled = true; p.lowPassFrequencyHz = 12000.0f;
                   }, 150.0, std::nan ("") },
    ResponseCase { "every band at once, high", 48000.0, [] (Parameters& p)
                   {
                       // The same settings as the low case, measured at 9000 Hz and another sample
                       // rate, where the upper bands and the low-pass do most of the work.
                       p.highPassEnabled = true; p.highPassFrequencyHz = 40.0f;
                       p.lowGainDb = 5.0f; p.lowFrequencyHz = 200.0f;
                       p.midGainDb = -4.0f; p.midFrequencyHz = 700.0f; p.midQ = 0.5f;
                       p.highMidGainDb = 3.0f; p.highMidFrequencyHz = 4000.0f;
                       p.highGainDb = -6.0f; p.highFrequencyHz = 8000.0f;
                       p.lowPassEnabled = true; p.lowPassFrequencyHz = 12000.0f;
                   }, 9000.0, std::nan ("") }
), [] (const auto& info) { return testNameFrom (info.param.name); });

TEST (EqualiserDesign, TheLowPassAt32kHzIsDesignedAt15680Hz)
{
    Parameters p;
    // The low-pass is not switched on: the design depends on the frequency and not on the switch.
    p.lowPassFrequencyHz = 20000.0f;
    const auto designed = pedagogical::designEqualiserStage (pedagogical::EqualiserStage::lowPass, p, 32000.0);
    const auto expected = juce::IIRCoefficients::makeLowPass (32000.0, 15680.0);
    // A JUCE biquad is stored as five coefficients, already divided by the sixth.
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (designed.coefficients[i], expected.coefficients[i]);
}

//==============================================================================
class EqualiserProcessing : public ::testing::Test
{
protected:
    // Must come before the plugin: the plugin's initialiser uses it, and reverse destruction drops
    // this plugin reference first.
    EngineFixture fixture;
    juce::ReferenceCountedObjectPtr<StandardEqualiserPlugin> eq = fixture.makePlugin<StandardEqualiserPlugin> (44100.0);
};

// A filter switched off keeps what it held; when switched on again that must not be heard.
TEST_F (EqualiserProcessing, SwitchingACutFilterOnStartsItFromSilence)
{
    // One pass for each cut filter, with the other one off, so that a failure points at a single
    // filter.
    for (auto lowPass : { false, true })
    {
        Parameters on;
        on.highPassEnabled = ! lowPass;
        on.highPassFrequencyHz = 2000.0f;
        on.lowPassEnabled = lowPass;
        on.lowPassFrequencyHz = 1000.0f;
        // The defaults have both cut filters switched off.
        Parameters off;

        juce::AudioBuffer<float> buffer (2, 256);
        eq->setParameters (on);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 256);
        render (*eq, buffer);
        // Guards the test itself: the filter must have been running on a real signal, or silence
        // further down would prove nothing.
        ASSERT_NE (buffer.getSample (0, 255), 0.0f);

        eq->setParameters (off);
        buffer.clear();
        // A block with the filter off and silence going in, so that any old state would still be
        // waiting when it is switched on again.
        render (*eq, buffer);

        eq->setParameters (on);
        buffer.clear();
        render (*eq, buffer);
        // The input is silent, so whatever came out would be left over from the block of ones. The
        // magnitude covers both channels and must be exactly zero.
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f) << (lowPass ? "low-pass" : "high-pass");

        // Leaves the plugin with both cut filters off before the next pass tries the other one.
        eq->setParameters (off);
        render (*eq, buffer);
    }
}

// The two channels of a stereo block are filtered side by side; each must come out exactly as
// it would alone, with its own filter state.
TEST_F (EqualiserProcessing, EachStereoChannelComesOutAsItWouldAlone)
{
    // Both cut filters and several bands are active, so that many stages carry state that could
    // leak between the channels.
    Parameters p;
    p.highPassEnabled = true;
    p.lowGainDb = 6.0f;
    p.midGainDb = -5.0f;
    p.highMidGainDb = 4.0f;
    p.lowPassEnabled = true;
    p.lowPassFrequencyHz = 9000.0f;
    p.outputGainDb = 3.0f;

    // Tones of different pitch and level, so that state swapped or shared between the sides would
    // change the samples.
    const auto left = makeSine (220.0, 44100.0, 6000, 0.5f);
    const auto right = makeSine (3100.0, 44100.0, 6000, 0.3f);

    // One engine for each reference plugin, declared first so that both engines outlive the plugin
    // references.
    EngineFixture fixtures[2];
    auto leftAlone = fixtures[0].makePlugin<StandardEqualiserPlugin> (44100.0);
    auto rightAlone = fixtures[1].makePlugin<StandardEqualiserPlugin> (44100.0);
    for (auto* plugin : { eq.get(), leftAlone.get(), rightAlone.get() })
        plugin->setParameters (p);

    juce::AudioBuffer<float> stereo (2, 6000);
    for (int i = 0; i < 6000; ++i)
    {
        stereo.setSample (0, i, left[(size_t) i]);
        stereo.setSample (1, i, right[(size_t) i]);
    }
    // The same block length as in the two reference runs below, so that ramps and block boundaries
    // fall on the same samples.
    for (int start = 0; start < 6000; start += 500)
        render (*eq, stereo, start, 500);

    const auto expectedLeft = renderSignal (*leftAlone, left, 500);
    const auto expectedRight = renderSignal (*rightAlone, right, 500);
    for (int i = 0; i < 6000; ++i)
    {
        // Exact equality, because filtering side by side is meant to change nothing, not even
        // rounding.
        ASSERT_EQ (stereo.getSample (0, i), expectedLeft[(size_t) i]) << "left, sample " << i;
        ASSERT_EQ (stereo.getSample (1, i), expectedRight[(size_t) i]) << "right, sample " << i;
    }
}

// A non-finite sample reaching the filters costs that sample, not the rest of the strip's life.
TEST_F (EqualiserProcessing, ANonFiniteSampleRestartsTheFiltersInsteadOfSilencingThem)
{
    Parameters p;
    p.midGainDb = 6.0f;
    p.highPassEnabled = true;
    // Sits in the middle of the second block of 512, so a restart at a block boundary would not be
    // enough.
    const size_t bad = 1000;

    for (float badValue : { nan, inf, -inf })
    {
        // New plugins for each bad value, so that one round cannot influence the next.
        EngineFixture fixtures[2];
        auto damaged = fixtures[0].makePlugin<StandardEqualiserPlugin> (44100.0);
        auto fresh = fixtures[1].makePlugin<StandardEqualiserPlugin> (44100.0);
        damaged->setParameters (p);
        fresh->setParameters (p);

        auto input = makeSine (440.0, 44100.0, 4096, 0.5f);
        input[bad] = badValue;
        const auto output = renderSignal (*damaged, input, 512, 2);
        EXPECT_EQ (output[bad], 0.0f);

        // From the next sample on, the strip sounds as a freshly reset one fed from there.
        const auto reference = renderSignal (*fresh, std::vector<float> (input.begin() + (long) bad + 1, input.end()), 512, 2);
        // Sample 0 of the reference corresponds to sample 1001 of the damaged run.
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_FLOAT_EQ (output[bad + 1 + i], reference[i]) << badValue << " at sample " << bad + 1 + i;

        EXPECT_NEAR (damaged->getTelemetry().inputPeakLeft, 0.5f, 1e-3f) << "the meter ignores it";
    }
}

// A finite sample so large that it overflows inside the chain must not silence it either.
TEST_F (EqualiserProcessing, AnOverflowInsideTheFiltersDoesNotSilenceTheStrip)
{
    Parameters p;
    // +24 dB is a factor of about 15.8. A sample of 3.0e38 then passes the largest float, about
    // 3.4e38, although it was finite on arrival.
    p.inputGainDb = 24.0f;
    p.lowGainDb = 20.0f;
    p.midGainDb = 20.0f;
    p.highPassEnabled = true;
    eq->setParameters (p);

    auto input = makeSine (440.0, 44100.0, 8192, 0.01f);
    input[1000] = 3.0e38f;
    // The opposite sign directly after the first: once both have overflowed, adding the two
    // infinities would give NaN, which a recursive filter would keep feeding back.
    input[1001] = -3.0e38f;
    const auto output = renderSignal (*eq, input, 512, 2);

    // The window is about 40 periods of the tone, and there are more than 7000 samples after the
    // overflow in which to recover.
    const auto settled = measureAmplitude (output, 440.0, 44100.0, 4008);
    // 0.01 is the amplitude of the input. With this much boost the recovered tone has to be louder
    // than that, so the bound catches a strip that went silent.
    EXPECT_GT (settled, 0.01);
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float y) { return std::isfinite (y); }));
}

TEST_F (EqualiserProcessing, TheGainReductionItPublishesIsAlwaysZero)
{
    Parameters p;
    p.inputGainDb = 24.0f;
    p.midGainDb = 20.0f;
    eq->setParameters (p);
    renderSignal (*eq, makeSine (1000.0, 44100.0, 2048, 1.0f), 512, 2);

    const auto t = eq->getTelemetry();
    // Shows that the telemetry was really filled in and that the signal was strongly boosted, so
    // the zero below is not just an untouched record.
    EXPECT_GT (t.outputPeakLeft, 10.0f);
    EXPECT_EQ (t.gainReductionDb, 0.0f);
}

// Gain changes glide over 20 ms rather than jumping.
TEST_F (EqualiserProcessing, AGainChangeRampsOverTwentyMilliseconds)
{
    Parameters p;
    p.outputGainDb = -24.0f;
    eq->setParameters (p);

    // The input is a constant 1 and the filters are flat, so the output is the gain itself. Blocks
    // of 100 samples make the ramp run across several blocks.
    const auto output = renderSignal (*eq, std::vector<float> (2000, 1.0f), 100);
    const float from = 1.0f, to = pedagogical::pluginframe::gainFactorFromDb (-24.0f);
    const int ramp = 882; // floor (44100 × 0.02)

    // The first sample has already taken one step: to is about 0.0631, a step is -0.9369 / 882,
    // and the output is about 0.9989.
    EXPECT_NEAR (output[0], from + (to - from) / ramp, 1e-5f);
    // Index 440 is the 441st step, exactly half of 882, so the gain is midway at about 0.53.
    EXPECT_NEAR (output[ramp / 2 - 1], 0.5f * (from + to), 1e-4f);
    // Index 881 is the last step, and the gain must have arrived there.
    EXPECT_NEAR (output[ramp - 1], to, 1e-5f);
    EXPECT_NEAR (output[1999], to, 1e-6f);
}

//==============================================================================
// A filter change while a tone plays glides rather than jumps: no step from one sample to
// the next is much larger than the tone's own steepest step before or after the change.
struct ChangeCase
{
    const char* name;
    // Both act on the same record, one after the other, so after needs to set just the fields that
    // move.
    std::function<void (Parameters&)> before, after;
};

// Prints the case by name in failure messages, as for the response cases.
void PrintTo (const ChangeCase& c, std::ostream* os) { *os << c.name; }

class EqualiserChangeWhilePlaying : public ::testing::TestWithParam<ChangeCase> {};

TEST_P (EqualiserChangeWhilePlaying, MakesNoStepLargerThanTheToneItself)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    // The change comes at sample 24576, a whole number of 512-sample blocks, so the first render
    // ends on a full block. Half a second follows for settling, and steady is the 100 ms window
    // over which steps are measured.
    constexpr int change = 48 * 512, length = change + 24000, steady = 4800;

    EngineFixture fixture;
    auto eq = fixture.makePlugin<StandardEqualiserPlugin> (rate);
    Parameters p;
    c.before (p);
    eq->setParameters (p);

    // One continuous tone, cut in two below. Its phase runs on across the change, so a jump there
    // can come only from the plugin.
    const auto tone = makeSine (200.0, rate, (size_t) length, 0.5f);
    auto output = renderSignal (*eq, std::vector<float> (tone.begin(), tone.begin() + change), 512, 2);
    c.after (p);
    eq->setParameters (p);
    // Goes on with the same plugin without a reset, so its filters still hold the tone when the
    // new settings arrive.
    const auto rest = renderSignal (*eq, std::vector<float> (tone.begin() + change, tone.end()), 512, 2);
    output.insert (output.end(), rest.begin(), rest.end());

    // Compares each sample with the one before it, so from must be at least 1. Starting at the
    // change includes the step across the seam between the two renders.
    auto largestStep = [&] (int from, int to)
    {
        float step = 0.0f;
        for (int i = from; i < to; ++i)
            step = std::max (step, std::abs (output[(size_t) i] - output[(size_t) i - 1]));
        return step;
    };

    // The larger of the two settled stretches counts, because a change may leave the tone much
    // quieter. At 0.5 and 200 Hz the unfiltered tone steps by at most about 0.0131, which puts the
    // limit near 0.0164.
    const float toneStep = std::max (largestStep (change - steady, change), largestStep (length - steady, length));
    EXPECT_LE (largestStep (change, change + steady), 1.25f * toneStep) << c.name;
}

// The tone lies at 200 Hz, and the cases switch, move or invert a filter around it. The shelf case
// alone swings the gain by up to 40 dB while the tone plays.
INSTANTIATE_TEST_SUITE_P (Filters, EqualiserChangeWhilePlaying, ::testing::Values (
    ChangeCase { "low-pass switched on",
                 [] (Parameters&) {},
                 [] (Parameters& p) { p.lowPassEnabled = true; p.lowPassFrequencyHz = 1000.0f; } },
    ChangeCase { "high-pass switched on",
                 [] (Parameters&) {},
                 [] (Parameters& p) { p.highPassEnabled = true; p.highPassFrequencyHz = 2000.0f; } },
    ChangeCase { "high-pass switched off",
                 [] (Parameters& p) { p.highPassEnabled = true; p.highPassFrequencyHz = 2000.0f; },
                 [] (Parameters& p) { p.highPassEnabled = false; } },
    ChangeCase { "low-pass moved from 20 kHz to 500 Hz",
                 [] (Parameters& p) { p.lowPassEnabled = true; p.lowPassFrequencyHz = 20000.0f; },
                 [] (Parameters& p) { p.lowPassFrequencyHz = 500.0f; } },
    ChangeCase { "high-pass moved from 20 Hz to 1 kHz",
                 [] (Parameters& p) { p.highPassEnabled = true; p.highPassFrequencyHz = 20.0f; },
                 [] (Parameters& p) { p.highPassFrequencyHz = 1000.0f; } },
    ChangeCase { "low shelf from +20 to -20 dB under the tone",
                 [] (Parameters& p) { p.lowGainDb = 20.0f; p.lowFrequencyHz = 400.0f; },
                 [] (Parameters& p) { p.lowGainDb = -20.0f; } }
), [] (const auto& info) { return testNameFrom (info.param.name); });

} // namespace
