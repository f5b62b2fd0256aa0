#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zendrel
{

// The installed table's value for exactly this text (whole text, case-sensitive), otherwise the
// text itself. Every label, button, menu item and tooltip goes through here.
juce::String translateInterfaceText (const juce::String& frenchText);

// Translates a message that embeds names or paths between fixed wording. A message with an entry
// of its own uses it; otherwise, in English, the known frames are tried and only their fixed
// parts are translated, the names between them are kept. Message box titles and texts go
// through here.
juce::String translateComposite (const juce::String& message);

// The key of the dialogs' Cancel button. "Annuler" alone is the Edit menu's Undo command; both
// read "Annuler" in French, where the French table maps this key back to it.
inline constexpr const char* dialogCancelButtonKey = "Annuler (dialogue)";

// A number with the decimal separator of the active language; with no decimals the value is
// rounded half away from zero.
juce::String formatLocalisedNumber (double value, int decimals);

// The same with at most that many decimals, trailing zeros dropped: 90.0001 with 2 gives "90",
// 97.5 gives "97,5" in French.
juce::String formatLocalisedShortNumber (double value, int maximumDecimals);

// A key press as JUCE describes it ("ctrl + shift + A", "backspace"), each word through the
// installed table: the French table names the keys in French.
juce::String translateKeyDescription (const juce::String& frameworkDescription);

// The fixed wording of the composite frames: every piece must have an entry in the English
// table. Pieces of one frame stand in message order; names sit between consecutive pieces.
struct CompositeFrame
{
    juce::StringArray pieces;
    bool translatesNameLists = false; // the names are joined by " », « "
};

const std::vector<CompositeFrame>& compositeFrames();

} // namespace zendrel
