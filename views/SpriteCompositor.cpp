#include "views/SpriteCompositor.h"

#include <algorithm>
#include <bit>

namespace zendrel
{

void copyImageAt (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    g.setFillType (juce::FillType (image, juce::AffineTransform::translation ((float) x, (float) y)));
    g.fillRect (x, y, image.getWidth(), image.getHeight());
}

Sprite::Sprite (const juce::Image& picture)
    : image (picture.convertedToFormat (juce::Image::ARGB).createCopy())
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    pixels = data.data;
    lineStride = data.lineStride;
    pixelStride = data.pixelStride;
    opaqueRuns.resize ((size_t) data.height);

    // The longest run of each row: any run of opaque pixels would do, the longest hides most.
    for (int y = 0; y < data.height; ++y)
    {
        auto& best = opaqueRuns[(size_t) y];

        for (int x = 0; x < data.width;)
        {
            if (data.getPixelColour (x, y).getAlpha() != 255)
            {
                ++x;
                continue;
            }

            const auto begin = x;
            while (x < data.width && data.getPixelColour (x, y).getAlpha() == 255)
                ++x;

            if (x - begin > best.end - best.begin)
                best = { begin, x };
        }
    }
}

//==============================================================================
juce::Graphics& SpriteCompositor::begin (juce::Rectangle<int> newArea)
{
    background.reset();
    placed.clear();
    area = newArea.withWidth (juce::jmax (newArea.getWidth(), 0)).withHeight (juce::jmax (newArea.getHeight(), 0));

    if (picture.getWidth() < area.getWidth() || picture.getHeight() < area.getHeight())
        picture = juce::Image (juce::Image::RGB, juce::jmax (picture.getWidth(), area.getWidth(), 1),
                               juce::jmax (picture.getHeight(), area.getHeight(), 1), false, juce::SoftwareImageType());

    background.emplace (picture);
    background->reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
    background->setOrigin (-area.getX(), -area.getY());
    return *background;
}

void SpriteCompositor::add (const Sprite& sprite, juce::Point<int> topLeft)
{
    const juce::Rectangle<int> bounds (topLeft.x, topLeft.y, sprite.getWidth(), sprite.getHeight());

    if (sprite.isValid() && area.intersects (bounds))
        placed.push_back ({ &sprite, bounds });
}

void SpriteCompositor::finish (juce::Graphics& g)
{
    background.reset();

    if (area.isEmpty())
        return;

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
        const auto bounds = placed[(size_t) index].bounds.getIntersection (area) - area.getPosition();
        for (int row = bounds.getY() / tileSize; row <= (bounds.getBottom() - 1) / tileSize; ++row)
            for (int column = bounds.getX() / tileSize; column <= (bounds.getRight() - 1) / tileSize; ++column)
                tiles[(size_t) (row * columns + column)].push_back (index);
    }

    {
        const juce::Image::BitmapData target (picture, 0, 0, area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::readWrite);

        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (const auto& sprites = tiles[(size_t) (row * columns + column)]; ! sprites.empty())
                    composeTile (juce::Rectangle<int> (area.getX() + column * tileSize, area.getY() + row * tileSize, tileSize, tileSize)
                                     .getIntersection (area),
                                 sprites, target);
    }

    placed.clear();
    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, area.getWidth(),
                 area.getHeight());
}

namespace
{
// PixelRGB::blend (PixelARGB), channel by channel, which the compiler keeps in registers: the
// premultiplied source plus the destination scaled by what the source lets through.
forcedinline void blendOnto (juce::PixelRGB& destination, const juce::PixelARGB& source) noexcept
{
    const juce::uint32 alpha = source.getAlpha();

    if (alpha == 0)
        return;

    if (alpha == 255)
    {
        destination.set (source);
        return;
    }

    const auto through = 256 - alpha;
    const auto channel = [through] (juce::uint32 from, juce::uint32 under) {
        return (juce::uint8) juce::jmin (255u, from + ((under * through) >> 8));
    };

    destination.setARGB (255, channel (source.getRed(), destination.getRed()), channel (source.getGreen(), destination.getGreen()),
                         channel (source.getBlue(), destination.getBlue()));
}

// Bits from..to-1 of a tile row.
juce::uint64 spanBits (int from, int to) noexcept
{
    if (to <= from)
        return 0;
    return (to - from >= 64 ? ~juce::uint64 {} : ((juce::uint64 { 1 } << (to - from)) - 1)) << from;
}
} // namespace

// A tile is 64 pixels wide, so a row of it is one 64-bit word: the sprites are walked from the
// last to the first, each row keeping the pixels that the opaque runs of later sprites have not
// yet covered; then they are blended from the first to the last over those pixels only.
void SpriteCompositor::composeTile (juce::Rectangle<int> tile, const std::vector<int>& sprites,
                                    const juce::Image::BitmapData& target)
{
    const auto tileX = tile.getX(), tileY = tile.getY(), tileRight = tile.getRight(), tileBottom = tile.getBottom();
    juce::uint64 covered[64] = {};

    // Where each sprite's rows start among the visible masks.
    visibleStarts.resize (sprites.size() + 1);
    visibleStarts[0] = 0;
    for (size_t k = 0; k < sprites.size(); ++k)
    {
        const auto& bounds = placed[(size_t) sprites[k]].bounds;
        visibleStarts[k + 1] = visibleStarts[k]
                               + (size_t) juce::jmax (0, juce::jmin (bounds.getBottom(), tileBottom) - juce::jmax (bounds.getY(), tileY));
    }
    visibleMasks.resize (visibleStarts.back());

    for (auto k = sprites.size(); k-- > 0;)
    {
        const auto& [sprite, bounds] = placed[(size_t) sprites[k]];
        const auto left = bounds.getX(), top = bounds.getY();
        const auto span = spanBits (juce::jmax (left, tileX) - tileX, juce::jmin (bounds.getRight(), tileRight) - tileX);
        const auto* runs = sprite->opaqueRuns.data();
        auto* visible = visibleMasks.data() + visibleStarts[k];

        for (int y = juce::jmax (top, tileY), bottom = juce::jmin (bounds.getBottom(), tileBottom); y < bottom; ++y)
        {
            auto& row = covered[y - tileY];
            *visible++ = span & ~row;

            const auto run = runs[y - top];
            if (run.end > run.begin)
                row |= spanBits (juce::jmax (left + run.begin, tileX) - tileX,
                                 juce::jmin (left + run.end, tileRight) - tileX);
        }
    }

    const auto targetStride = target.pixelStride;
    const auto areaX = area.getX(), areaY = area.getY();

    for (size_t k = 0; k < sprites.size(); ++k)
    {
        const auto& [sprite, bounds] = placed[(size_t) sprites[k]];
        const auto* visible = visibleMasks.data() + visibleStarts[k];
        const auto sourceStride = sprite->pixelStride;

        for (int y = juce::jmax (bounds.getY(), tileY), bottom = juce::jmin (bounds.getBottom(), tileBottom); y < bottom; ++y)
        {
            auto bits = *visible++;
            if (bits == 0)
                continue;

            auto* out = target.getLinePointer (y - areaY) + (tileX - areaX) * targetStride;
            const auto* in = sprite->pixels + (y - bounds.getY()) * sprite->lineStride;
            const auto shift = tileX - bounds.getX();   // from a tile column to a sprite column

            for (; bits != 0; bits &= bits - 1)
            {
                const auto x = std::countr_zero (bits);
                const auto& pixel = *reinterpret_cast<const juce::PixelARGB*> (in + (x + shift) * sourceStride);
                blendOnto (*reinterpret_cast<juce::PixelRGB*> (out + x * targetStride), pixel);
            }
        }
    }
}

} // namespace zendrel
