#pragma once

#include <juce_core/juce_core.h>

// The numbers of the insert editor as its knobs, meters and drawings write them, and the
// readers of what is typed into a knob's value box. The decimal separator and the units
// follow the interface language.
namespace zendrel
{

// With decimals above 0, fixed-point with exactly that many; with 0, the shortest general form
// of at most six significant digits (12.3, 100). A comma for the point in French.
juce::String formatInsertNumber (double value, int decimals);

juce::String formatDecibelsText (double value);      // +3,5 dB; -18,0 dB; 0,0 dB
juce::String formatFrequencyText (double value);     // 80 Hz; 1,00 kHz; 18,0 kHz
juce::String formatQText (double value);             // 1,00
juce::String formatRatioText (double value);         // 4,0:1
juce::String formatMillisecondsText (double value);  // 0,3 ms; 10 ms; 12,3 ms

// The leading decimal number of the text, read with either separator and either minus sign;
// 0 when there is none.
double parseLocalisedNumber (const juce::String& text);
// The number, in kHz when the text holds a "k" in either case.
double parseFrequencyText (const juce::String& text);
// The number before the first ":" (8:1 gives 8).
double parseRatioText (const juce::String& text);

} // namespace zendrel
