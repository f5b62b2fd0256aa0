#pragma once

// Shared by the editor suites: pixel reading, languages, and finding a slider's value box to
// type into.

#include "language/InterfaceLanguage.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zendrel::test
{

inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    if (closeTo (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << actual.toDisplayString (false) << ", expected "
                                         << expected.toDisplayString (false);
}

// The pixel's colour within a tolerance on red, green and blue, whatever its alpha.
inline ::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 4)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << actual.toDisplayString (false) << ", expected "
                                         << expected.toDisplayString (false);
}

inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    return countPixels (image, area, [&] (juce::Colour c) { return closeTo (c, colour, tolerance); });
}

inline int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// The colour of a fill at an alpha over an opaque background, as the renderer blends it.
inline juce::Colour over (juce::Colour background, juce::Colour fill, float alpha)
{
    return background.overlaidWith (fill.withAlpha (alpha));
}

// Installs a language for one scope and goes back to French afterwards.
struct ScopedLanguage
{
    explicit ScopedLanguage (InterfaceLanguage language) { setActiveInterfaceLanguage (language); }
    ~ScopedLanguage() { closeInterfaceSettings(); }
};

// Types a text into a slider's value box and confirms it, as Return does.
inline void typeIntoValueBox (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setText (text, juce::sendNotificationSync);
            return;
        }
    }
    ADD_FAILURE() << "the slider has no value box";
}

inline juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

// A knob's round part, where a press turns it (above the value box).
inline juce::Point<float> knobPoint (const juce::Slider& slider)
{
    return { (float) slider.getWidth() * 0.5f, (float) (slider.getHeight() - 19) * 0.5f };
}

} // namespace zendrel::test
