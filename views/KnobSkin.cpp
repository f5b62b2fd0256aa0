/*
 * Draws a rotary knob from an SVG image with a recoloured spot, or from plain shapes when there is
 * no image. createKnobDrawable loads the embedded image into a KnobSkin; drawSvgRotaryKnob then
 * rotates the context and asks the skin for the copy in the wanted colour. Both looks are drawn
 * pointing at the start angle, and the rotation alone shows the position.
 */
#include "views/KnobSkin.h"

#include "ZendrelBinaryData.h"

#include <cmath>

namespace zendrel
{

juce::Drawable* KnobSkin::getTinted (juce::Colour colour)
{
    return knob != nullptr ? knob->getVariant (colour) : nullptr;
}

void KnobSkin::loadImage (const void* imageData, size_t numBytes)
{
    auto image = std::make_unique<RecolourableSvgImage> (imageData, numBytes, spotCarrierId);
    // The previous image is dropped even when the new data has no source; getTinted then returns
    // null and the plain knob is drawn.
    knob = image->hasSource() ? std::move (image) : nullptr;
}

void createKnobDrawable (KnobSkin& out)
{
    out.loadImage (ZendrelBinaryData::knob_svg, (size_t) ZendrelBinaryData::knob_svgSize);
}

namespace
{
// A plain knob for when the image is missing: grey disc, dark body, coloured spot, white pointer.
void drawFallbackKnob (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, float opacity, float startAngle)
{
    const auto r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto cx = bounds.getCentreX(), cy = bounds.getCentreY();

    // The inset is limited to half of each side, so a narrow rectangle shrinks to nothing instead
    // of turning inside out.
    auto inset = [&bounds] (float amount) {
        return bounds.reduced (juce::jmin (amount, bounds.getWidth() * 0.5f), juce::jmin (amount, bounds.getHeight() * 0.5f));
    };

    g.setColour (juce::Colour (0xff535353).withMultipliedAlpha (opacity));
    g.fillEllipse (bounds);
    g.setColour (juce::Colour (0xff2e2e2e).withMultipliedAlpha (opacity));
    g.fillEllipse (inset (0.12f * r));
    g.setColour (colour.withMultipliedAlpha (opacity));
    g.fillEllipse (inset (0.58f * r));

    const auto s = startAngle;
    const auto sinS = std::sin (s), cosS = std::cos (s);
    // (sin, -cos) points clockwise from twelve o'clock as y grows downwards, and across is
    // perpendicular to it. For r = 20 the pointer runs from 5 to 15.6 px from the centre and is 3
    // px wide at its base.
    const juce::Point<float> base (cx + 0.25f * r * sinS, cy - 0.25f * r * cosS);
    const juce::Point<float> across (0.075f * r * cosS, 0.075f * r * sinS);
    const juce::Point<float> tip (cx + 0.78f * r * sinS, cy - 0.78f * r * cosS);

    juce::Path pointer;
    pointer.addTriangle (base + across, base - across, tip);
    g.setColour (juce::Colours::white.withAlpha (0.94f * opacity));
    g.fillPath (pointer);
}
} // namespace

void drawSvgRotaryKnob (KnobSkin& skin, juce::Graphics& g, juce::Rectangle<float> bounds, float position,
                        juce::Colour colour, float opacity, float startAngle, float endAngle)
{
    position = juce::jlimit (0.0f, 1.0f, position);
    opacity = juce::jlimit (0.0f, 1.0f, opacity);

    juce::Graphics::ScopedSaveState saved (g);
    // With angles from -2.4 to 2.4 and position 0.5 the turn is 2.4, which brings the pointer from
    // -2.4 to twelve o'clock.
    g.addTransform (juce::AffineTransform::rotation (position * (endAngle - startAngle), bounds.getCentreX(),
                                                     bounds.getCentreY()));

    if (auto* tinted = skin.getTinted (colour))
        tinted->drawWithin (g, bounds, juce::RectanglePlacement::centred, opacity);
    else
        drawFallbackKnob (g, bounds, colour, opacity, startAngle);
}

} // namespace zendrel
