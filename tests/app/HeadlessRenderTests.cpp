// The preview writers of the headless render: what they check, what they write and what a broken
// view costs. The whole render, run by the program, is in tests/e2e.

#include "app/HeadlessRender.h"
#include "app/MainComponent.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zendrel::test
{
namespace
{
// Checks the helpers that write preview images: the scale read from an environment variable, the
// pixel tests that judge a picture, the mixer's navigation and meter levels, and the writers
// themselves. A preview writer returns whether its image passed the checks, and a failed one must
// also leave no file, even where an earlier image of that name stood. Tests that write use a
// folder of their own, removed with its contents when the object goes. The environment variable
// belongs to the whole process, so it is changed through a scoped object that restores it.
class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("zendrel-previews");
};

// Sets the variable for its own lifetime, or unsets it when given null, and puts the earlier state
// back even when a test returns early.
class ScopedRenderScale
{
public:
    explicit ScopedRenderScale (const char* value)
    {
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const auto* old = std::getenv (renderScaleVariable))
            saved = old;
        if (value != nullptr)
            ::setenv (renderScaleVariable, value, 1);
        else
            ::unsetenv (renderScaleVariable);
    }

    ~ScopedRenderScale()
    {
        if (saved)
            ::setenv (renderScaleVariable, saved->c_str(), 1);
        else
            ::unsetenv (renderScaleVariable);
    }

private:
    // Without a value when the variable was unset, which differs from being set to an empty text;
    // the destructor then unsets it again.
    std::optional<std::string> saved;
};

juce::Image loadPng (const juce::File& file)
{
    juce::FileInputStream in (file);
    // A file that cannot be opened gives a null image, so callers ask isValid().
    return in.openedOk() ? juce::PNGImageFormat().decodeImage (in) : juce::Image();
}

// One flat colour, so any pixel of the scaled copy has a known value.
struct FlatComponent : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
};

//==============================================================================
TEST (RenderScale, ReadsTheVariableAsANumberUpToFour)
{
    // The whole text must be a number, apart from spaces around it, so 2x gives 0 just as abc
    // does. Only the upper end is limited: 10 becomes 4, while -3 comes back as it is.
    const struct
    {
        const char* text;
        double scale;
    } cases[] = { { "", 0.0 },  { "abc", 0.0 }, { "2x", 0.0 }, { "nan", 0.0 }, { "1", 1.0 },
                  { "2.5", 2.5 }, { " 2 ", 2.0 }, { "10", 4.0 }, { "-3", -3.0 } };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (renderScaleFromText (c.text), c.scale) << '"' << c.text << '"';
}

TEST (RenderScale, ScaledCopyBesideTheImageOnlyAboveOne)
{
    // The component is 40 by 20. At 2.5 the copy is 100 wide; 10 is cut to 4, which gives 160. At
    // 1 or below there is no copy.
    const struct
    {
        const char* scale; // null: unset
        int copyWidth;     // 0: no copy
    } cases[] = { { nullptr, 0 }, { "1", 0 }, { "abc", 0 }, { "0.5", 0 }, { "2.5", 100 }, { "10", 160 } };

    TemporaryFolder temp;
    FlatComponent component;
    component.setSize (40, 20);
    const auto png = temp.folder.getChildFile ("vue.png");
    // The name carries @2x whatever the scale is.
    const auto copy = temp.folder.getChildFile ("vue@2x.png");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale != nullptr ? c.scale : "unset");
        // The copy left by the case before could otherwise pass for this one's.
        copy.deleteFile();
        ScopedRenderScale scale (c.scale);
        writeScaledSnapshot (component, png);

        if (c.copyWidth == 0)
        {
            EXPECT_FALSE (copy.exists());
            continue;
        }
        const auto image = loadPng (copy);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.copyWidth, c.copyWidth / 2));
        // The last pixel shows that the drawing itself was scaled and reaches the far corner of
        // the larger image.
        EXPECT_EQ (image.getPixelAt (c.copyWidth - 1, c.copyWidth / 2 - 1).getARGB(), juce::Colours::darkslategrey.getARGB());
    }
    EXPECT_FALSE (png.exists()) << "the plain image is its writer's";
}

//==============================================================================
TEST (PreviewPixels, CountAccentPixelsInsideTheAreaOnly)
{
    juce::Image image (juce::Image::RGB, 20, 10, true);
    // Ten columns, 5 to 14, by ten rows: 100 accent pixels in all.
    image.clear ({ 5, 0, 10, 10 }, juce::Colour (230, 150, 40)); // accent
    image.clear ({ 15, 0, 5, 10 }, juce::Colour (230, 220, 40));  // too green

    const struct
    {
        juce::Rectangle<int> area;
        // Areas are cut to the image. From (10, 5) only columns 10 to 14 and rows 5 to 9 count, 5
        // x 5 = 25. From (-5, -5) the area ends before column 7 and row 3, which leaves 2 x 3 = 6.
        int count;
    } cases[] = { { { 0, 0, 20, 10 }, 100 }, { { 5, 0, 0, 10 }, 0 }, { { 10, 5, 100, 100 }, 25 }, { { -5, -5, 12, 8 }, 6 } };

    for (const auto& c : cases)
        EXPECT_EQ (countAccentPixels (image, c.area), c.count) << c.area.toString();
}

TEST (PreviewPixels, ColourClassesAtTheirThresholds)
{
    // Neighbouring colours stand on either side of a limit: with red at 56, a green of 43 is
    // red-dominant and 44 is not; with green and blue at 141, a red of 191 is light and 190 is
    // not. The third colour has more blue than red and still counts as red-dominant and accent.
    const struct
    {
        juce::Colour colour;
        bool red, accent, light;
    } cases[] = { { juce::Colour (56, 43, 0), true, false, false },    { juce::Colour (56, 44, 0), false, false, false },
                  { juce::Colour (141, 86, 169), true, true, false },  { juce::Colour (141, 205, 0), false, false, false },
                  { juce::Colour (191, 141, 141), true, true, true },  { juce::Colour (190, 141, 141), true, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toString().toStdString());
        EXPECT_EQ (isRedDominantPixel (c.colour), c.red);
        EXPECT_EQ (isAccentPixel (c.colour), c.accent);
        EXPECT_EQ (isLightPixel (c.colour), c.light);
    }
}

//==============================================================================
TEST (PreviewMixer, NavigationMustAgreeWithTheScrollBarUnlessEveryStripShows)
{
    // Twelve strips with five showing make 12 - 5 = 7 the furthest first strip, and the view
    // stands there. The bar takes the full width and its lower edge, 190 + 10, touches that of the
    // area, so one pixel more is already outside.
    MixerView::NavigationState sound;
    sound.trackStripArea = { 0, 0, 600, 200 };
    sound.scrollBarBounds = { 0, 190, 600, 10 };
    sound.trackCount = 12;
    sound.visibleStripCount = 5;
    sound.firstVisibleStrip = 7;
    sound.maxFirstVisibleStrip = 7;

    const struct
    {
        const char* what;
        void (*change) (MixerView::NavigationState&);
        bool agrees;
    } cases[] = {
        { "sound", [] (MixerView::NavigationState&) {}, true },
        { "bar past the strips", [] (MixerView::NavigationState& n) { n.scrollBarBounds.setWidth (601); }, false },
        { "bar without height", [] (MixerView::NavigationState& n) { n.scrollBarBounds.setHeight (0); }, false },
        { "first strip beyond the last page", [] (MixerView::NavigationState& n) { n.firstVisibleStrip = 8; }, false },
        { "negative first strip", [] (MixerView::NavigationState& n) { n.firstVisibleStrip = -1; }, false },
        { "every strip shows, no bar",
          [] (MixerView::NavigationState& n) {
              // The first strip stays at 7 although everything shows: with no strip hidden,
              // neither that nor the empty bar counts against the view.
              n.visibleStripCount = 12;
              n.scrollBarBounds = {};
          },
          true },
    };

    for (const auto& c : cases)
    {
        // Each change is made to a fresh copy, so the changes do not add up.
        auto navigation = sound;
        c.change (navigation);
        EXPECT_EQ (previewNavigationAgrees (navigation), c.agrees) << c.what;
    }
}

TEST (PreviewMixer, MeterLevelsFollowTheStripOrder)
{
    pedagogical::ProjectModel model;
    model.addAudioTrack (1, "a");
    for (auto name : { "b", "c", "d", "e" })
        model.addInstrumentTrack (name);
    model.addGroupTrack ("g");
    model.addAuxTrack();
    model.addAuxTrack();

    // One audio track, four instruments, a group and two auxiliaries make eight strips, and the
    // levels are expected in that order. There is one input level, as there is one audio track.
    const auto levels = makePreviewMeterLevels (model);
    const std::vector<LevelPair> expected { { -12.0f, -18.0f }, { -24.0f, -6.0f }, { -100.0f, -100.0f }, { -24.0f, -18.0f },
                                            { -18.0f, -12.0f }, { -12.0f, -18.0f }, { -12.0f, -18.0f },  { -3.0f, -6.0f } };
    EXPECT_EQ (levels.strips, expected);
    EXPECT_EQ (levels.inputs, (std::vector<LevelPair> { { -24.0f, -24.0f } }));
    EXPECT_EQ (levels.master, LevelPair (-3.0f, -6.0f));

    // With a single track the group still gets its own level, not a track's.
    pedagogical::ProjectModel small;
    small.addAudioTrack (1, "a");
    small.addGroupTrack ("g");
    EXPECT_EQ (makePreviewMeterLevels (small).strips, (std::vector<LevelPair> { { -12.0f, -18.0f }, { -12.0f, -18.0f } }));
}

// A mixer whose paint has lost its master meter.
struct MixerWithoutMeters : MixerView
{
    using MixerView::MixerView;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

TEST (PreviewMixer, WritesASoundMixerAndNothingForOneWithoutMasterMeter)
{
    TemporaryFolder temp;
    pedagogical::ProjectModel model;
    model.addAudioTrack (1, "Voix");
    model.addInstrumentTrack ("Synth");

    MixerView sound (model);
    EXPECT_TRUE (renderMixerPreviewImage (sound, model, temp.folder, "sain", 270));
    EXPECT_EQ (loadPng (temp.folder.getChildFile ("sain.png")).getBounds(), juce::Rectangle<int> (1000, 270));

    // An image of that name from an earlier, sound run must not pass for this one.
    const auto stale = temp.folder.getChildFile ("casse.png");
    // Plain text will do, as only the presence of the file is checked afterwards.
    ASSERT_TRUE (stale.replaceWithText ("old"));
    MixerWithoutMeters broken (model);
    EXPECT_FALSE (renderMixerPreviewImage (broken, model, temp.folder, "casse", 270));
    EXPECT_FALSE (stale.exists());
}

//==============================================================================
// Three track rows as the demonstration has them: the first two armed for the take.
class PreviewArrangement : public ::testing::Test
{
protected:
    PreviewArrangement()
    {
        formats.registerBasicFormats();
        const auto voiceId = model.addAudioTrack (1, "Voix").id;
        const auto synthId = model.addInstrumentTrack ("Synth").id;
        model.addInstrumentTrack ("Autre");

        // During the count-in the position, -1, is still before the start of the take at 1.
        take.phase = 1;
        take.startSeconds = 1.0;
        take.positionSeconds = -1.0;
        take.endSeconds = 4.0;
        take.limitSeconds = 6.0;
        TakeTrack audio;
        audio.trackId = voiceId;
        audio.recordStartSeconds = 1.0;
        audio.capturing = true;
        // Copied from the audio entry, so both share the start and the capturing flag; only the id
        // and the kind differ.
        TakeTrack midi = audio;
        midi.trackId = synthId;
        midi.kind = 2;
        take.tracks = { audio, midi };

        view.setSize (1000, 482);
    }

    TemporaryFolder temp;
    pedagogical::ProjectModel model;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 4 };
    // Declared after the model, the formats and the cache it is given, so it is built after them
    // and destroyed before them.
    ArrangementView view { model, formats, cache };
    TakeState take;
};

TEST_F (PreviewArrangement, TakeChecksFailOnAViewThatDoesNotShowTheTake)
{
    // The same take further on, with the position at its end: 1 to 4 s are recorded.
    auto recording = take;
    recording.phase = 2;
    recording.positionSeconds = 4.0;

    // The failing cases ask for something that the view does not show, or expect no overlay while
    // a take is on. 500 is the middle of the 1000-pixel view, and -1 names no column.
    const struct
    {
        const char* what;
        const TakeState* take;
        bool expectOverlay, countIn;
        int redX;
        bool written;
    } cases[] = {
        { "count-in with its banner", &take, false, true, -1, true },
        { "count-in checks without a take", nullptr, false, true, -1, false },
        { "take clips expected but none drawn", nullptr, true, false, -1, false },
        { "recording taken for an idle view", &recording, false, false, -1, false },
        { "recording with its red clips", &recording, true, false, 500, true },
        { "red expected where nothing is recorded", nullptr, false, false, 500, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temp.folder.getChildFile ("prise.png");
        // A false result must remove this older file, and a true one must put a readable image in
        // its place.
        ASSERT_TRUE (file.replaceWithText ("old"));
        // Each case starts from the same scroll position, whatever the one before left.
        view.viewStartSeconds = 0.0;

        EXPECT_EQ (renderArrangementPreviewImage (view, temp.folder, "prise", c.take, c.expectOverlay, false, c.countIn, c.redX,
                                                  -1, false, false),
                   c.written);
        EXPECT_EQ (loadPng (file).isValid(), c.written);
        EXPECT_EQ (file.exists(), c.written);
    }
    // The view outlives recording, a local of this test, so it must not keep a pointer to it.
    view.takeState = nullptr;
}
} // namespace
} // namespace zendrel::test
