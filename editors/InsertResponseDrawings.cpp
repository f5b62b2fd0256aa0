/*
 * Draws the equaliser's response, the compressor's static curve and its reaction to a short burst,
 * each in a titled panel. A drawing lays down the panel and plot background, then the grid, then
 * the curves, and each layer covers the one before. The numbers come from the InsertResponse
 * functions, while the helpers here only map them to pixels or step through time. The equaliser's
 * parts are tied together by one stage index from 0 to 5, shared by colours, names, values,
 * activity flags and curves. The compressor's two graphs work on a copy of the settings with both
 * levels at zero.
 */
#include "editors/InsertResponseDrawings.h"

#include "language/InterfaceTranslation.h"
#include "editors/InsertEditorText.h"
#include "editors/InsertResponse.h"

#include <cmath>

namespace zendrel
{

namespace
{
using Parameters = pedagogical::StandardInsertParameters;

const juce::Colour panelColour { 0xff22262d };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour secondaryText { 0xff9ca6b3 };
const juce::Colour plotBackground = juce::Colour (0xff171a1f).darker (0.16f);
const juce::Colour levelColour { 0xff63b3a4 };
const juce::Colour thresholdColour { 0xffd28c50 };
const juce::Colour ratioColour { 0xff55aa91 };
const juce::Colour envelopeColour { 0xff7188bb };
const juce::Colour reductionColour { 0xffffc857 };

constexpr int numStages = 6;
// Indexed by stage: high-pass, low shelf, low-mid, high-mid, high shelf, low-pass. The two pass
// filters share a colour, and their curves are dashed.
const juce::Colour stageColours[numStages] = { juce::Colour (0xffa9b7c6), juce::Colour (0xffc58a55), juce::Colour (0xff4d94bf),
                                               juce::Colour (0xff51a574), juce::Colour (0xffc95b54), juce::Colour (0xffa9b7c6) };

juce::String stageName (int stage)
{
    switch (stage)
    {
        case 0:  return translateInterfaceText ("HP");
        case 1:  return translateInterfaceText ("LF");
        case 2:  return translateInterfaceText ("LMF");
        case 3:  return translateInterfaceText ("HMF");
        case 4:  return translateInterfaceText ("HF");
        default: return translateInterfaceText ("LP");
    }
}

// Must keep the same order as stageName, stageColours and activeEqualiserStages, or a curve would
// carry another stage's name and colour.
double stageValue (const EqualiserResponse& r, int stage) noexcept
{
    switch (stage)
    {
        case 0:  return r.highPassDb;
        case 1:  return r.lowShelfDb;
        case 2:  return r.lowMidDb;
        case 3:  return r.highMidDb;
        case 4:  return r.highShelfDb;
        default: return r.lowPassDb;
    }
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    // The first point opens the sub-path and the others extend it; an empty list gives an empty
    // path, which draws nothing.
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }
    return path;
}

void fillPlotBackground (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (plotBackground);
    g.fillRoundedRectangle (plot, 3.0f);
}

void drawSmoothStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The compressor's curve and burst leave the input and output levels out.
Parameters withoutCompressorLevels (Parameters p) noexcept
{
    // The record was taken by value, so the caller's settings stay as they are. With no input
    // gain, a level on the graph's axis is the level that meets the threshold.
    p.compressorInputGainDb = 0.0;
    p.compressorOutputGainDb = 0.0;
    return p;
}

pedagogical::StandardCompressorPlugin::Parameters compressorSettings (const Parameters& p) noexcept
{
    // The markers and printed values use these limited settings, the same limits that the curve
    // functions apply, so text and curve agree even when the record is out of range.
    return pedagogical::sanitiseParameters (makeCompressorParameters (p));
}
} // namespace

//==============================================================================
void drawGraphPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent)
{
    const auto bounds = area.toFloat();
    g.setColour (panelColour);
    g.fillRoundedRectangle (bounds, 5.0f);

    // The tint is inset by one pixel with a radius smaller by one, which leaves a thin rim of the
    // plain panel colour.
    g.setColour (accent.withAlpha (0.045f));
    g.fillRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 2.0f), 4.0f);

    g.setColour (accent.withAlpha (0.72f));
    g.fillRoundedRectangle (bounds.getX() + 7.0f, bounds.getY() + 7.0f, juce::jmax (0.0f, bounds.getWidth() - 14.0f), 2.0f, 1.0f);

    g.setColour (mainText);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    // The title occupies 11 to 27 pixels below the top, so a plot has to start lower: the
    // equaliser's does at 30, the compressor's two at 34.
    g.drawFittedText (title, area.getX() + 12, area.getY() + 11, juce::jmax (0, area.getWidth() - 24), 16,
                      juce::Justification::centredLeft, 1);
}

void strokeDashedPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    const float dashes[] = { 4.0f, 4.0f };
    juce::Path dashed;
    // The dashed stroke comes back as the outline of the dashes, 4 pixels on and 4 off, so it is
    // filled rather than stroked again.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, path, dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}

//==============================================================================
float EqualiserResponsePlot::xForFrequency (double f) const noexcept
{
    // The scale is logarithmic over a factor of 1000, so each decade takes a third of the width:
    // 200 Hz lies at one third and 2000 Hz at two thirds. Frequencies outside the range land on
    // the edges.
    f = juce::jlimit (20.0, 20000.0, std::isfinite (f) ? f : 1000.0);
    return x + (float) (std::log (f / 20.0) / std::log (1000.0)) * width;
}

float EqualiserResponsePlot::yForDb (double dB) const noexcept
{
    // The 48 dB range has +24 at the top and 0 in the middle. With a height of 100, +12 dB gives
    // 36 / 48, or 75 pixels above the bottom. A value that is not finite is drawn on the 0 dB
    // line.
    dB = std::isfinite (dB) ? juce::jlimit (-24.0, 24.0, dB) : 0.0;
    return y + height - (float) ((dB + 24.0) / 48.0) * height;
}

EqualiserResponsePlot makeEqualiserResponsePlot (juce::Rectangle<int> area) noexcept
{
    // The margins are 44 pixels on the left for the level labels, 14 on the right, 30 above for
    // title and legend and 20 below for the frequencies. An area of 600 by 250 gives a plot of 542
    // by 200. Sizes are not limited here, so a narrow area yields a negative width that callers
    // have to handle.
    return { (float) area.getX() + 44.0f, (float) area.getY() + 30.0f, (float) area.getWidth() - 58.0f,
             (float) area.getHeight() - 50.0f };
}

std::array<bool, 6> activeEqualiserStages (const Parameters& p) noexcept
{
    // The pass filters count by their switch, the other four by their gain: below 0.0005 dB in
    // either direction a stage is treated as flat, the same limit under which formatDecibelsText
    // writes zero.
    const auto audible = [] (double gain) { return std::abs (gain) >= 0.0005; };
    return { p.eqHighPassEnabled, audible (p.eqLowGainDb), audible (p.eqMidGainDb), audible (p.eqHighMidGainDb),
             audible (p.eqHighGainDb), p.eqLowPassEnabled };
}

EqualiserResponseCurves computeEqualiserResponseCurves (const Parameters& parameters, double sampleRate,
                                                        const EqualiserResponsePlot& plot)
{
    EqualiserResponseCurves curves;
    // At least one column, because n divides in the frequency formula.
    const int n = juce::jmax (1, juce::roundToInt (plot.width));
    const auto design = designEqualiserResponse (parameters, sampleRate);

    const auto addColumn = [&] (int c) {
        // The inverse of xForFrequency: with 300 columns, column 0 is 20 Hz, column 100 is 200 Hz
        // and column 300 is 20000 Hz.
        const double f = 20.0 * std::pow (1000.0, (double) c / (double) n);
        const auto r = evaluateEqualiserResponse (design, f);
        const float px = plot.x + (float) c;

        curves.frequencies.push_back (f);
        // Inactive stages are stored too, so every curve has as many points as there are
        // frequencies; the drawing decides which to show.
        for (int s = 0; s < numStages; ++s)
            curves.stages[(size_t) s].push_back ({ px, plot.yForDb (stageValue (r, s)) });
        // The sum of the filters alone, without the input and output levels, as the panel's title
        // announces.
        curves.total.push_back ({ px, plot.yForDb (r.filtersDb) });
    };

    // Every second column is enough for a smooth line. The loop stops before n and the last column
    // is added separately, so the curve reaches the right edge once for odd and even widths: n = 5
    // gives 0, 2, 4, 5 and n = 4 gives 0, 2, 4.
    for (int c = 0; c < n; c += 2)
        addColumn (c);
    addColumn (n);
    return curves;
}

void drawEqualiserResponse (juce::Graphics& g, juce::Rectangle<int> area, const Parameters& parameters, double sampleRate)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const int x = area.getX(), y = area.getY(), width = area.getWidth();
    drawGraphPanel (g, area, translateInterfaceText (juce::String::fromUTF8 ("RÉPONSE DES FILTRES · NIVEAUX I/O EXCLUS")),
                    levelColour);

    // Used twice: to dim the legend and to leave out the curves of inactive stages.
    const auto active = activeEqualiserStages (parameters);

    // Legend along the top right.
    g.setFont (juce::Font (7.5f, juce::Font::bold));
    // The legend ends 13 pixels before the right edge (329 less 316). Four items of 39 and two of
    // 47 use 250 of the 316 pixels, and the remaining 66 go to the total.
    float itemX = (float) (x + width - 329);
    float budget = 316.0f;
    for (int s = 0; s < numStages; ++s)
    {
        const float itemWidth = juce::jmin (budget, (s == 2 || s == 3) ? 47.0f : 39.0f);
        budget -= itemWidth;
        const auto colour = stageColours[s].withAlpha (active[(size_t) s] ? 0.9f : 0.34f);
        g.setColour (colour);
        g.fillRoundedRectangle (itemX, (float) y + 18.0f, 11.0f, 2.0f, 1.0f);
        // The text starts 14 pixels in, after the 11-pixel colour mark and a gap of 3, and its
        // width shrinks by as much.
        g.drawFittedText (stageName (s), juce::roundToInt (itemX) + 14, y + 11, juce::jmax (0, juce::roundToInt (itemWidth) - 14), 16,
                          juce::Justification::centredLeft, 1);
        itemX += itemWidth;
    }
    g.setColour (mainText.withAlpha (0.94f));
    g.fillRoundedRectangle (itemX, (float) y + 18.0f, 11.0f, 2.5f, 1.0f);
    g.drawFittedText (translateInterfaceText ("TOTAL"), juce::roundToInt (itemX) + 14, y + 11,
                      juce::jmax (0, juce::roundToInt (budget) - 14), 16, juce::Justification::centredLeft, 1);

    const auto plot = makeEqualiserResponsePlot (area);
    // A negative plot size becomes zero here, for the background and for the clip region.
    const juce::Rectangle<float> plotBounds (plot.x, plot.y, juce::jmax (0.0f, plot.width), juce::jmax (0.0f, plot.height));
    fillPlotBackground (g, plotBounds);

    // Level grid.
    g.setFont (juce::Font (7.5f));
    for (int level : { -24, -12, 0, 12, 24 })
    {
        const int yy = juce::roundToInt (plot.yForDb (level));
        g.setColour (mainText.withAlpha (level == 0 ? 0.27f : 0.09f));
        g.drawHorizontalLine (yy, plot.x, plot.x + plot.width);
        g.setColour (secondaryText.withAlpha (0.72f));
        g.drawText (level > 0 ? "+" + juce::String (level) : juce::String (level), x + 7, yy - 6, 32, 12,
                    juce::Justification::centredRight, false);
    }

    // Frequency grid.
    const double frequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    // Paired by index with the frequencies above, so both lists must keep ten entries for the
    // loop.
    const char* labels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    const int labelTop = juce::roundToInt (plot.y + plot.height) + 2;
    for (int i = 0; i < 10; ++i)
    {
        const float xx = plot.xForFrequency (frequencies[i]);
        g.setColour (mainText.withAlpha (0.085f));
        g.drawVerticalLine (juce::roundToInt (xx), plot.y, plot.y + plot.height);

        g.setColour (secondaryText.withAlpha (0.72f));
        // The first and last labels are aligned inwards to the plot's edges; centred on their
        // lines, their boxes would stick out by 18 pixels.
        if (i == 0)
            g.drawText (labels[i], juce::roundToInt (plot.x), labelTop, 36, 13, juce::Justification::centredLeft, false);
        else if (i == 9)
            g.drawText (labels[i], juce::roundToInt (plot.x + plot.width) - 36, labelTop, 36, 13, juce::Justification::centredRight, false);
        else
            g.drawText (labels[i], juce::roundToInt (xx) - 18, labelTop, 36, 13, juce::Justification::centred, false);
    }

    // Curves, clipped to the plot.
    const auto curves = computeEqualiserResponseCurves (parameters, sampleRate, plot);
    {
        // The clip is limited to this block. Restoring it at the closing brace lets the unit
        // labels below be drawn outside the plot.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plotBounds, 3.0f);
        g.reduceClipRegion (clip);

        for (int s = 0; s < numStages; ++s)
        {
            if (! active[(size_t) s])
                continue;

            const auto path = pathThrough (curves.stages[(size_t) s]);
            if (s == 0 || s == numStages - 1)
            {
                strokeDashedPath (g, path, stageColours[s].withAlpha (0.62f), 1.15f);
            }
            else
            {
                g.setColour (stageColours[s].withAlpha (0.64f));
                g.strokePath (path, juce::PathStrokeType (1.15f));
            }
        }

        // Drawn last so that it lies over the stages. It does not depend on the activity flags:
        // with every stage flat it is still there, as a line at 0 dB.
        drawSmoothStroke (g, pathThrough (curves.total), mainText.withAlpha (0.96f), 2.45f);
    }

    // The units: "dB" under the top level label, "Hz" after the last frequency label, each clear of
    // the label it qualifies.
    g.setFont (juce::Font (7.0f));
    g.setColour (secondaryText.withAlpha (0.68f));
    g.drawText (translateInterfaceText ("dB"), x + 7, juce::roundToInt (plot.y) + 6, 32, 12, juce::Justification::centredRight, false);
    g.drawText (translateInterfaceText ("Hz"), juce::roundToInt (plot.x + plot.width) + 3, labelTop, 11, 13,
                juce::Justification::centredLeft, false);
}

//==============================================================================
void drawCompressorCurve (juce::Graphics& g, juce::Rectangle<int> area, const Parameters& parameters)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const int x = area.getX(), y = area.getY(), width = area.getWidth();
    drawGraphPanel (g, area, translateInterfaceText (juce::String::fromUTF8 ("COURBE STATIQUE · I/O EXCLUS")), ratioColour);

    // The plot is a fixed square of 142 pixels that does not grow with the panel.
    const float x0 = (float) x + 34.0f, y0 = (float) y + 34.0f, side = 142.0f;
    fillPlotBackground (g, { x0, y0, side, side });

    // Both axes cover -60 to +12 dB, 72 dB over 142 pixels or nearly 2 pixels per dB; 0 dB lies
    // about 118 pixels from the left and from the bottom. Levels outside are held at the edge, so
    // the curve needs no clip region.
    const auto X = [&] (double l) { return x0 + (float) ((juce::jlimit (-60.0, 12.0, l) + 60.0) * side / 72.0); };
    const auto Y = [&] (double l) { return y0 + side - (float) ((juce::jlimit (-60.0, 12.0, l) + 60.0) * side / 72.0); };

    g.setFont (juce::Font (7.0f));
    for (int level : { -60, -40, -20, 0, 12 })
    {
        const int gx = juce::roundToInt (X (level)), gy = juce::roundToInt (Y (level));
        g.setColour (mainText.withAlpha (0.1f));
        g.drawVerticalLine (gx, y0, y0 + side);
        g.drawHorizontalLine (gy, x0, x0 + side);

        const auto label = level > 0 ? "+" + juce::String (level) : juce::String (level);
        g.setColour (secondaryText.withAlpha (0.7f));
        g.drawText (label, gx - 15, juce::roundToInt (y0 + side) + 2, 30, 12, juce::Justification::centred, false);
        g.drawText (label, x + 5, gy - 6, 26, 12, juce::Justification::centredRight, false);
    }

    juce::Path unity;
    // Equal axes make the line of unchanged level run from corner to corner; the gap below it is
    // the gain reduction.
    unity.startNewSubPath (x0, y0 + side);
    unity.lineTo (x0 + side, y0);
    strokeDashedPath (g, unity, secondaryText.withAlpha (0.46f), 1.0f);

    const auto curveParameters = withoutCompressorLevels (parameters);
    const auto settings = compressorSettings (curveParameters);
    const double threshold = settings.thresholdDb;
    const double ratio = settings.ratio;

    g.setColour (thresholdColour.withAlpha (0.62f));
    g.drawVerticalLine (juce::roundToInt (X (threshold)), y0, y0 + side);
    // The horizontal marker stops where it meets the vertical one, on the diagonal.
    g.drawHorizontalLine (juce::roundToInt (Y (threshold)), x0, X (threshold));

    juce::Path curve;
    for (int i = 0; i <= 144; ++i)
    {
        // Steps of half a decibel: i = 0 gives -60, i = 120 gives 0 and i = 144 gives +12.
        const double input = i * 72.0 / 144.0 - 60.0;
        const juce::Point<float> point (X (input), Y (computeCompressorCurvePoint (curveParameters, input).levelAfterCompressionDb));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    drawSmoothStroke (g, curve, ratioColour.withAlpha (0.96f), 2.35f);

    // Centred on the threshold at equal input and output, and drawn after the curve so that it
    // stays visible.
    const juce::Rectangle<float> dot (X (threshold) - 4.0f, Y (threshold) - 4.0f, 8.0f, 8.0f);
    g.setColour (thresholdColour);
    g.fillEllipse (dot);
    g.setColour (mainText.withAlpha (0.9f));
    g.drawEllipse (dot, 1.0f);

    // The text column starts 14 pixels after the plot, which ends at 176, and keeps 12 pixels free
    // on the right.
    const int tx = x + 190, tw = width - 202;
    const auto line = [&] (const juce::String& text, float size, bool bold, juce::Colour colour, int top, int height) {
        g.setFont (juce::Font (size, bold ? juce::Font::bold : juce::Font::plain));
        g.setColour (colour);
        g.drawFittedText (text, tx, top, juce::jmax (0, tw), height, juce::Justification::centredLeft, 1);
    };

    line (translateInterfaceText ("SEUIL"), 7.5f, true, thresholdColour.withAlpha (0.88f), y + 39, 12);
    line (formatDecibelsText (threshold), 13.0f, true, mainText, y + 51, 20);
    line (translateInterfaceText ("RATIO"), 7.5f, true, ratioColour.withAlpha (0.9f), y + 78, 12);
    line (formatInsertNumber (ratio, 1) + translateInterfaceText (":1"), 13.0f, true, mainText, y + 90, 20);
    line (translateInterfaceText ("AU-DESSUS DU SEUIL"), 7.0f, true, secondaryText.withAlpha (0.78f), y + 120, 12);
    // Above the threshold, 12 dB more at the input is divided by the ratio: 4 gives +3.0 dB and 1
    // gives +12.0 dB. The plus sign is already in the translated text, hence formatInsertNumber
    // rather than formatDecibelsText.
    line (translateInterfaceText (juce::String::fromUTF8 ("+12 dB  →  +")) + formatInsertNumber (12.0 / ratio, 1) + " "
              + translateInterfaceText ("dB"),
          11.0f, true, ratioColour.interpolatedWith (mainText, 0.28f), y + 134, 19);
    line (translateInterfaceText (juce::String::fromUTF8 ("progression entrée → sortie")), 7.0f, false,
          secondaryText.withAlpha (0.66f), y + 155, 12);
}

//==============================================================================
double idealBurstGainReduction (const Parameters& parameters) noexcept
{
    // The reduction once the envelope has fully settled. Its 12 dB above the limited threshold
    // must match the burst level in theoreticalBurstGainReduction, since both are drawn on the
    // same graph.
    const auto curveParameters = withoutCompressorLevels (parameters);
    return compressorGainReductionAt (curveParameters, compressorSettings (curveParameters).thresholdDb + 12.0);
}

// Follows a burst with a one-pole envelope and reads the static curve at each step. The result
// holds numSteps + 1 values over 1.2 seconds, both ends included.
std::vector<double> theoreticalBurstGainReduction (const Parameters& parameters, int numSteps)
{
    numSteps = juce::jmax (1, numSteps);
    const auto curveParameters = withoutCompressorLevels (parameters);
    const auto settings = compressorSettings (curveParameters);

    // The envelope runs in linear amplitude, so the level is converted first: a threshold of -20
    // dB gives -8 dB, or about 0.398.
    const double amplitude = std::pow (10.0, (settings.thresholdDb + 12.0) / 20.0);
    const double stepSeconds = 1.2 / numSteps;
    double envelope = 0.0;

    std::vector<double> reductions;
    reductions.reserve ((size_t) numSteps + 1);

    for (int j = 0; j <= numSteps; ++j)
    {
        const double time = (double) j / numSteps * 1.2;
        // The burst lasts from 0.18 s up to but not including 0.58 s, the band that
        // drawEnvelopeResponse shades.
        const double target = (time >= 0.18 && time < 0.58) ? amplitude : 0.0;
        // The attack applies while the envelope is below its target, the release once it has
        // reached or passed it.
        const double timeMs = envelope < target ? settings.attackMs : settings.releaseMs;
        // The share of the old envelope kept at each step. With steps of 3 ms and an attack of 10
        // ms it is exp(-0.3), about 0.74, so the envelope covers 26 % of the remaining distance.
        // The lower limit of one microsecond prevents a division by zero and makes the change
        // practically immediate.
        const double k = std::exp (-stepSeconds / std::max (timeMs / 1000.0, 1.0e-6));
        envelope = (1.0 - k) * target + k * envelope;
        // The lower limit of 1e-8 reads silence as -160 dB and keeps zero out of the logarithm.
        reductions.push_back (compressorGainReductionAt (curveParameters, 20.0 * std::log10 (std::max (envelope, 1.0e-8))));
    }
    return reductions;
}

void drawEnvelopeResponse (juce::Graphics& g, juce::Rectangle<int> area, const Parameters& parameters)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const int x = area.getX(), y = area.getY(), width = area.getWidth();
    drawGraphPanel (g, area, translateInterfaceText (juce::String::fromUTF8 ("RÉPONSE TEMPORELLE THÉORIQUE")), envelopeColour);

    // Only the attack and release times are read from these settings, so the two levels need not
    // be removed.
    const auto settings = compressorSettings (parameters);
    g.setFont (juce::Font (7.0f, juce::Font::bold));
    g.setColour (secondaryText.withAlpha (0.76f));
    g.drawFittedText (translateInterfaceText ("A") + " " + formatMillisecondsText (settings.attackMs) + juce::String::fromUTF8 (" · ")
                          + translateInterfaceText ("R") + " " + formatMillisecondsText (settings.releaseMs),
                      x + width - 132, y + 11, 120, 16, juce::Justification::centredRight, 1);

    // The width follows the panel, less 34 pixels on the left and 18 on the right; the height is
    // fixed.
    const float x0 = (float) x + 34.0f, y0 = (float) y + 34.0f, plotWidth = (float) width - 52.0f, plotHeight = 142.0f;
    const float bottom = y0 + plotHeight;
    fillPlotBackground (g, { x0, y0, juce::jmax (0.0f, plotWidth), plotHeight });

    const auto X = [&] (double t) { return x0 + (float) (t / 1.2) * plotWidth; };
    // Reduction grows upwards from the bottom line: 3 dB stands 35.5 pixels high, and 12 dB or
    // more reaches the top.
    const auto Y = [&] (double gr) { return bottom - (float) (juce::jlimit (0.0, 12.0, gr) / 12.0) * plotHeight; };

    g.setFont (juce::Font (7.0f));
    for (int reduction : { 0, 6, 12 })
    {
        const int gy = juce::roundToInt (Y (reduction));
        g.setColour (mainText.withAlpha (reduction == 0 ? 0.22f : 0.09f));
        g.drawHorizontalLine (gy, x0, x0 + plotWidth);
        g.setColour (secondaryText.withAlpha (0.7f));
        g.drawText (juce::String (reduction), x + 5, gy - 6, 26, 12, juce::Justification::centredRight, false);
    }

    const int labelTop = juce::roundToInt (bottom) + 2;
    for (double time : { 0.0, 0.6, 1.2 })
    {
        const int gx = juce::roundToInt (X (time));
        g.setColour (mainText.withAlpha (0.09f));
        g.drawVerticalLine (gx, y0, bottom);

        g.setColour (secondaryText.withAlpha (0.7f));
        // As on the frequency axis, the outer labels are aligned inwards and only the middle one
        // is centred on its line.
        if (time == 0.0)
            g.drawText ("0", juce::roundToInt (x0), labelTop, 44, 12, juce::Justification::centredLeft, false);
        else if (time < 1.0)
            g.drawText ("600 " + translateInterfaceText ("ms"), gx - 22, labelTop, 44, 12, juce::Justification::centred, false);
        else
            g.drawText (formatInsertNumber (time, 1) + " " + translateInterfaceText ("s"), juce::roundToInt (x0 + plotWidth) - 44,
                        labelTop, 44, 12, juce::Justification::centredRight, false);
    }

    // The burst.
    const float burstStart = x0 + 0.15f * plotWidth, burstEnd = x0 + 0.48333332f * plotWidth;
    // The edges 0.15 and 0.48333 are 0.18 and 0.58 seconds divided by 1.2. They have to change
    // together with the times in theoreticalBurstGainReduction.
    g.setColour (thresholdColour.withAlpha (0.055f));
    g.fillRect (burstStart, y0, burstEnd - burstStart, plotHeight);
    g.setColour (thresholdColour.withAlpha (0.34f));
    g.drawVerticalLine (juce::roundToInt (burstStart), y0, bottom);
    g.drawVerticalLine (juce::roundToInt (burstEnd), y0, bottom);

    // The dashed outline shows a compressor that would react at once, so its distance from the
    // solid curve is the effect of attack and release.
    const double ideal = idealBurstGainReduction (parameters);
    juce::Path idealPath;
    idealPath.startNewSubPath (x0, bottom);
    idealPath.lineTo (burstStart, bottom);
    idealPath.lineTo (burstStart, Y (ideal));
    idealPath.lineTo (burstEnd, Y (ideal));
    idealPath.lineTo (burstEnd, bottom);
    idealPath.lineTo (x0 + plotWidth, bottom);
    strokeDashedPath (g, idealPath, reductionColour.withAlpha (0.6f), 1.1f);

    // One step per pixel of width, which is why the index serves directly as the horizontal offset
    // below. A width of 348 gives 349 points, the last one on the right edge.
    const auto reductions = theoreticalBurstGainReduction (parameters, juce::jmax (1, juce::roundToInt (plotWidth)));
    juce::Path dynamic;
    for (size_t j = 0; j < reductions.size(); ++j)
    {
        const juce::Point<float> point (x0 + (float) j, Y (reductions[j]));
        if (j == 0)
            dynamic.startNewSubPath (point);
        else
            dynamic.lineTo (point);
    }
    drawSmoothStroke (g, dynamic, envelopeColour.interpolatedWith (mainText, 0.18f), 2.35f);

    g.setFont (juce::Font (6.5f, juce::Font::bold));
    g.setColour (thresholdColour.withAlpha (0.82f));
    g.drawText (translateInterfaceText ("ATTAQUE"), juce::roundToInt (burstStart) + 3, juce::roundToInt (y0) + 3, 48, 10,
                juce::Justification::centredLeft, false);
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("RELÂCHEMENT")), juce::roundToInt (burstEnd) + 3,
                juce::roundToInt (y0) + 3, 63, 10, juce::Justification::centredLeft, false);

    // The unit under the top label ("12"), not over it.
    g.setFont (juce::Font (7.0f));
    g.setColour (secondaryText.withAlpha (0.68f));
    g.drawText (translateInterfaceText ("GR dB"), x + 4, juce::roundToInt (y0) + 6, 28, 12, juce::Justification::centredRight, false);
}

} // namespace zendrel
