#pragma once

#include <juce_core/juce_core.h>

namespace pedagogical
{

/** The longest name that renaming, markers and MIDI clips keep. */
constexpr int maximumNameLength = 48;

/** The name with surrounding white space removed. */
juce::String trimmedName (const juce::String& name);

/** The trimmed name cut to its first maximumNameLength characters. */
juce::String trimmedLimitedName (const juce::String& name);

/** True when nothing but white space is left: such a name cannot be read back. */
bool isBlankName (const juce::String& name);

} // namespace pedagogical
