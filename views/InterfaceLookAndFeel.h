#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{

// The application's default look: the framework's dark look, except that the icon of an alert box
// sits whole in the column the box keeps for it, beside the title (the framework draws a large
// icon half outside the box, behind the first words of the title), and that a label's wrapped
// text breaks as French typography wants.
class InterfaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    // The framework's label, with the breaks of wrapped text (a label tall enough for two lines
    // wraps its text).
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

} // namespace zendrel
