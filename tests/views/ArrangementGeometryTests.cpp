/*
 * Checks the arithmetic that places the arrangement on screen and the way the view scrolls over
 * it. The first tests call ArrangementGeometry and snapSeconds directly with plain numbers, so
 * they need no view. The others go through ArrangementFixture: they fill the model, create the
 * view, then press buttons, move bars or turn the wheel and read the view's state. In these
 * numbers the timeline starts at x 196 after the track headers, 18 px are kept free at the right,
 * rows start at y 34 and each is 112 px high.
 */
#include "ArrangementFixture.h"

namespace zendrel::test
{
namespace
{

TEST (ArrangementGeometry, TimeAndPixelsAtSeveralZoomsAndScrolls)
{
    struct Case
    {
        double pixelsPerSecond, viewStart, seconds;
        int x;
    };
    // x is 196 plus the rounded distance from the view's start. For 1.002 s seen from 1 s at 2500
    // px/s this is 0.002 * 2500 = 5 px, hence 201. A time before the view's start lands left of
    // 196, under the headers.
    const Case cases[] = {
        { 90.0, 0.0, 0.0, 196 },     { 90.0, 0.0, 1.0, 286 },      { 90.0, 2.0, 1.0, 106 },
        { 15.0, 0.0, 10.0, 346 },    { 2500.0, 1.0, 1.002, 201 },  { 2.0, 0.0, 0.25, 196 }, // 0.5 px rounds to even
        { 2.0, 0.0, 0.75, 198 },                                                              // 1.5 px rounds to even
        { 90.0, 0.5, 0.5, 196 },
    };

    for (const auto& c : cases)
    {
        ArrangementGeometry g { 1000, 600, c.pixelsPerSecond, c.viewStart, 0 };
        EXPECT_EQ (g.xOf (c.seconds), c.x) << c.pixelsPerSecond << " px/s from " << c.viewStart << " at " << c.seconds;
        // Because xOf rounds to whole pixels, the way back can be off by half a pixel, and how
        // much time that is depends on the zoom: about 5.6 ms at 90 px/s.
        EXPECT_NEAR (g.timeAtX (g.xOf (c.seconds)), c.seconds, 0.5 / c.pixelsPerSecond);
    }

    // Unlimited times (a take without a limit) stay far right instead of overflowing.
    ArrangementGeometry g { 1000, 600, 90.0, 0.0, 0 };
    // Converting such a huge product straight to int would be undefined, so the result has to be
    // limited first. The test asks only that it lies far beyond any window.
    EXPECT_GT (g.xOf (std::numeric_limits<double>::max()), 100000);
}

TEST (ArrangementGeometry, RowsVisibleSpanAndClipBodies)
{
    struct Case
    {
        int width, height, firstRow;
        double visibleSeconds;
        int visibleRows, rowTwoTop;
    };
    // Row 2 starts at 34 + (2 - firstRow) * 112: 258 from row 0, 146 from row 1 and 34 from row 2.
    // A height of 600 shows four whole rows and not five, because space at the bottom is reserved
    // too. The row count never drops below one and the span never below 0.01 s.
    const Case cases[] = {
        { 1000, 600, 0, (1000 - 214) / 90.0, 4, 258 },
        { 1000, 164, 1, (1000 - 214) / 90.0, 1, 146 },
        { 200, 100, 0, 0.01, 1, 258 }, // narrower than header and strip, shorter than one row
        { 1000, 500, 2, (1000 - 214) / 90.0, 4, 34 },
    };

    for (const auto& c : cases)
    {
        ArrangementGeometry g { c.width, c.height, 90.0, 0.0, c.firstRow };
        EXPECT_NEAR (g.visibleSeconds(), c.visibleSeconds, 1e-12) << c.width << "x" << c.height;
        EXPECT_EQ (g.visibleRows(), c.visibleRows) << c.width << "x" << c.height;
        EXPECT_EQ (g.rowTop (2), c.rowTwoTop);
    }

    // At 90 px/s a clip from 1 s for 1 s covers x 286 to 376. The audio body is inset to 287 with
    // width 88; both kinds start 16 px below the row's top and are 80 px high.
    ArrangementGeometry g { 1000, 600, 90.0, 0.0, 0 };
    // Audio bodies lose a pixel at each end and keep at least one; MIDI bodies keep at least 8.
    EXPECT_EQ (g.audioClipBody (1, 1.0, 1.0), juce::Rectangle<int> (287, 162, 88, 80));
    // 0.03 s is 2.7 px, which leaves less than a clear pixel or so after the inset; the lower
    // limit keeps the clip visible.
    EXPECT_EQ (g.audioClipBody (0, 1.0, 0.03).getWidth(), 1);
    EXPECT_EQ (g.midiClipBody (0, 2.0, 2.0, 120.0), juce::Rectangle<int> (286, 50, 90, 80));
    // 0.1 beat at 120 BPM is 0.05 s, or 4.5 px, so the minimum of 8 applies.
    EXPECT_EQ (g.midiClipBody (0, 2.0, 0.1, 120.0).getWidth(), 8);
}

TEST (ArrangementGeometry, SnappingFollowsTheProjectGrid)
{
    struct Case
    {
        bool snap, timeGrid;
        double interval, tempo;
        int division;
        bool overridden;
        double seconds, expected;
    };
    // On the musical grid a step is 4 / division beats, and a beat lasts 0.5 s at 120 BPM.
    // Division 16 gives 0.125 s: 0.30 is 2.4 steps, so 2 steps or 0.25 s. Without the clamp,
    // division 64 would turn 0.07 into 0.0625 and not 0.125.
    const Case cases[] = {
        { true, false, 1.0, 120.0, 16, false, 0.30, 0.25 },  // grid 0.125 s
        { true, false, 1.0, 120.0, 16, false, 0.0625, 0.125 }, // half a step rounds away from zero
        { true, false, 1.0, 120.0, 4, false, 0.74, 0.5 },    // beats
        { true, false, 1.0, 120.0, 0, false, 1.3, 2.0 },     // division 0 counts as whole bars
        { true, false, 1.0, 120.0, 64, false, 0.07, 0.125 }, // division clamped to 16
        { true, true, 0.5, 120.0, 16, false, 0.74, 0.5 },    // the time grid wins
        { true, false, 1.0, 120.0, 16, true, 0.30, 0.30 },   // Alt or Super: raw time
        { true, false, 1.0, 120.0, 16, true, -3.0, 0.0 },    // never below zero
        { false, false, 1.0, 120.0, 16, false, 0.30, 0.30 },
        { true, false, 1.0, 120.0, 4, false, -0.2, 0.0 },
        { true, true, 0.0, 120.0, 4, false, 0.3, 0.3 },      // a zero interval leaves the time alone
    };

    for (const auto& c : cases)
    {
        pedagogical::ProjectModel model;
        model.snapEnabled = c.snap;
        model.timeGrid = c.timeGrid;
        model.timeGridIntervalSeconds = c.interval;
        model.tempo = c.tempo;
        model.snapDivision = c.division;
        EXPECT_NEAR (snapSeconds (model, c.seconds, c.overridden), c.expected, 1e-12)
            << "snap " << c.snap << " grid " << c.timeGrid << " division " << c.division << " at " << c.seconds;
    }
}

using ArrangementScrolling = ArrangementFixture;

TEST_F (ArrangementScrolling, AProjectWithoutTracksDisablesRowNavigation)
{
    makeView (1000, 600);

    // Even without tracks the range covers the four rows that fit, so the bar has a valid range
    // and nothing to scroll.
    EXPECT_EQ (view->trackScrollBar.getRangeLimit(), juce::Range<double> (0.0, 4.0));
    EXPECT_FALSE (view->tracksUpButton.isEnabled());
    EXPECT_FALSE (view->tracksDownButton.isEnabled());
    EXPECT_FALSE (view->timeBackButton.isEnabled());
    EXPECT_TRUE (view->trackScrollBar.getDescription().startsWith (utf8 ("Pistes affichées : 0–0 / 0. ")));
}

TEST_F (ArrangementScrolling, ANarrowViewKeepsItsControlsInPlace)
{
    makeView (150, 300);

    // 150 px is less than the 214 px taken by headers and right strip. The time controls then stay
    // at x 196, outside the view, with a width of at least 1, while the row buttons keep to the
    // right edge at 150 - 18 = 132.
    EXPECT_DOUBLE_EQ (view->visibleSeconds(), 0.01);
    EXPECT_EQ (view->timeBackButton.getX(), 196);
    EXPECT_EQ (view->timeForwardButton.getX(), 196);
    EXPECT_EQ (view->timeScrollBar.getWidth(), 1);
    EXPECT_EQ (view->tracksUpButton.getBounds(), juce::Rectangle<int> (132, 34, 18, 22));
}

TEST_F (ArrangementScrolling, ContentEndBoundsTheTimeRangeAndPullsTheViewBack)
{
    model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 10.0, 20.0) }));
    // 88 beats at 120 BPM are 44 s, later than the audio clip's end at 30 s and the marker at 35
    // s, so this clip sets the content's end.
    model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 80.0, 8.0) })); // ends at 44 s
    model.addMarker (35.0, "fin");
    makeView (1000, 600);

    const auto visible = (1000 - 214) / 90.0;
    // Half a visible span is added after the content: 44 + 8.73 / 2 is about 48.37 s.
    EXPECT_NEAR (view->timeScrollBar.getMaximumRangeLimit(), 44.0 + visible * 0.5, 1e-9);

    view->viewStartSeconds = 500.0; // the main window may push anything
    // A direct write to viewStartSeconds is not limited until this call, which pulls it back to
    // the latest start that still fills the view, about 39.63 s.
    view->updateScrollBars();
    EXPECT_NEAR (view->viewStartSeconds, 44.0 + visible * 0.5 - visible, 1e-9);
    EXPECT_TRUE (view->timeBackButton.isEnabled());
    EXPECT_FALSE (view->timeForwardButton.isEnabled());

    view->playheadSeconds = 100.0; // the playhead extends the content too
    view->updateScrollBars();
    EXPECT_NEAR (view->timeScrollBar.getMaximumRangeLimit(), 100.0 + visible * 0.5, 1e-9);
}

TEST_F (ArrangementScrolling, ButtonsBarsAndRevealMoveTheRows)
{
    for (auto id : { "A", "B", "C", "D", "E", "F" })
        model.tracks.push_back (audioTrack (id, 1));
    makeView (1000, 400); // three rows visible

    EXPECT_TRUE (view->trackScrollBar.getDescription().startsWith (utf8 ("Pistes affichées : 1–3 / 6. ")));
    view->tracksDownButton.onClick();
    EXPECT_EQ (view->firstVisibleRow, 1);

    // F is row 5, so with three rows on screen the view scrolls just far enough to show it last: 5
    // - 2 = 3. B then lies above the view and becomes the top row.
    view->revealTrack ("F");
    EXPECT_EQ (view->firstVisibleRow, 3);
    EXPECT_FALSE (view->tracksDownButton.isEnabled());
    view->revealTrack ("B");
    EXPECT_EQ (view->firstVisibleRow, 1);
    view->revealTrack ("C"); // visible: nothing moves
    EXPECT_EQ (view->firstVisibleRow, 1);
    view->revealTrack ("nobody");
    EXPECT_EQ (view->firstVisibleRow, 1);

    // Six tracks with three visible rows allow first rows 0 to 3, so 9.4 ends at 3.
    view->scrollBarMoved (&view->trackScrollBar, 9.4); // clamped to the last full page
    EXPECT_EQ (view->firstVisibleRow, 3);

    view->scrollBarMoved (&view->timeScrollBar, -5.0);
    EXPECT_EQ (view->viewStartSeconds, 0.0);
}

TEST_F (ArrangementScrolling, ScrollBarNotificationsWhileUpdatingAreIgnored)
{
    makeView();
    // The flag stands for an update in progress. Without this guard, setting a bar's range could
    // call back into the view and change the position being written.
    view->updatingScrollBars = true;
    view->scrollBarMoved (&view->timeScrollBar, 3.0);
    EXPECT_EQ (view->viewStartSeconds, 0.0);
}

TEST_F (ArrangementScrolling, WheelZoomsScrollsAndRecentresOnThePlayhead)
{
    for (auto id : { "A", "B", "C", "D", "E", "F" })
        model.tracks.push_back (audioTrack (id, 1, { audioClip ((juce::String (id) + "1").toRawUTF8(), 0.0, 300.0) }));
    makeView (1000, 400);
    MouseGesture mouse (*view);
    const juce::Point<float> p (500.0f, 100.0f);

    // Close to the upper zoom limit, so that one wheel step reaches 2500 and shows the clamp.
    view->pixelsPerSecond = 2400.0;
    view->playheadSeconds = 200.0; // far outside the visible span
    mouse.wheel (p, 0.0f, 0.5f);
    EXPECT_EQ (view->pixelsPerSecond, 2500.0);
    // The playhead ends up in the middle of the 786 px timeline: half of 786 / 2500 is 0.157 s, so
    // the view starts at about 199.843 s.
    EXPECT_NEAR (view->viewStartSeconds, 200.0 - 0.5 * (1000 - 214) / 2500.0, 1e-9);

    view->pixelsPerSecond = 16.0;
    mouse.wheel (p, -0.3f, -0.3f); // equal deltas count as vertical: zoom out
    EXPECT_EQ (view->pixelsPerSecond, 15.0);

    view->pixelsPerSecond = 90.0;
    view->viewStartSeconds = 10.0;
    mouse.wheel (p, -0.2f, 0.1f); // horizontal scroll
    // A full wheel unit moves 65 % of the visible span. Here 0.2 * 0.65 * 8.733 is about 1.135 s,
    // forwards because the delta is negative.
    EXPECT_NEAR (view->viewStartSeconds, 10.0 + 0.2 * 0.65 * (1000 - 214) / 90.0, 1e-6);

    const auto before = view->viewStartSeconds;
    mouse.wheel (p, 0.0005f, 0.0f); // too small
    EXPECT_EQ (view->viewStartSeconds, before);
    EXPECT_EQ (view->pixelsPerSecond, 90.0);

    mouse.withModifiers (juce::ModifierKeys::shiftModifier);
    mouse.wheel (p, 0.0f, -1.0f);
    EXPECT_EQ (view->firstVisibleRow, 1);
    // The second upward step comes when row 0 is already on top and must not go below it.
    mouse.wheel (p, 0.0f, 1.0f);
    mouse.wheel (p, 0.0f, 1.0f);
    EXPECT_EQ (view->firstVisibleRow, 0);
}

} // namespace
} // namespace zendrel::test
