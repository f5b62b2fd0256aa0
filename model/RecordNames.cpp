/*
 * Trims names before cutting or testing them, so leading blanks do not use up the 48 kept
 * characters.
 */
#include "model/RecordNames.h"

namespace pedagogical
{

juce::String trimmedName (const juce::String& name)
{
    return name.trim();
}

juce::String trimmedLimitedName (const juce::String& name)
{
    return name.trim().substring (0, maximumNameLength);
}

bool isBlankName (const juce::String& name)
{
    return name.trim().isEmpty();
}

} // namespace pedagogical
