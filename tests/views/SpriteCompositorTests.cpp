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

// Stripes and a translucent band: a background whose every row differs, so that a blend in the
// wrong order or over the wrong pixel shows.
void paintBackground (juce::Graphics& g)
{
    for (int y = 0; y < 120; y += 6)
    {
        g.setColour (juce::Colour (0xff203040).withRotatedHue ((float) y / 120.0f).brighter ((float) (y % 18) / 30.0f));
        g.fillRect (0, y, 160, 6);
    }

    g.setColour (juce::Colour (0x6688ccaa));
    g.fillRect (juce::Rectangle<float> (10.5f, 0.0f, 60.25f, 120.0f));
}

struct Placement
{
    const Sprite* sprite;
    juce::Point<int> topLeft;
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

    const Sprite* sprites[] = { &disc, &box, &veil, &column };
    std::vector<Placement> placements;
    juce::Random random (7);

    // Many overlaps, some reaching out of the area on every side.
    for (int i = 0; i < 160; ++i)
    {
        const auto* sprite = sprites[random.nextInt (4)];
        placements.push_back ({ sprite, { random.nextInt (150) - 12, random.nextInt (120) - 12 } });
    }

    const juce::Rectangle<int> area (20, 15, 110, 90);

    const auto copied = picture (160, 120, [&] (juce::Graphics& g) {
        paintBackground (g);
        g.reduceClipRegion (area);
        g.setOpacity (1.0f);
        for (const auto& p : placements)
            g.drawImageAt (p.sprite->getImage(), p.topLeft.x, p.topLeft.y);
    });

    SpriteCompositor compositor;
    const auto composed = picture (160, 120, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colours::black);
        // Twice over the same compositor: the second run must not keep anything of the first.
        for (int run = 0; run < 2; ++run)
        {
            paintBackground (compositor.begin (area));
            for (const auto& p : placements)
                compositor.add (*p.sprite, p.topLeft);
            compositor.finish (g);
        }
    });

    EXPECT_TRUE (test::sameImage (copied, composed, area));
    EXPECT_EQ (test::countColour (composed, { 0, 0, 160, 15 }, juce::Colours::black, 0), 160 * 15)
        << "nothing is drawn outside the area";
}
} // namespace
