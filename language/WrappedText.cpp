#include "language/WrappedText.h"

#include <string>

namespace zendrel
{
namespace
{
constexpr char32_t noBreakSpace = 0x00a0;
constexpr char32_t openingGuillemet = 0x00ab, closingGuillemet = 0x00bb;

// Longer than this, the last two words may break apart: a pair that long fills a good part of
// the narrowest wrapped text (a 320 px hint), and binding it would leave a wide gap instead.
constexpr size_t longestKeptPair = 30;

bool takesSpaceBefore (char32_t c)
{
    return c == ':' || c == ';' || c == '!' || c == '?' || c == closingGuillemet;
}

void keepLastWordsTogether (std::u32string& s, size_t begin, size_t end)
{
    while (end > begin && s[end - 1] == ' ')
        --end;

    auto lastWordStart = end;
    while (lastWordStart > begin && s[lastWordStart - 1] != ' ')
        --lastWordStart;

    auto gapStart = lastWordStart;
    while (gapStart > begin && s[gapStart - 1] == ' ')
        --gapStart;

    auto pairStart = gapStart;
    while (pairStart > begin && s[pairStart - 1] != ' ')
        --pairStart;

    // One word, or none: nothing to keep together.
    if (gapStart == lastWordStart || pairStart == gapStart || end - pairStart > longestKeptPair)
        return;

    for (auto i = gapStart; i < lastWordStart; ++i)
        s[i] = noBreakSpace;
}
} // namespace

juce::String withWrappedTextSpaces (const juce::String& text)
{
    std::u32string s;
    s.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        s.push_back ((char32_t) p.getAndAdvance());

    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ' && ((i + 1 < s.size() && takesSpaceBefore (s[i + 1])) || (i > 0 && s[i - 1] == openingGuillemet)))
            s[i] = noBreakSpace;

    for (size_t begin = 0; begin <= s.size();)
    {
        auto end = s.find_first_of (U"\r\n", begin);
        if (end == std::u32string::npos)
            end = s.size();
        keepLastWordsTogether (s, begin, end);
        begin = end + 1;
    }

    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (s.c_str())));
}

} // namespace zendrel
