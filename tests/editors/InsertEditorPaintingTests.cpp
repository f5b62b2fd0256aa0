// Where the insert editor puts things and what its painting shows, in French and in English.

#include "InsertEditorTestHost.h"

#include "editors/InsertEditorLayout.h"

namespace zendrel::test
{
namespace
{

// Both editors are one component class, so every expectation here is an absolute pixel position in
// a window 580 high, 980 wide for the equaliser and 720 for the compressor.
TEST (InsertEditorLayout, KnobsSitBelowTheirCaptionsAndDrawingsInTheirAreas)
{
    InsertEditorTestHost host;
    auto equaliser = host.makeEditor (true);
    auto compressor = host.makeEditor (false);
    EXPECT_EQ (equaliser->getBounds(), juce::Rectangle<int> (0, 0, 980, 580));
    EXPECT_EQ (compressor->getBounds(), juce::Rectangle<int> (0, 0, 720, 580));

    struct Case
    {
        // Borrowed from the two editors made above, which have to outlive the loop.
        InsertEditorComponent* editor;
        ControlId knob;
        juce::Rectangle<int> cell;
    };
    for (const auto& c : { Case { equaliser.get(), ControlId::eqInputGain, { 21, 247, 56, 111 } },
                           Case { equaliser.get(), ControlId::eqMidQ, { 402, 233, 68, 109 } },
                           Case { equaliser.get(), ControlId::eqOutputGain, { 894, 247, 56, 111 } },
                           Case { compressor.get(), ControlId::compressorThreshold, { 117, 89, 112, 158 } },
                           Case { compressor.get(), ControlId::compressorRelease, { 480, 143, 74, 120 } } })
    {
        const auto& knob = knobOf (*c.editor, c.knob);
        EXPECT_EQ (knob.cellBounds, c.cell);
        // The caption takes the top 16 rows of a cell and the slider the rest: the input gain's
        // cell at y 247, 111 high, leaves a slider at y 263, 95 high.
        EXPECT_EQ (knob.slider.getBounds(), c.cell.withTrimmedTop (16));
    }

    // Both buttons end 12 pixels before the right edge: 814 + 154 = 968 of 980, and 554 + 154 =
    // 708 of 720.
    EXPECT_EQ (equaliser->getEffectEnabledButton().getBounds(), juce::Rectangle<int> (814, 6, 154, 28));
    EXPECT_EQ (compressor->getEffectEnabledButton().getBounds(), juce::Rectangle<int> (554, 6, 154, 28));
    EXPECT_EQ (equaliser->getHighPassButton().getBounds(), juce::Rectangle<int> (105, 88, 56, 24));
    // The compressor's editor has this button too, but hidden, so it can be asked for in either
    // editor.
    EXPECT_FALSE (compressor->getHighPassButton().isVisible());

    // An area that belongs to the other kind of insert is an empty rectangle, not a missing one.
    EXPECT_EQ (equaliser->getEqualiserResponseArea(), juce::Rectangle<int> (12, 390, 956, 178));
    EXPECT_TRUE (equaliser->getGainReductionMeterArea().isEmpty());
    EXPECT_TRUE (equaliser->getCompressorCurveArea().isEmpty());
    EXPECT_TRUE (compressor->getEqualiserResponseArea().isEmpty());
    EXPECT_EQ (compressor->getGainReductionMeterArea(), juce::Rectangle<int> (576, 87, 40, 224));
    EXPECT_EQ (compressor->getEnvelopeArea(), juce::Rectangle<int> (356, 370, 352, 198));
}

TEST (InsertEditorPainting, TheAccentLineSaysWhetherTheInsertRuns)
{
    InsertEditorTestHost host;
    auto editor = host.makeEditor (false);
    const juce::Colour background (0xff171a1f);

    // x 300 lies right of the title's box, which ends at 274, and left of the button at 554, so
    // neither covers the sampled pixels.
    EXPECT_TRUE (pixelIs (paintToImage (*editor), 300, 38, over (background, juce::Colour (0xff63b3a4), 0.88f)));
    EXPECT_TRUE (pixelIs (paintToImage (*editor), 300, 20, juce::Colour (0xff2c313a)));

    // The insert starts switched on, as the first colour shows, so a single click switches it off.
    auto& button = editor->getEffectEnabledButton();
    MouseGesture (button).click (centreOf (button));
    EXPECT_TRUE (pixelIs (paintToImage (*editor), 300, 39, over (background, juce::Colour (0xffd28c50), 0.88f)));
}

TEST (InsertEditorPainting, ADisabledKnobIsFadedAndItsCaptionGrey)
{
    InsertEditorTestHost host;
    auto editor = host.makeEditor (true);
    const auto& knob = knobOf (*editor, ControlId::eqHighPassFrequency);
    const auto caption = knob.cellBounds.withHeight (16);
    // About (186, 197, 209): red, for instance, goes 26 % of the way from 169 to 233.
    const auto enabledCaption = juce::Colour (0xffa9b7c6).interpolatedWith (juce::Colour (0xffe9edf2), 0.26f);
    // The knob's spot, in the middle of the round part above the value box.
    const auto spot = knob.slider.getBounds().getTopLeft() + knobPoint (knob.slider).roundToInt();

    // The high-pass starts switched off, so this picture has to be taken before the click that
    // enables its knob.
    const auto off = paintToImage (*editor);
    MouseGesture (editor->getHighPassButton()).click (centreOf (editor->getHighPassButton()));
    const auto on = paintToImage (*editor);

    EXPECT_EQ (countNear (off, caption, enabledCaption, 10), 0);
    EXPECT_GT (countNear (on, caption, enabledCaption, 10), 5);
    EXPECT_TRUE (pixelIs (on, spot.x, spot.y, juce::Colour (0xffa9b7c6), 8));
    // Brightness is the largest channel: 198 of 255 when enabled, about 0.78, so the faded spot
    // has to stay below about 0.47.
    EXPECT_LT (off.getPixelAt (spot.x, spot.y).getBrightness(), 0.6f * on.getPixelAt (spot.x, spot.y).getBrightness());
}

// A language changes the texts and nothing else.
TEST (InsertEditorPainting, FrenchAndEnglishDifferOnlyInTheirTexts)
{
    for (bool equaliser : { true, false })
    {
        InsertEditorTestHost host;
        // The half decibel forces a decimal sign, the one part of the value that differs between
        // the languages.
        host.strip.compressorThresholdDb = -18.5;
        juce::Image french, english;
        juce::String frenchValue, englishValue;
        {
            auto editor = host.makeEditor (equaliser);
            french = paintToImage (*editor);
            frenchValue = editor->getKnobs()[1]->slider.getTextFromValue (editor->getKnobs()[1]->slider.getValue());
        }
        {
            // Set before the editor is made, and destroyed after it, so the editor lives wholly in
            // English. The next pass needs French again.
            ScopedLanguage scoped (InterfaceLanguage::English);
            auto editor = host.makeEditor (equaliser);
            english = paintToImage (*editor);
            englishValue = editor->getKnobs()[1]->slider.getTextFromValue (editor->getKnobs()[1]->slider.getValue());
        }

        EXPECT_EQ (frenchValue, equaliser ? "80 Hz" : "-18,5 dB");
        EXPECT_EQ (englishValue, equaliser ? "80 Hz" : "-18.5 dB");

        const juce::Rectangle<int> title (14, 7, 260, 25);
        const juce::Rectangle<int> firstSection (12, 52, 60, 30);
        if (equaliser)
        {
            EXPECT_EQ (differingPixels (french, english, title), 0);     // "EQ" in both
        }
        else
        {
            EXPECT_GT (differingPixels (french, english, title), 50);    // COMPRESSEUR / COMPRESSOR
        }
        EXPECT_GT (differingPixels (french, english, firstSection), 20); // ENTRÉE / INPUT

        // The knob images hold no text.
        const auto cell = makeInsertEditorLayout (equaliser, french.getWidth()).knobCells[equaliser ? 2 : 1].second;
        // Cuts off the caption, the value box and a margin of 8 on each side: a cell of 112 by 158
        // leaves 96 by 107.
        const auto knobBox = cell.withTrimmedTop (16).withTrimmedBottom (19).reduced (8);
        EXPECT_EQ (differingPixels (french, english, knobBox), 0);
    }
}

} // namespace
} // namespace zendrel::test
