/*
 * Checks where the mixer places its strips and how scrolling, selection, folding and metering
 * behave. The first tests feed plain numbers to the geometry functions. The later ones drive a
 * MixerView through its methods or simulated mouse gestures, then read its state back. A view
 * keeps working on the model it was built from, so a test can edit that model and call the view
 * again to see the effect. Hook calls are read as text from a HookLog, attached before the actions
 * it should record.
 */
#include "MixerFixture.h"

using namespace zendrel;
using namespace zendrel::test;

TEST (MixerLayout, ColumnsFromTheRightEdge)
{
    // Columns are laid out from the right: 142 px for the master, 110 px per auxiliary and group,
    // then an 8 px gap before the tracks. At 1180 px with two auxiliaries and one group: 1180 -
    // 142 = 1038, 1038 - 220 = 818, 818 - 110 = 708 and 708 - 8 = 700.
    struct Case
    {
        int width, auxes, groups;
        int trackArea, visible, firstGroup, firstAux, master;
    };
    const Case cases[] = {
        { 1180, 2, 1, 700, 4, 708, 818, 1038 },   // the main window at its usual width
        { 1920, 2, 2, 1330, 9, 1338, 1558, 1778 },
        { 1920, 0, 0, 1770, 12, 1778, 1778, 1778 },
        { 300, 2, 2, 0, 1, -282, -62, 158 },     // nothing fits: still one strip counted
        { 150, 0, 0, 0, 1, 8, 8, 8 },
    };

    for (const auto& c : cases)
    {
        const MixerColumns columns { c.width, 380, c.auxes, c.groups };
        EXPECT_EQ (columns.trackAreaWidth(), c.trackArea) << c.width;
        // Whole 142 px strips are counted, so 700 px gives 4 and 1330 px gives 9, with a minimum
        // of 1.
        EXPECT_EQ (columns.visibleStripCount(), c.visible) << c.width;
        // Bus positions are not clamped: at 300 px the first group starts at 300 - 142 - 220 - 220
        // = -282, while the track area stops at 0.
        EXPECT_EQ (columns.groupLeft (0), c.firstGroup) << c.width;
        EXPECT_EQ (columns.auxLeft (0), c.firstAux) << c.width;
        EXPECT_EQ (columns.masterLeft(), c.master) << c.width;
        EXPECT_EQ (columns.trackStripArea(), juce::Rectangle<int> (0, 0, c.trackArea, 360)) << c.width;
    }
}

TEST (MixerLayout, PointsFallOnStripsAndControls)
{
    const MixerColumns columns { 1180, 380, 2, 1 };

    struct IndexCase
    {
        int x, first, count, index;
    };
    // The result is an index into the tracks, first + x / 142, not a position on screen. From
    // strip 2, x = 567 is the last pixel of the fourth strip and gives 5; x = 568 would be a
    // fifth, cut-off strip and gives -1. From strip 7, x = 284 would be index 9, past the last of
    // nine tracks.
    const IndexCase indexes[] = { { -1, 2, 9, -1 }, { 0, 2, 9, 2 },  { 141, 2, 9, 2 },  { 142, 2, 9, 3 }, { 567, 2, 9, 5 },
                                  { 568, 2, 9, -1 }, { 699, 2, 9, -1 }, { 0, 7, 9, 7 }, { 284, 7, 9, -1 } };
    for (const auto& c : indexes)
        EXPECT_EQ (columns.trackStripIndexAtX (c.x, c.first, c.count), c.index) << c.x << " from " << c.first;

    // With no room for the tracks, no point is on a track strip.
    const MixerColumns narrow { 300, 380, 2, 2 };
    for (int x : { 0, 5, 100 })
        EXPECT_EQ (narrow.trackStripIndexAtX (x, 0, 3), -1);

    using Kind = MixerStripLocation::Kind;
    struct LocateCase
    {
        int x;
        Kind kind;
        int index, u;
    };
    // On a track, u counts from the strip's body, 4 px inside its column, so x = 0 gives -4 and x
    // = 146 gives 0. On a bus or the master it counts from the column's own edge: 817 - 708 = 109.
    // x = 704 lies in the gap before the buses.
    const LocateCase locations[] = { { 0, Kind::track, 1, -4 },   { 146, Kind::track, 2, 0 },  { 704, Kind::none, -1, 0 },
                                     { 708, Kind::group, 0, 0 },  { 817, Kind::group, 0, 109 }, { 818, Kind::aux, 0, 0 },
                                     { 1037, Kind::aux, 1, 109 }, { 1038, Kind::master, 0, 0 }, { 1179, Kind::master, 0, 141 } };
    for (const auto& c : locations)
    {
        const auto where = locateMixerStrip (columns, c.x, 1, 9);
        EXPECT_EQ (where.kind, c.kind) << c.x;
        EXPECT_EQ (where.index, c.index) << c.x;
        if (c.kind != Kind::none)
        {
            EXPECT_EQ (where.u, c.u) << c.x;
        }
    }

    struct SlotCase
    {
        int u, y;
        bool instrument;
        int sends, slot;
    };
    // Slots are 122 px wide from u = 6 and 28 px tall from y = 146, one every 30 px, so 173 is the
    // last row of the first slot and 174 falls between two. Instrument strips have theirs lower: y
    // = 150 misses and 164 hits. A slot beyond the number of sends is a miss.
    const SlotCase slots[] = { { 6, 146, false, 2, 0 },  { 127, 173, false, 2, 0 }, { 127, 174, false, 2, -1 }, { 6, 176, false, 2, 1 },
                               { 6, 176, false, 1, -1 }, { 5, 150, false, 2, -1 },  { 60, 164, true, 2, 0 },    { 60, 150, true, 2, -1 },
                               { 60, 160, false, -1, -1 } };
    for (const auto& c : slots)
        EXPECT_EQ (findSendSlotAt ({ c.u, c.y }, c.instrument, c.sends), c.slot) << c.u << "," << c.y;
}

TEST (MixerLayout, FaderScaleRunsFromPlusTwelveToMinusSixty)
{
    // Track 254 to 344 (a 380-px view): padded ends 264 and 334.
    EXPECT_EQ (faderDbToY (12.0, 254, 344), 264);
    EXPECT_EQ (faderDbToY (-60.0, 254, 344), 334);
    // 12 of the 72 dB lie above zero: 264 + 70 * 12 / 72 = 275.67, rounded to 276.
    EXPECT_EQ (faderDbToY (0.0, 254, 344), 276) << "a sixth of the padded range below the top";
    EXPECT_EQ (faderDbToY (-80.0, 254, 344), 353) << "not clamped";

    struct Case
    {
        int y;
        double dB;
    };
    // Unlike faderDbToY, the inverse clamps: 200 and 400 give the end levels. The middle, 299, is
    // 35 of 70 px down, hence 12 - 36 = -24 dB.
    const Case cases[] = { { 264, 12.0 }, { 334, -60.0 }, { 299, -24.0 }, { 200, 12.0 }, { 400, -60.0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (faderYToDb (c.y, 254, 344), c.dB) << c.y;

    // A view too short for the compact faders leaves no travel, and no level outside the range.
    for (auto [top, bottom] : { std::pair { 120, 120 }, std::pair { 120, 114 }, std::pair { 130, 100 } })
    {
        EXPECT_FALSE (faderHasTravel (top, bottom));
        for (int y : { 0, 110, 120, 200 })
        {
            const auto dB = faderYToDb (y, top, bottom);
            EXPECT_TRUE (std::isfinite (dB) && dB >= -60.0 && dB <= 12.0) << top << "/" << bottom << " at " << y;
        }
    }
    EXPECT_TRUE (faderHasTravel (100, 105));

    MixerProject project;
    MixerView view (project.model);
    view.compact = true;
    view.setSize (1180, 150);
    HookLog log;
    log.attach (view);
    MouseGesture gesture (view);
    gesture.down ({ 60.0f, 120.0f });
    gesture.drag ({ 60.0f, 100.0f });
    gesture.drag ({ 60.0f, 125.0f });
    gesture.up ({ 60.0f, 125.0f });
    // The press selects the track. With no travel, the drags must not add a volume change to the
    // log.
    EXPECT_EQ (log.joined(), "tracksSelected(a1,a1)");
}

//==============================================================================
namespace
{
MixerProject nineTracks()
{
    return MixerProject (9, 0, 1, 2);
}

// The position text is the scroll bar's tooltip, so the bar is looked up by type among the view's
// children.
juce::String navigationText (const MixerView& view)
{
    for (auto* child : view.getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child))
            return dynamic_cast<juce::TooltipClient*> (bar)->getTooltip();
    return {};
}

// Matches the exact caption and gives null when no button has it. The pointer is good only while
// the view keeps that child.
juce::TextButton* navigationButton (MixerView& view, const juce::String& text)
{
    for (auto* child : view.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST (MixerNavigation, ButtonsScrollBarAndWheelMoveOneStripAtATime)
{
    auto project = nineTracks();
    MixerView view (project.model);
    view.setSize (1180, 380);

    auto* previous = navigationButton (view, "<");
    auto* next = navigationButton (view, ">");
    ASSERT_NE (previous, nullptr);
    ASSERT_NE (next, nullptr);
    EXPECT_FALSE (previous->isEnabled());
    EXPECT_TRUE (next->isEnabled());
    EXPECT_EQ (view.getMaxFirstVisibleStrip(), 5);
    // The text is split after \x93 because a hex escape takes in all the hex digits that follow
    // it, the 4 included.
    EXPECT_EQ (navigationText (view),
               utf8 ("Pistes visibles : 1\xe2\x80\x93" "4 / 9. Faites glisser pour afficher d’autres pistes ; les bus restent fixes."));

    next->triggerClick();
    // triggerClick only posts a message; without running the message loop the position would still
    // be the old one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (view.firstVisibleStrip, 1);
    EXPECT_EQ (view.firstVisibleTrackId, "a2");

    MouseGesture gesture (view);
    gesture.wheel ({ 300.0f, 200.0f }, 0.0f, -0.5f);
    EXPECT_EQ (view.firstVisibleStrip, 2);
    // The positive horizontal delta goes back one strip, where the negative vertical one would
    // have gone forward.
    gesture.wheel ({ 300.0f, 370.0f }, 0.3f, -0.1f);    // the bar under the strips, horizontal wins
    EXPECT_EQ (view.firstVisibleStrip, 1);
    gesture.wheel ({ 300.0f, 200.0f }, 0.0f, 0.0005f);  // too small
    gesture.wheel ({ 900.0f, 200.0f }, 0.0f, -1.0f);    // over the fixed strips
    EXPECT_EQ (view.firstVisibleStrip, 1);

    // From strip 1 the limit, 9 - 4 = 5, is reached after four turns; the other six must not go
    // past it.
    for (int i = 0; i < 10; ++i)
        gesture.wheel ({ 300.0f, 200.0f }, 0.0f, -1.0f);
    EXPECT_EQ (view.firstVisibleStrip, 5);
    EXPECT_FALSE (next->isEnabled());
    EXPECT_TRUE (previous->isEnabled());

    ScopedLanguage english (InterfaceLanguage::English);
    auto state = view.getNavigationState();
    EXPECT_EQ (navigationText (view), utf8 ("Visible tracks: 6\xe2\x80\x93" "9 / 9. Drag to show other tracks; the buses stay fixed."));
    EXPECT_EQ (state.firstVisibleStrip, 5);
    EXPECT_EQ (previous->getTooltip(), "Show the previous track");
}

TEST (MixerNavigation, StateForTheRendererAt1920)
{
    MixerProject project (8, 4, 2, 2);
    MixerView view (project.model);
    view.setSize (1920, 380);
    // The number is set too high and the id cleared, so clamping has only the number to go by: 12
    // tracks with 9 in view allow 12 - 9 = 3.
    view.firstVisibleStrip = 7;
    view.firstVisibleTrackId = {};

    const auto state = view.getNavigationState();
    EXPECT_EQ (state.trackStripArea, juce::Rectangle<int> (0, 0, 1330, 360));
    EXPECT_EQ (state.scrollBarBounds, juce::Rectangle<int> (122, 362, 1181, 16));
    EXPECT_EQ (state.stripColumnWidth, 1338);
    EXPECT_EQ (state.trackCount, 12);
    EXPECT_EQ (state.visibleStripCount, 9);
    EXPECT_EQ (state.maxFirstVisibleStrip, 3);
    EXPECT_EQ (state.firstVisibleStrip, 3) << "clamped to the largest first strip";
    // Indexes count from the first track, not the first one in view, with audio tracks before
    // instruments: 8 is the first instrument. Outside 0 to 11 the id is empty.
    EXPECT_EQ (view.getTrackIdForStrip (3), "a4");
    EXPECT_EQ (view.getTrackIdForStrip (8), "i1");
    EXPECT_EQ (view.getTrackIdForStrip (12), "");
    EXPECT_EQ (view.getTrackIdForStrip (-1), "");
}

TEST (MixerNavigation, EmptyMixer)
{
    MixerProject project (0, 0, 0, 0);
    MixerView view (project.model);
    view.setSize (600, 270);

    EXPECT_EQ (view.getMaxFirstVisibleStrip(), 0);
    EXPECT_FALSE (navigationButton (view, "<")->isEnabled());
    EXPECT_FALSE (navigationButton (view, ">")->isEnabled());
    for (auto* child : view.getChildren())
    {
        if (dynamic_cast<juce::ScrollBar*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
    }
    EXPECT_TRUE (navigationText (view).startsWith (utf8 ("Pistes visibles : 0\xe2\x80\x93" "0 / 0. ")));

    // A window too narrow for any strip: nothing reacts on the left.
    view.setSize (100, 270);
    EXPECT_EQ (view.getVisibleStripCount(), 1);
    // The master alone needs 142 px, so the track area is 0 wide. The count still says 1, so it
    // cannot be used to tell whether a strip is there.
    EXPECT_EQ (view.getTrackStripIndexAtX (10), -1);
}

TEST (MixerNavigation, SelectedStripStaysInViewAndRemovedTracksLetGo)
{
    auto project = nineTracks();
    MixerView view (project.model);
    view.setSize (1180, 380);   // four strips

    // The view scrolls just far enough: a9 has index 8, and 8 - 4 + 1 = 5 makes it the last strip
    // shown. a2 lies to the left and becomes the first.
    view.selectTrack ("a9");
    EXPECT_EQ (view.firstVisibleStrip, 5);
    view.selectTrack ("a2");
    EXPECT_EQ (view.firstVisibleStrip, 1);

    // The focused strip is the last one shown; a narrower window scrolls to keep it.
    view.selectTrack ("a5");
    EXPECT_EQ (view.firstVisibleStrip, 1);
    // 1038 - 142 - 220 - 110 - 8 = 558 px holds three strips; a5, index 4, stays visible from 4 -
    // 3 + 1 = 2.
    view.setSize (1038, 380);   // three strips
    EXPECT_EQ (view.firstVisibleStrip, 2);

    // A focused strip already out of view does not pull the view along.
    view.setSize (1180, 380);
    view.selectTrack ("a9");
    view.firstVisibleStrip = 0;
    view.firstVisibleTrackId = "a1";
    view.updateNavigation();
    view.setSize (1038, 380);
    EXPECT_EQ (view.firstVisibleStrip, 0);

    // Unknown ids only repaint.
    view.selectTrack ("zz");
    EXPECT_EQ (view.getSelectedTrackId(), "");
    view.selectTrack ("");
    EXPECT_EQ (view.firstVisibleStrip, 0);

    // Removing the track shown first keeps the number, within the new range.
    view.setSize (1180, 380);
    view.selectTrack ("a9");
    ASSERT_EQ (view.firstVisibleStrip, 5);
    // Five tracks remain, so the highest first strip is 5 - 4 = 1. The id shown first, a6, is
    // gone; the old number 5 is cut to 1 and the id is read again from there.
    project.model.tracks.erase (project.model.tracks.begin() + 5, project.model.tracks.end());
    view.updateNavigation();
    EXPECT_EQ (view.firstVisibleStrip, 1);
    EXPECT_EQ (view.firstVisibleTrackId, "a2");
}

TEST (MixerNavigation, SelectionSetsKeepExistingTracksOnly)
{
    MixerProject project;
    MixerView view (project.model);
    view.setSize (1180, 380);
    HookLog log;
    log.attach (view);

    // Unknown ids, repeats and the group are dropped, and the given order is kept.
    view.setSelectedTracks ({ "i1", "zz", "a2", "i1", "g1" }, "a2");
    EXPECT_EQ (view.selectedTrackIds.joinIntoString (","), "i1,a2");
    EXPECT_EQ (view.getSelectedTrackId(), "a2");

    // A main track outside the set is replaced by the first of the set.
    view.setSelectedTracks ({ "i1", "a1" }, "zz");
    EXPECT_EQ (view.getSelectedTrackId(), "i1");

    view.setSelectedTracks ({}, "a1");
    EXPECT_EQ (view.getSelectedTrackId(), "");
    EXPECT_EQ (log.joined(), "") << "selection from outside calls no hook";
}

TEST (MixerNavigation, FoldStateByIdTellsTheWindowOnlyOnChange)
{
    MixerProject project;
    MixerView view (project.model);
    HookLog log;
    log.attach (view);

    // The repeated call and the empty id change nothing, so four calls give two notifications.
    view.setStripExpanded ("a1", true);
    view.setStripExpanded ("a1", true);
    view.toggleStripExpanded ("");
    view.toggleStripExpanded ("g1");
    EXPECT_EQ (log.joined(), "layoutChanged layoutChanged");
    EXPECT_EQ (view.expandedStripIds.joinIntoString (","), "a1,g1");

    view.collapseAllStrips();
    view.collapseAllStrips();
    EXPECT_EQ (log.joined(), "layoutChanged layoutChanged layoutChanged");
    EXPECT_TRUE (view.expandedStripIds.isEmpty());
}

//==============================================================================
TEST (MixerMeters, StripsAddedOrRemovedBetweenUpdatesStartClean)
{
    MixerProject project;
    MixerView view (project.model);
    view.setSize (1180, 380);
    // A reference to the live state: later updates show through it.
    const auto& meters = view.getMeterState();

    view.setMeterLevels (std::vector<LevelPair> (6, { 0.0f, 0.0f }), { { 0.0f, 0.0f }, { 0.0f, 0.0f } }, { -6.0f, -6.0f });
    ASSERT_TRUE (meters.strips.clipped[5]);

    // A track was added: seven strips now; every held peak and clip mark starts again.
    project.model.addAudioTrack (1, "Audio 3");
    // Held values are stored by index, so after a change in number they could belong to another
    // strip. A kept peak would still read 0 dB here instead of -20.
    view.setMeterLevels (std::vector<LevelPair> (7, { -20.0f, -20.0f }), std::vector<LevelPair> (3, { -20.0f, -20.0f }), { -6.0f, -6.0f });
    ASSERT_EQ (meters.strips.peaks.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_FALSE (meters.strips.clipped[i]);
        EXPECT_FLOAT_EQ (meters.strips.peaks[i].first, -20.0f);
    }

    // Fewer levels than strips (a timer tick that raced a model change) paints silent meters.
    project.model.addAudioTrack (1, "Audio 4");
    view.setMeterLevels ({ { -3.0f, -3.0f } }, {}, { -100.0f, -100.0f });
    const auto image = paintToImage (view);
    EXPECT_EQ (image.getWidth(), 1180);
    EXPECT_EQ (meters.strips.peaks.size(), 1u);

    // Clicking the meter of a strip the vectors do not cover does nothing.
    MouseGesture (view).click ({ 146.0f + 110.0f, 300.0f });
    EXPECT_EQ (meters.strips.peaks.size(), 1u);
}

TEST (MixerMeters, MidiActivityLightsTracksListeningToTheDevice)
{
    MixerProject project (0, 4, 0, 0);
    auto& tracks = project.model.instrumentTracks;
    tracks[0].midiInputId = "all_midi_in";          // every device
    tracks[1].midiInputId = "midiin:Keys";           // by identifier
    tracks[2].midiInputId = {};
    tracks[2].midiInputName = "Pads";                // by name
    tracks[3].midiInputId = "midiin:Keys";           // not armed
    for (int i = 0; i < 3; ++i)
        tracks[(size_t) i].recordArmed = true;
    // Monitoring without arming is enough to light the dot; the fourth track has the same device
    // but neither, and stays dark.
    tracks[1].recordArmed = false;
    tracks[1].inputMonitoring = true;

    MixerView view (project.model);
    const auto& activity = view.getMeterState().midiActivity;
    auto lit = [&] {
        juce::String s;
        for (auto a : activity)
            s << (a > 0 ? "1" : "0");
        return s;
    };

    view.updateMidiInputActivity (juce::String ("midiin:Keys").hashCode(), juce::String ("Keys").hashCode());
    EXPECT_EQ (lit(), "1100");
    view.setMeterLevels ({}, {}, { -100.0f, -100.0f });
    view.updateMidiInputActivity (juce::String ("midiin:Pads").hashCode(), juce::String ("Pads").hashCode());
    EXPECT_EQ (lit(), "1110");
    // An event sets the counter to 7 and a meter update takes one off. This track has had one
    // update since its event; the other two were lit again by the second.
    EXPECT_EQ (activity[1], 6);

    // Seven meter updates after the last event the dot goes out.
    for (int i = 0; i < 6; ++i)
        view.setMeterLevels ({}, {}, { -100.0f, -100.0f });
    EXPECT_EQ (lit(), "1010");
    view.setMeterLevels ({}, {}, { -100.0f, -100.0f });
    EXPECT_EQ (lit(), "0000");

    // An input that is not available never lights.
    view.isMidiInputAvailable = [] (const pedagogical::InstrumentTrack& t) { return t.midiInputId != "all_midi_in"; };
    // The first track listens to every device, so it alone could react to this event, and the
    // predicate rules it out.
    view.updateMidiInputActivity (juce::String ("midiin:Other").hashCode(), juce::String ("Other").hashCode());
    EXPECT_EQ (lit(), "0000");
}
