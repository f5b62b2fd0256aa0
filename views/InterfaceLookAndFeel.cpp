/*
 * Paints alert boxes and labels in place of the framework's dark look. An alert is painted from
 * the back to the front: outline, background, then an icon in its own column, then the text layout
 * beside it. The icon is one path, shape and sign together, built by makeAlertIcon and filled with
 * the colour from alertIconColour. A label gets its background, then its text unless it is being
 * edited, then its outline.
 */
#include "views/InterfaceLookAndFeel.h"

#include "language/WrappedText.h"

namespace zendrel
{
namespace
{
// The alert window lays its text out this far right of its left edge whenever it has an icon, and
// starts it this far down.
constexpr int iconColumnWidth = 80;
constexpr int textTop = 30;
constexpr float iconSide = 44.0f;

juce::Path makeAlertIcon (juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path icon;
    char character = '?';

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        character = '!';
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        // The corners are rounded before the sign is added, or the sign's own corners would be
        // rounded with them.
        icon = icon.createPathWithRoundedCorners (4.0f);
    }
    else
    {
        if (type == juce::MessageBoxIconType::InfoIcon)
            character = 'i';
        icon.addEllipse (area);
    }

    // The sign is cut out of the shape.
    const auto signArea = type == juce::MessageBoxIconType::WarningIcon ? area.withTrimmedTop (area.getHeight() * 0.3f)
                                                                        : area;
    // A triangle is narrow at the top, so its sign is centred in the lower 70 %: for a side of 44
    // that is 30.8 high with a font height of about 19, against about 27 in the full circle.
    juce::GlyphArrangement sign;
    sign.addFittedText ({ signArea.getHeight() * 0.62f, juce::Font::bold }, juce::String::charToString (character),
                        signArea.getX(), signArea.getY(), signArea.getWidth(), signArea.getHeight(),
                        juce::Justification::centred, 1);
    sign.createPath (icon);
    // With even-odd filling, points inside both the shape and the sign count as outside, which
    // leaves the sign as a hole showing the background. Non-zero winding could fill it in.
    icon.setUsingNonZeroWinding (false);
    return icon;
}

juce::Colour alertIconColour (juce::MessageBoxIconType type)
{
    switch (type)
    {
        case juce::MessageBoxIconType::WarningIcon:  return juce::Colour (0xffff8b73);
        case juce::MessageBoxIconType::QuestionIcon: return juce::Colour (0xff69a8d8);
        case juce::MessageBoxIconType::InfoIcon:
        case juce::MessageBoxIconType::NoIcon:
        default:                                     return juce::Colour (0xff63b3a4);
    }
}
} // namespace

void InterfaceLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                         juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // From here on nothing is painted on the outermost pixel, so the outline stays visible around
    // the background.
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // Level with the title, centred in the column, never taller than the text area allows.
        const float side = juce::jmin (iconSide, (float) juce::jmax (0, bounds.getHeight() - textTop - getAlertWindowButtonHeight()));
        // With a button height of 28, an alert 120 high leaves 118 - 30 - 28 = 60, so the icon
        // keeps its 44 and starts at x 1 + 18 = 19. An alert 90 high leaves 30, which becomes the
        // side, and the icon starts at x 26.
        const juce::Rectangle<float> area ((float) bounds.getX() + ((float) iconColumnWidth - side) * 0.5f,
                                           (float) textTop, side, side);
        g.setColour (alertIconColour (type));
        g.fillPath (makeAlertIcon (type, area));
        iconSpaceUsed = iconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, textTop, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

void InterfaceLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // Whole lines that fit, and at least one: 40 px of height with a 15 px font gives 2, and
        // 25 px gives 1. Only text that may wrap goes through withWrappedTextSpaces.
        const auto lines = juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight()));

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        g.drawFittedText (lines > 1 ? withWrappedTextSpaces (label.getText()) : label.getText(), textArea, label.getJustificationType(), lines,
                          label.getMinimumHorizontalScale());
        // This must follow the text, because drawRect below uses whichever colour was set last.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

} // namespace zendrel
