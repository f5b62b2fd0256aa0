#include "model/ProjectDocumentJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pedagogical
{
namespace
{
bool isValidUtf8 (const unsigned char* s, size_t n)
{
    size_t i = 0;

    while (i < n)
    {
        // Documents are mostly ASCII: eight bytes at a time while no high bit is set.
        if (n - i >= 8)
        {
            uint64_t word;
            std::memcpy (&word, s + i, 8);

            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        const auto c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        uint32_t codePoint = 0;
        uint32_t minimum = 0;

        if ((c & 0xe0) == 0xc0)      { length = 2; codePoint = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { length = 3; codePoint = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { length = 4; codePoint = c & 0x07u; minimum = 0x10000; }
        else                         return false;

        if (n - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (s[i + k] & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

void appendUtf8 (std::string& out, uint32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

class Parser
{
public:
    Parser (const char* begin, const char* end) : p (begin), e (end) {}

    std::optional<juce::var> parseDocument()
    {
        juce::var result;

        if (! parseValue (result, 0))
            return std::nullopt;

        skipWhitespace();

        if (p != e)
            return std::nullopt;

        return result;
    }

private:
    const char* p;
    const char* e;

    // Keys repeat in every record; looking each up once keeps the global identifier pool out of the loop.
    struct KeyHash
    {
        using is_transparent = void;
        // Length and the first and last eight bytes tell the document's keys apart; cheaper than
        // hashing every byte of each of the hundreds of thousands of keys.
        size_t operator() (std::string_view text) const noexcept
        {
            uint64_t head = 0, tail = 0;
            const auto n = std::min<size_t> (text.size(), 8);
            std::memcpy (&head, text.data(), n);
            std::memcpy (&tail, text.data() + text.size() - n, n);
            return (size_t) ((head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full) ^ text.size());
        }
    };

    std::unordered_map<std::string, juce::Identifier, KeyHash, std::equal_to<>> keys;

    // In front of the map, a small table indexed by the key's length and end characters: nearly
    // every key of a document is found there with one comparison.
    struct RecentKey
    {
        std::string text;
        const juce::Identifier* identifier = nullptr;
    };

    std::array<RecentKey, 256> recentKeys;

    const juce::Identifier& identifierFor (std::string_view key)
    {
        const auto slot = key.empty() ? 0u
                                      : (key.size() * 7u + (unsigned char) key.front() * 3u + (unsigned char) key.back())
                                            & (recentKeys.size() - 1);
        auto& recent = recentKeys[slot];

        if (recent.identifier != nullptr && recent.text == key)
            return *recent.identifier;

        auto found = keys.find (key);

        if (found == keys.end())
            found = keys.emplace (std::string (key),
                                  juce::Identifier (juce::String::fromUTF8 (key.data(), (int) key.size()))).first;

        recent.text.assign (key);
        recent.identifier = &found->second;
        return found->second;
    }

    // A string without escapes, which is nearly every one, as the bytes between its quotes;
    // p is left on the opening quote when the string needs the full reading.
    bool plainString (std::string_view& out)
    {
        const auto* start = p + 1;

        for (const auto* q = start; q != e; ++q)
        {
            const auto c = (unsigned char) *q;

            if (c == '"')
            {
                out = std::string_view (start, (size_t) (q - start));
                p = q + 1;
                return true;
            }

            if (c == '\\' || c < 0x20)
                return false;
        }

        return false;
    }

    void skipWhitespace()
    {
        while (p != e && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool match (const char* literal)
    {
        const auto length = std::strlen (literal);

        if ((size_t) (e - p) < length || std::memcmp (p, literal, length) != 0)
            return false;

        p += length;
        return true;
    }

    bool parseValue (juce::var& out, int depth)
    {
        skipWhitespace();

        if (p == e)
            return false;

        switch (*p)
        {
            case '{':  return parseObject (out, depth + 1);
            case '[':  return parseArray (out, depth + 1);
            case '"':
            {
                std::string_view plain;

                if (plainString (plain))
                {
                    out = plain.empty() ? juce::String() : juce::String (juce::CharPointer_UTF8 (plain.data()),
                                                                         juce::CharPointer_UTF8 (plain.data() + plain.size()));
                    return true;
                }

                juce::String text;

                if (! parseString (text))
                    return false;

                out = text;
                return true;
            }
            case 't':  out = true;       return match ("true");
            case 'f':  out = false;      return match ("false");
            case 'n':  out = juce::var(); return match ("null");
            default:   return parseNumber (out);
        }
    }

    bool parseObject (juce::var& out, int depth)
    {
        if (depth > maximumDocumentNestingDepth)
            return false;

        ++p; // '{'
        auto* object = new juce::DynamicObject();
        out = juce::var (object);
        skipWhitespace();

        if (p != e && *p == '}')
        {
            ++p;
            return true;
        }

        for (;;)
        {
            skipWhitespace();

            if (p == e || *p != '"')
                return false;

            std::string_view plainKey;
            juce::String escapedKey;

            if (! plainString (plainKey))
            {
                if (! parseString (escapedKey))
                    return false;

                plainKey = std::string_view (escapedKey.toRawUTF8(), escapedKey.getNumBytesAsUTF8());
            }

            const auto& key = identifierFor (plainKey);

            skipWhitespace();

            if (p == e || *p != ':')
                return false;

            ++p;
            juce::var value;

            if (! parseValue (value, depth))
                return false;

            object->getProperties().set (key, std::move (value));
            skipWhitespace();

            if (p == e)
                return false;

            if (*p == ',')
            {
                ++p;
                continue;
            }

            if (*p == '}')
            {
                ++p;
                return true;
            }

            return false;
        }
    }

    bool parseArray (juce::var& out, int depth)
    {
        if (depth > maximumDocumentNestingDepth)
            return false;

        ++p; // '['
        // Elements go straight into the array the value holds: no copy of a finished list.
        out = juce::var (juce::Array<juce::var>());
        auto& elements = *out.getArray();
        skipWhitespace();

        if (p != e && *p == ']')
        {
            ++p;
            return true;
        }

        for (;;)
        {
            elements.add (juce::var());

            if (! parseValue (elements.getReference (elements.size() - 1), depth))
                return false;

            skipWhitespace();

            if (p == e)
                return false;

            if (*p == ',')
            {
                ++p;
                continue;
            }

            if (*p == ']')
            {
                ++p;
                elements.minimiseStorageOverheads();
                return true;
            }

            return false;
        }
    }

    bool readHex4 (uint32_t& value)
    {
        if (e - p < 4)
            return false;

        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p++);

            if (digit < 0)
                return false;

            value = (value << 4) | (uint32_t) digit;
        }

        return true;
    }

    bool parseString (juce::String& out)
    {
        ++p; // opening quote
        std::string bytes;

        for (;;)
        {
            if (p == e)
                return false;

            const auto c = (unsigned char) *p++;

            if (c == '"')
                break;

            if (c < 0x20)
                return false;

            if (c != '\\')
            {
                bytes += (char) c;
                continue;
            }

            if (p == e)
                return false;

            switch (*p++)
            {
                case '"':  bytes += '"';  break;
                case '\\': bytes += '\\'; break;
                case '/':  bytes += '/';  break;
                case 'b':  bytes += '\b'; break;
                case 'f':  bytes += '\f'; break;
                case 'n':  bytes += '\n'; break;
                case 'r':  bytes += '\r'; break;
                case 't':  bytes += '\t'; break;
                case 'u':
                {
                    uint32_t codePoint = 0;

                    if (! readHex4 (codePoint))
                        return false;

                    if (codePoint >= 0xd800 && codePoint <= 0xdbff)
                    {
                        uint32_t low = 0;

                        if (! match ("\\u") || ! readHex4 (low) || low < 0xdc00 || low > 0xdfff)
                            return false;

                        codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
                    }
                    else if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
                    {
                        return false;
                    }

                    // juce::String is zero-terminated and cannot hold U+0000.
                    if (codePoint == 0)
                        return false;

                    appendUtf8 (bytes, codePoint);
                    break;
                }
                default:
                    return false;
            }
        }

        out = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        return true;
    }

    static bool isDigit (char c) { return c >= '0' && c <= '9'; }

    bool parseNumber (juce::var& out)
    {
        const auto* start = p;
        bool isInteger = true;

        if (p != e && *p == '-')
            ++p;

        if (p == e || ! isDigit (*p))
            return false;

        if (*p == '0')
            ++p;
        else
            while (p != e && isDigit (*p))
                ++p;

        if (p != e && *p == '.')
        {
            isInteger = false;
            ++p;

            if (p == e || ! isDigit (*p))
                return false;

            while (p != e && isDigit (*p))
                ++p;
        }

        bool negativeExponent = false;

        if (p != e && (*p == 'e' || *p == 'E'))
        {
            isInteger = false;
            ++p;

            if (p != e && (*p == '+' || *p == '-'))
                negativeExponent = (*p++ == '-');

            if (p == e || ! isDigit (*p))
                return false;

            while (p != e && isDigit (*p))
                ++p;
        }

        if (isInteger)
        {
            int64_t value = 0;
            const auto [end, error] = std::from_chars (start, p, value);

            if (error == std::errc() && end == p)
            {
                if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                    out = (int) value;
                else
                    out = (juce::int64) value;

                return true;
            }
        }

        double value = 0.0;
        const auto [end, error] = std::from_chars (start, p, value);

        if (error == std::errc::result_out_of_range)
        {
            const bool negative = (*start == '-');

            if (negativeExponent)
                value = negative ? -0.0 : 0.0;
            else
                value = negative ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
        }
        else if (error != std::errc() || end != p)
        {
            return false;
        }

        out = value;
        return true;
    }
};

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

bool isStrictUtf8 (const char* utf8, size_t numBytes)
{
    return isValidUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes);
}

std::optional<juce::var> parseDocumentJson (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        return std::nullopt;

    if (numBytes >= 3 && (unsigned char) utf8[0] == 0xef && (unsigned char) utf8[1] == 0xbb
        && (unsigned char) utf8[2] == 0xbf)
    {
        utf8 += 3;
        numBytes -= 3;
    }

    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (utf8), numBytes))
        return std::nullopt;

    return Parser (utf8, utf8 + numBytes).parseDocument();
}

namespace
{
// Digits after the point (in the mantissa, for the scientific form).
int decimalPlaces (std::string_view text)
{
    const auto point = text.find ('.');

    if (point == std::string_view::npos)
        return 0;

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

    while (text[mantissaEnd - 1] == '0' && text[mantissaEnd - 2] != '.')
        --mantissaEnd;

    out.append (text.substr (0, mantissaEnd));

    if (exponent != std::string_view::npos)
        out.append (text.substr (exponent));
}
} // namespace

void appendDocumentDouble (std::string& out, double value)
{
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
    const bool scientific = absolute != 0.0 && (absolute >= 1.0e6 || absolute <= 1.0e-5);
    const auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;

    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format);
    std::string_view text (buffer, (size_t) (result.ptr - buffer));
    const auto start = out.size();

    if (decimalPlaces (text) > maximumDecimals)
    {
        result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, maximumDecimals);
        appendWithoutTrailingZeros (out, std::string_view (buffer, (size_t) (result.ptr - buffer)));
    }
    else
    {
        out.append (text);
    }

    if (! scientific && out.find ('.', start) == std::string::npos)
        out += ".0";
}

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
                    const auto v = codePoint - 0x10000;
                    writeEscapedUnit (out, 0xd800 + (v >> 10));
                    writeEscapedUnit (out, 0xdc00 + (v & 0x3ff));
                }
                else
                {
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
