/*
 * Runs a paint callback on an in-memory JUCE image and reads the pixels back, so that tests can
 * check drawing without a window. Images come from paintImage, directly or through
 * paintOnBackground, and are then judged by colour within a tolerance, by counting matching
 * pixels, or by exact comparison. ScopedLanguage covers the one piece of shared state, the active
 * interface language, for tests whose text depends on it.
 */
#pragma once

#include "language/InterfaceLanguage.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace zendrel::test
{

inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Paints into a transparent ARGB image of the given size, optionally magnified.
template <typename Painter>
juce::Image paintImage (int width, int height, Painter&& paint, float scale = 1.0f)
{
    // Only the pixel size is multiplied here; the painter keeps working in unscaled coordinates
    // because of the transform below. A 40 x 10 request at scale 2 gives 80 x 20 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// The same, over an opaque background, so that colours read back unpremultiplied and exact.
template <typename Painter>
juce::Image paintOnBackground (int width, int height, juce::Colour background, Painter&& paint, float scale = 1.0f)
{
    return paintImage (width, height, [&] (juce::Graphics& g) {
        g.fillAll (background);
        paint (g);
    }, scale);
}

// The tolerance is inclusive and applies to each channel separately, alpha included: with 3, a red
// of 100 matches 103 but not 104.
inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

template <typename Predicate>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
{
    int n = 0;
    // Pixels outside an image read as transparent, so without this clipping a predicate that
    // accepts transparency would count pixels that do not exist.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;
    return n;
}

inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    return countPixels (image, area, [&] (juce::Colour c) { return closeTo (c, colour, tolerance); });
}

inline int countVisible (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

inline bool sameImage (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // The comparison is exact, with no tolerance, and stops at the first difference.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Only the bounds of a are walked, so the two images are expected to have the same size.
inline bool sameImage (const juce::Image& a, const juce::Image& b) { return sameImage (a, b, a.getBounds()); }

// Installs a language for the test and goes back to French afterwards.
struct ScopedLanguage
{
    explicit ScopedLanguage (InterfaceLanguage language) { setActiveInterfaceLanguage (language); }
    ~ScopedLanguage() { closeInterfaceSettings(); }
};

} // namespace zendrel::test
