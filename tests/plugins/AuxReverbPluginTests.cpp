/*
 * Checks a stereo reverb by its impulse response: when the early reflections and the late field
 * arrive, how loud they are on each side, and how fast the sound decays. Expected times and gains
 * are computed from the family constants, so the tests follow that table when it changes. As in
 * the delay tests, settings go in before initialise, rendering replaces the input with the wet
 * signal, and some checks compare against a second plugin. The last tests cover bad input, silence
 * around the life cycle and stability over minutes.
 */
#include "AuxEffectTestSupport.h"
#include <plugins/AuxReverbPlugin.h>
#include <gtest/gtest.h>

using pedagogical::AuxReverbPlugin;

namespace
{

using Params = AuxReverbPlugin::Parameters;

struct ReverbFixture : public ::testing::Test
{
    auxtest::PluginHost host;
    juce::ReferenceCountedObjectPtr<AuxReverbPlugin> reverb = host.create<AuxReverbPlugin>();

    void prepare (Params p, double rate = 48000.0)
    {
        reverb->setParameters (p);
        auxtest::initialise (*reverb, rate);
    }

    // Renders in place, so the impulse itself is gone from the result. The plugin is not reset
    // first: call this once after prepare, or the tail of the previous response will be mixed in.
    juce::AudioBuffer<float> impulseResponse (int samples, float left = 1.0f, float right = 1.0f)
    {
        auto buffer = auxtest::silence (2, samples);
        buffer.setSample (0, 0, left);
        buffer.setSample (1, 0, right);
        auxtest::render (*reverb, buffer);
        return buffer;
    }
};

// RT60 of an impulse response: Schroeder's backward-integrated energy, a straight line
// fitted between -5 and -35 dB, extended to -60 dB.
double measureRt60 (const juce::AudioBuffer<float>& ir, double rate)
{
    const int n = ir.getNumSamples();
    // The extra last entry stays 0 and starts the backward sum, so decay[i] is the energy from
    // sample i to the end and decay[0] is the total. The response must not be silent, because
    // decay[0] is a divisor below.
    std::vector<double> decay ((size_t) n + 1, 0.0);
    for (int i = n - 1; i >= 0; --i)
    {
        double e = 0.0;
        for (int ch = 0; ch < ir.getNumChannels(); ++ch)
            e += (double) ir.getSample (ch, i) * (double) ir.getSample (ch, i);
        decay[(size_t) i] = decay[(size_t) i + 1] + e;
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        const double db = 10.0 * std::log10 (decay[(size_t) i] / decay[0]);
        // The energy left can only fall, so the part above -5 dB is skipped once and the loop can
        // stop at the first value below -35 dB. The response must run well past that point, or its
        // cut end bends the curve down and the time comes out too short.
        if (db > -5.0)
            continue;
        if (db < -35.0)
            break;
        const double t = i / rate;
        sx += t; sy += db; sxx += t * t; sxy += t * db;
        ++count;
    }

    // Least-squares slope of the level in dB per second. A slope of -33.3 gives -60 / -33.3 = 1.8
    // s.
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

//==============================================================================
TEST (AuxReverbParameters, SanitisedIntoRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { Params in, out; };
    // An unknown family falls back to 0 instead of the nearest one, so 7 does not become 3.
    // Non-finite values take the defaults, finite ones are clamped: 0..150 ms, 0.2..6 s, and 0..1
    // for size and damping.
    const Case cases[] = {
        { { 2, 40.0f, 3.0f, 0.3f, 0.8f }, { 2, 40.0f, 3.0f, 0.3f, 0.8f } },
        { { 7, 25.0f, 1.8f, 2.0f, 0.45f }, { 0, 25.0f, 1.8f, 1.0f, 0.45f } },
        { { -1, nan, nan, nan, nan }, { 0, 25.0f, 1.8f, 0.55f, 0.45f } },
        { { 3, inf, -inf, inf, -inf }, { 3, 25.0f, 1.8f, 0.55f, 0.45f } },
        { { 1, -5.0f, 0.1f, -1.0f, -1.0f }, { 1, 0.0f, 0.2f, 0.0f, 0.0f } },
        { { 1, 200.0f, 10.0f, 1.5f, 1.5f }, { 1, 150.0f, 6.0f, 1.0f, 1.0f } },
    };

    for (auto c : cases)
    {
        const auto s = pedagogical::sanitiseAuxReverbParameters (c.in);
        EXPECT_EQ (s.family, c.out.family);
        EXPECT_EQ (s.preDelayMs, c.out.preDelayMs);
        EXPECT_EQ (s.decaySeconds, c.out.decaySeconds);
        EXPECT_EQ (s.size, c.out.size);
        EXPECT_EQ (s.damping, c.out.damping);
    }
}

TEST_F (ReverbFixture, TailLengthIsPreDelayPlusDecayCappedAtThreeSeconds)
{
    struct Case { Params p; double seconds; };
    const Case cases[] = {
        { { 0, 150.0f, 6.0f, 0.5f, 0.5f }, 3.0 },
        { { 0, 25.0f, 1.8f, 0.5f, 0.5f }, 1.825 },
        { { 2, 0.0f, 0.05f, 0.5f, 0.5f }, 0.2 },   // decay raised to its floor
        { { 1, 500.0f, 2.5f, 0.5f, 0.5f }, 2.65 }, // pre-delay capped at 150 ms
    };

    for (auto c : cases)
    {
        reverb->setParameters (c.p);
        EXPECT_NEAR (reverb->getTailLength(), c.seconds, 1e-6) << c.p.preDelayMs << " ms, " << c.p.decaySeconds << " s";
    }
}

TEST (AuxReverbDamping, CoefficientFromDampingAndBrightness)
{
    // Full damping removes the brightness term, so all four families must meet at the floor of
    // 0.025.
    for (int family = 0; family < 4; ++family)
        EXPECT_FLOAT_EQ (pedagogical::reverbDampingCoefficient (1.0f, pedagogical::getReverbFamilyConstants (family).brightness), 0.025f);

    EXPECT_FLOAT_EQ (pedagogical::reverbDampingCoefficient (0.0f, pedagogical::getReverbFamilyConstants (2).brightness), 0.975f);
    // The undamped part enters squared: 0.55 * 0.55 * 0.78 * 0.95 = 0.2242, plus the floor of
    // 0.025 gives about 0.2492.
    EXPECT_FLOAT_EQ (pedagogical::reverbDampingCoefficient (0.45f, 0.78f), 0.55f * 0.55f * 0.78f * 0.95f + 0.025f);
}

TEST_F (ReverbFixture, LinesSizedForTheLongestSettingsAtTheUsableRate)
{
    struct Case { double rate; int preDelay, late; };
    // The pre-delay line holds 225 ms and each late line checked holds 120 ms, plus four samples:
    // 10800 + 4 and 5760 + 4 at 48000. At 44100 the 9922.5 samples round up to 9923. Zero and
    // infinite rates are sized as 44100.
    const Case cases[] = { { 48000.0, 10804, 5764 }, { 44100.0, 9927, 5296 },
                           { 0.0, 9927, 5296 }, { std::numeric_limits<double>::infinity(), 9927, 5296 } };

    for (auto c : cases)
    {
        auxtest::initialise (*reverb, c.rate);
        EXPECT_EQ (auxtest::Peer::preDelayLineLength (*reverb), c.preDelay) << c.rate;
        EXPECT_EQ (auxtest::Peer::lateLineLength (*reverb), c.late) << c.rate;
    }
}

//==============================================================================
// A left impulse: the first two reflections after the pre-delay, their level and how much
// of them crosses to the right side, then the first echo of the late field.
class ReverbEarlyReflections : public ReverbFixture, public ::testing::WithParamInterface<int> {};

TEST_P (ReverbEarlyReflections, FollowTheFamilyTable)
{
    const int family = GetParam();
    const auto& row = pedagogical::getReverbFamilyConstants (family);
    prepare ({ family, 25.0f, 1.8f, 0.55f, 0.45f });
    const auto ir = impulseResponse (6000, 1.0f, 0.0f);

    const float earlyScale = 0.55f * 1.05f + 0.45f;
    // 48 samples make a millisecond, and 1200 are the 25 ms of pre-delay. The size of 0.55
    // stretches the table's reflection times by 0.55 * 1.05 + 0.45 = 1.0275.
    const int firstArrival = (int) std::floor (earlyScale * row.reflectionDelaysMs[0] * 48.0f + 1200.0f);
    EXPECT_EQ (auxtest::peak (ir, 0, firstArrival), 0.0f) << "wet only, silent until the first reflection";

    for (int k = 0; k < 2; ++k)
    {
        const float arrival = earlyScale * row.reflectionDelaysMs[(size_t) k] * 48.0f + 1200.0f;
        const int from = (int) std::floor (arrival) - 1;
        const float cross = (k == 0 ? 0.12f : 0.42f) * row.width;

        // The interpolated read shares each reflection between two neighbouring samples.
        float left = 0.0f, right = 0.0f;
        // The two interpolation weights add up to 1, so the sum over the neighbourhood gives back
        // the full gain wherever the fraction falls. The window starts one sample early to allow
        // for rounding of the arrival time.
        for (int i = from; i < from + 4; ++i)
        {
            left += ir.getSample (0, i);
            right += ir.getSample (1, i);
        }

        EXPECT_NEAR (left, row.reflectionGains[(size_t) k] * (1.0f - cross), 1e-5f) << "reflection " << k;
        EXPECT_NEAR (right, row.reflectionGains[(size_t) k] * cross, 1e-5f) << "reflection " << k;
        EXPECT_GT (ir.getSample (0, (int) std::floor (arrival)) + ir.getSample (0, (int) std::ceil (arrival)), 0.0f);
    }

    // The late field answers first through its shortest line, fed 0.42 of the left input,
    // with opposite signs on the two sides.
    const float lateScale = 0.55f * 0.75f + 0.65f;
    // The late field has its own size scale, here 0.55 * 0.75 + 0.65 = 1.0625. The first pass is
    // expected at exactly lateGain * 0.42, so neither decay nor damping may have reduced it yet.
    const float lateArrival = lateScale * row.lateLengthsMs[0] * 48.0f + 1200.0f;
    float left = 0.0f, right = 0.0f;
    for (int i = (int) std::floor (lateArrival) - 1; i < (int) std::floor (lateArrival) + 3; ++i)
    {
        left += ir.getSample (0, i);
        right += ir.getSample (1, i);
    }

    EXPECT_NEAR (left, row.lateGain * 0.42f, 1e-5f);
    EXPECT_NEAR (right, -row.lateGain * 0.42f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (Families, ReverbEarlyReflections, ::testing::Values (0, 1, 2, 3));

TEST_F (ReverbFixture, PreDelayChangeGlidesOver25Milliseconds)
{
    // Pre-delay 1200 -> 0 samples from sample 600 on, one sample less per sample: the room's
    // first reflection (350.17 samples after the pre-delay) is caught half way down the
    // glide, where 2t - 2149.17 crosses 0. A jump would let the third reflection through at
    // 824 already; without a change nothing would sound before 1550.
    prepare ({ 0, 25.0f, 1.8f, 0.55f, 0.45f });
    auto buffer = auxtest::silence (2, 3000);
    buffer.setSample (0, 0, 1.0f);

    auxtest::render (*reverb, buffer, 0, 600);
    reverb->setParameters ({ 0, 0.0f, 1.8f, 0.55f, 0.45f });
    auxtest::render (*reverb, buffer, 600, 2400);

    int firstSound = -1;
    for (int i = 0; i < buffer.getNumSamples() && firstSound < 0; ++i)
        if (buffer.getSample (0, i) != 0.0f)
            firstSound = i;

    // At sample 1074 the read position is 2 * 1074 - 2149.17 = -1.17, still before the impulse. At
    // 1075 it is 0.83, between samples 0 and 1, so the impulse comes through with a weight of
    // 0.17.
    EXPECT_EQ (firstSound, 1075);
}

//==============================================================================
struct DecayCase { int family; float decaySeconds; float size; float damping; };

class ReverbDecay : public ReverbFixture, public ::testing::WithParamInterface<DecayCase> {};

// The set RT60 is the decay of the low frequencies: damping shortens the highs on purpose,
// so the decay is measured below 100 Hz.
TEST_P (ReverbDecay, ImpulseResponseFallsBy60dBInTheSetTime)
{
    const auto c = GetParam();
    prepare ({ c.family, 25.0f, c.decaySeconds, c.size, c.damping });
    // 1.6 times the decay time lets the level fall by about 96 dB, far below the -35 dB where the
    // fit ends. The extra 0.3 s covers the pre-delay and the build-up.
    auto ir = impulseResponse ((int) (48000.0 * (c.decaySeconds * 1.6 + 0.3)));

    for (int ch = 0; ch < 2; ++ch)
        for (int pass = 0; pass < 2; ++pass)
        {
            // A new filter for each pass and channel, so no state carries over; the second pass
            // doubles the slope and keeps more of the damped highs out of the measurement.
            juce::IIRFilter lowPass;
            lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (48000.0, 100.0));
            lowPass.processSamples (ir.getWritePointer (ch), ir.getNumSamples());
        }

    EXPECT_NEAR (measureRt60 (ir, 48000.0), c.decaySeconds, 0.1 * c.decaySeconds);
}

std::vector<DecayCase> decayCases()
{
    struct SizeAndDamping { float size, damping; };
    std::vector<DecayCase> cases;
    // Four families, three decay times and three size and damping pairs make 36 cases, with both
    // ends of the size range among them.
    for (int family = 0; family < 4; ++family)
        for (float decay : { 0.6f, 1.8f, 6.0f })
            for (auto sd : { SizeAndDamping { 0.55f, 0.45f }, SizeAndDamping { 1.0f, 0.0f }, SizeAndDamping { 0.0f, 0.6f } })
                cases.push_back ({ family, decay, sd.size, sd.damping });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Families, ReverbDecay, ::testing::ValuesIn (decayCases()));

//==============================================================================
TEST_F (ReverbFixture, MonoInputMatchesTheLeftSideOfIdenticalStereoInput)
{
    prepare ({ 1, 10.0f, 2.0f, 0.7f, 0.3f });
    auto mono = auxtest::noise (1, 30000);
    auxtest::render (*reverb, mono);

    auto reference = host.create<AuxReverbPlugin>();
    reference->setParameters ({ 1, 10.0f, 2.0f, 0.7f, 0.3f });
    auxtest::initialise (*reference, 48000.0);
    auto stereo = auxtest::noise (1, 30000);
    stereo.setSize (2, 30000, true);
    stereo.copyFrom (1, 0, stereo, 0, 0, 30000);
    auxtest::render (*reference, stereo);

    ASSERT_EQ (mono.getNumChannels(), 1);
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;

    // Identical sides still give two different outputs: the matrix signs and the widths differ.
    EXPECT_GT (std::abs (stereo.getSample (0, 20000) - stereo.getSample (1, 20000)), 0.0f);
}

TEST_F (ReverbFixture, NonFiniteInputLeavesNoTrace)
{
    const Params p { 2, 5.0f, 1.0f, 0.5f, 0.3f };
    prepare (p);
    const int impulseAt = 24000, length = 48000;

    auto buffer = auxtest::silence (2, impulseAt + length);
    // The bad samples come half a second before the impulse. With a decay of 1 s, anything they
    // left behind would have lost only about 30 dB by then and would show against the reference.
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 1, std::numeric_limits<float>::infinity());
    buffer.setSample (0, impulseAt, 1.0f);
    buffer.setSample (1, impulseAt, 1.0f);
    auxtest::render (*reverb, buffer);
    EXPECT_TRUE (auxtest::allFinite (buffer));

    auto reference = host.create<AuxReverbPlugin>();
    reference->setParameters (p);
    auxtest::initialise (*reference, 48000.0);
    auto clean = auxtest::silence (2, length);
    clean.setSample (0, 0, 1.0f);
    clean.setSample (1, 0, 1.0f);
    auxtest::render (*reference, clean);

    // Without this, two silent outputs would pass the comparison below.
    ASSERT_GT (auxtest::peak (clean, 0, length), 0.1f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (buffer.getSample (ch, impulseAt + i), clean.getSample (ch, i), 1e-6f) << ch << " " << i;
}

//==============================================================================
TEST_F (ReverbFixture, SilentBeforeInitialiseAfterDeinitialiseAndAfterReset)
{
    auto before = auxtest::noise (2, 4000);
    auxtest::render (*reverb, before);
    EXPECT_EQ (auxtest::peak (before, 0, 4000), 0.0f);

    auxtest::initialise (*reverb, 48000.0);
    auto running = auxtest::noise (2, 4000);
    auxtest::render (*reverb, running);
    EXPECT_GT (auxtest::peak (running, 0, 4000), 0.01f);

    reverb->reset();
    // Silent input after the reset: with the noise still in the lines its tail would sound here,
    // so the output must be exactly 0.
    auto afterReset = auxtest::silence (2, 20000);
    auxtest::render (*reverb, afterReset);
    EXPECT_EQ (auxtest::peak (afterReset, 0, 20000), 0.0f);

    reverb->deinitialise();
    EXPECT_EQ (auxtest::Peer::preDelayLineLength (*reverb), 0);
    EXPECT_EQ (auxtest::Peer::lateLineLength (*reverb), 0);
    auto after = auxtest::noise (3, 4000);
    auxtest::render (*reverb, after);
    EXPECT_EQ (auxtest::peak (after, 0, 4000), 0.0f);
}

TEST_F (ReverbFixture, StaysBoundedForMinutesAtTheLongestDecayAndLargestSize)
{
    for (int family = 0; family < 4; ++family)
    {
        prepare ({ family, 150.0f, 6.0f, 1.0f, 0.0f });
        const int rate = 48000, seconds = 120;
        auto buffer = auxtest::noise (2, rate * seconds, 1.0f, family + 11);
        auxtest::render (*reverb, buffer, 0, -1, 512);

        EXPECT_TRUE (auxtest::allFinite (buffer));
        // By 20 s the field has had more than three decay times to settle, so this is the steady
        // level. A loop that gained even slightly would be well above it 90 s later.
        const float early = auxtest::peak (buffer, rate * 20, rate * 10);
        const float late = auxtest::peak (buffer, rate * (seconds - 10), rate * 10);
        EXPECT_LT (late, 1.5f * early) << family;
        EXPECT_LT (late, 4.0f) << family;

        auto tail = auxtest::silence (2, rate * 15);
        auxtest::render (*reverb, tail, 0, -1, 512);
        // After 13 s without input a decay of 6 s has fallen by about 130 dB; the test asks for
        // only 60 dB.
        EXPECT_LT (auxtest::peak (tail, rate * 13, rate * 2), 1.0e-3f * late) << family;
    }
}

} // namespace
