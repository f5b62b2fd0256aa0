#include "app/InterfaceTooltipWindow.h"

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
        s.append (text, juce::Font (tipFontHeight, juce::Font::bold), colour);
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
InterfaceTooltipWindow::InterfaceTooltipWindow (int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (nullptr, millisecondsBeforeTipAppears),
      look (std::make_unique<Look>())
{
    setLookAndFeel (look.get());
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

InterfaceTooltipWindow::~InterfaceTooltipWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    setLookAndFeel (nullptr);
}

juce::String InterfaceTooltipWindow::getTipFor (juce::Component& component)
{
    if (&component == tipHiddenOver.getComponent())
        return {};
    tipHiddenOver = nullptr;
    return juce::TooltipWindow::getTipFor (component);
}

void InterfaceTooltipWindow::globalFocusChanged (juce::Component* focused)
{
    auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (! isVisible() || focused == nullptr || underMouse == nullptr
        || focused->getTopLevelComponent() == underMouse->getTopLevelComponent())
        return;

    // Another window came to the front: the tip would stay above it.
    hideTip();
    tipHiddenOver = underMouse;
}
} // namespace zendrel
