// What the groovebox editor paints at its window size (1020 x 548: rows 52 high from y 159,
// step buttons 73 x 34 from x 281 every 79 pixels, volume knobs at x 918), by pixels.

#include "EffectEditorTestSupport.h"
#include "GrooveboxEditorTestHost.h"

namespace zendrel::test
{
namespace
{
using State = pedagogical::GrooveboxState;

// Must stay above evenRow, which is blended from it when the file's constants are initialised in
// order.
const juce::Colour background (0xff15181d);
// Works out at about (29, 33, 39): red, for one, is 21 + 0.74 * (32 - 21).
const juce::Colour evenRow = background.overlaidWith (juce::Colour (0xff20242b).withAlpha (0.74f));
const juce::Colour teal (0xff64c7d5);
const juce::Colour kick (0xffff9f43);




// All three channels must pass: the kick's colour has full red, but its blue of 0x43 keeps it from
// counting as white.
bool isBright (juce::Colour c)
{
    return c.getRed() > 0xd0 && c.getGreen() > 0xd0 && c.getBlue() > 0xd0;
}

// Both indices start at 0. Rows repeat every 56 pixels (52 plus a gap of 4), and the 9 centres a
// 34-pixel button in its row; voice 1, step 3 starts at (518, 224).
juce::Rectangle<int> stepButton (int voice, int step)
{
    return { 281 + 79 * step, 159 + 56 * voice + 9, 73, 34 };
}

// The editor's callbacks point into the host, so the host must be declared first and outlive it.
std::unique_ptr<GrooveboxEditorComponent> makeEditor (GrooveboxTestHost& host)
{
    auto editor = host.makeEditor();
    return editor;
}

TEST (GrooveboxEditorPainting, FrameRowsAndSteps)
{
    GrooveboxTestHost host;
    host.project.voices[0].steps[1] = 2;
    host.project.voices[0].steps[2] = 3;
    host.project.voices[1].steps[3] = 1;
    auto editor = makeEditor (host);
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (colourNear (image, 5, 5, background));
    EXPECT_TRUE (colourNear (image, 700, 100, juce::Colour (0xff20242b)));   // transport panel
    EXPECT_TRUE (colourNear (image, 24, 200, evenRow));                       // kick row, before the colour bar
    // Row 1 covers y 215 to 266; odd rows take a lighter grey than even ones.
    EXPECT_TRUE (colourNear (image, 24, 250, background.overlaidWith (juce::Colour (0xff292e37).withAlpha (0.74f))));
    EXPECT_TRUE (colourNear (image, 28, 185, evenRow.overlaidWith (kick.withAlpha (0.78f))));   // the kick's colour bar

    // An empty step is dark grey; a kick step at level 2 is its colour at 68 % with two white
    // bars and a dark third; level 3 lights all three.
    const auto empty = stepButton (0, 0);
    EXPECT_TRUE (colourNear (image, empty.getX() + 40, empty.getY() + 8, juce::Colour (0xff343a44)));
    const auto medium = stepButton (0, 1);
    const auto mediumFill = evenRow.overlaidWith (kick.withAlpha (0.68f));
    // This point, at y 176, lies just above the bars' area, which starts at y 178, so it shows the
    // plain fill.
    EXPECT_TRUE (colourNear (image, medium.getX() + 60, medium.getY() + 8, mediumFill));
    // The last pixel row of the bars' area: 168 + 2 + 8 + 14 - 1 = 191.
    const int barBottom = medium.getY() + 2 + 8 + (34 - 4 - 16) - 1;
    // Takes off two edges of 2, two insets of 7 and two gaps of 3, leaving 49; the integer
    // division gives 16.
    const int barWidth = (73 - 4 - 14 - 6) / 3;
    // The middles of the three bars fall at x 377, 396 and 415.
    const auto barX = [&] (int i) { return medium.getX() + 2 + 7 + i * (barWidth + 3) + barWidth / 2; };
    EXPECT_TRUE (isBright (image.getPixelAt (barX (0), barBottom)));
    EXPECT_TRUE (isBright (image.getPixelAt (barX (1), barBottom)));
    EXPECT_FALSE (isBright (image.getPixelAt (barX (2), barBottom)));
    EXPECT_TRUE (colourNear (image, barX (2), barBottom, mediumFill.overlaidWith (juce::Colours::black.withAlpha (0.22f))));
    const auto loud = stepButton (0, 2);
    // barBottom still holds here, because both steps are in the kick's row.
    EXPECT_TRUE (isBright (image.getPixelAt (loud.getX() + 2 + 7 + 2 * (barWidth + 3) + barWidth / 2, barBottom)));
    const auto snareSoft = stepButton (1, 3);
    // Level 1 fills at 38 %, over the odd row's own blend.
    EXPECT_TRUE (colourNear (image, snareSoft.getX() + 60, snareSoft.getY() + 8,
                             background.overlaidWith (juce::Colour (0xff292e37).withAlpha (0.74f))
                                 .overlaidWith (juce::Colour (0xffff6b6b).withAlpha (0.38f))));

    // The selected voice (the kick) is outlined in its colour; the snare is not.
    EXPECT_TRUE (colourNear (image, 500, 159, evenRow.overlaidWith (kick.withAlpha (0.9f)), 40));
    // Row 1 begins at y 215. With EXPECT_FALSE a wide tolerance is the stricter one: even a rough
    // likeness to the snare's colour fails.
    EXPECT_FALSE (colourNear (image, 500, 215, juce::Colour (0xffff6b6b), 60));

    // A faint line 5 pixels before step 5 runs over all six rows.
    const int lineX = stepButton (0, 4).getX() - 5;
    // lineX is 597 - 5 = 592. Comparing with a pixel beside it avoids fixing the line's exact
    // colour; y 200 is in the first row and y 480 in the sixth.
    EXPECT_GT (image.getPixelAt (lineX, 200).getBrightness(), image.getPixelAt (lineX - 2, 200).getBrightness());
    EXPECT_GT (image.getPixelAt (lineX, 480).getBrightness(), image.getPixelAt (lineX - 2, 480).getBrightness());

    // The volume knob's spot takes the voice colour.
    const auto spotColour = [] (juce::Colour c) { return std::abs (c.getRed() - 0xff) < 8 && std::abs (c.getGreen() - 0x9f) < 12 && c.getBlue() < 0x60; };
    // Counts over the knob's area instead of reading one pixel, so the spot's exact place does not
    // matter.
    EXPECT_GT (countPixels (image, { 918, 161, 76, 31 }, spotColour), 20);
}

TEST (GrooveboxEditorPainting, PlayingStepAndControllerSelection)
{
    GrooveboxTestHost host;
    // Set before the editor is built, as the test makes no timer tick of its own.
    host.currentStep = 2;
    auto editor = makeEditor (host);
    editor->handleControllerMidi (controller (115, 127), false);   // selects the snare
    const auto image = paintToImage (*editor);

    for (int voice = 0; voice < 6; ++voice)
    {
        const auto playing = stepButton (voice, 2);
        EXPECT_TRUE (colourNear (image, playing.getX() + 40, playing.getY() + 2, teal, 40)) << voice;   // 2-pixel teal outline
        const auto other = stepButton (voice, 3);
        // The gap between the tolerances, 40 for a match and 60 for a mismatch, keeps a
        // half-tinted pixel from passing as either.
        EXPECT_FALSE (colourNear (image, other.getX() + 40, other.getY() + 2, teal, 60)) << voice;
    }

    EXPECT_TRUE (colourNear (image, 500, 215, juce::Colour (0xffff6b6b), 60));   // the snare row's outline
    // The outline must have left the kick's row, not just been added to the snare's.
    EXPECT_FALSE (colourNear (image, 500, 159, kick, 60));
}

TEST (GrooveboxEditorPainting, StepNumbersOneAndFiveStandOut)
{
    GrooveboxTestHost host;
    auto editor = makeEditor (host);
    const auto image = paintToImage (*editor);
    // Uses countPixels only as a loop over the strip from y 132 to 158, right above the rows: the
    // test function keeps the highest green, and its false result leaves the count unused.
    const auto brightest = [&image] (int step) {
        int best = 0;
        const auto box = stepButton (0, step).withY (132).withHeight (27);
        countPixels (image, box, [&best] (juce::Colour c) {
            best = juce::jmax (best, (int) c.getGreen());
            return false;
        });
        return best;
    };
    EXPECT_GT (brightest (0), 0xd8);
    EXPECT_GT (brightest (4), 0xd8);
    for (const int step : { 1, 2, 3, 5, 6, 7 })
    {
        EXPECT_LT (brightest (step), 0xb8) << step;
        // The lower bound shows that the plain numbers are drawn at all.
        EXPECT_GT (brightest (step), 0x70) << step;
    }
}

TEST (GrooveboxEditorPainting, TextsFollowTheLanguage)
{
    GrooveboxTestHost host;
    auto french = makeEditor (host);
    const auto inFrench = paintToImage (*french);
    juce::String englishName;
    juce::Image inEnglish;
    {
        // Declared before the editor, so English stays installed until that editor is destroyed.
        const ScopedEnglish english;
        auto englishEditor = makeEditor (host);
        // Painted before the sync mode changes below, so both pictures show the same pattern and
        // settings.
        inEnglish = paintToImage (*englishEditor);
        englishName = controlById<juce::ComboBox> (*englishEditor, "groove-variant-2").getName();
        EXPECT_EQ (controlById<juce::Button> (*englishEditor, "groove-standalone-transport").getButtonText(), "PROJECT TRANSPORT");
        EXPECT_EQ (controlById<juce::ComboBox> (*englishEditor, "groove-sync-mode").getText(), "PROJECT SYNC");
        EXPECT_EQ (controlById<juce::Button> (*englishEditor, "groove-step-0-0").getName(), "KICK, step 1, velocity off");
        EXPECT_EQ (controlById<juce::ComboBox> (*englishEditor, "groove-variant-0").getText(), "Round");
        EXPECT_EQ (frenchTextsLeft (*englishEditor), std::vector<juce::String>());
        // The synchronous notification lets the next line read the new button text at once; the
        // second search then covers texts that the mode change brought in.
        controlById<juce::ComboBox> (*englishEditor, "groove-sync-mode").setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (controlById<juce::Button> (*englishEditor, "groove-standalone-transport").getButtonText(), "PLAY");
        EXPECT_EQ (frenchTextsLeft (*englishEditor), std::vector<juce::String>());
    }
    EXPECT_EQ (englishName, "Sound CLOSED HH");

    const auto legendWord = juce::Rectangle<int> (18, 499, 70, 31);
    const auto subtitle = juce::Rectangle<int> (228, 18, 500, 40);
    EXPECT_GT (differingPixels (inFrench, inEnglish, legendWord), 20);
    EXPECT_GT (differingPixels (inFrench, inEnglish, subtitle), 50);
    EXPECT_GT (differingPixels (inFrench, inEnglish, { 26, 327, 104, 52 }), 20);   // "CLAP" stays, "HH OUVERT" does not
    // An exact match also shows that the language does not shift the layout here.
    EXPECT_EQ (differingPixels (inFrench, inEnglish, stepButton (3, 3)), 0);       // the steps have no words
}

TEST (GrooveboxEditorPainting, EveryControlExplainsItself)
{
    GrooveboxTestHost host;
    auto editor = makeEditor (host);
    // Comparing the list itself, not its size, puts its entries in the failure message.
    EXPECT_EQ (controlsWithoutTooltip (*editor), std::vector<juce::String>());
}

} // namespace
} // namespace zendrel::test
