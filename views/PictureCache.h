#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <unordered_map>

namespace zendrel
{

// Paints a part of a view as a copy of a picture made the first time exactly that drawing was
// asked for at that place. What the painters draw is first recorded (their calls and the values
// they pass, not pixels), and the record is the picture's key: any change in what they would
// draw, whether a value, a text, a translation or a hover, makes a new picture. Copying one
// opaque picture costs far less than rasterising the paths and glyphs of a strip of controls.
// Message thread only, like every painter.
class PictureCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Paints the area: background paints, opaquely, what lies under the content there; content
    // paints what goes over it, exactly as if both were painted on the context. Neither may draw
    // outside the area, nor rely on a font or colour set before it: the picture is made on a
    // fresh context. Where a picture would not match (the context draws at another scale), both
    // are painted directly.
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& background, const Painter& content);

    int getNumPictures() const noexcept { return (int) pictures.size(); }

private:
    std::unordered_map<juce::uint64, juce::Image> pictures;
    juce::int64 pixelsHeld = 0;
};

} // namespace zendrel
