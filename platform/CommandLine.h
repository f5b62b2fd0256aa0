#pragma once

#include <juce_core/juce_core.h>

namespace zendrel::platform
{
// Splits at spaces, tabs, carriage returns and line feeds; a double-quoted run stays in one
// token, quotes included.
juce::StringArray splitCommandLine (const juce::String& commandLine);

// The token without one pair of enclosing double quotes.
juce::String unquoteToken (const juce::String& token);

// A project document is named ".zendrel" or ".json", in any case.
bool hasProjectDocumentExtension (const juce::String& path);
} // namespace zendrel::platform
