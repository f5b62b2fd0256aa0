/*
 * Converts between JSON text and juce::var trees, and supplies the number and string formatting
 * and the UTF-8 test that go with it. Reading is left to DocumentTree, whose tree is copied out as
 * a var. Writing walks the var recursively and appends to one std::string, so nested values share
 * a buffer. Both formatters append without clearing what is already there. Strings leave as pure
 * ASCII, with other characters escaped.
 */
#include "model/ProjectDocumentJson.h"
#include "model/ProjectDocumentTree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace pedagogical
{
namespace
{
// Steps over whole characters and stops at the first sequence that strictUtf8SequenceLength
// refuses. Empty input counts as valid.
bool isValidUtf8 (const unsigned char* s, size_t n)
{
    size_t i = 0;

    while (i < n)
    {
        // Documents are mostly ASCII: eight bytes at a time while no high bit is set.
        if (n - i >= 8)
        {
            uint64_t word;
            // Copying the bytes avoids a misaligned read. The byte order of the machine makes no
            // difference, since the mask tests the top bit of all eight bytes alike.
            std::memcpy (&word, s + i, 8);

            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        // A block holding a non-ASCII byte is walked one character at a time, and the fast test is
        // tried again after each step.
        if (s[i] < 0x80)
        {
            ++i;
            continue;
        }

        const auto length = strictUtf8SequenceLength (s + i, n - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

// Takes one UTF-16 unit: bits above the low sixteen would be lost, so larger code points must be
// split first. For example 0xe9 gives the digits 00e9. The array has no terminator, hence the
// explicit length.
void writeEscapedUnit (std::string& out, uint32_t unit)
{
    static constexpr char hex[] = "0123456789abcdef";
    const char text[6] { '\\', 'u', hex[(unit >> 12) & 15], hex[(unit >> 8) & 15], hex[(unit >> 4) & 15], hex[unit & 15] };
    out.append (text, 6);
}

void writeString (std::string& out, const juce::String& text)
{
    appendDocumentString (out, text);
}


// Tests the type in turn and keeps integers apart from doubles: an int 1 is written as 1 and a
// double 1 as 1.0, so the kind of number survives a reload. Void and other values without a JSON
// form become null. Properties come out in the order the object stores them.
void writeValue (std::string& out, const juce::var& v)
{
    if (v.isString())
    {
        writeString (out, v.toString());
    }
    else if (v.isBool())
    {
        out += static_cast<bool> (v) ? "true" : "false";
    }
    else if (v.isInt() || v.isInt64())
    {
        out += std::to_string (static_cast<juce::int64> (v));
    }
    else if (v.isDouble())
    {
        appendDocumentDouble (out, static_cast<double> (v));
    }
    else if (auto* array = v.getArray())
    {
        out += '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out += ", ";

            writeValue (out, array->getReference (i));
        }

        out += ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        out += '{';
        const auto& properties = object->getProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out += ", ";

            writeString (out, properties.getName (i).toString());
            out += ": ";
            writeValue (out, properties.getValueAt (i));
        }

        out += '}';
    }
    else
    {
        out += "null";
    }
}
} // namespace

// Reads s[0] without a test, so available must be at least 1. The bytes E2 82 AC give 0x2, then
// 0x82, then 0x20AC, which is above the minimum of 0x800, so the length is 3.
size_t strictUtf8SequenceLength (const unsigned char* s, size_t available)
{
    const auto c = s[0];
    size_t length = 0;
    uint32_t codePoint = 0;
    uint32_t minimum = 0;

    // The lead byte sets the length and holds the first bits. minimum is the smallest code point
    // that needs that length. A continuation byte in first place matches none of the patterns.
    if (c < 0x80)                return 1;
    else if ((c & 0xe0) == 0xc0) { length = 2; codePoint = c & 0x1fu; minimum = 0x80; }
    else if ((c & 0xf0) == 0xe0) { length = 3; codePoint = c & 0x0fu; minimum = 0x800; }
    else if ((c & 0xf8) == 0xf0) { length = 4; codePoint = c & 0x07u; minimum = 0x10000; }
    else                         return 0;

    if (available < length)
        return 0;

    for (size_t k = 1; k < length; ++k)
    {
        if ((s[k] & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (s[k] & 0x3fu);
    }

    // A value under the minimum is an over-long form: C0 AF decodes to 0x2F, which fits in one
    // byte, and is refused.
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return length;
}

bool isStrictUtf8 (const char* utf8, size_t numBytes)
{
    return isValidUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes);
}

std::optional<juce::var> parseDocumentJson (const char* utf8, size_t numBytes)
{
    if (const auto tree = DocumentTree::parse (utf8, numBytes))
        return tree->root().toVar();

    return std::nullopt;
}

namespace
{
// Digits after the point (in the mantissa, for the scientific form).
int decimalPlaces (std::string_view text)
{
    const auto point = text.find ('.');

    if (point == std::string_view::npos)
        return 0;

    // In "1.25e-07" the point is at 1 and the exponent at 4, which gives 4 - 1 - 1 = 2 places.
    const auto exponent = text.find_first_of ("eE", point);
    return (int) ((exponent == std::string_view::npos ? text.size() : exponent) - point - 1);
}

// Trailing zeros of the mantissa go, keeping one digit after the point.
void appendWithoutTrailingZeros (std::string& out, std::string_view text)
{
    const auto point = text.find ('.');

    if (point == std::string_view::npos)
    {
        out.append (text);
        return;
    }

    const auto exponent = text.find_first_of ("eE", point);
    auto mantissaEnd = exponent == std::string_view::npos ? text.size() : exponent;

    // "1.500e-07" is cut to "1.5" and the exponent is put back after it, while "1.000" stops at
    // "1.0" because the character before the last zero is the point.
    while (text[mantissaEnd - 1] == '0' && text[mantissaEnd - 2] != '.')
        --mantissaEnd;

    out.append (text.substr (0, mantissaEnd));

    if (exponent != std::string_view::npos)
        out.append (text.substr (exponent));
}
} // namespace

void appendDocumentDouble (std::string& out, double value)
{
    // JSON has no form for infinity or NaN.
    if (! std::isfinite (value))
    {
        out += "null";
        return;
    }

    constexpr int maximumDecimals = 15;
    char buffer[64];

    // Very large and very small magnitudes in scientific form, so that a tiny positive value never
    // rounds to zero; the others in plain decimals. Either way the shortest text that reads back as
    // the same double, unless that needs more than 15 decimals.
    const auto absolute = std::abs (value);
    // The limit at a million also keeps the text short: 1e300 in plain decimals would need 301
    // digits and not fit the buffer. Zero is kept apart because it would otherwise count as tiny.
    const bool scientific = absolute != 0.0 && (absolute >= 1.0e6 || absolute <= 1.0e-5);
    const auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;

    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format);
    std::string_view text (buffer, (size_t) (result.ptr - buffer));
    const auto start = out.size();

    // The sum 0.1 + 0.2 has the shortest text 0.30000000000000004, with 17 decimals. It is
    // formatted again with 15, and the zeros this leaves are trimmed to give 0.3. The second call
    // overwrites the buffer that text points into.
    if (decimalPlaces (text) > maximumDecimals)
    {
        result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, maximumDecimals);
        appendWithoutTrailingZeros (out, std::string_view (buffer, (size_t) (result.ptr - buffer)));
    }
    else
    {
        out.append (text);
    }

    // A whole value such as 12 becomes 12.0, or it would be read back as an integer. The search
    // begins at start because out may hold earlier numbers with points of their own.
    if (! scientific && out.find ('.', start) == std::string::npos)
        out += ".0";
}

// Copies runs of plain characters at once and decodes the others one by one. The text ends at its
// first NUL byte.
void appendDocumentString (std::string& out, const juce::String& text)
{
    out += '"';
    const auto* bytes = text.toRawUTF8();

    for (;;)
    {
        const auto c = (unsigned char) *bytes;

        if (c == 0)
            break;

        // Printable ASCII other than the quote and the backslash is copied as it is.
        if (c >= 32 && c < 127 && c != '"' && c != '\\')
        {
            const auto* run = bytes;

            while (*run != 0 && (unsigned char) *run >= 32 && (unsigned char) *run < 127 && *run != '"' && *run != '\\')
                ++run;

            out.append (bytes, (size_t) (run - bytes));
            bytes = run;
            continue;
        }

        juce::CharPointer_UTF8 pointer (bytes);
        auto codePoint = (uint32_t) pointer.getAndAdvance();
        bytes = pointer.getAddress();

        // Only bytes that are not UTF-8 decode to these; the parser refuses their escapes.
        constexpr uint32_t replacement = 0xfffd;
        const auto isHighSurrogate = [] (uint32_t c) { return c >= 0xd800 && c <= 0xdbff; };
        const auto isLowSurrogate = [] (uint32_t c) { return c >= 0xdc00 && c <= 0xdfff; };

        if (codePoint == 0 || codePoint > 0x10ffff || isLowSurrogate (codePoint))
        {
            codePoint = replacement;
        }
        else if (isHighSurrogate (codePoint))
        {
            // Surrogates encoded one by one: a pair is kept as the character it stands for.
            auto next = pointer;
            // The lookahead uses a copy of the pointer, so after a lone high surrogate the next
            // character is still handled on its own turn. The test for 0 keeps it from stepping
            // past the end of the text.
            const auto low = (uint32_t) (*bytes != 0 ? next.getAndAdvance() : 0);

            if (isLowSurrogate (low))
            {
                writeEscapedUnit (out, codePoint);
                writeEscapedUnit (out, low);
                bytes = next.getAddress();
                continue;
            }

            codePoint = replacement;
        }

        switch (codePoint)
        {
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b";  break;
            case '\f': out += "\\f";  break;
            case '\t': out += "\\t";  break;
            case '\r': out += "\\r";  break;
            case '\n': out += "\\n";  break;
            default:
                if (codePoint >= 32 && codePoint < 127)   // an over-long encoding of a plain character
                {
                    out += (char) codePoint;
                }
                else if (codePoint >= 0x10000 && codePoint <= 0x10ffff)
                {
                    // JSON escapes hold 16 bits, so a larger character takes a surrogate pair. For
                    // U+1F600, v is 0xF600; its upper part 0x3D gives d83d and its lower ten bits
                    // 0x200 give de00.
                    const auto v = codePoint - 0x10000;
                    writeEscapedUnit (out, 0xd800 + (v >> 10));
                    writeEscapedUnit (out, 0xdc00 + (v & 0x3ff));
                }
                else
                {
                    // Takes the remaining control characters, DEL, and characters from U+0080 to
                    // U+FFFF.
                    writeEscapedUnit (out, codePoint);
                }
                break;
        }
    }

    out += '"';
}

juce::String formatDocumentDouble (double value)
{
    std::string text;
    appendDocumentDouble (text, value);
    return text;
}

juce::String formatDocumentJson (const juce::var& value)
{
    std::string out;
    out.reserve (1 << 16);
    writeValue (out, value);
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace pedagogical
