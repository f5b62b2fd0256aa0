/*
 * Checks that drawing through a PictureCache gives the same result as drawing directly. A painter
 * is run once straight onto a small background and once through the cache, and the two images are
 * compared. The number of stored pictures is checked as well, because a cache that quietly drew
 * everything directly would pass on pixels alone. Painters that reach outside their area, or rely
 * on a font or colour set before, must leave no picture behind.
 */
#include "PixelTestSupport.h"

#include "views/DrawingPrimitives.h"
#include "views/LevelMeters.h"
#include "views/PictureCache.h"

using namespace zendrel;
using namespace zendrel::test;

namespace
{
const juce::Colour stripBody { 0xff2c313a };
const juce::Colour accent { 0xff63b3a4 };
const juce::Rectangle<int> area (10, 8, 140, 40);

// Serves both as the background under the control and as the background painter given to the
// cache, so the two ways start from the same pixels.
void paintBody (juce::Graphics& g)
{
    g.setColour (stripBody);
    g.fillRect (area);
}

juce::Image paintDirectly (const PictureCache::Painter& content)
{
    return paintOnBackground (160, 60, juce::Colour (0xff22262d), [&] (juce::Graphics& g) {
        paintBody (g);
        content (g);
    });
}

// Paths rasterise a little differently at another place of the device, and a picture is drawn
// at its own origin: an anti-aliased pixel or two may round differently, nothing more. A stale or
// misplaced picture, or a lost part, differs by far more.
bool looksTheSame (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! closeTo (a.getPixelAt (x, y), b.getPixelAt (x, y), 0))
            {
                // Two limits apply: a pixel off by more than 8 fails at once, and smaller
                // differences are counted, up to 12 in the whole image.
                if (! closeTo (a.getPixelAt (x, y), b.getPixelAt (x, y), 8))
                    return false;
                ++differing;
            }
    return differing <= 12;
}

// The cache draws twice: once making the picture, once copying it.
juce::Image paintThrough (PictureCache& cache, const PictureCache::Painter& content)
{
    return paintOnBackground (160, 60, juce::Colour (0xff22262d), [&] (juce::Graphics& g) {
        for (int pass = 0; pass < 2; ++pass)
        {
            // The opaque fill wipes the first pass inside the area, so what is compared there is
            // the second draw. Without it, smoothed edges would be blended twice and come out too
            // strong.
            paintBody (g);
            cache.draw (g, area, paintBody, content);
        }
    });
}

TEST (PictureCache, CopiedControlsHaveTheirDirectPixels)
{
    // One mouse position far from the controls and one inside the insert slot, which spans x 14 to
    // 136 and y 12 to 32, so that it is painted hovered.
    const juce::Point<int> away (-100, -100), onTheSlot (40, 20);
    const std::vector<std::pair<const char*, PictureCache::Painter>> controls {
        { "label button", [] (juce::Graphics& g) { drawLabelButton (g, { 14, 12, 60, 18 }, "OUT MASTER", accent, false); } },
        { "hovered insert slot", [&] (juce::Graphics& g) { drawInsertSlot (g, { 14, 12, 122, 20 }, "EQ 4 BANDES", true, accent, onTheSlot); } },
        { "send slot", [&] (juce::Graphics& g) { drawSendSlot (g, { 14, 12, 122, 28 }, 1, "Delay", -12.0, false, true, accent, away); } },
        { "section toggle", [&] (juce::Graphics& g) { drawSectionToggle (g, { 14, 12, 122, 20 }, true, accent, away, {}); } },
        { "pill in its font",
          [] (juce::Graphics& g) {
              // The painter sets its own font; one that used the font left by the caller would not
              // be stored, and the count below would be 0.
              g.setFont (juce::Font (9.0f, juce::Font::bold));
              drawTogglePill (g, { 14, 12, 30, 22 }, "M", true, juce::Colour (0xff5b8def), true);
          } },
        { "pan", [] (juce::Graphics& g) { drawPanControl (g, { 14, 12, 94, 28 }, -0.35, accent, true); } },
        { "fader cap and value",
          [] (juce::Graphics& g) {
              drawFaderCap (g, 120, 28, accent);
              drawFaderValueText (g, 14, 120, 28, "-3,5 dB", 9.0f);
          } },
        { "meter labels", [] (juce::Graphics& g) { drawStereoMeterLabels (g, { 130, 10, 16, 28 }); } },
    };

    for (const auto& [name, paint] : controls)
    {
        PictureCache cache;
        EXPECT_TRUE (looksTheSame (paintDirectly (paint), paintThrough (cache, paint))) << name;
        // One picture after two draws: the first stored it and the second found it again. Zero
        // would mean that the cache was bypassed.
        EXPECT_EQ (cache.getNumPictures(), 1) << name;
    }
}

TEST (PictureCache, AnyChangeInWhatIsDrawnMakesANewPicture)
{
    PictureCache cache;
    const auto button = [] (const char* text, juce::Colour colour, bool hovered) {
        // Captured by copy, since the painter outlives this call. The text is a pointer, good here
        // because the callers pass string literals.
        return [=] (juce::Graphics& g) { drawLabelButton (g, { 14, 12, 60, 18 }, text, colour, hovered); };
    };

    // Each painted in turn over the same place; each must show, not the picture before it.
    const std::vector<std::pair<const char*, PictureCache::Painter>> changes {
        { "first", button ("IN 1", accent, false) },
        { "text", button ("IN 2", accent, false) },
        { "colour", button ("IN 2", juce::Colour (0xffff8b73), false) },
        { "hover", button ("IN 2", juce::Colour (0xffff8b73), true) },
    };

    for (const auto& [name, paint] : changes)
        EXPECT_TRUE (looksTheSame (paintDirectly (paint), paintThrough (cache, paint))) << name;

    // Four variants over the same area, two draws each, give four pictures: the area alone does
    // not identify one, and repeats add none.
    EXPECT_EQ (cache.getNumPictures(), 4);

    // A text the primitive translates itself.
    const PictureCache::Painter fold = [] (juce::Graphics& g) {
        drawSectionToggle (g, { 14, 12, 122, 20 }, false, accent, { -100, -100 }, {});
    };
    const auto inFrench = paintThrough (cache, fold);
    {
        const ScopedLanguage english (InterfaceLanguage::English);
        EXPECT_TRUE (looksTheSame (paintDirectly (fold), paintThrough (cache, fold))) << "in English";
        EXPECT_FALSE (looksTheSame (inFrench, paintThrough (cache, fold)));
    }
}

TEST (PictureCache, PaintersThatALocalPictureWouldNotMatchAreDrawnDirectly)
{
    const std::vector<std::pair<const char*, PictureCache::Painter>> painters {
        { "beyond the area",
          [] (juce::Graphics& g) {
              g.setColour (juce::Colours::orange);
              // The area ends at x = 150 and this reaches 160; a picture the size of the area
              // would lose the last 10 px.
              g.fillRect (100, 30, 60, 10);
          } },
        { "in the font set before",
          [] (juce::Graphics& g) {
              g.setColour (juce::Colours::white);
              g.drawText ("Bus", juce::Rectangle<int> (20, 10, 60, 20), juce::Justification::centredLeft);
          } },
        { "in the colour set before", [] (juce::Graphics& g) { g.fillRect (20, 10, 30, 10); } },
    };

    for (const auto& [name, paint] : painters)
    {
        PictureCache cache;
        const auto direct = paintOnBackground (160, 60, juce::Colour (0xff22262d), [&] (juce::Graphics& g) {
            paintBody (g);
            // A striking colour and a large font, set the same way on both sides: a picture made
            // without them would look clearly different.
            g.setColour (juce::Colours::hotpink);
            g.setFont (juce::Font (20.0f, juce::Font::bold));
            paint (g);
        });
        const auto throughCache = paintOnBackground (160, 60, juce::Colour (0xff22262d), [&] (juce::Graphics& g) {
            paintBody (g);
            g.setColour (juce::Colours::hotpink);
            g.setFont (juce::Font (20.0f, juce::Font::bold));
            cache.draw (g, area, paintBody, paint);
        });
        // Compared exactly, without the allowance of looksTheSame, because no picture is involved
        // and both sides draw at the same place.
        EXPECT_TRUE (sameImage (direct, throughCache)) << name;
        EXPECT_EQ (cache.getNumPictures(), 0) << name;
    }
}
} // namespace
