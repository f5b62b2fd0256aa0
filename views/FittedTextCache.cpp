/*
 * Draws text from glyph layouts kept in one shared map, so that text is laid out only when its key
 * is not there yet. Both draw functions build a LayoutKey from the context's current font and
 * their arguments, look it up in layouts(), lay the text out on a miss and then draw the stored
 * glyphs. The caller must therefore set the font and the colour on the context first. The colour
 * is not part of the key, because the stored glyphs take the context's colour when they are drawn.
 */
#include "views/FittedTextCache.h"

#include <unordered_map>

namespace zendrel
{
namespace
{
struct LayoutKey
{
    juce::Font font;
    juce::String text;
    juce::Rectangle<int> area;
    int justification = 0, lines = 0;   // lines: -1 for a cut line with an ellipsis, -2 without
    float minimumScale = 0.0f;

    bool operator== (const LayoutKey& other) const
    {
        return area == other.area && justification == other.justification && lines == other.lines
               && minimumScale == other.minimumScale && text == other.text && font == other.font;
    }
};

struct LayoutKeyHash
{
    size_t operator() (const LayoutKey& k) const noexcept
    {
        // minimumScale and the typeface name are left out of the hash: keys that differ only there
        // share a bucket, and operator== tells them apart. Multiplying after each xor makes the
        // order count, so x 3, y 5 and x 5, y 3 do not cancel out as they would under xor alone.
        auto h = (size_t) k.text.hashCode64();
        for (auto v : { (juce::int64) k.area.getX(), (juce::int64) k.area.getY(), (juce::int64) k.area.getWidth(),
                        (juce::int64) k.area.getHeight(), (juce::int64) k.justification, (juce::int64) k.lines,
                        (juce::int64) juce::roundToInt (k.font.getHeight() * 64.0f), (juce::int64) k.font.getStyleFlags() })
            h = (h ^ (size_t) v) * 0x100000001b3ull;
        return h;
    }
};

// Past this many layouts (labels whose values keep changing), the cache starts again.
constexpr size_t maximumLayouts = 4096;

std::unordered_map<LayoutKey, juce::GlyphArrangement, LayoutKeyHash>& layouts()
{
    static std::unordered_map<LayoutKey, juce::GlyphArrangement, LayoutKeyHash> cache;
    return cache;
}
} // namespace

void drawFittedTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumNumberOfLines, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    auto& cache = layouts();
    LayoutKey key { g.getCurrentFont(), text, area, justification.getFlags(), maximumNumberOfLines, minimumHorizontalScale };
    auto found = cache.find (key);

    if (found == cache.end())
    {
        // Clearing comes before the insertion, so the new entry survives; found is set again by
        // emplace afterwards.
        if (cache.size() >= maximumLayouts)
            cache.clear();

        juce::GlyphArrangement arrangement;
        // The glyphs are stored at their final positions, so the same label one pixel further
        // right is another entry.
        arrangement.addFittedText (key.font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                                   (float) area.getHeight(), justification, maximumNumberOfLines, minimumHorizontalScale);
        found = cache.emplace (std::move (key), std::move (arrangement)).first;
    }

    found->second.draw (g);
}

void drawTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, bool useEllipsesIfTooBig)
{
    if (text.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    auto& cache = layouts();
    LayoutKey key { g.getCurrentFont(), text, area, justification.getFlags(), useEllipsesIfTooBig ? -1 : -2, 0.0f };
    auto found = cache.find (key);

    if (found == cache.end())
    {
        if (cache.size() >= maximumLayouts)
            cache.clear();

        const auto box = area.toFloat();
        juce::GlyphArrangement arrangement;
        // The line is laid out from the origin, cut to the box's width, and justifyGlyphs then
        // moves it into the box.
        arrangement.addCurtailedLineOfText (key.font, text, 0.0f, 0.0f, box.getWidth(), useEllipsesIfTooBig);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                   justification);
        found = cache.emplace (std::move (key), std::move (arrangement)).first;
    }

    found->second.draw (g);
}

} // namespace zendrel
