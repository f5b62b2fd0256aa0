/*
 * Paints the small pieces of the channel strip and toolbar: vector icons, fader cap, knob, pan
 * control and the buttons and slots built from them. Each control fills its rectangle, cuts it
 * into columns with integer arithmetic, and hands the text to the cached text calls and the
 * pictures to drawIcon or drawSharedKnob. Those two and drawFaderCap go through one shared
 * RasterCache, so their vector code runs only when no stored picture matches. The cache, the knob
 * skin and the cap image are built on first use and live until the program ends. The painters
 * remember nothing about a control: its state comes in as arguments on every call.
 */
#include "views/DrawingPrimitives.h"

#include "language/InterfaceTranslation.h"
#include "views/FittedTextCache.h"
#include "views/KnobSkin.h"
#include "views/RecolourableSvgImage.h"
#include "views/TrackRouting.h"

#include "ZendrelBinaryData.h"

#include <algorithm>
#include <cmath>

namespace zendrel
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// In units of the 24-unit grid, so it has to be multiplied by the icon's scale whenever the path
// itself is scaled first, as drawIcon does.
constexpr float iconStrokeThickness = 1.7f;

// Has the same value as ViewPalette::text but is separate from it, so changing one does not change
// the other.
const juce::Colour hoverText { 0xffe9edf2 };

juce::Font plainFont (float height) { return juce::Font (height); }
juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

juce::Rectangle<float> toFloat (juce::Rectangle<int> r) { return r.toFloat(); }

void fillRounded (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, float corner)
{
    g.setColour (colour);
    g.fillRoundedRectangle (toFloat (r), corner);
}

// A one-pixel outline drawn on the pixel centres just inside the rectangle.
void drawInsetOutline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, float corner)
{
    // The half-pixel shift and the width less one keep the stroke inside the fill. A box at x =
    // 10, 20 wide, gets its line from 10.5 to 29.5, which covers pixels 10 to 29. The jmax calls
    // keep an empty rectangle from giving a negative size.
    g.setColour (colour);
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (r.getWidth() - 1, 0),
                            (float) juce::jmax (r.getHeight() - 1, 0), corner, 1.0f);
}

// Leaves its colour and font set on the context. That matters to drawTogglePill, which takes its
// font from the context: the caller must set that font after any call that ends up here.
void drawOneLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification justification,
                  const juce::Font& font, juce::Colour colour, float minimumHorizontalScale = 0.0f)
{
    g.setColour (colour);
    g.setFont (font);
    drawFittedTextCached (g, text, r, justification, 1, minimumHorizontalScale);
}

void drawTruncated (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification justification,
                    const juce::Font& font, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    drawTextCached (g, text, r, justification, true);
}

// Callers subtract fixed paddings from sizes that may already be small. A negative result becomes
// 0 here, and drawIcon then draws nothing, so callers need no size test of their own.
juce::Rectangle<float> iconArea (int x, int y, int w, int h)
{
    return { (float) x, (float) y, (float) juce::jmax (w, 0), (float) juce::jmax (h, 0) };
}

void addPolyline (juce::Path& p, std::initializer_list<juce::Point<float>> points, bool closed)
{
    // The list must hold at least one point, because the first is read before the loop tests for
    // the end.
    auto it = points.begin();
    p.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        p.lineTo (*it);
    if (closed)
        p.closeSubPath();
}

void addLine (juce::Path& p, float x1, float y1, float x2, float y2)
{
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
}

juce::PathStrokeType iconStroke (float thickness)
{
    // The rounded ends reach half the thickness past the end of a line, which is why drawIcon
    // allows for 0.85 grid units around the shape.
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// The fader cap image, parsed on first use and kept for the whole run with its coloured copies.
RecolourableSvgImage& faderCapImage()
{
    static RecolourableSvgImage image (ZendrelBinaryData::fader_svg, (size_t) ZendrelBinaryData::fader_svgSize);
    return image;
}

// Pictures of the fader cap and the shared knob as last painted, keyed by everything that changes
// their pixels, so that a repaint blits them instead of filling a dozen vector shapes each time.
// Knob angles are kept to a quarter of a degree. Message thread only, like every painter here.
class RasterCache
{
public:
    struct Key
    {
        // Holds the full ARGB value, so the same icon in a hovered colour or with another alpha is
        // a separate picture.
        juce::uint32 colour = 0;
        // The meaning of each slot is up to the painter that fills it, but all painters share one
        // cache, so keys of different painters must never be equal. Slot 1 is not enough for that:
        // icon numbers 1000 to 1016 lie within the knob's steps 0 to 1080. Slot 2 separates them,
        // as a packed size of at least 4096 for icons of normal size but at most 255 for knobs.
        int values[6] {};

        bool operator== (const Key& other) const noexcept
        {
            return colour == other.colour && std::equal (std::begin (values), std::end (values), std::begin (other.values));
        }
    };

    // Draws the picture of the logical box (integer origin) made by drawVector at the context's
    // pixel scale, making it on first use.
    template <typename VectorPainter>
    void draw (juce::Graphics& g, const Key& key, juce::Rectangle<int> box, float scale, VectorPainter&& drawVector)
    {
        // Points into the entries vector, so it is good only until the next push_back or clear. It
        // is set after both and used within this call.
        const juce::Image* image = nullptr;

        // At most one entry can match, since a key is added only when this search fails. The
        // search is linear, which the limit on entries keeps bounded.
        for (auto& entry : entries)
            if (entry.key == key)
                image = &entry.image;

        if (image == nullptr)
        {
            // Everything is dropped at once rather than the oldest entry, so no usage order has to
            // be kept. Pictures still on show are made again the next time they are painted.
            if (entries.size() >= maximumEntries)
                entries.clear();

            // The size is in physical pixels, rounded up so that no part of the box is cut off: 17
            // units at scale 1.25 give 21.25, hence 22 pixels. At least one pixel is kept, and the
            // image starts out transparent.
            juce::Image picture (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) box.getWidth() * scale)),
                                 juce::jmax (1, (int) std::ceil ((float) box.getHeight() * scale)), true, juce::SoftwareImageType());
            {
                // The inner block ends this context before the picture is moved into the cache, so
                // that drawing is finished by then.
                juce::Graphics pictureGraphics (picture);
                // The box's corner moves to the origin first and the scaling follows. This lets
                // drawVector use the same coordinates as on the target context, wherever the
                // control stands.
                pictureGraphics.addTransform (juce::AffineTransform::translation ((float) -box.getX(), (float) -box.getY()).scaled (scale));
                drawVector (pictureGraphics);
            }
            entries.push_back ({ key, std::move (picture) });
            // Taken only after push_back, which may have moved the whole vector.
            image = &entries.back().image;
        }

        juce::Graphics::ScopedSaveState saved (g);
        // Opacity and colour are already in the pixels. Without this line, the alpha of whatever
        // colour was last set on the context would fade the picture again.
        g.setOpacity (1.0f);
        // Undoes the scale used for the picture, so that its pixels land one to one on the
        // physical pixels, then moves it to the place of this call's box. One picture thus serves
        // every control of equal look.
        g.drawImageTransformed (*image, juce::AffineTransform::scale (1.0f / scale).translated ((float) box.getX(), (float) box.getY()));
    }

private:
    static constexpr size_t maximumEntries = 512;

    struct Entry
    {
        Key key;
        juce::Image image;
    };
    std::vector<Entry> entries;
};

RasterCache& rasterCache()
{
    static RasterCache cache;
    return cache;
}

// Turns the scale into hundredths, so 1.5 becomes 150. Scales that round to the same hundredth
// share a picture.
int scaleKey (float scale) { return juce::roundToInt (scale * 100.0f); }

KnobSkin& sharedKnobSkin()
{
    static KnobSkin skin = [] {
        KnobSkin s;
        createKnobDrawable (s);
        return s;
    }();
    return skin;
}
} // namespace

//==============================================================================
IconShape makeIconShape (int iconType)
{
    // Only the filled icons set the flag. The others stay outlines, and both drawIcon and
    // createIconDrawable choose between fill and stroke by it.
    IconShape shape;
    auto& p = shape.path;

    switch (iconType)
    {
        case IconType::play:
            p.addTriangle (7.0f, 4.0f, 20.0f, 12.0f, 7.0f, 20.0f);
            shape.filled = true;
            break;

        case IconType::pause:
            p.addRoundedRectangle (6.0f, 4.0f, 4.5f, 16.0f, 1.0f);
            p.addRoundedRectangle (13.5f, 4.0f, 4.5f, 16.0f, 1.0f);
            shape.filled = true;
            break;

        case IconType::stop:
            p.addRoundedRectangle (5.0f, 5.0f, 14.0f, 14.0f, 1.5f);
            shape.filled = true;
            break;

        case IconType::record:
            p.addEllipse (5.0f, 5.0f, 14.0f, 14.0f);
            shape.filled = true;
            break;

        case IconType::metronome:
            addPolyline (p, { { 7.0f, 20.0f }, { 10.0f, 4.0f }, { 14.0f, 4.0f }, { 18.0f, 20.0f } }, true);
            addLine (p, 12.0f, 7.0f, 17.0f, 11.0f);
            addLine (p, 5.0f, 20.0f, 20.0f, 20.0f);
            break;

        case IconType::monoTrack:
            p.addEllipse (5.0f, 5.0f, 14.0f, 14.0f);
            break;

        case IconType::stereoTrack:
            // Two rings 13 units wide, at 2.5 to 15.5 and 8.5 to 21.5, which makes the pair
            // symmetric about the grid's centre at 12.
            p.addEllipse (2.5f, 5.5f, 13.0f, 13.0f);
            p.addEllipse (8.5f, 5.5f, 13.0f, 13.0f);
            break;

        case IconType::midiNote:
            p.addEllipse (4.0f, 15.0f, 7.5f, 5.5f);
            p.addRoundedRectangle (9.5f, 4.0f, 2.5f, 14.0f, 0.8f);
            addPolyline (p, { { 11.0f, 4.0f }, { 19.5f, 6.0f }, { 18.0f, 10.5f }, { 16.2f, 9.8f }, { 17.0f, 7.4f }, { 11.0f, 6.2f } },
                         true);
            shape.filled = true;
            break;

        case IconType::instrument:
            p.addRoundedRectangle (2.5f, 6.0f, 19.0f, 13.0f, 2.0f);
            for (auto x : { 6.3f, 10.1f, 13.9f, 17.7f })
                addLine (p, x, 6.0f, x, 19.0f);
            // These boxes are 2 units wide and start 1 unit left of a divider, so each is centred
            // on it: 5.3 to 7.3 around 6.3. The divider at 13.9 has none.
            for (auto x : { 5.3f, 9.1f, 16.7f })
                p.addRectangle (x, 6.0f, 2.0f, 6.2f);
            break;

        case IconType::audioWaveform:
            addPolyline (p,
                         { { 2.0f, 12.0f }, { 4.5f, 12.0f }, { 6.5f, 8.0f }, { 8.7f, 16.5f }, { 11.2f, 4.0f }, { 13.6f, 20.0f },
                           { 16.0f, 8.0f }, { 18.2f, 14.5f }, { 20.0f, 12.0f }, { 22.0f, 12.0f } },
                         false);
            break;

        case IconType::groupBus:
            // Three lines run from the left edge into one point at (14, 12), where the single line
            // to the right begins.
            for (auto y : { 5.0f, 12.0f, 19.0f })
                addLine (p, 2.5f, y, 14.0f, 12.0f);
            addLine (p, 14.0f, 12.0f, 21.5f, 12.0f);
            break;

        case IconType::auxBus:
            addLine (p, 2.5f, 12.0f, 21.5f, 12.0f);
            addPolyline (p, { { 9.0f, 12.0f }, { 15.0f, 5.5f }, { 21.5f, 5.5f } }, false);
            addPolyline (p, { { 9.0f, 12.0f }, { 15.0f, 18.5f }, { 21.5f, 18.5f } }, false);
            break;

        case IconType::chevronRight:
            addPolyline (p, { { 9.0f, 5.0f }, { 16.0f, 12.0f }, { 9.0f, 19.0f } }, false);
            break;

        case IconType::chevronDown:
            addPolyline (p, { { 5.0f, 9.0f }, { 12.0f, 16.0f }, { 19.0f, 9.0f } }, false);
            break;

        case IconType::more:
            for (auto x : { 4.0f, 10.0f, 16.0f })
                p.addEllipse (x, 10.0f, 4.0f, 4.0f);
            shape.filled = true;
            break;

        case IconType::settings:
            for (auto y : { 6.0f, 12.0f, 18.0f })
                addLine (p, 3.0f, y, 21.0f, y);
            // Each circle is 5 units wide with its centre on one of the lines, for example 3.5 +
            // 2.5 = 6 for the top one.
            p.addEllipse (7.0f, 3.5f, 5.0f, 5.0f);
            p.addEllipse (14.0f, 9.5f, 5.0f, 5.0f);
            p.addEllipse (9.0f, 15.5f, 5.0f, 5.0f);
            break;

        case IconType::power:
            addLine (p, 12.0f, 3.5f, 12.0f, 12.0f);
            p.addCentredArc (12.0f, 12.0f, 7.5f, 7.5f, 0.0f, -0.75f * pi, 0.75f * pi, true);
            break;

        default:
            break;
    }

    return shape;
}

void drawIcon (juce::Graphics& g, int iconType, juce::Rectangle<float> area, juce::Colour colour, float opacity)
{
    const auto s = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;

    // Written as a negated comparison so that a NaN size is refused as well as zero. The range
    // test keeps numbers outside the icon set from taking up cache entries for empty pictures.
    if (! (s > 0.0f) || ! juce::isPositiveAndBelow (iconType, (int) IconType::count))
        return;

    // The opacity becomes part of the colour, so the key needs no slot for it.
    const auto ink = colour.withMultipliedAlpha (opacity);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The smallest whole-unit box around the area, as the cache needs an integer origin. An area
    // from 10.25 to 26.25 gives a box from 10 to 27.
    const juce::Rectangle<int> box ((int) std::floor (area.getX()), (int) std::floor (area.getY()),
                                    (int) std::ceil (area.getRight()) - (int) std::floor (area.getX()),
                                    (int) std::ceil (area.getBottom()) - (int) std::floor (area.getY()));
    // Strokes reach 0.85 grid units beyond the shape: keep a pixel of margin around the area.
    const auto margin = box.expanded (juce::roundToInt (std::ceil (s)) + 1);
    // Sizes and the offset within the box are counted in eighths, so a 16 by 16 area at x = 10.25
    // gives 128 * 4096 + 128 and an offset of 2. The packed size is unambiguous while the height
    // stays below 512 units; from there it would run into the width part. The whole-unit position
    // is left out on purpose, so equal icons in different places share a picture.
    const RasterCache::Key key { ink.getARGB(),
                                 { scaleKey (scale), iconType + 1000,
                                   juce::roundToInt (area.getWidth() * 8.0f) * 4096 + juce::roundToInt (area.getHeight() * 8.0f),
                                   juce::roundToInt ((area.getX() - (float) box.getX()) * 8.0f),
                                   juce::roundToInt ((area.getY() - (float) box.getY()) * 8.0f), 0 } };

    // Runs inside the call and only when the picture is missing, so capturing by reference is
    // fine. Anything new that changes the drawing must also go into the key, or an old picture
    // will be shown.
    rasterCache().draw (g, key, margin, scale, [&] (juce::Graphics& picture) {
        auto shape = makeIconShape (iconType);
        // Scales about the grid's origin and then puts the grid's centre (12, 12) on the centre of
        // the area, which also centres the icon along the longer side.
        shape.path.applyTransform (juce::AffineTransform::scale (s).translated (area.getCentreX() - 12.0f * s,
                                                                                area.getCentreY() - 12.0f * s));
        picture.setColour (ink);

        if (shape.filled)
            picture.fillPath (shape.path);
        else
            picture.strokePath (shape.path, iconStroke (iconStrokeThickness * s));
    });
}

std::unique_ptr<juce::Drawable> createIconDrawable (int iconType, juce::Colour colour)
{
    const auto shape = makeIconShape (iconType);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (shape.path);
    // Both fills are set every time because a DrawablePath starts out with a black fill, which
    // would otherwise show inside the outline icons.
    drawable->setFill (shape.filled ? colour : juce::Colours::transparentBlack);
    drawable->setStrokeFill (shape.filled ? juce::Colours::transparentBlack : colour);
    drawable->setStrokeType (iconStroke (iconStrokeThickness));
    return drawable;
}

void setToggleIcons (juce::DrawableButton& button, int offIcon, juce::Colour offColour, int onIcon, juce::Colour onColour)
{
    const auto normal = createIconDrawable (offIcon, offColour);
    const auto normalOn = createIconDrawable (onIcon, onColour);
    // The button keeps its own copies of the drawables, so the local ones may go when this
    // returns. The fifth argument is the normal image for the toggled-on state.
    button.setImages (normal.get(), nullptr, nullptr, nullptr, normalOn.get());
}

//==============================================================================
void drawFaderCap (juce::Graphics& g, int centreX, int centreY, juce::Colour colour)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The cap has a fixed size and an integer centre, so colour and scale alone decide its pixels.
    const RasterCache::Key key { colour.getARGB(), { scaleKey (scale), 0, 0, 0, 0, 0 } };

    // The image is a horizontal cap; the faders run vertically.
    rasterCache().draw (g, key, { centreX - 7, centreY - 14, 14, 28 }, scale, [&] (juce::Graphics& picture) {
        const auto cx = (float) centreX, cy = (float) centreY;
        // A quarter turn about the centre makes the 28 by 12.5 rectangle below stand upright, 12.5
        // wide and 28 tall. It then fits the 14 by 28 box with 0.75 to spare on either side.
        picture.addTransform (juce::AffineTransform::rotation (pi * 0.5f, cx, cy));
        faderCapImage().drawWithin (picture, { cx - 14.0f, cy - 6.25f, 28.0f, 12.5f }, colour);
    });
}

void drawFaderValueText (juce::Graphics& g, int left, int capCentreX, int capCentreY, const juce::String& text,
                         float fontHeight)
{
    // Half the cap's width plus a gap of 2: with the cap at x = 50 this is 44 - 2 = 42. With left
    // = 10 the text gets 32 pixels, and never less than 1.
    const int right = juce::roundToInt ((float) capCentreX - 6.25f) - 2;
    drawOneLine (g, text, { left, capCentreY - 9, juce::jmax (right - left, 1), 18 }, juce::Justification::centredRight,
                 plainFont (fontHeight), ViewPalette::text, 0.68f);
}

void drawSharedKnob (juce::Graphics& g, juce::Rectangle<float> area, double position, juce::Colour colour, float opacity)
{
    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return;

    // A quarter of a degree per step over the 270° of travel.
    const int angleStep = juce::roundToInt (juce::jlimit (0.0, 1.0, std::isnan (position) ? 0.0 : position) * 1080.0);
    // Limited before it goes into the key, where it takes values from 0 to 255.
    const float clampedOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Rectangle<int> box ((int) std::floor (area.getX()), (int) std::floor (area.getY()),
                                    (int) std::ceil (area.getRight()) - (int) std::floor (area.getX()),
                                    (int) std::ceil (area.getBottom()) - (int) std::floor (area.getY()));
    // Unlike in drawIcon, opacity has its own slot, because it is passed to the knob painter apart
    // from the colour. Size and offset are counted in eighths in the same way.
    const RasterCache::Key key { colour.getARGB(),
                                 { scaleKey (scale), angleStep, juce::roundToInt (clampedOpacity * 255.0f),
                                   juce::roundToInt (area.getWidth() * 8.0f) * 4096 + juce::roundToInt (area.getHeight() * 8.0f),
                                   juce::roundToInt ((area.getX() - (float) box.getX()) * 8.0f),
                                   juce::roundToInt ((area.getY() - (float) box.getY()) * 8.0f) } };

    rasterCache().draw (g, key, box, scale, [&] (juce::Graphics& picture) {
        // Draws from the rounded step, not the raw position, so the picture matches its key
        // whichever position asked for it first. Position 0.5 is step 540, halfway along the sweep
        // from 1.25 pi to 2.75 pi.
        drawSvgRotaryKnob (sharedKnobSkin(), picture, area, (float) angleStep / 1080.0f, colour, clampedOpacity, 1.25f * pi, 2.75f * pi);
    });
}

juce::String formatPanText (double pan)
{
    // Below half a percent the number would round to 0, so the centre letter takes over there.
    if (std::abs (pan) < 0.005)
        return "C";

    // The side comes from the sign and the number from the absolute value: -0.5 gives "L 50". The
    // value is not limited here, whereas drawPanControl limits it for the knob.
    return juce::String (pan < 0.0 ? "L " : "R ") + formatLocalisedNumber (std::abs (pan) * 100.0, 0);
}

void drawPanControl (juce::Graphics& g, juce::Rectangle<int> r, double pan, juce::Colour colour, bool highlighted)
{
    if (highlighted)
        fillRounded (g, r, colour.withAlpha (0.08f), 4.0f);

    const int w = r.getWidth(), h = r.getHeight();
    // The label takes its width first, the value takes what it can of the rest, and the knob is
    // centred in what remains. For 100 by 30 these are 27, 34 and 26, and the knob starts 27 + 13
    // / 2 = 33.5 from the left.
    const int labelWidth = juce::jmin (w, 27);
    const int valueWidth = juce::jmin (w - labelWidth, 34);
    const int knobSize = juce::jmin (h, 26);

    drawTruncated (g, translateInterfaceText ("PAN"), { r.getX(), r.getY(), labelWidth, h },
                   juce::Justification::centredLeft, boldFont (8.5f), ViewPalette::secondaryText);
    drawOneLine (g, formatPanText (pan), { r.getRight() - valueWidth, r.getY(), valueWidth, h },
                 juce::Justification::centredRight, plainFont (8.5f), ViewPalette::text);

    const juce::Rectangle<float> knob ((float) r.getX() + (float) labelWidth + (float) (w - labelWidth - valueWidth - knobSize) / 2.0f,
                                       (float) r.getY() + (float) (h - knobSize) / 2.0f, (float) knobSize, (float) knobSize);
    // Maps -1 to 1 onto 0 to 1, so a centred pan is position 0.5.
    drawSharedKnob (g, knob, (juce::jlimit (-1.0, 1.0, pan) + 1.0) / 2.0, highlighted ? colour.brighter (0.1f) : colour, 1.0f);
}

//==============================================================================
void drawLabelButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour accent, bool hovered)
{
    fillRounded (g, r, juce::Colour (hovered ? 0xff424a55 : 0xff333943), 3.0f);
    drawInsetOutline (g, r, accent.withAlpha (hovered ? 0.95f : 0.45f), 3.0f);

    const int x = r.getX(), y = r.getY(), h = r.getHeight();
    // The icon column is taken from the right end of this width and the text gets the rest. At 60
    // wide, m is 52 and iw 11: the text has 41 pixels from x + 4, and the icon 9 pixels from x +
    // 46.
    const int m = juce::jmax (r.getWidth() - 8, 0);
    const int iw = juce::jmin (m, 11);

    drawIcon (g, IconType::chevronDown, iconArea (x + 5 + m - iw, y + 4, iw - 2, juce::jmax (h - 2, 0) - 6), accent,
              hovered ? 1.0f : 0.75f);
    drawOneLine (g, text, { x + 4, y + 1, m - iw, juce::jmax (h - 2, 0) }, juce::Justification::centredLeft, boldFont (9.0f),
                 hovered ? hoverText : accent);
}

void drawTogglePill (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool on, juce::Colour accent,
                     bool enabled)
{
    const juce::Colour offFill (0xff303741);
    // When on, the pill looks the same whether enabled or not. The enabled flag only matters when
    // off, where it chooses between a muted accent and plain grey.
    const auto fill = on ? accent : (enabled ? accent.interpolatedWith (offFill, 0.68f) : juce::Colour (0xff3a414b));
    const auto ink = on ? ViewPalette::darkText : (enabled ? accent.interpolatedWith (ViewPalette::text, 0.28f) : ViewPalette::text);

    fillRounded (g, r, fill, 3.0f);
    g.setColour (ink);
    drawFittedTextCached (g, text, { r.getX() + 2, r.getY(), juce::jmax (r.getWidth() - 4, 0), juce::jmax (r.getHeight(), 0) },
                      juce::Justification::centred, 1);
}

void drawStripIconButton (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool hovered)
{
    fillRounded (g, r, juce::Colour (hovered ? 0xff49515c : 0xff363c46), 3.0f);
    drawInsetOutline (g, r, accent.withAlpha (hovered ? 0.95f : 0.45f), 3.0f);
    drawIcon (g, IconType::more, iconArea (r.getX() + 3, r.getY() + 3, r.getWidth() - 6, r.getHeight() - 6),
              hovered ? hoverText : accent, 1.0f);
}

void drawSectionToggle (juce::Graphics& g, juce::Rectangle<int> r, bool expanded, juce::Colour accent, juce::Point<int> mouse,
                        const juce::String& title)
{
    const bool hovered = r.contains (mouse);
    fillRounded (g, r, juce::Colour (hovered ? 0xff424a55 : 0xff303741), 3.0f);
    drawInsetOutline (g, r, accent.withAlpha (hovered ? 0.92f : 0.52f), 3.0f);

    const int x = r.getX(), y = r.getY();
    const int a = juce::jmax (r.getWidth() - 8, 0);
    const int iw = juce::jmin (a, 16);
    const int b = juce::jmax (r.getHeight() - 2, 0);

    drawIcon (g, expanded ? IconType::chevronDown : IconType::chevronRight, iconArea (x + 5, y + 4, iw - 2, b - 6),
              hovered ? hoverText : accent, 1.0f);

    // The gap is given up before the caption width could turn negative: with a = 17 the icon
    // column takes 16 and only 1 is left for it. At 100 wide, the caption starts at x + 22 and has
    // 74 pixels.
    const int gap = juce::jmin (a - iw, 2);
    const auto caption = title.isEmpty() ? translateInterfaceText (juce::String::fromUTF8 ("INSERTS / DÉPARTS")) : title;
    drawOneLine (g, caption, { x + 4 + iw + gap, y + 1, a - iw - gap, b }, juce::Justification::centredLeft, boldFont (9.0f),
                 hovered ? hoverText : accent.interpolatedWith (ViewPalette::text, 0.28f));
}

void drawDropdownField (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour accent,
                        juce::Point<int> mouse)
{
    const bool hovered = r.contains (mouse);
    fillRounded (g, r, juce::Colour (hovered ? 0xff414955 : 0xff343b45), 3.0f);
    drawInsetOutline (g, r, accent.withAlpha (hovered ? 0.95f : 0.62f), 3.0f);

    const int x = r.getX(), y = r.getY(), h = r.getHeight();
    const int t = juce::jmax (r.getWidth() - 10, 0);
    // At 100 wide, t is 90 and iw 12, so the text has 78 pixels from x + 5 and the icon 10 pixels
    // from x + 84.
    const int iw = juce::jmin (t, 12);

    drawOneLine (g, text, { x + 5, y, t - iw, juce::jmax (h, 0) }, juce::Justification::centred, boldFont (9.0f),
                 hovered ? hoverText : ViewPalette::secondaryText);
    drawIcon (g, IconType::settings, iconArea (x + 6 + t - iw, y + 4, iw - 2, h - 8), hovered ? hoverText : accent, 1.0f);
}

void drawInsertSlot (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& name, bool enabled, juce::Colour accent,
                     juce::Point<int> mouse)
{
    const bool hovered = r.contains (mouse);
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    fillRounded (g, r, enabled ? accent.darker (0.08f) : juce::Colour (0xff303640), 3.0f);
    // Hovering wins over the enabled state, so a disabled slot loses its red outline while the
    // mouse is over it.
    const auto outline = hovered ? accent.brighter (0.35f) : (enabled ? accent.brighter (0.12f) : juce::Colour (0xffd47777));
    drawInsetOutline (g, r, outline.withAlpha (0.78f), 3.0f);

    // The wide form makes room for the ON or OFF text beside the power icon. The test before that
    // text must use the same limit of 90, or the text would be drawn over the name.
    const int powerWidth = w < 90 ? 20 : 38;
    fillRounded (g, { x, y, powerWidth, h }, enabled ? accent.brighter (0.18f) : juce::Colour (0xff563137), 3.0f);
    const juce::Colour ink (enabled ? 0xff101419 : 0xffffaaaa);

    drawIcon (g, IconType::power, iconArea (x + 4, y + 3, 12, h - 6), ink, 1.0f);

    if (w >= 90)
        drawOneLine (g, enabled ? "ON" : "OFF", { x + 17, y + 2, 18, juce::jmax (h - 4, 0) }, juce::Justification::centred,
                     boldFont (7.5f), ink);

    g.setColour (ink.withAlpha (0.52f));
    g.drawLine ((float) (x + powerWidth), (float) (y + 3), (float) (x + powerWidth), (float) (y + h - 3));

    // What is left for name and icon. At 120 wide this is 76: the name has 65 pixels from x + 41
    // and the icon 9 pixels from x + 107.
    const int j = juce::jmax (w - powerWidth - 6, 0);
    const int iw = juce::jmin (j, 11);
    drawOneLine (g, name, { x + powerWidth + 3, y, j - iw, juce::jmax (h, 0) }, juce::Justification::centred, boldFont (9.0f),
                 enabled ? ViewPalette::darkText : ViewPalette::text);
    drawIcon (g, IconType::settings, iconArea (x + powerWidth + (j - iw) + 4, y + 3, iw - 2, h - 6),
              enabled ? ViewPalette::darkText : ViewPalette::secondaryText, 1.0f);
}

void drawSendSlot (juce::Graphics& g, juce::Rectangle<int> r, int sendIndex, const juce::String& auxName, double levelDb,
                   bool muted, bool preFader, juce::Colour accent, juce::Point<int> mouse)
{
    const bool hovered = r.contains (mouse);
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const juce::Colour offFill (0xff303741);

    fillRounded (g, r, hovered ? juce::Colour (0xff3e4651) : offFill, 3.0f);
    drawInsetOutline (g, r, accent.withAlpha (hovered ? 0.78f : 0.42f), 3.0f);

    // The slot has three columns: 82 for knob and texts, 14 for the mute button and 24 for the
    // pre/post button, so all fit side by side from a width of 120. The first shrinks with a
    // narrower slot, while both buttons keep their size.
    const int innerWidth = juce::jmax (juce::jmin (w, 80) - 4, 0);
    const int innerHeight = juce::jmax (h - 2, 0);
    const int knobCell = juce::jmin (innerWidth, 25);
    const int textX = x + 2 + knobCell;
    const int textWidth = innerWidth - knobCell;
    // With an odd height the extra pixel goes to the lower row: 29 splits into 14 and 15.
    const int topRow = juce::jmin (innerHeight / 2, innerHeight);

    // The index counts from 0 but is shown from 1, so the first send reads "A1".
    drawOneLine (g, "A" + juce::String (sendIndex + 1) + juce::String::fromUTF8 (" \xc2\xb7 ") + auxName,
                 { textX, y + 1, textWidth, topRow }, juce::Justification::centredLeft, boldFont (8.0f),
                 muted ? ViewPalette::secondaryText : accent);
    drawOneLine (g, formatSendLevel (levelDb), { textX, y + 1 + topRow, textWidth, innerHeight - topRow },
                 juce::Justification::centredLeft, plainFont (8.0f),
                 muted ? ViewPalette::secondaryText.withAlpha (0.72f) : ViewPalette::text);

    const int knobSize = juce::jmin (innerHeight, 24);
    const juce::Rectangle<float> knob ((float) (x + 2) + (float) (knobCell - knobSize) / 2.0f,
                                       (float) (y + 1) + (float) (innerHeight - knobSize) / 2.0f, (float) knobSize, (float) knobSize);
    // The knob covers -60 to 0 dB in a straight line, so -15 dB is position 0.75. Levels outside
    // stop at the ends and NaN rests at the bottom, while the text above is given the level as it
    // came.
    const auto level = std::isnan (levelDb) ? -60.0 : juce::jlimit (-60.0, 0.0, levelDb);
    drawSharedKnob (g, knob, (level + 60.0) / 60.0, accent, muted ? 0.48f : 1.0f);

    const int buttonY = y + (juce::jmax (h, 0) - 18) / 2;

    const int muteCellX = x + juce::jmin (w, 82) + 1;
    const int muteCellWidth = juce::jmax (juce::jmin (w - juce::jmin (w, 82), 14) - 2, 0);
    // Centred on its cell, with a fixed width of 12. In a slot 120 wide the cell is just as wide,
    // and the button covers x + 83 to x + 95.
    const juce::Rectangle<int> muteButton (muteCellX + (muteCellWidth - 12) / 2, buttonY, 12, 18);
    fillRounded (g, muteButton, muted ? ViewPalette::muteBlue : ViewPalette::muteBlue.interpolatedWith (offFill, 0.68f), 2.0f);
    drawTruncated (g, "M", muteButton, juce::Justification::centred, boldFont (7.5f),
                   muted ? ViewPalette::darkText : ViewPalette::muteBlue.interpolatedWith (ViewPalette::text, 0.32f));

    // Measured from the right edge, so this button stays there when the slot grows: at 120 wide it
    // covers x + 97 to x + 119.
    const int prePostCellX = x + w + 1 - juce::jmin (w, 24);
    const int prePostCellWidth = juce::jmax (juce::jmin (w, 24) - 2, 0);
    const juce::Rectangle<int> prePostButton (prePostCellX + (prePostCellWidth - 22) / 2, buttonY, 22, 18);
    fillRounded (g, prePostButton, preFader ? accent.withAlpha (0.82f) : juce::Colour (0xff3b424d), 2.0f);
    drawOneLine (g, preFader ? translateInterfaceText (juce::String::fromUTF8 ("PRÉ")) : juce::String ("POST"),
                 { prePostButton.getX() + 1, buttonY, 20, 18 }, juce::Justification::centred, boldFont (7.0f),
                 preFader ? ViewPalette::darkText : ViewPalette::secondaryText);
}

//==============================================================================
juce::String channelLayoutLabel (int channels)
{
    // The accented letters need fromUTF8, since a juce::String made from a plain char pointer
    // expects ASCII.
    return channels == 1 ? juce::String ("MONO") : juce::String::fromUTF8 ("STÉRÉO");
}

bool isSupportedAudioFile (const juce::File& file)
{
    // The extension comes with its dot and is empty for a name without one, which is then refused.
    // "Kick.WAV" becomes ".wav" and passes.
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff";
}

} // namespace zendrel
