#pragma once

#include <juce_core/juce_core.h>

namespace pedagogical
{

/** A French interface text written as a u8 literal in the code. */
inline juce::String frenchText (const char8_t* utf8)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (utf8));
}

} // namespace pedagogical
