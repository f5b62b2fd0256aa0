#include "model/ProjectDocumentJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace pedagogical
{
namespace
{
bool isValidUtf8 (const unsigned char* s, size_t n)
{
    size_t i = 0;

    while (i < n)
    {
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
            juce::String key;

            if (p == e || *p != '"' || ! parseString (key))
                return false;

            skipWhitespace();

            if (p == e || *p != ':')
                return false;

            ++p;
            juce::var value;

            if (! parseValue (value, depth))
                return false;

            object->setProperty (juce::Identifier (key), value);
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
        juce::Array<juce::var> elements;
        skipWhitespace();

        if (p != e && *p == ']')
        {
            ++p;
            out = juce::var (elements);
            return true;
        }

        for (;;)
        {
            juce::var value;

            if (! parseValue (value, depth))
                return false;

            elements.add (std::move (value));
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
                out = juce::var (elements);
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

void writeEscapedUnit (juce::MemoryOutputStream& out, uint32_t unit)
{
    out << "\\u" << juce::String::toHexString ((int) unit).paddedLeft ('0', 4);
}

void writeString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = (uint32_t) t.getAndAdvance();

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b";  break;
            case '\f': out << "\\f";  break;
            case '\t': out << "\\t";  break;
            case '\r': out << "\\r";  break;
            case '\n': out << "\\n";  break;
            default:
                if (c >= 32 && c < 127)
                {
                    out << (char) c;
                }
                else if (c >= 0x10000 && c <= 0x10ffff)
                {
                    const auto v = c - 0x10000;
                    writeEscapedUnit (out, 0xd800 + (v >> 10));
                    writeEscapedUnit (out, 0xdc00 + (v & 0x3ff));
                }
                else
                {
                    writeEscapedUnit (out, c & 0xffff);
                }
                break;
        }
    }

    out << '"';
}

void writeValue (juce::MemoryOutputStream& out, const juce::var& v)
{
    if (v.isString())
    {
        writeString (out, v.toString());
    }
    else if (v.isBool())
    {
        out << (static_cast<bool> (v) ? "true" : "false");
    }
    else if (v.isInt() || v.isInt64())
    {
        out << juce::String (static_cast<juce::int64> (v));
    }
    else if (v.isDouble())
    {
        out << formatDocumentDouble (static_cast<double> (v));
    }
    else if (auto* array = v.getArray())
    {
        out << '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ", ";

            writeValue (out, array->getReference (i));
        }

        out << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        out << '{';
        const auto& properties = object->getProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out << ", ";

            writeString (out, properties.getName (i).toString());
            out << ": ";
            writeValue (out, properties.getValueAt (i));
        }

        out << '}';
    }
    else
    {
        out << "null";
    }
}
} // namespace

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
int decimalPlaces (const std::string& text)
{
    const auto point = text.find ('.');

    if (point == std::string::npos)
        return 0;

    const auto exponent = text.find_first_of ("eE", point);
    return (int) ((exponent == std::string::npos ? text.size() : exponent) - point - 1);
}

std::string stripTrailingZeros (std::string text)
{
    const auto point = text.find ('.');

    if (point == std::string::npos)
        return text;

    const auto exponent = text.find_first_of ("eE", point);
    auto mantissa = text.substr (0, exponent == std::string::npos ? text.size() : exponent);
    const auto tail = exponent == std::string::npos ? std::string() : text.substr (exponent);

    while (mantissa.back() == '0' && mantissa[mantissa.size() - 2] != '.')
        mantissa.pop_back();

    return mantissa + tail;
}
} // namespace

juce::String formatDocumentDouble (double value)
{
    if (! std::isfinite (value))
        return "null";

    constexpr int maximumDecimals = 15;
    char buffer[64];

    // Very large and very small magnitudes in scientific form, so that a tiny positive value never
    // rounds to zero; the others in plain decimals. Either way the shortest text that reads back as
    // the same double, unless that needs more than 15 decimals.
    const auto absolute = std::abs (value);
    const bool scientific = absolute != 0.0 && (absolute >= 1.0e6 || absolute <= 1.0e-5);
    const auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;

    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format);
    std::string text (buffer, result.ptr);

    if (decimalPlaces (text) > maximumDecimals)
    {
        result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, maximumDecimals);
        text = stripTrailingZeros (std::string (buffer, result.ptr));
    }

    if (! scientific && text.find ('.') == std::string::npos)
        text += ".0";

    return text;
}

juce::String formatDocumentJson (const juce::var& value)
{
    juce::MemoryOutputStream out (1 << 16);
    writeValue (out, value);
    return out.toUTF8();
}
} // namespace pedagogical
