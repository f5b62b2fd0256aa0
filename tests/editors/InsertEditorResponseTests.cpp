// What the insert editor draws: the response it computes must be the response of the filters
// and the gain computer the plugins run, and the picture must show it where it belongs.

#include "InsertEditorTestHost.h"

#include "editors/InsertResponse.h"
#include "editors/InsertResponseDrawings.h"

#include <complex>

namespace zendrel::test
{
namespace
{

// |H(e^jw)| of one section from its stored coefficients, as complex arithmetic gives it.
double complexMagnitudeDb (const juce::IIRCoefficients& k, double f, double rate)
{
    // The point lies on the unit circle at the angle -2*pi*f/rate: it is 1 at 0 Hz and -j at 12000
    // Hz of 48000.
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / rate);   // z^-1
    const std::complex<double> numerator = (double) k.coefficients[0] + (double) k.coefficients[1] * z
                                           + (double) k.coefficients[2] * z * z;
    // The five stored numbers are b0, b1, b2, a1, a2, already divided by a0, so the constant term
    // here is a plain 1.
    const std::complex<double> denominator = 1.0 + (double) k.coefficients[3] * z + (double) k.coefficients[4] * z * z;
    // Nothing limits the result from below, and a zero numerator would give minus infinity. That
    // is why the silent section further down is compared with a literal and not with this
    // function.
    return 20.0 * std::log10 (std::abs (numerator / denominator));
}

// The filters the plugin runs for a strip's settings, evaluated independently of the editor.
double pluginFiltersDb (const InsertParameters& p, double f, double rate)
{
    // The settings pass through the same sanitising step as in renderedGainDb, so limits and
    // fallbacks are applied before any coefficient is designed.
    const auto settings = pedagogical::sanitiseParameters (makeEqualiserParameters (p));
    const auto stages = pedagogical::designEqualiserStages (settings, rate);
    double sum = 0.0;
    for (int s = 0; s < pedagogical::numEqualiserStages; ++s)
    {
        // The two pass filters have a switch and no gain that could make them neutral, so a
        // disabled one has to be left out of the sum. The four stages between them need no such
        // test, since at 0 dB they add nothing.
        if ((s == 0 && ! settings.highPassEnabled) || (s == 5 && ! settings.lowPassEnabled))
            continue;
        // The stages run in series, so their magnitudes multiply and their decibels add. The
        // frequency is limited first, because the sections cannot be evaluated right up to half
        // the rate.
        sum += complexMagnitudeDb (stages[(size_t) s], pedagogical::limitFrequencyToSampleRate (f, rate), rate);
    }
    return sum;
}

// The gain the running equaliser gives a sine, measured on its output.
double renderedGainDb (const InsertParameters& p, double f, double rate)
{
    // The settings are published before the processor is initialised, so the first block already
    // runs with them.
    pedagogical::StandardEqualiserPlugin::Processor processor;
    processor.publish (pedagogical::sanitiseParameters (makeEqualiserParameters (p)));
    processor.initialise (rate);

    const int block = 512;
    // The first 0.3 s, 14400 samples at 48 kHz, are played but not measured, so the filters'
    // start-up transient stays out of the result.
    const int settle = (int) (rate * 0.3);
    const int periods = 200;
    // The window holds 200 whole periods, 9600 samples for 1000 Hz at 48 kHz. Over whole periods
    // sine and cosine are orthogonal and a constant offset cancels, which the correlation below
    // relies on.
    const int window = (int) std::round (periods * rate / f);
    juce::AudioBuffer<float> buffer (2, block);
    double sine = 0.0, cosine = 0.0;
    const double amplitude = 0.1;

    // Whole blocks are always processed, so the last one may run past the window: for 1000 Hz at
    // 48 kHz, 24000 samples are needed and 47 blocks give 24064. The surplus is dropped when n is
    // tested.
    for (int start = 0; start < settle + window; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            // The phase comes from the absolute sample number, so the sine continues across block
            // borders without a jump.
            const auto x = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * f * (start + i) / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.process (buffer, 0, block);
        for (int i = 0; i < block; ++i)
        {
            const int n = start + i;
            if (n < settle || n >= settle + window)
                continue;
            const double phase = 2.0 * juce::MathConstants<double>::pi * f * n / rate;
            // Output of amplitude A and any phase shift adds up to A*window/2*cos(shift) here and
            // A*window/2*sin(shift) in the other sum.
            sine += buffer.getSample (0, i) * std::sin (phase);
            cosine += buffer.getSample (0, i) * std::cos (phase);
        }
    }
    // The hypotenuse of the two sums is A*window/2 whatever the shift, so the phase the filters
    // add does not alter the measured gain.
    const double measured = 2.0 * std::hypot (sine, cosine) / window;
    return 20.0 * std::log10 (measured / amplitude);
}

InsertParameters midBoost (double gainDb = 6.0, double frequency = 1000.0)
{
    // Only the mid band is set. Everything else keeps its default, which the first test below
    // shows to be flat.
    InsertParameters p;
    p.eqMidGainDb = gainDb;
    p.eqMidFrequencyHz = frequency;
    return p;
}

//==============================================================================
TEST (InsertResponse, StagesAtTheirSettingsAndAtTheEdges)
{
    // Default settings must leave each stage at 0 dB, not just their sum, or two stages could hide
    // each other's error.
    const InsertParameters flat;
    for (double f : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        const auto r = computeEqualiserResponse (flat, f, 48000.0);
        for (double v : { r.highPassDb, r.lowShelfDb, r.lowMidDb, r.highMidDb, r.highShelfDb, r.lowPassDb, r.filtersDb })
            EXPECT_NEAR (v, 0.0, 1e-4) << f;
    }

    EXPECT_NEAR (computeEqualiserResponse (midBoost(), 1000.0, 44100.0).lowMidDb, 6.0, 0.01);

    // An unusable rate is 44.1 kHz, where nothing above 21609 Hz can be evaluated.
    auto shelf = flat;
    // A shelf at 15 kHz is still changing near the top of the range, so its value there shows
    // which frequency was really evaluated.
    shelf.eqHighGainDb = 9.0;
    shelf.eqHighFrequencyHz = 15000.0;
    // 21609 Hz is 0.49 * 44100. Asking for 22000 Hz must give exactly this value, both at 44100
    // and at the rates 0 and NaN that fall back to it.
    const double at21609 = computeEqualiserResponse (shelf, 21609.0, 44100.0).highShelfDb;
    for (double rate : { 0.0, std::nan (""), 44100.0 })
        EXPECT_DOUBLE_EQ (computeEqualiserResponse (shelf, 22000.0, rate).highShelfDb, at21609);

    // Out-of-range and non-finite settings are designed as the plugin designs them.
    auto highPass = flat;
    highPass.eqHighPassEnabled = true;
    // 5000 Hz has to be designed as 2000 Hz, the upper limit of this setting. The comparison is
    // made at 1500 Hz, where corners at 2000 and 5000 Hz would differ clearly.
    highPass.eqHighPassFrequencyHz = 5000.0;
    auto highPassAt2000 = highPass;
    highPassAt2000.eqHighPassFrequencyHz = 2000.0;
    EXPECT_DOUBLE_EQ (computeEqualiserResponse (highPass, 1500.0, 48000.0).highPassDb,
                      computeEqualiserResponse (highPassAt2000, 1500.0, 48000.0).highPassDb);

    auto nanQ = midBoost();
    // A NaN Q must act as the default Q. The check is made at 700 Hz because at the centre, 1000
    // Hz, the gain is 6 dB for every Q and would prove nothing.
    nanQ.eqMidQ = std::nan ("");
    EXPECT_DOUBLE_EQ (computeEqualiserResponse (nanQ, 700.0, 48000.0).lowMidDb,
                      computeEqualiserResponse (midBoost(), 700.0, 48000.0).lowMidDb);

    highPass.eqHighPassFrequencyHz = 80.0;
    // At its corner frequency the filter passes 1/sqrt(2) of the amplitude, which is -3.01 dB.
    EXPECT_NEAR (computeEqualiserResponse (highPass, 80.0, 44100.0).highPassDb, -3.01, 0.05);
    // 10 Hz lies three octaves below the corner, so the stage is far down, yet the value must not
    // fall under the floor of -240 dB.
    const double farBelow = computeEqualiserResponse (highPass, 10.0, 44100.0).highPassDb;
    EXPECT_LT (farBelow, -20.0);
    EXPECT_GE (farBelow, -240.0);

    // The levels count in the total only.
    auto levels = flat;
    // An input level of 30 dB is read as 24, its upper limit, so the total is 24 - 5 = 19 dB while
    // the filters' sum stays at 0.
    levels.eqInputGainDb = 30.0;
    levels.eqOutputGainDb = -5.0;
    const auto r = computeEqualiserResponse (levels, 1000.0, 48000.0);
    EXPECT_NEAR (r.filtersDb, 0.0, 1e-4);
    EXPECT_NEAR (r.totalDb, 19.0, 1e-4);
}

TEST (InsertResponse, SectionMagnitudeIsTheComplexResponse)
{
    // The sections are designed for three different rates but evaluated at 48000 Hz. Only the
    // angle f/rate enters the formula, so both functions must still agree when given the same
    // rate.
    const juce::IIRCoefficients designs[] { juce::IIRCoefficients::makePeakFilter (48000.0, 3000.0, 2.0, 0.35f),
                                            juce::IIRCoefficients::makeLowShelf (44100.0, 120.0, 0.70710678, 3.0f),
                                            juce::IIRCoefficients::makeLowPass (96000.0, 9000.0) };
    for (const auto& k : designs)
        for (double f : { 31.0, 440.0, 2999.0, 12000.0 })
            EXPECT_NEAR (biquadMagnitudeDb (k, f, 48000.0), complexMagnitudeDb (k, f, 48000.0), 1e-9);

    // With all numerator terms at zero, and 1 - 2z + z*z = 0 at 0 Hz where z is 1, the quotient is
    // 0/0. The function must answer with its floor of -240 dB and not with NaN.
    juce::IIRCoefficients silent;
    for (auto& c : silent.coefficients)
        c = 0.0f;
    silent.coefficients[3] = -2.0f;   // a pole on the unit circle at 0 Hz
    silent.coefficients[4] = 1.0f;
    EXPECT_EQ (biquadMagnitudeDb (silent, 0.0, 48000.0), -240.0);
}

// The band drawn at +6 dB is heard at +6 dB, at its frequency and around it.
TEST (InsertResponse, TheComputedResponseIsWhatThePluginRenders)
{
    // The high pass at 120 Hz bends the response at 150 Hz, so the comparison covers a slope as
    // well as the peak.
    auto p = midBoost();
    p.eqHighPassEnabled = true;
    p.eqHighPassFrequencyHz = 120.0;
    p.eqInputGainDb = -3.0;

    double loudest = -100.0, loudestAt = 0.0;
    for (double f : { 150.0, 500.0, 1000.0, 2000.0, 6000.0 })
    {
        const double rendered = renderedGainDb (p, f, 48000.0);
        // The rendered sine passes through the input level too, so it is compared with totalDb and
        // not with filtersDb.
        EXPECT_NEAR (rendered, computeEqualiserResponse (p, f, 48000.0).totalDb, 0.05) << f;
        if (rendered > loudest)
        {
            loudest = rendered;
            loudestAt = f;
        }
    }
    EXPECT_EQ (loudestAt, 1000.0);
    // The band gives +6 dB and the input level -3 dB. The high pass takes only about a thousandth
    // of a decibel at 1000 Hz, well inside the tolerance.
    EXPECT_NEAR (loudest, 6.0 - 3.0, 0.1);
}

//==============================================================================
TEST (InsertResponseCurves, TheTotalCurveIsThePluginsResponseAcrossThePlot)
{
    // The plot is inset 44 pixels from the left and 30 from the top of the area. Its 128 pixels of
    // height span 48 dB, about 2.67 pixels per decibel, with 0 dB at y = 484.
    const auto plot = makeEqualiserResponsePlot ({ 12, 390, 956, 178 });
    EXPECT_FLOAT_EQ (plot.xForFrequency (20.0), 56.0f);
    EXPECT_FLOAT_EQ (plot.xForFrequency (20000.0), 56.0f + 898.0f);
    EXPECT_FLOAT_EQ (plot.yForDb (24.0), 420.0f);
    EXPECT_FLOAT_EQ (plot.yForDb (-24.0), 548.0f);

    // A cut, a boost and a low pass overlap here while the high pass stays off, so a stage left
    // out or wrongly added would move the curve.
    auto p = midBoost();
    p.eqLowGainDb = -4.0;
    p.eqLowPassEnabled = true;
    p.eqLowPassFrequencyHz = 9000.0;
    p.eqOutputGainDb = 12.0;   // the drawing leaves the levels out
    const auto curves = computeEqualiserResponseCurves (p, 48000.0, plot);

    // The size is asserted and not just expected, since front(), back() and the loop below need
    // the points to exist.
    ASSERT_EQ (curves.total.size(), 450u);   // columns 0, 2, .. 896 and 898
    EXPECT_FLOAT_EQ (curves.total.front().x, plot.x);
    EXPECT_FLOAT_EQ (curves.total.back().x, plot.x + plot.width);
    for (size_t i = 0; i < curves.total.size(); ++i)
    {
        // The frequencies run parallel to the points: entry i is the one at which point i was
        // computed.
        const double f = curves.frequencies[i];
        // 0.02 pixels is less than 0.01 dB on this scale.
        EXPECT_NEAR (curves.total[i].y, plot.yForDb (pluginFiltersDb (p, f, 48000.0)), 0.02) << f;
    }
}

TEST (InsertResponseCurves, ABoostPeaksAtItsFrequencyAndExtremesStayInThePlot)
{
    const auto plot = makeEqualiserResponsePlot ({ 12, 390, 956, 178 });
    const auto curves = computeEqualiserResponseCurves (midBoost(), 48000.0, plot);
    // Pixel rows grow downwards, so the highest point of the curve is the one with the smallest y.
    const auto peak = std::min_element (curves.total.begin(), curves.total.end(),
                                        [] (auto a, auto b) { return a.y < b.y; });
    // The curve has a point every 2 pixels, so the peak can miss the exact frequency by up to one
    // column.
    EXPECT_NEAR (peak->x, plot.xForFrequency (1000.0), 2.0f);
    EXPECT_NEAR (peak->y, plot.yForDb (6.0), 0.1f);

    // Two boosts of 20 dB at 1000 Hz ask for 40 dB, beyond the +24 dB at the top of the axis,
    // while the shelves and the high pass pull the ends down.
    auto extreme = midBoost (20.0);
    extreme.eqHighMidGainDb = 20.0;
    extreme.eqHighMidFrequencyHz = 1000.0;
    extreme.eqHighGainDb = -20.0;
    extreme.eqLowGainDb = -20.0;
    extreme.eqHighPassEnabled = true;
    const auto clamped = computeEqualiserResponseCurves (extreme, 48000.0, plot);
    for (const auto& point : clamped.total)
    {
        EXPECT_GE (point.y, plot.y);
        EXPECT_LE (point.y, plot.y + plot.height);
    }
    // The highest point must lie exactly on the top edge. This shows that the settings really
    // reached the limit and that the loop above was not met by a curve that never left the plot.
    EXPECT_FLOAT_EQ (std::min_element (clamped.total.begin(), clamped.total.end(),
                                       [] (auto a, auto b) { return a.y < b.y; })->y, plot.y);
}

TEST (InsertResponseCurves, ABandCountsFromHalfAThousandthOfADecibel)
{
    // 0.0004 dB is under the limit of 0.0005 and the band counts as idle; 0.1 dB is over it. The
    // pass filter counts through its switch alone.
    InsertParameters p;
    p.eqLowGainDb = 0.0004;
    p.eqMidGainDb = 0.1;
    p.eqLowPassEnabled = true;
    // The order is high pass, low shelf, low mid, high mid, high shelf, low pass. The parentheses
    // around the array keep the macro from splitting it at the commas.
    EXPECT_EQ (activeEqualiserStages (p), (std::array<bool, 6> { false, false, true, false, false, true }));
}

//==============================================================================
// Pixels of the equaliser's drawing in the painted editor.
class EqualiserPicture : public ::testing::Test
{
protected:
    InsertEditorTestHost host;
    // The rectangle must be the one the editor gives the drawing, as the tests use it to look up
    // pixels in the painted editor.
    const EqualiserResponsePlot plot = makeEqualiserResponsePlot ({ 12, 390, 956, 178 });

    juce::Image paintEqualiser()
    {
        // A new editor is built from host.strip on every call, so a test changes the strip and
        // paints again to see the effect.
        auto editor = host.makeEditor (true);
        return paintToImage (*editor);
    }

    // The total curve: the near-white pixels inside the plot.
    std::vector<juce::Point<int>> totalCurvePixels (const juce::Image& image) const
    {
        // The pixels are gathered row by row from the top, leaving out two columns at each side of
        // the plot.
        std::vector<juce::Point<int>> found;
        for (int y = (int) plot.y; y < (int) (plot.y + plot.height); ++y)
            for (int x = (int) plot.x + 2; x < (int) (plot.x + plot.width) - 2; ++x)
                if (closeTo (image.getPixelAt (x, y), juce::Colour (0xffe9edf2), 24))
                    found.push_back ({ x, y });
        return found;
    }
};

TEST_F (EqualiserPicture, ABoostOfSixDecibelsPeaksAtItsFrequency)
{
    host.strip = midBoost();
    const auto pixels = totalCurvePixels (paintEqualiser());
    // With no pixel found, the dereference of min_element below would be invalid, so the test
    // stops here.
    ASSERT_FALSE (pixels.empty());

    // The middle of the curve's highest row.
    const int topRow = std::min_element (pixels.begin(), pixels.end(), [] (auto a, auto b) { return a.y < b.y; })->y;
    // The rounded top covers several pixels of one row, so the peak's position is taken as their
    // mean x.
    float sum = 0.0f;
    int count = 0;
    for (const auto& p : pixels)
    {
        if (p.y == topRow)
        {
            sum += (float) p.x;
            ++count;
        }
    }
    EXPECT_NEAR (sum / (float) count, plot.xForFrequency (1000.0), 3.0f);
    // +6 dB lies at y = 468. Half the stroke reaches about 1.2 pixels above that, so the top row
    // is expected near 466.8.
    EXPECT_NEAR ((float) topRow, plot.yForDb (6.0) - 1.2f, 1.5f);   // the stroke is 2.45 pixels thick

    // Far from the band the curve lies on the 0 dB line.
    for (const auto& p : pixels)
    {
        if (std::abs ((float) p.x - plot.xForFrequency (1000.0)) > 250.0f)
        {
            EXPECT_NEAR (p.y, plot.yForDb (0.0), 2.0f) << p.x;
        }
    }
}

TEST_F (EqualiserPicture, AFlatEqualiserIsOneLineOnZeroAndOnlyActiveStagesAreDrawn)
{
    const auto flat = paintEqualiser();
    const auto pixels = totalCurvePixels (flat);
    // 894 columns are searched, so more than 800 pixels means that the line runs across nearly the
    // whole plot.
    ASSERT_GT (pixels.size(), 800u);
    for (const auto& p : pixels)
        EXPECT_NEAR (p.y, plot.yForDb (0.0), 2.0f);

    const juce::Rectangle<int> plotArea ((int) plot.x, (int) plot.y, (int) plot.width, (int) plot.height);
    const auto plotBackground = juce::Colour (0xff171a1f).darker (0.16f);
    // The stroke is partly transparent, so the colour to look for is its blend with the plot's
    // background and not the stroke colour itself.
    const auto highPassStroke = over (plotBackground, juce::Colour (0xffa9b7c6), 0.62f);
    EXPECT_EQ (countNear (flat, plotArea, highPassStroke, 20), 0);

    host.strip.eqHighPassEnabled = true;
    host.strip.eqHighPassFrequencyHz = 400.0;
    // The same colour that was absent above must now be found, which also shows that the blended
    // colour was computed correctly and that the zero count meant something.
    EXPECT_GT (countNear (paintEqualiser(), plotArea, highPassStroke, 20), 40);
}

TEST_F (EqualiserPicture, TheLegendDimsInactiveStages)
{
    // The swatches lie on a tinted panel, so the expected colours are built in the same two steps:
    // the tint over the base, then the swatch over the result.
    const auto panel = over (juce::Colour (0xff22262d), juce::Colour (0xff63b3a4), 0.045f);
    const juce::Colour lowShelf (0xffc58a55);
    // The column is counted back from the area's right edge at 968, which gives the pixel (683,
    // 408).
    const int lowSwatchX = 12 + 956 - 329 + 39 + 5, swatchY = 390 + 18;

    // The two gains lie on either side of the 0.0005 dB limit, so the swatch changes from opacity
    // 0.34 to 0.9 exactly when the band becomes active.
    host.strip.eqLowGainDb = 0.0004;
    EXPECT_TRUE (pixelIs (paintEqualiser(), lowSwatchX, swatchY, over (panel, lowShelf, 0.34f)));
    host.strip.eqLowGainDb = 0.1;
    EXPECT_TRUE (pixelIs (paintEqualiser(), lowSwatchX, swatchY, over (panel, lowShelf, 0.9f)));
}

//==============================================================================
// The unit of an axis and the label next to it are two texts apart: in the region that holds both,
// the rows (or columns) with ink form two runs with an empty gap between them. The region's first
// pixel is the panel.
int inkRuns (const juce::Image& image, juce::Rectangle<int> region, bool alongRows, int minimumGap)
{
    const auto panel = image.getPixelAt (region.getX(), region.getY());
    // A line counts as inked when at least one of its pixels is brighter than the panel by more
    // than 0.08. Darker pixels do not count.
    const auto inked = [&] (int i) {
        const auto line = alongRows ? juce::Rectangle<int> (region.getX(), region.getY() + i, region.getWidth(), 1)
                                    : juce::Rectangle<int> (region.getX() + i, region.getY(), 1, region.getHeight());
        return countPixels (image, line, [&] (juce::Colour c) { return c.getBrightness() > panel.getBrightness() + 0.08f; }) > 0;
    };

    // The gap starts at its minimum so that the first inked line opens a run even with no empty
    // line before it.
    int runs = 0, gap = minimumGap;
    for (int i = 0; i < (alongRows ? region.getHeight() : region.getWidth()); ++i)
    {
        if (inked (i))
        {
            // Shorter gaps belong to the same text. With a minimum of 2, ink, blank, ink is one
            // run, and ink, blank, blank, ink is two.
            if (gap >= minimumGap)
                ++runs;
            gap = 0;
        }
        else
        {
            ++gap;
        }
    }
    return runs;
}

TEST (InsertResponsePicture, AxisUnitsStandApartFromTheLabelsBesideThem)
{
    // The areas start at the origin, so the regions below are counted from each drawing's own
    // corner and not from the editor's.
    const juce::Rectangle<int> area (0, 0, 956, 178), envelope (0, 0, 352, 198);
    pedagogical::StandardInsertParameters parameters;
    juce::Image equaliser (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Image compressor (juce::Image::ARGB, envelope.getWidth(), envelope.getHeight(), true);
    {
        juce::Graphics g (equaliser);
        drawEqualiserResponse (g, area, parameters, 48000.0);
    }
    {
        juce::Graphics g (compressor);
        drawEnvelopeResponse (g, envelope, parameters);
    }
    const auto plot = makeEqualiserResponsePlot (area);
    // For this area plotRight is 942 and labelTop is 160, so the frequency region runs from x =
    // 912 to 954.
    const int plotRight = juce::roundToInt (plot.x + plot.width), labelTop = juce::roundToInt (plot.y + plot.height) + 2;

    // "+24" above "dB" at the top of the level axis; "20k" then "Hz" at the end of the frequency
    // axis; "12" above "GR dB" at the top of the reduction axis.
    EXPECT_EQ (inkRuns (equaliser, { 7, 25, 32, 28 }, true, 2), 2);
    // Here columns are scanned and three empty ones are needed, so narrower spaces between
    // characters do not split a label.
    EXPECT_EQ (inkRuns (equaliser, { plotRight - 30, labelTop, area.getRight() - 2 - (plotRight - 30), 13 }, false, 3), 2);
    EXPECT_EQ (inkRuns (compressor, { 4, 26, 28, 30 }, true, 2), 2);
}

//==============================================================================
TEST (CompressorResponse, StaticCurvePoints)
{
    struct Case
    {
        double threshold, ratio, inputGain, outputGain, input;
        double expectedReduction, expectedOutput;
    };
    // First row: -6 dB is 12 dB over the threshold, a ratio of 4 keeps 3 of them, so 9 dB are
    // taken off and -15 dB remain. At the threshold itself nothing is reduced. In the row with
    // levels, -12 + 6 = -6 dB meets the threshold, and the output is -6 - 9 - 3 = -18 dB.
    const Case cases[] {
        { -18, 4, 0, 0, -6, 9.0, -15.0 },
        { -18, 4, 0, 0, -30, 0.0, -30.0 },
        { -18, 4, 0, 0, -18, 0.0, -18.0 },
        { -18, 4, 0, 0, 12, 22.5, -10.5 },
        { -18, 4, 6, -3, -12, 9.0, -18.0 },       // the input level counts before the threshold
        { -18, 1, 0, 0, -8, 10.0 * (1 - 1 / 1.1), -8 - 10.0 * (1 - 1 / 1.1) },   // ratio 1 reads as 1.1
        { -10, 100, 0, 0, 10, 0.95 * 20, 10 - 19.0 },                           // ratio 100 reads as 20
        { std::nan (""), 4, 0, 0, -6, 9.0, -15.0 },                             // NaN threshold: -18
    };

    for (const auto& c : cases)
    {
        InsertParameters p;
        p.compressorThresholdDb = c.threshold;
        p.compressorRatio = c.ratio;
        p.compressorInputGainDb = c.inputGain;
        p.compressorOutputGainDb = c.outputGain;
        const auto point = computeCompressorCurvePoint (p, c.input);
        EXPECT_NEAR (point.gainReductionDb, c.expectedReduction, 1e-5) << c.input;
        EXPECT_NEAR (point.outputLevelDb, c.expectedOutput, 1e-5) << c.input;
        // The reduction can also be asked for alone, and both functions have to agree on it.
        EXPECT_NEAR (compressorGainReductionAt (p, c.input), c.expectedReduction, 1e-5);
    }

    // An input that is not a number is read as the floor of -160 dB, so no NaN reaches the curve.
    EXPECT_EQ (computeCompressorCurvePoint ({}, std::nan ("")).levelAfterInputDb, -160.0);
}

TEST (CompressorResponse, TheBurstRisesAtTheAttackAndFallsAtTheRelease)
{
    InsertParameters p;
    p.compressorRatio = 20.0;
    p.compressorInputGainDb = 12.0;   // the drawings leave the levels out
    // The burst lies 12 dB over the threshold and a ratio of 20 removes 0.95 of that, 11.4 dB.
    // Counting the input level of 12 dB would give 22.8.
    EXPECT_NEAR (idealBurstGainReduction (p), 11.4, 1e-5);

    const int steps = 300;   // 4 ms a step: the burst runs from step 45 to step 144
    // An attack of 0.3 ms is much shorter than one step of 4 ms, so the reduction is exactly 0 at
    // step 44 and practically complete at step 46.
    p.compressorAttackMs = 0.3;
    const auto fast = theoreticalBurstGainReduction (p, steps);
    ASSERT_EQ (fast.size(), (size_t) steps + 1);
    EXPECT_EQ (fast[44], 0.0);
    EXPECT_GT (fast[46], 0.99 * 11.4);

    // The burst lasts about 400 ms, only two attack times, so the reduction is still climbing at
    // its last step and has not reached 95 % of the goal.
    p.compressorAttackMs = 200.0;
    const auto slow = theoreticalBurstGainReduction (p, steps);
    EXPECT_LT (slow[144], 0.95 * 11.4);
    EXPECT_GT (slow[144], slow[100]);
    EXPECT_LT (slow[300], slow[150]);   // released after the burst
}

TEST (CompressorPicture, TheStaticCurveBendsAtTheThreshold)
{
    InsertEditorTestHost host;
    auto editor = host.makeEditor (false);
    const auto image = paintToImage (*editor);

    // Plot square at (46, 404), 142 pixels for -60..+12 dB.
    const auto X = [] (double l) { return 46.0 + (l + 60.0) * 142.0 / 72.0; };
    // The level axis is turned over, because larger levels lie higher while y grows downwards. One
    // decibel is 142/72, about 1.97 pixels, on both axes.
    const auto Y = [] (double l) { return 404.0 + 142.0 - (l + 60.0) * 142.0 / 72.0; };
    const juce::Colour curve (0xff55aa91);

    const auto nearCurve = [&] (double input, double output) {
        // A square of 3 by 3 pixels absorbs the rounding of the position to whole pixels.
        const juce::Rectangle<int> spot (juce::roundToInt (X (input)) - 1, juce::roundToInt (Y (output)) - 1, 3, 3);
        return countNear (image, spot, curve, 12) > 0;
    };
    // The points follow from the default threshold of -18 dB and ratio of 4: -40 dB passes
    // unchanged, -6 gives -15, and 11 dB is 29 over, loses 21.75 and gives -10.75.
    EXPECT_TRUE (nearCurve (-40, -40));
    EXPECT_TRUE (nearCurve (-6, -15));
    EXPECT_TRUE (nearCurve (11, -10.75));
    EXPECT_FALSE (nearCurve (-6, -6));   // no longer on the unity line above the threshold

    // Where the curve bends, a marker in a colour of its own covers it, so this point is tested
    // for that colour and not for the curve's.
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (X (-18)), juce::roundToInt (Y (-18)), juce::Colour (0xffd28c50), 10));
}

} // namespace
} // namespace zendrel::test
