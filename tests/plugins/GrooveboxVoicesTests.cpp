/*
 * Tests the drum voices as plain functions, without a plugin or a clock. A voice state and a noise
 * seed are set up by hand, then renderVoice is called once per sample until it clears the active
 * flag. Most checks run on the complete sound this yields: its length, peak, repeatability, first
 * samples and stereo position. The noise generator and the filters are also tested on their own,
 * with state that the caller keeps between calls.
 */
#include <plugins/GrooveboxVoices.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace gb = pedagogical::groovebox;

namespace
{

// Builds the state of a voice at its trigger. The variant is held to the voice's own highest one,
// so a test can ask every voice for variant 1 without checking first.
pedagogical::GrooveboxVoiceState triggered (int voice, int variant, float amplitude = 1.0f)
{
    pedagogical::GrooveboxVoiceState v;
    v.active = true;
    v.amplitude = amplitude;
    v.variant = std::clamp (variant, 0, gb::getMaxVariant (voice));
    return v;
}

// Renders a voice from its trigger until it ends; the left and right values of every sample.
std::vector<gb::StereoValue> renderWhole (int voice, int variant, double sampleRate, float amplitude = 1.0f)
{
    auto v = triggered (voice, variant, amplitude);
    const auto coefficients = gb::makeVoiceCoefficients (sampleRate);
    // Every call starts from the same seed, so two renders with equal arguments must match sample
    // for sample.
    std::uint32_t noise = gb::noiseSeed;
    std::vector<gb::StereoValue> out;

    // The limit of 10 seconds stops the loop if a voice never ends; the length checks would then
    // fail instead of the test hanging.
    while (out.size() < (size_t) (10.0 * sampleRate))
    {
        const auto value = gb::renderVoice (voice, v, coefficients, noise);
        // The call that ends the voice adds no sample, so the size of the result is the number of
        // samples that sounded.
        if (! v.active)
            break;
        out.push_back (value);
        // Moving time forward is the caller's job. Without this line the voice would stay at its
        // first sample and never reach its end.
        ++v.samplesSinceTrigger;
    }

    return out;
}

TEST (GrooveboxNoise, NeverSticksAtZeroAndStaysInRange)
{
    // A zero state is answered with the seed, so the generator recovers from it in one step.
    EXPECT_EQ (gb::nextNoiseState (0u), gb::noiseSeed);

    std::uint32_t state = gb::noiseSeed;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float x = gb::drawNoise (state);
        ASSERT_NE (state, 0u);
        lowest = std::min (lowest, x);
        highest = std::max (highest, x);
    }
    EXPECT_GE (lowest, -1.0f);
    EXPECT_LE (highest, 1.0f);
    // Staying in range would also hold for a constant; these two bounds make sure the draws reach
    // almost to both ends.
    EXPECT_LT (lowest, -0.99f);
    EXPECT_GT (highest, 0.99f);
}

TEST (GrooveboxVoices, EachVoiceEndsAtItsEndTime)
{
    struct Case { int voice; int variant; double endSeconds; };
    const Case cases[] = {
        { gb::kick, 0, 3.22 },       { gb::kick, 1, 1.33 },       { gb::kick, 2, 2.66 },
        { gb::snare, 0, 0.238 },     { gb::snare, 1, 0.301 },     { gb::snare, 2, 0.42 },
        { gb::closedHat, 0, 0.18 },  { gb::closedHat, 2, 0.264 }, { gb::openHat, 2, 1.74 },
        { gb::clap, 0, 0.35 },       { gb::clap, 1, 0.83 },
        { gb::percussion, 0, 1.6 },  { gb::percussion, 1, 1.2 },  { gb::percussion, 2, 0.28 },
    };

    for (double rate : { 44100.0, 48000.0 })
    {
        for (const auto& c : cases)
        {
            EXPECT_NEAR (gb::getVoiceEndTime (c.voice, c.variant), c.endSeconds, 1e-9) << c.voice << "/" << c.variant;

            // Sounding while t <= end: floor(end * rate) + 1 samples.
            const auto out = renderWhole (c.voice, c.variant, rate);
            // Snare variant 0 at 44100 Hz gives 0.238 * 44100 = 10495.8, so samples 0 to 10495
            // sound, 10496 in all. The tolerance of one sample covers products that should be
            // whole, such as 1.6 * 48000 = 76800, where rounding can fall on either side.
            EXPECT_NEAR ((double) out.size(), std::floor (c.endSeconds * rate) + 1.0, 1.0)
                << "voice " << c.voice << " variant " << c.variant << " at " << rate;
        }
    }

    // Whatever the amplitude.
    EXPECT_EQ (renderWhole (gb::percussion, 2, 44100.0, 0.05f).size(), renderWhole (gb::percussion, 2, 44100.0, 2.0f).size());
}

// Runs each variant at a low, a common and a high sample rate, since filter coefficients depend on
// the rate and could grow without bound at one of them.
TEST (GrooveboxVoices, EveryVariantIsFiniteAndBounded)
{
    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        for (int voice = 0; voice < gb::numVoices; ++voice)
        {
            for (int variant = 0; variant <= gb::getMaxVariant (voice); ++variant)
            {
                const auto out = renderWhole (voice, variant, rate, 2.0f); // the loudest trigger: level 3, gain 2
                ASSERT_FALSE (out.empty());

                float peak = 0.0f;
                for (const auto& s : out)
                {
                    ASSERT_TRUE (std::isfinite (s.left) && std::isfinite (s.right)) << voice << "/" << variant;
                    peak = std::max ({ peak, std::abs (s.left), std::abs (s.right) });
                }

                EXPECT_LT (peak, 8.0f) << "voice " << voice << " variant " << variant << " at " << rate;
                // The lower bound catches a variant that renders silence, which would pass the
                // other checks.
                EXPECT_GT (peak, 0.01f) << "voice " << voice << " variant " << variant << " at " << rate;
            }
        }
    }
}

TEST (GrooveboxVoices, SameSeedSameSound)
{
    for (int voice = 0; voice < gb::numVoices; ++voice)
    {
        const auto a = renderWhole (voice, 1, 44100.0);
        const auto b = renderWhole (voice, 1, 44100.0);
        // Compared first so that the loop below cannot read past the end of b.
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE (a[i].left == b[i].left && a[i].right == b[i].right) << voice << " at " << i;
    }
}

// Hats must begin at exactly zero and move from the second sample on, while the snare has to be
// loud on its very first sample.
TEST (GrooveboxVoices, SnareStartsAtFullLevelWhileHatsRampIn)
{
    const auto snare = renderWhole (gb::snare, 0, 44100.0);
    EXPECT_GT (std::abs (snare[0].left), 0.05f);

    for (int hat : { gb::closedHat, gb::openHat })
    {
        const auto out = renderWhole (hat, 1, 44100.0);
        EXPECT_EQ (out[0].left, 0.0f);
        EXPECT_NE (out[1].left, 0.0f);
    }
}

TEST (GrooveboxVoices, PanningPlacesEachVoice)
{
    // Equal-power pan: left² + right² keeps the mono power; the sign of right - left tells the side.
    const auto centre = gb::equalPowerPan (1.0f, 0.0f);
    EXPECT_FLOAT_EQ (centre.left, std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (centre.right, std::sqrt (0.5f));

    struct Case { int voice; int variant; float pan; };
    // The clap appears twice because its position depends on the variant: slightly left for 0 and
    // to the right for 1.
    for (auto c : { Case { gb::kick, 0, 0.0f }, Case { gb::snare, 0, 0.1f }, Case { gb::closedHat, 0, -0.34f },
                    Case { gb::openHat, 0, 0.38f }, Case { gb::clap, 0, -0.08f }, Case { gb::clap, 1, 0.26f },
                    Case { gb::percussion, 2, 0.27f } })
    {
        const auto out = renderWhole (c.voice, c.variant, 44100.0);
        // One eighth into the sound is well past the ramp at the start, where a hat's first sample
        // is zero and would give no ratio.
        const auto& s = out[out.size() / 8];
        ASSERT_NE (s.left, 0.0f);
        // The ratio of the sides depends only on the pan, not on the level. For the open hat at
        // 0.38 it is sqrt (1.38 / 0.62), about 1.49; values under 1 lie to the left.
        EXPECT_NEAR (s.right / s.left, std::sqrt ((1.0f + c.pan) / (1.0f - c.pan)), 1e-4f) << c.voice << "/" << c.variant;
    }
}

TEST (GrooveboxVoices, FiltersFollowTheirFormulas)
{
    // A one-pole low-pass settles on a constant input; its cutoff is held under 0.45 x rate.
    float y = 0.0f;
    for (int i = 0; i < 2000; ++i)
        gb::onePoleLowPass (1.0f, y, 1000.0, 44100.0);
    EXPECT_NEAR (y, 1.0f, 1e-4f);

    float a = 0.0f, b = 0.0f;
    // One million Hz is far over the limit of 0.45 * 44100 = 19845 Hz, so both calls must use the
    // same cutoff and agree exactly.
    gb::onePoleLowPass (1.0f, a, 1.0e6, 44100.0);
    gb::onePoleLowPass (1.0f, b, 0.45 * 44100.0, 44100.0);
    EXPECT_EQ (a, b);

    // The state-variable filter's low output passes DC, its band output does not.
    std::array<float, 2> s {};
    gb::FilterOutput o;
    // The filter keeps its memory in s from call to call. 20000 samples are about 0.45 s, long
    // enough for the response to the initial jump to die away.
    for (int i = 0; i < 20000; ++i)
        o = gb::stateVariableFilter (1.0f, s, 500.0, 0.7, 44100.0);
    EXPECT_NEAR (o.low, 1.0f, 1e-3f);
    EXPECT_NEAR (o.band, 0.0f, 1e-3f);
}

} // namespace
