// The preview writers of the headless render: each sizes a view, paints it into an image in
// memory, checks a few pixels or layout values so that a broken view fails the run, and only then
// writes the image.

#include "app/HeadlessRender.h"
#include "app/MainComponent.h"

#include <cmath>

namespace zendrel
{
namespace
{
// Buffer size handed to the output stream in writePreviewImage.
constexpr int pngBufferBytes = 32768;

// Clips the area to the image first, so a rectangle that hangs over the edge counts only its inner
// part and one wholly outside counts 0. The pixel thresholds of the previews therefore fail,
// rather than misread, when a view comes out too small.
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

// A point outside the image gives false. In the arrangement checks an outside redX therefore fails
// the preview, while an outside notRedX passes.
bool pixelIs (const juce::Image& image, int x, int y, bool (*test) (juce::Colour) noexcept)
{
    return image.getBounds().contains (x, y) && test (image.getPixelAt (x, y));
}

// std::nearbyint follows the current rounding mode, which by default takes halves to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int roundHalfToEven (double value)
{
    return (int) std::nearbyint (value);
}
} // namespace

//==============================================================================
bool isRedDominantPixel (juce::Colour c) noexcept
{
    // Compares red with green only; blue plays no part. With red at 70, green 57 passes (70 > 69)
    // and green 58 does not (70 > 70). A grey never passes, because its red and green are equal.
    return c.getRed() > 55 && c.getRed() > c.getGreen() + 12;
}

bool isAccentPixel (juce::Colour c) noexcept
{
    return c.getRed() > 140 && c.getGreen() >= 86 && c.getGreen() <= 204 && c.getBlue() < 170;
}

// The red limit is higher than the other two, so a light pink such as 200, 150, 150 counts as well
// as white.
bool isLightPixel (juce::Colour c) noexcept
{
    return c.getRed() > 190 && c.getGreen() > 140 && c.getBlue() > 140;
}

int countAccentPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, isAccentPixel);
}

int countLightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, isLightPixel);
}

int countRedDominantPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, isRedDominantPixel);
}

//==============================================================================
PreviewMeterLevels makePreviewMeterLevels (const pedagogical::ProjectModel& model)
{
    // Strip levels are listed in the order tracks and instrument tracks, groups, auxiliaries. They
    // depend only on how many of each the model holds, so the same project shape gives the same
    // picture on each run.
    PreviewMeterLevels levels;
    const auto trackStrips = model.tracks.size() + model.instrumentTracks.size();

    // A short project keeps its groups and returns on their own levels.
    for (const auto& pair : { LevelPair { -12.0f, -18.0f }, LevelPair { -24.0f, -6.0f }, LevelPair { -100.0f, -100.0f } })
        if (levels.strips.size() < trackStrips)
            levels.strips.push_back (pair);

    // Goes on from the three fixed pairs, alternating by index: with five track strips, index 3
    // gets -24/-18 and index 4 gets -18/-12.
    while (levels.strips.size() < trackStrips)
        levels.strips.push_back (levels.strips.size() % 2 == 0 ? LevelPair { -18.0f, -12.0f } : LevelPair { -24.0f, -18.0f });

    for (size_t i = 0; i < model.groupTracks.size(); ++i)
        levels.strips.push_back ({ -12.0f, -18.0f });

    for (size_t i = 0; i < model.auxTracks.size(); ++i)
        levels.strips.push_back (i == 0 ? LevelPair { -12.0f, -18.0f } : LevelPair { -3.0f, -6.0f });

    levels.inputs = { { -24.0f, -24.0f } };
    levels.master = { -3.0f, -6.0f };
    return levels;
}

bool previewNavigationAgrees (const MixerView::NavigationState& navigation)
{
    // When all strips fit there is nothing to scroll, so the bar and the first visible index are
    // not examined.
    if (navigation.visibleStripCount >= navigation.trackCount)
        return true;

    // With more strips than fit, the bar must have a real size and end inside the strip area, and
    // the first visible strip must lie between 0 and its maximum, both included.
    const auto bar = navigation.scrollBarBounds;
    return bar.getWidth() > 0 && bar.getHeight() > 0 && bar.getRight() <= navigation.trackStripArea.getRight()
           && navigation.firstVisibleStrip >= 0 && navigation.firstVisibleStrip <= navigation.maxFirstVisibleStrip;
}

//==============================================================================
juce::Image paintPreviewImage (juce::Component& component)
{
    // A component without a size still gives a valid 1 by 1 image. The last argument clears the
    // pixels, so areas the component leaves unpainted read as black instead of random memory.
    juce::Image image (juce::Image::RGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool writePreviewImage (juce::Component& component, const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name + ".png");
    // This call comes before the deletion below, so whatever it leaves under the plain name gives
    // way to the image that was checked.
    writeScaledSnapshot (component, file);

    // A juce::FileOutputStream opens an existing file at its end, so without this deletion the new
    // PNG would be appended to the old one.
    file.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream out (file, pngBufferBytes);
        if (out.openedOk())
        {
            written = juce::PNGImageFormat().writeImageToStream (image, out);
            // The flush comes before the status is read, so that an error met while emptying the
            // buffer also counts as a failure. The stream closes at the end of this block, ahead
            // of the possible deletion.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // A half-written file must not pass for the image.
    if (! written)
        file.deleteFile();

    return written;
}

// Removes what an earlier run may have left, so that a failed check never leaves an outdated
// picture behind. Files that do not exist are no problem.
void discardPreviewImage (const juce::File& folder, const juce::String& name)
{
    folder.getChildFile (name + ".png").deleteFile();
    folder.getChildFile (name + "@2x.png").deleteFile();
}

//==============================================================================
bool renderMixerPreviewImage (MixerView& view, const pedagogical::ProjectModel& model, const juce::File& folder,
                              const juce::String& name, int height)
{
    const auto levels = makePreviewMeterLevels (model);
    view.setMeterLevels (levels.strips, levels.inputs, levels.master);
    view.setSize (1000, height);

    // The navigation state depends on the layout, so it is read after setSize and before any
    // painting.
    if (! previewNavigationAgrees (view.getNavigationState()))
    {
        discardPreviewImage (folder, name);
        return false;
    }

    const auto image = paintPreviewImage (view);
    const int w = image.getWidth(), h = image.getHeight();

    // The master meter shows its −36 dB scale mark across the bar: two nearby rows must differ.
    const auto meter = juce::Rectangle<int> (w - 38, h - (view.compact ? 130 : 126), 16, 0).withBottom (h - 36);
    // At a width of 1000 the meter covers columns 962 to 977, and the column compared below, w -
    // 23, is 977, its last one.
    const auto y1 = meterLevelToY (-36.0f, meter);
    const auto y2 = meterLevelToY (-34.0f, meter);

    if (image.getPixelAt (w - 23, y1).getARGB() == image.getPixelAt (w - 23, y2).getARGB())
    {
        discardPreviewImage (folder, name);
        return false;
    }

    return writePreviewImage (view, image, folder, name);
}

bool renderViewPreviewImage (juce::Component& component, const juce::File& folder, const juce::String& name, int width)
{
    // The size must be set before painting, because the image takes its dimensions from the
    // component.
    component.setSize (width, 570);
    return writePreviewImage (component, paintPreviewImage (component), folder, name);
}

bool renderArrangementPreviewImage (ArrangementView& view, const juce::File& folder, const juce::String& name,
                                    const TakeState* take, bool expectTakeOverlay, bool finalising, bool countIn,
                                    int redX, int notRedX, bool checkPhaseColour, bool checkCapturedNotes)
{
    // The view keeps this pointer after the call, so the take must stay alive for as long as the
    // view may use it. Null means no take.
    view.takeState = take;

    // The view follows a recording take as the main window's timer does.
    if (take != nullptr && take->phase == 2 && view.getWidth() > arrangement::headerWidth)
    {
        // Seconds that fit in the view, at least 0.01. With 786 pixels left at 100 per second that
        // is 7.86: from a view start of 0, a position of 7 s lies past 85 % (6.681), so the start
        // moves to 7 - 5.502 = 1.498 and the position sits at 70 %.
        const auto visible = juce::jmax ((view.getWidth() - 214) / view.pixelsPerSecond, 0.01);
        if (take->positionSeconds > view.viewStartSeconds + 0.85 * visible)
            view.viewStartSeconds = juce::jmax (take->positionSeconds - 0.7 * visible, 0.0);
    }

    view.updateScrollBars();
    view.repaint();
    const auto image = paintPreviewImage (view);

    // The upper half of the clip area of the first three rows.
    const auto band = [&image] (int top) { return countRedDominantPixels (image, { 310, top, 170, 40 }); };
    // Each band holds 170 × 40 = 6800 pixels. An overlay must put at least 300 red ones in the
    // first two rows and at most 80 in the third; without one, up to 120 are tolerated in each of
    // the first two.
    const auto k1 = band (84), k2 = band (196), k3 = band (308);
    bool passed = true;

    if (expectTakeOverlay)
    {
        passed = passed && k1 >= 300 && k2 >= 300 && k3 <= 80;

        if (checkPhaseColour)
        {
            const auto c = image.getPixelAt (555, 84);
            passed = passed
                     && (finalising ? c.getRed() >= 180 && c.getGreen() >= 90 : c.getRed() >= 170 && c.getGreen() <= 125);
        }
    }
    else
    {
        passed = passed && k1 <= 120 && k2 <= 120;
    }

    if (countIn && take != nullptr)
    {
        // Column of the count-in mark: a take starting 2 s after the view's start, at 100 pixels
        // per second, is expected 200 pixels right of the header.
        const auto x = arrangement::headerWidth + roundHalfToEven ((take->startSeconds - view.viewStartSeconds) * view.pixelsPerSecond);
        const auto mark = image.getPixelAt (x, 94);
        passed = passed && mark.getRed() >= 150 && mark.getRed() > mark.getGreen() + 25
                 && countRedDominantPixels (image, { 730, 5, 258, 24 }) >= 100;
    }
    else if (countIn)
    {
        // A count-in cannot be checked without a take, so asking for one fails the preview.
        passed = false;
    }

    // A negative column switches this check off, and likewise the next one.
    if (redX >= 0)
        passed = passed && pixelIs (image, redX, 106, isRedDominantPixel);

    if (notRedX >= 0)
        passed = passed && ! pixelIs (image, notRedX, 106, isRedDominantPixel);

    if (checkCapturedNotes)
        passed = passed && countLightPixels (image, { 300, 82, 245, 40 }) >= 30;

    if (! passed)
    {
        discardPreviewImage (folder, name);
        return false;
    }

    return writePreviewImage (view, image, folder, name);
}

} // namespace zendrel
