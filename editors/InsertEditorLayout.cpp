/*
 * Fixed pixel tables place the knobs, meters, switches and drawings of both editor kinds, and a
 * second set of tables gives the titled panels they sit in. The two sets share one coordinate
 * system but do not refer to each other, so moving a panel means moving the matching cells by hand
 * as well. The panel painter takes one area, title and accent at a time and knows nothing of
 * either table. Nothing here keeps state, so the functions can be called in any order.
 */
#include "editors/InsertEditorLayout.h"

#include "language/InterfaceTranslation.h"

#include <juce_graphics/juce_graphics.h>

namespace zendrel
{

InsertEditorLayout makeInsertEditorLayout (bool isEqualiser, int width)
{
    using Id = InsertEditorComponent::ControlId;

    InsertEditorLayout layout;
    // Measured from the right edge: a width of 980 gives x = 814 and a right edge of 968, in line
    // with the output panel and the response drawing. At 720 the edge is 708, again that of the
    // last panel.
    layout.effectEnabledSwitch = { width - 166, 6, 154, 28 };

    // Each branch sets only its own kind's rectangles. The others stay empty, and the meter
    // drawing functions return at once for an empty area.
    if (isEqualiser)
    {
        layout.highPassSwitch = { 105, 88, 56, 24 };
        layout.lowPassSwitch = { 801, 88, 56, 24 };
        // Cells are centred on their panel's middle line. The LF panel spans x 180 to 316, middle
        // 248, and both the gain cell (201 + 47) and the frequency cell (215 + 33) are centred
        // there.
        layout.knobCells = { { Id::eqInputGain, { 21, 247, 56, 111 } },
                             { Id::eqHighPassFrequency, { 101, 145, 64, 130 } },
                             { Id::eqLowGain, { 201, 85, 94, 145 } },
                             { Id::eqLowFrequency, { 215, 233, 66, 109 } },
                             { Id::eqMidGain, { 353, 85, 94, 145 } },
                             { Id::eqMidFrequency, { 330, 233, 68, 109 } },
                             { Id::eqMidQ, { 402, 233, 68, 109 } },
                             { Id::eqHighMidGain, { 515, 85, 94, 145 } },
                             { Id::eqHighMidFrequency, { 492, 233, 68, 109 } },
                             { Id::eqHighMidQ, { 564, 233, 68, 109 } },
                             { Id::eqHighGain, { 667, 85, 94, 145 } },
                             { Id::eqHighFrequency, { 681, 233, 66, 109 } },
                             { Id::eqLowPassFrequency, { 797, 145, 64, 130 } },
                             { Id::eqOutputGain, { 894, 247, 56, 111 } } };
        layout.equaliserResponse = { 12, 390, 956, 178 };
        layout.inputMeter = { 26, 87, 46, 148 };
        layout.outputMeter = { 899, 87, 46, 148 };
    }
    else
    {
        layout.knobCells = { { Id::compressorInputGain, { 25, 237, 58, 105 } },
                             { Id::compressorThreshold, { 117, 89, 112, 158 } },
                             { Id::compressorRatio, { 265, 89, 112, 158 } },
                             { Id::compressorAttack, { 401, 143, 74, 120 } },
                             { Id::compressorRelease, { 480, 143, 74, 120 } },
                             { Id::compressorOutputGain, { 642, 237, 58, 105 } } };
        // The two drawings share the row below the panels, which end at y = 358, and leave the
        // same 6 pixel gap between them as the panels do: 350 to 356.
        layout.compressorCurve = { 12, 370, 338, 198 };
        layout.envelope = { 356, 370, 352, 198 };
        layout.inputMeter = { 31, 87, 46, 137 };
        layout.outputMeter = { 648, 87, 46, 137 };
        layout.gainReductionMeter = { 576, 87, 40, 224 };
    }
    return layout;
}

std::vector<InsertSectionPanel> insertSectionPanels (bool isEqualiser)
{
    const juce::Colour level (0xff63b3a4), cut (0xffa9b7c6);

    // Neighbouring panels are 6 pixels apart, so a change of one width shifts every panel to its
    // right: 12 + 74 + 6 = 92 is where the second begins. Titles with an accent go through
    // fromUTF8 because a juce::String built from a plain char pointer expects ASCII.
    if (isEqualiser)
        return { { { 12, 52, 74, 326 }, translateInterfaceText (juce::String::fromUTF8 ("ENTRÉE")), level },
                 { { 92, 52, 82, 326 }, translateInterfaceText ("COUPE-BAS"), cut },
                 { { 180, 52, 136, 326 }, translateInterfaceText ("LF"), juce::Colour (0xffc58a55) },
                 { { 322, 52, 156, 326 }, translateInterfaceText ("LMF"), juce::Colour (0xff4d94bf) },
                 { { 484, 52, 156, 326 }, translateInterfaceText ("HMF"), juce::Colour (0xff51a574) },
                 { { 646, 52, 136, 326 }, translateInterfaceText ("HF"), juce::Colour (0xffc95b54) },
                 { { 788, 52, 82, 326 }, translateInterfaceText ("COUPE-HAUT"), cut },
                 { { 876, 52, 92, 326 }, translateInterfaceText ("SORTIE"), level } };

    return { { { 12, 52, 84, 306 }, translateInterfaceText (juce::String::fromUTF8 ("ENTRÉE")), level },
             { { 102, 52, 142, 306 }, translateInterfaceText ("SEUIL"), juce::Colour (0xffd28c50) },
             { { 250, 52, 142, 306 }, translateInterfaceText ("RATIO"), juce::Colour (0xff55aa91) },
             { { 398, 52, 160, 306 }, translateInterfaceText ("ENVELOPPE"), juce::Colour (0xff7188bb) },
             { { 564, 52, 64, 306 }, translateInterfaceText ("GR"), juce::Colour (0xffffc857) },
             { { 634, 52, 74, 306 }, translateInterfaceText ("SORTIE"), level } };
}

void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent)
{
    const auto bounds = area.toFloat();
    g.setColour (juce::Colour (0xff22262d));
    g.fillRoundedRectangle (bounds, 5.0f);

    // The tint is inset by one pixel with a smaller corner radius, which leaves a thin rim of the
    // base colour. The jmax calls keep a very small area from giving negative sizes.
    g.setColour (accent.withAlpha (0.065f));
    g.fillRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 2.0f), 4.0f);

    g.setColour (accent.withAlpha (0.72f));
    g.fillRoundedRectangle (bounds.getX() + 7.0f, bounds.getY() + 7.0f, juce::jmax (0.0f, bounds.getWidth() - 14.0f), 2.0f, 1.0f);

    g.setColour (juce::Colour (0xffe9edf2));
    // The length is that of the title as passed in, already translated, so the font can differ
    // between languages: "COUPE-BAS" has 9 characters and gets the 9 point font, "SORTIE" the 11
    // point one.
    g.setFont (juce::Font (title.length() <= 8 ? 11.0f : 9.0f, juce::Font::bold));
    g.drawFittedText (title, area.getX() + 4, area.getY() + 12, juce::jmax (0, area.getWidth() - 8), 18,
                      juce::Justification::centred, 1);
}

} // namespace zendrel
