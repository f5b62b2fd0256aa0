#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{

// Slim navigation scroll bars: a thin track line and a pill-shaped thumb that thickens under the
// mouse and while dragged. Installed by the views on their own scroll bars.
class SubtleNavigationLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float trackThickness = 3.0f;
    static constexpr float idleThumbThickness = 6.0f;
    static constexpr float hoveredThumbThickness = 7.0f;
    static constexpr float pressedThumbThickness = 8.0f;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
};

} // namespace zendrel
