/*
 * Converts between model time, rows and pixels, snaps times to the grid, and handles scrolling,
 * zooming and playhead movement in the arrangement. ArrangementGeometry does the pixel arithmetic,
 * and the view builds a fresh one from its current fields when it needs a conversion. Code that
 * scrolls or zooms changes viewStartSeconds, firstVisibleRow or pixelsPerSecond and then calls
 * updateScrollBars, which clamps the first two to the content and brings bars and buttons into
 * line. On Linux a probe asks the X server whether Super is held, which suspends snapping just as
 * Alt does.
 */
#include "views/ArrangementView.h"

#include "language/InterfaceTranslation.h"

#include <algorithm>
#include <cmath>

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/keysym.h>
#endif

namespace zendrel
{

//==============================================================================
// Geometry

double ArrangementGeometry::visibleSeconds() const
{
    // Before the first layout the width can be 0 and this difference negative. The floor of 0.01 s
    // keeps the visible span positive for the scroll bars and for paging.
    const auto timelineWidth = width - arrangement::headerWidth - arrangement::scrollStrip;
    return juce::jmax (0.01, (double) timelineWidth / pixelsPerSecond);
}

int ArrangementGeometry::visibleRows() const
{
    // Integer division counts whole rows, so a row cut off at the bottom is not included. At least
    // 1 is returned, even for a view too small to show a row.
    return juce::jmax (1, (height - arrangement::rulerHeight - arrangement::scrollStrip) / arrangement::rowHeight);
}

int ArrangementGeometry::xOf (double seconds) const
{
    // Far-away times (an unlimited take end) must not overflow the rounding.
    const auto offset = juce::jlimit (-1.0e9, 1.0e9, (seconds - viewStartSeconds) * pixelsPerSecond);
    return arrangement::headerWidth + juce::roundToInt (offset);
}

double ArrangementGeometry::timeAtX (int x) const
{
    // Inverse of xOf, apart from rounding. An x inside the header gives a time before the view
    // start, which may be negative, so callers clamp it.
    return (double) (x - arrangement::headerWidth) / pixelsPerSecond + viewStartSeconds;
}

int ArrangementGeometry::rowTop (int row) const
{
    // Rows scrolled off the top get a position above the ruler's lower edge, possibly a negative
    // one.
    return arrangement::rulerHeight + (row - firstVisibleRow) * arrangement::rowHeight;
}

juce::Rectangle<int> ArrangementGeometry::audioClipBody (int row, double startSeconds, double durationSeconds) const
{
    const auto x = xOf (startSeconds) + 1;
    // The body is inset by one pixel on each side: 2 s at 100 pixels per second is 200 pixels,
    // drawn 198 wide from one pixel after the start. Very short clips keep a width of 1, and the
    // limit guards the rounding as in xOf.
    const auto w = juce::jmax (1, juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, durationSeconds * pixelsPerSecond)) - 2);
    return { x, rowTop (row) + arrangement::clipTopInset, w, arrangement::clipHeight };
}

juce::Rectangle<int> ArrangementGeometry::midiClipBody (int row, double startBeats, double lengthBeats, double tempo) const
{
    // A tempo of zero or less falls back to 120, which avoids a division by zero. At 120 a beat
    // lasts 0.5 s, so a clip at beat 4 with 2 beats covers 2 s to 3 s.
    const auto spb = 60.0 / (tempo > 0.0 ? tempo : 120.0);
    const auto x = xOf (startBeats * spb);
    // The width is the difference of two rounded edges, so the end lands on the same pixel as a
    // clip starting there. The minimum of 8 pixels keeps very short clips visible.
    const auto w = juce::jmax (8, xOf ((startBeats + lengthBeats) * spb) - x);
    return { x, rowTop (row) + arrangement::clipTopInset, w, arrangement::clipHeight };
}

double secondsPerBeat (const pedagogical::ProjectModel& model)
{
    // Uses the same fallback tempo as midiClipBody; the two must agree, or drawn clips and the
    // beat grid would drift apart.
    return 60.0 / (model.tempo > 0.0 ? model.tempo : 120.0);
}

double snapGridSeconds (const pedagogical::ProjectModel& model)
{
    // The interval is returned as stored, so it may be zero or not finite; snapSeconds checks it
    // before dividing.
    if (model.timeGrid)
        return model.timeGridIntervalSeconds;

    // The division splits a span of four beats, and limiting it to at least 1 avoids dividing by
    // zero. At tempo 120 the span is 2 s, so a division of 16 gives a step of 0.125 s.
    const auto division = juce::jlimit (1, 16, model.snapDivision);
    return 4.0 * secondsPerBeat (model) / (double) division;
}

double snapSeconds (const pedagogical::ProjectModel& model, double seconds, bool snappingOverridden)
{
    if (! model.snapEnabled || snappingOverridden)
        return juce::jmax (0.0, seconds);

    const auto grid = snapGridSeconds (model);

    // Written as a negated comparison so that a NaN grid is caught as well as zero and negative
    // ones. Without a usable grid the time is passed on unsnapped.
    if (! (grid > 0.0) || ! std::isfinite (grid) || ! std::isfinite (seconds))
        return juce::jmax (0.0, seconds);

    // Rounds to the nearest line, not the previous one: with a 0.5 s grid, 1.3 s is 2.6 steps,
    // which rounds to 3 and gives 1.5 s.
    return juce::jmax (0.0, std::round (seconds / grid) * grid);
}

#if JUCE_LINUX
namespace
{
// One private connection to the X server, opened on first use. libX11 is loaded at run time,
// as JUCE itself does, so nothing links against it.
class SuperKeyProbe
{
public:
    // Each step that fails returns early and leaves the members usable. A null display makes
    // isHeld answer false, while a keymap that cannot be read leaves the default Mod4 mask.
    SuperKeyProbe()
    {
        if (! library.open ("libX11.so.6"))
            return;

        openDisplay = (OpenDisplay) library.getFunction ("XOpenDisplay");
        queryPointer = (QueryPointer) library.getFunction ("XQueryPointer");
        defaultRootWindow = (DefaultRootWindow) library.getFunction ("XDefaultRootWindow");
        auto keysymToKeycode = (KeysymToKeycode) library.getFunction ("XKeysymToKeycode");
        auto getModifierMapping = (GetModifierMapping) library.getFunction ("XGetModifierMapping");
        auto freeModifiermap = (FreeModifiermap) library.getFunction ("XFreeModifiermap");

        if (openDisplay == nullptr || queryPointer == nullptr || defaultRootWindow == nullptr)
            return;

        // Opened before the keymap functions are checked, so the probe still works with the
        // default mask when one of those is missing.
        display = openDisplay (nullptr);

        if (display == nullptr || keysymToKeycode == nullptr || getModifierMapping == nullptr || freeModifiermap == nullptr)
            return;

        // Super is Mod4 on nearly every keymap; the keymap decides.
        const auto left = keysymToKeycode (display, XK_Super_L);
        const auto right = keysymToKeycode (display, XK_Super_R);

        if (auto* mapping = getModifierMapping (display))
        {
            unsigned int found = 0;

            for (int modifier = 0; modifier < 8; ++modifier)
                for (int k = 0; k < mapping->max_keypermod; ++k)
                {
                    // The map is a flat table of 8 modifier rows with max_keypermod slots each:
                    // with 4 slots, row 6 takes indices 24 to 27. A code of 0 marks an unused slot
                    // and must be skipped, since it would also match a Super key that has no
                    // keycode.
                    const auto code = mapping->modifiermap[modifier * mapping->max_keypermod + k];
                    // Row 6 sets bit 6, which is Mod4Mask. Bits accumulate because the left and
                    // right keys may sit on different modifiers.
                    if (code != 0 && (code == left || code == right))
                        found |= 1u << modifier;
                }

            // The mapping is allocated by Xlib and has to be released with its own function.
            freeModifiermap (mapping);

            if (found != 0)
                superMask = found;
        }
    }

    bool isHeld() const
    {
        if (display == nullptr)
            return false;

        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;

        // The pointer query is used for its modifier mask; the positions and windows are required
        // outputs that go unread. A result of 0 means that the pointer is on another screen, and
        // the key then counts as not held.
        if (queryPointer (display, defaultRootWindow (display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) == 0)
            return false;

        return (mask & superMask) != 0;
    }

private:
    using OpenDisplay = ::Display* (*) (const char*);
    using QueryPointer = int (*) (::Display*, ::Window, ::Window*, ::Window*, int*, int*, int*, int*, unsigned int*);
    using DefaultRootWindow = ::Window (*) (::Display*);
    using KeysymToKeycode = ::KeyCode (*) (::Display*, ::KeySym);
    using GetModifierMapping = ::XModifierKeymap* (*) (::Display*);
    using FreeModifiermap = int (*) (::XModifierKeymap*);

    // Keeps libX11 loaded for as long as the probe exists; the function pointers below are valid
    // only during that time.
    juce::DynamicLibrary library;
    OpenDisplay openDisplay = nullptr;
    QueryPointer queryPointer = nullptr;
    DefaultRootWindow defaultRootWindow = nullptr;
    ::Display* display = nullptr;
    unsigned int superMask = Mod4Mask;
};
} // namespace
#endif

bool isSuperKeyHeld()
{
   #if JUCE_LINUX
    // Built on the first call and kept until the program ends, so the library is loaded and the
    // display opened once. Later calls cost one query to the X server.
    static const SuperKeyProbe probe;
    return probe.isHeld();
   #else
    return false;
   #endif
}

bool isSnapOverrideHeld (juce::ModifierKeys modifiers)
{
    // Alt is tested first, which spares the X server query when it is already held.
    return modifiers.isAltDown() || isSuperKeyHeld();
}

int arrangementRowCount (const pedagogical::ProjectModel& model)
{
    return (int) model.tracks.size() + (int) model.instrumentTracks.size();
}

double arrangementContentEnd (const pedagogical::ProjectModel& model, double playheadSeconds)
{
    // Starting from the playhead keeps it inside the scrollable range even when it stands past the
    // last clip.
    auto end = playheadSeconds;
    const auto spb = secondsPerBeat (model);

    for (const auto& track : model.tracks)
        for (const auto& clip : track.clips)
            end = juce::jmax (end, clip.startSeconds + clip.durationSeconds);

    // Instrument clips are stored in beats, so their end in seconds moves with the tempo: beat 8
    // is 4 s at 120 but 8 s at 60.
    for (const auto& track : model.instrumentTracks)
        for (const auto& clip : track.clips)
            end = juce::jmax (end, (clip.startBeats + clip.lengthBeats) * spb);

    for (const auto& marker : model.markers)
        end = juce::jmax (end, marker.timeSeconds);

    return end;
}

juce::String makeTrackScrollDescription (int firstRow, int shownRows, int rows)
{
    // Rows are counted from 1 for the reader, with 0 standing for an empty project. With first row
    // 2, 5 shown and 6 in all, the text reads 3–6 / 6, as the last row is capped at the total.
    const auto first = rows > 0 ? firstRow + 1 : 0;
    const auto last = juce::jmin (shownRows + firstRow, rows);

    // The literals hold accented letters and a dash, so they must go through fromUTF8. The two
    // sentences are looked up separately, with the numbers left out of the translation keys.
    return translateInterfaceText (juce::String::fromUTF8 ("Pistes affichées : ")) + juce::String (first)
           + juce::String::fromUTF8 ("–") + juce::String (last) + " / " + juce::String (rows) + ". "
           + translateInterfaceText (juce::String::fromUTF8 ("Faites glisser pour parcourir les pistes sans modifier leur sélection."));
}

//==============================================================================
// Construction

ArrangementView::ArrangementView (const pedagogical::ProjectModel& projectModel, juce::AudioFormatManager& formats,
                                  juce::AudioThumbnailCache& cache)
    : model (projectModel), formatManager (formats), thumbnailCache (cache)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (true);

    for (auto* bar : { &timeScrollBar, &trackScrollBar })
    {
        bar->setAutoHide (false);
        bar->setLookAndFeel (&navigationLookAndFeel);
        bar->addListener (this);
    }

    // The list type is spelled out because the pointers have different types, from which a plain
    // braced list could not be deduced.
    for (auto* child : std::initializer_list<juce::Component*> { &timeScrollBar, &trackScrollBar, &timeBackButton,
                                                                 &timeForwardButton, &tracksUpButton, &tracksDownButton })
    {
        addAndMakeVisible (child);
        child->setAlwaysOnTop (true);
    }

    // Guards the lower limit alone; updateScrollBars, called next, pulls the start back from the
    // far end. scrollRowsBy leaves both limits to it.
    const auto scrollTimeBy = [this] (double pages) {
        viewStartSeconds = juce::jmax (0.0, viewStartSeconds + pages * visibleSeconds());
        updateScrollBars();
        repaint();
    };
    const auto scrollRowsBy = [this] (int rows) {
        firstVisibleRow += rows;
        updateScrollBars();
        repaint();
    };

    // Each handler keeps its own copy of the lambda, since the local one is gone once the
    // constructor returns. A step of 0.75 page leaves a quarter of the previous view on screen.
    timeBackButton.onClick = [scrollTimeBy] { scrollTimeBy (-0.75); };
    timeForwardButton.onClick = [scrollTimeBy] { scrollTimeBy (0.75); };
    tracksUpButton.onClick = [scrollRowsBy] { scrollRowsBy (-1); };
    tracksDownButton.onClick = [scrollRowsBy] { scrollRowsBy (1); };

    for (auto* button : { &timeBackButton, &timeForwardButton, &tracksUpButton, &tracksDownButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252b34));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff34463f));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff9ca6b3));
    }

    updateAccessibilityTexts();
    updateScrollBars();
}

ArrangementView::~ArrangementView()
{
    // The bars must stop using the look-and-feel before it is destroyed.
    for (auto* bar : { &timeScrollBar, &trackScrollBar })
    {
        bar->setLookAndFeel (nullptr);
        bar->removeListener (this);
    }
}

//==============================================================================
// Geometry of the view

ArrangementGeometry ArrangementView::geometry() const
{
    return { getWidth(), getHeight(), pixelsPerSecond, viewStartSeconds, firstVisibleRow };
}

int ArrangementView::rowCount() const                 { return arrangementRowCount (model); }
int ArrangementView::visibleRowCount() const          { return geometry().visibleRows(); }
double ArrangementView::visibleSeconds() const        { return geometry().visibleSeconds(); }
int ArrangementView::xOf (double seconds) const       { return geometry().xOf (seconds); }
double ArrangementView::timeAtX (int x) const         { return geometry().timeAtX (x); }
int ArrangementView::rowTop (int row) const           { return geometry().rowTop (row); }

double ArrangementView::snapTime (double seconds, juce::ModifierKeys modifiers) const
{
    // With snapping off the modifiers make no difference, so returning here avoids the key query
    // in isSnapOverrideHeld.
    if (! model.snapEnabled)
        return juce::jmax (0.0, seconds);

    return snapSeconds (model, seconds, isSnapOverrideHeld (modifiers));
}

double ArrangementView::getSnappedTimeAtX (int x) const
{
    // Passes false for the override, so held keys are ignored and the result depends on the
    // model's snap settings alone.
    return snapSeconds (model, juce::jmax (0.0, timeAtX (x)), false);
}

void ArrangementView::seekAtX (int x, juce::ModifierKeys modifiers)
{
    if (seekOnTrackClick && onSeek)
        onSeek (snapTime (timeAtX (x), modifiers));
}

//==============================================================================
// Scrolling

void ArrangementView::updateScrollBars()
{
    const auto visible = visibleSeconds();
    // Half a view of free space follows the content. With 10 s visible and content ending at 30 s
    // the total is 35 s, so the view can start no later than 25 s.
    const auto total = juce::jmax (visible, arrangementContentEnd (model, playheadSeconds) + visible * 0.5);
    const auto largestStart = juce::jmax (0.0, total - visible);
    viewStartSeconds = viewStartSeconds < 0.0 ? 0.0 : juce::jmin (viewStartSeconds, largestStart);

    const auto rows = rowCount();
    const auto shown = visibleRowCount();
    firstVisibleRow = firstVisibleRow < 0 ? 0 : juce::jmin (firstVisibleRow, juce::jmax (0, rows - shown));

    {
        // The flag makes scrollBarMoved ignore callbacks caused by these writes, which would
        // otherwise lead back into this function. Limits are set before the current range, because
        // a ScrollBar constrains its range to the limits it has.
        const juce::ScopedValueSetter<bool> writing (updatingScrollBars, true);
        timeScrollBar.setRangeLimits (0.0, total, juce::dontSendNotification);
        timeScrollBar.setCurrentRange (viewStartSeconds, visible, juce::dontSendNotification);
        // With fewer rows than fit, the limit is the shown count, so the thumb fills the whole
        // bar.
        trackScrollBar.setRangeLimits (0.0, (double) juce::jmax (shown, rows), juce::dontSendNotification);
        trackScrollBar.setCurrentRange ((double) firstVisibleRow, (double) shown, juce::dontSendNotification);
    }

    // The small tolerance keeps rounding errors from leaving a button enabled at either end.
    timeBackButton.setEnabled (viewStartSeconds > 0.0001);
    timeForwardButton.setEnabled (total - 0.0001 > visible + viewStartSeconds);
    tracksUpButton.setEnabled (firstVisibleRow > 0);
    tracksDownButton.setEnabled (shown + firstVisibleRow < rows);

    trackScrollBar.setDescription (makeTrackScrollDescription (firstVisibleRow, shown, rows));
}

void ArrangementView::movePlayhead (double seconds)
{
    // Geometry and column must be read before the playhead moves, as they describe the pixels that
    // have to be redrawn.
    const auto before = geometry();
    const auto oldColumn = getPlayheadColumn();
    playheadSeconds = seconds;
    updateScrollBars();

    // The scroll range follows the playhead past the last clip, and its clamp may move the view.
    const auto after = geometry();
    if (after.viewStartSeconds != before.viewStartSeconds || after.firstVisibleRow != before.firstVisibleRow)
    {
        repaint();
        return;
    }

    // Small steps often stay on the same pixel and then need no repaint. Otherwise two one-pixel
    // columns are redrawn instead of the whole view.
    if (const auto newColumn = getPlayheadColumn(); newColumn != oldColumn)
    {
        repaint (oldColumn);
        repaint (newColumn);
    }
}

juce::Rectangle<int> ArrangementView::getPlayheadColumn() const
{
    const auto x = xOf (playheadSeconds);
    // A playhead under the header or past the right edge gives an empty rectangle, which adds
    // nothing to a repaint.
    if (x < arrangement::headerWidth || x >= getWidth())
        return {};
    return { x, 0, 1, getHeight() };
}

void ArrangementView::ThumbnailWatcher::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The broadcaster is matched by the address of its thumbnail. A source with no entry in the
    // list is ignored.
    const auto entry = std::find_if (view.thumbnails.begin(), view.thumbnails.end(),
                                     [source] (const auto& e) { return &e->thumbnail == source; });
    if (entry == view.thumbnails.end())
        return;

    // Only the rows shown can need it; the others draw it when they scroll into view.
    const auto shape = view.geometry();
    // One row is added for the partly visible one at the bottom. The cap at the number of audio
    // tracks keeps the index valid, since rows beyond it belong to instrument tracks.
    const auto lastRow = juce::jmin ((int) view.model.tracks.size(), view.firstVisibleRow + shape.visibleRows() + 1);
    for (int row = juce::jmax (0, view.firstVisibleRow); row < lastRow; ++row)
        for (const auto& clip : view.model.tracks[(size_t) row].clips)
            if (clip.id == (*entry)->clipId)
                view.repaint (shape.audioClipBody (row, clip.startSeconds, clip.durationSeconds));
}

void ArrangementView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (updatingScrollBars)
        return;

    // The row bar moves in fractions, so its position is rounded to a whole row: 2.6 becomes row
    // 3. updateScrollBars then writes the rounded value back to the bar.
    if (bar == &timeScrollBar)
        viewStartSeconds = juce::jmax (0.0, newRangeStart);
    else if (bar == &trackScrollBar)
        firstVisibleRow = juce::jmax (0, juce::roundToInt (newRangeStart));
    else
        return;

    updateScrollBars();
    repaint();
}

void ArrangementView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The bottom strip is one unbroken run: the back button ends at 218, where the bar starts, and
    // the bar ends at w - 40, where the forward button starts. The right strip is built the same
    // way, with 34 + 22 = 56 and an end at h - 40. The minimums keep sizes positive in a tiny
    // view.
    timeBackButton.setBounds (196, h - 18, 22, 18);
    timeForwardButton.setBounds (juce::jmax (196, w - 40), h - 18, 22, 18);
    timeScrollBar.setBounds (218, h - 18, juce::jmax (1, w - 258), 18);
    tracksUpButton.setBounds (w - 18, 34, 18, 22);
    tracksDownButton.setBounds (w - 18, juce::jmax (34, h - 40), 18, 22);
    trackScrollBar.setBounds (w - 18, 56, 18, juce::jmax (1, h - 96));
    updateScrollBars();
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto ax = std::abs (wheel.deltaX);
    const auto ay = std::abs (wheel.deltaY);

    if (event.mods.isShiftDown())
    {
        // The stronger axis counts, so it does not matter whether the wheel movement arrives as
        // horizontal or vertical while Shift is held. Each event moves one row, however large the
        // delta.
        const auto d = ax > ay ? wheel.deltaX : wheel.deltaY;
        if (std::abs (d) < 0.001f)
            return;

        const auto lastFirstRow = juce::jmax (0, rowCount() - visibleRowCount());
        firstVisibleRow = juce::jlimit (0, lastFirstRow, firstVisibleRow + (d < 0.0f ? 1 : -1));
    }
    else if (ax > ay && ax >= 0.001f)
    {
        // The step scales with the zoom: a delta of 0.5 with 10 s visible moves the view by 3.25
        // s.
        viewStartSeconds = juce::jmax (0.0, viewStartSeconds - (double) wheel.deltaX * 0.65 * visibleSeconds());
    }
    else if (ay >= 0.001f)
    {
        // The second factor is 1 / 1.22, so one step in and one step out cancel unless a zoom
        // limit was hit. The new scale must be set before the start is computed, because
        // visibleSeconds depends on it.
        const auto factor = wheel.deltaY > 0.0f ? 1.22 : 0.819672131147541;
        pixelsPerSecond = juce::jlimit (arrangement::minimumPixelsPerSecond, arrangement::maximumPixelsPerSecond,
                                        pixelsPerSecond * factor);
        // Zooming keeps the playhead in the middle of the timeline.
        viewStartSeconds = juce::jmax (0.0, playheadSeconds - 0.5 * visibleSeconds());
    }
    else
    {
        return;
    }

    updateScrollBars();
    repaint();
}

void ArrangementView::revealTrack (const String& trackId)
{
    int row = -1;

    for (int r = 0, rows = rowCount(); r < rows; ++r)
        if (getTrackIdForRow (r) == trackId)
        {
            row = r;
            break;
        }

    // An empty id is refused here even if it matched, since a row without a track could also
    // report an empty id.
    if (row < 0 || trackId.isEmpty())
        return;

    const auto shown = visibleRowCount();

    // Scrolls by the least amount that shows the row, and not at all if it is already visible.
    // With 5 rows shown from row 0, revealing row 9 makes row 5 the first, so rows 5 to 9 are
    // shown.
    if (row < firstVisibleRow)
        firstVisibleRow = row;
    else if (row >= firstVisibleRow + shown)
        firstVisibleRow = row - shown + 1;

    updateScrollBars();
    repaint();
}

} // namespace zendrel
