/*
 * Turns sizes into rectangles and sound parameters into curve points for the instrument editor,
 * without keeping any state. The frame is computed first, and its content rectangle is the input
 * of both page layouts, which split it into cards or rows and then into knob cells. Those cells go
 * through placeKnob to separate caption from slider. Sizes are mostly clamped at zero or to a
 * minimum, so small windows still give usable numbers. The shape functions return values relative
 * to a diagram or scope, which the painting code scales to pixels.
 */
#include "editors/InstrumentEditorLayout.h"

#include <cmath>

namespace zendrel
{

InstrumentFrameLayout computeInstrumentFrameLayout (int width, int height)
{
    InstrumentFrameLayout f;
    f.header = { 0, 0, width, 58 };
    f.outputMonitor = { width - 250, 8, 232, 42 };
    f.footer = { 12, height - 24, width - 24, 18 };

    f.keyboardShown = height >= 560;
    const int k = f.keyboardShown ? 92 : 0;
    // A hidden keyboard gets height 0. At a height of 720 the strip runs from 596 to 688, above
    // the footer at 696.
    f.keyboard = { 12, height - k - 32, juce::jmax (0, width - 24), k };
    // A little over eight white keys fill the strip: 1096 pixels give keys of about 134.
    if (f.keyboardShown)
        f.whiteKeyWidth = juce::jlimit (58.0f, 142.0f, (float) f.keyboard.getWidth() / 8.2f);

    const int cw = juce::jmax (0, width - 24);
    // The content starts at 70 and must end above what lies below it, so 130 pixels are reserved
    // with the keyboard and 38 without. At a height of 720 that gives 520, ending at 590, 6 pixels
    // above the keyboard.
    const int ch = juce::jmax (0, juce::jmax (0, height - 70) - (f.keyboardShown ? 130 : 38));
    f.content = { 12, 70, cw, ch };
    return f;
}

KnobPlace placeKnob (juce::Rectangle<int> area)
{
    // The caption is the whole area and overlaps the slider, so whoever draws text in it must
    // limit the height.
    return { area, { area.getX(), area.getY() + 17, area.getWidth(), juce::jmax (0, area.getHeight() - 17) } };
}

//==============================================================================
namespace
{
juce::Rectangle<int> diagramOf (juce::Rectangle<int> card)
{
    const int h1 = juce::jmax (0, card.getHeight() - 18);
    // The diagram gets what is left after 281 pixels for the controls, held between 62 and 180,
    // and never more than the card can hold. A card of 520 gives 180, one of 400 gives 101 and one
    // of 191 gives 62.
    const int dh = juce::jmin (juce::jmax (0, h1 - 25), juce::jlimit (62, 180, h1 - 281));
    return { card.getX() + 9, card.getY() + 34, juce::jmax (0, card.getWidth() - 18), dh };
}

// The room for a card's combo box under its diagram, down to the card's inner bottom.
struct ComboRoom
{
    int top, width, height;
};

ComboRoom comboRoomOf (juce::Rectangle<int> card, juce::Rectangle<int> diagram)
{
    // The 28 pixels under the diagram include the 17 that paintCaptions uses above the combo box.
    const int top = diagram.getBottom() + 28;
    const int width = juce::jmax (0, card.getWidth() - 28);
    const int height = juce::jmax (0, card.getY() + 14 + juce::jmax (0, card.getHeight() - 28) - top);
    return { top, width, height };
}
} // namespace

SynthPageLayout computeSynthPageLayout (juce::Rectangle<int> content)
{
    SynthPageLayout p;
    const int x = content.getX(), y = content.getY(), cw = content.getWidth(), ch = content.getHeight();

    if (cw >= 840)
    {
        const int pw = (cw - 30) / 4;
        // The last card takes the remainder of the division so that the row ends flush: a width of
        // 1096 gives three cards of 266 and one of 268.
        for (int i = 0; i < 4; ++i)
            p.cards[(size_t) i] = { x + i * (pw + 10), y, i < 3 ? pw : cw - 3 * (pw + 10), ch };
    }
    else
    {
        const int pw = (cw - 10) / 2, ph = (ch - 10) / 2;
        p.cards[SynthPageLayout::osc] = { x, y, pw, ph };
        p.cards[SynthPageLayout::filter] = { x + pw + 10, y, pw, ph };
        p.cards[SynthPageLayout::amp] = { x, y + ph + 10, pw, ph };
        p.cards[SynthPageLayout::lfo] = { x + pw + 10, y + ph + 10, pw, ph };
    }

    for (size_t i = 0; i < 4; ++i)
        p.diagrams[i] = diagramOf (p.cards[i]);

    const auto& amp = p.cards[SynthPageLayout::amp];
    // The amp card sets the knob size for all cards, since it alone holds three knobs abreast in
    // two rows. With a card of 266 by 520 and a diagram of 180, the width is 254 / 3 = 84, and the
    // height of 142 is capped at 132.
    const int kw = juce::jlimit (70, 116, (amp.getWidth() - 12) / 3);
    const int kh = juce::jlimit (88, 132, (amp.getHeight() - p.diagrams[SynthPageLayout::amp].getHeight() - 56) / 2);
    p.knobWidth = kw;
    p.knobHeight = kh;

    {
        const auto& card = p.cards[SynthPageLayout::osc];
        const auto room = comboRoomOf (card, p.diagrams[SynthPageLayout::osc]);
        const int c1 = juce::jmin (room.height, 30);
        p.waveformCombo = { card.getX() + 14, room.top, room.width, c1 };
        const int gap = juce::jmin (room.height - c1, 26);
        const int ow = juce::jmin (room.width, 112);
        // The octave box keeps its height of 30. If less is left under the gap, it moves up by
        // half the shortfall: with a room of 70, 14 pixels remain, so it rises by 8.
        p.octaveCombo = { card.getX() + 14 + (room.width - ow) / 2, room.top + c1 + gap + juce::jmin (0, room.height - c1 - gap - 30) / 2, ow, 30 };
    }

    const auto centreOf = [] (juce::Rectangle<int> card) { return card.getX() + card.getWidth() / 2; };
    const auto knobAt = [kw, kh] (int kx, int ky) { return juce::Rectangle<int> (kx, ky, kw, kh); };

    {
        const auto& card = p.cards[SynthPageLayout::filter];
        const int cx = centreOf (card), y0 = p.diagrams[SynthPageLayout::filter].getBottom() + 12;
        p.knobs[0] = knobAt (cx - kw, y0);
        p.knobs[1] = knobAt (cx, y0);
    }
    {
        const int cx = centreOf (amp), y0 = p.diagrams[SynthPageLayout::amp].getBottom() + 12;
        for (int i = 0; i < 3; ++i)
            p.knobs[(size_t) (2 + i)] = knobAt (cx - 3 * kw / 2 + i * kw, y0);
        // Knob indices follow creation order, not cards: release (5) and level (8) share the
        // second row here, while 6 and 7 belong to the LFO card.
        p.knobs[5] = knobAt (cx - kw, y0 + kh);
        p.knobs[8] = knobAt (cx, y0 + kh);
    }
    {
        const auto& card = p.cards[SynthPageLayout::lfo];
        const auto room = comboRoomOf (card, p.diagrams[SynthPageLayout::lfo]);
        p.lfoTargetCombo = { card.getX() + 14, room.top, room.width, juce::jmin (30, room.height) };
        const int cx = centreOf (card), y0 = p.diagrams[SynthPageLayout::lfo].getBottom() + 12;
        // The LFO knobs use the second row because the target combo box occupies the place of the
        // first.
        p.knobs[6] = knobAt (cx - kw, y0 + kh);
        p.knobs[7] = knobAt (cx, y0 + kh);
    }

    return p;
}

SamplerPageLayout computeSamplerPageLayout (juce::Rectangle<int> content)
{
    SamplerPageLayout p;
    const int x = content.getX(), y = content.getY(), cw = content.getWidth(), ch = content.getHeight();

    // The height is handed out from top to bottom, each part taking at most what remains, so a
    // short page starves the lower rows first. A height of 520 gives 46 for the source, 9 for the
    // gap, 251 for the waveform, 8 for the gap and 206 for the controls.
    const int sh = juce::jmin (ch, 46);
    p.sourcePanel = { x, y, cw, sh };
    p.sampleLabel = { x, y, juce::jmax (0, cw - 190), sh };
    const int bw = juce::jmin (cw, 180);
    p.changeButton = { x + cw - bw, y, bw, sh };
    int remaining = ch - sh;

    const int g1 = juce::jmin (remaining, 9);
    remaining -= g1;

    const int wh = juce::jmin (remaining, juce::jlimit (120, 270, (int) (remaining * 0.54)));
    p.waveform = { x, y + sh + g1, cw, wh };
    remaining -= wh;

    const int hs = juce::jmin (juce::jmax (0, wh - 24), 20);
    // For a waveform of 251 the strip lies from 219 to 239 within it. waveformWaveArea ends at 218
    // for that height, so the two must be changed together.
    p.infoStrip = { x + 12, p.waveform.getY() + juce::jmax (0, wh - 24) - hs + 12, juce::jmax (0, cw - 24), hs };

    const int g2 = juce::jmin (remaining, 8);
    juce::Rectangle<int> row (x, p.waveform.getBottom() + g2, cw, juce::jmax (0, remaining - g2));

    const int columnWidth = juce::jmin (row.getWidth(), juce::jlimit (150, 220, row.getWidth() / 5));
    // The row is narrowed before the column is built, because the column's left edge is taken from
    // the row's new right edge.
    row.setWidth (row.getWidth() - columnWidth);
    auto column = juce::Rectangle<int> (row.getRight() + 8, row.getY() + 8, juce::jmax (0, columnWidth - 16), juce::jmax (0, row.getHeight() - 16));
    // These 18 pixels hold the caption that paintCaptions draws above the mode box.
    column.removeFromTop (juce::jmin (18, column.getHeight()));
    p.modeCombo = column.removeFromTop (juce::jmin (30, column.getHeight()));
    column.removeFromTop (juce::jmin (8, column.getHeight()));
    p.reverseToggle = column.removeFromTop (juce::jmin (28, column.getHeight()));

    const int kw = juce::jlimit (70, 116, (row.getWidth() - 36) / 6);
    const int kh = juce::jlimit (88, 132, row.getHeight());
    p.knobWidth = kw;
    p.knobHeight = kh;
    const int x0 = row.getX() + (row.getWidth() - 6 * kw - 36) / 2;
    const int y0 = row.getY() + (row.getHeight() - kh) / 2;
    // The knobs form three pairs, with 18 pixels between pairs; the two gaps are the 36 subtracted
    // in kw and x0.
    const int offsets[] { 0, kw, 2 * kw + 18, 3 * kw + 18, 4 * kw + 36, 5 * kw + 36 };
    for (size_t i = 0; i < 6; ++i)
        p.knobs[i] = { x0 + offsets[i], y0, kw, kh };

    return p;
}

juce::Rectangle<int> waveformWaveArea (int width, int height)
{
    return { 10, 34, juce::jmax (0, width - 20), juce::jmax (0, juce::jmax (0, juce::jmax (0, height - 20) - 24) - 23) };
}

RegionCaptionBoxes placeRegionCaptions (int startX, int endX, int startTextWidth, int endTextWidth, int displayWidth,
                                        int top)
{
    constexpr int boxWidth = 48, boxHeight = 17, gap = 4;
    const auto leftAlignedFrom = [top] (int x) { return juce::Rectangle<int> (x, top, boxWidth, boxHeight); };
    const auto rightAlignedTo = [top] (int x) { return juce::Rectangle<int> (x - boxWidth, top, boxWidth, boxHeight); };

    RegionCaptionBoxes boxes { leftAlignedFrom (startX), rightAlignedTo (endX), true, false };
    // The test uses the text widths, not the 48-pixel boxes, so boxes may overlap while the texts
    // stay at least 4 pixels apart. With texts of 40 and 35, handles at 100 and 300 pass (144 <=
    // 265), but 100 and 150 do not.
    if (startX + startTextWidth + gap <= endX - endTextWidth)
        return boxes;

    const bool startFitsOutside = startX - startTextWidth >= 0;
    const bool endFitsOutside = endX + endTextWidth <= displayWidth;

    if (startFitsOutside && endFitsOutside)
        return { rightAlignedTo (startX), leftAlignedFrom (endX), false, true };
    // START is held inside by the left edge. With handles at 10 and 40 and a START text of 40,
    // END's caption moves from 40 to 54. This case also wins when neither side has room.
    if (! startFitsOutside)
        return { leftAlignedFrom (startX), leftAlignedFrom (juce::jmax (endX, startX + startTextWidth + gap)), true, true };
    return { rightAlignedTo (juce::jmin (startX, endX - endTextWidth - gap)), rightAlignedTo (endX), false, false };
}

//==============================================================================
double oscillatorShape (int waveform, double t)
{
    // Taking the fraction keeps the shapes periodic for negative times too. The triangle starts at
    // its lowest point, unlike the one in scopeShape, which starts at zero and peaks at a quarter
    // cycle.
    const double f = t - std::floor (t);
    switch (waveform)
    {
        case 0: return std::sin (juce::MathConstants<double>::twoPi * t);
        case 1: return 1.0 - 4.0 * std::abs (f - 0.5);
        case 3: return f < 0.5 ? 1.0 : -1.0;
        default: return 2.0 * f - 1.0;
    }
}

double scopeShape (bool samplerPage, int waveform, double cycle)
{
    const double theta = juce::MathConstants<double>::twoPi * cycle;
    // The weights add up to 1, so the blend can't leave the range from -1 to 1.
    if (samplerPage)
        return 0.78 * std::sin (theta) + 0.22 * std::sin (3.0 * theta);

    switch (waveform)
    {
        case 0: return std::sin (theta);
        case 1: return 2.0 / juce::MathConstants<double>::pi * std::asin (std::sin (theta));
        case 3: return std::sin (theta) >= 0.0 ? 1.0 : -1.0;
        // Waveform numbers without a case of their own also draw this ramp. It doesn't wrap, so
        // the caller must keep cycle within 0..1.
        default: return 2.0 * cycle - 1.0;
    }
}

double filterResponse (double cutoffHz, double resonance, double t)
{
    // The passband sits at half height so that the resonance peak (0.32 of the height at full
    // resonance) rises above it at the cutoff and stays under the diagram's top margin.
    constexpr double passband = 0.5, fullResonancePeak = 0.32;
    // The distance from the cutoff along the axis, where 1.0 spans the factor of 1000 from 20 Hz
    // to 20 kHz. A cutoff near 632 Hz sits at 0.5. The cutoff must be above zero for the
    // logarithm. At x = 0.04 and full resonance, the roll-off gives 0.32 and the peak 0.13, about
    // 0.45 in all.
    const double x = t - std::log (cutoffHz / 20.0) / std::log (1000.0);
    const double rollOff = x <= 0.0 ? 1.0 : 1.0 / std::cosh (x * 25.0); // flat at the cutoff, no corner
    const double peak = std::exp (-std::pow (x * 24.0, 2.0)) * juce::jlimit (0.0, 1.0, resonance) * fullResonancePeak;
    return passband * rollOff + peak;
}

std::array<juce::Point<float>, 5> envelopeCorners (juce::Rectangle<float> area, double attack, double decay, double sustain,
                                                    double release)
{
    // Square roots keep short times visible: an attack of 0.05 takes a share of 0.1, not 0.01. The
    // times must not be negative.
    const double a = std::sqrt (attack / 5.0), d = std::sqrt (decay / 5.0), r = std::sqrt (release / 10.0);
    // The 0.7 is the share of the sustain plateau. With shares of 0.1, 0.2 and 0.2 the total is
    // 1.2, so in an area 120 wide the peak lies at 10, the decay ends at 30 and the release starts
    // at 100.
    const double total = juce::jmax (a + d + r + 0.7, 0.25);
    const double width = area.getWidth();
    const float bottom = area.getBottom();
    const float sustainY = (float) (bottom - sustain * area.getHeight() * 0.82);

    const juce::Point<float> start (area.getX(), bottom);
    const juce::Point<float> peak ((float) (area.getX() + a * width / total), area.getY() + 3.0f);
    const juce::Point<float> decayEnd ((float) (peak.x + d * width / total), sustainY);
    const juce::Point<float> releaseStart ((float) (area.getRight() - r * width / total), sustainY);
    const juce::Point<float> end (area.getRight(), bottom);
    return { start, peak, decayEnd, releaseStart, end };
}

int outputBarWidth (double dB)
{
    // Linear in dB: -60 and below give 0, -30 gives 29, and 0 and above give the full 58.
    return juce::roundToInt (juce::jlimit (0.0, 1.0, (dB + 60.0) / 60.0) * 58.0);
}

juce::Colour outputBarColour (double dB)
{
    // Both limits belong to the louder colour, so exactly -3 dB is already orange and exactly -18
    // dB is mint.
    return dB >= -3.0 ? juce::Colour (0xffff7048) : dB >= -18.0 ? juce::Colour (0xff8be8bd) : juce::Colour (0xff1762ff);
}

} // namespace zendrel
