#include "views/SpriteCompositor.h"

#include <algorithm>

namespace zendrel
{

Sprite::Sprite (const juce::Image& picture) : image (picture.convertedToFormat (juce::Image::ARGB))
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    opaqueRuns.resize ((size_t) pixels.height);

    // The longest run of each row: any run of opaque pixels would do, the longest hides most.
    for (int y = 0; y < pixels.height; ++y)
    {
        auto& best = opaqueRuns[(size_t) y];

        for (int x = 0; x < pixels.width;)
        {
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
            {
                ++x;
                continue;
            }

            const auto begin = x;
            while (x < pixels.width && pixels.getPixelColour (x, y).getAlpha() == 255)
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

void SpriteCompositor::add (const Sprite& sprite, juce::Point<int> topLeft, int repeatedWidth)
{
    if (! sprite.isValid())
        return;

    const bool repeated = sprite.getWidth() == 1 && repeatedWidth > 1;
    const juce::Rectangle<int> bounds (topLeft.x, topLeft.y, repeated ? repeatedWidth : sprite.getWidth(), sprite.getHeight());

    if (area.intersects (bounds))
        placed.push_back ({ &sprite, bounds, repeated });
}

void SpriteCompositor::finish (juce::Graphics& g)
{
    background.reset();

    if (area.isEmpty())
        return;

    markOpaqueOwners();
    blendVisiblePixels();
    placed.clear();

    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, area.getWidth(),
                 area.getHeight());
}

// Both passes keep the area's numbers in locals: writes through the pixel pointers may alias the
// members, which would otherwise be read again at every pixel.
void SpriteCompositor::markOpaqueOwners()
{
    const auto areaX = area.getX(), areaY = area.getY(), areaRight = area.getRight(), areaBottom = area.getBottom();
    const auto width = area.getWidth();
    owners.assign ((size_t) (width * area.getHeight()), -1);
    auto* const ownerData = owners.data();

    for (int index = 0; index < (int) placed.size(); ++index)
    {
        const auto& [sprite, bounds, repeated] = placed[(size_t) index];
        const auto left = bounds.getX(), top = bounds.getY();
        const auto* runs = sprite->opaqueRuns.data();

        for (int y = juce::jmax (top, areaY), bottom = juce::jmin (bounds.getBottom(), areaBottom); y < bottom; ++y)
        {
            const auto run = runs[y - top];
            if (run.end <= run.begin)
                continue;

            const auto from = juce::jmax (left + run.begin, areaX);
            const auto to = juce::jmin (left + (repeated ? bounds.getWidth() : run.end), areaRight);

            if (from < to)
            {
                auto* row = ownerData + (y - areaY) * width;
                std::fill (row + (from - areaX), row + (to - areaX), index);
            }
        }
    }
}

void SpriteCompositor::blendVisiblePixels()
{
    const auto areaX = area.getX(), areaY = area.getY(), width = area.getWidth();
    const juce::Image::BitmapData target (picture, 0, 0, width, area.getHeight(), juce::Image::BitmapData::readWrite);
    const auto targetStride = target.pixelStride;
    const auto* const ownerData = owners.data();

    for (int index = 0; index < (int) placed.size(); ++index)
    {
        const auto& [sprite, bounds, repeated] = placed[(size_t) index];
        const auto visible = bounds.getIntersection (area);
        const juce::Image::BitmapData source (sprite->image, juce::Image::BitmapData::readOnly);
        const auto sourceStride = repeated ? 0 : source.pixelStride;
        const auto from = visible.getX() - areaX, to = visible.getRight() - areaX;
        const auto sourceFrom = repeated ? 0 : visible.getX() - bounds.getX();

        for (int y = visible.getY(); y < visible.getBottom(); ++y)
        {
            const auto* owner = ownerData + (y - areaY) * width;
            auto* out = target.getLinePointer (y - areaY) + from * targetStride;
            const auto* in = source.getLinePointer (y - bounds.getY()) + sourceFrom * source.pixelStride;

            for (int x = from; x < to; ++x, out += targetStride, in += sourceStride)
            {
                // A later opaque pixel will replace whatever this one leaves.
                if (owner[x] > index)
                    continue;

                const auto& pixel = *reinterpret_cast<const juce::PixelARGB*> (in);
                const auto alpha = pixel.getAlpha();

                if (alpha == 0)
                    continue;

                auto& destination = *reinterpret_cast<juce::PixelRGB*> (out);

                if (alpha == 255)
                    destination.set (pixel);
                else
                    destination.blend (pixel);
            }
        }
    }
}

} // namespace zendrel
