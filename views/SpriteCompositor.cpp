#include "views/SpriteCompositor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace zendrel
{

void copyImageAt (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    g.setFillType (juce::FillType (image, juce::AffineTransform::translation ((float) x, (float) y)));
    g.fillRect (x, y, image.getWidth(), image.getHeight());
}

void fillOpaque (juce::Graphics& g, juce::Colour colour)
{
    jassert (colour.isOpaque());
    auto& context = g.getInternalContext();
    context.saveState();
    context.setFill (colour);
    context.fillRect (context.getClipBounds(), true);
    context.restoreState();
}

namespace
{
// A PixelARGB holds its colour's bytes first, in PixelRGB's order, on little-endian machines: a
// word of the picture holds a PixelRGB's bytes first and one unused.
static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
static_assert (std::endian::native == std::endian::little);

// An RGB picture of one word per pixel, which the software renderer paints and reads as it does
// a window's: its pixels are then blended, copied and filled as whole aligned words.
class WordPixelData final : public juce::ImagePixelData
{
public:
    WordPixelData (int w, int h)
        : ImagePixelData (juce::Image::RGB, w, h), lineStride (4 * juce::jmax (1, w))
    {
        pixels.allocate ((size_t) lineStride * (size_t) juce::jmax (1, h), true);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * 4 + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        auto* copy = new WordPixelData (width, height);
        std::memcpy (copy->pixels, pixels, (size_t) lineStride * (size_t) height);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    const int lineStride;
    juce::HeapBlock<juce::uint8> pixels;
};

// PixelRGB::blend (PixelARGB) on whole words, as PixelARGB::blend does: the premultiplied source
// plus the destination scaled by what the source lets through, each channel kept within a byte.
// An opaque source replaces the destination, a clear one leaves it.
forcedinline juce::uint32 blended (juce::uint32 under, juce::uint32 over) noexcept
{
    const auto through = 256 - (over >> 24);
    auto redBlue = (over & 0x00ff00ff) + ((((under & 0x00ff00ff) * through) >> 8) & 0x00ff00ff);
    auto green = ((over >> 8) & 0xff) + ((((under >> 8) & 0xff) * through) >> 8);
    redBlue = (redBlue | (0x01000100 - ((redBlue >> 8) & 0x00010001))) & 0x00ff00ff;
    green = juce::jmin (green, 255u);
    return redBlue | (green << 8);
}

#if defined(__SSE2__)
// The same for four pixels, a channel to a 16-bit lane: a byte times at most 256 fits, and the
// sum saturates to a byte when packed.
forcedinline __m128i blendedFour (__m128i under, __m128i over) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto whole = _mm_set1_epi16 (256);

    const auto half = [&] (__m128i overHalf, __m128i underHalf) {
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (overHalf, 0xff), 0xff);
        const auto through = _mm_sub_epi16 (whole, alpha);
        return _mm_add_epi16 (overHalf, _mm_srli_epi16 (_mm_mullo_epi16 (underHalf, through), 8));
    };

    return _mm_packus_epi16 (half (_mm_unpacklo_epi8 (over, zero), _mm_unpacklo_epi8 (under, zero)),
                             half (_mm_unpackhi_epi8 (over, zero), _mm_unpackhi_epi8 (under, zero)));
}
#endif

// Blends `count` source pixels onto as many consecutive ones. The sources are premultiplied
// ARGB words, consecutive (a pointer) or all one (a word).
template <typename Source>
forcedinline void blendRun (juce::uint32* out, int count, Source source) noexcept
{
    constexpr bool one = std::is_same_v<Source, juce::uint32>;
    const auto overAt = [source] (int i) {
        if constexpr (one)
            return source;
        else
            return source[i];
    };

#if defined(__SSE2__)
    if (count >= 4)
    {
        const auto fourAt = [source] (int i) {
            if constexpr (one)
                return _mm_set1_epi32 ((int) source);
            else
                return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        };
        const auto load = [out] (int i) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + i)); };
        const auto store = [out] (int i, __m128i pixels) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), pixels); };

        // Groups of four, the last one ending with the run: it is read before anything is
        // written, so that where it overlaps the group before, both give the same pixels.
        const auto last = count - 4;
        const auto lastUnder = load (last);
        for (int i = 0; i < last; i += 4)
            store (i, blendedFour (load (i), fourAt (i)));
        store (last, blendedFour (lastUnder, fourAt (last)));
        return;
    }
#endif

    for (int i = 0; i < count; ++i)
        out[i] = blended (out[i], overAt (i));
}

// Bits from..to-1 of a tile's column.
juce::uint64 spanBits (int from, int to) noexcept
{
    if (to <= from)
        return 0;
    return (to - from >= 64 ? ~juce::uint64 {} : ((juce::uint64 { 1 } << (to - from)) - 1)) << from;
}

juce::uint32* linePixels (const juce::Image::BitmapData& target, int y)
{
    return reinterpret_cast<juce::uint32*> (target.getLinePointer (y));
}

// Opaque premultiplied pixels, whose colour bytes are a PixelRGB's.
forcedinline void copyOpaquePixels (juce::uint32* out, const juce::uint32* in, int count) noexcept
{
    if (count > 0)
        std::memcpy (out, in, (size_t) count * sizeof (juce::uint32));
}

#if defined(__SSE2__)
// Four rows of four pixels become four columns of four.
forcedinline void transposeFour (__m128i& a, __m128i& b, __m128i& c, __m128i& d) noexcept
{
    const auto ab01 = _mm_unpacklo_epi32 (a, b), cd01 = _mm_unpacklo_epi32 (c, d);
    const auto ab23 = _mm_unpackhi_epi32 (a, b), cd23 = _mm_unpackhi_epi32 (c, d);
    a = _mm_unpacklo_epi64 (ab01, cd01);
    b = _mm_unpackhi_epi64 (ab01, cd01);
    c = _mm_unpacklo_epi64 (ab23, cd23);
    d = _mm_unpackhi_epi64 (ab23, cd23);
}
#endif

// Copies a block of `width` by `height` pixels from rows `inStep` words apart to columns
// `outStep` words apart, which turns rows into columns and columns back into rows.
void transpose (const juce::uint32* in, int inStep, juce::uint32* out, int outStep, int width, int height) noexcept
{
    int x = 0;
#if defined(__SSE2__)
    const auto load = [] (const juce::uint32* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
    const auto store = [] (juce::uint32* p, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); };

    for (; x + 4 <= width; x += 4)
    {
        int y = 0;
        for (; y + 4 <= height; y += 4)
        {
            const auto* block = in + y * inStep + x;
            auto a = load (block), b = load (block + inStep), c = load (block + 2 * inStep), d = load (block + 3 * inStep);
            transposeFour (a, b, c, d);
            auto* to = out + x * outStep + y;
            store (to, a);
            store (to + outStep, b);
            store (to + 2 * outStep, c);
            store (to + 3 * outStep, d);
        }

        for (; y < height; ++y)
            for (int k = 0; k < 4; ++k)
                out[(x + k) * outStep + y] = in[y * inStep + x + k];
    }
#endif

    for (; x < width; ++x)
        for (int y = 0; y < height; ++y)
            out[x * outStep + y] = in[y * inStep + x];
}
} // namespace

Sprite::Sprite (const juce::Image& picture)
    : image (picture.convertedToFormat (juce::Image::ARGB).createCopy())
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    jassert (data.pixelStride == (int) sizeof (juce::PixelARGB));
    width = data.width;
    height = data.height;
    rows.resize ((size_t) (data.width * data.height));
    columns.resize (rows.size());
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto word = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
            rows[(size_t) (y * data.width + x)] = word;
            columns[(size_t) (x * data.height + y)] = word;
        }

    const auto opaque = [this] (int x, int y) { return (row (y)[x] >> 24) == 255; };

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
        picture = juce::Image (new WordPixelData (juce::jmax (picture.getWidth(), painted.getRight()),
                                                  juce::jmax (picture.getHeight(), painted.getBottom(), 1)));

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
        // A few pixels, then copies of what is done, twice as long each time.
        auto* start = linePixels (target, y) + area.getX();
        const auto colour = start[x - area.getX()];
        const auto width = area.getWidth();
        auto done = juce::jmin (width, 16);
        std::fill (start, start + done, colour);
        for (; done < width; done *= 2)
            std::memcpy (start + done, start, (size_t) juce::jmin (done, width - done) * sizeof (juce::uint32));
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
        jassert (target.pixelStride == (int) sizeof (juce::uint32));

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
    const auto copyRow = [] (juce::uint32* out, const Sprite& sprite, int row, int spriteX, int from, int to) {
        const auto* in = sprite.row (row);
        const auto at = [in, spriteX] (int x) { return in + (x - spriteX); };

        // A narrow row, as a note's end, is blended whole, which copies its opaque pixels:
        // fewer steps than finding its opaque run.
        if (to - from <= 8)
        {
            blendRun (out + from, to - from, at (from));
            return;
        }

        const auto run = sprite.rowRuns[(size_t) row];
        const auto copyFrom = juce::jlimit (from, to, spriteX + run.begin);
        const auto copyTo = juce::jlimit (copyFrom, to, spriteX + run.end);
        blendRun (out + from, copyFrom - from, at (from));
        copyOpaquePixels (out + copyFrom, at (copyFrom), copyTo - copyFrom);
        blendRun (out + copyTo, to - copyTo, at (copyTo));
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
                if (const auto pixel = *p.middle->row (row); (pixel >> 24) == 255)
                    std::fill (out + middleFrom, out + rightFrom, pixel);
                else
                    blendRun (out + middleFrom, rightFrom - middleFrom, pixel);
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

    // The tile's pixels are blended in a copy of their own, a column after another, where the
    // pixels of a sprite's column are consecutive, as in the sprite's own column.
    alignas (16) juce::uint32 pixels[64 * 64];
    const auto width = tile.getWidth(), height = tile.getHeight();
    auto* const corner = linePixels (target, tileY) + tileX;
    const auto lineStep = target.lineStride / (int) sizeof (juce::uint32);
    transpose (corner, lineStep, pixels, 64, width, height);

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
            const auto* in = sprite->column (spriteColumn);
            auto* out = pixels + (x - tileX) * 64;

            while (bits != 0)
            {
                const auto from = std::countr_zero (bits);
                const auto rest = ~(bits >> from);
                const auto to = rest == 0 ? 64 : from + std::countr_zero (rest);
                bits &= ~spanBits (from, to);
                blendRun (out + from, to - from, in + (firstRow + from));
            }
        }
    }

    transpose (pixels, 64, corner, lineStep, height, width);
}

} // namespace zendrel
