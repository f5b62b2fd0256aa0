#pragma once

// The headless render of the demonstration views ("--render-mixer-racks"): the views are painted
// into images in memory, a few pixels and layout values are checked so that a broken view fails
// the run, and each image is written as a PNG. MainComponent::renderMixerRackPreviewsForTesting
// prepares the states; the preview writers declared beside MainComponent paint and check them.

#include "views/LevelMeters.h"
#include "views/MixerView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace pedagogical
{
class ProjectModel;
}

namespace zendrel
{
inline constexpr const char* renderScaleVariable = "ZENDREL_RENDER_SCALE";

// The scale a text asks for: a text that is not wholly a finite number reads as 0, and a scale
// above 4 counts as 4. Only a scale above 1 gives a scaled copy.
double renderScaleFromText (const juce::String& text);

// The copy of a preview at the scale of ZENDREL_RENDER_SCALE: the whole component painted into
// "<pngFile without extension>@2x.png" (whatever the scale). Nothing happens at a scale of 1 or
// less; a copy that cannot be written is given up silently, the plain image being the evidence.
void writeScaledSnapshot (juce::Component& component, const juce::File& pngFile);

//==============================================================================
// What the preview writers check.

// Recording clips and banners.
bool isRedDominantPixel (juce::Colour c) noexcept;
// Selection outlines and the badges of selected clips.
bool isAccentPixel (juce::Colour c) noexcept;
// Text and waveforms drawn light on a dark ground.
bool isLightPixel (juce::Colour c) noexcept;

// The number of light pixels in the area (clipped to the image).
int countLightPixels (const juce::Image& image, juce::Rectangle<int> area);
int countRedDominantPixels (const juce::Image& image, juce::Rectangle<int> area);

// Synthetic levels that make every meter of the mixer show something: strips in the order audio
// tracks, instrument tracks, groups, auxiliaries; one input level; the master.
struct PreviewMeterLevels
{
    std::vector<LevelPair> strips;
    std::vector<LevelPair> inputs;
    LevelPair master;
};
PreviewMeterLevels makePreviewMeterLevels (const pedagogical::ProjectModel& model);

// Whether the strip scroll bar agrees with the navigation: always true while every track strip
// is shown, otherwise the bar has an area inside the track strip area and the first strip lies
// between 0 and the largest first strip.
bool previewNavigationAgrees (const MixerView::NavigationState& navigation);

// The component painted at scale 1 into a cleared image without alpha, of its size.
juce::Image paintPreviewImage (juce::Component& component);

// Writes the scaled copy of the component, then the image as folder/name.png (any older file of
// that name deleted first); true when the PNG was written.
bool writePreviewImage (juce::Component& component, const juce::Image& image, const juce::File& folder,
                        const juce::String& name);

// A preview whose checks failed leaves no image of that name behind, not even one from an
// earlier run that would pass for this one.
void discardPreviewImage (const juce::File& folder, const juce::String& name);

} // namespace zendrel
