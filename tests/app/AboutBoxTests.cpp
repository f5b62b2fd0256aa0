/*
 * Checks the about box at three depths: the pure layout function against exact rectangles, the
 * painted content by counting bright pixels inside those same rectangles, and the live modal
 * window opened from the main component. The painting test takes its areas from the layout
 * function, so a moved text is looked for where the layout now puts it. The modal test goes
 * through both closing keys in turn and needs the message loop to run before the window is gone.
 */
#include "ShellTestSupport.h"
#include "app/AboutBox.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
// Pixels clearly brighter than the dialog's dark background.
int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // JUCE returns transparent black for a pixel outside the image, so an area running past the
    // edge adds nothing to the count.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                ++count;
    return count;
}

TEST (AboutBox, ContentLayoutLeavesTheLogoColumnAndStacksTheTexts)
{
    const auto layout = layoutAboutContent ({ 0, 0, 520, 216 });
    EXPECT_EQ (layout.logo, juce::Rectangle<int> (18, 18, 142, 180));
    EXPECT_EQ (layout.productName, juce::Rectangle<int> (182, 6, 332, 32));
    EXPECT_EQ (layout.version, juce::Rectangle<int> (182, 38, 332, 22));
    EXPECT_EQ (layout.description, juce::Rectangle<int> (182, 65, 332, 52));
    EXPECT_EQ (layout.credits, juce::Rectangle<int> (182, 117, 332, 20));

    // A narrow box gives the logo what there is and nothing goes negative.
    const auto narrow = layoutAboutContent ({ 0, 0, 20, 10 });
    EXPECT_TRUE (narrow.logo.isEmpty());
    EXPECT_GE (narrow.credits.getWidth(), 0);
}

class AboutWindow : public ShellFixture
{
};

TEST_F (AboutWindow, PaintsTheLogoAndTheTextsInPlace)
{
    AboutAlertWindow window ("A propos", "Version 0.9.2", "Description", "Utilise JUCE", "Logo Zendrel", "Fermer");
    ASSERT_TRUE (window.content.logo.hasLogo());
    EXPECT_EQ (window.content.getWidth(), 520);
    EXPECT_EQ (window.content.getHeight(), 216);

    const auto image = paintToImage (window.content);
    const auto layout = layoutAboutContent (window.content.getLocalBounds());
    EXPECT_GT (countBrightPixels (image, layout.logo), 500);          // the logo's sticks and disc
    EXPECT_GT (countBrightPixels (image, layout.productName), 50);     // "Zendrel" in 25 px
    EXPECT_GT (countBrightPixels (image, layout.credits), 10);
    // The credits end at y = 117 + 20 = 137, so this area, from 140 to 210, starts just below
    // them.
    EXPECT_EQ (countBrightPixels (image, { 182, 140, 330, 70 }), 0);   // nothing below the credits
}

TEST_F (AboutWindow, ShowAboutBoxUsesTheTranslatedTextsAndReturnOrEscapeCloseIt)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeMain();

    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        m.showAboutBox();
        auto* window = dynamic_cast<AboutAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "About Zendrel");
        ASSERT_EQ (window->getNumButtons(), 1);
        juce::StringArray buttonTexts;
        visitComponents (*window, [&buttonTexts] (juce::Component& c) {
            if (auto* b = dynamic_cast<juce::TextButton*> (&c))
                buttonTexts.add (b->getButtonText());
        });
        EXPECT_EQ (buttonTexts, juce::StringArray ({ "Close" }));
        EXPECT_EQ (window->content.creditsLabel.getText(), "Uses JUCE");
        EXPECT_EQ (window->content.version.getText(), "Version 0.9.2");
        EXPECT_EQ (window->content.logo.getTitle(), "Zendrel logo");

        // The safe pointer turns null when the window is deleted; the raw pointer would dangle and
        // could not be tested.
        juce::Component::SafePointer<juce::Component> watch (window);
        static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (key));
        // Leaving a modal state is finished by a later message in JUCE, so the loop must run
        // before the deletion can be seen.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (watch.getComponent(), nullptr);
    }
}
} // namespace
} // namespace zendrel::test
