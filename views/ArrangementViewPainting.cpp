/*
 * Paints a scrolling timeline of audio and MIDI tracks: ruler, markers, headers, clips, drag
 * previews and gutters. ArrangementView::paint clamps the scroll row, then builds one
 * ArrangementPainter, which holds the measurements and scratch lists of that paint, and calls its
 * layers from back to front. Within a row the clips are placed first, the lane is filled around
 * them, and the header and clips follow. Rasters of repeated shapes, rounded corners and the
 * thumbnail lookup sit in function-level statics that outlast a paint. The lookup is rebuilt when
 * the stamp renewed by addThumbnail and clearThumbnails differs.
 */
#include "views/ArrangementView.h"

#include "language/InterfaceTranslation.h"
#include "language/WrappedText.h"
#include "views/ArrangementPainting.h"
#include "views/DrawingPrimitives.h"
#include "views/FittedTextCache.h"
#include "views/SpriteCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace zendrel
{
namespace
{
namespace C = ArrangementColours;
using Just = juce::Justification;

// Both the width of the track headers and the x where time begins, so clipping at this x keeps
// timeline drawing out of the headers.
constexpr int timelineX = arrangement::headerWidth;
constexpr int rulerH = arrangement::rulerHeight;
constexpr int rowH = arrangement::rowHeight;
constexpr int bodyH = arrangement::clipHeight;

//==============================================================================
// Small shapes the view draws over and over (icons, knobs, discs, button fills) are rendered once
// into a raster per look and size, then blitted. At whole-pixel offsets the blit gives the same
// pixels as drawing the vector shape; a scaled context (a magnified render) draws the vectors.
class ShapeRasters
{
public:
    // Everything that may change the pixels of a raster. Whatever a drawShape callback captures
    // must be reflected in one of these fields, or a raster made for another look would be reused.
    struct Key
    {
        int kind = 0;
        // Its meaning depends on the kind: an icon type, the bits of a knob position, a corner
        // size in sixteenths of a pixel, or a flag width combined with its hover state.
        juce::int64 parameter = 0;
        juce::uint32 colour = 0;
        // In sixteenths of a pixel. The fractions say where inside its first pixel the shape
        // starts, because the same shape at x 10.0 and x 10.25 is anti-aliased differently.
        int width = 0, height = 0, fractionX = 0, fractionY = 0;

        bool operator== (const Key& other) const
        {
            return kind == other.kind && parameter == other.parameter && colour == other.colour && width == other.width
                   && height == other.height && fractionX == other.fractionX && fractionY == other.fractionY;
        }
    };

    struct KeyHash
    {
        // Folds in the same seven fields that operator== compares, so equal keys give equal
        // hashes. A field added to Key has to be added to operator==; leaving it out here would
        // merely cost collisions.
        size_t operator() (const Key& k) const noexcept
        {
            auto h = (size_t) k.parameter * 0x9e3779b97f4a7c15ull;
            for (auto v : { (juce::int64) k.kind, (juce::int64) k.colour, (juce::int64) k.width, (juce::int64) k.height,
                            (juce::int64) k.fractionX, (juce::int64) k.fractionY })
                h = (h ^ (size_t) v) * 0x100000001b3ull;
            return h;
        }
    };

    // Looks the shape up by its key and renders it on a miss, by calling drawShape on a fresh
    // image with the area moved into it. The callback must therefore draw relative to the
    // rectangle it receives, not to the area the caller passed.
    template <typename DrawShape>
    void draw (juce::Graphics& g, int kind, juce::int64 parameter, juce::Colour colour, juce::Rectangle<float> area,
               DrawShape&& drawShape)
    {
        // An empty area has no pixels worth caching; the callback is still called, so each shape
        // decides itself what an empty rectangle means.
        if (area.isEmpty() || ! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
        {
            drawShape (g, area);
            return;
        }

        // Room around the area for strokes that reach beyond it.
        constexpr int margin = 2;
        // Splitting off the whole pixels lets one raster serve many places. An area at x 10.25, 8
        // wide, has origin 10 and fraction 4 sixteenths; its raster is ceil (8.25) + 4 = 13 px
        // wide, the shape starts at 2.25 inside it, and it is blitted at x 8.
        const auto originX = std::floor (area.getX()), originY = std::floor (area.getY());
        Key key { kind, parameter, colour.getARGB(), juce::roundToInt (area.getWidth() * 16.0f),
                  juce::roundToInt (area.getHeight() * 16.0f), juce::roundToInt ((area.getX() - originX) * 16.0f),
                  juce::roundToInt ((area.getY() - originY) * 16.0f) };

        auto found = rasters.find (key);

        if (found == rasters.end())
        {
            // The whole cache is dropped when full rather than its oldest entries, so no record of
            // use is needed; shapes still on screen are rendered again as they are met. This
            // bounds the memory when knobs are turned, since each position makes a new key.
            if (rasters.size() >= maximumRasters)
                rasters.clear();

            juce::Image raster (juce::Image::ARGB, (int) std::ceil (area.getRight() - originX) + 2 * margin,
                                (int) std::ceil (area.getBottom() - originY) + 2 * margin, true, juce::SoftwareImageType());
            {
                // The inner scope ends the life of the drawing context before the image is stored
                // and drawn from.
                juce::Graphics rg (raster);
                drawShape (rg, area.translated ((float) margin - originX, (float) margin - originY));
            }
            found = rasters.emplace (key, raster).first;
        }

        // The caller's colour is lost here: whoever fills something after a cached shape has to
        // set its colour again, as paintGainLine does after the fade discs.
        g.setColour (juce::Colours::black);   // images are drawn at the current colour's opacity
        g.drawImageAt (found->second, (int) originX - margin, (int) originY - margin);
    }

private:
    static constexpr size_t maximumRasters = 768;
    std::unordered_map<Key, juce::Image, KeyHash> rasters;
};

// One cache for all painters. It is made on first use and kept, which is what lets a shape drawn
// in one paint be blitted in the next.
ShapeRasters& shapeRasters()
{
    static ShapeRasters rasters;
    return rasters;
}

// Keeps the meanings of the parameter apart: without it, an icon type and a corner size that
// happen to be the same number would find each other's raster.
enum ShapeKind
{
    iconShape = 1,
    knobShape,
    discShape,
    roundedFillShape,
    markerFlagShape
};

void drawCachedIcon (juce::Graphics& g, int iconType, juce::Rectangle<float> area, juce::Colour colour, float opacity)
{
    if (area.isEmpty())
        return;

    shapeRasters().draw (g, iconShape, iconType, colour.withMultipliedAlpha (opacity), area,
                         [&] (juce::Graphics& target, juce::Rectangle<float> where) { drawIcon (target, iconType, where, colour, opacity); });
}

void drawCachedKnob (juce::Graphics& g, juce::Rectangle<float> area, double position, juce::Colour colour)
{
    juce::int64 bits = 0;
    // The exact bits of the position serve as the key, so no rounding can make two different
    // positions share one raster.
    std::memcpy (&bits, &position, sizeof (bits));
    shapeRasters().draw (g, knobShape, bits, colour, area, [&] (juce::Graphics& target, juce::Rectangle<float> where) {
        drawSharedKnob (target, where, position, colour, 1.0f);
    });
}

// Takes the centre, whereas the cache wants the rectangle: a disc of 8 at (100, 50) covers 96 to
// 104 and 46 to 54.
void fillDisc (juce::Graphics& g, juce::Colour colour, float centreX, float centreY, float diameter)
{
    shapeRasters().draw (g, discShape, 0, colour, { centreX - diameter / 2.0f, centreY - diameter / 2.0f, diameter, diameter },
                         [&] (juce::Graphics& target, juce::Rectangle<float> where) {
                             target.setColour (colour);
                             target.fillEllipse (where);
                         });
}

// Callers subtract paddings from widths that may already be small. Negative sizes become 0 here,
// which drawCachedIcon then skips.
juce::Rectangle<float> iconArea (int x, int y, int w, int h)
{
    return { (float) x, (float) y, (float) juce::jmax (w, 0), (float) juce::jmax (h, 0) };
}

// The four corners of a rounded fill with a whole-pixel corner size, each the size of the corner,
// as drawn at the corner of a larger fill: the anti-aliased arc never reaches further in.
class RoundedCorners
{
public:
    // Corner number: bit 0 set means right, bit 1 set means bottom, so 0 to 3 are top left, top
    // right, bottom left and bottom right. The returned reference points into the map and holds
    // until the map is next cleared, so it is to be used at once.
    const juce::Image& get (juce::Colour colour, int corner, int which)
    {
        // The colour takes the bits from 16 up, the corner size those from 2, the corner number
        // the lowest two. Corner 4, number 3 gives 4 * 4 + 3 = 19 in the low part. The size must
        // stay below 16384 to keep clear of the colour.
        const auto key = ((juce::uint64) colour.getARGB() << 16) | (juce::uint64) (corner << 2) | (juce::uint64) which;

        if (const auto found = corners.find (key); found != corners.end())
            return found->second;

        if (corners.size() >= 1024)
            corners.clear();

        juce::Image image (juce::Image::ARGB, corner, corner, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            // The helper square is larger than two corners, so its arcs don't meet. With corner 4
            // it is 10 wide; for a right-hand corner it starts at 4 - 10 = -6 and ends at 4, the
            // right edge of the image, leaving just its right arc visible.
            const auto size = (float) (2 * corner + 2);
            g.setColour (colour);
            g.fillRoundedRectangle ((which & 1) != 0 ? (float) corner - size : 0.0f, (which & 2) != 0 ? (float) corner - size : 0.0f,
                                    size, size, (float) corner);
        }
        return corners.emplace (key, image).first->second;
    }

private:
    std::unordered_map<juce::uint64, juce::Image> corners;
};

RoundedCorners& roundedCorners()
{
    static RoundedCorners corners;
    return corners;
}

// Fills a rounded rectangle in one of three ways: small ones come from the raster cache, large
// ones are assembled from rectangles and corner images, and the rest are drawn as a path. The
// context's colour afterwards depends on the way taken.
void fillRounded (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, float corner)
{
    const auto fill = [&] (juce::Graphics& target, juce::Rectangle<float> where) {
        target.setColour (colour);
        target.fillRoundedRectangle (where, corner);
    };

    // Header-sized fills repeat from row to row; clip bodies are all of their own size.
    if (r.getWidth() <= 200 && r.getHeight() <= 48)
    {
        shapeRasters().draw (g, roundedFillShape, juce::roundToInt (corner * 16.0f), colour, r.toFloat(), fill);
        return;
    }

    // A body is its straight middle, three rectangles, and its four corners copied: the path
    // of a rounded rectangle costs as much again as filling the body.
    const auto k = (int) corner;
    const bool wholePixels = juce::approximatelyEqual ((float) k, corner)
                             && juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);

    // The assembly needs corners on whole pixels, an unscaled context, and some straight edge left
    // between the corners. A body 8 px wide with corner 4 has none, so it is drawn as a path.
    if (! wholePixels || k <= 0 || r.getWidth() <= 2 * k || r.getHeight() <= 2 * k)
    {
        fill (g, r.toFloat());
        return;
    }

    g.setColour (colour);
    // The pieces touch but don't overlap, so a translucent colour isn't laid down twice. For 300
    // by 80 with corner 4: a middle of 300 by 72, two strips of 292 by 4, and four corners of 4 by
    // 4.
    g.fillRect (r.withTrimmedTop (k).withTrimmedBottom (k));
    g.fillRect (r.withHeight (k).reduced (k, 0));
    g.fillRect (r.withTrimmedTop (r.getHeight() - k).reduced (k, 0));

    for (int which = 0; which < 4; ++which)
        copyImageAt (g, roundedCorners().get (colour, k, which), (which & 1) != 0 ? r.getRight() - k : r.getX(),
                     (which & 2) != 0 ? r.getBottom() - k : r.getY());
}

// A one-pixel outline on the pixel centres just inside the rectangle.
void drawInsetOutline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, float corner)
{
    // The half pixel puts the centre of a 1 px stroke on pixel centres, and the width less 1 ends
    // it on the last column: a box from 10 to 20 is stroked from 10.5 to 19.5, covering columns 10
    // and 19 sharply.
    g.setColour (colour);
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (r.getWidth() - 1, 0),
                            (float) juce::jmax (r.getHeight() - 1, 0), corner, 1.0f);
}

// One line cut with an ellipsis (or simply cut) when too long.
void drawPlain (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, Just justification,
                const juce::Font& font, juce::Colour colour, bool ellipsis = true)
{
    // Layouts in narrow clips and headers can end in zero or negative widths. Those return here,
    // before the colour and font of the context are touched.
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    g.setColour (colour);
    g.setFont (font);
    drawTextCached (g, text, r, justification, ellipsis);
}

// Squeezed down to the framework's minimum scale, then cut with an ellipsis.
void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, Just justification,
                 const juce::Font& font, juce::Colour colour, int lines = 1)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    g.setColour (colour);
    g.setFont (font);
    drawFittedTextCached (g, text, r, justification, lines);
}

//==============================================================================
// The thumbnails by clip id. Indexing a thousand clips costs more than painting the few shown,
// and so does even comparing a thousand entries with those indexed: the index is kept while the
// list it was made from keeps its stamp.
juce::uint64 newThumbnailsStamp()
{
    // Counts up from 1, so no stamp equals the 0 an index starts with. One counter serves all
    // views, so two views' lists can't carry the same stamp from here, although they share one
    // index.
    static juce::uint64 last = 0;
    return ++last;
}

// Maps a clip id to its thumbnail through plain pointers. The entries belong to the view's list,
// so the pointers hold while that list keeps its entries; any change to it needs a new stamp
// before the next lookup.
class ThumbnailIndex
{
public:
    using Entries = std::vector<std::unique_ptr<ArrangementView::ClipThumbnail>>;

    // Must run before find in a paint; paintRows sees to that. With an unchanged stamp it costs a
    // single comparison.
    void refresh (const Entries& thumbnails, juce::uint64 stamp)
    {
        if (stamp == madeFromStamp)
            return;

        madeFromStamp = stamp;
        byClipId.clear();
        byClipId.reserve (thumbnails.size());

        // The first entry of an id wins.
        for (const auto& entry : thumbnails)
            byClipId.emplace (entry->clipId, &entry->thumbnail);
    }

    // Gives null for a clip without a thumbnail; paintAudioClip then leaves the waveform area
    // plain.
    juce::AudioThumbnail* find (const juce::String& clipId) const
    {
        const auto found = byClipId.find (clipId);
        return found == byClipId.end() ? nullptr : found->second;
    }

private:
    juce::uint64 madeFromStamp = 0;
    std::unordered_map<juce::String, juce::AudioThumbnail*> byClipId;
};

ThumbnailIndex& thumbnailIndex()
{
    static ThumbnailIndex index;
    return index;
}

//==============================================================================
// One paint of the view: the layers in their order, each reading the view's state.
class ArrangementPainter
{
public:
    // Geometry and sizes are taken once and stay fixed for the paint. The initialisers follow the
    // order in which the members are declared, since spb needs the model and timeline needs width
    // and height.
    ArrangementPainter (ArrangementView& viewToPaint, juce::Graphics& context)
        : view (viewToPaint), model (viewToPaint.model), g (context), geometry (viewToPaint.geometry()),
          width (viewToPaint.getWidth()), height (viewToPaint.getHeight()), spb (secondsPerBeat (model)),
          timeline (timelineX, rulerH, juce::jmax (width - timelineX, 0), juce::jmax (height - rulerH, 0))
    {
    }

    // The ruler and the rows are opaque over their whole width; the background shows only
    // between the rows and below them, so it is not filled under them.
    void paintBackground()
    {
        // Restores the clip region at the end, so the holes cut for the ruler and rows don't
        // affect the layers painted next.
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion ({ 0, 0, width, rulerH });
        excludeRows();
        g.fillAll (C::background);
    }

    // Leaves out the rows paintRows covers with opaque lanes and headers, wall to wall.
    void excludeRows()
    {
        // Walks the same rows as paintRows, and the 2 and 108 repeat the lane and header
        // rectangles of paintLane and headerArea: a row at top 100 is left out from 102 up to 210.
        // If these numbers drift apart, strips stay unpainted or are painted twice.
        for (int row = juce::jmax (0, view.firstVisibleRow); row < arrangementRowCount (model) && geometry.rowTop (row) < height; ++row)
            g.excludeClipRegion ({ 0, geometry.rowTop (row) + 2, width, 108 });
    }

    void paintRuler()
    {
        const juce::Rectangle<int> band (0, 0, width, juce::jmin (height, rulerH));
        g.setColour (C::ruler);
        g.fillRect (band);

        if (view.hoverRuler)
        {
            g.setColour (atAlpha (C::audioAccent, 0.055));
            g.fillRect (band);
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            // Ticks and labels that start left of the timeline would otherwise run into the area
            // above the headers.
            g.reduceClipRegion (timelineX, 0, juce::jmax (width - timelineX, 0), rulerH);

            // The model chooses the scale: marks in time, or in bars and beats from the tempo.
            // Both give the same structure, so the drawing below serves either.
            auto marks = model.timeGrid ? makeTimeRulerMarks (geometry) : makeMusicalRulerMarks (geometry, model.tempo);

            for (const auto& tick : marks.ticks)
            {
                g.setColour (tick.colour);
                // Ticks stand on the lower edge of the ruler and grow upwards: one of length 8
                // starts 8 px above the bottom.
                g.fillRect (tick.x, rulerH - tick.length, 1, tick.length);
            }

            const auto majorFont = arrangementFont (12.0f, true);
            const auto minorFont = arrangementFont (10.5f);
            const auto minorColour = atAlpha (C::mutedText, 0.82);

            // The labels are moved out of the marks here, so the ticks have to be drawn before
            // this and the labels can't be read from the marks again.
            for (const auto& label : placeRulerLabels (std::move (marks.labels), width))
                drawPlain (g, label.text, label.box, Just::centredLeft, label.major ? majorFont : minorFont,
                           label.major ? C::mutedText : minorColour, false);
        }

        // The pointer's position is shown as a 1 px line, but not while it is over the corner
        // above the headers, where x stands for no time.
        if (view.hoverRuler && view.lastMousePosition.x >= timelineX)
        {
            g.setColour (atAlpha (C::audioAccent, 0.55));
            g.fillRect (view.lastMousePosition.x, 0, 1, rulerH);
        }
    }

    // Draws each marker as a thin line down the view and a flag at the top with the name in it.
    // The flag starts 8 px left of the marker's x, and its small triangle points down at exactly
    // that x.
    void paintMarkers()
    {
        const auto font = arrangementFont (11.0f);

        for (const auto& marker : model.markers)
        {
            const auto x = geometry.xOf (marker.timeSeconds);

            // On the right, x > width + 8 means that even the flag's left edge, 8 px before x,
            // lies outside. On the left the whole marker goes once its line is more than 8 px
            // inside the headers.
            if (x < timelineX - 8 || x > width + 8)
                continue;

            const auto fw = markerFlagWidth (font, marker.name);
            const bool hovered = marker.id == view.hoverMarkerId;

            {
                // The rows are painted later over the line: it shows in the ruler and between rows.
                juce::Graphics::ScopedSaveState state (g);
                excludeRows();
                g.setColour (atAlpha (C::marker, 0.72));
                // Starts at 27, one pixel above the flag's lower edge at 28, so that line and flag
                // join without a gap; the flag is drawn afterwards and covers the overlap.
                g.fillRect (x, 27, 1, juce::jmax (height - 27, 0));
            }

            // The hover state changes the fill and the outline but not the size, so it is packed
            // into the parameter's lowest bit: a flag 60 wide gives 120 at rest and 121 when
            // hovered. Colours other than C::marker are fixed by that bit.
            shapeRasters().draw (g, markerFlagShape, fw * 2 + (hovered ? 1 : 0), C::marker, { (float) x - 8.0f, 2.0f, (float) fw, 26.0f },
                                 [fw, hovered] (juce::Graphics& target, juce::Rectangle<float> flag) {
                                     // The marker's x is recovered from the flag's own rectangle,
                                     // since inside a raster the coordinates differ from those of
                                     // the view.
                                     const auto mx = flag.getX() + 8.0f, top = flag.getY();
                                     target.setColour (hovered ? C::markerFlagHovered : C::markerFlag);
                                     target.fillRoundedRectangle (flag, 5.0f);
                                     target.setColour (C::marker);
                                     target.drawRoundedRectangle (mx - 7.5f, top + 0.5f, (float) fw - 1.0f, 25.0f, 5.0f, hovered ? 2.0f : 1.0f);
                                     juce::Path triangle;
                                     triangle.addTriangle (mx - 5.0f, top + 5.0f, mx + 5.0f, top + 5.0f, mx, top + 12.0f);
                                     target.fillPath (triangle);
                                 });

            // The text begins 21 px into the flag, clear of the triangle, and ends 4 px before its
            // right edge: the flag runs from x - 8 to x - 8 + fw, the text from x + 13 to x + fw -
            // 12.
            drawFitted (g, marker.name, { x + 13, 2, fw - 25, 26 }, Just::centredLeft, font, C::text);
        }
    }

    void paintEmptyState()
    {
        drawPlain (g, translateInterfaceText (juce::String::fromUTF8 ("Déposez des fichiers WAV ou AIFF ici")),
                   juce::Rectangle<int> (0, rulerH, width, height - rulerH).reduced (40), Just::centred,
                   arrangementFont (16.0f), C::mutedText);
    }

    // Paints the visible rows from top to bottom. Audio tracks take the first rows and instrument
    // tracks the ones after them: with 3 audio tracks, row 5 is instrument track 2.
    void paintRows()
    {
        const auto rows = arrangementRowCount (model);
        const auto audioRows = (int) model.tracks.size();
        // Grid lines and thumbnail index are the same for all rows and are made once, before the
        // loop that reads them.
        gridLines = makeLaneGridLines (geometry, model);
        indexThumbnails();

        for (int row = juce::jmax (0, view.firstVisibleRow); row < rows; ++row)
        {
            // Rows lie one below the other, so the first one starting below the view ends the
            // loop.
            if (geometry.rowTop (row) >= height)
                break;

            if (row < audioRows)
            {
                const auto& track = model.tracks[(size_t) row];
                // The order matters: paintLane reads the placed clips to leave out what they will
                // cover, and it also fills the header's background, over which the header's tints,
                // icons and text then go. Recording state and junctions come last, on top of the
                // clips.
                placeAudioClips (row, track);
                paintLane (row, true);
                if (g.clipRegionIntersects (headerArea (row)))
                    paintAudioHeader (row, track);
                paintAudioClips (track.channels);
                view.paintTrackRecordingState (g, row, track.id, false);
                paintJunctions (row, track);
            }
            else
            {
                const auto& track = model.instrumentTracks[(size_t) (row - audioRows)];
                placeMidiClips (row, track);
                paintLane (row, false);
                if (g.clipRegionIntersects (headerArea (row)))
                    paintInstrumentHeader (row, track);
                paintMidiClips();
                view.paintTrackRecordingState (g, row, track.id, true);
            }
        }
    }

    void paintAudioMoveTarget()
    {
        // The target row and its status text come from the drag in progress. The icon shows the
        // channel count of the dragged clip, not that of the track under it.
        if (! view.audioMoveTargetShown)
            return;

        paintTargetRow (view.audioMoveTargetRow, view.audioMoveTargetValid, 0.13,
                        view.dragClipChannels == 1 ? IconType::monoTrack : IconType::stereoTrack, view.audioDragStatus);
    }

    // Redraws the moved MIDI clip above all rows. paintRows may already have drawn it while
    // handling its own row, but the opaque lane of a target row further down is painted after that
    // and covers it.
    void paintMidiMovePreview()
    {
        if (! view.midiMoveActive || view.midiMoveTargetRow < view.firstVisibleRow)
            return;

        const pedagogical::MidiClip* moved = nullptr;

        for (const auto& track : model.instrumentTracks)
            for (const auto& clip : track.clips)
                if (clip.id == view.midiMoveClipId)
                    moved = &clip;

        // If no clip has the id any more, the preview is left out but the target row is still
        // highlighted below.
        if (moved != nullptr)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (timeline);

            const auto bounds = view.getMidiClipBounds (view.midiMoveTargetRow, view.midiMovePreviewStart, moved->lengthBeats);
            const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
            const auto outline = view.midiMoveValid ? C::midiMoveValidOutline : C::refused;
            const auto strokeOutline = [&] {
                g.setColour (outline);
                g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (w - 1, 0),
                                        (float) juce::jmax (h - 1, 0), 5.0f, 2.5f);
            };

            fillRounded (g, bounds, view.midiMoveValid ? C::midiMoveValidFill : C::midiMoveInvalidFill, 5.0f);
            strokeOutline();

            // Icon and name share the width less 16. For a clip 100 px wide, 84 remain: 18 go to
            // the icon, 66 to the name, which runs from x + 26 to x + 92. Very small clips shrink
            // the icon first towards nothing.
            const auto s = juce::jmin (juce::jmax (w - 16, 0), 18);
            const auto t = juce::jmin (juce::jmax (h - 16, 0), 18);
            drawCachedIcon (g, IconType::midiNote, iconArea (x + 10, y + 10, s - 4, t - 4), outline, 1.0f);
            drawFitted (g, moved->name, { x + s + 8, y + 8, juce::jmax (w - 16, 0) - s, t }, Just::centredLeft,
                        clipNameFont(), outline);

            // Uses the previewed start with the clip's own length, since a move doesn't change the
            // length; the last argument says that this is no trim.
            const auto window = makeMidiNoteWindow (*moved, view.midiMovePreviewStart, moved->lengthBeats, false);
            paintNotes (*moved, window, view.midiMovePreviewStart, y, h);

            if (! moved->enabled)
                ArrangementView::drawDisabledClipOverlay (g, bounds, false, 5.0f, moved->name);

            // Stroked a second time because the notes and the overlay of a disabled clip are
            // painted over the first outline.
            strokeOutline();
        }

        paintTargetRow (view.midiMoveTargetRow, view.midiMoveValid, 0.11, IconType::midiNote, view.midiMoveStatus);
    }

    void paintTimeRange()
    {
        // Hides a range shorter than a hundredth of a second, and with it one whose end lies
        // before its start, as that difference is negative.
        if (view.rangeEndSeconds - view.rangeStartSeconds < 0.01)
            return;

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timelineX, 0, juce::jmax (width - timelineX, 0), height);

        const auto xs = geometry.xOf (view.rangeStartSeconds);
        const auto xe = geometry.xOf (view.rangeEndSeconds);
        g.setColour (C::rangeFill);
        g.fillRect (xs, rulerH, xe - xs, height - rulerH);
        g.setColour (C::rangeBand);
        // The band in the ruler stays at least 1 px wide, so a very short range can still be seen
        // when zoomed out; the fill over the rows may shrink to nothing.
        g.fillRect (xs, 0, juce::jmax (xe - xs, 1), rulerH);
        // The label gets at least 20 px even when the range is narrower: from 300 to 310 only 2 px
        // would remain after the margins, so its box runs from 304 to 324.
        drawFitted (g, formatLocalisedNumber (view.rangeEndSeconds - view.rangeStartSeconds, 2) + " s",
                    { xs + 4, 0, juce::jmax (xe - xs - 8, 20), rulerH }, Just::centred, arrangementFont (11.0f),
                    C::background);
    }

    void paintPlayhead()
    {
        const auto x = geometry.xOf (view.playheadSeconds);

        // Outside the timeline the line is left out rather than moved to the edge, and it is not
        // drawn over the headers.
        if (x >= timelineX && x < width)
        {
            g.setColour (C::highlight);
            g.fillRect (x, 0, 1, height);
        }
    }

    // Painted after the other layers of the painter so that rows, clips and the playhead end
    // visually at the scroll strips.
    void paintGuttersAndCounter()
    {
        constexpr int strip = arrangement::scrollStrip;
        g.setColour (C::gutter);
        g.fillRect (0, height - strip, width, strip);
        // The vertical strip stops above the horizontal one, which already fills the corner.
        g.fillRect (width - strip, rulerH, strip, juce::jmax (height - rulerH - strip, 0));
        g.setColour (C::gutterBorder);
        g.fillRect (0, height - strip, width, 1);
        g.fillRect (width - strip, rulerH, 1, juce::jmax (height - rulerH, 0));

        // A playhead crosses the gutter at every tick: its tracks and counter are made only when
        // the area to paint reaches them.
        g.setColour (C::scrollTrack);
        for (const auto track : { view.timeScrollBar.getBounds().toFloat().reduced (1.0f, 5.0f),
                                  view.trackScrollBar.getBounds().toFloat().reduced (5.0f, 1.0f) })
            if (g.clipRegionIntersects (track.getSmallestIntegerContainer()))
                g.fillRoundedRectangle (track, 3.0f);

        if (const juce::Rectangle<int> counter (8, height - strip, 180, strip); g.clipRegionIntersects (counter))
            drawFitted (g, trackCounterText (view.firstVisibleRow, geometry.visibleRows(), arrangementRowCount (model)), counter,
                        Just::centredLeft, arrangementFont (9.0f, true), C::mutedText);
    }

private:
    //==============================================================================
    // Lanes and headers

    void paintLane (int row, bool audio)
    {
        // The lane starts 2 px below the row's top and is 108 high, the same band that headerArea
        // and excludeRows use; the pixels outside it show the background or the separator drawn
        // below.
        const auto top = geometry.rowTop (row);
        const juce::Rectangle<int> lane (timelineX, top + 2, juce::jmax (width - timelineX, 0), 108);

        // The lane and its grid, where no clip body covers them: a clip region with a hole per
        // body would make every grid line walk all the holes.
        laneUncovered.clear();
        laneUncovered.add (lane);
        subtractOpaqueClipBodies (audio);

        const auto laneColour = audio ? C::audioLane : C::instrumentLane;
        g.setColour (laneColour);
        for (const auto& part : laneUncovered)
            g.fillRect (part);

        // Each translucent line lies over the plain lane: its pixels are the lane colour blended
        // with it, worked out once and filled opaque.
        for (const auto& [x, colour] : laneColumnColours (audio))
        {
            // A column is drawn only in the parts whose x range holds it, with the right edge
            // exclusive, so a line behind a clip body costs no fill there.
            g.setColour (colour);
            for (const auto& part : laneUncovered)
                if (x >= part.getX() && x < part.getRight())
                    g.fillRect (x, part.getY(), 1, part.getHeight());
        }

        if (audio)
        {
            // Audio rows get a separator directly below the lane, at top + 110; instrument rows
            // have none.
            g.setColour (C::minorLine);
            g.fillRect (timelineX, top + 110, juce::jmax (width - timelineX, 0), 1);
        }

        g.setColour (audio ? C::audioHeader : C::instrumentHeader);
        g.fillRect (headerArea (row));
    }

    // The grid lines over a lane, as the opaque colour each column ends in (a line drawn over
    // another blends over that one's result). The same for every lane of a kind.
    const std::vector<std::pair<int, juce::Colour>>& laneColumnColours (bool audio)
    {
        // Worked out at the first lane of each kind and kept for this painter, hence for one
        // paint. It needs gridLines to be filled already, or the empty result would be kept.
        auto& columns = audio ? audioLaneColumns : instrumentLaneColumns;

        if (! columns.has_value())
        {
            const auto laneColour = audio ? C::audioLane : C::instrumentLane;
            columns.emplace();

            for (const auto& line : gridLines)
            {
                if (line.x < timelineX || line.x >= width)
                    continue;

                // A second line at the same x must blend over the first one's result. On a lane
                // grey of 40, white at half opacity gives about 148; another such line blends over
                // 148, not 40, and gives about 201. Hence one entry per column, updated in place.
                const auto previous = std::find_if (columns->rbegin(), columns->rend(),
                                                    [x = line.x] (const auto& column) { return column.first == x; });
                // Blending is done on premultiplied pixels, as a renderer does it, so the opaque
                // fill matches what drawing the translucent line would have given.
                auto pixel = (previous == columns->rend() ? laneColour : previous->second).getPixelARGB();
                pixel.blend (line.colour.getPixelARGB());
                const juce::Colour blended (pixel.getUnpremultiplied().getNativeARGB());

                if (previous != columns->rend())
                    previous->second = blended;
                else
                    columns->emplace_back (line.x, blended);
            }
        }

        return *columns;
    }

    // The clips of the row about to be painted fill their bodies with an opaque colour: away from
    // their rounded corners, the lane and its grid under them would be painted over whole.
    void subtractOpaqueClipBodies (bool audio)
    {
        // Takes away a cross: the body without its left and right columns, then without its top
        // and bottom rows. Together they leave the four corner squares in the lane, where the
        // rounded body lets it shine through. Bodies too small for a cross are left in whole.
        const auto subtract = [this] (juce::Rectangle<int> body, int corner) {
            body = body.getIntersection (timeline);
            if (body.getWidth() > 2 * corner && body.getHeight() > 2 * corner)
            {
                laneUncovered.subtract (body.reduced (corner, 0));
                laneUncovered.subtract (body.reduced (0, corner));
            }
        };

        if (audio)
        {
            // The 4 here and the 5 for MIDI clips have to match the corner sizes that
            // paintAudioClip and paintMidiClip give to fillRounded. A smaller number here would
            // leave unpainted specks at the corners.
            for (const auto& placed : placedAudio)
                subtract (placed.body, 4);
        }
        else
        {
            for (const auto& placed : placedMidi)
                if (! placed.moving)
                    subtract (placed.body, 5);
        }
    }

    // Never wider than the view, so a very narrow view gives a clipped header rather than one
    // reaching past its edge.
    juce::Rectangle<int> headerArea (int row) const
    {
        return { 0, geometry.rowTop (row) + 2, juce::jmin (width, timelineX), 108 };
    }

    bool mouseIn (juce::Rectangle<int> r) const { return rectangleContains (r, view.lastMousePosition); }

    // The part every header shares: selection and hover tints, menu button, name, toggles.
    void paintHeaderCommon (int row, const TrackHeaderLayout& layout, const juce::String& trackId, const juce::String& name,
                            bool instrument, int nameIcon, bool muted, bool solo, bool armed, bool monitoring)
    {
        // The accent tells the two kinds of track apart. Selection and hover tints are translucent
        // and add up: a selected row under the pointer gets both.
        const auto accent = instrument ? C::instrumentAccent : C::audioAccent;
        const auto area = headerArea (row);

        if (view.selectedTrackIds.contains (trackId))
        {
            g.setColour (atAlpha (accent, instrument ? 0.14 : 0.13));
            g.fillRect (area);
            g.setColour (accent);
            g.fillRect (0, area.getY(), 3, 108);
        }

        const bool rowHovered = view.hoverRow == row;

        if (rowHovered)
        {
            g.setColour (atAlpha (accent, instrument ? 0.1 : 0.09));
            g.fillRect (area);
        }

        const auto menu = layout.menuButton;
        // The button lights up only together with its row, since hoverMenuButton alone doesn't say
        // which row's button is meant.
        const bool menuHovered = rowHovered && view.hoverMenuButton;

        if (menuHovered)
            fillRounded (g, { menu.getX() + 1, menu.getY() + 4, menu.getWidth() - 2, menu.getHeight() - 8 },
                         atAlpha (accent, instrument ? 0.2 : 0.18), 4.0f);

        drawCachedIcon (g, IconType::more, iconArea (menu.getX() + 3, menu.getY() + 7, menu.getWidth() - 6, menu.getHeight() - 14),
                  menuHovered ? (instrument ? C::lightPurple : accent.brighter (0.2f)) : C::mutedText, 1.0f);

        const auto n = layout.nameArea;
        const auto iconW = juce::jmin (n.getWidth(), 24);
        drawCachedIcon (g, nameIcon, iconArea (n.getX() + 2, n.getY() + 7, iconW - 4, n.getHeight() - 14), accent, 1.0f);
        // On one line, and ending clear of the menu button: an ellipsis against its three dots would
        // read as the name running on under it.
        drawFitted (g, name.containsAnyOf ("\r\n") ? name.replaceCharacters ("\r\n", "  ") : name,
                    n.withTrimmedLeft (iconW).withTrimmedRight (6),
                    Just::centredLeft, arrangementFont (14.0f), C::text);

        // Hover is worked out here from the last mouse position for each toggle. The first three
        // keep a trace of their own colour while off; "IN" stays neutral until it is on.
        ArrangementView::drawHeaderToggle (g, layout.muteButton, "M", muted, C::mute, mouseIn (layout.muteButton), true);
        ArrangementView::drawHeaderToggle (g, layout.soloButton, "S", solo, C::highlight, mouseIn (layout.soloButton), true);
        ArrangementView::drawHeaderToggle (g, layout.armButton, "R", armed, C::recordArm, mouseIn (layout.armButton), true);
        ArrangementView::drawHeaderToggle (g, layout.monitorButton, "IN", monitoring, C::monitor,
                                           mouseIn (layout.monitorButton), false);
    }

    void paintLevelAndPan (const TrackHeaderLayout& layout, double volumeDb, double pan, juce::Colour accent)
    {
        // Volume runs from -60 to 12 dB with its reference mark at 0 dB, which lies at 60 / 72,
        // about 83 percent of the slider. Pan runs from -1 to 1 and is shown as a knob, so 0 is
        // its middle position.
        ArrangementView::drawHeaderValueControl (g, layout.levelBar, "VOL", formatLocalisedNumber (volumeDb, 1) + " dB",
                                                 volumeDb, -60.0, 12.0, 0.0, accent, mouseIn (layout.levelBar), false);
        ArrangementView::drawHeaderValueControl (g, layout.panBar, "PAN", formatPanText (pan), pan, -1.0, 1.0, 0.0, accent,
                                                 mouseIn (layout.panBar), true);
    }

    void paintAudioHeader (int row, const pedagogical::AudioTrack& track)
    {
        const auto layout = view.getTrackHeaderLayout (row);
        paintHeaderCommon (row, layout, track.id, track.name, false, IconType::audioWaveform, track.muted, track.solo,
                           track.recordArmed, track.inputMonitoring);

        const auto b = layout.inputBadge;
        // An input counts as available when the track names one and the view's callback, if set,
        // agrees. Without a callback a name is enough.
        const bool available = track.inputName.isNotEmpty()
                               && (! view.isAudioInputAvailable || view.isAudioInputAvailable (track));
        drawCachedIcon (g, track.channels == 1 ? IconType::monoTrack : IconType::stereoTrack,
                  iconArea (b.getX() + 3, b.getY() + 2, b.getWidth() - 6, b.getHeight() - 4),
                  available ? C::mutedText : C::warning, 1.0f);

        if (! available)
        {
            // A 10 px disc in the upper right corner of the input badge, drawn after the icon so
            // that it lies over it.
            const juce::Rectangle<int> disc (b.getRight() - 10, b.getY(), 10, 10);
            fillDisc (g, C::warning, (float) disc.getCentreX(), (float) disc.getCentreY(), 10.0f);
            drawPlain (g, "!", disc, Just::centred, arrangementFont (8.0f, true), C::background);
        }

        paintLevelAndPan (layout, track.volumeDb, track.pan, C::audioAccent);
    }

    void paintInstrumentHeader (int row, const pedagogical::InstrumentTrack& track)
    {
        const auto layout = view.getTrackHeaderLayout (row);
        const bool external = track.instrument == pedagogical::externalInstrumentType;
        // With no callback set, the MIDI input is taken as available.
        const bool inputAvailable = ! view.isMidiInputAvailable || view.isMidiInputAvailable (track);

        paintHeaderCommon (row, layout, track.id, track.name, true, external ? IconType::midiNote : IconType::instrument,
                           track.muted, track.solo, track.recordArmed, track.inputMonitoring);

        // A track with an external instrument shows its MIDI output in place of the instrument
        // chooser, and returns before the level and pan controls, which are not drawn for it.
        if (external)
        {
            drawFitted (g, inputAvailable ? juce::String ("MIDI EXT") : juce::String::fromUTF8 ("MIDI EXT · IN !"),
                        layout.externalLabel, Just::centredRight, arrangementFont (9.0f, true),
                        inputAvailable ? C::mutedText : C::warning);
            paintMidiOutputBox (layout.midiOutputBox, track);
            return;
        }

        paintInstrumentChooser (layout.instrumentChooser, track, inputAvailable);
        paintLevelAndPan (layout, track.volumeDb, track.pan, C::instrumentAccent);
    }

    void paintMidiOutputBox (juce::Rectangle<int> box, const pedagogical::InstrumentTrack& track)
    {
        // An output that was never chosen and one that is chosen but absent both turn the whole
        // box to the warning colour.
        const auto accent = track.midiOutputName.isEmpty() || ! track.midiOutputAvailable ? C::warning : C::instrumentAccent;
        const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

        fillRounded (g, box, atAlpha (accent, 0.12), 4.0f);
        drawInsetOutline (g, box, atAlpha (accent, 0.65), 4.0f);

        // For a box 120 wide, 108 px are shared: 22 for the icon, drawn 18 wide, and 86 for the
        // text, which runs from x + 28 to x + 114. When the icon's share falls below 5 its width
        // is set to 0 and it is skipped.
        const auto c = juce::jmax (w - 12, 0);
        const auto iw = juce::jmin (c, 22);
        drawCachedIcon (g, IconType::midiNote, iconArea (x + 8, y + 10, iw < 5 ? 0 : iw - 4, h - 20), accent, 1.0f);
        drawFitted (g, withWrappedTextSpaces (midiOutputBoxText (track)), { x + iw + 6, y + 2, c - iw, juce::jmax (h - 4, 0) }, Just::centredLeft,
                    arrangementFont (10.0f, true), accent, 2);
    }

    void paintInstrumentChooser (juce::Rectangle<int> box, const pedagogical::InstrumentTrack& track, bool inputAvailable)
    {
        const bool hovered = mouseIn (box);
        const auto accent = inputAvailable ? C::instrumentAccent : C::warning;
        const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

        fillRounded (g, box, hovered ? C::chooserHovered : C::chooser, 4.0f);
        drawInsetOutline (g, box, atAlpha (accent, hovered ? 0.95 : 0.58), 4.0f);

        // Space is given out from the right: settings icon, chevron, then the text takes the rest.
        // In a box 100 wide, m is 92, s 12, t 80 and c 10, so the text runs from x + 4 to x + 74,
        // the chevron starts at x + 75 and the settings icon at x + 85.
        const auto m = juce::jmax (w - 8, 0);
        const auto s = juce::jmin (m, 12);
        const auto t = m - s;
        const auto c = juce::jmin (t, 10);
        const auto opacity = hovered ? 1.0f : 0.78f;
        drawCachedIcon (g, IconType::settings, iconArea (x + t + 5, y + 4, s - 2, h - 8), accent, opacity);
        drawCachedIcon (g, IconType::chevronDown, iconArea (x + t - c + 5, y + 5, c - 2, h - 10), accent, opacity);
        drawFitted (g, instrumentChooserText (track, inputAvailable), { x + 4, y + 1, t - c, h - 2 }, Just::centredLeft,
                    arrangementFont (8.5f, true), hovered ? C::text : accent);
    }

    //==============================================================================
    // Audio clips

    void indexThumbnails() { thumbnailIndex().refresh (view.thumbnails, view.thumbnailsStamp); }

    juce::AudioThumbnail* thumbnailFor (const juce::String& clipId) const { return thumbnailIndex().find (clipId); }

    // A clip with its place in the row about to be painted. The pointer leads into the model's
    // track and is meant for this paint alone.
    struct PlacedAudioClip
    {
        const pedagogical::AudioClip* clip = nullptr;
        juce::Rectangle<int> body;
        bool selected = false;
    };

    struct PlacedMidiClip
    {
        const pedagogical::MidiClip* clip = nullptr;
        juce::Rectangle<int> body;
        // Where the clip is drawn at the moment, which during a trim or move is the previewed
        // position and not the one in the model.
        double startBeats = 0.0, lengthBeats = 0.0;
        bool trimmed = false, moving = false;
    };

    void placeAudioClips (int row, const pedagogical::AudioTrack& track)
    {
        placedAudio.clear();

        for (const auto& clip : track.clips)
        {
            const auto body = geometry.audioClipBody (row, clip.startSeconds, clip.durationSeconds);
            const bool selected = view.selectedClipIds.contains (clip.id);

            // Everything a clip draws lies within 5 px of its body, except a selected clip's gain label.
            if (body.getX() - 5 >= width || (! selected && body.getRight() + 5 < timelineX))
                continue;

            placedAudio.push_back ({ &clip, body, selected });
        }
    }

    void paintAudioClips (int channels)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timeline);

        // The first test keeps selected clips for the same label; the others are skipped when the
        // area being repainted, often a narrow strip around the playhead, misses them.
        for (const auto& placed : placedAudio)
            if (placed.selected || g.clipRegionIntersects (placed.body.expanded (5)))
                paintAudioClip (*placed.clip, placed.body, channels, placed.selected);
    }

    void paintAudioClip (const pedagogical::AudioClip& clip, juce::Rectangle<int> body, int channels, bool selected)
    {
        const auto x = body.getX(), top = body.getY(), bw = body.getWidth();
        // The inner layout is reckoned from a width 2 px larger than the body. W - 14 is then the
        // body less 12, which leaves the waveform 6 px of margin on either side.
        const auto W = bw + 2;

        fillRounded (g, body, C::audioClipBody, 4.0f);

        if (auto* thumbnail = thumbnailFor (clip.id))
            paintWaveform (*thumbnail, { x + 6, top + 18, juce::jmax (W - 14, 0), 44 }, clip.sourceOffsetSeconds,
                           clip.durationSeconds, waveformZoom (clip.gainDb), channels);

        const auto label = audioClipLabel (clip);
        // The channel icon sits at the right end and the label gets the rest. For a body of 100: a
        // is 88, b 22, the label runs from x + 6 to x + 72 and the icon from x + 74 to x + 92.
        const auto a = juce::jmax (W - 14, 0);
        const auto b = juce::jmin (a, 22);
        drawCachedIcon (g, channels == 1 ? IconType::monoTrack : IconType::stereoTrack,
                  iconArea (x + 8 + a - b, top + 2, b - 4, 16), C::mutedText.brighter (0.25f), 1.0f);

        if (clip.enabled)
            drawPlain (g, label, { x + 6, top, a - b, 20 }, Just::centredLeft, arrangementFont (14.0f), C::text);
        else
            ArrangementView::drawDisabledClipOverlay (g, body, false, 4.0f, label);

        if (selected)
        {
            g.setColour (C::highlight);
            g.drawRoundedRectangle ((float) x + 0.5f, (float) top + 0.5f, (float) juce::jmax (bw - 1, 0), 79.0f, 4.0f, 2.0f);
            const auto [leftHandle, rightHandle] = audioTrimHandleXs (body);
            g.fillRect (leftHandle, top + 6, 2, 68);
            g.fillRect (rightHandle, top + 6, 2, 68);
        }

        // The end of the fade-in and the start of the fade-out in pixels. A clip without fades has
        // them at its own two ends, where the discs are still drawn.
        const auto fadeInX = geometry.xOf (clip.startSeconds + clip.fadeInSeconds);
        const auto fadeOutX = geometry.xOf (clip.startSeconds + clip.durationSeconds - clip.fadeOutSeconds);
        g.setColour (C::highlight);

        // Two fades apart never share a pixel: one path, one edge table.
        juce::Path fades;
        // The fade-in rises from the lower left corner to the top edge where it ends; the fade-out
        // falls from the top edge to the lower right corner.
        const juce::Line<float> fadeIn ((float) x, (float) (top + bodyH), (float) fadeInX, (float) top);
        const juce::Line<float> fadeOut ((float) fadeOutX, (float) top, (float) (x + bw), (float) (top + bodyH));

        if (clip.fadeInSeconds > 0.0)
            fades.addLineSegment (fadeIn, 1.5f);

        if (clip.fadeOutSeconds > 0.0)
        {
            // When the fades come within 3 px of each other or cross, the first is filled by
            // itself before the second is added, so that each is blended on its own. Fades ending
            // at 100 and starting at 102 are filled apart, at 103 together.
            if (! fades.isEmpty() && fadeInX + 3 > fadeOutX)
            {
                g.fillPath (fades);
                fades.clear();
            }
            fades.addLineSegment (fadeOut, 1.5f);
        }

        g.fillPath (fades);

        fillDisc (g, C::highlight, (float) fadeInX, (float) top, 8.0f);
        fillDisc (g, C::highlight, (float) fadeOutX, (float) top, 8.0f);

        paintGainLine (clip, body, selected);
    }

    // At rest a plain line at the height of the gain; when selected, a line broken by the value in
    // decibels, with a disc as its handle.
    void paintGainLine (const pedagogical::AudioClip& clip, juce::Rectangle<int> body, bool selected)
    {
        const auto x = body.getX(), bw = body.getWidth();
        const auto gy = gainLineY (body.getY(), clip.gainDb);

        if (! selected)
        {
            g.setColour (C::gainLineAtRest);
            // The line keeps 10 px from both ends, so a body of 20 px or less has no room for it.
            if (bw > 20)
                g.fillRect (x + 10, gy, bw - 20, 1);
            return;
        }

        const auto font = arrangementFont (11.0f);
        const auto text = clipGainText (clip.gainDb);
        // The label's width is rounded up with 4 px to spare, so the centred text isn't cut with
        // an ellipsis through rounding.
        const auto place = placeGainLabel (x, bw, (int) std::ceil (font.getStringWidthFloat (text)) + 4);
        const auto lx = place.labelX, lw = place.labelWidth;

        g.setColour (C::highlight);

        // Both pieces stop 4 px short of the label. With left 100, label 150 to 190 and right 260,
        // they run from 100 to 146 and from 194 to 260; a piece with no length is left out.
        if (place.left < lx - 4)
            g.fillRect (place.left, gy, lx - 4 - place.left, 1);

        if (lx + lw + 4 < place.right)
            g.fillRect (lx + lw + 4, gy, place.right - (lx + lw + 4), 1);

        fillDisc (g, C::highlight, (float) place.handleX, (float) gy, 8.0f);
        drawPlain (g, text, { lx, gy - 10, lw, 20 }, Just::centred, font, C::highlight);
    }

    // The thumbnail's levels, column by column, as the framework's thumbnail lays them out (the
    // channels stacked), but read only from the levels already computed: the framework's own
    // drawing reads the file on this thread when zoomed in closer than one point per pixel.
    // Where the levels are not there yet (media still loading) or never will be (missing or
    // unreadable media), each channel shows a faint centre line instead.
    void paintWaveform (juce::AudioThumbnail& thumbnail, juce::Rectangle<int> area, double sourceStart, double duration,
                        float zoom, int trackChannels)
    {
        // The loops cover just the columns being repainted, while times are still reckoned from
        // the area's own left edge, so a partial repaint gives the same columns as a full one.
        const auto visible = area.getIntersection (g.getClipBounds());

        // Written as a negation so that a duration that is not a number is turned away along with
        // zero and negative ones. A visible part also means that the area's width, a divisor
        // below, is above zero.
        if (visible.isEmpty() || ! (duration > 0.0))
            return;

        const auto length = thumbnail.getTotalLength();
        const auto thumbChannels = thumbnail.getNumChannels();
        const bool missing = ! (length > 0.0) || thumbChannels <= 0;
        // The source time up to which levels may be read: none without media, everything once
        // loaded, and a share in between. Half of a 10 s file gives 5.0, so columns ending later
        // show the placeholder.
        const auto loadedSeconds = missing                     ? 0.0
                                   : thumbnail.isFullyLoaded() ? std::numeric_limits<double>::max()
                                                               : thumbnail.getProportionComplete() * length;
        // With no media to ask, the track's channel count decides the number of centre lines, held
        // to 1 or 2.
        const auto channels = missing ? juce::jlimit (1, 2, trackChannels) : thumbChannels;
        const auto secondsPerPixel = duration / area.getWidth();
        const auto colour = C::audioAccent.brighter (0.25f);

        // Multiplying before dividing keeps the lanes gapless when the height doesn't divide
        // evenly: 44 px in 3 channels gives tops at 0, 14 and 29, and the last lane ends at 44.
        const auto laneTop = [&] (int c) { return area.getY() + (c * area.getHeight()) / channels; };

        for (int c = 0; c < channels; ++c)
        {
            const auto topY = (float) laneTop (c);
            const auto bottomY = (float) laneTop (c + 1);
            const auto midY = (topY + bottomY) * 0.5f;
            const auto halfScale = zoom * (bottomY - topY) * 0.5f;

            // First column of the current run without levels, or -1 outside a run. A run becomes
            // one rectangle instead of one per pixel.
            int pendingFrom = -1;

            const auto flushPending = [&] (int end) {
                if (pendingFrom >= 0)
                    placeholder.addWithoutMerging ({ (float) pendingFrom, std::floor (midY), (float) (end - pendingFrom), 1.0f });
                pendingFrom = -1;
            };

            // One rectangle fill per column: the renderer's fast path. A list of them would be
            // turned into one edge table sorted line by line, many times slower.
            g.setColour (colour);

            for (int px = visible.getX(); px < visible.getRight(); ++px)
            {
                // Each column covers one pixel's worth of time: 4 s over 400 px is 0.01 s each, so
                // column 100 reads from 1.00 to 1.01 s after the source start.
                const auto t0 = sourceStart + (px - area.getX()) * secondsPerPixel;
                const auto t1 = t0 + secondsPerPixel;

                if (missing || t1 > loadedSeconds)
                {
                    if (pendingFrom < 0)
                        pendingFrom = px;
                    continue;
                }

                flushPending (px);

                float low = 0.0f, high = 0.0f;
                thumbnail.getApproximateMinMax (t0, t1, c, low, high);

                // A column whose lowest and highest levels are equal, as in digital silence, draws
                // nothing. Otherwise 0.3 px is added at both ends so quiet passages stay visible,
                // and the bar is held inside its channel's lane however large the zoom.
                if (high > low)
                {
                    const auto top = juce::jmax (midY - high * halfScale - 0.3f, topY);
                    const auto bottom = juce::jmin (midY - low * halfScale + 0.3f, bottomY);
                    g.fillRect (juce::Rectangle<float> ((float) px, top, 1.0f, bottom - top));
                }
            }

            // Ends a run that reaches the right edge, which no loaded column has closed.
            flushPending (visible.getRight());
        }

        if (! placeholder.isEmpty())
        {
            g.setColour (atAlpha (colour, 0.35));
            g.fillRectList (placeholder);
            // The list is a member kept from clip to clip, so it must be emptied here or the next
            // clip would draw these lines again.
            placeholder.clear();
        }
    }

    // Marks the places where one clip ends and the next begins. It compares neighbours in the
    // track's list, so a pair is found only when its clips follow each other there.
    void paintJunctions (int row, const pedagogical::AudioTrack& track)
    {
        if (track.clips.size() < 2)
            return;

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timeline);

        // Middle of the lane: it runs from top + 2 to top + 110.
        const auto my = geometry.rowTop (row) + 56;

        for (size_t k = 1; k < track.clips.size(); ++k)
        {
            const auto& left = track.clips[k - 1];
            const auto& right = track.clips[k];

            if (! pedagogical::clipsMeet (left, right))
                continue;

            const auto jx = geometry.xOf (right.startSeconds);

            if (jx + 40 < timelineX || jx - 40 > width)
                continue;

            for (const auto& crossfade : track.crossfades)
            {
                if (crossfade.leftClipId != left.id || crossfade.rightClipId != right.id)
                    continue;

                // Limited before rounding so that the value fits an int at extreme zooms. A
                // crossfade of 0.5 s at 100 px per second has a half width of 25; one of 0.1 s
                // gives 5.
                const auto half = juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, crossfade.durationSeconds * geometry.pixelsPerSecond * 0.5));
                // Very short crossfades keep a half width of 5, so the box is at least 10 px wide
                // and its two end discs stay apart.
                const auto hw = half < 6 ? 5 : half;
                fillRounded (g, { jx - hw, my - 24, 2 * hw, 48 }, C::crossfadeFill, 4.0f);
                g.setColour (C::crossfadeLines);
                g.drawLine ((float) (jx - hw), (float) (my + 24), (float) (jx + hw), (float) (my - 24), 1.5f);
                g.drawLine ((float) (jx - hw), (float) (my - 24), (float) (jx + hw), (float) (my + 24), 1.5f);
                fillDisc (g, C::crossfadeLines, (float) (jx - hw), (float) my, 6.0f);
                fillDisc (g, C::crossfadeLines, (float) (jx + hw), (float) my, 6.0f);
                // A pair shows one crossfade, the first listed for it.
                break;
            }

            g.setColour (C::junction);
            g.fillRect (jx - 1, my - 18, 2, 36);
            juce::Path arrows;
            // Two arrowheads pointing at the junction line from either side, each with its tip 3
            // px from the centre.
            arrows.addTriangle ((float) (jx - 3), (float) my, (float) (jx - 9), (float) (my - 4), (float) (jx - 9), (float) (my + 4));
            arrows.addTriangle ((float) (jx + 3), (float) my, (float) (jx + 9), (float) (my - 4), (float) (jx + 9), (float) (my + 4));
            g.fillPath (arrows);
        }
    }

    //==============================================================================
    // MIDI clips

    juce::Font clipNameFont() const { return arrangementFont (9.0f); }

    // Works out where each clip of the track is drawn now, with the preview of a trim or a move
    // taking the place of the model's values. The model itself is not changed until the gesture is
    // committed elsewhere.
    void placeMidiClips (int row, const pedagogical::InstrumentTrack& track)
    {
        placedMidi.clear();

        for (const auto& clip : track.clips)
        {
            PlacedMidiClip placed { &clip, {}, clip.startBeats, clip.lengthBeats, false, false };
            auto drawRow = row;
            placed.trimmed = view.midiTrimActive && clip.id == view.midiTrimClipId;
            placed.moving = view.midiMoveActive && clip.id == view.midiMoveClipId;

            if (placed.trimmed)
            {
                placed.startBeats = view.midiTrimPreviewStart;
                placed.lengthBeats = view.midiTrimPreviewLength;
            }

            if (placed.moving)
            {
                placed.startBeats = view.midiMovePreviewStart;
                // A move that has no target row yet, a negative number, leaves the clip in its own
                // row.
                if (view.midiMoveTargetRow >= 0)
                    drawRow = view.midiMoveTargetRow;
            }

            placed.body = view.getMidiClipBounds (drawRow, placed.startBeats, placed.lengthBeats);

            if (placed.body.getX() >= width || placed.body.getRight() < timelineX)
                continue;

            placedMidi.push_back (placed);
        }
    }

    void paintMidiClips()
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timeline);

        // A MIDI clip draws nothing beyond its outline, 2 px around its body.
        for (const auto& placed : placedMidi)
            if (g.clipRegionIntersects (placed.body.expanded (2)))
                paintMidiClip (*placed.clip, placed.body,
                               makeMidiNoteWindow (*placed.clip, placed.startBeats, placed.lengthBeats, placed.trimmed),
                               placed.startBeats, placed.moving);
    }

    // Draws from back to front: body, outline, icons and name, notes, the overlay of a disabled
    // clip, and last the two bars of a selected one, which have to stay visible over the overlay.
    void paintMidiClip (const pedagogical::MidiClip& clip, juce::Rectangle<int> body, const MidiNoteWindow& window,
                        double startBeats, bool moving)
    {
        const auto x = body.getX(), top = body.getY(), w = body.getWidth();
        const bool hovered = clip.id == view.hoverMidiClipId;
        const bool selected = view.selectedClipIds.contains (clip.id);

        fillRounded (g, body,
                     moving ? (view.midiMoveValid ? C::midiMoveValidFill : C::midiMoveInvalidFill)
                            : (hovered ? C::midiClipHovered : C::midiClip),
                     5.0f);

        const juce::Rectangle<float> outline ((float) x + 0.5f, (float) top + 0.5f, (float) juce::jmax (w - 1, 0), 79.0f);
        g.setColour (moving ? (view.midiMoveValid ? C::midiMoveValidOutline : C::refused) : C::lightPurple);
        g.drawRoundedRectangle (outline, 5.0f, moving || hovered ? 2.5f : 1.5f);

        if (selected)
        {
            g.setColour (C::highlight);
            g.drawRoundedRectangle (outline, 5.0f, 2.0f);
        }

        // Width left for the contents. In a hovered clip 100 wide it is 84; the settings icon
        // takes 18 at the right and 66 remain, of which the note icon takes 18, and the name gets
        // 48 from x + 26.
        auto a = juce::jmax (w - 16, 0);

        if (hovered)
        {
            const auto s = juce::jmin (a, 18);
            drawCachedIcon (g, IconType::settings, iconArea (x + 10 + a - s, top + 10, s - 4, 14), C::highlight, 1.0f);
            a -= s;
        }

        const auto c = juce::jmin (a, 18);
        drawCachedIcon (g, IconType::midiNote, iconArea (x + 10, top + 10, c - 4, 14), C::lightPurple, 1.0f);

        // The name of a disabled clip is written by the overlay below; drawing it here too would
        // show it twice.
        if (clip.enabled)
            drawFitted (g, clip.name, { x + c + 8, top + 8, a - c, 18 }, Just::centredLeft, clipNameFont(), C::lightPurple);

        paintNotes (clip, window, startBeats, top, bodyH);

        if (! clip.enabled)
            ArrangementView::drawDisabledClipOverlay (g, body, selected, 5.0f, clip.name);

        if (selected)
        {
            g.setColour (C::highlight);
            g.fillRect (x + 2, top + 10, 2, 60);
            g.fillRect (x + w - 4, top + 10, 2, 60);
        }
    }

    // Note bars are 5 px high with corners of 2 px. Rasterised, such a bar is opaque but for its
    // four corner pixels at about a third; a third-alpha bar under two opaque ones gives that
    // with three plain fills, where a rounded path per note costs a curved edge table each.
    void paintNotes (const pedagogical::MidiClip& clip, const MidiNoteWindow& window, double startBeats, int bodyTop,
                     int bodyHeight)
    {
        // The clip region's bounds, already limited to the timeline by the callers, are used to
        // drop notes outside the repainted area before they cost any fills.
        const auto clipArea = g.getClipBounds();
        noteBars.clearQuick();

        for (const auto& note : clip.notes)
        {
            pedagogical::VisibleNoteRange range;

            // The shift brings the notes into the window's own time. A note is copied only when
            // there is a shift, so the usual case works on the model's notes directly.
            if (window.noteShiftBeats != 0.0)
            {
                auto shifted = note;
                shifted.startBeats += window.noteShiftBeats;
                range = pedagogical::getVisibleNoteRange (window.clip, shifted);
            }
            else
            {
                range = pedagogical::getVisibleNoteRange (window.clip, note);
            }

            if (! range.visible)
                continue;

            // The visible range counts from the clip's start, so the clip's drawn start is added
            // to get beats on the timeline, which spb turns into seconds.
            const auto from = startBeats + range.startBeats;
            const auto xs = geometry.xOf (from * spb);
            // The width is the difference of two converted positions rather than a converted
            // length, so a note ending where the next begins meets it at the same pixel. Short
            // notes are kept at 3 px, enough for one column between the rounded corners.
            const auto w = juce::jmax (geometry.xOf ((from + range.lengthBeats) * spb) - xs, 3);

            if (xs >= clipArea.getRight() || xs + w <= clipArea.getX())
                continue;

            noteBars.add ({ xs, midiNoteY (bodyTop, bodyHeight, note.noteNumber), w, 5 });
        }

        if (noteBars.isEmpty())
            return;

        // All faint bars go first and the opaque ones after them, so the colour is changed twice
        // per clip and not twice per note.
        g.setColour (C::midiNote.withMultipliedAlpha (1.0f / 3.0f));
        for (const auto& bar : noteBars)
            g.fillRect (bar);

        g.setColour (C::midiNote);
        for (const auto& bar : noteBars)
        {
            // Three rows at full width, then the full height without the outer columns: together
            // they cover all of the bar except its four corner pixels.
            g.fillRect (bar.reduced (0, 1));
            g.fillRect (bar.reduced (1, 0));
        }
    }

    //==============================================================================
    // The highlighted row under an audio or MIDI move.
    void paintTargetRow (int row, bool valid, double fillAlpha, int icon, const juce::String& status)
    {
        // Rows scrolled out at the top, and the negative number of a missing target, have nothing
        // to highlight.
        if (row < view.firstVisibleRow)
            return;

        const auto top = geometry.rowTop (row);

        if (top <= 33 || top >= height)
            return;

        const auto colour = valid ? C::audioAccent : C::refused;
        // A row cut off by the lower edge gets a shorter frame so that its bottom line is still
        // seen: with a view 500 high and a row at 450, the frame is 46 high and ends at 498.
        const auto h = juce::jmax (height - top < rowH ? height - top - 4 : 108, 0);
        // The frame starts at 197, so taking 198 from the width ends it one pixel before the right
        // edge.
        const auto w = juce::jmax (width - 198, 0);
        const juce::Rectangle<int> area (197, top + 2, w, h);

        g.setColour (atAlpha (colour, fillAlpha));
        g.fillRect (area);
        g.setColour (atAlpha (colour, 0.9));
        g.drawRect (area, 2);

        // Icon and status share the frame less 24 px. With room enough the icon's share is 22, it
        // is drawn 16 wide at 212, and the text starts at 231.
        const auto iw = juce::jmin (juce::jmax (w - 24, 0), 22);
        const auto ih = juce::jmin (juce::jmax (h - 24, 0), 22);
        drawCachedIcon (g, icon, iconArea (212, top + 17, iw - 6, ih - 6), colour, 1.0f);
        drawFitted (g, status, { 209 + iw, top + 14, juce::jmax (w - 24, 0) - iw, ih }, Just::centredLeft,
                    arrangementFont (12.0f, true), colour);
    }

    ArrangementView& view;
    const pedagogical::ProjectModel& model;
    juce::Graphics& g;
    // A copy, not a reference: the positions stay the same for all layers even though the view is
    // reachable through the reference above.
    const ArrangementGeometry geometry;
    const int width, height;
    const double spb;
    const juce::Rectangle<int> timeline;
    // The lists from here on are scratch space filled and emptied row by row or clip by clip;
    // being members, they keep their memory instead of allocating it each time.
    std::vector<GridLine> gridLines;
    std::vector<PlacedAudioClip> placedAudio;
    std::vector<PlacedMidiClip> placedMidi;
    juce::RectangleList<float> placeholder;
    juce::RectangleList<int> laneUncovered;
    // Empty until the first lane of the kind is painted. The optional tells "not worked out yet"
    // from "no grid lines in view".
    std::optional<std::vector<std::pair<int, juce::Colour>>> audioLaneColumns, instrumentLaneColumns;
    juce::Array<juce::Rectangle<int>> noteBars;
};
} // namespace

//==============================================================================
void ArrangementView::addThumbnail (const String& clipId, const juce::File& file)
{
    // The thumbnail takes the levels from the shared cache when it holds this file, else it reads
    // the header here and the samples on the cache's thread; missing media leaves it empty.
    auto entry = std::make_unique<ClipThumbnail> (clipId, formatManager, thumbnailCache);
    // The watcher is attached before the source is set, so that it hears of changes from the very
    // start of loading.
    entry->thumbnail.addChangeListener (&thumbnailWatcher);
    // The thumbnail takes ownership of the source object, so it is not deleted here.
    entry->thumbnail.setSource (new juce::FileInputSource (file));
    thumbnails.push_back (std::move (entry));
    // Makes the next paint rebuild the index; without it the new clip would show no waveform.
    thumbnailsStamp = newThumbnailsStamp();
    repaint();
}

void ArrangementView::clearThumbnails()
{
    thumbnails.clear();
    // The index still holds pointers to the thumbnails just destroyed. The new stamp makes the
    // next paint drop them before anything is looked up.
    thumbnailsStamp = newThumbnailsStamp();
}

void ArrangementView::paint (juce::Graphics& g)
{
    const auto rows = rowCount();
    // The scroll position is corrected before the painter is built, since the painter takes its
    // geometry then. With 10 rows of which 4 fit, it is held between 0 and 6; when all rows fit it
    // becomes 0.
    firstVisibleRow = juce::jlimit (0, juce::jmax (0, rows - visibleRowCount()), firstVisibleRow);

    ArrangementPainter painter (*this, g);
    painter.paintBackground();
    painter.paintRuler();
    painter.paintMarkers();

    // Without tracks there are no rows to lay anything over, so the hint and the drop overlay
    // complete the picture and the gutters are left out.
    if (rows == 0)
    {
        painter.paintEmptyState();
        paintFileDropOverlay (g);
        return;
    }

    painter.paintRows();
    // From here on, each layer goes over the finished rows: drag feedback, selected range,
    // recording banner, playhead and drop overlay, with the gutters covering whatever reaches the
    // strips.
    painter.paintAudioMoveTarget();
    painter.paintMidiMovePreview();
    painter.paintTimeRange();
    paintRecordingBanner (g);
    painter.paintPlayhead();
    paintFileDropOverlay (g);
    painter.paintGuttersAndCounter();
}

//==============================================================================
void ArrangementView::drawHeaderToggle (juce::Graphics& g, juce::Rectangle<int> area, const String& text, bool on,
                                        juce::Colour accent, bool hovered, bool tinted)
{
    // The resting colour of a toggle: a mixture of its accent and the header colour when tinted,
    // otherwise the header colour slightly brightened. When on, the accent itself is used and the
    // text takes the dark background colour for contrast.
    const auto base = tinted ? blendTowards (accent, ArrangementColours::audioHeader, 0.72)
                             : ArrangementColours::audioHeader.brighter (hovered ? 0.16f : 0.08f);
    const auto fill = on ? (hovered ? accent.brighter (0.15f) : accent) : (hovered ? base.brighter (0.1f) : base);
    fillRounded (g, area, fill, 3.0f);

    const auto textColour = on       ? ArrangementColours::background
                            : tinted ? blendTowards (accent, ArrangementColours::text, hovered ? 0.18 : 0.32)
                                     : ArrangementColours::mutedText;
    drawFitted (g, text, { area.getX() + 2, area.getY(), area.getWidth() - 4, area.getHeight() }, Just::centred,
                arrangementFont (text.length() == 1 ? 10.0f : 9.0f, true), textColour);
}

void ArrangementView::drawHeaderValueControl (juce::Graphics& g, juce::Rectangle<int> area, const String& label,
                                              const String& valueText, double value, double minimum, double maximum,
                                              double reference, juce::Colour colour, bool hovered, bool asKnob)
{
    if (area.isEmpty())
        return;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (hovered)
        fillRounded (g, area, atAlpha (colour, 0.08), 3.0f);

    // The label takes up to 28 px, the value up to 43 and the control what is left: 150 px gives
    // 79 for the middle. In a narrow area the middle shrinks to nothing first, then the value, and
    // the label last.
    const auto labelW = juce::jmin (w, 28);
    const auto valueW = juce::jmin (w - labelW, 43);
    const auto middle = w - labelW - valueW;
    const auto cy = y + juce::jmax (h, 0) / 2;
    const auto textColour = atAlpha (ArrangementColours::mutedText, 0.72);

    drawPlain (g, label, { x, y, labelW, h }, Just::centredLeft, arrangementFont (9.0f, true), textColour);
    drawFitted (g, valueText, { x + w - valueW, y, valueW, h }, Just::centredRight, arrangementFont (9.0f), textColour);

    const auto span = maximum - minimum;
    // The value as a share of its range from 0 to 1, with values outside held at the ends. A pan
    // of 0.5 between -1 and 1 gives 0.75. A range without extent gives 0 instead of dividing by
    // zero.
    const auto position = span > 0.0 ? (juce::jlimit (minimum, maximum, value) - minimum) / span : 0.0;

    if (asKnob)
    {
        // The knob is as high as the area but at most 18, and is centred between label and value;
        // the reference mark is not drawn for it.
        const auto k = (float) juce::jmin (h, 18);
        const auto cx = (float) x + (float) labelW + (float) middle / 2.0f;
        const auto centreY = (float) y + (float) h / 2.0f;
        drawCachedKnob (g, { cx - k / 2.0f, centreY - k / 2.0f, k, k }, position, hovered ? colour.brighter (0.1f) : colour);
        return;
    }

    // The slider keeps 4 px from label and value. With 79 px in the middle the track is 71 long
    // from x + 32; -6 dB between -60 and 12 is 0.75 and puts the disc at x + 85, while the mark
    // for 0 dB lands at x + 91.
    const auto sx = x + labelW + 4;
    const auto sw = juce::jmax (middle - 8, 0);
    g.setColour (ArrangementColours::sliderTrack);
    g.fillRoundedRectangle ((float) sx, (float) (cy - 1), (float) sw, 3.0f, 1.5f);

    const auto referencePosition = span > 0.0 ? (reference - minimum) / span : 0.0;
    g.setColour (atAlpha (ArrangementColours::mutedText, 0.52));
    g.fillRect (juce::roundToInt (sx + referencePosition * sw), cy - 5, 1, 10);

    fillDisc (g, hovered ? colour.brighter (0.14f) : colour, (float) juce::roundToInt (sx + position * sw), (float) cy, 8.0f);
}

void ArrangementView::drawDisabledClipOverlay (juce::Graphics& g, juce::Rectangle<int> clipArea, bool selected,
                                               float cornerRadius, const String& clipName)
{
    if (clipArea.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Hatch lines start well outside the clip, and the badge can be wider than a very narrow one;
    // this cuts both at the clip's rectangle.
    g.reduceClipRegion (clipArea);

    const auto x = clipArea.getX(), y = clipArea.getY(), w = clipArea.getWidth(), h = clipArea.getHeight();

    fillRounded (g, clipArea, ArrangementColours::disabledVeil, cornerRadius);

    // The hatch lines never share a pixel: filled as one path, they cost one edge table.
    juce::Path hatch;

    for (int k = 0; x - h - 16 + 12 * k < x + w; ++k)
        hatch.addLineSegment ({ (float) (x - h - 16 + 12 * k), (float) (y + h), (float) (x + 12 * k), (float) y }, 1.0f);

    g.setColour (ArrangementColours::disabledHatch);
    g.fillPath (hatch);

    // The badge takes the clip's width less 8, between 22 and 76: a clip 50 px wide gets 42, one
    // of 200 gets 76. It sits 4 px from the right and bottom edges.
    const auto bw = juce::jmin (juce::jmax (w - 8, 22), 76);
    const auto bx = x + w - bw - 4;
    const auto by = y + h - 24;
    fillRounded (g, { bx, by, bw, 20 }, ArrangementColours::disabledBadge, 4.0f);
    g.setColour (ArrangementColours::disabledBadgeOutline);
    g.drawRoundedRectangle ((float) bx + 0.5f, (float) by + 0.5f, (float) (bw - 1), 19.0f, 4.0f, 1.0f);

    const auto iw = juce::jmin (bw, 20);
    drawCachedIcon (g, IconType::power, iconArea (bx + 3, by + 3, iw - 6, 14), ArrangementColours::disabledIcon, 1.0f);

    // The word appears when more than 23 px are left beside the icon, which needs a badge of at
    // least 44 and so a clip of at least 52; below that the power icon stands alone.
    if (bw - iw > 23)
        drawFitted (g, translateInterfaceText ("INACTIF"), { bx + iw + 1, by, bw - iw - 2, 20 }, Just::centred,
                    arrangementFont (9.0f, true), ArrangementColours::disabledText);

    if (clipName.isNotEmpty() && w > 63)
    {
        // The name leaves 22 px free at the right: in a clip 100 px wide it runs from x + 7 to x +
        // 71.
        const auto e = juce::jmax (w - 14, 0);
        drawFitted (g, clipName, { x + 7, y + 4, e - juce::jmin (e, 22), juce::jmin (juce::jmax (h - 8, 0), 18) },
                    Just::centredLeft, arrangementFont (11.0f, true), ArrangementColours::text);
    }

    // Drawn last so that the veil and hatch don't dim the selection outline.
    if (selected)
    {
        g.setColour (ArrangementColours::highlight);
        g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0),
                                cornerRadius, 2.0f);
    }
}

} // namespace zendrel
