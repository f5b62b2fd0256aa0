#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{

// A slider that knows whether a mouse button is held on it, so that an editor can tell a drag
// (one gesture from its first change) from a wheel step, a typed value or a double-click (each
// a gesture of its own). Read from the events themselves, so it also holds for events a test
// sends straight to the slider.
class HeldKnobSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent& e) override
    {
        held = true;
        juce::Slider::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        held = false;
        juce::Slider::mouseUp (e);
    }

    bool isHeld() const noexcept { return held; }

private:
    bool held = false;
};

} // namespace zendrel
