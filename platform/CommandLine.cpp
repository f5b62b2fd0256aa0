/*
 * Splits a command line into tokens, strips quotes and recognises project documents by extension.
 * Tokens keep their quotes, so one needs unquoteToken() before it serves as a path.
 */
#include "platform/CommandLine.h"

namespace zendrel::platform
{
juce::StringArray splitCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::String current;
    bool quoted = false;
    bool inToken = false;

    for (auto p = commandLine.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The quote itself is still appended below, so an empty pair of quotes also yields a
        // token.
        if (c == '"')
            quoted = ! quoted;
        else if (! quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            if (inToken)
                tokens.add (current);
            current.clear();
            inToken = false;
            continue;
        }
        current += juce::String::charToString (c);
        inToken = true;
    }
    // The last token has no separator after it; an unclosed quote ends here too, holding the rest
    // of the line.
    if (inToken)
        tokens.add (current);
    return tokens;
}

juce::String unquoteToken (const juce::String& token)
{
    // The length test keeps a lone quote, which both starts and ends the token, from passing for a
    // pair.
    if (token.length() >= 2 && token.startsWithChar ('"') && token.endsWithChar ('"'))
        return token.substring (1, token.length() - 1);
    return token;
}

bool hasProjectDocumentExtension (const juce::String& path)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (path).getFileExtension();
    return extension.equalsIgnoreCase (".zendrel") || extension.equalsIgnoreCase (".json");
}
} // namespace zendrel::platform
