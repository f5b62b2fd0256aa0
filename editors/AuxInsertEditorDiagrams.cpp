/*
 * Turns the settings of a delay, a reverb or a chorus into a picture in two stages. A compute
 * function takes the settings and a rectangle and returns positions in pixels; the matching draw
 * function paints the frame, calls it and strokes the result, so the geometry needs no Graphics
 * and nothing is kept between repaints. Delay and reverb share a DiagramPlot, whose time axis puts
 * the grid, the direct sound and the marks on one scale, while the chorus lays out its own curves.
 * Settings that are not finite are replaced before they reach a coordinate.
 */
#include "editors/AuxInsertEditorDiagrams.h"

#include "language/InterfaceTranslation.h"
#include "editors/AuxInsertEditorComponent.h"

#include <cmath>

namespace zendrel
{

namespace
{
const juce::Colour diagramPanel { 0xff111419 };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour mutedText { 0xff9ca6b3 };
const juce::Colour teal { 0xff72d1bc };
const juce::Colour purple { 0xffa988dc };
const juce::Colour orange { 0xffffa64d };

double finiteOr (double value, double fallback) noexcept { return std::isfinite (value) ? value : fallback; }

double limited (double value, double low, double high, double fallback) noexcept
{
    // The finite check comes first because a NaN fails both comparisons of jlimit and would pass
    // through into the coordinates. An infinite value also becomes the fallback, not the nearer
    // limit: an infinite delay length shows 250 ms, not 2000.
    return juce::jlimit (low, high, finiteOr (value, fallback));
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Only the first point opens the sub-path; an empty list leaves an empty path, which
        // strokes nothing.
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }
    return path;
}

juce::Font bold (float height) { return juce::Font (height, juce::Font::bold); }

void drawCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setFont (bold (10.0f));
    g.setColour (mainText);
    // Ends 8 pixels above the bottom of the area, under the time labels of the grid. A text wider
    // than the area less its margins is shortened with an ellipsis.
    g.drawText (text, area.getX() + 16, area.getBottom() - 24, area.getWidth() - 32, 16, juce::Justification::centredRight, true);
}

void drawDirectSound (juce::Graphics& g, float px, float mid, float halfHeight, float labelTop, int labelWidth)
{
    // The colour and font set here stay on the Graphics, so whatever is drawn next has to set its
    // own.
    g.setColour (orange);
    g.drawLine (px, mid - halfHeight, px, mid + halfHeight, 3.0f);
    g.setFont (bold (9.0f));
    g.drawText (translateInterfaceText ("DIRECT"), juce::roundToInt (px) + 5, juce::roundToInt (labelTop), labelWidth, 14,
                juce::Justification::centredLeft, false);
}
} // namespace

//==============================================================================
double effectiveDelayMs (const AuxEditorParameters& p) noexcept
{
    if (p.delaySynchronised)
    {
        // A tempo that is not finite or not above 1 counts as 120 BPM, which also keeps the
        // division away from zero. A beat then lasts 60000 / 120 = 500 ms, and a division of half
        // a beat 250 ms.
        const double tempo = std::isfinite (p.tempo) && p.tempo > 1.0 ? p.tempo : 120.0;
        return 60000.0 / tempo * delayDivisionLengthBeats (p.delayNoteDivision);
    }
    return limited (p.delayLengthMs, 10.0, 2000.0, 250.0);
}

ReverbFamilyProfile reverbFamilyProfile (int family)
{
    // An unknown family becomes the room, so callers need not check the number. The values fill
    // density, level, spread and label by position: reordering the fields of the struct would
    // silently swap them here.
    switch (family)
    {
        case 1:  return { 1.0, 0.62, 1.0, translateInterfaceText ("HALL") };
        case 2:  return { 1.18, 1.0, 0.82, translateInterfaceText ("PLATE") };
        case 3:  return { 0.9, 0.72, 0.86, translateInterfaceText ("CHAMBER") };
        default: return { 0.72, 0.78, 0.70, translateInterfaceText ("ROOM") };
    }
}

double diagramNoise (int k) noexcept
{
    // The fractional part of a large multiple of a sine looks random yet depends on k alone.
    // Subtracting the floor gives 0..1 for a negative v too, which a cast to int would not.
    const double v = std::sin (12.9898 * k + 78.233) * 43758.5453;
    return (v - std::floor (v)) * 2.0 - 1.0;
}

float DiagramPlot::timeToX (double seconds) const noexcept
{
    // Nothing is clamped: a time past the total lands to the right of the plot. The total must not
    // be zero; both layouts that fill a plot keep it at 1.2 s or more.
    return x + width * (float) (seconds / totalSeconds);
}

//==============================================================================
EchoTrainLayout computeEchoTrain (const AuxEditorParameters& p, juce::Rectangle<int> area)
{
    EchoTrainLayout layout;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const double delay = effectiveDelayMs (p) / 1000.0;
    // The plot is h - 94 high, which leaves 48 pixels above for the title and 46 below for time
    // labels and caption; jmax stops a small area from giving a negative size. The axis covers 6.3
    // delays within 1.2..6 s, so 250 ms gives 1.575 s.
    layout.plot = { (float) (x + 18), (float) (y + 48), (float) juce::jmax (w - 36, 0),
                    (float) juce::jmax (juce::jmax (juce::jmax (h - 36, 0) - 30, 0) - 28, 0),
                    juce::jlimit (1.2, 6.0, delay * 6.3) };
    layout.mid = layout.plot.y + layout.plot.height / 2.0f;

    const double feedback = limited (p.delayFeedbackPercent / 100.0, 0.0, 0.92, 0.0);
    // The train ends at the twelfth echo, at the end of the axis or at the first echo fainter than
    // 0.035. At 250 ms and 50 % feedback the amplitudes run 1, 0.5, 0.25, 0.125, 0.0625; the
    // sixth, 0.03125, is left out although its 1.5 s would fit. A synchronised delay above 6 s
    // gives an empty list.
    for (int i = 1; i <= 12; ++i)
    {
        const double time = i * delay;
        if (time > layout.plot.totalSeconds)
            break;

        // The first echo keeps its full height whatever the feedback. At 0 % it stands alone,
        // since the second gets amplitude 0.
        const double amplitude = i == 1 ? 1.0 : std::pow (feedback, i - 1);
        if (i >= 2 && amplitude < 0.035)
            break;

        EchoMark echo;
        echo.index = i;
        echo.timeSeconds = time;
        echo.amplitude = amplitude;
        echo.x = layout.plot.timeToX (time);
        // The fixed 13 pixels keep faint echoes visible: the half height goes from 59 for the
        // first echo to about 14.6 at the 0.035 threshold.
        echo.halfHeight = (float) (46.0 * amplitude + 13.0);
        echo.rightLane = p.delayPingPong && i % 2 == 0;
        // drawEchoTrain draws its two lane lines with the same 38 pixels, so both places have to
        // change together.
        echo.laneY = ! p.delayPingPong ? layout.mid : (echo.rightLane ? layout.mid + 38.0f : layout.mid - 38.0f);
        layout.echoes.push_back (echo);
    }
    return layout;
}

juce::String echoTrainCaption (const AuxEditorParameters& p)
{
    juce::String text;
    if (p.delaySynchronised)
    {
        // Same fallback as in effectiveDelayMs, so that the tempo written matches the time after
        // the arrow. Only the text is rounded: 120.4 BPM reads 120, while the time is still worked
        // out from 120.4.
        const double tempo = std::isfinite (p.tempo) && p.tempo > 1.0 ? p.tempo : 120.0;
        text = delayDivisionName (p.delayNoteDivision) + juce::String::fromUTF8 (" · ")
               + juce::String ((int) std::nearbyint (tempo)) + " BPM";
    }
    else
    {
        text = translateInterfaceText ("Millisecondes");
    }
    // fromUTF8 is needed for the arrow, because a juce::String built from a plain literal expects
    // ASCII.
    return text + juce::String::fromUTF8 ("  →  ") + formatMillisecondsValue (effectiveDelayMs (p));
}

//==============================================================================
ReverbAnatomyLayout computeReverbAnatomy (const AuxEditorParameters& p, juce::Rectangle<int> area)
{
    ReverbAnatomyLayout layout;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto profile = reverbFamilyProfile (p.reverbFamily);

    // The fallbacks (25 ms, 1.8 s, 55 % and 45 %) replace values that are not finite. The floor of
    // 0.2 s on the decay also matters to the envelope below, which divides by it.
    const double preDelay = limited (p.reverbPreDelayMs / 1000.0, 0.0, 0.15, 0.025);
    const double decay = limited (p.reverbDecaySeconds, 0.2, 6.0, 1.8);
    const double size = limited (p.reverbRoomSize / 100.0, 0.0, 1.0, 0.55);
    const double damping = limited (p.reverbDamping / 100.0, 0.0, 1.0, 0.45);

    // The axis goes 8 % beyond the decay time to show the tail dying out: 1.8 s with a pre-delay
    // of 25 ms gives 1.969 s. A decay of 6 s meets the upper limit, so its tail is cut before it
    // has fallen that far.
    layout.plot = { (float) (x + 18), (float) (y + 48), (float) juce::jmax (w - 36, 0),
                    (float) juce::jmax (juce::jmax (juce::jmax (h - 36, 0) - 30, 0) - 30, 0),
                    juce::jlimit (1.2, 6.0, 1.08 * decay + preDelay) };
    layout.mid = layout.plot.y + layout.plot.height / 2.0f;
    const auto& plot = layout.plot;

    // The room adds 12 ms at size 0 and 30 ms at size 1 to the pre-delay. With 25 ms and 55 % the
    // first arrival is at 46.9 ms.
    const double firstArrival = preDelay + 0.012 + 0.018 * size;
    // At a size of 55 % the hall gets 10.4, rounded to 10, and the room 10.4 × 0.72 = 7.488, so 7.
    // A room of size 0 would get 4 and is raised to 5.
    const int count = juce::jlimit (5, 20, (int) std::nearbyint ((8.0 * size + 6.0) * profile.density));
    const double span = (0.095 * size + 0.035) * profile.spread;
    layout.firstArrivalSeconds = firstArrival;

    for (int i = 0; i < count; ++i)
    {
        // Dividing by count + 1 keeps m strictly between 0 and 1, so the even spacing puts no
        // reflection on either end of the span. The noise then shifts each time by at most 3.5 ms,
        // less in a smaller room, to break the regularity.
        const double m = (double) (i + 1) / (count + 1);
        ReflectionMark reflection;
        reflection.timeSeconds = firstArrival + m * span + diagramNoise (i + 11) * 0.0035 * size;
        // Later reflections are weaker. The level of the family only shades them: from 0.62 to 1
        // it moves the second factor from 0.894 to 1.
        reflection.amplitude = (0.82 - 0.32 * m) * (0.28 * profile.level + 0.72);
        reflection.x = plot.timeToX (reflection.timeSeconds);
        reflection.endY = layout.mid + (i % 2 == 0 ? -1.0f : 1.0f) * (float) (59.0 * reflection.amplitude);
        layout.reflections.push_back (reflection);
    }

    // The tail starts about two thirds into the span, so it overlaps the last reflections: 88 ms
    // for a room with the fallback settings.
    const double tailStart = firstArrival + 0.68 * span;
    const double tailLength = juce::jmax (plot.totalSeconds - tailStart, 0.001);
    layout.tailStartSeconds = tailStart;

    for (int j = 0; j < 260; ++j)
    {
        const double m = j / 259.0;
        const double t = tailStart + m * tailLength;
        // RT60 is the time a level takes to fall by 60 dB, to one thousandth, hence the logarithm
        // of 1000: one decay after the start of the tail the envelope is 0.001.
        const double envelope = std::exp (-std::log (1000.0) * (t - tailStart) / decay);
        // Damping narrows the tail gradually, by nothing at its start and by up to 45 % at its
        // end.
        const double q = 66.0 * envelope * (1.0 - 0.45 * m * damping);
        const float px = plot.timeToX (t);
        layout.tailUpper.push_back ({ px, layout.mid - (float) q });
        layout.tailLower.push_back ({ px, layout.mid + (float) q });
        // The last factor stays below 1 for the four profiles (0.898 at the highest density,
        // 1.18), so the noisy line keeps inside the envelope. Starting the noise at 101 avoids the
        // values used for the reflections, which begin at 11 and number at most 20.
        layout.tailNoisy.push_back ({ px, layout.mid + (float) (diagramNoise (j + 101) * q * (0.38 * profile.density + 0.45)) });
    }
    return layout;
}

juce::String reverbToneWord (double dampingPercent)
{
    const double m = limited (dampingPercent / 100.0, 0.0, 1.0, 0.45);
    // 28 % and 68 % themselves read as balanced, and so does a value that is not finite, which
    // counts as 45 %.
    if (m < 0.28)
        return translateInterfaceText ("claire");
    if (m > 0.68)
        return translateInterfaceText ("sombre");
    return translateInterfaceText (juce::String::fromUTF8 ("équilibrée"));
}

juce::String reverbAnatomyCaption (const AuxEditorParameters& p)
{
    // The same limits as in computeReverbAnatomy, in milliseconds, so that the caption names the
    // pre-delay that is drawn.
    const double preDelayMs = limited (p.reverbPreDelayMs, 0.0, 150.0, 25.0);
    return reverbFamilyProfile (p.reverbFamily).label + translateInterfaceText (juce::String::fromUTF8 (" · arrivée "))
           + formatMillisecondsValue (preDelayMs) + juce::String::fromUTF8 (" · ") + reverbToneWord (p.reverbDamping);
}

//==============================================================================
ChorusModulationLayout computeChorusModulation (const AuxEditorParameters& p, juce::Rectangle<int> area)
{
    ChorusModulationLayout layout;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float px = (float) (x + 22), pw = (float) juce::jmax (w - 44, 0);
    const float ph = (float) juce::jmax (juce::jmax (juce::jmax (h - 44, 0) - 38, 0) - 30, 0);
    layout.centreY = (float) y + 60.0f + ph / 2.0f;
    // Only checked for being finite, not limited: 25 ms swings 62 pixels each way and a greater
    // depth goes further.
    layout.amplitude = (float) (finiteOr (p.chorusDepthMs, 0.0) / 25.0 * 62.0);

    const double speed = finiteOr (p.chorusSpeedHz, 0.0);
    // At 100 % the right curve is half a turn away and mirrors the left one; at 0 % the two
    // coincide.
    const double offset = finiteOr (p.chorusWidth, 0.0) / 100.0 * juce::MathConstants<double>::pi;

    for (int i = 0; i <= 220; ++i)
    {
        const double f = i / 220.0;
        const float px_i = px + (float) f * pw;
        // The width stands for 1.5 s, so 1 Hz draws one and a half cycles.
        const double phase = speed * 1.5 * juce::MathConstants<double>::twoPi * f;
        layout.left.push_back ({ px_i, layout.centreY - (float) std::sin (phase) * layout.amplitude });
        layout.right.push_back ({ px_i, layout.centreY - (float) std::sin (offset + phase) * layout.amplitude });
    }
    return layout;
}

//==============================================================================
void drawDiagramFrame (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    const auto bounds = area.toFloat();
    g.setColour (diagramPanel);
    g.fillRoundedRectangle (bounds, 7.0f);

    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // Half a pixel in and one pixel smaller, so that the thin outline falls on whole pixels
    // instead of being blurred over two.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 7.0f, 1.0f);

    g.setFont (bold (11.0f));
    g.setColour (mainText);
    g.drawText (title, area.getX() + 14, area.getY() + 14, juce::jmax (area.getWidth() - 28, 0),
                juce::jmin (juce::jmax (area.getHeight() - 28, 0), 20), juce::Justification::centredLeft, false);
}

void drawTimeGrid (juce::Graphics& g, const DiagramPlot& plot)
{
    const double total = plot.totalSeconds;
    // The step grows with the axis to keep the labels apart: 1.575 s gets a line every 0.25 s and
    // labels at 0, 0.5, 1 and 1.5, while 6 s gets a line every second and a label every two.
    const double step = total <= 2.0 ? 0.25 : total <= 4.0 ? 0.5 : 1.0;
    g.setFont (juce::Font (9.0f));

    // The small margin keeps the last line when rounding leaves the total just short of a multiple
    // of the step.
    for (int k = 0; k * step <= total + 0.0001; ++k)
    {
        const double t = k * step;
        const int lineX = juce::roundToInt (plot.timeToX (t));
        g.setColour (juce::Colours::white.withAlpha (k == 0 ? 0.16f : 0.07f));
        g.fillRect ((float) lineX, plot.y, 1.0f, plot.height);

        if (k == 0 || std::fmod (t, 2.0 * step) < 0.001)
        {
            g.setColour (mutedText.withAlpha (0.72f));
            g.drawText (formatLocalisedNumber (t, t < 1.0 ? 2 : 1) + " s", lineX + 3,
                        juce::roundToInt (plot.y + plot.height) + 4, 42, 14, juce::Justification::centredLeft, false);
        }
    }
}

void drawEchoTrain (juce::Graphics& g, juce::Rectangle<int> area, const AuxEditorParameters& p)
{
    // The frame has to come first, because its fill covers the whole area.
    drawDiagramFrame (g, area, translateInterfaceText (juce::String::fromUTF8 ("CONSTRUIRE UNE SUITE D’ÉCHOS")));

    const auto layout = computeEchoTrain (p, area);
    const auto& plot = layout.plot;
    const float mid = layout.mid;
    drawTimeGrid (g, plot);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    if (p.delayPingPong)
    {
        g.fillRect (plot.x, std::round (mid - 38.0f), plot.width, 1.0f);
        g.fillRect (plot.x, std::round (mid + 38.0f), plot.width, 1.0f);
        g.setFont (bold (10.0f));
        g.setColour (mutedText.withAlpha (0.72f));
        g.drawText (translateInterfaceText ("L"), juce::roundToInt (plot.x), juce::roundToInt (mid - 38.0f - 17.0f), 16, 14,
                    juce::Justification::centredLeft, false);
        g.drawText (translateInterfaceText ("R"), juce::roundToInt (plot.x), juce::roundToInt (mid + 38.0f + 3.0f), 16, 14,
                    juce::Justification::centredLeft, false);
    }
    else
    {
        g.fillRect (plot.x, std::round (mid), plot.width, 1.0f);
    }

    drawDirectSound (g, plot.x, mid, 66.0f, mid - 69.0f, 50);

    for (const auto& echo : layout.echoes)
    {
        g.setColour (echo.rightLane ? purple : teal);
        g.drawLine (echo.x, echo.laneY - echo.halfHeight, echo.x, echo.laneY + echo.halfHeight, 3.0f);
        g.fillEllipse (echo.x - 3.0f, echo.laneY - 3.0f, 6.0f, 6.0f);
    }

    drawCaption (g, area, echoTrainCaption (p));
}

void drawReverbAnatomy (juce::Graphics& g, juce::Rectangle<int> area, const AuxEditorParameters& p)
{
    drawDiagramFrame (g, area, translateInterfaceText (juce::String::fromUTF8 ("ANATOMIE D’UNE RÉVERBÉRATION")));

    const auto layout = computeReverbAnatomy (p, area);
    const auto& plot = layout.plot;
    const float mid = layout.mid;
    drawTimeGrid (g, plot);

    drawDirectSound (g, plot.x, mid, 64.0f, mid - 68.0f, 52);

    for (const auto& reflection : layout.reflections)
    {
        g.setColour (teal.withAlpha ((float) (0.34 * reflection.amplitude + 0.52)));
        g.drawLine (reflection.x, mid, reflection.x, reflection.endY, 1.5f);
    }

    g.setColour (purple.withAlpha (0.25f));
    g.strokePath (pathThrough (layout.tailUpper), juce::PathStrokeType (1.0f));
    g.strokePath (pathThrough (layout.tailLower), juce::PathStrokeType (1.0f));
    g.setColour (purple.withAlpha (0.84f));
    g.strokePath (pathThrough (layout.tailNoisy), juce::PathStrokeType (1.35f));

    const double preDelayMs = limited (p.reverbPreDelayMs, 0.0, 150.0, 25.0);
    g.setColour (orange.withAlpha (0.74f));
    // Ends at the first arrival, the room's own path included, and is at least 3 pixels long so
    // that it never vanishes.
    g.drawLine (plot.x + 2.0f, plot.y + 12.0f, juce::jmax (plot.timeToX (layout.firstArrivalSeconds), plot.x + 5.0f),
                plot.y + 12.0f, 1.5f);
    g.setFont (bold (9.0f));
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("PRÉ-DELAY ")) + formatMillisecondsValue (preDelayMs),
                juce::roundToInt (plot.x) + 8, juce::roundToInt (plot.y) + 2, 105, 14, juce::Justification::centredLeft, false);

    g.setColour (teal);
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("RÉFLEXIONS PRÉCOCES")), juce::roundToInt (plot.x) + 8,
                juce::roundToInt (plot.y) + 18, 130, 14, juce::Justification::centredLeft, false);
    g.setColour (purple);
    // Tied to the start of the tail, so this label moves right as the pre-delay or the size grows.
    g.drawText (translateInterfaceText ("QUEUE / RT60"), juce::roundToInt (plot.timeToX (layout.tailStartSeconds)) + 8,
                juce::roundToInt (plot.y + plot.height) - 19, 95, 14, juce::Justification::centredLeft, false);

    drawCaption (g, area, reverbAnatomyCaption (p));
}

void drawChorusModulation (juce::Graphics& g, juce::Rectangle<int> area, const AuxEditorParameters& p)
{
    drawDiagramFrame (g, area, translateInterfaceText ("MODULATION DU TEMPS DE RETARD"));

    const auto layout = computeChorusModulation (p, area);
    // These margins repeat those of computeChorusModulation, which does not return them; if they
    // differed, the centre line and the curves would no longer share their ends.
    const float px = (float) (area.getX() + 22), pw = (float) juce::jmax (area.getWidth() - 44, 0);

    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.fillRect (px, std::round (layout.centreY), pw, 1.0f);

    g.setColour (teal);
    g.strokePath (pathThrough (layout.left), juce::PathStrokeType (2.0f));
    g.setColour (purple);
    // Drawn last with the same thickness, so at a width of 0 % it covers the left curve.
    g.strokePath (pathThrough (layout.right), juce::PathStrokeType (2.0f));

    g.setFont (bold (10.0f));
    g.setColour (teal);
    g.drawText (translateInterfaceText ("L"), area.getX() + 18, area.getBottom() - 27, 20, 14, juce::Justification::centredLeft, false);
    g.setColour (purple);
    g.drawText (translateInterfaceText ("R"), area.getX() + 38, area.getBottom() - 27, 20, 14, juce::Justification::centredLeft, false);
}

} // namespace zendrel
