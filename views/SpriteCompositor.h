#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace zendrel
{

// Copies an image at a whole-pixel place, at full opacity, as Graphics::drawImageAt does, but
// through an image fill of its rectangle, which spares the edge table drawImageAt builds for
// every copy. The context is left filling with the image: set a colour before filling again.
void copyImageAt (juce::Graphics& g, const juce::Image& image, int x, int y);

// A small premultiplied ARGB picture that is copied many times, with, for each of its rows, the
// run of columns whose pixels are fully opaque: copying those hides whatever lay below them.
class Sprite
{
public:
    Sprite() = default;
    explicit Sprite (const juce::Image& picture);

    const juce::Image& getImage() const noexcept { return image; }
    bool isValid() const noexcept { return image.isValid(); }
    int getWidth() const noexcept { return image.getWidth(); }
    int getHeight() const noexcept { return image.getHeight(); }

private:
    friend class SpriteCompositor;

    struct Run
    {
        int begin = 0, end = 0;
    };

    juce::Image image;
    std::vector<Run> opaqueRuns;   // one per row, empty when the row has no opaque pixel
    const juce::uint8* pixels = nullptr;   // the image's own, which it keeps and nobody changes
    int lineStride = 0, pixelStride = 0;
};

// Copies many sprites, in order, onto an area whose background is painted first into an
// offscreen picture, then copies the area onto the graphics context once. A pixel that a later
// sprite covers with an opaque pixel is never blended, so the work follows what stays visible,
// not how many sprites pile up; every pixel ends as it would after copying each sprite in turn
// with Graphics::drawImageAt (the same blend, in the same order).
// The background must be opaque over the whole area: the offscreen picture has no alpha.
class SpriteCompositor
{
public:
    // Starts again over an area given in the coordinates of the context the result will go to.
    // The returned context paints the area's background in those same coordinates; it is valid
    // until finish().
    juce::Graphics& begin (juce::Rectangle<int> area);

    // Only the part of the sprite inside the area is copied. The sprite must outlive finish().
    void add (const Sprite& sprite, juce::Point<int> topLeft);

    // Composes the sprites and copies the area onto the context.
    void finish (juce::Graphics& g);

private:
    struct Placed
    {
        const Sprite* sprite = nullptr;
        juce::Rectangle<int> bounds;   // where it lands
    };

    void composeTile (juce::Rectangle<int> tile, const std::vector<int>& sprites, const juce::Image::BitmapData& target);

    juce::Rectangle<int> area;
    juce::Image picture;   // RGB, grown to the largest area asked for
    std::optional<juce::Graphics> background;
    std::vector<Placed> placed;
    std::vector<std::vector<int>> tiles;   // per tile of the area, the sprites over it in order
    std::vector<juce::uint64> visibleMasks;   // per sprite row in a tile, its pixels no later sprite covers
    std::vector<size_t> visibleStarts;
};

} // namespace zendrel
