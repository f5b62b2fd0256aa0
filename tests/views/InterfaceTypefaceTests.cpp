#include "views/InterfaceTypeface.h"

#include <gtest/gtest.h>

namespace zendrel::test
{
namespace
{
// A character the face lacks draws the face's "missing" box, the same for every such character.
juce::Rectangle<float> outlineBounds (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

TEST (InterfaceTypeface, DefaultTextsPlainAndBoldDrawTheirAccentsQuotesAndDashes)
{
    juce::LookAndFeel_V4 lookAndFeel;
    ASSERT_TRUE (useInterfaceTypeface (lookAndFeel)) << "the Debian package fonts-dejavu-core is not installed";

    for (const auto style : { juce::Font::plain, juce::Font::bold })
    {
        // Most texts of the interface name no typeface: they ask for the default sans-serif one.
        const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font (14.0f, style));
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "DejaVu Sans");
        EXPECT_EQ (typeface->getStyle() == "Bold", style == juce::Font::bold) << typeface->getStyle();

        const juce::Font font (typeface);
        // Every character beyond ASCII that the interface's texts use.
        const auto missing = outlineBounds (font, (juce::juce_wchar) 0x10fffd);
        for (auto character : juce::String::fromUTF8 ("àâçèéêîïôùÀÂÈÉ«»’“”–—…·•●°±×−∞≥←→↻⇧⌘⚠"))
        {
            const auto bounds = outlineBounds (font, character);
            EXPECT_FALSE (bounds.isEmpty() || bounds == missing)
                << "no glyph for U+" << juce::String::toHexString ((int) character) << " in " << typeface->getStyle();
        }
    }
}
} // namespace
} // namespace zendrel::test
