#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zendrel::test
{

// A French text that the code hands to a translation function as a literal.
struct TranslatedLiteral
{
    int line = 0;
    juce::String text;
    bool readAsUtf8 = true; // false: a plain literal that juce::String would read byte by byte
};

namespace scan
{
inline bool isIdentifierChar (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
}

inline int skipSpace (const juce::String& s, int i)
{
    while (i < s.length() && juce::CharacterFunctions::isWhitespace (s[i]))
        ++i;
    return i;
}

// Reads one ordinary string literal (with an optional u8 prefix) starting at i; returns the
// position after it, or -1 when there is none.
inline int readLiteral (const juce::String& s, int i, juce::String& out)
{
    if (s.substring (i, i + 3) == "u8\"")
        i += 2;

    if (i >= s.length() || s[i] != '"')
        return -1;

    juce::String text;

    for (++i; i < s.length(); ++i)
    {
        const auto c = s[i];

        if (c == '"')
        {
            out << text;
            return i + 1;
        }

        if (c == '\n')
            return -1;

        if (c == '\\' && i + 1 < s.length())
        {
            const auto e = s[++i];
            text << (e == 'n' ? juce::String ("\n") : e == 't' ? juce::String ("\t")
                    : e == 'r' ? juce::String ("\r") : juce::String::charToString (e));
            continue;
        }

        text << juce::String::charToString (c);
    }

    return -1;
}

// Reads adjacent literals ("a" "b") as one text.
inline int readLiterals (const juce::String& s, int i, juce::String& out)
{
    i = readLiteral (s, i, out);

    for (int next = i; next >= 0;)
    {
        next = readLiteral (s, skipSpace (s, i), out);
        if (next >= 0)
            i = next;
    }

    return i;
}

inline int skipWrapper (const juce::String& s, int i, bool& wrapped, bool& utf8)
{
    static const juce::StringArray wrappers { "juce::String::fromUTF8", "String::fromUTF8",
                                              "juce::CharPointer_UTF8", "CharPointer_UTF8",
                                              "juce::String", "String" };
    wrapped = false;
    utf8 = false;

    for (const auto& w : wrappers)
    {
        if (s.substring (i, i + w.length()) == w && ! isIdentifierChar (s[i + w.length()]))
        {
            const int open = skipSpace (s, i + w.length());
            if (s[open] == '(')
            {
                wrapped = true;
                utf8 = w.contains ("UTF8");
                return skipSpace (s, open + 1);
            }
        }
    }

    return i;
}
} // namespace scan

namespace scan
{
// Reads one argument that is a whole literal, possibly wrapped in a UTF-8 conversion, from i;
// returns the position after it, or -1 when the argument is anything else.
inline int readLiteralArgument (const juce::String& s, int i, juce::String& text, bool& readAsUtf8)
{
    bool wrapped = false;
    i = skipWrapper (s, skipSpace (s, i), wrapped, readAsUtf8);
    readAsUtf8 = readAsUtf8 || s.substring (i, i + 3) == "u8\"";
    i = readLiterals (s, i, text);
    if (i < 0)
        return -1;
    i = skipSpace (s, i);
    if (wrapped)
    {
        if (s[i] != ')')
            return -1;
        i = skipSpace (s, i + 1);
    }
    return (s[i] == ',' || s[i] == ')') ? i : -1;
}

// The position of the comma or closing parenthesis that ends the argument starting at i, skipping
// nested parentheses and string literals; -1 when the source ends first.
inline int endOfArgument (const juce::String& s, int i)
{
    int depth = 0;
    for (; i < s.length(); ++i)
    {
        const auto c = s[i];
        if (c == '"')
        {
            juce::String ignored;
            const int after = readLiteral (s, i, ignored);
            if (after < 0)
                return -1;
            i = after - 1;
        }
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            return i;
        else if (c == ',' && depth == 0)
            return i;
    }
    return -1;
}
} // namespace scan

inline const juce::String& asciiCharacters()
{
    static const juce::String ascii = [] {
        juce::String s;
        for (juce::juce_wchar c = 1; c < 128; ++c)
            s += juce::String::charToString (c);
        return s;
    }();
    return ascii;
}

// Every argument that is a whole string literal (possibly wrapped in a UTF-8 conversion) of a
// call of translateInterfaceText, translateComposite or showTranslatedAlert (title and message).
// Arguments built with + are not listed.
inline std::vector<TranslatedLiteral> findTranslatedLiterals (const juce::String& source)
{
    std::vector<TranslatedLiteral> found;

    for (const auto* name : { "translateInterfaceText", "translateComposite", "showTranslatedAlert" })
    {
        const juce::String function (name);

        for (int at = source.indexOf (function); at >= 0; at = source.indexOf (at + 1, function))
        {
            if (at > 0 && scan::isIdentifierChar (source[at - 1]))
                continue;

            int i = scan::skipSpace (source, at + function.length());
            if (source[i] != '(')
                continue;

            const int line = source.substring (0, at).retainCharacters ("\n").length() + 1;
            for (int argument = i + 1; argument > 0;)
            {
                juce::String text;
                bool readAsUtf8 = false;
                if (scan::readLiteralArgument (source, argument, text, readAsUtf8) >= 0)
                    found.push_back ({ line, text, readAsUtf8 || text.containsOnly (asciiCharacters()) });

                const int end = scan::endOfArgument (source, argument);
                if (end < 0 || source[end] == ')')
                    break;
                argument = end + 1;
            }
        }
    }

    return found;
}

} // namespace zendrel::test
