/*
 * Builds the about box and opens it from MainComponent. showAboutBox translates the texts and
 * passes them to AboutAlertWindow, whose content component gives the logo text to the logo and the
 * rest to labels. Positions come from layoutAboutContent, which depends on the bounds alone, and
 * resized applies them to the children. The texts are fixed when the window is created, so a
 * language change reaches only a box opened afterwards.
 */
#include "app/AboutBox.h"

#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"

#include "ZendrelBinaryData.h"

namespace zendrel
{
namespace
{
    void setUpLabel (juce::Component& owner, juce::Label& label, const juce::String& text, float height, juce::uint32 colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        label.setJustificationType (juce::Justification::centredLeft);
        // At 1.0 the text is not squeezed sideways; a long text wraps instead, as far as the
        // label's height allows.
        label.setMinimumHorizontalScale (1.0f);
        owner.addAndMakeVisible (label);
    }
} // namespace

std::unique_ptr<juce::Drawable> createApplicationLogo()
{
    return juce::Drawable::createFromImageData (ZendrelBinaryData::zendrel_logo_svg, (size_t) ZendrelBinaryData::zendrel_logo_svgSize);
}

//==============================================================================
AboutLogoComponent::AboutLogoComponent (const juce::String& accessibleText) : logo (createApplicationLogo())
{
    setTitle (accessibleText);
    setDescription (accessibleText);
    setInterceptsMouseClicks (false, false);
}

void AboutLogoComponent::paint (juce::Graphics& g)
{
    if (logo != nullptr)
        logo->drawWithin (g, getLocalBounds().reduced (4).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> AboutLogoComponent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

//==============================================================================
AboutContentLayout layoutAboutContent (juce::Rectangle<int> bounds)
{
    AboutContentLayout layout;
    // Each removeFrom call cuts its strip off area, so the order of these lines is the layout. For
    // 520 by 216, area starts as 508 by 204; the logo column takes 166 and shrinks to 142 by 180,
    // the gap takes 10, and the text column keeps 332. The texts and the gap of 5 use 131 of its
    // 204 pixels in height.
    auto area = bounds.reduced (6);
    layout.logo = area.removeFromLeft (juce::jmin (166, area.getWidth())).reduced (12);
    area.removeFromLeft (10);
    layout.productName = area.removeFromTop (32);
    layout.version = area.removeFromTop (22);
    area.removeFromTop (5);
    layout.description = area.removeFromTop (52);
    layout.credits = area.removeFromTop (20);
    return layout;
}

AboutContentComponent::AboutContentComponent (const juce::String& versionLine, const juce::String& description,
                                              const juce::String& credits, const juce::String& logoText)
    : logo (logoText)
{
    addAndMakeVisible (logo);
    setUpLabel (*this, productName, "Zendrel", 25.0f, 0xffe9edf2);
    setUpLabel (*this, version, versionLine, 14.0f, 0xff63b3a4);
    setUpLabel (*this, descriptionLabel, description, 14.0f, 0xffe9edf2);
    setUpLabel (*this, creditsLabel, credits, 12.0f, 0xff9ca6b3);
    // Setting the size calls resized, which places the children, so it comes after they are set
    // up.
    setSize (520, 216);
}

void AboutContentComponent::resized()
{
    const auto layout = layoutAboutContent (getLocalBounds());
    logo.setBounds (layout.logo);
    productName.setBounds (layout.productName);
    version.setBounds (layout.version);
    descriptionLabel.setBounds (layout.description);
    creditsLabel.setBounds (layout.credits);
}

//==============================================================================
AboutAlertWindow::AboutAlertWindow (const juce::String& title, const juce::String& versionLine,
                                    const juce::String& description, const juce::String& credits,
                                    const juce::String& logoText, const juce::String& closeText)
    : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, nullptr),
      content (versionLine, description, credits, logoText)
{
    // The alert window does not take ownership of a custom component, so content lives as a member
    // of this class.
    addCustomComponent (&content);
    addButton (closeText, 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
}

//==============================================================================
void MainComponent::showAboutBox()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    // Without a JUCE application object getInstance returns null, and the fixed text is used.
    const auto versionText = app != nullptr ? app->getApplicationVersion() : juce::String ("0.9.2");

    // Accented literals go through fromUTF8 because juce::String's plain char constructor accepts
    // only ASCII.
    auto window = std::make_unique<AboutAlertWindow> (
        translateInterfaceText (juce::String::fromUTF8 ("À propos de Zendrel")),
        translateInterfaceText ("Version") + " " + versionText,
        translateInterfaceText (juce::String::fromUTF8 ("Environnement de MAO conçu pour l’apprentissage et la découverte des "
                                                        "pratiques communes aux logiciels de production musicale.")),
        translateInterfaceText ("Utilise JUCE"),
        translateInterfaceText ("Logo Zendrel"),
        translateInterfaceText ("Fermer"));
    // The window is moved away here, so it must not be used afterwards.
    showBoxInTurn (std::move (window));
}
} // namespace zendrel
