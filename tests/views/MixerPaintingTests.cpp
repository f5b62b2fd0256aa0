/*
 * Checks the mixer's pixels. Each test paints a MixerView into an image, then either compares a
 * rectangle with a second picture or counts pixels of a known colour there. A new view is made for
 * each picture, so what carries over from one to the next is the model and the current language,
 * and view state is set in the prepare callback. Rectangles are in view coordinates and repeat the
 * column arithmetic of the layout, so moving a control means moving its rectangle here too.
 */
#include "MixerFixture.h"

#include "views/DrawingPrimitives.h"
#include "views/MixerLayout.h"

using namespace zendrel;
using namespace zendrel::test;

namespace
{
// Most checks compare these with zero tolerance, so a change of palette in the view has to be
// repeated here.
const juce::Colour audioBody (0xff2c313a), instrumentBody (0xff302a3b), busBody (0xff252934), masterPanel (0xff111419);
const juce::Colour audioAccent (0xff63b3a4), instrumentAccent (0xffb69ad9), unavailable (0xffff8b73), faderTrack (0xff414852);

// The callback runs after the view has its size, so a scroll position or levels set there are not
// touched by the resize. The model is taken by reference and edits to it last beyond the call.
juce::Image paintMixer (pedagogical::ProjectModel& model, int width = 1180, int height = 380,
                        const std::function<void (MixerView&)>& prepare = {})
{
    MixerView view (model);
    view.setSize (width, height);
    if (prepare)
        prepare (view);
    return paintToImage (view);
}

} // namespace

TEST (MixerPainting, FooterTextsInBothLanguages)
{
    MixerProject project (9, 0, 1, 2);
    // The footer is the 20 px below the strips, from y = 360. The caption spans the buses, from
    // the first group at 708 to the right edge, with a 6 px margin and 5 px more around the text.
    const juce::Rectangle<int> counter (5, 361, 90, 18);
    const int captionX = 708 + 6, captionWidth = 1180 - 708 - 12;
    const juce::Rectangle<int> caption (captionX + 5, 362, captionWidth - 10, 16);

    struct Case
    {
        InterfaceLanguage language;
        const char *counterText, *captionText;
    };
    // The counter literal is cut before the 7, which would otherwise be read as one more digit of
    // the \x93 escape.
    const Case cases[] = {
        { InterfaceLanguage::French, "PISTES  4\xe2\x80\x93" "7 / 9", "BUS FIXES \xc2\xb7 GROUPES \xc2\xb7 AUX \xc2\xb7 MASTER" },
        { InterfaceLanguage::English, "TRACKS  4\xe2\x80\x93" "7 / 9", "FIXED BUSES \xc2\xb7 GROUPS \xc2\xb7 AUX \xc2\xb7 MASTER" },
    };

    for (const auto& c : cases)
    {
        ScopedLanguage language (c.language);
        const auto mixer = paintMixer (project.model, 1180, 380, [] (MixerView& v) {
            // Strip 3 counted from zero is track 4, and four fit at this width: 4 to 7 of 9.
            v.firstVisibleStrip = 3;
            v.firstVisibleTrackId = {};
        });

        // The reference holds just the background and the text, so it is comparable inside this
        // rectangle and nowhere else.
        const auto counterReference = paintImage (1180, 380, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xff191d23));
            g.setColour (juce::Colour (0xff9ca6b3));
            g.setFont (juce::Font (8.0f, juce::Font::bold));
            g.drawFittedText (utf8 (c.counterText), counter, juce::Justification::centredLeft, 1);
        });
        // Guards the comparison below: if no glyphs were drawn, two blank rectangles would match.
        EXPECT_GT (countPixels (counterReference, counter, [] (juce::Colour p) { return p != juce::Colour (0xff191d23); }), 30);
        EXPECT_TRUE (sameImage (mixer, counterReference, counter)) << c.counterText;

        const auto captionReference = paintImage (1180, 380, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xff151920));
            g.setColour (juce::Colour (0xffd19a5b));
            g.setFont (juce::Font (8.0f, juce::Font::bold));
            g.drawFittedText (utf8 (c.captionText), caption, juce::Justification::centred, 1);
        });
        EXPECT_GT (countPixels (captionReference, caption, [] (juce::Colour p) { return p != juce::Colour (0xff151920); }), 60);
        EXPECT_TRUE (sameImage (mixer, captionReference, caption)) << c.captionText;
    }
}

TEST (MixerPainting, TranslatedLabelsChangeOnlyTheirPixels)
{
    MixerProject project;
    // Painted before the language changes, which makes this the French side of the comparison.
    const auto french = paintMixer (project.model);
    ScopedLanguage english (InterfaceLanguage::English);
    const auto translated = paintMixer (project.model);

    // The group's "SOUS-GROUPE" title and the master's outputs line differ; "MASTER" does not.
    EXPECT_FALSE (sameImage (french, translated, { 712, 32, 102, 18 }));
    EXPECT_FALSE (sameImage (french, translated, { 1042, 21, 134, 11 }));
    EXPECT_TRUE (sameImage (french, translated, { 1042, 4, 134, 17 }));
}

TEST (MixerPainting, SelectionOutlineInTheStripAccent)
{
    MixerProject project;
    const auto plain = paintMixer (project.model);
    const auto selected = paintMixer (project.model, 1180, 380, [] (MixerView& v) { v.selectedTrackIds = { "a1", "i1" }; });

    // A track's body starts 4 px inside its 142 px column: x = 4 for a1, 146 for a2 and 284 + 4 =
    // 288 for i1. The outline is two pixels wide and drawn inside the body, so 4 and 5 take the
    // accent and 6 is body again.
    EXPECT_TRUE (closeTo (plain.getPixelAt (4, 150), audioBody, 0));
    EXPECT_TRUE (closeTo (selected.getPixelAt (4, 150), audioAccent, 0));
    EXPECT_TRUE (closeTo (selected.getPixelAt (5, 150), audioAccent, 0));
    EXPECT_TRUE (closeTo (selected.getPixelAt (6, 150), audioBody, 0));
    EXPECT_TRUE (closeTo (plain.getPixelAt (288, 150), instrumentBody, 0));
    EXPECT_TRUE (closeTo (selected.getPixelAt (288, 150), instrumentAccent, 0));
    EXPECT_TRUE (closeTo (selected.getPixelAt (146, 150), audioBody, 0)) << "a2 is not selected";
}

TEST (MixerPainting, CompactLayoutHasNoFoldingControls)
{
    MixerProject project;
    auto expandAll = [] (MixerView& v) { v.expandedStripIds = { "a1", "i1", "g1" }; };
    auto compactly = [&] (bool expanded) {
        return paintMixer (project.model, 1180, 200, [&] (MixerView& v) {
            v.compact = true;
            if (expanded)
                expandAll (v);
        });
    };

    EXPECT_TRUE (sameImage (compactly (false), compactly (true)));
    // Shows that the expanded ids do change the full layout; without this, the equality above
    // could hold because folding had no effect at all.
    EXPECT_FALSE (sameImage (paintMixer (project.model), paintMixer (project.model, 1180, 380, expandAll)));

    // No insert slot anywhere, the master's included: no power cell in its off colour.
    const auto compact = compactly (true);
    EXPECT_EQ (countColour (compact, compact.getBounds(), juce::Colour (0xff563137), 0), 0);
    const auto developed = paintMixer (project.model, 1180, 380, expandAll);
    // The colour does appear in the full layout, so the count of zero above is not due to a wrong
    // value. The master shows its slots without being in the expanded list.
    EXPECT_GT (countColour (developed, { 1038, 0, 142, 100 }, juce::Colour (0xff563137), 0), 0);
}

TEST (MixerPainting, OutputLabelNamesTheGroupOrMaster)
{
    MixerProject project;
    const juce::Rectangle<int> outputButton (4 + 1 + 22 + 56, 30, 54, 18);
    // Both fields are written on each call because the model keeps the values of the call before.
    auto withOutput = [&] (const juce::String& output, const juce::String& groupName) {
        project.model.tracks[0].output = output;
        project.model.groupTracks[0].name = groupName;
        return paintMixer (project.model);
    };

    const auto toMaster = withOutput ("master", "Bus A");
    // A group that happens to be called "MASTER" must give the same label, which shows that the
    // label is the group's name and not its id. Only the button is compared, since the group's own
    // title changes as well.
    EXPECT_TRUE (sameImage (toMaster, withOutput ("g1", "MASTER"), outputButton));
    // An output that matches no group is labelled as the master.
    EXPECT_TRUE (sameImage (toMaster, withOutput ("no-such-group", "Bus A"), outputButton));
    EXPECT_FALSE (sameImage (toMaster, withOutput ("g1", "Bus A"), outputButton));
}

TEST (MixerPainting, ArmedTrackMetersItsInput)
{
    MixerProject project;
    const juce::Rectangle<int> meter (96, 238, 44, 112);
    auto paintWithLevels = [&] (bool armed) {
        project.model.tracks[0].recordArmed = armed;
        return paintMixer (project.model, 1180, 380, [] (MixerView& v) {
            // The six strip levels are silent and the first input is at -6 dB, so a lit meter can
            // only come from the input.
            v.setMeterLevels (std::vector<LevelPair> (6, { -100.0f, -100.0f }), { { -6.0f, -6.0f }, { -100.0f, -100.0f } }, { -100.0f, -100.0f });
        });
    };

    const auto armed = paintWithLevels (true);
    EXPECT_GT (countColour (armed, meter, juce::Colour (0xffe9666e), 0), 20) << "the IN frame and badge";
    EXPECT_GT (countColour (armed, meter, juce::Colour (0xffd96b70), 0), 20) << "the input level";

    const auto disarmed = paintWithLevels (false);
    EXPECT_EQ (countColour (disarmed, meter, juce::Colour (0xffe9666e), 0), 0);
    EXPECT_EQ (countColour (disarmed, meter, juce::Colour (0xffd96b70), 0), 0);
    // Back on its own level of -100 dB, the meter shows no accent colour. Otherwise the two counts
    // above could be zero just because the bar had been painted in another colour.
    EXPECT_EQ (countColour (disarmed, { 114, 254, 16, 90 }, audioAccent, 0), 0) << "the strip itself is silent";
}

TEST (MixerPainting, ExternalInstrumentWithoutOutputShowsTheProblemAndNoChannel)
{
    MixerProject project;
    // A reference into the model: the edits below reach the next picture without another lookup.
    auto& synth = project.model.instrumentTracks[0];
    const juce::Rectangle<int> outputButton (284 + 4 + 1 + 67, 30, 65, 18);
    const juce::Rectangle<int> lowerStrip (288, 240, 134, 110);

    const auto builtIn = paintMixer (project.model);
    EXPECT_GT (countColour (builtIn, lowerStrip, faderTrack, 0), 20);

    synth.instrument = "external";
    const auto missing = paintMixer (project.model);
    // The warning is drawn as text, whose smoothed edges mix with the background; hence the
    // tolerance of 20 and the low count.
    EXPECT_GT (countColour (missing, outputButton, unavailable, 20), 5);
    // With no MIDI output to reach, the fader is left out altogether, not just dimmed.
    EXPECT_EQ (countColour (missing, lowerStrip, faderTrack, 0), 0);

    synth.midiOutputName = "Synth Out";
    // The problem label goes once the output has a name and is marked available.
    synth.midiOutputAvailable = true;
    const auto reachable = paintMixer (project.model);
    EXPECT_EQ (countColour (reachable, outputButton, unavailable, 20), 0);
}

TEST (MixerPainting, AuxiliaryWithoutEffectShowsNoSettingsField)
{
    MixerProject project;
    // The first auxiliary starts at 1180 - 142 - 220 = 818, so the field is 12 px inside it.
    const juce::Rectangle<int> field (830, 76, 86, 20);
    const juce::Colour fieldFill (0xff343b45);

    EXPECT_GT (countColour (paintMixer (project.model), field, fieldFill, 0), 100);
    project.model.auxTracks[0].effect = 0;
    EXPECT_EQ (countColour (paintMixer (project.model), field, fieldFill, 0), 0);
}

// A bus fader's value reads like every other fader's: the level and its unit, right of the strip's
// left edge and left of the cap.
TEST (MixerPainting, BusFaderValuesCarryTheirUnit)
{
    MixerProject project (1, 0, 1, 1);
    project.model.groupTracks[0].volumeDb = -12.5;
    project.model.auxTracks[0].volumeDb = 0.0;
    const int height = 380;
    const auto mixer = paintMixer (project.model, 1180, height);

    struct Case
    {
        int stripX;
        double level;
        const char* text;
    };
    // From the right: the master (142 px), then the auxiliary and the group (110 px each).
    const Case cases[] = { { 928, 0.0, "0,0 dB" }, { 818, -12.5, "-12,5 dB" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const int capX = c.stripX + 52;
        // The track runs from 254 to 344 as in the layout tests: 0 dB gives 276, and -12.5 dB
        // gives 264 + 70 * 24.5 / 72 = 287.8, rounded to 288.
        const int capY = faderDbToY (c.level, 4 + height - 130, FaderTops::bottom (height));
        // The area ends at stripX + 44, short of the cap centred at stripX + 52, because the
        // reference draws no cap.
        const juce::Rectangle<int> valueArea (c.stripX + 6, capY - 9, 38, 18);
        const auto reference = paintImage (1180, height, [&] (juce::Graphics& g) {
            g.fillAll (busBody);
            drawFaderValueText (g, c.stripX + 6, capX, capY, utf8 (c.text), 8.5f);
        });
        EXPECT_TRUE (sameImage (mixer, reference, valueArea));
    }
}

TEST (MixerPainting, SendSlotsFollowTheAuxiliaries)
{
    // The same slots that findSendSlotAt hits: 4 px to the body plus u = 6 gives x = 10, with tops
    // at 146 and 176.
    const juce::Rectangle<int> firstSlot (10, 146, 122, 28), secondSlot (10, 176, 122, 28);
    auto paintWith = [] (int auxes) {
        // More auxiliaries push the buses to the left, but a1 stays at the left edge, so the two
        // rectangles hold for each count.
        MixerProject project (2, 1, 1, auxes);
        return paintMixer (project.model, 1180, 380, [] (MixerView& v) { v.expandedStripIds.add ("a1"); });
    };
    auto onlyBody = [] (const juce::Image& image, juce::Rectangle<int> area) {
        return countPixels (image, area, [] (juce::Colour c) { return c != audioBody; }) == 0;
    };

    EXPECT_TRUE (onlyBody (paintWith (0), firstSlot));
    EXPECT_FALSE (onlyBody (paintWith (1), firstSlot));
    EXPECT_TRUE (onlyBody (paintWith (1), secondSlot));
    EXPECT_FALSE (onlyBody (paintWith (2), secondSlot));
}

TEST (MixerPainting, NarrowViewGivesEverythingToTheMaster)
{
    MixerProject project;
    const auto image = paintMixer (project.model, 120, 300);
    // The master is 142 px wide and kept at the right, so in 120 px it starts at -22 and covers
    // the whole width. The other buses end up left of zero.
    EXPECT_TRUE (closeTo (image.getPixelAt (10, 100), masterPanel, 0));
    EXPECT_EQ (countColour (image, image.getBounds(), busBody, 0), 0);
    EXPECT_EQ (countColour (image, image.getBounds(), audioBody, 0), 0);
}

TEST (MixerPainting, MetersBeyondTheLevelsPaintSilent)
{
    MixerProject project;
    // The instrument is the third strip, from x = 284, and the single level given below covers the
    // first strip only.
    const juce::Rectangle<int> instrumentMeter (396, 240, 30, 110);
    const auto never = paintMixer (project.model);
    const auto shortLevels = paintMixer (project.model, 1180, 380, [] (MixerView& v) { v.setMeterLevels ({ { -6.0f, -6.0f } }, {}, { -6.0f, -6.0f }); });
    EXPECT_TRUE (sameImage (never, shortLevels, instrumentMeter));
    EXPECT_FALSE (sameImage (never, shortLevels, { 96, 240, 44, 110 })) << "the first strip's meter shows its level";
}
