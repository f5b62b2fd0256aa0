/*
 * Draws one list of texts twice over, once through JUCE's own text calls and once through the
 * cached ones, and expects the two images to match pixel for pixel. Each image gets two passes
 * over the list, so the cached calls meet every text again after its layout could have been kept.
 * The list repeats the same words with one property changed at a time, which brings out a cache
 * key that leaves a property out.
 */
#include "PixelTestSupport.h"

#include "views/FittedTextCache.h"

using namespace zendrel;

namespace
{
// One text with everything that decides its layout. The value of lines also picks the drawing
// call, and minimumScale is used only when lines is above 0.
struct TextCase
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Justification justification;
    int lines;
    float minimumScale;
    juce::Font font;
};

// Paints every case into one image, with the framework's call or with the cached one, twice so
// that the second pass draws from the kept layouts.
juce::Image paintCases (const std::vector<TextCase>& cases, bool cached)
{
    // A software image keeps both paintings in JUCE's own renderer, so an exact comparison does
    // not depend on the platform's graphics.
    juce::Image image (juce::Image::ARGB, 260, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff22262d));

    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
        {
            // The second pass changes colour and paints over the first. A kept layout that carried
            // its colour along would stay white and show up as a difference.
            g.setColour (pass == 0 ? juce::Colours::white : juce::Colour (0xffd19a5b));
            g.setFont (c.font);
            // Lines 0 stands for a cut line with an ellipsis, -1 for one without.
            if (c.lines > 0 && cached)
                drawFittedTextCached (g, c.text, c.area, c.justification, c.lines, c.minimumScale);
            else if (c.lines > 0)
                g.drawFittedText (c.text, c.area, c.justification, c.lines, c.minimumScale);
            else if (cached)
                drawTextCached (g, c.text, c.area, c.justification, c.lines == 0);
            else
                g.drawText (c.text, c.area, c.justification, c.lines == 0);
        }

    return image;
}
} // namespace

// Several cases share a box and paint over one another, which does no harm because both images
// follow the same order. The empty text, the box of zero width and the box at x 300, beyond the
// 260-px image, must add nothing in either image.
TEST (TextLayoutCache, DrawsWhatTheFrameworkDraws)
{
    // The same text in other fonts, boxes, justifications and ways of fitting must never reuse
    // another's layout; squeezed, cut and two-line texts included.
    const std::vector<TextCase> cases {
        { "MASTER", { 4, 4, 120, 17 }, juce::Justification::centred, 1, 0.0f, juce::Font (14.0f, juce::Font::bold) },
        { "MASTER", { 4, 4, 120, 17 }, juce::Justification::centred, 1, 0.0f, juce::Font (10.0f) },
        { "MASTER", { 4, 4, 120, 17 }, juce::Justification::centred, 1, 0.0f,
          juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain) },
        { "MASTER", { 4, 24, 120, 17 }, juce::Justification::centred, 1, 0.0f, juce::Font (9.0f) },
        { "MASTER", { 4, 44, 120, 17 }, juce::Justification::centredLeft, 1, 0.0f, juce::Font (9.0f) },
        { "MASTER", { 4, 64, 30, 17 }, juce::Justification::centredLeft, 1, 0.0f, juce::Font (9.0f) },
        { "MASTER", { 4, 84, 30, 17 }, juce::Justification::centredLeft, 1, 0.68f, juce::Font (9.0f) },
        { juce::String::fromUTF8 ("RÉVERB · -12,5 dB"), { 130, 4, 60, 20 }, juce::Justification::centredRight, 1, 0.0f,
          juce::Font (8.5f, juce::Font::bold) },
        { "Aucun insert audio\nTraitement dans le destinataire externe", { 130, 30, 110, 40 },
          juce::Justification::centredTop, 2, 0.0f, juce::Font (9.0f, juce::Font::bold) },
        { "", { 130, 80, 60, 20 }, juce::Justification::centred, 1, 0.0f, juce::Font (9.0f) },
        { "hidden", { 130, 100, 0, 20 }, juce::Justification::centred, 1, 0.0f, juce::Font (9.0f) },
        { "outside", { 300, 100, 60, 20 }, juce::Justification::centred, 1, 0.0f, juce::Font (9.0f) },
        { "Prise 12 du couplet", { 4, 110, 60, 20 }, juce::Justification::centredLeft, 0, 0.0f, juce::Font (14.0f) },
        { "Prise 12 du couplet", { 4, 110, 60, 20 }, juce::Justification::centredLeft, -1, 0.0f, juce::Font (14.0f) },
        { "Prise 12 du couplet", { 4, 110, 60, 20 }, juce::Justification::centredLeft, 1, 0.0f, juce::Font (14.0f) },
        { "dBFS", { 4, 140, 40, 8 }, juce::Justification::centred, -1, 0.0f, juce::Font (7.0f) },
        { "-12", { 50, 140, 30, 12 }, juce::Justification::centredRight, 0, 0.0f, juce::Font (9.0f, juce::Font::bold) },
    };

    const auto framework = paintCases (cases, false);
    const auto cached = paintCases (cases, true);

    // Counts each differing pixel instead of stopping at the first, so a failure tells a stray
    // edge from a wholly wrong layout.
    int differing = 0;
    for (int y = 0; y < framework.getHeight(); ++y)
        for (int x = 0; x < framework.getWidth(); ++x)
            differing += framework.getPixelAt (x, y) != cached.getPixelAt (x, y) ? 1 : 0;

    // No tolerance: equal glyph positions in the same renderer give equal pixels.
    EXPECT_EQ (differing, 0);
}
