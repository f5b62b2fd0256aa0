/*
 * Paints an area of a view by copying a stored picture when the painters would issue the same
 * drawing calls as before. On each draw at a scale of 1 the painters first run against a context
 * that hashes their calls, and that hash is the key to the stored pictures. A known key leads
 * straight to the copy; a new one runs the painters again into an image, which is kept and then
 * copied. If the recorded calls depend on anything outside the area or on state set earlier, the
 * painters run on the real context instead.
 */
#include "views/PictureCache.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace zendrel
{
namespace
{
// Past this many pixels held (about 12 MB), the cache starts again.
constexpr juce::int64 maximumPixelsHeld = 4 * 1024 * 1024;

//==============================================================================
// A graphics context that draws nothing and folds every call it receives, with its arguments,
// into a 64-bit fingerprint. It keeps the state the painters query (origin, clip, font) so that
// they take the branches they would take on a real context limited to the area, and it notes
// whether they draw outside the area or rely on a font or fill set before them: a picture would
// then not match, and the painters are run directly instead.
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> areaToRecord) : area (areaToRecord)
    {
        // The bottom state is never popped, so states.back() is valid in every method.
        states.push_back ({});
    }

    juce::uint64 getFingerprint() const noexcept { return hash; }
    bool canBeCopied() const noexcept { return ! drawsOutside && ! inheritsState; }

    // What the background left set is not there when the content is painted directly.
    void startContent()
    {
        // The marker separates the two painters, so moving a call from background to content
        // changes the fingerprint. Clearing the three flags makes content that relies on the
        // background's fill or font count as inheriting. The drawsOutside and inheritsState
        // results from the background are kept.
        add (-1);
        states.resize (1);
        states.front().fillSet = states.front().opacitySet = states.front().fontSet = false;
    }

    void add (juce::uint64 value) noexcept
    {
        // splitmix64 finaliser on each word, folded in order.
        value += 0x9e3779b97f4a7c15ull;
        value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
        value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
        value ^= value >> 31;
        // Rotating before the xor makes order count: the same words in another order give another
        // hash. The rotation, the xor and the multiplication by an odd number can all be undone,
        // so two recordings that differ in a single word cannot end up equal.
        hash = ((hash << 27) | (hash >> 37)) ^ value;
        hash *= 0x9e3779b97f4a7c15ull;
    }

    void add (float value) noexcept { add ((juce::uint64) std::bit_cast<juce::uint32> (value)); }
    // Going through uint32 stops sign extension: -1 is folded as 0x00000000ffffffff.
    void add (int value) noexcept { add ((juce::uint64) (juce::uint32) value); }
    void add (const juce::String& text) { add ((juce::uint64) text.hashCode64()); add (text.length()); }

    void add (juce::Rectangle<int> r) noexcept
    {
        add (r.getX()), add (r.getY()), add (r.getWidth()), add (r.getHeight());
    }

    void add (juce::Rectangle<float> r) noexcept
    {
        add (r.getX()), add (r.getY()), add (r.getWidth()), add (r.getHeight());
    }

    void add (const juce::AffineTransform& t) noexcept
    {
        for (auto v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
            add (v);
    }

    void add (const juce::Path& path)
    {
        add (path.isUsingNonZeroWinding() ? 1 : 0);

        for (juce::Path::Iterator element (path); element.next();)
        {
            add ((int) element.elementType);
            for (auto v : { element.x1, element.y1, element.x2, element.y2, element.x3, element.y3 })
                add (v);
        }
    }

    void add (const juce::Image& image)
    {
        if (! image.isValid())
        {
            // A null image has no pixels to read, so a single word stands for it.
            add (0);
            return;
        }

        // The pixels themselves: a picture freed and another made at the same address must not
        // pass for it.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        add ((int) pixels.pixelFormat), add (pixels.width), add (pixels.height);

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* line = pixels.getLinePointer (y);
            // Counts only the bytes that hold pixels, leaving out any padding at the end of the
            // row, which could differ between equal images. Five pixels of 3 bytes make 15 bytes:
            // one word of 8, then 7 single bytes.
            const auto bytes = (size_t) (pixels.width * pixels.pixelStride);
            size_t i = 0;

            for (; i + 8 <= bytes; i += 8)
            {
                juce::uint64 word;
                // Copied rather than read through a cast pointer, as a row need not start on an
                // 8-byte boundary.
                std::memcpy (&word, line + i, 8);
                add (word);
            }

            for (; i < bytes; ++i)
                add ((int) line[i]);
        }
    }

    void add (const juce::Font& font)
    {
        add (font.getTypefaceName()), add (font.getTypefaceStyle()), add (font.getHeight());
        add (font.getHorizontalScale()), add (font.getExtraKerningFactor()), add (font.isUnderlined() ? 1 : 0);
    }

    //==============================================================================
    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> o) override
    {
        // Each kind of call folds its own number first, 1 to 22, so that calls with equal
        // arguments stay apart. A new call needs an unused number. The queries fold nothing, since
        // their answers matter only through the calls that follow.
        add (1), add (o.x), add (o.y);
        state().origin += o;
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        add (2), add (t);

        // A move by (10, 4) shifts the origin; a move by (10.5, 4), a scale or a rotation clears
        // exact instead. From then until the state is restored, positions are unknown and a shape
        // or image drawn rules out copying.
        if (t.isOnlyTranslation() && std::floor (t.getTranslationX()) == t.getTranslationX()
            && std::floor (t.getTranslationY()) == t.getTranslationY())
            state().origin += juce::Point<int> ((int) t.getTranslationX(), (int) t.getTranslationY());
        else
            state().exact = false;
    }

    float getPhysicalPixelScaleFactor() override { return 1.0f; }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        add (3), add (r);
        // Clips are kept in the coordinates of the area, hence the added origin.
        if (state().exact)
            state().clip = state().clip.getIntersection (r + state().origin);
        return ! isClipEmpty();
    }

    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        add (4);
        for (const auto& r : list)
            add (r);
        // The bounds stand in for the list, so the tracked clip may be larger than the real one:
        // 10-wide pieces at x 0 and 50 count as 0 to 60. For draws() the error costs at most a
        // direct paint.
        if (state().exact)
            state().clip = state().clip.getIntersection (list.getBounds() + state().origin);
        return ! isClipEmpty();
    }

    void excludeClipRectangle (const juce::Rectangle<int>& r) override { add (5), add (r); }
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override { add (6), add (path), add (t); }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        add (7), add (image), add (t);
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        // With an unknown position the answer is yes, so that the painter goes on and its calls
        // are recorded.
        return ! state().exact || visibleClip().intersects (r + state().origin);
    }

    juce::Rectangle<int> getClipBounds() const override
    {
        const auto& s = states.back();
        // Given in the painter's coordinates: with an area of (100, 50, 40, 20) and the origin
        // moved to (100, 50), an unclipped painter gets (0, 0, 40, 20).
        return s.exact ? s.clip.getIntersection (area) - s.origin : area;
    }

    bool isClipEmpty() const override { return states.back().exact && states.back().clip.getIntersection (area).isEmpty(); }

    void saveState() override
    {
        add (8);
        states.push_back (states.back());
    }

    void restoreState() override
    {
        add (9);
        if (states.size() > 1)
            states.pop_back();
    }

    void beginTransparencyLayer (float opacity) override
    {
        add (10), add (opacity);
        saveState();
    }

    void endTransparencyLayer() override
    {
        add (11);
        restoreState();
    }

    void setFill (const juce::FillType& fill) override
    {
        // The opacity is folded here because the gradient and image branches below do not include
        // it.
        add (12), add (fill.getOpacity());
        state().fillSet = true;

        if (fill.isColour())
        {
            add ((juce::uint64) fill.colour.getARGB());
        }
        else if (fill.isGradient())
        {
            const auto& gradient = *fill.gradient;
            add (gradient.point1.x), add (gradient.point1.y), add (gradient.point2.x), add (gradient.point2.y);
            add (gradient.isRadial ? 1 : 0);
            for (int i = 0; i < gradient.getNumColours(); ++i)
                add ((float) gradient.getColourPosition (i)), add ((juce::uint64) gradient.getColour (i).getARGB());
        }
        else
        {
            add (fill.image), add (fill.transform);
        }
    }

    // Sets the fill's alpha: enough for an image, which draws at that opacity.
    void setOpacity (float opacity) override
    {
        add (13), add (opacity);
        // Kept apart from fillSet: an image needs only the alpha, but a shape drawn after this
        // still uses the colour set earlier.
        state().opacitySet = true;
    }

    void setInterpolationQuality (juce::Graphics::ResamplingQuality quality) override { add (14), add ((int) quality); }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        add (15), add (r), add (replace ? 1 : 0);
        drawsWithFill (r);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        add (16), add (r);
        drawsWithFill (r.getSmallestIntegerContainer());
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        add (17);
        for (const auto& r : list)
            add (r);
        drawsWithFill (list.getBounds().getSmallestIntegerContainer());
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        add (18), add (path), add (t);
        // The extra pixel allows for soft edges. A path that reaches the edge of the area
        // therefore counts as drawing outside unless the painter has clipped to the area.
        drawsWithFill (path.getBoundsTransformed (t).getSmallestIntegerContainer().expanded (1));
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        add (19), add (image), add (t);
        inheritsState = inheritsState || ! (state().fillSet || state().opacitySet);
        draws (image.getBounds().toFloat().transformedBy (t).getSmallestIntegerContainer());
    }

    void drawLine (const juce::Line<float>& line) override
    {
        add (20), add (line.getStartX()), add (line.getStartY()), add (line.getEndX()), add (line.getEndY());
        drawsWithFill (juce::Rectangle<float> (line.getStart(), line.getEnd()).getSmallestIntegerContainer().expanded (1));
    }

    void setFont (const juce::Font& font) override
    {
        add (21), add (font);
        state().font = font;
        state().fontSet = true;
    }

    const juce::Font& getFont() override
    {
        // Without a font set by the painter, the answer is this context's default and not the real
        // one, so whatever the painter derives from it cannot be relied on.
        inheritsState = inheritsState || ! state().fontSet;
        return state().font;
    }

    // Glyphs are laid out inside their text's box, which the painters keep inside their area.
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        add (22), add (glyphNumber), add (t);
        inheritsState = inheritsState || ! state().fontSet || ! state().fillSet;
    }

private:
    struct State
    {
        juce::Point<int> origin;
        juce::Rectangle<int> clip { -(1 << 28), -(1 << 28), 1 << 29, 1 << 29 };   // the painters' own clip
        juce::Font font;
        bool exact = true;   // false once a transform other than a whole-pixel move applies
        bool fillSet = false, opacitySet = false, fontSet = false;
    };

    State& state() noexcept { return states.back(); }
    juce::Rectangle<int> visibleClip() const noexcept { return states.back().clip.getIntersection (area); }

    // Compares against the painter's own clip, not the area, because a direct paint would show
    // what spills over while a picture would cut it off. For an area 100 wide, a fill 120 wide is
    // outside; after clipping to the area it is not.
    void draws (juce::Rectangle<int> bounds) noexcept
    {
        const auto& s = states.back();
        const auto visible = (bounds + s.origin).getIntersection (s.clip);
        drawsOutside = drawsOutside || ! s.exact || (! visible.isEmpty() && ! area.contains (visible));
    }

    void drawsWithFill (juce::Rectangle<int> bounds) noexcept
    {
        inheritsState = inheritsState || ! state().fillSet;
        draws (bounds);
    }

    const juce::Rectangle<int> area;
    std::vector<State> states;
    juce::uint64 hash = 0x243f6a8885a308d3ull;
    // Once true, these stay true for the whole recording.
    bool drawsOutside = false, inheritsState = false;
};
} // namespace

// The painters can run twice in one call, first recorded and then drawn, so both runs must issue
// the same calls. Otherwise a picture is stored under a fingerprint that does not describe it.
void PictureCache::draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& background, const Painter& content)
{
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const auto paintDirectly = [&] {
        {
            // Keeps the background's fill, font and clip from reaching the content, which starts
            // from the caller's state.
            const juce::Graphics::ScopedSaveState state (g);
            background (g);
        }
        content (g);
    };

    // Pictures hold one pixel per unit. At a scale of 2, an area of 100 by 20 covers 200 by 40
    // pixels and a copy would be stretched.
    if (! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
    {
        paintDirectly();
        return;
    }

    RecordingContext record (area);
    // Ties the key to position and size, so a picture found always has the dimensions of this
    // area.
    record.add (area);
    {
        juce::Graphics recording (record);
        background (recording);
        record.startContent();
        content (recording);
    }

    if (! record.canBeCopied())
    {
        paintDirectly();
        return;
    }

    // Only the fingerprint is compared, so whatever can change the pixels has to be folded into
    // it.
    auto found = pictures.find (record.getFingerprint());

    if (found == pictures.end())
    {
        // Tested before adding, so the total may pass the limit by one picture. With pictures of
        // 200 by 50, the 420th brings it to 4,200,000, above 4,194,304, and the next miss empties
        // the map. The count must be reset along with it.
        if (pixelsHeld > maximumPixelsHeld)
        {
            pictures.clear();
            pixelsHeld = 0;
        }

        // The image is not cleared and has no alpha, so together the painters must cover every
        // pixel of the area.
        juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        {
            juce::Graphics painter (picture);
            // Brings the corner of the area to the picture's (0, 0), letting the painters use the
            // same coordinates as on the real context.
            painter.setOrigin (-area.getX(), -area.getY());
            background (painter);
            content (painter);
        }

        pixelsHeld += (juce::int64) area.getWidth() * area.getHeight();
        found = pictures.emplace (record.getFingerprint(), std::move (picture)).first;
    }

    const juce::Graphics::ScopedSaveState state (g);
    // An image is drawn at the current opacity, so a half-transparent fill left by the caller
    // would fade the copy. The saved state gives the caller its own setting back.
    g.setOpacity (1.0f);
    g.drawImageAt (found->second, area.getX(), area.getY());
}

} // namespace zendrel
