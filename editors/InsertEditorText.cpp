/*
 * Turns the editor's values into text and typed text back into numbers. The formatters share
 * formatInsertNumber for the separator, and the readers share parseLocalisedNumber, which accepts
 * both separators whatever the language.
 */
#include "editors/InsertEditorText.h"

#include "language/InterfaceLanguage.h"
#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{

juce::String formatInsertNumber (double value, int decimals)
{
    auto text = decimals > 0 ? juce::String (value, decimals) : juce::String (value);

    if (activeInterfaceLanguage() == InterfaceLanguage::French)
        text = text.replaceCharacter ('.', ',');

    return text;
}

juce::String formatDecibelsText (double value)
{
    // Near-zero values lose their sign: -0.0003 gives 0.0, not -0.0.
    if (std::abs (value) < 0.0005)
        value = 0.0;

    return (value > 0.0 ? "+" : "") + formatInsertNumber (value, 1) + " " + translateInterfaceText ("dB");
}

juce::String formatFrequencyText (double value)
{
    // 1500 gives 1.50 kHz and 12500 gives 12.5 kHz.
    if (value >= 1000.0)
        return formatInsertNumber (value / 1000.0, value < 10000.0 ? 2 : 1) + " " + translateInterfaceText ("kHz");

    return juce::String (juce::roundToInt (value)) + " " + translateInterfaceText ("Hz");
}

juce::String formatQText (double value)
{
    return formatInsertNumber (value, 2);
}

juce::String formatRatioText (double value)
{
    return formatInsertNumber (value, 1) + translateInterfaceText (":1");
}

juce::String formatMillisecondsText (double value)
{
    return formatInsertNumber (value, value < 10.0 ? 1 : 0) + " " + translateInterfaceText ("ms");
}

double parseLocalisedNumber (const juce::String& text)
{
    // Both replacements must precede the filter, which would drop a comma or a typographic minus.
    const auto cleaned = text.trim()
                             .replaceCharacter (',', '.')
                             .replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-")
                             .retainCharacters ("0123456789.+-");
    return cleaned.getDoubleValue();
}

double parseFrequencyText (const juce::String& text)
{
    const auto number = parseLocalisedNumber (text);
    // The "k" is sought in the original text, since the parser strips letters.
    return text.containsIgnoreCase ("k") ? number * 1000.0 : number;
}

double parseRatioText (const juce::String& text)
{
    // Without the cut, 8:1 would be read as 81.
    return parseLocalisedNumber (text.upToFirstOccurrenceOf (":", false, false));
}

} // namespace zendrel
