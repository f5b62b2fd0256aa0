// What the instrument editor paints at 1120 x 720, by pixels: the frame and header of each page,
// the synthesiser's cards and diagrams, the output monitor, the sample's waveform, both languages
// and the tooltips.

#include "EffectEditorTestSupport.h"
#include "InstrumentEditorTestHost.h"

#include <algorithm>
#include <vector>

namespace zendrel::test
{
namespace
{
const juce::Colour background (0xff151925);
const juce::Colour headerColour (0xff292f3d);
const juce::Colour cardColour (0xff171b25);
const juce::Colour diagramColour (0xff0e1118);
const juce::Colour mint (0xff8be8bd);
const juce::Colour blue (0xff1762ff);
const juce::Colour orange (0xffff7048);
const juce::Colour violet (0xff7a57ff);




std::function<bool (juce::Colour)> near (juce::Colour expected, int tolerance = 24)
{
    return [expected, tolerance] (juce::Colour c) {
        return std::abs (c.getRed() - expected.getRed()) <= tolerance && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
               && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
    };
}

juce::Image paintWith (InstrumentTestHost& host)
{
    auto editor = host.makeEditor();
    editor->timerCallback();   // takes the telemetry
    return paintToImage (*editor);
}

TEST (InstrumentEditorPainting, SynthesiserFrameCardsAndDiagrams)
{
    InstrumentTestHost host;
    host.track.synth.lfoDepth = 1.0;
    const auto image = paintWith (host);

    EXPECT_TRUE (colourNear (image, 5, 64, background));
    EXPECT_TRUE (colourNear (image, 300, 50, headerColour));
    EXPECT_TRUE (colourNear (image, 300, 56, blue));
    EXPECT_TRUE (colourNear (image, 300, 57, blue));
    EXPECT_TRUE (colourNear (image, 380 + 5, 28, headerColour.overlaidWith (blue.withAlpha (0.13f))));   // the signal-flow pill

    // Cards: body, accent bar of each, and the dark diagram.
    EXPECT_TRUE (colourNear (image, 20, 580, cardColour));
    EXPECT_TRUE (colourNear (image, 100, 71, mint));
    EXPECT_TRUE (colourNear (image, 400, 71, blue));
    EXPECT_TRUE (colourNear (image, 700, 71, orange));
    EXPECT_TRUE (colourNear (image, 1000, 71, violet));
    EXPECT_TRUE (colourNear (image, 26, 110, diagramColour));

    // The saw preview in mint, the filter curve in blue, the envelope filled in orange, the LFO in violet.
    EXPECT_GT (countPixels (image, { 21, 126, 248, 150 }, near (mint)), 200);
    EXPECT_GT (countPixels (image, { 297, 112, 248, 164 }, near (blue, 40)), 200);
    EXPECT_TRUE (colourNear (image, 697, 260, diagramColour.overlaidWith (orange.withAlpha (0.16f)), 6));   // inside the envelope
    EXPECT_GT (countPixels (image, { 849, 126, 250, 150 }, near (violet, 40)), 200);

    // The knobs: the cutoff's spot in blue, the level's in mint.
    const auto cutoff = knobOf (*host.makeEditor(), "instrument-synth-cutoff").getBounds();
    EXPECT_GT (countPixels (image, cutoff.withHeight (cutoff.getHeight() - 19), near (blue, 30)), 50);
}

TEST (InstrumentEditorPainting, FilterCurveFollowsTheCutoff)
{
    const auto curveColumn = [] (double cutoff) {
        InstrumentTestHost host;
        host.track.synth.cutoffHz = cutoff;
        host.track.synth.resonance = 0.0;
        const auto image = paintWith (host);
        // The first column from the left where the curve has fallen below the diagram's middle.
        for (int x = 305; x < 537; ++x)
            for (int y = 200; y < 276; ++y)
                if (near (blue, 40) (image.getPixelAt (x, y)))
                    return x;
        return -1;
    };
    const int low = curveColumn (100.0), high = curveColumn (10000.0);
    EXPECT_GT (high - low, 100);
}

// The FILTER diagram at 1120 x 720 draws its curve in (305, 112, 232, 164). Resonance lifts a peak
// at the cutoff above the passband, 0.32 of the height at full resonance, with no dip before it.
TEST (InstrumentEditorPainting, FilterCurvePeaksAtTheCutoffWithTheResonance)
{
    constexpr int left = 305, width = 232, bottom = 276, height = 164;
    constexpr double cutoff = 1000.0;
    const int cutoffColumn = left + juce::roundToInt (width * std::log (cutoff / 20.0) / std::log (1000.0));

    for (const double resonance : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (resonance);
        InstrumentTestHost host;
        host.track.synth.cutoffHz = cutoff;
        host.track.synth.resonance = resonance;
        const auto image = paintWith (host);

        // The curve's top pixel in each column, left of the cutoff badge.
        std::vector<int> top;
        for (int x = left + 2; x < cutoffColumn + 30; ++x)
        {
            int y = 112 - 8;
            while (y < bottom + 4 && ! near (blue, 40) (image.getPixelAt (x, y)))
                ++y;
            top.push_back (y);
        }
        const auto highest = std::min_element (top.begin(), top.end());
        const int peakColumn = left + 2 + (int) (highest - top.begin());
        const int passband = top.front();

        EXPECT_NEAR (passband, bottom - height * 0.5, 2.0) << "the passband at half height";
        EXPECT_NEAR (passband - *highest, 0.32 * resonance * height, 3.0) << "the peak above the passband";
        if (resonance > 0.0)
        {
            EXPECT_NEAR (peakColumn, cutoffColumn, 4);
        }
        for (auto y = top.begin() + 1; y <= highest; ++y)
            EXPECT_LE (*y, *(y - 1) + 1) << "no dip before the peak, column " << left + 2 + (y - top.begin());
    }
}

TEST (InstrumentEditorPainting, OutputMonitorBars)
{
    struct Case
    {
        double dB;
        int filled;
        juce::Colour colour;
    };
    const Case cases[] { { -3.0, 55, orange }, { -18.0, 41, mint }, { -20.0, 39, blue }, { -60.0, 0, blue } };
    const int barX = 870 + 153;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dB);
        InstrumentTestHost host;
        host.telemetry = { c.dB, -100.0, -1.0 };
        const auto image = paintWith (host);
        const auto empty = diagramColour.overlaidWith (juce::Colours::white.withAlpha (0.08f));
        if (c.filled > 0)
        {
            EXPECT_TRUE (colourNear (image, barX + 3, 8 + 8 + 5, c.colour));
            EXPECT_TRUE (colourNear (image, barX + c.filled - 2, 8 + 8 + 5, c.colour));
        }
        EXPECT_TRUE (colourNear (image, barX + c.filled + 1, 8 + 8 + 5, empty));
        EXPECT_TRUE (colourNear (image, barX + 3, 8 + 24 + 5, empty));   // the right side is silent
    }
}

TEST (InstrumentEditorPainting, ScopeIsFlatInSilenceAndMovesWithSound)
{
    const auto scopeRows = [] (double dB) {
        InstrumentTestHost host;
        host.telemetry = { dB, dB, -1.0 };
        const auto image = paintWith (host);
        int top = 1000, bottom = -1;
        for (int y = 8; y < 50; ++y)
            for (int x = 870 + 9; x < 870 + 96; ++x)
                if (near (blue, 60) (image.getPixelAt (x, y)))
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        return bottom - top;
    };
    EXPECT_LE (scopeRows (-60.0), 3);
    EXPECT_GE (scopeRows (0.0), 14);
}

TEST (InstrumentEditorPainting, SamplerWaveformFromAFile)
{
    const auto folder = juce::File::createTempFile ("instrument-painting");
    folder.createDirectory();
    const auto sample = folder.getChildFile ("grave.wav");
    writeSineWav (sample, 2.0, 44100.0, 2);

    InstrumentTestHost host (true);
    host.track.samplerSource = sample;
    host.track.sampler.startRatio = 0.25;
    host.track.sampler.endRatio = 0.75;
    host.telemetry = { -12.0, -12.0, 0.5 };
    auto editor = host.makeEditor();
    ASSERT_TRUE (waitForThumbnail (*editor));
    editor->timerCallback();
    const auto image = paintToImage (*editor);

    // The display sits at (12, 125), its wave area 1076 x 184 from (22, 159).
    const juce::Rectangle<int> wave (22, 159, 1076, 184);
    const int sx = wave.getX() + 269, ex = wave.getX() + 807;
    EXPECT_GT (countPixels (image, { sx + 20, wave.getY(), 200, wave.getHeight() }, near (mint, 40)), 2000);   // the region
    EXPECT_EQ (countPixels (image, { wave.getX() + 20, wave.getY(), 200, wave.getHeight() }, near (mint, 40)), 0);   // before it
    EXPECT_GT (countPixels (image, { wave.getX() + 20, wave.getY(), 200, wave.getHeight() }, [] (juce::Colour c) { return c.getBrightness() > 0.1f; }), 500);   // dimmed, not gone
    EXPECT_TRUE (colourNear (image, sx, wave.getY() + 40, orange, 40));   // START handle
    EXPECT_TRUE (colourNear (image, ex, wave.getY() + 40, violet, 40));   // END handle
    EXPECT_GT (image.getPixelAt (wave.getX() + 538, wave.getY() + 10).getBrightness(), 0.85f);   // the playback position

    // Mint accent for the sampler page.
    EXPECT_TRUE (colourNear (image, 300, 56, mint));

    folder.deleteRecursively();
}

// The START and END captions stay whole, apart and beside their handles however close the handles
// are, also at the edges of the display.
TEST (InstrumentEditorPainting, RegionCaptionsNeverOverlap)
{
    struct Case
    {
        const char* name;
        double start, end;
    };
    const Case cases[] = { { "far apart", 0.25, 0.75 }, { "close", 0.5, 0.52 }, { "at the left edge", 0.0, 0.01 },
                           { "at the right edge", 0.99, 1.0 } };

    // The caption row above the wave area (display at (12, 125), wave from (22, 159)).
    const juce::Rectangle<int> captionRow (12, 139, 1096, 17);
    const auto isOrange = [] (juce::Colour c) { return c.getRed() > 110 && c.getRed() > c.getBlue() + 50; };
    const auto isViolet = [] (juce::Colour c) { return c.getBlue() > 110 && c.getBlue() > c.getRed() + 30; };
    const auto columns = [&captionRow] (const juce::Image& image, const std::function<bool (juce::Colour)>& is) {
        juce::Range<int> found;
        for (int x = captionRow.getX(); x < captionRow.getRight(); ++x)
            if (countPixels (image, { x, captionRow.getY(), 1, captionRow.getHeight() }, is) > 0)
                found = found.isEmpty() ? juce::Range<int> (x, x + 1) : found.getUnionWith (x);
        return found;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstrumentTestHost host (true);
        host.track.sampler.startRatio = c.start;
        host.track.sampler.endRatio = c.end;
        const auto image = paintWith (host);

        const auto start = columns (image, isOrange), end = columns (image, isViolet);
        const int sx = 22 + juce::roundToInt (1076 * c.start), ex = 22 + juce::roundToInt (1076 * c.end);
        ASSERT_GT (start.getLength(), 20);   // "START" whole
        ASSERT_GT (end.getLength(), 12);     // "END" whole
        EXPECT_LT (start.getEnd(), end.getStart());
        EXPECT_GE (start.getStart(), captionRow.getX());
        EXPECT_LE (end.getEnd(), captionRow.getRight());
        // Each caption stays next to its handle.
        EXPECT_LE (std::abs (start.getStart() - sx), 2 * start.getLength());
        EXPECT_LE (std::abs (end.getEnd() - ex), 2 * end.getLength() + 12);
    }
}

TEST (InstrumentEditorPainting, SamplerWithoutSampleAndTheDisabledRelease)
{
    InstrumentTestHost host (true);
    auto editor = host.makeEditor();
    const auto oneShot = paintToImage (*editor);
    const juce::Rectangle<int> wave (22, 159, 1076, 184);
    const auto text = [] (juce::Colour c) { return c.getBrightness() > 0.45f && c.getSaturation() < 0.2f; };
    EXPECT_GT (countPixels (oneShot, wave.withSizeKeepingCentre (300, 30), text), 30);   // "AUCUN ÉCHANTILLON"

    const auto release = knobOf (*editor, "instrument-sampler-release").getBounds().withTrimmedBottom (19);
    host.track.sampler.mode = 1;
    editor->timerCallback();
    const auto gate = paintToImage (*editor);
    const auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    EXPECT_GT (countPixels (gate, release, bright), 2 * countPixels (oneShot, release, bright));   // faded while disabled
}

// The keyboard's width holds 8.2 white keys: after its last C the editor's background shows, not
// the sliver of another key.
TEST (InstrumentEditorPainting, AuditionKeyboardEndsWithItsLastKey)
{
    InstrumentTestHost host;
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);
    const auto keyboard = editor->getKeyboard().getBounds();
    const int keysEnd = keyboard.getX() + juce::roundToInt (editor->getKeyboard().getKeyWidth() * 8.0f);
    ASSERT_LT (keysEnd + 10, keyboard.getRight());

    const juce::Rectangle<int> beyond (keysEnd + 2, keyboard.getY(), keyboard.getRight() - keysEnd - 2, keyboard.getHeight());
    EXPECT_EQ (countPixels (image, beyond, [] (juce::Colour c) { return ! closeTo (c, background, 2); }), 0);
    EXPECT_TRUE (colourNear (image, keysEnd - 8, keyboard.getCentreY(), juce::Colour (0xffe8edf1)));   // the last C
}

TEST (InstrumentEditorPainting, TextsFollowTheLanguage)
{
    InstrumentTestHost host;
    host.track.trackName = {};
    const auto inFrench = paintWith (host);
    juce::Image inEnglish;
    {
        const ScopedEnglish english;
        inEnglish = paintWith (host);
        auto editor = host.makeEditor();
        EXPECT_EQ (knobOf (*editor, "instrument-synth-cutoff").getTooltip(),
                   "Filter cutoff frequency — Shift: fine adjustment · Double-click: 12.0 kHz");
        EXPECT_EQ (controlById<juce::ComboBox> (*editor, "instrument-synth-waveform").getText(), "Sawtooth");
        EXPECT_EQ (editor->getKeyboard().getName(), "Audition keyboard C3 to C4");
        EXPECT_EQ (frenchTextsLeft (*editor), std::vector<juce::String>());
        InstrumentTestHost samplerHost (true);
        EXPECT_EQ (frenchTextsLeft (*samplerHost.makeEditor()), std::vector<juce::String>());
    }

    EXPECT_GT (differingPixels (inFrench, inEnglish, { 17, 34, 360, 15 }), 20);    // "Piste instrument"
    EXPECT_GT (differingPixels (inFrench, inEnglish, { 12, 696, 1096, 18 }), 100); // the footer
    EXPECT_EQ (differingPixels (inFrench, inEnglish, { 16, 7, 260, 25 }), 0);      // the title is a name
    EXPECT_EQ (differingPixels (inFrench, inEnglish, { 21, 104, 248, 180 }), 0);   // "MONO · 0 OCT" reads alike
}

TEST (InstrumentEditorPainting, EveryControlExplainsItself)
{
    for (const bool sampler : { false, true })
    {
        InstrumentTestHost host (sampler);
        auto editor = host.makeEditor();
        EXPECT_EQ (controlsWithoutTooltip (*editor), std::vector<juce::String>()) << sampler;
    }
}

} // namespace
} // namespace zendrel::test
