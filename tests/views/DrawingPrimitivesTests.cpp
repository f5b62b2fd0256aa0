/*
 * Paints the drawing primitives into off-screen images and checks chosen pixels, colour counts or
 * whole regions against worked-out geometry and colours. Shapes that stand alone are painted on a
 * transparent image, so alpha tells what was covered; strip controls are painted on an opaque
 * slate backdrop, so blended colours can be computed. Most groups keep a small table of cases or a
 * draw lambda that varies one or two arguments and compares the results. Sample points are tied to
 * the areas passed to the draw calls, so moving an area means working its points out again.
 */
#include "PixelTestSupport.h"

#include "views/DrawingPrimitives.h"
#include "views/SubtleNavigationLookAndFeel.h"

using namespace zendrel;
using namespace zendrel::test;

namespace
{
const juce::Colour red (0xffe15b64);
// Opaque, so that a translucent wash or outline has one predictable result: the expected colours
// below come from overlaidWith() on the colour beneath.
const juce::Colour slateBackground (0xff22262d);

// Scales the grid point and truncates it to a pixel: { 2.5, 12 } at scale 2 reads pixel (5, 24).
// More than half coverage is asked for, so an antialiased edge may pass but a faint fringe does
// not.
bool covered (const juce::Image& image, juce::Point<float> gridPoint, float scale)
{
    return image.getPixelAt ((int) (gridPoint.x * scale), (int) (gridPoint.y * scale)).getAlpha() > 128;
}

// Asks for exactly zero alpha, so an outside point must keep clear of antialiased edges. JUCE
// answers transparent for a pixel outside the image, so a point off the 24-unit grid would pass
// here without proving anything.
bool empty (const juce::Image& image, juce::Point<float> gridPoint, float scale)
{
    return image.getPixelAt ((int) (gridPoint.x * scale), (int) (gridPoint.y * scale)).getAlpha() == 0;
}
} // namespace

//==============================================================================
TEST (Icons, EachIconCoversItsShapeAndLeavesItsHolesOpen)
{
    struct Case
    {
        int icon;
        juce::Point<float> inside, outside;
    };

    // Points on the 24-unit grid: one the icon must cover, one it must leave transparent.
    const Case cases[] = {
        { IconType::play, { 10, 12 }, { 3, 12 } },       { IconType::pause, { 8, 12 }, { 12, 12 } },
        { IconType::stop, { 12, 12 }, { 3, 3 } },        { IconType::record, { 12, 12 }, { 3, 12 } },
        { IconType::metronome, { 12, 20 }, { 12, 14 } }, { IconType::monoTrack, { 5, 12 }, { 12, 12 } },
        { IconType::stereoTrack, { 2.5f, 12 }, { 12, 12 } }, { IconType::midiNote, { 7, 17.5f }, { 15, 16 } },
        { IconType::instrument, { 2.5f, 12 }, { 12, 16 } },  { IconType::audioWaveform, { 3, 12 }, { 3, 5 } },
        { IconType::groupBus, { 18, 12 }, { 18, 5 } },   { IconType::auxBus, { 5, 12 }, { 5, 5 } },
        { IconType::chevronRight, { 16, 12 }, { 9, 12 } }, { IconType::chevronDown, { 12, 16 }, { 12, 9 } },
        { IconType::more, { 12, 12 }, { 12, 5 } },       { IconType::settings, { 20, 12 }, { 5, 9 } },
        { IconType::power, { 4.5f, 12 }, { 12, 19.5f } },
    };

    for (const auto& c : cases)
    {
        // A 48-px square over the 24-unit grid gives scale 2, the 2.0f passed to the two checks
        // below; the area and that factor have to change together.
        const auto image = paintImage (48, 48, [&] (juce::Graphics& g) { drawIcon (g, c.icon, { 0, 0, 48, 48 }, red, 1.0f); });
        EXPECT_TRUE (covered (image, c.inside, 2.0f)) << "icon " << c.icon;
        EXPECT_TRUE (empty (image, c.outside, 2.0f)) << "icon " << c.icon;
    }

    // These two values lie just outside either end of the icon range; both must give an empty,
    // unfilled shape.
    for (int unknown : { -1, (int) IconType::count })
    {
        const auto shape = makeIconShape (unknown);
        EXPECT_TRUE (shape.path.isEmpty());
        EXPECT_FALSE (shape.filled);
    }
}

TEST (Icons, GridIsCentredInTheAreaAndScaledToItsSmallerSide)
{
    // A 48 × 24 area keeps the grid at scale 1, centred horizontally: the disc spans x 17 to 31.
    const auto wide = paintImage (48, 24, [] (juce::Graphics& g) { drawIcon (g, IconType::record, { 0, 0, 48, 24 }, red, 1.0f); });
    // Scale 1 leaves 24 spare columns, 12 on each side, which puts the grid's centre at x 24. A
    // grid stuck to the left would centre the disc at x 12 and miss this pixel; one stretched to
    // the width would span x 10 to 38 and cover the two pixels expected empty below.
    EXPECT_TRUE (closeTo (wide.getPixelAt (24, 12), red));
    EXPECT_TRUE (closeTo (wide.getPixelAt (18, 12), red));
    EXPECT_TRUE (closeTo (wide.getPixelAt (29, 12), red));
    EXPECT_EQ (wide.getPixelAt (15, 12).getAlpha(), 0);
    EXPECT_EQ (wide.getPixelAt (33, 12).getAlpha(), 0);

    // An area without size gives scale 0 and must leave no mark, not even a speck at (10, 10).
    const auto none = paintImage (24, 24, [] (juce::Graphics& g) { drawIcon (g, IconType::record, { 10, 10, 0, 0 }, red, 1.0f); });
    EXPECT_EQ (countVisible (none, none.getBounds()), 0);
}

TEST (Icons, DrawnInTheirColourWithTheOpacityApplied)
{
    const auto image = paintImage (24, 24, [] (juce::Graphics& g) { drawIcon (g, IconType::stop, { 0, 0, 24, 24 }, red, 0.5f); });
    // Nothing lies beneath the icon, so the opacity shows up directly as the pixel's alpha instead
    // of as a blend.
    EXPECT_TRUE (closeTo (image.getPixelAt (12, 12), red.withAlpha (0.5f)));
}

TEST (Icons, DrawablesFillSolidIconsAndStrokeOutlines)
{
    const juce::Colour green (0xff63b3a4);

    // drawWithin() fits the drawable's own bounds into the square, not the 24-unit grid. That is
    // why the ring checked below reaches the top rows of the image.
    auto drawDrawable = [] (const juce::Drawable& d) {
        return paintImage (48, 48, [&] (juce::Graphics& g) { d.drawWithin (g, { 0, 0, 48, 48 }, juce::RectanglePlacement::centred, 1.0f); });
    };

    // The returned pointer is a temporary that lives until the end of the statement, which is long
    // enough because the lambda finishes painting before it returns.
    const auto solid = drawDrawable (*createIconDrawable (IconType::stop, green));
    EXPECT_TRUE (closeTo (solid.getPixelAt (24, 24), green));

    // The ring is stroked: its middle stays transparent and its edge takes the colour.
    const auto ring = drawDrawable (*createIconDrawable (IconType::monoTrack, green));
    EXPECT_EQ (ring.getPixelAt (24, 24).getAlpha(), 0);
    // Row 1 lies on the thin, antialiased stroke, hence the wide tolerance of 40.
    EXPECT_TRUE (closeTo (ring.getPixelAt (24, 1), green, 40));
}

TEST (Icons, ToggleIconsGiveTheNormalAndTheToggledImages)
{
    juce::DrawableButton button ("play", juce::DrawableButton::ImageFitted);
    button.setClickingTogglesState (true);
    setToggleIcons (button, IconType::play, juce::Colour (0xffe9edf2), IconType::pause, juce::Colour (0xff171a1f));

    // The cast holds only while a filled icon is a single DrawablePath; the assertion stops the
    // test before a null pointer is used.
    auto* off = dynamic_cast<juce::DrawablePath*> (button.getCurrentImage());
    ASSERT_NE (off, nullptr);
    EXPECT_EQ (off->getFill().colour, juce::Colour (0xffe9edf2));
    // The path keeps its grid coordinates: fitting it to the button must not rewrite the path
    // itself.
    EXPECT_EQ (off->getPath().getBounds(), makeIconShape (IconType::play).path.getBounds());

    // The button swaps its image at once even without notifying listeners. The image has to be
    // fetched again afterwards, as the pointer above still refers to the untoggled one.
    button.setToggleState (true, juce::dontSendNotification);
    auto* on = dynamic_cast<juce::DrawablePath*> (button.getCurrentImage());
    ASSERT_NE (on, nullptr);
    EXPECT_EQ (on->getFill().colour, juce::Colour (0xff171a1f));
    EXPECT_EQ (on->getPath().getBounds(), makeIconShape (IconType::pause).path.getBounds());
}

//==============================================================================
TEST (FaderCap, DrawnUprightAroundItsCentreInTheColourOfTheStrip)
{
    const juce::Colour accent (0xffb69ad9), other (0xff7189c7);
    // Four image pixels per drawn pixel let the cap's fractional size be measured to a quarter of
    // a pixel.
    const float scale = 4.0f;
    const auto image = paintImage (100, 100, [&] (juce::Graphics& g) { drawFaderCap (g, 50, 50, accent); }, scale);

    // 12.5 px wide and 28 px tall around (50, 50).
    int left = 1000, right = -1, top = 1000, bottom = -1;
    // Finds the bounding box of what was drawn, skipping the faintest antialiased fringe. The
    // limits start inside out, so a blank image gives a width of -1000 / 4 = -250 and fails the
    // checks.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // An exact cap covers image columns 175 to 224: (224 - 175 + 1) / 4 = 12.5. The + 1 counts
    // both end pixels.
    EXPECT_NEAR ((right - left + 1) / scale, 12.5f, 0.6f);
    EXPECT_NEAR ((bottom - top + 1) / scale, 28.0f, 0.6f);
    // The midpoint lies between the outer edges of the first and last pixels: (175 + 224 + 1) / 8
    // = 50.
    EXPECT_NEAR ((left + right + 1) / (2.0f * scale), 50.0f, 0.5f);
    EXPECT_NEAR ((top + bottom + 1) / (2.0f * scale), 50.0f, 0.5f);

    // Only the carrier bars take the colour; the pointers and centre bar stay white.
    EXPECT_GT (countColour (image, image.getBounds(), accent, 6), 20);
    EXPECT_GT (countColour (image, image.getBounds(), juce::Colours::white, 6), 20);

    const auto recoloured = paintImage (100, 100, [&] (juce::Graphics& g) { drawFaderCap (g, 50, 50, other); }, scale);
    // No trace of the first colour may remain, so the carrier bars take their colour from the
    // argument alone.
    EXPECT_EQ (countColour (recoloured, recoloured.getBounds(), accent, 6), 0);
    EXPECT_GT (countColour (recoloured, recoloured.getBounds(), other, 6), 20);
}

TEST (FaderCap, ValueTextEndsJustLeftOfTheCap)
{
    const auto image = paintImage (200, 40, [] (juce::Graphics& g) {
        // The literal is split in two because a hex escape takes in every hex digit that follows:
        // joined up, the 12 would become part of the last escape.
        drawFaderValueText (g, 0, 100, 20, utf8 ("\xe2\x88\x92" "12.5 dB"), 9.0f);
    });

    // The right edge is round(100 - 6.25) - 2 = 92.
    EXPECT_GT (countVisible (image, { 0, 0, 92, 40 }), 0);
    // The 6.25 is half the cap's 12.5-px width. Everything from x 92 rightwards must be empty, and
    // the next two checks confine the text to rows 11 to 28, centred on y 20.
    EXPECT_EQ (countVisible (image, { 92, 0, 108, 40 }), 0);
    EXPECT_EQ (countVisible (image, { 0, 0, 92, 11 }), 0);
    EXPECT_EQ (countVisible (image, { 0, 29, 92, 11 }), 0);
}

//==============================================================================
TEST (PanControl, TextsAndKnobFollowThePan)
{
    struct Case
    {
        double pan;
        const char* text;
    };
    // Percentages are rounded before the side is chosen: 0.004 gives 0.4, which rounds to 0 and
    // reads "C" with no side letter, while 0.255 gives 25.5 and reads 26.
    const Case cases[] = { { 0.0, "C" }, { 0.004, "C" }, { -0.004, "C" }, { -0.5, "L 50" }, { 1.0, "R 100" }, { 0.255, "R 26" } };

    for (const auto& c : cases)
        EXPECT_EQ (formatPanText (c.pan), c.text) << c.pan;

    const juce::Colour accent (0xff63b3a4);
    auto draw = [&] (double pan, bool highlighted) {
        return paintOnBackground (120, 28, slateBackground,
                                  [&] (juce::Graphics& g) { drawPanControl (g, { 0, 0, 120, 28 }, pan, accent, highlighted); });
    };

    // The knob stops at the ends; the value text is drawn from the pan as given.
    const juce::Rectangle<int> knobArea (27, 0, 120 - 27 - 34, 28);
    EXPECT_TRUE (sameImage (draw (-1.0, false), draw (-1.6, false), knobArea));
    // Without this, a knob that ignored the pan altogether would pass the check above.
    EXPECT_FALSE (sameImage (draw (-1.0, false), draw (0.0, false), knobArea));

    // Highlighted: a faint wash of the colour behind everything.
    EXPECT_TRUE (closeTo (draw (0.0, true).getPixelAt (3, 2), slateBackground.overlaidWith (accent.withAlpha (0.08f)), 2));
    // Tolerance 0: without the highlight this corner must be the untouched backdrop.
    EXPECT_TRUE (closeTo (draw (0.0, false).getPixelAt (3, 2), slateBackground, 0));
}

//==============================================================================
TEST (StripControls, LabelButtonBrightensUnderTheMouse)
{
    const juce::Colour accent (0xff7189c7);
    const juce::Colour hoverText (0xffe9edf2);
    auto draw = [&] (bool hovered) {
        return paintOnBackground (120, 40, slateBackground,
                                  [&] (juce::Graphics& g) { drawLabelButton (g, { 10, 10, 100, 20 }, "OUT MASTER", accent, hovered); });
    };

    const auto idle = draw (false), hovered = draw (true);
    // The button spans x 10 to 109 and y 10 to 29, so (14, 27) shows its fill low on the left,
    // away from the caption.
    EXPECT_TRUE (closeTo (idle.getPixelAt (14, 27), juce::Colour (0xff333943), 0));
    EXPECT_TRUE (closeTo (hovered.getPixelAt (14, 27), juce::Colour (0xff424a55), 0));

    const juce::Rectangle<int> textArea (14, 11, 80, 18);
    EXPECT_EQ (countColour (idle, textArea, hoverText, 20), 0);
    // Few pixels of small antialiased text reach the full text colour, so a handful within
    // tolerance 20 is enough.
    EXPECT_GT (countColour (idle, textArea, accent, 20), 5);
    EXPECT_GT (countColour (hovered, textArea, hoverText, 20), 5);
}

TEST (StripControls, TogglePillFillsByState)
{
    const juce::Colour accent (0xffffc857);
    struct Case
    {
        bool on, enabled;
        juce::Colour fill;
    };
    // A pill that is on looks the same whether enabled or not. One that is off but enabled moves
    // 68% of the way to the slot grey, about (114, 101, 72) here, and one that is off and disabled
    // drops the accent for a fixed grey.
    const Case cases[] = {
        { true, true, accent },
        { true, false, accent },
        { false, true, accent.interpolatedWith (juce::Colour (0xff303741), 0.68f) },
        { false, false, juce::Colour (0xff3a414b) },
    };

    for (const auto& c : cases)
    {
        const auto image = paintOnBackground (40, 30, slateBackground, [&] (juce::Graphics& g) {
            g.setFont (juce::Font (9.0f, juce::Font::bold));
            drawTogglePill (g, { 5, 4, 24, 22 }, "S", c.on, accent, c.enabled);
        });
        // Near the bottom left corner of the pill, clear of the letter in its middle.
        EXPECT_TRUE (closeTo (image.getPixelAt (7, 23), c.fill, 1)) << c.on << c.enabled;
        // No outline: the edge pixel is the fill too.
        EXPECT_TRUE (closeTo (image.getPixelAt (5, 15), c.fill, 1)) << c.on << c.enabled;
    }
}

TEST (StripControls, InsertSlotShowsOnOffTextFromNinetyPixels)
{
    const juce::Colour accent (0xff63b3a4);
    auto draw = [&] (int width, bool enabled) {
        return paintOnBackground (140, 30, slateBackground, [&] (juce::Graphics& g) {
            // The last argument is the mouse position; -1000 lies far outside, so nothing is drawn
            // as hovered.
            drawInsertSlot (g, { 0, 5, width, 20 }, "EQ", enabled, accent, { -1000, -1000 });
        });
    };

    // One pixel on either side of the width at which the power cell grows from 20 to 38 px and
    // gains its text.
    const auto narrow = draw (89, true), wide = draw (90, true);
    const auto powerFill = accent.brighter (0.18f), bodyFill = accent.darker (0.08f);

    // Past a 20-px power cell the body begins; a 38-px cell reaches x 37.
    EXPECT_TRUE (closeTo (narrow.getPixelAt (30, 7), bodyFill, 1));
    EXPECT_TRUE (closeTo (wide.getPixelAt (30, 7), powerFill, 1));

    const juce::Colour ink (0xff101419);
    // Columns 21 to 34 lie right of a 20-px cell but inside a 38-px one, so ink here can only come
    // from the wider cell's text.
    const juce::Rectangle<int> onText (21, 9, 14, 12);
    EXPECT_EQ (countColour (narrow, onText, ink, 40), 0);
    EXPECT_GT (countColour (wide, onText, ink, 40), 3);

    // A switched-off insert: grey body, red-brown power cell and a reddish outline.
    const auto off = draw (122, false);
    EXPECT_TRUE (closeTo (off.getPixelAt (60, 7), juce::Colour (0xff303640), 1));
    EXPECT_TRUE (closeTo (off.getPixelAt (20, 7), juce::Colour (0xff563137), 1));
    // Row 24 is the slot's last row (5 + 20 - 1), where the translucent outline lies over the
    // body; antialiasing calls for the looser tolerance.
    EXPECT_TRUE (closeTo (off.getPixelAt (60, 24), juce::Colour (0xff303640).overlaidWith (juce::Colour (0xffd47777).withAlpha (0.78f)), 6));

    // The mouse at (60, 10) is inside the slot, and the outline brightens by 0.35 instead of the
    // 0.12 checked against the unhovered slot.
    const auto hovered = paintOnBackground (140, 30, slateBackground, [&] (juce::Graphics& g) {
        drawInsertSlot (g, { 0, 5, 122, 20 }, "EQ", true, accent, { 60, 10 });
    });
    EXPECT_TRUE (closeTo (hovered.getPixelAt (60, 24), bodyFill.overlaidWith (accent.brighter (0.35f).withAlpha (0.78f)), 6));
    EXPECT_TRUE (closeTo (wide.getPixelAt (60, 24), bodyFill.overlaidWith (accent.brighter (0.12f).withAlpha (0.78f)), 6));
}

TEST (StripControls, SendSlotKnobStopsAtItsEndsAndButtonsShowTheirState)
{
    const juce::Colour accent (0xff7189c7);
    auto draw = [&] (double dB, bool muted, bool preFader) {
        return paintOnBackground (140, 40, slateBackground, [&] (juce::Graphics& g) {
            drawSendSlot (g, { 6, 6, 122, 28 }, 0, "Delay", dB, muted, preFader, accent, { -1000, -1000 });
        });
    };

    // Only the knob's cell is compared, since other parts of the slot may change with the level.
    const juce::Rectangle<int> knobCell (8, 7, 25, 26);
    EXPECT_TRUE (sameImage (draw (-60.0, false, false), draw (-75.0, false, false), knobCell));
    EXPECT_TRUE (sameImage (draw (0.0, false, false), draw (4.0, false, false), knobCell));
    // The middle position must differ from both ends, or a knob that stands still would pass the
    // two checks above.
    EXPECT_FALSE (sameImage (draw (-30.0, false, false), draw (-60.0, false, false), knobCell));
    EXPECT_FALSE (sameImage (draw (-30.0, false, false), draw (0.0, false, false), knobCell));

    // Mute button at x 89 (6 + 82 + 1), 12 × 18, from y 11; pre/post at x 105, 22 × 18.
    const juce::Colour muteBlue (0xff5b8def), slotFill (0xff303741);
    EXPECT_TRUE (closeTo (draw (-6.0, true, false).getPixelAt (90, 26), muteBlue, 1));
    // Unmuted, the blue moves 68% towards the slot fill, the same mix as a toggle pill that is off
    // but enabled.
    EXPECT_TRUE (closeTo (draw (-6.0, false, false).getPixelAt (90, 26), muteBlue.interpolatedWith (slotFill, 0.68f), 1));
    EXPECT_TRUE (closeTo (draw (-6.0, false, true).getPixelAt (107, 26), slotFill.overlaidWith (accent.withAlpha (0.82f)), 2));
    EXPECT_TRUE (closeTo (draw (-6.0, false, false).getPixelAt (107, 26), juce::Colour (0xff3b424d), 1));
}

TEST (StripControls, SectionToggleFallsBackToTheTranslatedFoldCaption)
{
    for (auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        // Lives for one turn of the loop, so the language is in force for every draw() call below.
        ScopedLanguage scoped (language);
        const auto caption = language == InterfaceLanguage::French ? utf8 ("INSERTS / DÉPARTS") : juce::String ("INSERTS / SENDS");

        auto draw = [] (const juce::String& title) {
            return paintOnBackground (140, 24, slateBackground, [&] (juce::Graphics& g) {
                drawSectionToggle (g, { 6, 2, 122, 20 }, true, juce::Colour (0xff63b3a4), { -1000, -1000 }, title);
            });
        };

        EXPECT_TRUE (sameImage (draw ({}), draw (caption)));
        // A different title must change the picture; otherwise the match above could come from a
        // title that is not drawn at all.
        EXPECT_FALSE (sameImage (draw ({}), draw ("INSERTS")));
    }
}

//==============================================================================
TEST (FileAndLayoutLabels, ChannelLabelsAndSupportedAudioFiles)
{
    EXPECT_EQ (channelLayoutLabel (1), "MONO");
    EXPECT_EQ (channelLayoutLabel (2), utf8 ("STÉRÉO"));
    // A channel count of 0 takes the stereo label too.
    EXPECT_EQ (channelLayoutLabel (0), utf8 ("STÉRÉO"));

    struct Case
    {
        const char* name;
        bool supported;
    };
    // Case does not matter, only the last extension counts, and a bare "wav" has no extension.
    const Case cases[] = { { "TAKE.WAV", true }, { "loop.aif", true }, { "Loop.AIFF", true }, { "take.mp3", false },
                           { "wav", false },     { "take.wav.txt", false } };

    // The folder only serves to build an absolute path. No file is created, so the answer has to
    // come from the name.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& c : cases)
        EXPECT_EQ (isSupportedAudioFile (folder.getChildFile (c.name)), c.supported) << c.name;
}

//==============================================================================
TEST (NavigationScrollBar, ThumbThickensUnderTheMouseAndWhileDragged)
{
    SubtleNavigationLookAndFeel lookAndFeel;
    // False makes the bar horizontal, matching the flag passed to drawScrollbar() below.
    juce::ScrollBar bar (false);

    // The painted thickness, read as the summed coverage down one column.
    auto thicknessAt = [&] (int column, bool over, bool down, juce::Colour& colour) {
        const auto image = paintImage (200, 20, [&] (juce::Graphics& g) {
            // The thumb starts at 40 and is 60 long, so column 70 is its middle and column 150
            // shows the bare track.
            lookAndFeel.drawScrollbar (g, bar, 0, 0, 200, 20, false, 40, 60, over, down);
        });
        float sum = 0.0f;
        for (int y = 0; y < 20; ++y)
            sum += image.getPixelAt (column, y).getFloatAlpha();
        colour = image.getPixelAt (column, 10);
        return sum;
    };

    struct Case
    {
        bool over, down;
        float thickness;
        juce::uint32 colour;
    };
    // Dragging gives the full 8 px even when the mouse has left the bar; hovering and dragging
    // share one colour.
    const Case cases[] = { { false, false, 6.0f, 0xff596772 }, { true, false, 7.0f, 0xff718c8c }, { true, true, 8.0f, 0xff718c8c },
                           { false, true, 8.0f, 0xff718c8c } };

    for (const auto& c : cases)
    {
        juce::Colour colour;
        EXPECT_NEAR (thicknessAt (70, c.over, c.down, colour), c.thickness, 0.05f);
        EXPECT_EQ (colour, juce::Colour (c.colour));
    }

    // Beyond the thumb only the 3-px track line shows.
    juce::Colour track;
    EXPECT_NEAR (thicknessAt (150, false, false, track), 3.0f, 0.05f);
    EXPECT_EQ (track, juce::Colour (0xff343c46));
}
