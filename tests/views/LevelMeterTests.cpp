/*
 * Checks the level meters in two parts. The drawing half paints scales, bars and stereo meters
 * into small transparent images and reads single rows, relying on meterLevelToY() for where a
 * level belongs. The ballistics half feeds MeterHolds one list of left and right levels per update
 * and follows the held peaks and clip flags. Time there is counted in updates, not read from a
 * clock, so the expected figures depend on the 30 Hz rate.
 */
#include "PixelTestSupport.h"

#include "views/LevelMeters.h"

#include <limits>

using namespace zendrel;
using namespace zendrel::test;

namespace
{
const juce::Colour lowGreen (0xff63b3a4), yellow (0xffd2c161), orange (0xffffa44f), red (0xffff5b5b);
const juce::Colour meterBackground (0xff29322e);
// 97 rows make 96 steps, so each of the eight segments is exactly 12 rows high and the marks fall
// on whole rows.
const juce::Rectangle<int> tallMeter (0, 0, 6, 97);

// The level and peak are independent, so a level of -100 leaves the bar dark and the peak line can
// be examined alone.
juce::Image drawBar (float level, bool showPeak = false, float peak = -60.0f)
{
    return paintImage (6, 97, [&] (juce::Graphics& g) { drawMeterBar (g, tallMeter, level, lowGreen, meterBackground, showPeak, peak); });
}
} // namespace

TEST (MeterScale, LevelsMapOntoEightEqualSegments)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float dB;
        juce::Rectangle<int> area;
        int y;
    };
    // Within a segment the scale is linear: -54 is half-way from -60 to -48, so it sits 6 rows
    // above the bottom, at 90. An offset area shifts the answer: 10 + 48 = 58. Levels out of range
    // stop at the ends, but NaN and both infinities go to the bottom, even the positive one.
    const Case cases[] = {
        { -18.0f, { 0, 0, 16, 97 }, 48 },  { -60.0f, { 0, 0, 16, 97 }, 96 }, { 0.0f, { 0, 0, 16, 97 }, 0 },
        { -54.0f, { 0, 0, 16, 97 }, 90 },  { -3.0f, { 0, 0, 16, 97 }, 12 },  { -18.0f, { 5, 10, 16, 97 }, 58 },
        { 6.0f, { 0, 0, 16, 97 }, 0 },     { -100.0f, { 0, 0, 16, 97 }, 96 }, { std::nanf (""), { 0, 0, 16, 97 }, 96 },
        { inf, { 0, 0, 16, 97 }, 96 },     { -inf, { 0, 0, 16, 97 }, 96 },
        { -3.0f, { 0, 7, 16, 1 }, 7 },     { 0.0f, { 0, 7, 16, 1 }, 7 },      // a one-pixel meter has one row
        { -3.0f, { 0, 7, 16, 0 }, 7 },     { -3.0f, { 0, 7, 0, 40 }, 7 },     // empty meters answer their top
    };

    for (const auto& c : cases)
        EXPECT_EQ (meterLevelToY (c.dB, c.area), c.y) << c.dB << " in " << c.area.toString();
}

TEST (MeterBar, ZonesFillFromTheBottomUpToTheLevel)
{
    // Rows: 0 dB at 0, -3 at 12, -6 at 24, -18 at 48, -60 at 96.
    const auto atMinus3 = drawBar (-3.0f);
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 11), meterBackground, 0));
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 12), red, 0)) << "exactly -3 dB lights one red row";
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 13), orange, 0));
    // A boundary row belongs to the louder zone: row 24, at -6 dB, is still orange and row 48, at
    // -18 dB, still yellow.
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 24), orange, 0));
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 25), yellow, 0));
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 48), yellow, 0));
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 49), lowGreen, 0));
    EXPECT_TRUE (closeTo (atMinus3.getPixelAt (2, 96), lowGreen, 0));

    // -30 dB sits at row 66 (half-way through the -36..-24 segment).
    const auto low = drawBar (-30.0f);
    EXPECT_TRUE (closeTo (low.getPixelAt (2, 65), meterBackground, 0));
    EXPECT_TRUE (closeTo (low.getPixelAt (2, 66), lowGreen, 0));

    EXPECT_TRUE (sameImage (drawBar (-100.0f), drawBar (std::nanf (""))));
    // -60 dB maps to row 96, which would otherwise light one green row.
    EXPECT_EQ (countColour (drawBar (-60.0f), tallMeter, lowGreen, 0), 0) << "silence lights nothing";
    EXPECT_TRUE (sameImage (drawBar (9.0f), drawBar (0.0f)));

    // Without any width nothing may appear, neither the background nor the peak line that is
    // switched on here.
    const auto none = paintImage (6, 10, [] (juce::Graphics& g) { drawMeterBar (g, { 0, 0, 0, 10 }, -6.0f, lowGreen, meterBackground, true, -3.0f); });
    EXPECT_EQ (countVisible (none, none.getBounds()), 0);
}

TEST (MeterBar, PeakLineAboveTheFloorInItsZoneColourTowardWhite)
{
    auto peakRow = [] (const juce::Image& image, int row) { return image.getPixelAt (2, row); };

    // Both of these peaks map to row 96; only the one further above -60 dB is drawn, so the
    // cut-off lies between -59.995 and -59.98.
    EXPECT_TRUE (closeTo (peakRow (drawBar (-100.0f, true, -59.995f), 96), meterBackground, 0));
    // The line's colour moves 44% towards white, giving about (168, 212, 204) for the green zone.
    EXPECT_TRUE (closeTo (peakRow (drawBar (-100.0f, true, -59.98f), 96), lowGreen.interpolatedWith (juce::Colours::white, 0.44f), 1));
    EXPECT_TRUE (closeTo (peakRow (drawBar (-100.0f, true, -10.0f), meterLevelToY (-10.0f, tallMeter)),
                          yellow.interpolatedWith (juce::Colours::white, 0.44f), 1));
    // A peak above 0 dB is held at the top row and takes the red zone's colour.
    EXPECT_TRUE (closeTo (peakRow (drawBar (-100.0f, true, 2.0f), 0), red.interpolatedWith (juce::Colours::white, 0.44f), 1));
    // A NaN peak leaves no line, and the next check shows that a valid peak is ignored while
    // showPeak is false.
    EXPECT_TRUE (sameImage (drawBar (-100.0f, true, std::nanf ("")), drawBar (-100.0f)));
    EXPECT_TRUE (sameImage (drawBar (-100.0f, false, -10.0f), drawBar (-100.0f)));
}

TEST (MeterScale, LabelsAppearAsTheMeterGrows)
{
    // The label area's rows around one mark: empty below the height that shows its label.
    auto labelPixels = [] (int meterHeight, int firstRow, int lastRow) {
        // The first rectangle holds the labels and the second is the meter they belong to. Only
        // the label columns, x 10 to 21, are counted, so tick marks elsewhere do not matter.
        const auto image = paintImage (60, 120, [&] (juce::Graphics& g) {
            drawMeterScale (g, { 10, 0, 12, meterHeight }, { 27, 0, 16, meterHeight }, juce::Colours::white, juce::Colours::white);
        });
        return countVisible (image, { 10, firstRow, 12, lastRow - firstRow + 1 });
    };

    EXPECT_EQ (labelPixels (93, 77, 83), 0) << "-48 dB needs 94 px";
    EXPECT_GT (labelPixels (94, 77, 83), 0);
    EXPECT_EQ (labelPixels (47, 32, 36), 0) << "-36 dB needs 48 px";
    EXPECT_GT (labelPixels (48, 32, 36), 0);

    // A meter of zero width hides its labels as well, although their own area has room.
    const auto none = paintImage (60, 40, [] (juce::Graphics& g) {
        drawMeterScale (g, { 10, 0, 12, 40 }, { 27, 0, 0, 40 }, juce::Colours::white, juce::Colours::white);
    });
    EXPECT_EQ (countVisible (none, none.getBounds()), 0);
}

TEST (StereoMeter, ColumnsClipMarkAndLiveFrame)
{
    // The lambda takes mono, live, clipped, while drawStereoMeter() takes clipped, mono, live.
    // Left is at -10 dB and right at -100, so the columns can be told apart.
    auto draw = [] (bool mono, bool live, bool clipped) {
        return paintImage (60, 140, [&] (juce::Graphics& g) {
            drawStereoMeter (g, { 20, 20, 16, 97 }, { -10.0f, -100.0f }, { -10.0f, -100.0f }, clipped, mono, live);
        });
    };

    // Mono: one 6-px column 5 px in, showing the left level.
    const auto mono = draw (true, false, false);
    // (16 - 6) / 2 = 5 puts the column at x 25 to 30. Row 110 is 6 rows above the meter's last
    // row, 116, low enough to be lit green at -10 dB.
    EXPECT_EQ (mono.getPixelAt (24, 110).getAlpha(), 0);
    EXPECT_TRUE (closeTo (mono.getPixelAt (25, 110), lowGreen, 0));
    EXPECT_TRUE (closeTo (mono.getPixelAt (30, 110), lowGreen, 0));
    EXPECT_EQ (mono.getPixelAt (31, 110).getAlpha(), 0);

    // Stereo: left column x 20-25, a 4-px gap, right column x 30-35.
    const auto stereo = draw (false, false, false);
    EXPECT_TRUE (closeTo (stereo.getPixelAt (22, 110), lowGreen, 0));
    EXPECT_EQ (stereo.getPixelAt (27, 110).getAlpha(), 0);
    EXPECT_TRUE (closeTo (stereo.getPixelAt (32, 110), meterBackground, 0));
    EXPECT_EQ (countColour (stereo, { 20, 15, 16, 3 }, juce::Colour (0xffff3b3b), 0), 0);

    const auto clipped = draw (false, false, true);
    // The mark fills its whole strip above the meter: 16 columns by 3 rows make 48 pixels.
    EXPECT_EQ (countColour (clipped, { 20, 15, 16, 3 }, juce::Colour (0xffff3b3b), 0), 48);

    // Live input: red-tinted columns, a frame around them and the "IN" badge above.
    const auto live = draw (false, true, false);
    EXPECT_TRUE (closeTo (live.getPixelAt (22, 110), juce::Colour (0xffd96b70), 0));
    EXPECT_TRUE (closeTo (live.getPixelAt (32, 110), juce::Colour (0xff39272b), 0));
    // The badge's lettering takes up part of these 180 pixels, so only a third of them must show
    // the badge colour.
    EXPECT_GT (countColour (live, { 19, 7, 18, 10 }, juce::Colour (0xffe9666e), 0), 60);
    EXPECT_EQ (countColour (stereo, { 19, 7, 18, 10 }, juce::Colour (0xffe9666e), 0), 0);
}

//==============================================================================
TEST (MeterBallistics, PeakHoldsThenFallsAgainstTime)
{
    // One update per tick of the 30 Hz timer: a -2 dB burst, then a steady -10 dB.
    MeterHolds holds;
    // Each pair holds one meter's left and right levels; the first update already sizes the holds.
    holds.update ({ { -2.0f, -10.0f } });
    EXPECT_FLOAT_EQ (holds.peaks[0].first, -2.0f);

    std::vector<float> leftPeaks;
    for (int tick = 0; tick < 40; ++tick)
    {
        holds.update ({ { -10.0f, -10.0f } });
        leftPeaks.push_back (holds.peaks[0].first);
    }

    // 24 updates (0.8 s) of hold, then 1.2 dB per update (36 dB/s) down to the level.
    for (int tick = 0; tick < 24; ++tick)
        EXPECT_FLOAT_EQ (leftPeaks[(size_t) tick], -2.0f) << tick;
    // Six steps of 1.2 bring the peak to -2 - 7.2 = -9.2; the seventh would give -10.4 and stops
    // at the level, -10.
    const float falling[] = { -3.2f, -4.4f, -5.6f, -6.8f, -8.0f, -9.2f, -10.0f, -10.0f };
    for (size_t i = 0; i < std::size (falling); ++i)
        EXPECT_NEAR (leftPeaks[24 + i], falling[i], 1e-4f) << i;

    EXPECT_FLOAT_EQ (holds.peaks[0].second, -10.0f) << "a steady level keeps its peak";
    EXPECT_FALSE (holds.clipped[0]);
}

TEST (MeterBallistics, ClipLatchesUntilTheMeterCountChanges)
{
    MeterHolds holds;
    // The clip threshold lies between -0.02 and -0.005 dB. Only the right channel comes near it,
    // so either channel alone can set the meter's flag.
    holds.update ({ { -12.0f, -0.02f }, { -100.0f, -100.0f } });
    EXPECT_FALSE (holds.clipped[0]);

    holds.update ({ { -12.0f, -0.005f }, { -100.0f, -100.0f } });
    EXPECT_TRUE (holds.clipped[0]);
    // 100 silent updates are over three seconds at 30 Hz, long after a held peak has begun to
    // fall, yet the flag stays.
    for (int i = 0; i < 100; ++i)
        holds.update ({ { -100.0f, -100.0f }, { -100.0f, -100.0f } });
    EXPECT_TRUE (holds.clipped[0]);
    // Flags are kept per meter: the first meter's clip must not mark the second.
    EXPECT_FALSE (holds.clipped[1]);

    // A click clears the flag and drops the held peak to the level.
    holds.update ({ { -3.0f, -3.0f }, { -100.0f, -100.0f } });
    holds.clear (0, { -40.0f, -41.0f });
    EXPECT_FALSE (holds.clipped[0]);
    EXPECT_FLOAT_EQ (holds.peaks[0].first, -40.0f);
    EXPECT_FLOAT_EQ (holds.peaks[0].second, -41.0f);
    // There are only two meters, so index 7 matches none and the call has to return without
    // reaching past them.
    holds.clear (7, { 0.0f, 0.0f });

    // A strip added: every hold starts again, no stale peak or flag.
    holds.update ({ { 0.0f, 0.0f }, { -100.0f, -100.0f } });
    // Makes sure there is a flag to lose before the meter count changes.
    ASSERT_TRUE (holds.clipped[0]);
    holds.update ({ { -50.0f, -50.0f }, { -100.0f, -100.0f }, { -20.0f, -20.0f } });
    ASSERT_EQ (holds.peaks.size(), 3u);
    EXPECT_FALSE (holds.clipped[0]);
    // Had the hold survived, this would still read the 0 dB peak of the previous update.
    EXPECT_FLOAT_EQ (holds.peaks[0].first, -50.0f);
    EXPECT_FLOAT_EQ (holds.peaks[2].first, -20.0f);
}
