#pragma once

// The tooltips of every window of the application: one tip window on the desktop serves
// whichever window the mouse is over (a TooltipWindow inside one window serves that window
// alone, and keeps its tip over a menu or window that opens above it).
//
// The tip goes when a menu or a box opens (the controls below are blocked, the framework hides
// it) and when another window takes the focus; it does not come back for the control it was
// over until the mouse leaves that control. Its text is laid out so that no line is left with a
// lone word.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// The tip's text as the tip shows it: bold 13 px, centred, at most 400 px wide, in as few lines
// as that width needs and each line as full as the others.
juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

class InterfaceTooltipWindow final : public juce::TooltipWindow,
                                     private juce::FocusChangeListener
{
public:
    explicit InterfaceTooltipWindow (int millisecondsBeforeTipAppears = 650);
    ~InterfaceTooltipWindow() override;

    juce::String getTipFor (juce::Component&) override;

private:
    class Look;

    void globalFocusChanged (juce::Component* focused) override;

    std::unique_ptr<Look> look;
    juce::Component::SafePointer<juce::Component> tipHiddenOver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterfaceTooltipWindow)
};
} // namespace zendrel
