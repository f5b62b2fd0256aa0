/*
 * Turns the arrangement's zoom, scroll position, tempo and clip data into pixel positions, colours
 * and caption texts, without drawing anything itself. For the ruler, one of two builders produces
 * ticks and candidate labels, in seconds or in bars and beats, and placeRulerLabels then thins the
 * labels out to those that fit. Lane grid lines are computed separately, from the project's own
 * grid settings and not from the ruler's steps. The functions keep no state between calls, so each
 * result depends on its arguments and, for texts, on the interface language. Positions may fall
 * outside the timeline and need clipping when drawn.
 */
#include "views/ArrangementPainting.h"

#include "language/InterfaceTranslation.h"
#include "views/InterfaceTypeface.h"

#include <algorithm>
#include <cmath>

namespace zendrel
{
namespace
{
// Far beyond any visible span; keeps a corrupt zoom or tempo from looping for ever.
constexpr int maximumMarks = 20000;

// Must stay in ascending order: the searches below stop at the first step that is wide enough,
// which is the finest one only if the table is sorted.
const double timeSteps[] = { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0,
                             5.0,   10.0,  20.0,  30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 3600.0 };

// The tolerance absorbs the rounding error of quotients such as 0.3 / 0.1, which are not exact in
// binary.
bool isWhole (double value)
{
    return std::abs (value - std::round (value)) < 1.0e-7;
}

// The first whole index of a span, never below 0 (nor a negative zero, which prints as "-0").
double firstIndex (double index)
{
    // Written as a comparison so that a NaN index also becomes 0.
    return index > 0.0 ? index : 0.0;
}

juce::uint8 roundedChannel (double value)
{
    // Rounds before clamping, so a blend or alpha outside 0..1 saturates at 0 or 255 and cannot
    // wrap round in the 8-bit cast.
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
}
} // namespace

juce::Colour atAlpha (juce::Colour colour, double alpha)
{
    return colour.withAlpha (roundedChannel (alpha * 255.0));
}

juce::Colour blendTowards (juce::Colour from, juce::Colour to, double proportion)
{
    const auto mix = [proportion] (juce::uint8 a, juce::uint8 b) {
        return roundedChannel ((double) a + ((double) b - (double) a) * proportion);
    };

    return juce::Colour (mix (from.getRed(), to.getRed()), mix (from.getGreen(), to.getGreen()),
                         mix (from.getBlue(), to.getBlue()), mix (from.getAlpha(), to.getAlpha()));
}

juce::Font arrangementFont (float height, bool bold)
{
    return juce::Font (interfaceTypefaceName, height, bold ? juce::Font::bold : juce::Font::plain);
}

//==============================================================================
double arrangementViewEnd (const ArrangementGeometry& geometry)
{
    // A view narrower than the header ends where it starts. The division requires a
    // pixelsPerSecond other than zero.
    return geometry.viewStartSeconds
           + (double) juce::jmax (geometry.width - arrangement::headerWidth, 0) / geometry.pixelsPerSecond;
}

double secondsPerBeatAt (double tempo)
{
    return 60.0 / (tempo > 0.0 ? tempo : 120.0);
}

RulerMarks makeTimeRulerMarks (const ArrangementGeometry& geometry)
{
    RulerMarks marks;
    const auto p = juce::jmax (geometry.pixelsPerSecond, 0.001);
    const auto viewStart = geometry.viewStartSeconds;
    const auto viewEnd = arrangementViewEnd (geometry);

    // 3600 s stays in force when even the largest step is too narrow on screen.
    double minor = 3600.0, label = 3600.0;

    // Ticks need 7 px between them and labels 68 px. At 90 px per second the minor step is 0.1 s
    // (9 px) and the label step 1 s (90 px).
    for (auto step : timeSteps)
        if (p * step >= 7.0)
        {
            minor = step;
            break;
        }

    for (auto step : timeSteps)
        if (p * step >= 68.0)
        {
            label = step;
            break;
        }

    const auto tickColour = atAlpha (ArrangementColours::minorLine, 0.72);
    // The 1e-9 s margin keeps a tick that lies exactly on the view's start when the division lands
    // slightly above a whole number.
    const auto firstTick = firstIndex (std::ceil ((viewStart - 1.0e-9) / minor));
    const auto lastTick = juce::jmin (std::ceil ((viewEnd + 1.0e-9) / minor), firstTick + maximumMarks);

    // Counts whole indices and multiplies, since adding the step repeatedly would accumulate
    // rounding error along the timeline.
    for (auto k = firstTick; k <= lastTick; k += 1.0)
    {
        const auto t = k * minor;
        // Half label steps get the longer tick: with labels every 1 s, the ticks at 0.5 s and 1.5
        // s are 7 px long and those at 0.1 s are 4 px.
        marks.ticks.push_back ({ geometry.xOf (t), isWhole (t / (label / 2.0)) ? 7 : 4, tickColour });
    }

    const auto firstLabel = firstIndex (std::ceil ((viewStart - 1.0e-9) / label));
    const auto lastLabel = juce::jmin (std::ceil ((viewEnd + 1.0e-9) / label), firstLabel + maximumMarks);

    for (auto l = firstLabel; l <= lastLabel; l += 1.0)
    {
        const auto x = geometry.xOf (l * label);
        marks.ticks.push_back ({ x, 10, ArrangementColours::mutedText });
        marks.labels.push_back ({ x, rulerTimeText (l * label, label), true });
    }

    return marks;
}

juce::String rulerTimeText (double seconds, double labelStep)
{
    // A label step of 0.5 s gives one decimal, 0.05 s two and 0.005 s three; from 1 s upwards
    // there are none.
    const auto decimals = labelStep < 0.01 ? 3 : labelStep < 0.1 ? 2 : labelStep < 1.0 ? 1 : 0;
    return formatLocalisedNumber (seconds, decimals) + " s";
}

// Works from pixels per beat. At 90 px per second and tempo 120 a beat is 45 px wide, which gives
// 4 subdivisions (11.25 px each), a label on every beat and a number on every bar.
MusicalGridSteps chooseMusicalGridSteps (double pixelsPerSecond, double tempo)
{
    MusicalGridSteps steps;
    const auto ppb = juce::jmax (pixelsPerSecond, 0.001) * 60.0 / juce::jmax (tempo, 1.0);

    // Tried from finest to coarsest, so the first that leaves 7 px between ticks wins.
    for (int v : { 16, 8, 4, 2, 1 })
        if (ppb / v >= 7.0)
        {
            steps.subdivisionsPerBeat = v;
            break;
        }

    // Reached only when single beats are too dense, so beatStep exceeds 1 only while
    // subdivisionsPerBeat is still 1. At 3.75 px per beat it becomes 2.
    if (ppb < 7.0)
        for (int v : { 1, 2, 4, 8, 16, 32, 64 })
            if (v * ppb >= 7.0)
            {
                steps.beatStep = v;
                break;
            }

    steps.labelSubdivisionsPerBeat = ppb >= 42.0 ? 1 : 0;

    // Overrides the whole-beat choice above only when the subdivided labels still have 54 px each.
    for (int v : { 16, 8, 4, 2 })
        if (ppb / v >= 54.0)
        {
            steps.labelSubdivisionsPerBeat = v;
            break;
        }

    // A bar is four beats. At 7.5 px per beat it is 30 px wide, so every second bar is numbered.
    for (int v = 1; v <= 256; v *= 2)
        if (4.0 * ppb * v >= 54.0)
        {
            steps.barLabelStep = v;
            break;
        }

    return steps;
}

RulerMarks makeMusicalRulerMarks (const ArrangementGeometry& geometry, double tempo)
{
    RulerMarks marks;
    const auto steps = chooseMusicalGridSteps (geometry.pixelsPerSecond, tempo);
    const auto spb = secondsPerBeatAt (tempo);
    const auto viewStart = geometry.viewStartSeconds;
    const auto viewEnd = arrangementViewEnd (geometry);
    const auto subdivisions = steps.subdivisionsPerBeat;

    const auto beatTick = atAlpha (ArrangementColours::minorLine, 0.82);
    const auto subdivisionTick = atAlpha (ArrangementColours::minorLine, 0.62);
    // The tick spacing in beats: a fraction of a beat when zoomed in, several beats when zoomed
    // out.
    const auto step = steps.beatStep < 2 ? 1.0 / subdivisions : (double) steps.beatStep;
    const auto firstTick = firstIndex (std::ceil ((viewStart / spb - 1.0e-9) / step));
    const auto lastTick = juce::jmin (std::ceil ((viewEnd / spb + 1.0e-9) / step), firstTick + maximumMarks);

    for (auto i = firstTick; i <= lastTick; i += 1.0)
    {
        const auto b = i * step;
        const auto r = std::round (b);
        const bool whole = std::abs (b - r) < 1.0e-7;
        const bool bar = whole && std::fmod (r, 4.0) == 0.0;
        const auto x = geometry.xOf (b * spb);

        if (bar)
            marks.ticks.push_back ({ x, 11, ArrangementColours::mutedText });
        else if (whole)
            marks.ticks.push_back ({ x, 7, beatTick });
        else
        {
            // Here i counts subdivisions, so with 4 per beat the indices 2, 6 and 10 fall on half
            // beats.
            const bool halfBeat = steps.beatStep == 1 && subdivisions > 1
                                  && (juce::int64) i % subdivisions == subdivisions / 2;
            marks.ticks.push_back ({ x, halfBeat ? 6 : 4, subdivisionTick });
        }
    }

    const auto barSeconds = 4.0 * spb;
    // Rounds down to the bar that contains the left edge, because its label can reach into the
    // view even when its line does not.
    const auto firstBar = firstIndex (std::floor (viewStart / barSeconds));
    const auto lastBar = juce::jmin (std::ceil (viewEnd / barSeconds), firstBar + maximumMarks);

    // Tests the absolute bar index, so the numbered bars stay the same while scrolling: a step of
    // 2 shows 1, 3, 5.
    for (auto j = firstBar; j <= lastBar; j += 1.0)
        if ((juce::int64) j % steps.barLabelStep == 0)
            marks.labels.push_back ({ geometry.xOf (j * barSeconds), juce::String ((juce::int64) j + 1), true });

    if (const auto n = steps.labelSubdivisionsPerBeat; n > 0)
    {
        const auto first = firstIndex (std::ceil ((viewStart / spb - 1.0e-9) * n));
        const auto last = juce::jmin (std::ceil ((viewEnd / spb + 1.0e-9) * n), first + maximumMarks);

        for (auto k = first; k <= last; k += 1.0)
        {
            const auto b = k / n;
            const auto barIndex = std::floor ((b + 1.0e-9) / 4.0);
            const auto w = b - 4.0 * barIndex;

            // Bar starts already carry their number from the loop above.
            if (std::abs (w) < 1.0e-7)
                continue;

            // With n = 2, k = 11 is beat 5.5: bar index 1, 1.5 beats into it, so beat 1 and sub 1,
            // shown as "2.2.2". All three numbers count from 1 on screen.
            const auto beat = std::floor (w + 1.0e-9);
            const auto sub = (juce::int64) std::round ((w - beat) * n);
            auto text = juce::String ((juce::int64) barIndex + 1) + "." + juce::String ((juce::int64) beat + 1);

            if (sub > 0)
                text << "." << (sub + 1);

            marks.labels.push_back ({ geometry.xOf (b * spb), text, false });
        }
    }

    return marks;
}

std::vector<PlacedRulerLabel> placeRulerLabels (std::vector<RulerLabel> labels, int viewWidth)
{
    // Stable, so labels of equal rank and position keep the order in which they were added.
    std::stable_sort (labels.begin(), labels.end(), [] (const RulerLabel& a, const RulerLabel& b) {
        if (a.major != b.major)
            return a.major;
        return a.x < b.x;
    });

    std::vector<PlacedRulerLabel> placed;

    for (auto& label : labels)
    {
        // The width is estimated at 7 px a character, not measured from the font: "12" takes 22
        // px, and a single digit the 18 px minimum.
        const juce::Rectangle<int> box (label.x + 4, 0, juce::jmax (7 * label.text.length() + 8, 18),
                                        arrangement::rulerHeight - 5);

        if (label.x + box.getWidth() + 4 <= arrangement::headerWidth || label.x + 4 >= viewWidth)
            continue;

        const bool overlaps = std::any_of (placed.begin(), placed.end(), [&box] (const PlacedRulerLabel& other) {
            return other.box.expanded (4, 0).intersects (box);
        });

        // The text is moved out only now, after its length has sized the box.
        if (! overlaps)
            placed.push_back ({ box, std::move (label.text), label.major });
    }

    return placed;
}

std::vector<GridLine> makeLaneGridLines (const ArrangementGeometry& geometry, const pedagogical::ProjectModel& model)
{
    std::vector<GridLine> lines;
    const auto pps = geometry.pixelsPerSecond;
    const auto timelineWidth = (double) (geometry.width - arrangement::headerWidth);

    if (model.timeGrid)
    {
        const auto g = model.timeGridIntervalSeconds;

        // Written as a negation so that a NaN interval is rejected too; without a usable interval
        // there are no lines.
        if (! (g > 0.0) || ! std::isfinite (g))
            return lines;

        const auto first = firstIndex (std::ceil (geometry.viewStartSeconds / g));
        // Two extra lines cover the partial intervals at both edges.
        const auto count = std::ceil (timelineWidth / (g * pps)) + 2.0;
        const auto colour = atAlpha (ArrangementColours::mutedText, 0.2);

        for (int i = 0; i < juce::jmin (count, (double) maximumMarks); ++i)
            lines.push_back ({ geometry.xOf ((first + i) * g), colour });

        return lines;
    }

    const auto bar = 4.0 * secondsPerBeatAt (model.tempo);
    const auto division = juce::jlimit (1, 16, model.snapDivision);
    // Starts with the bar that straddles the left edge, whose subdivisions may be visible although
    // its own line is not.
    const auto first = firstIndex (std::floor (geometry.viewStartSeconds / bar));
    const auto count = juce::jmax (std::ceil (timelineWidth / (bar * pps)) + 2.0, 2.0);
    const auto subdivisionColour = atAlpha (ArrangementColours::minorLine, 0.24);
    const auto barColour = atAlpha (ArrangementColours::mutedText, 0.3);

    for (int i = 0; i < juce::jmin (count, (double) maximumMarks); ++i)
    {
        const auto barStart = (first + i) * bar;

        // Starts at 1 because the bar line takes position 0. At tempo 120 and division 4 the lines
        // fall 0.5, 1.0 and 1.5 s into the bar.
        for (int j = 1; j < division; ++j)
            lines.push_back ({ geometry.xOf (barStart + j * bar / division), subdivisionColour });

        lines.push_back ({ geometry.xOf (barStart), barColour });
    }

    return lines;
}

//==============================================================================
int gainLineY (int clipTop, double gainDb)
{
    // Gains outside the clip's scale (a −100 dB silence) keep the line on the clip.
    const auto clamped = std::isfinite (gainDb) ? juce::jlimit (-24.0, 12.0, gainDb) : 0.0;
    // The 36 dB scale spans 68 px, so 0 dB sits 23 px below the first 6, at clipTop + 29. Any
    // non-finite gain, minus infinity included, is placed there as well.
    return clipTop + 6 + juce::roundToInt ((12.0 - clamped) / 36.0 * 68.0);
}

juce::String clipGainText (double gainDb)
{
    return (gainDb > 0.0 ? "+" : "") + formatLocalisedNumber (gainDb, 1) + " dB";
}

GainLabelPlacement placeGainLabel (int bodyX, int bodyWidth, int labelWidth)
{
    GainLabelPlacement placement;
    placement.labelWidth = labelWidth;
    placement.handleX = bodyX + bodyWidth / 2;
    placement.left = bodyX + 10;
    placement.right = bodyX + bodyWidth - 10;

    auto lx = placement.handleX + 8;

    // With a body at 100, 120 px wide, and a 50-px label, the right side would end at 218, past
    // 210, so the label flips to 102 and is then pushed to the left limit, 110.
    if (placement.handleX + 8 + labelWidth > placement.right)
        lx = placement.handleX - labelWidth - 8;

    // The left limit wins when the label is wider than the space between the limits.
    placement.labelX = lx < placement.left ? placement.left
                                           : juce::jmin (juce::jmax (placement.left, placement.right - labelWidth), lx);
    return placement;
}

juce::String audioClipLabel (const pedagogical::AudioClip& clip)
{
    return clip.repeatSourceId.isNotEmpty() ? juce::String::fromUTF8 ("↻ ") + clip.name : clip.name;
}

std::pair<int, int> audioTrimHandleXs (juce::Rectangle<int> body)
{
    const auto x = body.getX(), bw = body.getWidth();

    // Too narrow for two separate handles, so both share the middle.
    if (bw < 8)
        return { x + (bw - 2) / 2, x + (bw - 2) / 2 };

    return { x + 3, x + bw - 5 };
}

float waveformZoom (double gainDb)
{
    // 0 dB gives 0.85 and −6 dB about 0.43. A NaN gain fails the comparison and gives 0.
    return gainDb > -100.0 ? 0.85f * (float) std::pow (10.0, gainDb / 20.0) : 0.0f;
}

MidiNoteWindow makeMidiNoteWindow (const pedagogical::MidiClip& clip, double startBeats, double lengthBeats,
                                   bool trimPreview)
{
    MidiNoteWindow window;
    auto& w = window.clip;
    w.id = clip.id;
    w.startBeats = startBeats;
    w.lengthBeats = lengthBeats;
    w.sourceOffsetBeats = clip.sourceOffsetBeats;
    w.sourceLengthBeats = clip.sourceLengthBeats;
    w.enabled = clip.enabled;

    if (trimPreview)
    {
        // The timeline position of the source's first beat, which a trim must leave in place.
        const auto origin = clip.startBeats - clip.sourceOffsetBeats;
        // The source's start under the preview: it moves left only when the clip is dragged past
        // the origin. With a clip at 8, offset 2 and source length 8, the origin is 6; a preview
        // from 4 to 12 gives m = 4, offset 0, source length 10 and a note shift of 2.
        const auto m = juce::jmin (startBeats, origin);
        w.sourceOffsetBeats = startBeats - m;
        w.sourceLengthBeats = juce::jmax (startBeats + lengthBeats, origin + clip.sourceLengthBeats) - m;

        // Smaller differences are rounding error and leave the shift at 0.
        if (origin - m > 1.0e-6)
            window.noteShiftBeats = origin - m;
    }

    return window;
}

int midiNoteY (int bodyTop, int bodyHeight, int noteNumber)
{
    // Multiplies before the integer division, which would otherwise truncate to 0 for every note
    // below 127. In an 80-px body note 60 lies 50 px below the top.
    return bodyTop + bodyHeight - 8 - ((bodyHeight - 32) * juce::jlimit (0, 127, noteNumber)) / 127;
}

//==============================================================================
juce::String trackCounterText (int firstVisibleRow, int visibleRows, int rowCount)
{
    // An empty project reads 0–0 / 0, while otherwise the rows count from 1.
    const auto first = rowCount == 0 ? 0 : firstVisibleRow + 1;
    const auto last = juce::jmin (firstVisibleRow + juce::jmax (1, visibleRows), rowCount);
    return translateInterfaceText ("PISTES ") + juce::String (first) + juce::String::fromUTF8 ("–") + juce::String (last)
           + " / " + juce::String (rowCount);
}

juce::String midiOutputBoxText (const pedagogical::InstrumentTrack& track)
{
    const auto channel = juce::String (track.midiChannel);

    // Checked before availability, which means nothing without an assigned output. Only the fixed
    // wording is translated; the output's name and the channel are joined on unchanged.
    if (track.midiOutputName.isEmpty())
        return translateInterfaceText (juce::String::fromUTF8 ("MIDI OUT non assignée · CH ")) + channel;

    if (track.midiOutputAvailable)
        return track.midiOutputName + translateInterfaceText (juce::String::fromUTF8 (" · CH ")) + channel;

    return track.midiOutputName + translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE · CH ")) + channel;
}

juce::String instrumentChooserText (const pedagogical::InstrumentTrack& track, bool midiInputAvailable)
{
    // The two product names stay as they are in every language.
    juce::String text = track.instrument == pedagogical::samplerInstrumentType     ? juce::String ("SAMPLER")
                        : track.instrument == pedagogical::grooveboxInstrumentType ? juce::String ("GROOVEBOX")
                                                                                   : translateInterfaceText (juce::String::fromUTF8 ("SYNTHÉ"));
    // Marks a track whose MIDI input is unavailable, whichever instrument it uses.
    if (! midiInputAvailable)
        text << " !";

    return text;
}

} // namespace zendrel
