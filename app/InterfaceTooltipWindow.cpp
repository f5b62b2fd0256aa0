#include "app/InterfaceTooltipWindow.h"

#include "language/WrappedText.h"

namespace zendrel
{
namespace
{
    constexpr float tipFontHeight = 13.0f;
    constexpr int widestTip = 400;

    juce::AttributedString tipText (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (withWrappedTextSpaces (text), juce::Font (tipFontHeight, juce::Font::bold), colour);
        return s;
    }

    int countLines (const juce::AttributedString& s, int width)
    {
        juce::TextLayout layout;
        layout.createLayout (s, (float) width);
        return layout.getNumLines();
    }
} // namespace

juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    const auto s = tipText (text, colour);

    // The framework's own balancing keeps the width at which the last line is the shortest.
    // Here: the narrowest width that still needs no more lines than the widest one, which
    // spreads the words evenly over those lines.
    const int lines = countLines (s, widestTip);
    int narrowest = widestTip;
    if (lines > 1)
    {
        int low = 1;
        while (low < narrowest)
        {
            const int middle = (low + narrowest) / 2;
            if (countLines (s, middle) <= lines)
                narrowest = middle;
            else
                low = middle + 1;
        }
    }

    juce::TextLayout layout;
    layout.createLayout (s, (float) narrowest);
    return layout;
}

//==============================================================================
// The framework's tip look, with the text laid out as above; colours from the application's look.
class InterfaceTooltipWindow::Look final : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override
    {
        const auto layout = layoutTooltipText (text, juce::Colours::black);
        const auto w = (int) (layout.getWidth() + 14.0f);
        const auto h = (int) (layout.getHeight() + 6.0f);

        return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                     screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
            .constrainedWithin (parentArea);
    }

    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
    {
        auto& application = juce::LookAndFeel::getDefaultLookAndFeel();
        const juce::Rectangle<float> bounds ((float) width, (float) height);
        constexpr float cornerSize = 5.0f;

        g.setColour (application.findColour (juce::TooltipWindow::backgroundColourId));
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (application.findColour (juce::TooltipWindow::outlineColourId));
        g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

        layoutTooltipText (text, application.findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
    }
};

//==============================================================================
// Hears the mouse over one window of the program and every component inside it.
struct InterfaceTooltipWindow::PointerWatch final : public juce::MouseListener
{
    explicit PointerWatch (InterfaceTooltipWindow& w) : window (w) {}

    // As precise as the framework keeps the last press, which it is compared with.
    static juce::Point<float> at (const juce::MouseEvent& e)
    {
        return e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.position) : e.position;
    }

    void mouseMove (const juce::MouseEvent& e) override { window.pointerMoved (at (e)); }
    void mouseEnter (const juce::MouseEvent& e) override { window.pointerMoved (at (e)); }
    void mouseExit (const juce::MouseEvent& e) override { window.pointerMoved (at (e)); }
    void mouseDrag (const juce::MouseEvent& e) override { window.pointerMoved (at (e)); }
    void mouseUp (const juce::MouseEvent& e) override { window.pointerMoved (at (e)); }
    void mouseDown (const juce::MouseEvent& e) override { window.pointerPressed (at (e)); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { window.pointerPressed (at (e)); }

    InterfaceTooltipWindow& window;
};

namespace
{
    // A pointer that drifts less than this from where it came to rest still rests.
    constexpr float restingDrift = 12.0f;
    // A tip that went this recently is followed at once by the next control's.
    constexpr juce::uint32 followOnMs = 500;
} // namespace

InterfaceTooltipWindow::InterfaceTooltipWindow (int millisecondsBeforeTipAppears)
    : juce::Component ("tooltip"),
      delayMs (millisecondsBeforeTipAppears),
      look (std::make_unique<Look>()),
      watch (std::make_unique<PointerWatch> (*this))
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    setLookAndFeel (look.get());
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // The window that will hold the component being built comes onto the desktop afterwards.
    watchNewWindows();
    juce::Component::SafePointer<juce::Component> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* tips = dynamic_cast<InterfaceTooltipWindow*> (self.getComponent()))
            tips->watchNewWindows();
    });
}

InterfaceTooltipWindow::~InterfaceTooltipWindow()
{
    hideTip();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    for (auto& window : watchedWindows)
        if (window != nullptr)
            window->removeMouseListener (watch.get());
    setLookAndFeel (nullptr);
}

juce::String InterfaceTooltipWindow::getTipFor (juce::Component& component)
{
    if (&component == tipHiddenOver.getComponent())
        return {};
    tipHiddenOver = nullptr;

    if (! juce::Process::isForegroundProcess() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();
    return {};
}

void InterfaceTooltipWindow::hideTip()
{
    if (! isVisible())
        return;

    tipShowing = {};
    removeFromDesktop();
    setVisible (false);
    lastHideTime = juce::Time::getMillisecondCounter();
}

void InterfaceTooltipWindow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

// The tip lies beside the pointer; a pointer that reaches it has left the control.
void InterfaceTooltipWindow::mouseEnter (const juce::MouseEvent&)
{
    hideTip();
}

std::unique_ptr<juce::AccessibilityHandler> InterfaceTooltipWindow::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

//==============================================================================
void InterfaceTooltipWindow::pointerMoved (juce::Point<float> screenPosition)
{
    lastPointer = screenPosition;
    triggerAsyncUpdate();
}

// A click or the wheel sends the tip away; it comes back once the pointer has rested again
// somewhere else than where it pressed.
void InterfaceTooltipWindow::pointerPressed (juce::Point<float> screenPosition)
{
    hideTip();
    lastPointer = restAnchor = screenPosition;
    restStart = juce::Time::getMillisecondCounter();
    triggerAsyncUpdate();
}

// Windows come onto the desktop without telling anyone: each look at the mouse, and each change
// of focus (a window that opens takes it), watches those that came since.
void InterfaceTooltipWindow::watchNewWindows()
{
    watchedWindows.removeIf ([] (const auto& window) { return window == nullptr; });

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == this || std::any_of (watchedWindows.begin(), watchedWindows.end(), [window] (const auto& w) { return w == window; }))
            continue;
        window->addMouseListener (watch.get(), true);
        watchedWindows.add (window);
    }
}

void InterfaceTooltipWindow::update()
{
    watchNewWindows();

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* component = mouse.isTouch() ? nullptr : mouse.getComponentUnderMouse();
    const auto tip = component != nullptr ? getTipFor (*component) : juce::String();
    const auto now = juce::Time::getMillisecondCounter();

    const bool changed = component != lastComponent.getComponent() || tip != lastTip;
    if (changed || lastPointer.getDistanceFrom (restAnchor) > restingDrift)
    {
        lastComponent = component;
        lastTip = tip;
        restAnchor = lastPointer;
        restStart = now;
    }

    stopTimer();
    if (tip.isEmpty())
    {
        hideTip();
        return;
    }
    if (isVisible() && ! changed)
        return;

    // Where the last press was, the pointer has not moved since: the press sent the tip away.
    if (lastPointer == mouse.getLastMouseDownPosition())
    {
        hideTip();
        return;
    }

    const auto due = restStart + (juce::uint32) delayMs;
    if (isVisible() || (changed && now < lastHideTime + followOnMs) || now >= due)
        showTip (tip);
    else
        startTimer ((int) (due - now));
}

void InterfaceTooltipWindow::showTip (const juce::String& tip)
{
    if (tipShowing != tip)
    {
        tipShowing = tip;
        repaint();
    }

    const auto position = lastPointer.roundToInt();
    setBounds (getLookAndFeel().getTooltipBounds (tip, position, juce::Desktop::getInstance().getDisplays().getDisplayForPoint (position)->userArea));
    setVisible (true);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary
                  | juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
    toFront (false);
}

void InterfaceTooltipWindow::timerCallback()
{
    update();
}

void InterfaceTooltipWindow::handleAsyncUpdate()
{
    update();
}

void InterfaceTooltipWindow::globalFocusChanged (juce::Component* focused)
{
    auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (isVisible() && focused != nullptr && underMouse != nullptr && focused->getTopLevelComponent() != underMouse->getTopLevelComponent())
    {
        // Another window came to the front: the tip would stay above it.
        hideTip();
        tipHiddenOver = underMouse;
    }

    // A box that opens blocks the control a tip waits for; a window that opens is watched.
    update();
}
} // namespace zendrel
