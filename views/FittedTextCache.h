#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zendrel
{

// Graphics::drawFittedText with the layouts kept: the same glyphs at the same places, but a view
// that shows a few hundred labels (a wide mixer, a tall arrangement) does not lay them all out
// again at every paint, as the framework's own cache of 128 layouts makes it do.
// Message thread only, like every painter.
void drawFittedTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumNumberOfLines,
                           float minimumHorizontalScale = 0.0f);

// Graphics::drawText (one line, cut, with or without an ellipsis) with the layouts kept.
void drawTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, bool useEllipsesIfTooBig);

} // namespace zendrel
