/*
 * Draws SVG images and the rotary knob into pixel images and checks which parts take the requested
 * colour and which keep their own. The first group uses small inline SVGs to pin down the carrier
 * search, the cache of one copy per colour and the drawing used when parsing fails. The knob group
 * loads a skin first, then draws it at several positions, colours and opacities, with and without
 * a usable image. The last test parses the embedded SVGs and checks their sizes and the layer ids
 * of the fader.
 */
#include "PixelTestSupport.h"

#include "views/KnobSkin.h"
#include "views/RecolourableSvgImage.h"

#include "ZendrelBinaryData.h"

#include <cmath>

using namespace zendrel;
using namespace zendrel::test;

namespace
{
// Opaque and far from white, black and grey, so a recoloured pixel cannot be confused with an
// untouched one.
const juce::Colour accent (0xffb69ad9);

// A carrier nested three groups deep, a second carrier after it (depth first finds the first),
// white outside any carrier, a black part inside the carrier and a white outline.
const char* nestedCarrierSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 10">
  <g id="outer"><g><g id="color-carrier"><g>
    <rect x="0" y="0" width="10" height="10" fill="#ffffff"/>
    <rect x="2" y="2" width="2" height="2" fill="#000000"/>
    <rect x="31" y="1" width="8" height="8" fill="none" stroke="#ffffff" stroke-width="2"/>
  </g></g></g></g>
  <g id="color-carrier"><rect x="10" y="0" width="10" height="10" fill="#ffffff"/></g>
  <rect x="20" y="0" width="10" height="10" fill="#ffffff"/>
</svg>)";

// White throughout, so any recolouring done without a carrier would show.
const char* noCarrierSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect x="0" y="0" width="10" height="10" fill="#ffffff"/>
</svg>)";

RecolourableSvgImage makeImage (const char* svg)
{
    // The length leaves out the terminating null, so only the SVG text is handed over.
    return RecolourableSvgImage (svg, std::strlen (svg));
}

// When width and height equal the SVG's viewBox, one pixel is one SVG unit and the tests can read
// coordinates straight from the markup. The image is not const because drawing may add a variant
// to its cache.
juce::Image drawVariant (RecolourableSvgImage& image, juce::Colour colour, int width, int height)
{
    return paintImage (width, height, [&] (juce::Graphics& g) { image.drawWithin (g, { 0, 0, (float) width, (float) height }, colour); });
}

// A point at the given angle (clockwise from twelve o'clock) and radius from the knob's centre.
juce::Point<int> atAngle (double degrees, double radius, double centre = 130.5)
{
    // Sine goes to x and minus cosine to y, because y grows downwards and zero degrees points up.
    // With the default centre and a radius of 95, 0° gives pixel (130, 35) and 90° gives (225,
    // 130); floor picks the pixel that contains the point.
    const auto a = juce::degreesToRadians (degrees);
    return { (int) std::floor (centre + radius * std::sin (a)), (int) std::floor (centre - radius * std::cos (a)) };
}

bool isWhite (juce::Colour c) { return closeTo (c, juce::Colours::white, 8); }

// In degrees the range runs from 225 to 495, which is 135 on the next turn: a sweep of 270
// clockwise through the top.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;
} // namespace

//==============================================================================
TEST (RecolourableSvgImage, RecolourCarrierFoundDepthFirstAndNothingElse)
{
    auto image = makeImage (nestedCarrierSvg);
    ASSERT_TRUE (image.hasSource());

    const auto drawn = drawVariant (image, accent, 40, 10);
    // Pixel (6, 6) lies in the white square but clear of the black one, which covers 2 to 4 on
    // both axes.
    EXPECT_TRUE (closeTo (drawn.getPixelAt (6, 6), accent, 1)) << "the nested carrier's white fill";
    // The stroke is 2 wide and centred on x = 31, so it covers 30 to 32 and pixel 31 is fully
    // inside it, free of anti-aliasing.
    EXPECT_TRUE (closeTo (drawn.getPixelAt (31, 5), accent, 1)) << "the nested carrier's white outline";
    EXPECT_TRUE (closeTo (drawn.getPixelAt (2, 2), juce::Colours::black, 1)) << "other colours of the carrier stay";
    // The outlined rectangle has no fill, and recolouring must not give it one.
    EXPECT_EQ (drawn.getPixelAt (35, 5).getAlpha(), 0);
    EXPECT_TRUE (closeTo (drawn.getPixelAt (15, 5), juce::Colours::white, 1)) << "a later carrier is not searched";
    EXPECT_TRUE (closeTo (drawn.getPixelAt (25, 5), juce::Colours::white, 1)) << "white outside the carrier stays";

    // The parsed image itself is never recoloured.
    const auto again = drawVariant (image, juce::Colours::white, 40, 10);
    // Had the first draw changed the parsed image, no white would be left to replace and this
    // pixel would still show the accent.
    EXPECT_TRUE (closeTo (again.getPixelAt (6, 6), juce::Colours::white, 1));
}

TEST (RecolourableSvgImage, OneCopyPerColourMadeOnFirstUse)
{
    auto image = makeImage (nestedCarrierSvg);
    // Kept to check at the end that making variants and drawing them does not replace the parsed
    // image.
    const auto* source = image.getSource();

    auto* first = image.getVariant (accent);
    ASSERT_NE (first, nullptr);
    // Comparing pointers rather than pixels proves that the cached copy is returned, not an equal
    // one made again.
    EXPECT_EQ (image.getVariant (accent), first);
    EXPECT_EQ (image.getVariants().size(), 1u);

    auto* second = image.getVariant (juce::Colour (0xff7189c7));
    EXPECT_NE (second, first);
    // The accent's alpha is 0xff, so this colour differs from it by a single step of alpha and
    // still needs its own copy.
    EXPECT_NE (image.getVariant (accent.withAlpha ((juce::uint8) 0xfe)), first) << "alpha is part of the colour";
    EXPECT_EQ (image.getVariants().size(), 3u);

    // Drawing goes through the same cache: the accent copy already exists, so the count stays at
    // three.
    drawVariant (image, accent, 40, 10);
    EXPECT_EQ (image.getVariants().size(), 3u);
    EXPECT_EQ (image.getSource(), source);
    EXPECT_EQ (image.getVariants()[0].colour, accent);
}

TEST (RecolourableSvgImage, ImageWithoutCarrierIsCachedUnchanged)
{
    auto image = makeImage (noCarrierSvg);
    auto* variant = image.getVariant (accent);
    // A missing carrier is not a failure: the caller still gets a drawable, and the second request
    // finds it in the cache.
    ASSERT_NE (variant, nullptr);
    EXPECT_EQ (image.getVariant (accent), variant);
    EXPECT_TRUE (closeTo (drawVariant (image, accent, 10, 10).getPixelAt (5, 5), juce::Colours::white, 1));
}

TEST (RecolourableSvgImage, UnreadableImageDrawsARoundedRectangleOfTheColour)
{
    const char garbage[] = "<svg this is not xml";
    RecolourableSvgImage image (garbage, sizeof (garbage) - 1);

    EXPECT_FALSE (image.hasSource());
    // With no source there is nothing to copy, so the request returns null and leaves no empty
    // entry in the cache.
    EXPECT_EQ (image.getVariant (accent), nullptr);
    EXPECT_TRUE (image.getVariants().empty());

    const auto drawn = drawVariant (image, accent, 30, 12);
    EXPECT_TRUE (closeTo (drawn.getPixelAt (15, 6), accent, 0));
    // The left edge at mid height is fully covered, so the fallback fills the whole target area;
    // only its corners are cut.
    EXPECT_TRUE (closeTo (drawn.getPixelAt (0, 6), accent, 0));
    EXPECT_LT (drawn.getPixelAt (0, 0).getAlpha(), 200) << "rounded corner";
}

TEST (RecolourableSvgImage, ComponentIdSearchPutsParentsBeforeChildren)
{
    // Both a1, two levels down, and b, one level down, will carry the id. A depth-first search
    // enters a before it reaches b and finds a1; a level-by-level search would return b.
    juce::Component root, a, a1, b;
    root.addChildComponent (a);
    a.addChildComponent (a1);
    root.addChildComponent (b);
    a1.setComponentID ("target");
    b.setComponentID ("target");

    EXPECT_EQ (findDescendantWithComponentId (root, "target"), &a1);
    // The starting component takes part in the search and comes before its descendants.
    root.setComponentID ("target");
    EXPECT_EQ (findDescendantWithComponentId (root, "target"), &root);
    EXPECT_EQ (findDescendantWithComponentId (root, "missing"), nullptr);
}

//==============================================================================
TEST (KnobSkin, EmbeddedImageHasTheLayersInPaintOrder)
{
    KnobSkin skin;
    createKnobDrawable (skin);
    ASSERT_NE (skin.knob, nullptr);

    auto* root = dynamic_cast<const juce::DrawableComposite*> (skin.knob->getSource());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getContentArea(), juce::Rectangle<float> (0, 0, 261, 261));

    // The cast is needed because the search takes a non-const component; nothing is modified
    // through it.
    auto* knob = findDescendantWithComponentId (*const_cast<juce::DrawableComposite*> (root), "Knob");
    ASSERT_NE (knob, nullptr);
    juce::StringArray layers;
    // JUCE paints children in list order, from back to front, so this order puts the pointer on
    // top.
    for (auto* child : knob->getChildren())
        layers.add (child->getComponentID());
    EXPECT_EQ (layers.joinIntoString (","), "base,knob-body,color-carrierspot,pointer");
    // Loading the skin makes no coloured copy; those appear when a colour is first requested.
    EXPECT_TRUE (skin.knob->getVariants().empty());
}

TEST (KnobSkin, TurnsWithThePositionAndColoursOnlyTheSpot)
{
    KnobSkin skin;
    createKnobDrawable (skin);

    auto draw = [&] (float position, float opacity = 1.0f) {
        // The size equals the image's content area, so one pixel is one SVG unit and the default
        // centre of atAngle fits.
        return paintImage (261, 261, [&] (juce::Graphics& g) {
            drawSvgRotaryKnob (skin, g, { 0, 0, 261, 261 }, position, accent, opacity, startAngle, endAngle);
        });
    };

    // The expected angle is 225 + position x 270, modulo 360: position 1 gives 495, so 135, and
    // position 0.5 gives 360, so 0.
    struct Case
    {
        float position;
        double pointerDegrees;
    };
    // Unturned the pointer is at 225°, the start angle; the full turn is 270°.
    const Case cases[] = { { 0.0f, 225.0 }, { 1.0f, 135.0 }, { 0.5f, 0.0 } };
    for (const auto& c : cases)
    {
        const auto image = draw (c.position);
        EXPECT_TRUE (isWhite (image.getPixelAt (atAngle (c.pointerDegrees, 95).x, atAngle (c.pointerDegrees, 95).y)))
            << c.position;
        // A quarter turn away at the same radius must not be white, otherwise a white ring would
        // pass the check above.
        EXPECT_FALSE (isWhite (image.getPixelAt (atAngle (c.pointerDegrees + 90, 95).x, atAngle (c.pointerDegrees + 90, 95).y)))
            << c.position;
        // The centre lies on the axis of rotation, so the spot stays there at every position.
        EXPECT_TRUE (closeTo (image.getPixelAt (130, 130), accent, 1)) << "the spot takes the colour";
    }

    // Positions are limited to 0 to 1 and opacity to at most 1, so out-of-range values must give
    // exactly the pixels of the nearest limit.
    EXPECT_TRUE (sameImage (draw (-0.2f), draw (0.0f)));
    EXPECT_TRUE (sameImage (draw (1.4f), draw (1.0f)));
    EXPECT_TRUE (sameImage (draw (0.3f, 1.5f), draw (0.3f, 1.0f)));

    // A disabled control fades the whole knob, pointer included.
    const auto faded = draw (0.0f, 0.32f);
    const auto pointer = atAngle (225.0, 95);
    // The expected alpha is about 82. It holds only if the knob is faded as a whole: two
    // overlapping layers faded separately would reach 1 - 0.68 x 0.68, about 0.54, or 137.
    EXPECT_NEAR (faded.getPixelAt (pointer.x, pointer.y).getAlpha(), 0.32f * 255.0f, 3.0f);
    // Alpha is put back to full so that only the colour is compared; the tolerance in isWhite
    // absorbs the rounding of a faded pixel.
    EXPECT_TRUE (isWhite (faded.getPixelAt (pointer.x, pointer.y).withAlpha (1.0f)));
}

TEST (KnobSkin, OneCachedCopyPerColourAsked)
{
    KnobSkin skin;
    createKnobDrawable (skin);

    auto draw = [&] (juce::Colour colour) {
        paintImage (40, 40, [&] (juce::Graphics& g) { drawSvgRotaryKnob (skin, g, { 0, 0, 40, 40 }, 0.5f, colour, 1.0f, startAngle, endAngle); });
    };

    draw (accent);
    draw (accent);
    EXPECT_EQ (skin.knob->getVariants().size(), 1u);
    draw (juce::Colour (0xff63b3a4));
    EXPECT_EQ (skin.knob->getVariants().size(), 2u);
    // A half-transparent accent counts as a third colour, as the cache compares alpha too.
    draw (accent.withAlpha (0.5f));
    EXPECT_EQ (skin.knob->getVariants().size(), 3u);
}

TEST (KnobSkin, WithoutAnImageAPlainKnobTurnsTheSameWay)
{
    KnobSkin skin;
    const char garbage[] = "not an image";
    // Data that cannot be parsed leaves the knob null, which is the state that makes
    // drawSvgRotaryKnob paint its plain shapes.
    skin.loadImage (garbage, sizeof (garbage) - 1);
    ASSERT_EQ (skin.knob, nullptr);
    EXPECT_EQ (skin.getTinted (accent), nullptr);

    auto draw = [&] (float position) {
        return paintImage (100, 100, [&] (juce::Graphics& g) {
            drawSvgRotaryKnob (skin, g, { 0, 0, 100, 100 }, position, accent, 1.0f, startAngle, endAngle);
        });
    };

    // r = 50: grey disc, dark body from 0.88 r, coloured spot inside 0.42 r, pointer 0.25 r to 0.78 r.
    const auto unturned = draw (0.0f);
    auto pixel = [] (const juce::Image& image, double degrees, double radius) {
        const auto p = atAngle (degrees, radius, 50.0);
        return image.getPixelAt (p.x, p.y);
    };
    // The body ends at 0.88 x 50 = 44, so a radius of 47 falls in the grey rim.
    EXPECT_TRUE (closeTo (pixel (unturned, 0.0, 47.0), juce::Colour (0xff535353), 1));
    // A radius of 32 lies between the spot's edge at 21 and the body's at 44, and 45° is opposite
    // the unturned pointer.
    EXPECT_TRUE (closeTo (pixel (unturned, 45.0, 32.0), juce::Colour (0xff2e2e2e), 1));
    EXPECT_TRUE (closeTo (unturned.getPixelAt (50, 50), accent, 1));
    // The pointer is white at 94 % over the body: from 46, each channel rises to about 242.
    EXPECT_TRUE (closeTo (pixel (unturned, 225.0, 32.0), juce::Colour (0xff2e2e2e).interpolatedWith (juce::Colours::white, 0.94f), 3));

    const auto turned = draw (1.0f);
    // The start angle shows bare body again, so the pointer has moved rather than been drawn
    // twice.
    EXPECT_TRUE (closeTo (pixel (turned, 225.0, 32.0), juce::Colour (0xff2e2e2e), 1));
    EXPECT_TRUE (closeTo (pixel (turned, 135.0, 32.0), juce::Colour (0xff2e2e2e).interpolatedWith (juce::Colours::white, 0.94f), 3));
}

//==============================================================================
TEST (EmbeddedImages, EveryProjectImageParses)
{
    struct Case
    {
        const char* data;
        int size;
        juce::Rectangle<float> viewBox;
    };
    const Case cases[] = {
        { ZendrelBinaryData::knob_svg, ZendrelBinaryData::knob_svgSize, { 0, 0, 261, 261 } },
        { ZendrelBinaryData::fader_svg, ZendrelBinaryData::fader_svgSize, { 0, 0, 443, 198 } },
        { ZendrelBinaryData::zendrel_logo_svg, ZendrelBinaryData::zendrel_logo_svgSize, { 0, 0, 1024, 1024 } },
    };

    for (const auto& c : cases)
    {
        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        // One check covers two failures: a null drawable stays null through the cast, and a
        // drawable of another type becomes null.
        ASSERT_NE (composite, nullptr);
        // The SVG's viewBox becomes the content area of the parsed composite.
        EXPECT_EQ (composite->getContentArea(), c.viewBox);
    }

    // The fader cap keeps its named layers.
    RecolourableSvgImage fader (ZendrelBinaryData::fader_svg, (size_t) ZendrelBinaryData::fader_svgSize);
    auto* root = const_cast<juce::Drawable*> (fader.getSource());
    for (auto* id : { "fader", "pointer", "grips", "color-carrier" })
        EXPECT_NE (findDescendantWithComponentId (*root, id), nullptr) << id;
}
