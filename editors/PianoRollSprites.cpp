#include "editors/PianoRollSprites.h"

namespace zendrel::pianoroll
{
namespace
{
const juce::Colour baseColour (0xffb69ad9);

// Columns copied at each end of a note: the outline's outer pixel and the corner up to where
// the edges run straight, handle included.
constexpr int endWidth = 5;
// Narrower notes are copied whole.
constexpr int minimumCopiedWidth = 2 * (endWidth - 1) + 1;
// Enough pieces for every row height, narrow width and velocity in use; past it the cache
// starts again at the next paint.
constexpr size_t maximumImages = 16384;

std::uint64_t makeKey (int kind, int height, int velocity, bool selected, bool flagA, bool flagB, int width = 0)
{
    return (std::uint64_t) kind | ((std::uint64_t) (height & 0xffff) << 4) | ((std::uint64_t) (velocity & 0xff) << 20)
           | ((std::uint64_t) selected << 28) | ((std::uint64_t) flagA << 29) | ((std::uint64_t) flagB << 30)
           | ((std::uint64_t) (width & 0xffff) << 32);
}

// The straight middle of a note between its ends: the fill, then the outline's top and bottom,
// centred on the edges.
void drawNoteMiddle (juce::Graphics& g, int left, int width, int top, int height, int velocity, bool selected)
{
    const auto bottom = top + height;
    g.setColour (noteFillColour (velocity));
    g.fillRect (left, top, width, height);
    g.setColour (selected ? juce::Colours::white : juce::Colour (0xffddc9f2));
    if (selected)
    {
        g.fillRect (left, top - 1, width, 2);
        g.fillRect (left, bottom - 1, width, 2);
    }
    else
    {
        g.fillRect (juce::Rectangle<float> ((float) left, (float) top - 0.5f, (float) width, 1.0f));
        g.fillRect (juce::Rectangle<float> ((float) left, (float) bottom - 0.5f, (float) width, 1.0f));
    }
}
} // namespace

bool ShapeSprites::canCopyInto (juce::Graphics& g)
{
    return juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
}

juce::Colour noteFillColour (int velocity)
{
    return baseColour.withMultipliedBrightness (0.45f + 0.55f * (float) (juce::jlimit (1, 127, velocity) - 1) / 126.0f);
}

juce::Colour stemFillColour (int velocity)
{
    return baseColour.withMultipliedBrightness (0.52f + 0.48f * (float) (juce::jlimit (1, 127, velocity) - 1) / 126.0f);
}

void drawNoteShape (juce::Graphics& g, juce::Rectangle<int> bounds, int velocity, bool selected, bool startHandle,
                    bool endHandle)
{
    const auto area = bounds.toFloat();
    g.setColour (noteFillColour (velocity));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (selected ? juce::Colours::white : juce::Colour (0xffddc9f2));
    g.drawRoundedRectangle (area, 3.0f, selected ? 2.0f : 1.0f);

    g.setColour (juce::Colours::white.withAlpha (selected ? 0.9f : 0.48f));
    const auto handleHeight = (float) juce::jmax (bounds.getHeight() - 4, 2);
    if (startHandle)
        g.fillRoundedRectangle ((float) bounds.getX() + 1.0f, (float) bounds.getY() + 2.0f, 2.0f, handleHeight, 1.0f);
    if (endHandle)
        g.fillRoundedRectangle ((float) bounds.getRight() - 3.0f, (float) bounds.getY() + 2.0f, 2.0f, handleHeight, 1.0f);
}

void drawVelocityStem (juce::Graphics& g, int x, int y, int height, int velocity, bool selected)
{
    const juce::Rectangle<float> stem ((float) x - 3.0f, (float) y, 7.0f, (float) height);
    const auto outline = selected ? juce::Colours::white : juce::Colour (0xffd8c4ed);

    g.setColour (stemFillColour (velocity));
    g.fillRoundedRectangle (stem, 1.5f);
    g.setColour (outline);
    g.drawRoundedRectangle (stem, 1.5f, selected ? 2.0f : 1.0f);
    g.fillEllipse ((float) x - 4.0f, (float) y - 4.0f, 8.0f, 8.0f);
}

void ShapeSprites::trim()
{
    if (pieces.size() + images.size() + stems.size() >= maximumImages)
    {
        pieces.clear();
        images.clear();
        stems.clear();
    }
}

const ShapeSprites::NotePieces& ShapeSprites::notePieces (int height, int velocity, bool selected, bool startHandle,
                                                          bool endHandle)
{
    const auto key = makeKey (1, height, velocity, selected, startHandle, endHandle);
    if (const auto found = pieces.find (key); found != pieces.end())
        return found->second;

    // A note just wide enough for both ends, one pixel in from the image's edges; the ends'
    // columns are cut from it. Each handle lies within its end's columns.
    const int width = 2 * endWidth + 6;
    juce::Image whole (juce::Image::ARGB, width + 2, height + 2, true, juce::SoftwareImageType());
    {
        juce::Graphics g (whole);
        drawNoteShape (g, { 1, 1, width, height }, velocity, selected, startHandle, endHandle);
    }

    // One column of the middle, its outline a pixel beyond the bounds as in the whole note. The
    // renderer blends the edge of a rectangle one pixel wide with another rounding than that of
    // a wider one, so the column is cut from a middle as wide as the one it stands for.
    const auto middleColumn = [&] (int middleWidth) {
        juce::Image middle (juce::Image::ARGB, 2, height + 2, true, juce::SoftwareImageType());
        {
            juce::Graphics g (middle);
            drawNoteMiddle (g, 0, middleWidth, 1, height, velocity, selected);
        }
        return Sprite (middle.getClippedImage ({ 0, 0, 1, height + 2 }));
    };

    NotePieces made { Sprite (whole.getClippedImage ({ 0, 0, endWidth, height + 2 })),
                      Sprite (whole.getClippedImage ({ width + 2 - endWidth, 0, endWidth, height + 2 })), middleColumn (2),
                      middleColumn (1) };
    return pieces.emplace (key, std::move (made)).first->second;
}

const Sprite& ShapeSprites::wholeNote (int width, int height, int velocity, bool selected, bool startHandle,
                                      bool endHandle)
{
    const auto key = makeKey (3, height, velocity, selected, startHandle, endHandle, width);
    if (const auto found = images.find (key); found != images.end())
        return found->second;

    // The outline reaches a pixel beyond the bounds.
    juce::Image image (juce::Image::ARGB, width + 2, height + 2, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawNoteShape (g, { 1, 1, width, height }, velocity, selected, startHandle, endHandle);
    }
    return images.emplace (key, Sprite (image)).first->second;
}

const ShapeSprites::Trimmed& ShapeSprites::stem (int height, int velocity, bool selected)
{
    const auto key = makeKey (2, height, velocity, selected, false, false);
    if (const auto found = stems.find (key); found != stems.end())
        return found->second;

    juce::Image image (juce::Image::ARGB, 11, height + 7, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawVelocityStem (g, 5, 5, height, velocity, selected);
    }

    // Copying a transparent pixel changes nothing but still costs a blend: keep only the inked box.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > 0)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
    }

    Trimmed entry;
    if (right >= left)
    {
        entry.sprite = Sprite (image.getClippedImage ({ left, top, right - left + 1, bottom - top + 1 }));
        entry.offset = { left, top };
    }
    return stems.emplace (key, std::move (entry)).first->second;
}

void ShapeSprites::drawNote (juce::Graphics& g, juce::Rectangle<int> bounds, int velocity, bool selected,
                             bool startHandle, bool endHandle)
{
    if (! canCopyInto (g))
    {
        drawNoteShape (g, bounds, velocity, selected, startHandle, endHandle);
        return;
    }

    const auto left = bounds.getX(), top = bounds.getY(), right = bounds.getRight(), height = bounds.getHeight();

    if (bounds.getWidth() < minimumCopiedWidth)
    {
        copyImageAt (g, wholeNote (bounds.getWidth(), height, velocity, selected, startHandle, endHandle).getImage(), left - 1,
                     top - 1);
        return;
    }

    const auto middleLeft = left + endWidth - 1;
    const auto& piece = notePieces (height, velocity, selected, startHandle, endHandle);
    drawNoteMiddle (g, middleLeft, right - endWidth + 1 - middleLeft, top, height, velocity, selected);
    copyImageAt (g, piece.start.getImage(), left - 1, top - 1);
    copyImageAt (g, piece.end.getImage(), right - endWidth + 1, top - 1);
}

void ShapeSprites::composeNote (SpriteCompositor& target, juce::Rectangle<int> bounds, int velocity, bool selected,
                                bool startHandle, bool endHandle)
{
    const auto left = bounds.getX(), top = bounds.getY(), right = bounds.getRight(), height = bounds.getHeight();

    if (bounds.getWidth() < minimumCopiedWidth)
    {
        target.add (wholeNote (bounds.getWidth(), height, velocity, selected, startHandle, endHandle), { left - 1, top - 1 });
        return;
    }

    // The pieces drawNote copies and fills, side by side.
    const auto& piece = notePieces (height, velocity, selected, startHandle, endHandle);
    const auto middleWidth = bounds.getWidth() - 2 * (endWidth - 1);
    target.addStretched (piece.start, middleWidth == 1 ? piece.narrowMiddle : piece.middle, piece.end, { left - 1, top - 1 },
                         right - left + 2);
}

PlacedSprite ShapeSprites::placeStem (int x, int y, int height, int velocity, bool selected)
{
    const auto& picture = stem (height, velocity, selected);
    if (! picture.sprite.isValid())
        return {};

    // The stem's picture is drawn with its centre line at x = 5 and its top at y = 5.
    return { &picture.sprite, { x - 5 + picture.offset.x, y - 5 + picture.offset.y } };
}

void ShapeSprites::drawStem (juce::Graphics& g, int x, int y, int height, int velocity, bool selected)
{
    if (! canCopyInto (g))
    {
        drawVelocityStem (g, x, y, height, velocity, selected);
        return;
    }

    if (const auto placed = placeStem (x, y, height, velocity, selected); placed.sprite != nullptr)
        copyImageAt (g, placed.sprite->getImage(), placed.topLeft.x, placed.topLeft.y);
}

} // namespace zendrel::pianoroll
