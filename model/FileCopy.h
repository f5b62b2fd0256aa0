#pragma once

#include <juce_core/juce_core.h>

namespace pedagogical
{
// Copies source to target byte for byte and answers true only when every byte reached the disk.
// juce::File::copyFileTo on Linux ignores write errors, so a full disk would pass a truncated copy
// off as complete. On failure whatever was written under target is deleted.
bool copyFileCompletely (const juce::File& source, const juce::File& target);

// Writes the bytes to file, replacing what it held; true only when all of them reached the disk
// (juce::File::replaceWithText ignores write errors the same way).
bool writeFileCompletely (const juce::File& file, const void* data, size_t numBytes);
} // namespace pedagogical
