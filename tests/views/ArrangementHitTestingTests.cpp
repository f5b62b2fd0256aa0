#include "ArrangementFixture.h"

namespace zendrel::test
{
namespace
{

// Row 0: mono track A with a1 [1, 2) s (fade-in 0.2 s) touching a2 [2, 3) s, crossfaded over
// 0.2 s; row 1: stereo track B; row 2: instrument I with m1 at 4 beats for 2 beats (2..3 s);
// row 3: an external MIDI track. 90 px/s, so t seconds lie at x = 196 + 90 t.
class ArrangementHitTesting : public ArrangementFixture
{
protected:
    void SetUp() override
    {
        auto a1 = audioClip ("a1", 1.0, 1.0);
        a1.fadeInSeconds = 0.2;
        auto track = audioTrack ("A", 1, { a1, audioClip ("a2", 2.0, 1.0, 1.0) });
        track.crossfades.push_back ({ "a1", "a2", 0.2 });
        model.tracks.push_back (track);
        model.tracks.push_back (audioTrack ("B", 2, { audioClip ("b1", 0.5, 1.0) }));
        model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 4.0, 2.0) }));
        model.instrumentTracks.push_back (instrumentTrack ("E", {}, "external"));
        makeView (1000, 600);
    }

    std::string audioAt (int x, int y) const
    {
        const auto hit = view->findAudioClipAt ({ x, y });
        return hit.clip == nullptr ? "-" : hit.clip->id.toStdString();
    }
};

TEST_F (ArrangementHitTesting, RowsAndHeaderControls)
{
    struct Case
    {
        int x, y, row;
        HeaderPart part;
    };
    const Case cases[] = {
        { 10, 45, 0, HeaderPart::name },           { 170, 45, 0, HeaderPart::menuButton },
        { 7, 70, 0, HeaderPart::mute },            { 35, 70, 0, HeaderPart::solo },
        { 63, 70, 0, HeaderPart::recordArm },      { 100, 70, 0, HeaderPart::inputMonitor },
        { 170, 70, 0, HeaderPart::none },          // the input badge is drawn only
        { 50, 95, 0, HeaderPart::level },          { 50, 120, 0, HeaderPart::pan },
        { 50, 140, 0, HeaderPart::none },          { 130, 300, 2, HeaderPart::instrumentChooser },
        { 130, 410, 3, HeaderPart::none },         // the external label is drawn only
        { 50, 431, 3, HeaderPart::midiOutput },    { 50, 430, 3, HeaderPart::none }, // no level bar there
        { 195, 34, 0, HeaderPart::none },          { 196, 60, -1, HeaderPart::none }, // the timeline
        { 100, 33, -1, HeaderPart::none },         { 100, 482, -1, HeaderPart::none }, // ruler, beyond the last row
    };

    for (const auto& c : cases)
    {
        const juce::Point<int> p (c.x, c.y);
        EXPECT_EQ (view->findTrackRowAt (p), c.row) << c.x << "," << c.y;
        EXPECT_EQ (view->hitTestTrackHeader (juce::jmax (0, c.row == -1 ? 9 : c.row), p), c.part) << c.x << "," << c.y;
    }

    EXPECT_EQ (view->getAudioTrackIdAtY (33), "");
    EXPECT_EQ (view->getAudioTrackIdAtY (40), "A");
    EXPECT_EQ (view->getAudioTrackIdAtY (150), "B");
    EXPECT_EQ (view->getAudioTrackIdAtY (260), "");
    EXPECT_EQ (view->getTrackIdForRow (3), "E");
    EXPECT_EQ (view->getTrackIdForRow (-1), "");

    view->firstVisibleRow = 1; // scrolled: the first row on screen is B
    EXPECT_EQ (view->findTrackRowAt ({ 10, 40 }), 1);
    EXPECT_EQ (view->hitTestTrackHeader (1, { 7, 70 }), HeaderPart::mute);
}

TEST_F (ArrangementHitTesting, ClipBodiesIncludingScrolledAndBeyondTheRows)
{
    struct Case
    {
        int x, y;
        const char* clip;
    };
    const Case cases[] = {
        { 300, 60, "a1" }, { 287, 50, "a1" }, { 286, 60, "-" }, { 374, 129, "a1" }, { 375, 60, "-" }, { 376, 60, "-" },
        { 377, 60, "a2" }, { 300, 130, "-" }, { 300, 49, "-" }, { 250, 170, "b1" }, { 380, 300, "-" }, { 300, 500, "-" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (audioAt (c.x, c.y), c.clip) << c.x << "," << c.y;

    // Scrolled half under the header: only the part right of x 196 is hit, the bounds stay whole.
    view->viewStartSeconds = 1.5;
    EXPECT_EQ (audioAt (180, 60), "-");
    const auto hit = view->findAudioClipAt ({ 200, 60 });
    ASSERT_NE (hit.clip, nullptr);
    EXPECT_EQ (hit.bounds, juce::Rectangle<int> (152, 50, 88, 80));
    EXPECT_EQ (hit.trackIndex, 0);
    view->viewStartSeconds = 0.0;

    const auto midi = view->findMidiClipAt ({ 380, 300 });
    ASSERT_NE (midi.clip, nullptr);
    EXPECT_EQ (midi.clip->id, "m1");
    EXPECT_EQ (midi.row, 2);
    EXPECT_EQ (midi.bounds, juce::Rectangle<int> (376, 274, 90, 80));
    EXPECT_EQ (view->findMidiClipAt ({ 375, 300 }).clip, nullptr);
    EXPECT_EQ (view->findMidiClipAt ({ 380, 354 }).clip, nullptr);
    EXPECT_EQ (view->findMidiClipAt ({ 380, 60 }).clip, nullptr); // an audio row
}

TEST (ArrangementEdgeZones, WidthsAndTies)
{
    struct Case
    {
        int width, x;
        ClipEdgeZone zone;
    };
    const Case cases[] = {
        { 12, 100, ClipEdgeZone::left },  { 12, 104, ClipEdgeZone::left },  { 12, 105, ClipEdgeZone::none },
        { 12, 106, ClipEdgeZone::none },  { 12, 108, ClipEdgeZone::right }, { 12, 111, ClipEdgeZone::right },
        { 12, 112, ClipEdgeZone::none },  { 2, 101, ClipEdgeZone::left },   // 1 px from both edges: left
        { 8, 102, ClipEdgeZone::left },   { 8, 103, ClipEdgeZone::none },   { 8, 106, ClipEdgeZone::right },
        { 40, 108, ClipEdgeZone::left },  { 40, 109, ClipEdgeZone::none },  { 40, 132, ClipEdgeZone::right },
    };

    for (const auto& c : cases)
        EXPECT_EQ (clipEdgeZoneOf ({ 100, 0, c.width, 10 }, { c.x, 5 }), c.zone) << "width " << c.width << " x " << c.x;
}

TEST_F (ArrangementHitTesting, FadeHandlesGainLineCrossfadesAndJunctions)
{
    struct Case
    {
        int x, y;
        const char* fade;
        const char* crossfade; // "L", "R" or "-"
        bool junction;
    };
    const Case cases[] = {
        { 304, 50, "a1", "-", false }, { 312, 46, "a1", "-", false }, { 313, 50, "-", "-", false }, // fade-in at 304
        { 304, 45, "-", "-", false },  { 304, 65, "-", "-", false },
        { 376, 50, "a1", "-", true },  // a1's fade-out handle comes first
        { 359, 90, "-", "L", false },  { 358, 90, "-", "-", false }, { 393, 98, "-", "R", false },  // handles 9 px out
        { 367, 99, "-", "-", true },   { 376, 90, "-", "-", true },   { 385, 140, "-", "-", true },
        { 386, 140, "-", "-", false }, { 376, 146, "-", "-", false },
    };

    for (const auto& c : cases)
    {
        const juce::Point<int> p (c.x, c.y);
        const auto fade = view->findFadeHandleAt (p);
        EXPECT_EQ (fade.clip == nullptr ? "-" : fade.clip->id.toStdString(), c.fade) << c.x << "," << c.y;
        const auto crossfade = view->findCrossfadeHandleAt (p);
        EXPECT_EQ (crossfade.crossfade == nullptr ? "-" : crossfade.leftHandle ? "L" : "R", std::string (c.crossfade)) << c.x << "," << c.y;
        EXPECT_EQ (view->findClipJunctionAt (p).left != nullptr, c.junction) << c.x << "," << c.y;
    }

    // A very short crossfade keeps its handles 5 px from the junction.
    model.tracks[0].crossfades[0].durationSeconds = 0.01;
    EXPECT_TRUE (view->findCrossfadeHandleAt ({ 363, 90 }).leftHandle);
    EXPECT_EQ (view->findCrossfadeHandleAt ({ 362, 90 }).crossfade, nullptr);

    // A gap of 2 ms is still a junction, 2.1 ms is not.
    model.tracks[0].clips[1].startSeconds = 2.002;
    EXPECT_NE (view->findClipJunctionAt ({ 376, 90 }).left, nullptr);
    model.tracks[0].clips[1].startSeconds = 2.0021;
    EXPECT_EQ (view->findClipJunctionAt ({ 376, 90 }).left, nullptr);
}

TEST_F (ArrangementHitTesting, TheGainLineBelongsToThePrimarySelectionOnly)
{
    // 0 dB lies at row top + 22 + 23; the line spans 10 px inside each end of the body.
    struct Case
    {
        int x, y;
        bool hit;
    };
    const Case cases[] = { { 300, 79, true }, { 300, 84, true }, { 300, 74, true }, { 300, 85, false },
                           { 297, 79, true }, { 296, 79, false }, { 365, 79, true }, { 366, 79, false } };

    EXPECT_EQ (view->findGainLineAt ({ 300, 79 }).clip, nullptr);
    view->setSelectedClips ({ "a2", "a1" }, "a2");
    EXPECT_EQ (view->findGainLineAt ({ 300, 79 }).clip, nullptr);

    view->selectClip ("a1");
    for (const auto& c : cases)
        EXPECT_EQ (view->findGainLineAt ({ c.x, c.y }).clip != nullptr, c.hit) << c.x << "," << c.y;

    model.tracks[0].clips[0].gainDb = -24.0; // the bottom of the body
    EXPECT_NE (view->findGainLineAt ({ 300, 34 + 90 }).clip, nullptr);
}

TEST_F (ArrangementHitTesting, MarkerFlagsTopmostFirst)
{
    model.markers.push_back ({ "m-empty", "", 3.0 });    // x 466, flag 42 px from 458
    model.markers.push_back ({ "m-later", "", 3.1 });    // x 475
    model.markers.push_back ({ "m-hidden", "x", -0.2 }); // left of the timeline
    const auto markerAt = [this] (int x, int y) {
        const auto* m = view->findMarkerAt ({ x, y });
        return m == nullptr ? std::string ("-") : m->id.toStdString();
    };

    EXPECT_EQ (markerAt (458, 2), "m-empty");
    EXPECT_EQ (markerAt (470, 10), "m-later"); // drawn on top
    EXPECT_EQ (markerAt (508, 27), "m-later");
    EXPECT_EQ (markerAt (509, 10), "-");
    EXPECT_EQ (markerAt (460, 28), "-");
    EXPECT_EQ (markerAt (460, 1), "-");
    EXPECT_EQ (markerAt (170, 10), "-");

    EXPECT_EQ (markerFlagWidth (""), 42);
    EXPECT_EQ (markerFlagWidth (juce::String::repeatedString ("Refrain ", 20)), 128);
    const auto medium = markerFlagWidth ("Couplet");
    EXPECT_GT (medium, 42);
    EXPECT_LT (medium, 128);
}

TEST_F (ArrangementHitTesting, AModelReplacedDuringAHoverOrADragLeavesNoStaleState)
{
    MouseGesture mouse (*view);
    mouse.move ({ 380.0f, 300.0f });
    EXPECT_EQ (view->hoverMidiClipId, "m1");

    mouse.down (at (1.5, 0));
    ASSERT_EQ (view->dragMode, ArrangementView::DragMode::audioMove);
    calls.clear();

    model = pedagogical::ProjectModel(); // a load or an undo replaces everything
    mouse.drag (at (2.5, 0));
    mouse.drag (at (2.5, 1));
    mouse.up (at (2.5, 1));
    mouse.move ({ 380.0f, 300.0f });
    mouse.doubleClick (at (1.5, 0));
    paintToImage (*view);

    EXPECT_EQ (view->hoverMidiClipId, "");
    for (const auto& call : calls)
        EXPECT_EQ (call.find ("a1"), std::string::npos) << call;

    // The same tracks with other clips: the pressed clip's id names nothing and moves nothing.
    model.tracks.push_back (audioTrack ("A", 1, { audioClip ("other", 1.0, 1.0) }));
    view->selectedClipId = "a1";
    view->dragMode = ArrangementView::DragMode::audioMove;
    view->dragClipTrackIndex = 0;
    calls.clear();
    mouse.drag (at (4.0, 0));
    for (const auto& call : calls)
        EXPECT_EQ (call.rfind ("onMoveAudioClip", 0), std::string::npos) << call;
}

} // namespace
} // namespace zendrel::test
