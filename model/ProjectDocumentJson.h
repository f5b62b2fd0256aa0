#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>

namespace pedagogical
{
// The project document's own JSON text layer. JUCE 7's parser recurses without a depth limit and
// overflows int64 on long integer literals, and its writer ignores the decimal-place limit and emits
// escapes that are not JSON ("\a"); documents come from users' disks, so both directions are ours.

// Deepest nesting accepted; a project document needs fewer than ten levels.
constexpr int maximumDocumentNestingDepth = 256;

// Parses strict JSON (RFC 8259) from UTF-8 bytes into a juce::var tree, as DocumentTree::parse reads
// it (the reader works on that compact tree). Integers that fit int32 become int vars, those that fit
// int64 int64 vars, longer ones and every literal with a fraction or an exponent doubles. Duplicate
// keys keep the last value. Nothing for invalid UTF-8, invalid JSON, a NUL character in a string or
// nesting deeper than the limit.
std::optional<juce::var> parseDocumentJson (const char* utf8, size_t numBytes);

// Strict UTF-8: no over-long forms, surrogates or code points past U+10FFFF (juce::CharPointer_UTF8's
// own test lets those through, and such text cannot be saved as it is).
bool isStrictUtf8 (const char* utf8, size_t numBytes);

// The length of the strict UTF-8 character that starts at s, at most `available` bytes long; 0 when
// the bytes there are not one.
size_t strictUtf8SequenceLength (const unsigned char* s, size_t available);

// One line of JSON: objects as {"key": value, ...}, arrays as [a, b], non-ASCII characters escaped,
// doubles always with a fraction or an exponent and at most 15 decimal places, non-finite doubles null.
juce::String formatDocumentJson (const juce::var& value);

// The text of one double as the document writes it.
juce::String formatDocumentDouble (double value);

// The same texts appended to out: a double, and a string with its quotes and escapes. A string
// that is not valid UTF-8 still gives text the parser reads: a NUL, a lone surrogate or a code
// point past U+10FFFF is written as U+FFFD.
void appendDocumentDouble (std::string& out, double value);
void appendDocumentString (std::string& out, const juce::String& text);
} // namespace pedagogical
