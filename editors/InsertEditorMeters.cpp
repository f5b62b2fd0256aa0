/*
 * Raw insert telemetry becomes steady meter readings here, and those readings are painted. Linear
 * peaks are first converted to decibels, then the meter state takes one telemetry record per
 * update, rising at once and falling by a fixed step. The drawing functions keep no state and take
 * the values to show as arguments. Because the fall is counted per update and not per elapsed
 * time, the rate of the calls sets how fast the meters drop.
 */
#include "editors/InsertEditorMeters.h"

#include "language/InterfaceTranslation.h"
#include "editors/InsertEditorText.h"
#include "views/LevelMeters.h"

#include <cmath>

namespace zendrel
{

namespace
{
const juce::Colour secondaryText { 0xff9ca6b3 };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour unavailableRed { 0xffe15b64 };
const juce::Colour levelGreen { 0xff63b3a4 };
const juce::Colour reductionYellow { 0xffffc857 };
const juce::Colour meterBackground = juce::Colour (0xff171a1f).darker (0.25f);
const juce::Colour sectionPanel { 0xff22262d };

// The level that stands for silence throughout: the lowest converted peak, the target of a stale
// or unusable reading, and the value the bars are reset to.
constexpr float floorDb = -100.0f;

// The result is finite and between -100 and 12, which keeps the stored peaks finite too. An
// infinite reading goes to the floor, not to the top.
float peakTarget (float reading, bool stale) noexcept
{
    if (stale || ! std::isfinite (reading) || reading < floorDb)
        return floorDb;
    return std::min (reading, 12.0f);
}

int clampChannels (int channels) noexcept { return juce::jlimit (0, 2, channels); }

// A plugin that is not found takes precedence: the callers come here when it is missing or
// disabled, and only pluginFound picks the word and its colour.
void drawStateWord (juce::Graphics& g, juce::Rectangle<int> area, bool pluginFound)
{
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.setColour (pluginFound ? secondaryText : unavailableRed);
    g.drawFittedText (pluginFound ? translateInterfaceText ("BYPASS") : translateInterfaceText ("INDISP."), area,
                      juce::Justification::centred, 1);
}

void drawMeterTitle (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& title)
{
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.setColour (secondaryText.withAlpha (0.78f));
    g.drawFittedText (title, row, juce::Justification::centred, 1);
}
} // namespace

float linearPeakToMeterDb (float peak) noexcept
{
    // Written as a negated comparison so that NaN takes this exit as well as zero and negative
    // peaks, before log10 sees them. A peak of 0.5 gives about -6 dB; 0.000001 would give -120 and
    // is raised to -100.
    if (! (peak > 0.0f))
        return floorDb;
    return std::max (20.0f * std::log10 (peak), floorDb);
}

// Marks the plugin as found and enabled unconditionally, so it suits only a caller that has real
// telemetry in hand. The gain reduction is copied without conversion, being in decibels already,
// unlike the peaks.
InsertEditorTelemetry makeInsertEditorTelemetry (const pedagogical::StandardInsertTelemetry& meters, int stripChannels) noexcept
{
    InsertEditorTelemetry t;
    t.pluginFound = true;
    t.pluginEnabled = true;
    t.inputPeakLeftDb = linearPeakToMeterDb (meters.inputPeakLeft);
    t.inputPeakRightDb = linearPeakToMeterDb (meters.inputPeakRight);
    t.outputPeakLeftDb = linearPeakToMeterDb (meters.outputPeakLeft);
    t.outputPeakRightDb = linearPeakToMeterDb (meters.outputPeakRight);
    t.gainReductionDb = meters.gainReductionDb;
    t.counter = meters.counter;
    t.inputChannels = stripChannels;
    t.outputChannels = stripChannels;
    return t;
}

void InsertMeterState::update (const InsertEditorTelemetry& t) noexcept
{
    pluginFound = t.pluginFound;
    pluginEnabled = t.pluginEnabled;

    // A missing or bypassed plugin clears the meters at once instead of letting them fall. The
    // counter is still recorded, so that after re-enabling only a counter that has moved since
    // then counts as fresh telemetry.
    if (! (pluginFound && pluginEnabled))
    {
        lastTelemetryCounter = t.counter;
        shownPeaksDb.fill (floorDb);
        shownGainReductionDb = 0.0f;
        shownInputChannels = shownOutputChannels = 0;
        staleTicks = 0;
        return;
    }

    if (t.counter == lastTelemetryCounter)
    {
        ++staleTicks;
    }
    else
    {
        lastTelemetryCounter = t.counter;
        staleTicks = 0;
    }

    shownInputChannels = clampChannels (t.inputChannels);
    shownOutputChannels = clampChannels (t.outputChannels);

    // An unchanged counter is tolerated for three updates in a row, since the poll may run more
    // often than new telemetry arrives. From the fourth on, the old readings are ignored and the
    // meters fall to rest.
    const bool stale = staleTicks > 3;
    const std::array<float, 4> readings { t.inputPeakLeftDb, t.inputPeakRightDb, t.outputPeakLeftDb, t.outputPeakRightDb };

    for (size_t i = 0; i < readings.size(); ++i)
    {
        const float target = peakTarget (readings[i], stale);
        auto& shown = shownPeaksDb[i];
        // Rises are immediate, falls are at most 0.75 dB per update and stop exactly at the
        // target. From -6 with a target of -20 the next value is -6.75; a full fall from 0 to -100
        // takes 134 updates.
        shown = shown <= target ? target : std::max (shown - 0.75f, target);
    }

    // Stale, negative and non-finite readings count as no reduction. The cap of 96 lies above the
    // 48 dB end of the scale, so after an extreme value the bar stays full while the number falls
    // back: from 96 that takes 74 updates.
    float reduction = 0.0f;
    if (! stale && std::isfinite (t.gainReductionDb) && t.gainReductionDb >= 0.0f)
        reduction = std::min (t.gainReductionDb, 96.0f);

    shownGainReductionDb = reduction >= shownGainReductionDb ? reduction
                                                             : std::max (shownGainReductionDb - 0.65f, reduction);
}

// Gives each interval between neighbouring marks an equal fifth of the bar, linear inside the
// interval, so that small reductions get more room. For 9 dB the interval is 6 to 12 with i = 2,
// hence (2 + 3/6) / 5 = 0.5. The bar and its scale both use this mapping, which keeps the fill in
// line with the marks.
float gainReductionToProportion (float g) noexcept
{
    if (! std::isfinite (g) || g <= 0.0f)
        return 0.0f;
    if (g >= 48.0f)
        return 1.0f;

    constexpr float marks[] = { 0.0f, 3.0f, 6.0f, 12.0f, 24.0f, 48.0f };
    for (int i = 0; i < 5; ++i)
        if (g <= marks[i + 1])
            return ((float) i + (g - marks[i]) / (marks[i + 1] - marks[i])) / 5.0f;

    return 1.0f;
}

void drawGainReductionScale (juce::Graphics& g, juce::Rectangle<int> labelArea, juce::Rectangle<int> barArea,
                             juce::Colour labelColour, juce::Colour lineColour)
{
    if (barArea.getWidth() < 1 || barArea.getHeight() < 1)
        return;

    g.setFont (juce::Font (7.0f));

    for (int mark : { 3, 6, 12, 24, 48 })
    {
        // The height less one puts the 48 mark on the bar's last pixel row instead of just below
        // it.
        const int y = barArea.getY() + juce::roundToInt (gainReductionToProportion ((float) mark) * (float) (barArea.getHeight() - 1));
        g.setColour (lineColour.withAlpha (0.5f));
        g.drawHorizontalLine (y, (float) barArea.getX() - 4.0f, (float) barArea.getRight());

        // Centres the 8 pixel label on its line, then keeps it inside the label area. With a
        // height of 182 the 48 line lies 181 down, and its label moves up from 177 to 174.
        const int top = juce::jmax (labelArea.getY(), juce::jmin (y - 4, labelArea.getBottom() - 8));
        g.setColour (labelColour);
        g.drawText (juce::String (mark), labelArea.getX(), top, labelArea.getWidth(), 8, juce::Justification::centredRight, false);
    }
}

void drawLevelMeter (juce::Graphics& g, juce::Rectangle<int> area, float leftDb, float rightDb, int channels,
                     const juce::String& title, bool pluginFound, bool pluginEnabled)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    // The strips are cut in a fixed order: title, unit, scale labels, a one pixel gap, and the
    // bars get the rest. A 46 × 148 area leaves 27 × 121 for them.
    auto rest = area;
    const auto titleRow = rest.removeFromTop (juce::jmin (rest.getHeight(), 14));
    const auto unitRow = rest.removeFromBottom (juce::jmin (rest.getHeight(), 13));
    const auto labelColumn = rest.removeFromLeft (juce::jmin (rest.getWidth(), 18));
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 1));
    const auto meter = rest;

    drawMeterTitle (g, titleRow, title);

    // Any count other than 1 is laid out as stereo, including the 0 that the meter state holds
    // while the plugin is off. The stereo width of 19 is two bars of 8 with a gap of 3.
    const bool mono = channels == 1;
    const int barWidth = mono ? 11 : 8;
    const int totalWidth = mono ? 11 : 19;
    const int barsLeft = meter.getX() + meter.getWidth() / 2 - totalWidth / 2;
    const juce::Rectangle<int> bars (barsLeft, meter.getY(), totalWidth, meter.getHeight());
    const juce::Rectangle<int> scaleLabels (area.getX(), meter.getY(), labelColumn.getWidth(), meter.getHeight());

    drawMeterScale (g, scaleLabels, bars, secondaryText.withAlpha (0.88f), mainText);

    if (! pluginFound || ! pluginEnabled)
    {
        // On a plate of the panels' colour: the scale's lines cross the middle of the meter.
        g.setColour (sectionPanel);
        g.fillRect (meter.withSizeKeepingCentre (meter.getWidth(), juce::jmin (meter.getHeight(), 12)));
        drawStateWord (g, meter, pluginFound);
        return;
    }

    // The same limits as peakTarget, applied again because the levels come in as plain arguments
    // and need not have passed through the meter state.
    const auto level = [] (float dB) { return std::isfinite (dB) && dB >= floorDb ? std::min (dB, 12.0f) : floorDb; };

    drawMeterBar (g, { barsLeft, meter.getY(), barWidth, meter.getHeight() }, level (leftDb), levelGreen.withAlpha (0.9f),
                  meterBackground, false, -60.0f);
    if (! mono)
        drawMeterBar (g, { barsLeft + barWidth + 3, meter.getY(), barWidth, meter.getHeight() }, level (rightDb),
                      levelGreen.withAlpha (0.9f), meterBackground, false, -60.0f);

    // Drawn a second time because the bars have just been painted over the first scale. The
    // earlier call is still needed for the bypassed and unavailable states, which return before
    // this point.
    drawMeterScale (g, scaleLabels, bars, secondaryText.withAlpha (0.88f), mainText);

    g.setFont (juce::Font (7.0f));
    g.setColour (secondaryText.withAlpha (0.65f));
    g.drawFittedText (mono ? translateInterfaceText (juce::String::fromUTF8 ("dBFS · M"))
                           : translateInterfaceText (juce::String::fromUTF8 ("dBFS · L R")),
                      unitRow, juce::Justification::centred, 1);
}

void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<int> area, float shownGainReductionDb, bool pluginFound,
                             bool pluginEnabled)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    auto rest = area;
    const auto titleRow = rest.removeFromTop (juce::jmin (rest.getHeight(), 14));
    const auto valueRow = rest.removeFromBottom (juce::jmin (rest.getHeight(), 28));
    const auto middle = rest;

    drawMeterTitle (g, titleRow, translateInterfaceText (juce::String::fromUTF8 ("RÉDUCTION")));

    if (! pluginFound || ! pluginEnabled)
    {
        drawStateWord (g, middle, pluginFound);
        return;
    }

    const int width = area.getWidth();
    const int labelWidth = juce::jmin (width, 17);
    const int gap = juce::jmin (width - labelWidth, 1);
    // Centres the 10 pixel bar in the space right of the labels and the gap. With a width of 40
    // that space runs from 18 to 40, so the bar starts at 17 + 11 + 1 - 5 = 24.
    const int barX = area.getX() + labelWidth + (width - labelWidth - gap) / 2 + gap - 5;
    const juce::Rectangle<int> bar (barX, middle.getY(), 10, middle.getHeight());

    g.setColour (meterBackground);
    g.fillRect (bar);

    const float shown = juce::jlimit (0.0f, 48.0f, std::isfinite (shownGainReductionDb) ? shownGainReductionDb : 0.0f);
    const int filled = juce::jmax (0, juce::roundToInt (gainReductionToProportion (shown) * (float) middle.getHeight()));
    g.setColour (reductionYellow.withAlpha (0.9f));
    // withHeight keeps the top edge, so the reduction grows downwards from the top of the bar.
    g.fillRect (bar.withHeight (filled));

    drawGainReductionScale (g, { area.getX(), middle.getY(), labelWidth, middle.getHeight() }, bar,
                            secondaryText.withAlpha (0.88f), mainText);

    juce::String value;
    // Tests the value as passed in, not the one limited for the bar, because the limited value can
    // never exceed 48.
    if (shownGainReductionDb > 48.0f)
        value = translateInterfaceText (juce::String::fromUTF8 ("≥ 48 dB"));
    else
        value = formatInsertNumber (shownGainReductionDb < 0.05f ? 0.0 : (double) shownGainReductionDb, 1) + " "
                + translateInterfaceText ("dB");

    g.setFont (juce::Font (9.0f));
    g.setColour (mainText);
    g.drawFittedText (value, valueRow, juce::Justification::centred, 1);
}

} // namespace zendrel
