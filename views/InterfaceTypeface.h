#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// Every text of the interface is drawn in one typeface (Debian's fonts-dejavu-core), so accents,
// « » and dashes look and measure the same on every machine whatever else is installed.
inline constexpr const char* interfaceTypefaceName = "DejaVu Sans";

// Makes it the default sans-serif typeface of the look-and-feel (the default one draws every
// component's texts). False, changing nothing, when the typeface is not installed: the
// framework's own choice then stays rather than a face that draws nothing.
bool useInterfaceTypeface (juce::LookAndFeel& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel());
} // namespace zendrel
