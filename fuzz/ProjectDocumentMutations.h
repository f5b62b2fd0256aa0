#pragma once

// Deterministic mutations of a seed document for the replay test: byte edits and, since most of the
// reader lies behind a successful parse, edits that swap one JSON value for another kind of value.

#include <juce_core/juce_core.h>

#include <string>

namespace zendrelfuzz
{
inline std::string mutateDocument (const std::string& seed, juce::Random& random)
{
    std::string text = seed;

    if (text.empty())
        return std::string (1, (char) random.nextInt (256));

    static const char* const replacements[] = {
        "0", "-1", "1", "2", "3", "4", "8", "9", "0.5", "1.5", "-0.0", "1e308", "1e400", "-1e400", "2.5e-20",
        "4294967298", "-4294967295", "9223372036854775807", "99999999999999999999999", "\"\"", "\"   \"",
        "\"x\"", "\"master\"", "\"synth\"", "\"groovebox\"", "true", "false", "null", "[]", "{}", "[{}]",
    };

    const auto position = (size_t) random.nextInt ((int) text.size());

    switch (random.nextInt (7))
    {
        case 0: // one byte changed
            text[position] = (char) random.nextInt (256);
            break;

        case 1: // a range removed
            text.erase (position, (size_t) random.nextInt (16) + 1);
            break;

        case 2: // a range repeated
        {
            const auto length = std::min ((size_t) random.nextInt (64) + 1, text.size() - position);
            text.insert (position, text.substr (position, length));
            break;
        }

        case 3: // cut short
            text.resize (position);
            break;

        default: // the value after a key replaced
        {
            const auto colon = text.find (": ", position);

            if (colon == std::string::npos)
                break;

            const auto start = colon + 2;
            auto end = start;
            int depth = 0;
            bool inString = false;

            for (; end < text.size(); ++end)
            {
                const auto c = text[end];

                if (inString)
                {
                    if (c == '\\') ++end;
                    else if (c == '"') inString = false;
                    continue;
                }

                if (c == '"') inString = true;
                else if (c == '[' || c == '{') ++depth;
                else if (c == ']' || c == '}') { if (depth == 0) break; --depth; }
                else if (c == ',' && depth == 0) break;
            }

            const auto* replacement = replacements[random.nextInt ((int) std::size (replacements))];
            text.replace (start, end - start, replacement);
            break;
        }
    }

    return text;
}
} // namespace zendrelfuzz
