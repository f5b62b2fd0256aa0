/*
 * Turns levels in dB into pixel rows and paints meters, their scale and their marks from them.
 * Painting, tick placement and the MeterBarFace values all go through clampMeterLevel and
 * meterLevelToY, so a bar, its ticks and the repaint decision agree on the row. The strip meter is
 * painted in two parts, the labels and then what follows the levels, with drawScaleParts serving
 * both. Apart from the painting, MeterHolds carries held peaks and clip flags from one update to
 * the next, and these are the values a caller can pass in as peaks and clipped.
 */
#include "views/LevelMeters.h"

#include "views/FittedTextCache.h"

#include <cmath>

namespace zendrel
{

namespace
{
const juce::Colour yellowZone { 0xffd2c161 };
const juce::Colour orangeZone { 0xffffa44f };
const juce::Colour redZone { 0xffff5b5b };

int roundHalfToEven (double value) noexcept
{
    // Under the default rounding mode a tie goes to the even number: 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (value);
}

bool sameMark (float a, float b) noexcept { return std::abs (a - b) < 0.01f; }
} // namespace

float clampMeterLevel (float dB) noexcept
{
    // The finite test is what sends plus infinity to the bottom; the jmin below would turn it into
    // a full 0 dB meter. NaN fails every comparison, so it has to be caught here too.
    if (! std::isfinite (dB) || dB < -60.0f)
        return -60.0f;

    return juce::jmin (dB, 0.0f);
}

int meterLevelToY (float dB, juce::Rectangle<int> area) noexcept
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return area.getY();

    dB = clampMeterLevel (dB);
    double fraction = 1.0;

    if (dB <= meterMarksDb[0])
    {
        fraction = 0.0;
    }
    else
    {
        // Finds the first mark at or above the level and interpolates inside that eighth of the
        // height. The bottom eighth covers 12 dB and the top one 3 dB. The nine marks give eight
        // segments, so i + 1 stays within the array.
        for (int i = 0; i < 8; ++i)
        {
            if (meterMarksDb[i + 1] >= dB)
            {
                fraction = (i + (double) (dB - meterMarksDb[i]) / (double) (meterMarksDb[i + 1] - meterMarksDb[i])) / 8.0;
                break;
            }
        }
    }

    // The height has height - 1 steps between its first and last rows. For y 0 and height 101, -9
    // dB lies halfway between marks 5 and 6: 5.5 / 8 * 100 = 68.75 rounds to 69, giving row 101 -
    // 69 - 1 = 31. 0 dB gives row 0 and -60 dB row 100.
    return area.getY() + area.getHeight() - roundHalfToEven (juce::jmax (area.getHeight() - 1, 0) * fraction) - 1;
}

void fillMeterZone (juce::Graphics& g, juce::Rectangle<int> area, float levelDb, float zoneLowDb, float zoneHighDb,
                    juce::Colour colour)
{
    levelDb = clampMeterLevel (levelDb);

    if (area.getWidth() <= 0 || area.getHeight() <= 0 || levelDb <= -60.0f || zoneLowDb > levelDb)
        return;

    const int top = meterLevelToY (juce::jmin (zoneHighDb, levelDb), area);
    // bottom is exclusive, and the + 1 includes the row of the lower mark. For height 101 and a
    // level of -9 dB, the zone from -18 to -6 fills rows 31 to 50. A level exactly on the lower
    // mark still lights that one row.
    const int bottom = zoneLowDb <= -60.0f ? area.getBottom() : meterLevelToY (zoneLowDb, area) + 1;

    if (top < bottom)
    {
        g.setColour (colour);
        g.fillRect (area.getX(), top, area.getWidth(), bottom - top);
    }
}

void drawMeterBar (juce::Graphics& g, juce::Rectangle<int> area, float levelDb, juce::Colour lowColour,
                   juce::Colour background, bool showPeak, float peakDb)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    g.setColour (background);
    g.fillRect (area);

    // Neighbouring zones both include the row of the mark between them, so they must be painted
    // from low to high for the higher colour to win there.
    fillMeterZone (g, area, levelDb, -60.0f, -18.0f, lowColour);
    fillMeterZone (g, area, levelDb, -18.0f, -6.0f, yellowZone);
    fillMeterZone (g, area, levelDb, -6.0f, -3.0f, orangeZone);
    fillMeterZone (g, area, levelDb, -3.0f, 0.0f, redZone);

    if (! showPeak || ! std::isfinite (peakDb))
        return;

    const auto peak = clampMeterLevel (peakDb);

    if (peak <= -59.99f)
        return;

    const auto zone = peak >= -3.0f ? redZone : peak >= -6.0f ? orangeZone : peak >= -18.0f ? yellowZone : lowColour;
    // The mix with white keeps the peak line visible when it lies on a lit bar of the same zone
    // colour.
    g.setColour (zone.interpolatedWith (juce::Colours::white, 0.44f));
    g.fillRect (area.getX(), meterLevelToY (peak, area), area.getWidth(), 1);
}

namespace
{
void drawScaleParts (juce::Graphics& g, juce::Rectangle<int> labelArea, juce::Rectangle<int> meterArea, juce::Colour textColour,
                     juce::Colour tickColour, bool ticks, bool labels)
{
    const int h = meterArea.getHeight();

    if (meterArea.getWidth() <= 0 || h <= 0)
        return;

    const bool tall = h >= 48;
    // The font must be set before the labels are drawn, since drawFittedTextCached lays them out
    // in the context's current font.
    g.setFont (juce::Font (tall ? 7.0f : 6.3f));

    if (ticks)
    {
        g.setColour (tickColour.withAlpha (0.3f));
        for (auto tick : meterMinorTicksDb)
            g.drawHorizontalLine (meterLevelToY (tick, meterArea), (float) meterArea.getX() - 2.0f, (float) meterArea.getX() + 2.0f);
    }

    const int labelHeight = tall ? 8 : 7;

    for (auto mark : meterMarksDb)
    {
        const int y = meterLevelToY (mark, meterArea);

        if (ticks)
        {
            g.setColour (tickColour.withAlpha (0.5f));
            g.drawHorizontalLine (y, (float) meterArea.getX() - 4.0f, (float) meterArea.getRight());
        }

        // From a height of 94 each mark has a label. From 48 to 93 it is every second one (-60,
        // -36, -18, -6, 0), and below 48 every fourth (-60, -18, 0). As marks are evenly spaced,
        // the labels that remain are too.
        const bool labelled = h >= 94 || sameMark (mark, -60.0f) || sameMark (mark, -18.0f) || sameMark (mark, 0.0f)
                              || (tall && (sameMark (mark, -36.0f) || sameMark (mark, -6.0f)));
        if (! labels || ! labelled)
            continue;

        const auto text = mark < -0.01f ? juce::String::fromUTF8 ("\xe2\x88\x92") + juce::String (juce::roundToInt (std::abs (mark)))
                                        : juce::String ("0");
        // A label is centred on its row but kept inside the label area: at the top row 0 an 8 px
        // label would start at -4 and is moved to 0. If the area is shorter than the label, the
        // area's top wins.
        const int top = juce::jmax (labelArea.getY(), juce::jmin (y - labelHeight / 2, labelArea.getBottom() - labelHeight));
        g.setColour (textColour);
        drawFittedTextCached (g, text, { labelArea.getX(), top, labelArea.getWidth(), labelHeight }, juce::Justification::centredRight, 1);
    }
}

const juce::Colour stripScaleText = juce::Colour (0xff9ca6b3).withAlpha (0.88f);
const juce::Colour stripScaleTicks { 0xffe9edf2 };

juce::Rectangle<int> stripScaleLabelArea (juce::Rectangle<int> meter)
{
    // The labels end 5 px left of the meter, and the longest ticks start 4 px left of it, so the
    // two do not touch.
    return { meter.getX() - 17, meter.getY(), 12, meter.getHeight() };
}
} // namespace

void drawMeterScale (juce::Graphics& g, juce::Rectangle<int> labelArea, juce::Rectangle<int> meterArea,
                     juce::Colour textColour, juce::Colour tickColour)
{
    drawScaleParts (g, labelArea, meterArea, textColour, tickColour, true, true);
}

void drawStereoMeterLabels (juce::Graphics& g, juce::Rectangle<int> area)
{
    drawScaleParts (g, stripScaleLabelArea (area), area, stripScaleText, stripScaleTicks, false, true);

    g.setColour (juce::Colour (0xff9ca6b3).withAlpha (0.72f));
    g.setFont (juce::Font (6.4f, juce::Font::bold));
    drawTextCached (g, "dBFS", juce::Rectangle<int> (area.getX() - 17, area.getBottom() + 1, area.getWidth() + 17, 8),
                    juce::Justification::centred, false);
}

void drawStereoMeterLevels (juce::Graphics& g, juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped,
                            bool mono, bool live)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const juce::Colour background (live ? 0xff39272b : 0xff29322e);
    const juce::Colour lowColour (live ? 0xffd96b70 : 0xff63b3a4);
    const auto columns = stereoMeterColumns (area, mono);

    // A mono meter shows the first value of each pair and ignores the second.
    drawMeterBar (g, columns[0], levels.first, lowColour, background, true, peaks.first);
    if (! mono)
        drawMeterBar (g, columns[1], levels.second, lowColour, background, true, peaks.second);

    // The ticks of the marks cross the full width of the meter, so they must come after the
    // columns, whose background would cover them.
    drawScaleParts (g, stripScaleLabelArea (area), area, stripScaleText, stripScaleTicks, true, false);

    if (clipped)
    {
        g.setColour (juce::Colour (0xffff3b3b));
        g.fillRect (meterClipMarkArea (area));
    }

    if (live)
    {
        const juce::Colour liveRed (0xffe9666e);
        g.setColour (liveRed.withAlpha (0.92f));
        g.drawRoundedRectangle ((float) (x - 2), (float) (y - 2), (float) juce::jmax (w + 4, 0), (float) juce::jmax (h + 4, 0), 2.5f,
                                1.5f);
        g.setColour (liveRed);
        g.fillRoundedRectangle ((float) (x - 1), (float) (y - 13), (float) (w + 2), 10.0f, 2.0f);
        g.setColour (juce::Colour (0xff171a1f));
        g.setFont (juce::Font (7.0f, juce::Font::bold));
        drawTextCached (g, "IN", juce::Rectangle<int> (x - 1, y - 13, w + 2, 10), juce::Justification::centred, false);
    }
}

void drawStereoMeter (juce::Graphics& g, juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped,
                      bool mono, bool live)
{
    // The labels and the bars never share a pixel, so the labels may go first.
    drawStereoMeterLabels (g, area);
    drawStereoMeterLevels (g, area, levels, peaks, clipped, mono, live);
}

std::array<juce::Rectangle<int>, 2> stereoMeterColumns (juce::Rectangle<int> area, bool mono) noexcept
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (mono)
        return { juce::Rectangle<int> (x + (w - 6) / 2, y, 6, h), juce::Rectangle<int>() };

    // Width is given to the left column first, then to the gap, then to the right column. A width
    // of 16 gives 6, 4 and 6; 12 gives 6, 4 and 2; 8 gives 6, 2 and an empty right column.
    const int leftWidth = juce::jmin (w, 6);
    int rest = w - leftWidth;
    const int gap = juce::jmin (rest, 4);
    rest -= gap;
    const int rightWidth = juce::jmin (rest, 6);
    return { juce::Rectangle<int> (x, y, leftWidth, h), juce::Rectangle<int> (x + leftWidth + gap, y, rightWidth, h) };
}

juce::Rectangle<int> meterClipMarkArea (juce::Rectangle<int> area) noexcept
{
    // Three rows high, leaving two free rows above the meter.
    return { area.getX(), area.getY() - 5, area.getWidth(), 3 };
}

//==============================================================================
namespace
{
// The zone a clamped level reaches, as fillMeterZone and the peak line colour choose it.
int meterZoneOf (float clampedDb) noexcept
{
    // The limits are inclusive, so exactly -18 dB is already zone 1, just as the yellow fill
    // covers the row of its lower mark.
    return clampedDb >= -3.0f ? 3 : clampedDb >= -6.0f ? 2 : clampedDb >= -18.0f ? 1 : 0;
}
} // namespace

// The tests here must stay equal to those in drawMeterBar and fillMeterZone, or a caller that
// compares faces would skip a needed repaint. In a column 101 high, -9 and -9.02 dB both give row
// 31 and zone 1, so their faces are equal and nothing needs painting.
MeterBarFace meterBarFace (juce::Rectangle<int> column, float levelDb, bool showPeak, float peakDb) noexcept
{
    MeterBarFace face;

    if (column.getWidth() <= 0 || column.getHeight() <= 0)
        return face;

    if (const auto level = clampMeterLevel (levelDb); level > -60.0f)
    {
        face.levelRow = meterLevelToY (level, column);
        face.levelZone = meterZoneOf (level);
    }

    if (showPeak && std::isfinite (peakDb))
    {
        if (const auto peak = clampMeterLevel (peakDb); peak > -59.99f)
        {
            face.peakRow = meterLevelToY (peak, column);
            face.peakZone = meterZoneOf (peak);
        }
    }

    return face;
}

// In mono the second column keeps its default face, so changes in the right level make no
// difference. The face holds rows but no x or width, so a meter moved sideways compares equal.
StereoMeterFace stereoMeterFace (juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped, bool mono,
                                 bool live) noexcept
{
    const auto columns = stereoMeterColumns (area, mono);
    StereoMeterFace face;
    face.columns[0] = meterBarFace (columns[0], levels.first, true, peaks.first);
    if (! mono)
        face.columns[1] = meterBarFace (columns[1], levels.second, true, peaks.second);
    face.clipped = clipped;
    face.mono = mono;
    face.live = live;
    return face;
}

//==============================================================================
void updateHeldPeak (float level, float& peak, int& holdCount) noexcept
{
    // A level equal to the peak restarts the hold as well. After a peak of -6 followed by a steady
    // -20, 24 calls only count down, the 25th gives -7.2 and the next -8.4, until the peak meets
    // the level at -20.
    if (level >= peak)
    {
        peak = level;
        holdCount = meterPeakHoldUpdates;
    }
    else if (holdCount <= 0)
    {
        peak = juce::jmax (peak - meterPeakFallDb, level);
    }
    else
    {
        --holdCount;
    }
}

void MeterHolds::update (const std::vector<LevelPair>& levels)
{
    // The three vectors are resized together, so the one index below is valid in each of them. The
    // first call with any meters comes through here too.
    if (levels.size() != peaks.size())
    {
        peaks.assign (levels.size(), { meterSilenceDb, meterSilenceDb });
        holdCounts.assign (levels.size(), { 0, 0 });
        clipped.assign (levels.size(), false);
    }

    for (size_t i = 0; i < levels.size(); ++i)
    {
        updateHeldPeak (levels[i].first, peaks[i].first, holdCounts[i].first);
        updateHeldPeak (levels[i].second, peaks[i].second, holdCounts[i].second);
        clipped[i] = clipped[i] || levels[i].first >= meterClipDb || levels[i].second >= meterClipDb;
    }
}

void MeterHolds::clear (size_t index, LevelPair level)
{
    if (index >= peaks.size())
        return;

    // The hold count is kept: if the next level is lower, the peak first waits out whatever is
    // left of it.
    clipped[index] = false;
    peaks[index] = level;
}

} // namespace zendrel
