#include "views/SpriteCompositor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace zendrel
{

void copyImageAt (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    g.setFillType (juce::FillType (image, juce::AffineTransform::translation ((float) x, (float) y)));
    g.fillRect (x, y, image.getWidth(), image.getHeight());
}

namespace
{
// A PixelARGB holds its colour's bytes first, in PixelRGB's order, on little-endian machines.
static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
static_assert (std::endian::native == std::endian::little);

// PixelRGB::blend (PixelARGB) on whole words, as PixelARGB::blend does: the premultiplied source
// plus the destination scaled by what the source lets through, each channel kept within a byte.
// An opaque source replaces the destination, a clear one leaves it. The destination is read as a
// word whose last byte, the next pixel's, must be there; only its own three bytes are written.
forcedinline void blendOnto (juce::PixelRGB& destination, juce::PixelARGB source) noexcept
{
    juce::uint32 under;
    std::memcpy (&under, static_cast<const void*> (&destination), 4);

    const auto over = source.getNativeARGB();
    const auto through = 256 - (over >> 24);
    auto redBlue = (over & 0x00ff00ff) + ((((under & 0x00ff00ff) * through) >> 8) & 0x00ff00ff);
    auto green = ((over >> 8) & 0xff) + ((((under >> 8) & 0xff) * through) >> 8);
    redBlue = (redBlue | (0x01000100 - ((redBlue >> 8) & 0x00010001))) & 0x00ff00ff;
    green = juce::jmin (green, 255u);

    const auto result = redBlue | (green << 8);
    std::memcpy (static_cast<void*> (&destination), &result, 3);
}

// Bits from..to-1 of a tile's column.
juce::uint64 spanBits (int from, int to) noexcept
{
    if (to <= from)
        return 0;
    return (to - from >= 64 ? ~juce::uint64 {} : ((juce::uint64 { 1 } << (to - from)) - 1)) << from;
}

juce::PixelRGB* linePixels (const juce::Image::BitmapData& target, int y)
{
    return reinterpret_cast<juce::PixelRGB*> (target.getLinePointer (y));
}

// Pixels of three bytes are written four bytes at a time, each word's last byte being the next
// pixel's first, which the next word writes again; the last pixel is written alone.

// `colour` holds the pixel's three bytes first, as a PixelARGB does.
forcedinline void fillPixels (juce::PixelRGB* out, int count, juce::uint32 colour) noexcept
{
    if (count <= 0)
        return;

    const auto word = (colour & 0xffffff) | (colour << 24);
    auto* bytes = reinterpret_cast<juce::uint8*> (out);
    for (int i = 0; i < count - 1; ++i)
        std::memcpy (bytes + 3 * i, &word, 4);
    std::memcpy (bytes + 3 * (count - 1), &word, 3);
}

// Opaque premultiplied pixels, whose colour bytes are a PixelRGB's.
forcedinline void copyOpaquePixels (juce::PixelRGB* out, const juce::PixelARGB* in, int count) noexcept
{
    if (count <= 0)
        return;

    auto* bytes = reinterpret_cast<juce::uint8*> (out);
    for (int i = 0; i < count - 1; ++i)
        std::memcpy (bytes + 3 * i, in + i, 4);
    std::memcpy (bytes + 3 * (count - 1), in + count - 1, 3);
}
} // namespace

Sprite::Sprite (const juce::Image& picture)
    : image (picture.convertedToFormat (juce::Image::ARGB).createCopy())
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    jassert (data.pixelStride == (int) sizeof (juce::PixelARGB) && data.lineStride % data.pixelStride == 0);
    pixels = reinterpret_cast<const juce::PixelARGB*> (data.data);
    pixelsPerLine = data.lineStride / data.pixelStride;

    const auto opaque = [this] (int x, int y) { return pixels[y * pixelsPerLine + x].getAlpha() == 255; };

    // The longest runs: any run of opaque pixels would do, the longest hides most.
    const auto longestRun = [&] (int length, auto&& isOpaque) {
        Run best;
        for (int i = 0; i < length;)
        {
            if (! isOpaque (i))
            {
                ++i;
                continue;
            }

            const auto begin = i;
            while (i < length && isOpaque (i))
                ++i;

            if (i - begin > best.end - best.begin)
                best = { begin, i };
        }
        return best;
    };

    rowRuns.resize ((size_t) data.height);
    for (int y = 0; y < data.height; ++y)
        rowRuns[(size_t) y] = longestRun (data.width, [&] (int x) { return opaque (x, y); });

    columnRuns.resize ((size_t) data.width);
    for (int x = 0; x < data.width; ++x)
        columnRuns[(size_t) x] = longestRun (data.height, [&] (int y) { return opaque (x, y); });
}

//==============================================================================
juce::Graphics& SpriteCompositor::begin (juce::Rectangle<int> newArea)
{
    background.reset();
    placed.clear();
    placedPixels = 0;

    // The picture starts at the target's origin: an area can only reach right and down from it.
    jassert (newArea.getX() >= 0 && newArea.getY() >= 0);
    area = newArea.getIntersection ({ 0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() });

    // The renderer pulls the edges of a path that lie past the right side of the clip in to its
    // last column, which they then leave partly covered: the background is painted one column
    // wider than the area, so that the area's last column comes out as if it were not cut there.
    const auto painted = area.withWidth (area.getWidth() + 1);

    if (picture.getWidth() < painted.getRight() || picture.getHeight() < painted.getBottom())
        picture = juce::Image (juce::Image::RGB, juce::jmax (picture.getWidth(), painted.getRight()),
                               juce::jmax (picture.getHeight(), painted.getBottom(), 1), false, juce::SoftwareImageType());

    background.emplace (picture);
    background->reduceClipRegion (painted);
    return *background;
}

void SpriteCompositor::spreadColumn (int x)
{
    jassert (x >= area.getX() && x < area.getRight());
    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* line = linePixels (target, y);
        juce::uint32 colour = 0;
        std::memcpy (&colour, line + x, 3);

        // A few pixels, then copies of what is done, twice as long each time.
        auto* start = line + area.getX();
        const auto width = area.getWidth();
        auto done = juce::jmin (width, 16);
        fillPixels (start, done, colour);
        for (; done < width; done *= 2)
            std::memcpy (static_cast<void*> (start + done), start, (size_t) juce::jmin (done, width - done) * sizeof (juce::PixelRGB));
    }
}

void SpriteCompositor::spreadRow (int y, const std::vector<int>& columns)
{
    jassert (y >= area.getY() && y < area.getBottom());
    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
    const auto* source = linePixels (target, y);

    for (int row = area.getY(); row < area.getBottom(); ++row)
        if (row != y)
            for (auto* line = linePixels (target, row); const auto x : columns)
                if (area.getX() <= x && x < area.getRight())
                    line[x] = source[x];
}

std::pair<const Sprite*, int> SpriteCompositor::Placed::columnAt (int column) const noexcept
{
    if (column < middleFrom)
        return { left, column - x };
    if (column < rightFrom)
        return { middle, 0 };
    return { right, column - rightFrom };
}

void SpriteCompositor::place (const Placed& p, juce::Rectangle<int> bounds)
{
    const auto shown = bounds.getIntersection (area);
    if (shown.isEmpty())
        return;

    placed.push_back (p);
    placed.back().bounds = shown;
    placedPixels += (juce::int64) shown.getWidth() * shown.getHeight();
}

void SpriteCompositor::add (const Sprite& sprite, juce::Point<int> topLeft)
{
    if (! sprite.isValid())
        return;

    const auto right = topLeft.x + sprite.getWidth();
    place ({ &sprite, nullptr, nullptr, topLeft.x, topLeft.y, right, right, {} },
           { topLeft.x, topLeft.y, sprite.getWidth(), sprite.getHeight() });
}

void SpriteCompositor::addStretched (const Sprite& left, const Sprite& middle, const Sprite& right, juce::Point<int> topLeft,
                                     int width)
{
    jassert (left.isValid() && middle.getWidth() == 1 && right.isValid());
    jassert (middle.getHeight() == left.getHeight() && right.getHeight() == left.getHeight());

    const auto middleFrom = topLeft.x + left.getWidth();
    const auto rightFrom = juce::jmax (middleFrom, topLeft.x + width - right.getWidth());
    place ({ &left, &middle, &right, topLeft.x, topLeft.y, middleFrom, rightFrom, {} },
           { topLeft.x, topLeft.y, rightFrom + right.getWidth() - topLeft.x, left.getHeight() });
}

void SpriteCompositor::finish (juce::Graphics& g)
{
    background.reset();

    if (! area.isEmpty() && ! placed.empty())
    {
        const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
        jassert (target.pixelStride == (int) sizeof (juce::PixelRGB));

        // Finding what stays visible pays once sprites pile up; spread out, they are just copied.
        if (placedPixels > 2 * (juce::int64) area.getWidth() * area.getHeight())
            composeTiles (target);
        else
            copyInOrder (target);
    }

    placed.clear();
    placedPixels = 0;

    if (! area.isEmpty())
        g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), area.getX(), area.getY(),
                     area.getWidth(), area.getHeight());
}

// Row by row: what lies in a sprite's opaque run is a plain copy, an opaque middle a plain fill.
void SpriteCompositor::copyInOrder (const juce::Image::BitmapData& target) const
{
    // The columns from..to of a sprite whose first column lands at spriteX.
    const auto copyRow = [] (juce::PixelRGB* out, const Sprite& sprite, int row, int spriteX, int from, int to) {
        const auto* in = sprite.pixels + row * sprite.pixelsPerLine;
        const auto run = sprite.rowRuns[(size_t) row];
        const auto copyFrom = juce::jlimit (from, to, spriteX + run.begin);
        const auto copyTo = juce::jlimit (copyFrom, to, spriteX + run.end);

        for (auto x = from; x < copyFrom; ++x)
            blendOnto (out[x], in[x - spriteX]);
        copyOpaquePixels (out + copyFrom, in + (copyFrom - spriteX), copyTo - copyFrom);
        for (auto x = copyTo; x < to; ++x)
            blendOnto (out[x], in[x - spriteX]);
    };

    for (const auto& p : placed)
    {
        const auto left = p.bounds.getX(), right = p.bounds.getRight();
        const auto middleFrom = juce::jlimit (left, right, p.middleFrom);
        const auto rightFrom = juce::jlimit (middleFrom, right, p.rightFrom);

        for (int y = p.bounds.getY(); y < p.bounds.getBottom(); ++y)
        {
            auto* out = linePixels (target, y);
            const auto row = y - p.top;

            if (left < middleFrom)
                copyRow (out, *p.left, row, p.x, left, middleFrom);

            if (middleFrom < rightFrom)
            {
                if (const auto pixel = p.middle->pixels[row * p.middle->pixelsPerLine]; pixel.getAlpha() == 255)
                {
                    fillPixels (out + middleFrom, rightFrom - middleFrom, pixel.getNativeARGB());
                }
                else
                {
                    for (auto x = middleFrom; x < rightFrom; ++x)
                        blendOnto (out[x], pixel);
                }
            }

            if (rightFrom < right)
                copyRow (out, *p.right, row, p.rightFrom, rightFrom, right);
        }
    }
}

void SpriteCompositor::composeTiles (const juce::Image::BitmapData& target)
{
    // Tile by tile, so that the pixels and owners a sprite touches stay in the processor's cache
    // whatever the order the sprites come in.
    constexpr int tileSize = 64;
    const auto columns = (area.getWidth() + tileSize - 1) / tileSize;
    const auto rows = (area.getHeight() + tileSize - 1) / tileSize;
    tiles.resize ((size_t) (columns * rows));
    for (auto& tile : tiles)
        tile.clear();

    for (int index = 0; index < (int) placed.size(); ++index)
    {
        const auto bounds = placed[(size_t) index].bounds - area.getPosition();
        for (int row = bounds.getY() / tileSize; row <= (bounds.getBottom() - 1) / tileSize; ++row)
            for (int column = bounds.getX() / tileSize; column <= (bounds.getRight() - 1) / tileSize; ++column)
                tiles[(size_t) (row * columns + column)].push_back (index);
    }

    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (const auto& sprites = tiles[(size_t) (row * columns + column)]; ! sprites.empty())
                composeTile (juce::Rectangle<int> (area.getX() + column * tileSize, area.getY() + row * tileSize, tileSize, tileSize)
                                 .getIntersection (area),
                             sprites, target);
}

// A tile is 64 pixels high, so a column of it is one 64-bit word: the sprites are walked from
// the last to the first, each of their columns keeping the pixels that the opaque runs of later
// sprites have not yet covered; then they are blended from the first to the last over those
// pixels only. Sprites that pile up are mostly upright (stems, bars), where a column's opaque
// run is long.
void SpriteCompositor::composeTile (juce::Rectangle<int> tile, const std::vector<int>& sprites,
                                    const juce::Image::BitmapData& target)
{
    const auto tileX = tile.getX(), tileY = tile.getY(), tileBottom = tile.getBottom();
    juce::uint64 covered[64] = {};

    // Where each sprite's columns start among the visible masks.
    visibleStarts.resize (sprites.size() + 1);
    visibleStarts[0] = 0;
    for (size_t k = 0; k < sprites.size(); ++k)
        visibleStarts[k + 1] = visibleStarts[k] + (size_t) placed[(size_t) sprites[k]].bounds.getIntersection (tile).getWidth();
    visibleMasks.resize (visibleStarts.back());

    for (auto k = sprites.size(); k-- > 0;)
    {
        const auto& p = placed[(size_t) sprites[k]];
        const auto shown = p.bounds.getIntersection (tile);
        const auto span = spanBits (shown.getY() - tileY, shown.getBottom() - tileY);
        auto* visible = visibleMasks.data() + visibleStarts[k];

        for (int x = shown.getX(); x < shown.getRight(); ++x)
        {
            auto& column = covered[x - tileX];
            *visible++ = span & ~column;

            const auto [sprite, spriteColumn] = p.columnAt (x);
            const auto run = sprite->columnRuns[(size_t) spriteColumn];
            column |= spanBits (juce::jmax (p.top + run.begin, tileY) - tileY, juce::jmin (p.top + run.end, tileBottom) - tileY);
        }
    }

    // The tile's pixels are blended in a copy of their own, 64 to a line: a column of them then
    // spans a few pages of memory instead of one page a pixel.
    juce::PixelRGB pixels[64 * 64 + 1];   // and a pixel that the last one's blend reads
    const auto width = tile.getWidth();

    for (int y = tileY; y < tileBottom; ++y)
    {
        const auto* line = linePixels (target, y) + tileX;
        std::copy (line, line + width, pixels + (y - tileY) * 64);
    }

    for (size_t k = 0; k < sprites.size(); ++k)
    {
        const auto& p = placed[(size_t) sprites[k]];
        const auto shown = p.bounds.getIntersection (tile);
        const auto* visible = visibleMasks.data() + visibleStarts[k];
        const auto firstRow = tileY - p.top;   // the sprite's row at the tile's first, maybe negative

        for (int x = shown.getX(); x < shown.getRight(); ++x)
        {
            auto bits = *visible++;
            if (bits == 0)
                continue;

            const auto [sprite, spriteColumn] = p.columnAt (x);
            const auto* in = sprite->pixels + spriteColumn;
            const auto step = sprite->pixelsPerLine;
            auto* out = pixels + (x - tileX);

            while (bits != 0)
            {
                const auto from = std::countr_zero (bits);
                const auto rest = ~(bits >> from);
                const auto to = rest == 0 ? 64 : from + std::countr_zero (rest);
                bits &= ~spanBits (from, to);

                for (auto row = from; row < to; ++row)
                    blendOnto (out[row * 64], in[(firstRow + row) * step]);
            }
        }
    }

    for (int y = tileY; y < tileBottom; ++y)
    {
        const auto* line = pixels + (y - tileY) * 64;
        std::copy (line, line + width, linePixels (target, y) + tileX);
    }
}

} // namespace zendrel
