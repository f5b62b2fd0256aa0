#pragma once

// The tooltips of every window of the application: one tip window on the desktop serves
// whichever window the mouse is over (a TooltipWindow inside one window serves that window
// alone, and keeps its tip over a menu or window that opens above it).
//
// The tip shows once the mouse has rested on a control for the delay; moving on to another
// control while a tip shows (or has just gone) shows that one at once. The tip goes when the
// mouse leaves the control, presses or turns the wheel, when a menu or a box opens (the controls
// below are blocked) and when another window takes the focus; it does not come back for the
// control it was over until the mouse leaves that control. Its text is laid out so that no line
// is left with a lone word, nor starts with a French closing mark.
//
// It works from the mouse events of the program's own windows: with the mouse still and no tip
// waiting for its delay it keeps no timer running and listens to no desktop-wide mouse events
// (the framework's TooltipWindow polls the mouse eight times a second and, as a desktop mouse
// listener, makes the desktop poll it ten times a second, whatever the mouse does).

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// The tip's text as the tip shows it: bold 13 px, centred, at most 400 px wide, in as few lines
// as that width needs and each line as full as the others.
juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

class InterfaceTooltipWindow final : public juce::Component,
                                     private juce::Timer,
                                     private juce::AsyncUpdater,
                                     private juce::FocusChangeListener
{
public:
    explicit InterfaceTooltipWindow (int millisecondsBeforeTipAppears = 650);
    ~InterfaceTooltipWindow() override;

    // The control's tip, or nothing when it shows none now: while the program is in the
    // background, while a mouse button is down, while a box or menu blocks it, and after
    // another window came to the front, until the mouse leaves it.
    juce::String getTipFor (juce::Component&);

    void hideTip();

private:
    class Look;
    struct PointerWatch;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void pointerMoved (juce::Point<float> screenPosition);
    void pointerPressed (juce::Point<float> screenPosition);
    void watchNewWindows();
    void update();
    void showTip (const juce::String& tip);

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void globalFocusChanged (juce::Component* focused) override;

    const int delayMs;
    std::unique_ptr<Look> look;
    std::unique_ptr<PointerWatch> watch;
    juce::Array<juce::Component::SafePointer<juce::Component>> watchedWindows;

    juce::Component::SafePointer<juce::Component> tipHiddenOver, lastComponent;
    juce::String tipShowing, lastTip;
    juce::Point<float> lastPointer, restAnchor;
    juce::uint32 restStart = 0, lastHideTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterfaceTooltipWindow)
};
} // namespace zendrel
