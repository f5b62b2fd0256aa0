#pragma once

#include "model/ProjectModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace pedagogical
{
// The identifier of a document key given as a string literal. juce::Identifier looks every name
// up in a locked global pool; a large project names its keys hundreds of thousands of times.
inline const juce::Identifier& documentKey (const char* literal)
{
    // A literal keeps its address, so a small table indexed by it answers with one comparison.
    struct Entry
    {
        const char* literal = nullptr;
        const juce::Identifier* identifier = nullptr;
    };

    thread_local std::unordered_map<const char*, juce::Identifier> identifiers;
    thread_local std::array<Entry, 1024> recent {};

    auto& entry = recent[(reinterpret_cast<std::uintptr_t> (literal) >> 2) & (recent.size() - 1)];

    if (entry.literal == literal)
        return *entry.identifier;

    auto found = identifiers.find (literal);

    if (found == identifiers.end())
        found = identifiers.emplace (literal, juce::Identifier (literal)).first;

    entry = { literal, &found->second };
    return found->second;
}

// Sets the thirteen later keys of the insert block (low frequency through compressor output gain).
void writeExtendedInsertParameters (juce::DynamicObject& object, const StandardInsertParameters& parameters);

class DocumentObject;

// Stores each of those thirteen keys present in the object of a parsed document; absent keys
// leave the field alone. Types are the caller's to test first.
void readExtendedInsertParameters (DocumentObject object, StandardInsertParameters& parameters);

// The largest document saved or opened, in bytes. A million notes make some 125 MB, so no project
// comes near it, while a load needs about three times its document in memory (loadLargeDocument
// in bench/ProjectDocumentBench): the limit keeps that within what a computer has. A save refuses
// to write a larger document and an open refuses to read one, each with a message giving the size.
constexpr std::uint64_t defaultMaximumDocumentBytes = 1'000'000'000;
std::uint64_t maximumDocumentBytes();

// Sets the limit for the whole process (tests lower it rather than write gigabytes); returns the
// previous one.
std::uint64_t setMaximumDocumentBytes (std::uint64_t bytes);

// What the parsed tree of a document may take, in bytes. A real document's tree is about its own
// size (a note, written in some 90 bytes or 75 without spaces, makes six 16-byte nodes), but one
// of tiny values takes up to eight times ("0," is a node). A document is refused once its tree
// would pass twice its size, so that an open (the document, its tree and the model it
// fills) stays within about four times the file. A small document gets the room of one a
// hundredth of the limit.
std::uint64_t documentTreeMemoryBudget (std::uint64_t documentBytes);

// The refusals of a document too large, naming its size and the limit in megabytes.
juce::String documentTooLargeToOpenMessage (std::uint64_t documentBytes);
// The refusal of a document under the limit whose tree would pass its budget, naming its size.
juce::String documentTooDenseToOpenMessage (std::uint64_t documentBytes);
juce::String documentTooLargeToSaveMessage (std::uint64_t documentBytes);

// The document's text exactly as formatDocumentJson (model.toJson()) gives it, written straight from
// the model. With projectFolder, media paths below it are written relative to it, as a save stores them.
std::string writeProjectDocumentText (const ProjectModel& model, const juce::File* projectFolder = nullptr);

// Reads a document's bytes (UTF-8) into a fresh model, which replaces `model` only when every check
// passed. Relative media paths are resolved against documentFolder. On failure `error` receives one
// message: unreadable text gets the incompatible-document one.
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
