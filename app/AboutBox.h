#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
// The application's logo, drawn from its embedded SVG (nothing when the SVG cannot be parsed).
// It takes no clicks; assistive technologies see it as an image named by its text.
class AboutLogoComponent final : public juce::Component
{
public:
    explicit AboutLogoComponent (const juce::String& accessibleText);

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool hasLogo() const noexcept { return logo != nullptr; }

private:
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutLogoComponent)
};

// The logo on the left; the product name, version, description and credits on the right.
class AboutContentComponent final : public juce::Component
{
public:
    AboutContentComponent (const juce::String& versionLine, const juce::String& description,
                           const juce::String& credits, const juce::String& logoText);

    void resized() override;

    AboutLogoComponent logo;
    juce::Label productName, version, descriptionLabel, creditsLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutContentComponent)
};

// The about box: an alert window with the content above and one close button (Return or Escape).
class AboutAlertWindow final : public juce::AlertWindow
{
public:
    AboutAlertWindow (const juce::String& title, const juce::String& versionLine, const juce::String& description,
                      const juce::String& credits, const juce::String& logoText, const juce::String& closeText);

    AboutContentComponent content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutAlertWindow)
};

// The parts of the content for its bounds (tests check them without painting).
struct AboutContentLayout
{
    juce::Rectangle<int> logo, productName, version, description, credits;
};
AboutContentLayout layoutAboutContent (juce::Rectangle<int> bounds);

// The embedded application icon, parsed; null when it is missing or cannot be parsed.
std::unique_ptr<juce::Drawable> createApplicationLogo();
} // namespace zendrel
