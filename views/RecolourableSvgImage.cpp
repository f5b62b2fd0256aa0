/*
 * Painting looks up the variant for the requested colour, cloning and recolouring the source on a
 * miss, and falls back to a plain shape when there is no source.
 */
#include "views/RecolourableSvgImage.h"

namespace zendrel
{

juce::Component* findDescendantWithComponentId (juce::Component& component, const char* id)
{
    if (component.getComponentID() == id)
        return &component;

    for (auto* child : component.getChildren())
        if (auto* found = findDescendantWithComponentId (*child, id))
            return found;

    return nullptr;
}

RecolourableSvgImage::RecolourableSvgImage (const void* imageData, size_t numBytes, juce::String carrier)
    : RecolourableSvgImage (imageData != nullptr && numBytes > 0 ? juce::Drawable::createFromImageData (imageData, numBytes)
                                                                 : nullptr,
                            std::move (carrier))
{
}

RecolourableSvgImage::RecolourableSvgImage (std::unique_ptr<juce::Drawable> parsed, juce::String carrier)
    : source (std::move (parsed)), carrierId (std::move (carrier))
{
}

juce::Drawable* RecolourableSvgImage::getVariant (juce::Colour colour)
{
    // Alpha is part of the match, so 0xffff0000 and 0x80ff0000 get separate copies.
    for (auto& variant : variants)
        if (variant.colour == colour)
            return variant.drawable.get();

    if (source == nullptr)
        return nullptr;

    auto copy = source->createCopy();

    // The source must keep its white for the next colour, so only the copy changes; without a
    // matching Drawable it is kept in its original colours.
    if (auto* carrier = dynamic_cast<juce::Drawable*> (findDescendantWithComponentId (*copy, carrierId.toRawUTF8())))
        carrier->replaceColour (juce::Colours::white, colour);

    variants.push_back ({ colour, std::move (copy) });
    // Growing the vector moves the owning pointers, not the drawables, so pointers returned
    // earlier stay valid.
    return variants.back().drawable.get();
}

void RecolourableSvgImage::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float opacity)
{
    if (auto* variant = getVariant (colour))
    {
        // Opacity stays out of the lookup, so a fade reuses one variant.
        variant->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
        return;
    }

    g.setColour (colour.withMultipliedAlpha (opacity));
    g.fillRoundedRectangle (area, 2.0f);
}

} // namespace zendrel
