// The application's look draws an alert box's icon whole, inside the box, in the column the box
// keeps for it left of the title and the text.

#include "PixelTestSupport.h"

#include "views/InterfaceLookAndFeel.h"

namespace zendrel::test
{
namespace
{
// The box's background is a dark, faintly tinted grey and its text white: the icon is the only
// bright, coloured thing in it.
bool isIconColour (juce::Colour c) { return c.getSaturation() > 0.4f && c.getBrightness() > 0.35f; }

TEST (InterfaceLookAndFeel, AlertIconLiesWholeBesideTheTitle)
{
    const juce::MessageBoxIconType types[] = { juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::QuestionIcon,
                                               juce::MessageBoxIconType::WarningIcon };
    for (const auto type : types)
    {
        SCOPED_TRACE ((int) type);
        InterfaceLookAndFeel look;
        juce::AlertWindow box (utf8 ("Fichiers ignorés"), utf8 ("1 fichier n’a pas pu être décodé en audio mono ou stéréo."), type);
        box.setLookAndFeel (&look);
        box.addButton ("OK", 1);
        const auto image = paintImage (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { box.paintEntireComponent (g, true); });
        box.setLookAndFeel (nullptr);

        // The box lays its text out 80 pixels from its left edge when it shows an icon; the title's
        // first line starts 30 pixels down.
        const auto bounds = image.getBounds();
        const juce::Rectangle<int> iconColumn (3, 3, 80 - 3, bounds.getHeight() - 6);
        const int iconPixels = countPixels (image, bounds, isIconColour);
        EXPECT_GT (iconPixels, 400);
        EXPECT_EQ (countPixels (image, iconColumn, isIconColour), iconPixels) << "the icon runs out of its column";
        EXPECT_EQ (countPixels (image, { 81, 24, bounds.getWidth() - 81, 30 }, isIconColour), 0) << "the icon runs under the title";
    }
}

} // namespace
} // namespace zendrel::test
