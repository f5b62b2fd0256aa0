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

inline int skipWrapper (const juce::String& s, int i, bool& wrapped)
{
    static const juce::StringArray wrappers { "juce::String::fromUTF8", "String::fromUTF8",
                                              "juce::CharPointer_UTF8", "CharPointer_UTF8",
                                              "juce::String", "String" };
    wrapped = false;

    for (const auto& w : wrappers)
    {
        if (s.substring (i, i + w.length()) == w && ! isIdentifierChar (s[i + w.length()]))
        {
            const int open = skipSpace (s, i + w.length());
            if (s[open] == '(')
            {
                wrapped = true;
                return skipSpace (s, open + 1);
            }
        }
    }

    return i;
}
} // namespace scan

// Every call of translateInterfaceText or translateComposite whose whole argument is a string
// literal, possibly wrapped in a UTF-8 conversion. Arguments built with + are not listed.
inline std::vector<TranslatedLiteral> findTranslatedLiterals (const juce::String& source)
{
    std::vector<TranslatedLiteral> found;

    for (const auto* name : { "translateInterfaceText", "translateComposite" })
    {
        const juce::String function (name);

        for (int at = source.indexOf (function); at >= 0; at = source.indexOf (at + 1, function))
        {
            if (at > 0 && scan::isIdentifierChar (source[at - 1]))
                continue;

            int i = scan::skipSpace (source, at + function.length());
            if (source[i] != '(')
                continue;

            bool wrapped = false;
            i = scan::skipWrapper (source, scan::skipSpace (source, i + 1), wrapped);

            juce::String text;
            i = scan::readLiterals (source, i, text);
            if (i < 0)
                continue;

            i = scan::skipSpace (source, i);
            if (wrapped)
            {
                if (source[i] != ')')
                    continue;
                i = scan::skipSpace (source, i + 1);
            }

            if (source[i] == ')')
                found.push_back ({ source.substring (0, at).retainCharacters ("\n").length() + 1, text });
        }
    }

    return found;
}

} // namespace zendrel::test
