#pragma once

#include "views/RecolourableSvgImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zendrel
{

// The knob image every rotary control is drawn from: the embedded knob SVG, whose centre spot
// takes the control's colour, with one coloured copy per colour. Owned by one look-and-feel (or
// shared by the mixer's knobs); not copied.
struct KnobSkin
{
    static constexpr const char* spotCarrierId = "color-carrierspot";

    // Null until created, and when the image could not be parsed (the knob then has a plain look).
    std::unique_ptr<RecolourableSvgImage> knob;

    // The coloured copy, or null without an image.
    juce::Drawable* getTinted (juce::Colour colour);

    // Parses the given image data in place of the embedded one (tests, other artwork).
    void loadImage (const void* imageData, size_t numBytes);
};

// Builds the skin from the embedded knob image, with an empty cache.
void createKnobDrawable (KnobSkin& out);

// Draws the knob turned by position × (endAngle − startAngle) about the middle of bounds (the
// image itself points at the start angle), its spot in colour, at opacity. Angles are radians
// clockwise from twelve o'clock. Position and opacity are clamped to 0..1.
void drawSvgRotaryKnob (KnobSkin& skin, juce::Graphics& g, juce::Rectangle<float> bounds, float position,
                        juce::Colour colour, float opacity, float startAngle, float endAngle);

} // namespace zendrel
