#pragma once

#include <juce_core/juce_core.h>

namespace zendrel
{

// A text as wrapped text shows it, where the interface lays it out on several lines (tooltips,
// boxes, hints, captions): the same characters except that some spaces become no-break spaces
// (U+00A0, as wide as a space), which the framework's line breaking never breaks at.
// - French typography keeps ":", ";", "!", "?" and "»" on the line of the word before them and
//   "«" on the line of the word after it: a line never starts with ": déplacer".
// - The last word of each paragraph stays with the word before it, so that no line is left
//   holding it alone; not when the two together are longer than a short line (a path).
// The stored and translated texts keep their ordinary spaces: call this where the text is laid
// out, never where it is kept or compared.
juce::String withWrappedTextSpaces (const juce::String& text);

} // namespace zendrel
