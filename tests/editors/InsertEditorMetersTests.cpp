// The insert editor's meters: what the host makes of the plugin's meter block, the ballistics
// the editor applies, and what the meters show.

#include "InsertEditorTestHost.h"

namespace zendrel::test
{
namespace
{

TEST (InsertEditorTelemetry, PeaksInDecibelsWithAFloor)
{
    const std::pair<float, float> cases[] { { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 1.0e-6f, -100.0f },
                                            { 0.0f, -100.0f }, { -0.3f, -100.0f } };
    for (const auto& [peak, expected] : cases)
        EXPECT_NEAR (linearPeakToMeterDb (peak), expected, 1e-3) << peak;

    pedagogical::StandardInsertTelemetry block;
    block.inputPeakLeft = 1.0f;
    block.outputPeakRight = 0.5f;
    block.gainReductionDb = 4.5f;
    block.inputChannels = block.outputChannels = 2;   // the block's own counts are not used
    block.counter = 42;
    const auto t = makeInsertEditorTelemetry (block, 1);
    EXPECT_TRUE (t.pluginFound && t.pluginEnabled);
    EXPECT_EQ (t.inputPeakLeftDb, 0.0f);
    EXPECT_EQ (t.inputPeakRightDb, -100.0f);
    EXPECT_NEAR (t.outputPeakRightDb, -6.02f, 0.01f);
    EXPECT_EQ (t.gainReductionDb, 4.5f);
    EXPECT_EQ (t.inputChannels, 1);
    EXPECT_EQ (t.outputChannels, 1);
    EXPECT_EQ (t.counter, 42);
}

InsertEditorTelemetry reading (int counter, float peakDb, float reductionDb = 0.0f, int channels = 2)
{
    InsertEditorTelemetry t;
    t.pluginFound = t.pluginEnabled = true;
    t.counter = counter;
    t.inputPeakLeftDb = t.inputPeakRightDb = t.outputPeakLeftDb = t.outputPeakRightDb = peakDb;
    t.gainReductionDb = reductionDb;
    t.inputChannels = t.outputChannels = channels;
    return t;
}

TEST (InsertMeterBallistics, PeaksRiseAtOnceAndFallThreeQuartersOfADecibelPerTick)
{
    struct Step
    {
        InsertEditorTelemetry reading;
        float expectedPeak;
        float expectedReduction;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Step> steps {
        { reading (1, -10.0f, 20.0f), -10.0f, 20.0f },
        { reading (2, -40.0f, 0.0f), -10.75f, 19.35f },
        { reading (3, -10.5f, -4.0f), -10.5f, 18.7f },    // a negative reduction reads as none
        { reading (4, 20.0f, 200.0f), 12.0f, 96.0f },     // limits
        { reading (5, nan, nan), 11.25f, 95.35f },
        // The same block again: held for three ticks, then the meters fall to rest.
        { reading (5, 12.0f, 96.0f), 12.0f, 96.0f },
        { reading (5, 12.0f, 96.0f), 12.0f, 96.0f },
        { reading (5, 12.0f, 96.0f), 12.0f, 96.0f },
        { reading (5, 12.0f, 96.0f), 11.25f, 95.35f },
        { reading (5, 12.0f, 96.0f), 10.5f, 94.7f },
        { reading (6, -30.0f, 0.0f), 9.75f, 94.05f },
    };

    InsertMeterState state;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        state.update (steps[i].reading);
        for (float shown : state.shownPeaksDb)
            EXPECT_NEAR (shown, steps[i].expectedPeak, 1e-4) << "step " << i;
        EXPECT_NEAR (state.shownGainReductionDb, steps[i].expectedReduction, 1e-4) << "step " << i;
    }
}

TEST (InsertMeterBallistics, WithoutARunningPluginEverythingRests)
{
    InsertMeterState state;
    state.update (reading (1, -3.0f, 6.0f, 7));
    EXPECT_EQ (state.shownInputChannels, 2);   // counts limited to 0..2
    state.update (reading (2, -3.0f, 6.0f, -1));
    EXPECT_EQ (state.shownOutputChannels, 0);

    for (auto [found, enabled] : { std::pair { true, false }, std::pair { false, false } })
    {
        state.update (reading (3, -3.0f, 6.0f, 1));
        auto t = reading (9, -3.0f, 6.0f, 1);
        t.pluginFound = found;
        t.pluginEnabled = enabled;
        state.update (t);
        EXPECT_EQ (state.shownPeaksDb, (std::array<float, 4> { -100.0f, -100.0f, -100.0f, -100.0f }));
        EXPECT_EQ (state.shownGainReductionDb, 0.0f);
        EXPECT_EQ (state.shownInputChannels, 0);
        EXPECT_EQ (state.lastTelemetryCounter, 9);
        EXPECT_EQ (state.staleTicks, 0);
        EXPECT_EQ (state.pluginFound, found);
    }
}

TEST (InsertMeterBallistics, GainReductionScaleMarks)
{
    const std::pair<float, float> cases[] { { 0.0f, 0.0f }, { -2.0f, 0.0f }, { 3.0f, 0.2f },  { 9.0f, 0.5f },
                                            { 12.0f, 0.6f }, { 36.0f, 0.9f }, { 48.0f, 1.0f }, { 60.0f, 1.0f } };
    for (const auto& [dB, proportion] : cases)
        EXPECT_NEAR (gainReductionToProportion (dB), proportion, 1e-6) << dB;
    EXPECT_EQ (gainReductionToProportion (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

//==============================================================================
// The meters painted in the editors (equaliser input meter at (26, 87, 46, 148): bars from
// y 101 to 221, the space for them x 45..71; compressor gain reduction bar at (600, 101, 10, 182)).
class InsertMeterPicture : public ::testing::Test
{
protected:
    InsertEditorTestHost host;
    const juce::Colour meterBackground = juce::Colour (0xff171a1f).darker (0.25f);
    const juce::Colour unavailableRed { 0xffe15b64 };

    juce::Image paintAfterOneReading (bool equaliser)
    {
        auto editor = host.makeEditor (equaliser);
        editor->timerCallback();
        return paintToImage (*editor);
    }

    // The columns of the input meter's space that hold a bar's background at a quiet row.
    std::vector<int> barColumns (const juce::Image& image) const
    {
        std::vector<int> columns;
        for (int x = 45; x < 72; ++x)
            if (closeTo (image.getPixelAt (x, 105), meterBackground, 2))
                columns.push_back (x);
        return columns;
    }
};

TEST_F (InsertMeterPicture, OneBarForAMonoStripTwoOtherwise)
{
    host.telemetry = reading (1, -100.0f, 0.0f, 1);
    auto columns = barColumns (paintAfterOneReading (true));
    ASSERT_EQ (columns.size(), 11u);
    EXPECT_EQ (columns.front(), 53);

    for (int channels : { 2, 0 })   // no reading yet also shows two bars
    {
        host.telemetry = reading (1, -100.0f, 0.0f, channels);
        columns = barColumns (paintAfterOneReading (true));
        EXPECT_EQ (columns, (std::vector<int> { 49, 50, 51, 52, 53, 54, 55, 56, 60, 61, 62, 63, 64, 65, 66, 67 }));
    }
}

TEST_F (InsertMeterPicture, WithoutAPluginOrSwitchedOffTheMetersSayWhy)
{
    const juce::Rectangle<int> inputMeter (26, 87, 46, 148), reductionMeter (576, 87, 40, 224);

    auto image = paintAfterOneReading (false);   // no plugin on the strip
    EXPECT_GT (countNear (image, inputMeter, unavailableRed, 8), 5);
    EXPECT_GT (countNear (image, reductionMeter, unavailableRed, 8), 5);
    EXPECT_EQ (countNear (image, inputMeter, meterBackground, 2), 0);

    host.telemetry.pluginFound = true;           // switched off
    image = paintAfterOneReading (false);
    EXPECT_EQ (countNear (image, inputMeter, unavailableRed, 8), 0);
    EXPECT_GT (countNear (image, inputMeter, juce::Colour (0xff9ca6b3), 10), 5);
    EXPECT_EQ (countNear (image, reductionMeter, meterBackground, 2), 0);
}

// The word of a switched-off or missing plugin stands in the middle of the meter, where the
// scale's -18 dB line crosses it: no line runs through its letters.
TEST_F (InsertMeterPicture, TheMeterWordIsNotCrossedByTheScale)
{
    const juce::Rectangle<int> meter (31 + 19, 87 + 14, 46 - 19, 137 - 27);   // the compressor's input meter
    const int middle = meter.getY() + 55;                                      // the -18 dB line
    const auto line = [] (juce::Colour background) { return over (background, juce::Colour (0xffe9edf2), 0.5f); };

    host.telemetry.pluginFound = true;
    host.insertEnabled = false;
    auto image = paintAfterOneReading (false);
    const auto panel = image.getPixelAt (meter.getRight() - 1, middle - 20);
    EXPECT_GT (countNear (image, { meter.getX(), middle - 5, meter.getWidth(), 11 }, juce::Colour (0xff9ca6b3), 30), 10);   // the word
    EXPECT_EQ (countNear (image, { meter.getX(), middle, meter.getWidth(), 1 }, line (panel), 2), 0);

    host.telemetry.pluginFound = false;
    image = paintAfterOneReading (false);
    EXPECT_EQ (countNear (image, { meter.getX(), middle, meter.getWidth(), 1 }, line (panel), 2), 0);

    // A running plugin shows the scale's line across its meter.
    host.telemetry = reading (1, -100.0f, 0.0f, 2);
    host.insertEnabled = true;
    image = paintAfterOneReading (false);
    EXPECT_GT (countNear (image, { meter.getX(), middle - 1, meter.getWidth(), 3 }, line (meterBackground), 12), 10);
}

TEST_F (InsertMeterPicture, GainReductionFillsDownwardsFromTheTop)
{
    const auto fill = over (meterBackground, juce::Colour (0xffffc857), 0.9f);

    host.telemetry = reading (1, -20.0f, 12.0f);
    auto image = paintAfterOneReading (false);
    EXPECT_TRUE (pixelIs (image, 605, 102, fill));
    EXPECT_TRUE (pixelIs (image, 605, 205, fill));            // three fifths: rows 101..209
    EXPECT_TRUE (pixelIs (image, 605, 214, meterBackground));

    host.telemetry = reading (1, -20.0f, 50.0f);
    image = paintAfterOneReading (false);
    EXPECT_TRUE (pixelIs (image, 605, 280, fill));            // full
    host.telemetry = reading (1, -20.0f, 0.04f);
    image = paintAfterOneReading (false);
    EXPECT_TRUE (pixelIs (image, 605, 102, meterBackground)); // empty
}

TEST_F (InsertMeterPicture, TheLevelBarFollowsTheShownPeak)
{
    // -18 dB sits at the fifth of the eight scale segments: row 101 + 120 - 1 - 60 = 160 of the bars.
    host.telemetry = reading (1, -18.0f);
    auto image = paintAfterOneReading (true);
    EXPECT_FALSE (closeTo (image.getPixelAt (52, 165), meterBackground, 2));
    EXPECT_TRUE (pixelIs (image, 52, 150, meterBackground));
}

} // namespace
} // namespace zendrel::test
