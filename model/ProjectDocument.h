#pragma once

#include "model/ProjectModel.h"

#include <juce_core/juce_core.h>

namespace pedagogical
{
// Sets the thirteen later keys of the insert block (low frequency through compressor output gain).
void writeExtendedInsertParameters (juce::DynamicObject& object, const StandardInsertParameters& parameters);

// Stores each of those thirteen keys present in the object; absent keys leave the field alone.
// Types are the caller's to test first.
void readExtendedInsertParameters (const juce::DynamicObject& object, StandardInsertParameters& parameters);

// Reads a parsed document into a fresh model, which replaces `model` only when every check passed.
// Relative media paths are resolved against documentFolder. On failure `error` receives one message.
bool readProjectDocument (const juce::var& root, const juce::File& documentFolder,
                          ProjectModel& model, juce::String& error);

// The same from the document's bytes (UTF-8); unreadable text gets the incompatible-document message.
bool readProjectDocumentText (const char* utf8, size_t numBytes, const juce::File& documentFolder,
                              ProjectModel& model, juce::String& error);

// A media path of a document as a file: a leading slash or backslash, or a drive letter and colon,
// is absolute (a drive path is kept as written and will simply be missing); anything else is relative
// to documentFolder, with either slash separating folders and "." and ".." resolved.
juce::File resolveDocumentMediaPath (const juce::String& text, const juce::File& documentFolder);

// The path stored in a saved document: relative (with "/") when the file lies below projectFolder,
// otherwise the absolute path unchanged.
juce::String documentMediaPathForSave (const juce::String& absolutePath, const juce::File& projectFolder);
} // namespace pedagogical
