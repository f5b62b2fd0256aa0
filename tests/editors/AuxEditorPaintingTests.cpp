// Where the auxiliary editor puts things, how its knobs look and what it paints, in French and
// in English.

#include "AuxEditorTestHost.h"

namespace zendrel::test
{
namespace
{

// Opens the editor for each effect, compares component bounds with fixed coordinates, then paints
// it to an image and samples colours at chosen points or counts matching pixels in a region. The
// coordinates are those of the 820 by 460 editor, so a change to the layout means updating the
// sampled points too. Colours painted with transparency are compared with the blend that over()
// computes on the panel behind them. Counts use low thresholds such as 5 or 50, because the exact
// number of pixels in a text depends on how its glyphs are drawn.
const juce::Colour background (0xff171a1f), teal (0xff72d1bc), muted (0xff9ca6b3), blue (0xff72a8d8);

TEST (AuxEditorLayout, ControlsCellsAndPresetRow)
{
    struct Case
    {
        int effect;
        const char* knob;
        juce::Rectangle<int> cell;
        // Rows the slider gives up at its bottom where the next caption reaches into its cell. The
        // decay cell ends at 114 + 148 = 262 but the caption below starts at 259, hence 3.
        int bottomLeftToTheCaptionBelow;
    };
    const Case cases[] {
        { 0, "aux-delay-time", { 471, 126, 142, 164 }, 0 },
        { 0, "aux-delay-feedback", { 644, 126, 142, 164 }, 0 },
        { 1, "aux-reverb-decay", { 470, 114, 150, 148 }, 3 },   // the pre-delay's caption starts at 259
        { 1, "aux-reverb-damping", { 657, 259, 116, 112 }, 0 },
        { 2, "aux-chorus-speed", { 575, 138, 112, 150 }, 0 },
    };
    for (const auto& c : cases)
    {
        AuxEditorTestHost host (c.effect);
        auto editor = host.makeEditor();
        const auto& knob = auxKnob (*editor, c.knob);
        EXPECT_EQ (knob.cellBounds, c.cell) << c.knob;
        // The top 18 rows of a cell are kept for the caption, and the slider takes the rest.
        EXPECT_EQ (knob.slider.getBounds(), c.cell.withTrimmedTop (18).withTrimmedBottom (c.bottomLeftToTheCaptionBelow)) << c.knob;
    }

    AuxEditorTestHost host (0);
    auto editor = host.makeEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 460));
    EXPECT_EQ (editor->getBypassButton().getBounds(), juce::Rectangle<int> (460, 12, 142, 30));
    EXPECT_EQ (editor->getDiagramArea(), juce::Rectangle<int> (12, 66, 430, 324));
    // Both panels share the same top and height. The diagram ends at 442 and the controls start at
    // 454, a gap of 12 that equals the margin at either side of the editor.
    EXPECT_EQ (editor->getControlsArea(), juce::Rectangle<int> (454, 66, 354, 324));
    EXPECT_EQ (editor->getDelayModeBox().getBounds(), juce::Rectangle<int> (466, 80, 154, 28));
    EXPECT_EQ (editor->getPingPongToggle().getBounds(), juce::Rectangle<int> (559, 342, 160, 30));

    // Five presets in 820 pixels: (796 - 24) / 5 = 154 each, 6 apart.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (editor->getPresetButtons()[i]->getBounds(), juce::Rectangle<int> (12 + (int) i * 160, 402, 154, 38));
}

// The reverb's second row of knobs begins just under the first: its captions stand clear below
// the value boxes above them.
TEST (AuxEditorPainting, SecondRowCaptionsStandClearOfTheValueBoxesAbove)
{
    AuxEditorTestHost host (1);
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);

    struct Case
    {
        const char *above, *below;
        juce::Colour caption;
    };
    const Case cases[] { { "aux-reverb-decay", "aux-reverb-predelay", juce::Colour (0xffffa64d) },
                         { "aux-reverb-size", "aux-reverb-damping", blue } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.below);
        auto& slider = auxKnob (*editor, c.above).slider;
        // A JUCE slider holds its value box as a child component, taken here to be the first one.
        // Its bounds are relative to the slider, so the slider's own y is added below.
        const auto* valueBox = slider.getChildComponent (0);
        ASSERT_NE (valueBox, nullptr);
        const int valueBoxBottom = slider.getY() + valueBox->getBottom();

        // The caption's first row of ink, in the caption colour, from well above its cell.
        const auto cell = auxKnob (*editor, c.below).cellBounds;
        // Stays at -1 when no ink is found, which the assertion after the loop turns into a
        // failure.
        int firstInkRow = -1;
        // Starting 10 rows above the cell catches a caption that is drawn too high, and the scan
        // stops at the first row with a matching pixel.
        for (int y = cell.getY() - 10; y < cell.getY() + 17 && firstInkRow < 0; ++y)
            if (countPixels (image, { cell.getX(), y, cell.getWidth(), 1 }, [&] (juce::Colour p) { return closeTo (p, c.caption, 40); }) > 0)
                firstInkRow = y;

        ASSERT_GE (firstInkRow, 0);
        EXPECT_LE (valueBoxBottom, cell.getY());
        // The box may end exactly where the cell begins, so the clear space has to come from
        // inside the caption's strip.
        EXPECT_GE (firstInkRow, valueBoxBottom + 3);
    }
}

TEST (AuxEditorPainting, FrameHeaderBadgeAndPresetsCaption)
{
    AuxEditorTestHost delayHost (0);
    auto delay = delayHost.makeEditor();
    const auto image = paintToImage (*delay);

    EXPECT_TRUE (pixelIs (image, 400, 20, juce::Colour (0xff2c313a)));   // header band
    EXPECT_TRUE (pixelIs (image, 400, 53, teal));                        // its line
    EXPECT_TRUE (pixelIs (image, 5, 60, background));
    EXPECT_TRUE (pixelIs (image, 620, 300, juce::Colour (0xff22262d)));  // controls panel
    EXPECT_TRUE (pixelIs (image, 200, 105, juce::Colour (0xff111419)));  // diagram panel
    // The badge is teal at 14 % over the header band, so its expected colour changes with either
    // of them.
    EXPECT_TRUE (pixelIs (image, 700, 15, over (juce::Colour (0xff2c313a), teal, 0.14f)));   // badge
    EXPECT_GT (countNear (image, { 14, 386, 90, 14 }, muted, 10), 5);                         // "PRESETS"

    AuxEditorTestHost chorusHost (2);
    auto chorus = chorusHost.makeEditor();
    const auto chorusImage = paintToImage (*chorus);
    // The chorus has no presets: both the caption and the button row must be absent, not just
    // disabled.
    EXPECT_EQ (countNear (chorusImage, { 14, 386, 90, 14 }, muted, 10), 0);
    EXPECT_EQ (countNear (chorusImage, { 12, 402, 796, 38 }, juce::Colour (0xff2c313a), 2), 0);

    // Another effect number: only the frame and the bypass switch.
    AuxEditorTestHost otherHost (3);
    auto other = otherHost.makeEditor();
    const auto otherImage = paintToImage (*other);
    EXPECT_EQ (countNear (otherImage, other->getDiagramArea(), juce::Colour (0xff111419), 2), 0);
    int visibleChildren = 0;
    // isVisible reads the component's own flag, so the count works although the editor is never
    // put on screen.
    for (auto* child : other->getChildren())
        visibleChildren += child->isVisible() ? 1 : 0;
    EXPECT_EQ (visibleChildren, 1);
}

// In synchronised mode the time knob is greyed: its caption at 0.34, its knob faded.
TEST (AuxEditorPainting, TheTimeKnobFadesInSynchronisedMode)
{
    AuxEditorTestHost host (0);
    auto editor = host.makeEditor();
    const auto& time = auxKnob (*editor, "aux-delay-time");
    // The 17 rows above the slider, which begins at row 18 of the cell, so no part of the knob
    // enters the count.
    const auto caption = time.cellBounds.withHeight (17);
    // knobPoint is relative to the slider; adding the slider's corner turns it into a position in
    // the painted image.
    const auto spot = time.slider.getBounds().getTopLeft() + knobPoint (time.slider).roundToInt();
    const juce::Colour panel (0xff22262d);

    // The editor opens in synchronised mode, so this picture must be taken before the mode box is
    // changed.
    const auto synchronised = paintToImage (*editor);
    // Id 2 selects milliseconds. The synchronous notification runs the change handler before the
    // call returns, so the next painting already shows the new state.
    editor->getDelayModeBox().setSelectedId (2, juce::sendNotificationSync);
    const auto milliseconds = paintToImage (*editor);

    EXPECT_GT (countNear (milliseconds, caption, over (panel, blue, 0.95f), 8), 5);
    // The two opacities are far apart: red goes from 34 in the panel to about 110 at 0.95 but only
    // 61 at 0.34, well beyond the tolerance of 8. The check after this one makes sure the caption
    // is faded and not missing.
    EXPECT_EQ (countNear (synchronised, caption, over (panel, blue, 0.95f), 8), 0);
    EXPECT_GT (countNear (synchronised, caption, over (panel, blue, 0.34f), 8), 5);
    EXPECT_TRUE (pixelIs (milliseconds, spot.x, spot.y, blue, 8));
    EXPECT_LT (synchronised.getPixelAt (spot.x, spot.y).getBrightness(),
               0.6f * milliseconds.getPixelAt (spot.x, spot.y).getBrightness());
}

TEST (AuxEditorPainting, ATinyKnobBoxStillDrawsAnEighteenPixelKnob)
{
    AuxEditorTestHost host (2);
    auto editor = host.makeEditor();
    auto& slider = auxKnob (*editor, "aux-chorus-depth").slider;
    auto* lookAndFeel = dynamic_cast<AuxInsertEditorComponent::KnobLookAndFeel*> (&slider.getLookAndFeel());
    // The pointer is used directly below, so a slider with another look and feel must end the test
    // here.
    ASSERT_NE (lookAndFeel, nullptr);

    // A software image keeps its pixels in memory, where they can be read back one at a time.
    juce::Image image (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (background);
        // The box is 10 by 10, smaller than the knob may get. The angles are clockwise from the
        // top, and halfway between 1.25 pi and 2.75 pi is 2 pi, so the middle tick points straight
        // up.
        lookAndFeel->drawRotarySlider (g, 25, 25, 10, 10, 0.5f, juce::MathConstants<float>::pi * 1.25f,
                                       juce::MathConstants<float>::pi * 2.75f, slider);
    }
    // The knob image fills (23, 23, 14, 14) around the box's centre (30, 30); ticks reach radius 14.
    EXPECT_FALSE (closeTo (image.getPixelAt (30, 30), background, 10));
    // x = 24 lies outside the box, which starts at 25, but inside the knob image, so it shows that
    // the knob did not shrink to fit.
    EXPECT_FALSE (closeTo (image.getPixelAt (24, 30), background, 10));
    EXPECT_FALSE (closeTo (image.getPixelAt (30, 17), background, 10));   // the middle tick, straight up
    // 18 pixels above the centre is beyond the ticks' radius of 14, so nothing may be painted
    // there.
    EXPECT_TRUE (closeTo (image.getPixelAt (30, 12), background, 2));
}

TEST (AuxEditorPainting, FrenchAndEnglishDifferOnlyInTheirTexts)
{
    juce::Image french, english;
    // One host serves both editors, so the parameters are equal and the language is the only
    // difference between the pictures.
    AuxEditorTestHost host (1);
    {
        auto editor = host.makeEditor();
        french = paintToImage (*editor);
    }
    {
        // Set before the editor is made, so that texts assigned during construction are English as
        // well.
        ScopedLanguage scoped (InterfaceLanguage::English);
        auto editor = host.makeEditor();
        english = paintToImage (*editor);
        EXPECT_EQ (editor->getBypassButton().getButtonText(), "ON");
        EXPECT_EQ (editor->getPresetButtons()[4]->getButtonText(), "Dark");
    }

    EXPECT_GT (differingPixels (french, english, { 16, 9, 290, 24 }), 50);     // RÉVERBÉRATION / REVERB
    EXPECT_GT (differingPixels (french, english, { 614, 12, 190, 30 }), 50);   // the badge
    EXPECT_GT (differingPixels (french, english, { 28, 362, 400, 20 }), 20);   // the caption
    // Leaves out the caption strip at the top and the rows at the bottom of the cell, then 12 more
    // pixels on each side, giving (482, 144, 126, 87). The knob there has to match pixel for
    // pixel.
    const auto decayKnob = juce::Rectangle<int> (470, 114, 150, 148).withTrimmedTop (18).withTrimmedBottom (19).reduced (12);
    EXPECT_EQ (differingPixels (french, english, decayKnob), 0);
}

} // namespace
} // namespace zendrel::test
