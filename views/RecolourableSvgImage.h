#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zendrel
{

// The component itself when its component ID is id, else the first match among its children,
// searched depth first in child order; null when nothing matches.
juce::Component* findDescendantWithComponentId (juce::Component& component, const char* id);

// One recoloured copy of an image, made for one colour.
struct CachedDrawable
{
    juce::Colour colour;
    std::unique_ptr<juce::Drawable> drawable;
};

// An embedded SVG image whose accent parts change colour. Inside the document, the element whose
// id is the carrier id holds those parts, drawn in opaque white; a copy of the parsed image with
// that white replaced is made once per colour and kept, so painting in a known colour costs a
// short search and no parsing. Message thread only.
class RecolourableSvgImage
{
public:
    static constexpr const char* defaultCarrierId = "color-carrier";

    // Parses the image data (SVG text or any image format JUCE reads); a failure leaves no source.
    RecolourableSvgImage (const void* imageData, size_t numBytes, juce::String carrierId = defaultCarrierId);
    explicit RecolourableSvgImage (std::unique_ptr<juce::Drawable> source, juce::String carrierId = defaultCarrierId);

    // The copy for this colour (made on first use, then the same object); null without a source.
    juce::Drawable* getVariant (juce::Colour colour);

    // The variant scaled into the area with its proportions kept and centred; without a source,
    // a rounded rectangle (corner 2) of the colour, so the control stays visible.
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float opacity = 1.0f);

    bool hasSource() const noexcept { return source != nullptr; }
    const juce::Drawable* getSource() const noexcept { return source.get(); }
    const std::vector<CachedDrawable>& getVariants() const noexcept { return variants; }

private:
    // Declared first so that the copies go before the image they were made from.
    std::unique_ptr<juce::Drawable> source;
    juce::String carrierId;
    std::vector<CachedDrawable> variants;

    JUCE_DECLARE_NON_COPYABLE (RecolourableSvgImage)
};

} // namespace zendrel
