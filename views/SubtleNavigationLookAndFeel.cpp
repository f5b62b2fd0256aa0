/*
 * Paints a scroll bar as two rounded bars, the thumb over its track. One helper builds both
 * rectangles and swaps the axes, so vertical and horizontal bars share the same drawing steps.
 */
#include "views/SubtleNavigationLookAndFeel.h"

namespace zendrel
{

void SubtleNavigationLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                                 bool isMouseOver, bool isMouseDown)
{
    // Pressed is tested before hovered, so a thumb held down keeps its pressed thickness even when
    // the mouse is also over it.
    const auto thumbThickness = isMouseDown ? pressedThumbThickness
                                            : (isMouseOver ? hoveredThumbThickness : idleThumbThickness);
    const auto thumbColour = juce::Colour (isMouseDown || isMouseOver ? 0xff718c8c : 0xff596772);

    // Both bars are centred on the bar's middle line and run along it.
    auto along = [&] (float start, float length, float thickness) {
        // With x 0, width 12 and thickness 6, the left edge is 0 + 6 - 3 = 3, leaving 3 pixels on
        // either side.
        if (isScrollbarVertical)
            return juce::Rectangle<float> ((float) x + (float) width * 0.5f - thickness * 0.5f, start, thickness, length);
        return juce::Rectangle<float> (start, (float) y + (float) height * 0.5f - thickness * 0.5f, length, thickness);
    };

    g.setColour (juce::Colour (0xff343c46));
    g.fillRoundedRectangle (along ((float) (isScrollbarVertical ? y : x), (float) (isScrollbarVertical ? height : width),
                                   trackThickness),
                            trackThickness * 0.5f);

    // A thumb size of zero or less leaves the track alone.
    if (thumbSize > 0)
    {
        g.setColour (thumbColour);
        g.fillRoundedRectangle (along ((float) thumbStartPosition, (float) thumbSize, thumbThickness), thumbThickness * 0.5f);
    }
}

} // namespace zendrel
