#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>
#include <vector>

namespace zendrel
{

// Copies an image at a whole-pixel place, at full opacity, as Graphics::drawImageAt does, but
// through an image fill of its rectangle, which spares the edge table drawImageAt builds for
// every copy. The context is left filling with the image: set a colour before filling again.
void copyImageAt (juce::Graphics& g, const juce::Image& image, int x, int y);

// Fills the clip region with an opaque colour written over what lies there, which gives the
// pixels of Graphics::fillAll without blending each.
void fillOpaque (juce::Graphics& g, juce::Colour colour);

// A small premultiplied ARGB picture that is copied many times, with, for each of its rows and
// each of its columns, the run of pixels that are fully opaque: copying those hides whatever
// lay below them.
class Sprite
{
public:
    Sprite() = default;
    explicit Sprite (const juce::Image& picture);

    const juce::Image& getImage() const noexcept { return image; }
    bool isValid() const noexcept { return image.isValid(); }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    friend class SpriteCompositor;

    struct Run
    {
        int begin = 0, end = 0;
    };

    juce::Image image;
    std::vector<Run> rowRuns;      // per row, its longest opaque run of columns, empty when none
    std::vector<Run> columnRuns;   // per column, its longest opaque run of rows

    // Its premultiplied pixels as native ARGB words, row after row and column after column.
    std::vector<juce::uint32> rows, columns;

    int width = 0, height = 0;

    const juce::uint32* row (int y) const noexcept { return rows.data() + y * width; }
    const juce::uint32* column (int x) const noexcept { return columns.data() + x * height; }
};

// Copies many sprites, in order, onto an area whose background is painted first into an
// offscreen picture, then copies the area onto the graphics context once. Every pixel ends as it
// would after copying each sprite in turn with Graphics::drawImageAt (the same blend, in the same
// order). Where sprites pile up, a pixel that a later sprite covers with an opaque pixel is never
// blended, so the work follows what stays visible, not how many sprites there are.
// The picture keeps the coordinates of the context the result goes to, with no origin moved:
// shapes with fractional edges then rasterise there exactly as they would on that context, and
// the area can be cut anywhere.
// The background must be opaque over the whole area: the offscreen picture has no alpha.
class SpriteCompositor
{
public:
    // Starts again over an area given in the coordinates of the context the result will go to.
    // The returned context paints the area's background in those same coordinates; it is valid
    // until finish().
    juce::Graphics& begin (juce::Rectangle<int> area);

    // Gives every pixel of the area the colour that the background has in its row at column x,
    // one of the area's: a background of rows that are each of one colour across the area can be
    // painted in that column only, then spread.
    void spreadColumn (int x);

    // Gives the pixels of these columns of the area, in every row, the colour they have in row y,
    // one of the area's: upright lines that are each of one colour down the area can be painted
    // in that row only, then spread.
    void spreadRow (int y, const std::vector<int>& columns);

    // Only the part of the sprite inside the area is copied. The sprite must outlive finish().
    void add (const Sprite& sprite, juce::Point<int> topLeft);

    // A shape stretched to a width: the columns of `left`, then the one column of `middle`
    // repeated, then the columns of `right`, all of one height. A long straight stretch costs one
    // placement, whatever its length.
    void addStretched (const Sprite& left, const Sprite& middle, const Sprite& right, juce::Point<int> topLeft,
                       int width);

    // Composes the sprites and copies the area onto the context.
    void finish (juce::Graphics& g);

private:
    // What lands from `x` on: the left sprite's columns, then the middle sprite's one column
    // up to the right sprite's columns; any of the three may be missing.
    struct Placed
    {
        const Sprite* left = nullptr;
        const Sprite* middle = nullptr;
        const Sprite* right = nullptr;
        int x = 0, top = 0, middleFrom = 0, rightFrom = 0;
        juce::Rectangle<int> bounds;   // where it lands, within the area

        // The sprite and its column shown at column x.
        std::pair<const Sprite*, int> columnAt (int x) const noexcept;
    };

    void place (const Placed& p, juce::Rectangle<int> bounds);
    void copyInOrder (const juce::Image::BitmapData& target) const;
    void composeTiles (const juce::Image::BitmapData& target);
    void composeTile (juce::Rectangle<int> tile, const std::vector<int>& sprites, const juce::Image::BitmapData& target);

    juce::Rectangle<int> area;
    juce::Image picture;   // RGB, a word a pixel, in the target's coordinates, grown to the farthest area asked for
    std::optional<juce::Graphics> background;
    std::vector<Placed> placed;
    juce::int64 placedPixels = 0;   // the area the sprites cover, counted as often as they pile up
    std::vector<std::vector<int>> tiles;   // per tile of the area, the sprites over it in order
    std::vector<juce::uint64> visibleMasks;   // per sprite column in a tile, its pixels no later sprite covers
    std::vector<size_t> visibleStarts;
};

} // namespace zendrel
