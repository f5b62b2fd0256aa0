#include "PixelTestSupport.h"

#include "views/SpriteCompositor.h"

using namespace zendrel;

namespace
{
juce::Image picture (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Stripes, a translucent band and a rounded shape that the area's right side cuts: a background
// whose every row differs, so that a blend in the wrong order or over the wrong pixel shows, and
// whose path must come out in the area as if the area did not cut it.
void paintBackground (juce::Graphics& g)
{
    for (int y = 0; y < 120; y += 6)
    {
        g.setColour (juce::Colour (0xff203040).withRotatedHue ((float) y / 120.0f).brighter ((float) (y % 18) / 30.0f));
        g.fillRect (0, y, 160, 6);
    }

    g.setColour (juce::Colour (0x6688ccaa));
    g.fillRect (juce::Rectangle<float> (10.5f, 0.0f, 60.25f, 120.0f));
    g.setColour (juce::Colour (0xffc0a060));
    g.fillRoundedRectangle (100.5f, 20.25f, 50.0f, 60.0f, 9.0f);
}

// Where a sprite lands; a stretched one is its left piece, its middle column repeated up to
// `width`, then its right piece.
struct Placement
{
    const Sprite* sprite;
    juce::Point<int> topLeft;
    int width = 0;
};

TEST (SpriteCompositor, ComposedSpritesGiveThePixelsOfCopyingEachInTurn)
{
    // An anti-aliased disc, a rounded box opaque inside with a translucent rim, a translucent
    // square and a column whose rows go from clear to opaque.
    const Sprite disc (picture (13, 13, [] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xffe15b64));
        g.fillEllipse (0.5f, 0.5f, 12.0f, 12.0f);
    }));
    const Sprite box (picture (11, 17, [] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xff5b8def));
        g.fillRoundedRectangle (1.0f, 1.0f, 9.0f, 15.0f, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (1.0f, 1.0f, 9.0f, 15.0f, 3.0f, 1.0f);
    }));
    const Sprite veil (picture (9, 9, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0x7fffc857)); }));
    const Sprite column (picture (1, 8, [] (juce::Graphics& g) {
        for (int y = 0; y < 8; ++y)
        {
            g.setColour (juce::Colour (0xff63b3a4).withAlpha ((float) y / 7.0f));
            g.fillRect (0, y, 1, 1);
        }
    }));

    // The pieces of a bar: rounded ends with translucent rims, a middle whose edge rows are
    // translucent.
    const auto bar = picture (16, 11, [] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xff9b7fd0));
        g.fillRoundedRectangle (1.0f, 1.0f, 14.0f, 9.0f, 3.0f);
        g.setColour (juce::Colour (0xffddc9f2));
        g.drawRoundedRectangle (1.0f, 1.0f, 14.0f, 9.0f, 3.0f, 1.0f);
    });
    const Sprite barStart (bar.getClippedImage ({ 0, 0, 5, 11 }));
    const Sprite barMiddle (bar.getClippedImage ({ 8, 0, 1, 11 }));
    const Sprite barEnd (bar.getClippedImage ({ 11, 0, 5, 11 }));

    const juce::Rectangle<int> area (20, 15, 110, 90);

    // A few sprites are copied in turn; once they pile up (their pixels more than twice the
    // area's), only what stays visible of each is blended.
    struct Case
    {
        const char* what;
        int count;
        bool stretched;
    };
    const Case cases[] {
        { "a few sprites", 24, false },
        { "piled-up sprites", 700, false },
        { "a few stretched bars", 10, true },
        { "piled-up stretched bars", 300, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Sprite* sprites[] = { &disc, &box, &veil, &column };
        std::vector<Placement> placements;
        juce::Random random (7);

        // Many overlaps, some reaching out of the area on every side.
        for (int i = 0; i < c.count; ++i)
        {
            const juce::Point<int> topLeft (random.nextInt (150) - 12, random.nextInt (120) - 12);
            placements.push_back (c.stretched ? Placement { nullptr, topLeft, 10 + random.nextInt (50) }
                                              : Placement { sprites[random.nextInt (4)], topLeft });
        }

        const auto copied = picture (160, 120, [&] (juce::Graphics& g) {
            paintBackground (g);
            g.reduceClipRegion (area);
            g.setOpacity (1.0f);
            for (const auto& p : placements)
            {
                if (p.sprite != nullptr)
                {
                    g.drawImageAt (p.sprite->getImage(), p.topLeft.x, p.topLeft.y);
                    continue;
                }

                const auto rightFrom = p.topLeft.x + p.width - barEnd.getWidth();
                g.drawImageAt (barStart.getImage(), p.topLeft.x, p.topLeft.y);
                for (auto x = p.topLeft.x + barStart.getWidth(); x < rightFrom; ++x)
                    g.drawImageAt (barMiddle.getImage(), x, p.topLeft.y);
                g.drawImageAt (barEnd.getImage(), rightFrom, p.topLeft.y);
            }
        });

        SpriteCompositor compositor;
        const auto composed = picture (160, 120, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colours::black);
            // Twice over the same compositor: the second run must not keep anything of the first.
            for (int run = 0; run < 2; ++run)
            {
                paintBackground (compositor.begin (area));
                for (const auto& p : placements)
                {
                    if (p.sprite != nullptr)
                        compositor.add (*p.sprite, p.topLeft);
                    else
                        compositor.addStretched (barStart, barMiddle, barEnd, p.topLeft, p.width);
                }
                compositor.finish (g);
            }
        });

        EXPECT_TRUE (test::sameImage (copied, composed, area));
        EXPECT_EQ (test::countColour (composed, { 0, 0, 160, 15 }, juce::Colours::black, 0), 160 * 15)
            << "nothing is drawn outside the area";
    }
}

TEST (SpriteCompositor, SpreadRowsAndLinesGiveThePixelsOfPaintingThemWhole)
{
    // Rows of fractional heights, each of one colour across, and opaque upright lines, each of
    // one colour down, two of them side by side; a line left of the area is no concern of it.
    const auto paintRows = [] (juce::Graphics& g) {
        g.fillAll (juce::Colour (0xff22262d));
        for (int i = 0; i < 17; ++i)
        {
            g.setColour (juce::Colour (0xff1b1e24).withRotatedHue ((float) i / 17.0f).brighter ((float) (i % 3) / 4.0f));
            g.fillRect (juce::Rectangle<float> (0.0f, (float) i * 7.3f, 160.0f, 7.3f));
        }
    };
    const std::vector<int> lines { 5, 25, 40, 41, 77, 129 };
    const auto paintLines = [&lines] (juce::Graphics& g) {
        for (const auto x : lines)
        {
            g.setColour (juce::Colour (0xff707987).withRotatedHue ((float) x / 130.0f));
            g.drawVerticalLine (x, 0.0f, 120.0f);
        }
    };

    const juce::Rectangle<int> area (20, 15, 110, 90);
    const auto painted = picture (160, 120, [&] (juce::Graphics& g) {
        paintRows (g);
        paintLines (g);
    });

    SpriteCompositor compositor;
    const auto spread = picture (160, 120, [&] (juce::Graphics& g) {
        auto& background = compositor.begin (area);
        {
            const juce::Graphics::ScopedSaveState state (background);
            background.reduceClipRegion (area.withWidth (1));
            paintRows (background);
        }
        compositor.spreadColumn (area.getX());
        {
            const juce::Graphics::ScopedSaveState state (background);
            background.reduceClipRegion (area.withHeight (1));
            paintLines (background);
        }
        compositor.spreadRow (area.getY(), lines);
        compositor.finish (g);
    });

    EXPECT_TRUE (test::sameImage (painted, spread, area));
}
} // namespace
