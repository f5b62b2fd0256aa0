/*
 * Drives a MixerView with synthetic mouse gestures and checks what it reports through its hooks,
 * tooltips, cursors and meter state. Most gesture tests are tables: runCases builds a new project
 * and view for a row, applies the setup, attaches a log, performs the action and compares the
 * whole log. The hooks here record without writing to the model, so a value the view reports is
 * not stored by the test. Coordinates come from one shared MixerPoints, so the views have to be
 * 1180 px wide, and the full layout 380 px high.
 */
#include "MixerFixture.h"

using namespace zendrel;
using namespace zendrel::test;

namespace
{
// The defaults describe one group and two auxiliaries. A case that removes an auxiliary therefore
// presses on track strips, whose columns do not shift.
const MixerPoints at;
using Setup = std::function<void (pedagogical::ProjectModel&, MixerView&)>;
using Action = std::function<void (MixerView&)>;

// Each helper makes its own MouseGesture, so a press, its modifiers and its release belong to one
// finished gesture before the next call.
void click (MixerView& v, juce::Point<float> p, juce::ModifierKeys mods = {}) { MouseGesture (v, mods).click (p); }
void rightClick (MixerView& v, juce::Point<float> p) { MouseGesture (v, rightButton()).click (p); }
void doubleClick (MixerView& v, juce::Point<float> p) { MouseGesture (v).doubleClick (p); }

// Press, move through the given points, release.
void drag (MixerView& v, juce::Point<float> from, std::initializer_list<juce::Point<float>> steps, juce::ModifierKeys mods = {})
{
    // The modifiers are fixed for the whole gesture, so Shift applies from press to release.
    MouseGesture gesture (v, mods);
    gesture.down (from);
    auto last = from;
    // Remembering the latest point makes the release happen where the movement ended, adding no
    // further move. With no steps the release falls on the press point.
    for (auto p : steps)
        gesture.drag (last = p);
    gesture.up (last);
}

Setup expand (const char* id)
{
    // The lambda keeps the pointer and not a copy of the text, so id must outlive the Setup; the
    // string literals used here do. The set is changed directly and after the view was sized, so
    // the view has to consult it again when it handles the press.
    return [id] (pedagogical::ProjectModel&, MixerView& v) { v.expandedStripIds.add (id); };
}

struct GestureCase
{
    // Shown when a row fails, since the rows of a table share one assertion.
    const char* name;
    // Runs before the log is attached and may be left empty with {}.
    Setup setup;
    Action act;
    // The complete log, not a part of it. An empty string states that no hook at all may fire.
    const char* expected;
};

// A 1180 × 380 "Développé" mixer: audio a1, a2, instrument i1, group g1, auxiliaries x1, x2.
void runCases (const std::vector<GestureCase>& cases, bool compactLayout = false)
{
    for (const auto& c : cases)
    {
        // Built anew for each row, so selection, folding and model changes cannot leak into the
        // next one. The project is declared before the view, and so outlives it.
        MixerProject project;
        MixerView view (project.model);
        view.compact = compactLayout;
        view.setSize (1180, compactLayout ? 200 : 380);
        if (c.setup)
            c.setup (project.model, view);

        // Attached after the setup, so a notification caused by resizing or by setSelectedTracks
        // stays out of the compared text.
        HookLog log;
        log.attach (view);
        c.act (view);
        // A non-fatal check: after a mismatch the remaining rows still run.
        EXPECT_EQ (log.joined(), juce::String (c.expected)) << c.name;
    }
}
} // namespace

// Pins the order of events for a press on a track strip: selection first, then gestureStart where
// the change opens a gesture, then the change itself. Record arm, monitoring and the choosers
// report without gestureStart, and the strip's menu button skips the selection too.
TEST (MixerGestures, TrackStripButtonsAndChoosers)
{
    // The same spot on the strip has another meaning once the instrument is external: x 100, y 40
    // gives editMidiOutput in place of chooseOutput, and the fader area at y 300 merely selects.
    const auto externalI1 = [] (pedagogical::ProjectModel& m, MixerView&) { m.instrumentTracks[0].instrument = "external"; };

    // A mix hook carries the strip's whole state, so audioMix(a1,0.00,0.00,1,0) means 0 dB,
    // centred, muted, not soloed. In the double-click on M the second press selects again but must
    // not toggle, or the mute would be undone at once.
    runCases ({
        { "M mutes", {}, [] (auto& v) { click (v, at.track (0, 20, 60)); }, "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,1,0)" },
        { "S solos", {}, [] (auto& v) { click (v, at.track (0, 50, 60)); }, "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,0,1)" },
        { "R arms without a gesture", {}, [] (auto& v) { click (v, at.track (0, 80, 60)); }, "tracksSelected(a1,a1) recordArm(a1,1)" },
        { "IN monitors", {}, [] (auto& v) { click (v, at.track (0, 110, 60)); }, "tracksSelected(a1,a1) monitoring(a1,1)" },
        { "double-click on M toggles once", {}, [] (auto& v) { doubleClick (v, at.track (0, 20, 60)); },
          "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,1,0) tracksSelected(a1,a1)" },
        { "menu button does not select", {}, [] (auto& v) { click (v, at.track (0, 120, 15)); }, "trackMenu(a1,view)" },
        { "audio input", {}, [] (auto& v) { click (v, at.track (0, 40, 40)); }, "tracksSelected(a1,a1) chooseAudioInput(a1)" },
        { "audio output", {}, [] (auto& v) { click (v, at.track (0, 100, 40)); }, "tracksSelected(a1,a1) chooseOutput(a1)" },
        { "left of the audio input", {}, [] (auto& v) { click (v, at.track (0, 10, 40)); }, "tracksSelected(a1,a1)" },
        { "second strip", {}, [] (auto& v) { click (v, at.track (1, 20, 60)); }, "tracksSelected(a2,a2) gestureStart audioMix(a2,0.00,0.00,1,0)" },
        { "MIDI input", {}, [] (auto& v) { click (v, at.track (2, 20, 40)); }, "tracksSelected(i1,i1) chooseMidiInput(i1)" },
        { "instrument output", {}, [] (auto& v) { click (v, at.track (2, 100, 40)); }, "tracksSelected(i1,i1) chooseOutput(i1)" },
        { "external MIDI output", externalI1, [] (auto& v) { click (v, at.track (2, 100, 40)); }, "tracksSelected(i1,i1) editMidiOutput(i1)" },
        { "instrument chooser", {}, [] (auto& v) { click (v, at.track (2, 50, 85)); }, "tracksSelected(i1,i1) chooseInstrument(i1)" },
        { "instrument open button", {}, [] (auto& v) { click (v, at.track (2, 115, 85)); }, "tracksSelected(i1,i1) openInstrument(i1)" },
        { "instrument mute", {}, [] (auto& v) { click (v, at.track (2, 20, 60)); }, "tracksSelected(i1,i1) gestureStart instrumentMix(i1,0.00,0.00,1,0)" },
        { "external strip ignores its lower part", externalI1, [] (auto& v) { click (v, at.track (2, 56, 300)); }, "tracksSelected(i1,i1)" },
        { "bottom bar presses do nothing", {}, [] (auto& v) { click (v, at.track (0, 50, 370)); }, "" },
        { "meter click selects nothing", {}, [] (auto& v) { click (v, at.track (0, 110, 300)); }, "" },
        { "empty column", [] (auto& m, auto&) { m.instrumentTracks.clear(); }, [] (auto& v) { click (v, at.track (3, 20, 60)); }, "" },
    });
}

// Checks how a press combines with an existing selection. Each report gives the resulting ids and
// then the focused one.
TEST (MixerGestures, SelectionClicks)
{
    const auto selectA1 = [] (pedagogical::ProjectModel&, MixerView& v) { v.setSelectedTracks ({ "a1" }, "a1"); };
    // The focus starts on i1, so the row that clicks a1 inside this selection can show that the
    // set stays while the focus moves to a1.
    const auto selectBoth = [] (pedagogical::ProjectModel&, MixerView& v) { v.setSelectedTracks ({ "a1", "i1" }, "i1"); };
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // With Ctrl held, the press on M must not reach the mute: the log ends after the selection.
    // Ctrl-clicking the last selected strip leaves no ids and no focus, logged as
    // tracksSelected(,).
    runCases ({
        { "Ctrl-click on M only toggles the selection", {}, [ctrl] (auto& v) { click (v, at.track (0, 20, 60), ctrl); }, "tracksSelected(a1,a1)" },
        { "Ctrl-click on the only selected strip empties the selection", selectA1,
          [ctrl] (auto& v) { click (v, at.track (0, 20, 60), ctrl); }, "tracksSelected(,)" },
        { "Ctrl-click adds to the selection", selectA1, [ctrl] (auto& v) { click (v, at.track (2, 20, 150), ctrl); }, "tracksSelected(a1|i1,i1)" },
        { "a click inside the selection keeps it", selectBoth, [] (auto& v) { click (v, at.track (0, 20, 150)); }, "tracksSelected(a1|i1,a1)" },
        { "a click outside the selection replaces it", selectBoth, [] (auto& v) { click (v, at.track (1, 20, 150)); }, "tracksSelected(a2,a2)" },
    });

    // With only the single-track hook set, it hears the focused strip.
    MixerProject project;
    // No HookLog is used here because it would also set onTracksSelected. The tables, where both
    // hooks are set, expect tracksSelected alone; trackSelected is what the view reports when the
    // other is unset.
    MixerView view (project.model);
    view.setSize (1180, 380);
    juce::StringArray heard;
    view.onTrackSelected = [&] (const juce::String& id) { heard.add (id); };
    click (view, at.track (1, 20, 150));
    EXPECT_EQ (heard.joinIntoString (","), "a2");
    // The view updates its own selection and does not wait for the hook's owner to do it.
    EXPECT_EQ (view.getSelectedTrackId(), "a2");
}

// Covers the part of a strip that exists only when it is unfolded. Strips start folded, so rows
// that need inserts or sends add the strip's id first.
TEST (MixerGestures, FoldsInsertsAndSends)
{
    // An insert switch reports both states, equaliser then compressor. At y 110 the first row of
    // a1 gives (1,0), but (0,1) once the compressor comes first, so the hit test has to follow
    // signal order. Send options read slot, mute, pre-fader: (a1,1,0,1) is the second send, not
    // muted, pre-fader. Instrument strips have their instrument row at y 85, which puts their
    // inserts and sends lower: the first send's mute is pressed at 170, not 150.
    runCases ({
        { "fold toggle", {}, [] (auto& v) { click (v, at.track (0, 50, 85)); }, "tracksSelected(a1,a1) layoutChanged" },
        { "double-click on a fold toggle unfolds once and renames nothing", {}, [] (auto& v) { doubleClick (v, at.track (0, 50, 85)); },
          "tracksSelected(a1,a1) layoutChanged" },
        { "a folded strip has no insert buttons", {}, [] (auto& v) { click (v, at.track (0, 20, 110)); }, "tracksSelected(a1,a1)" },
        { "equaliser power", expand ("a1"), [] (auto& v) { click (v, at.track (0, 20, 110)); },
          "tracksSelected(a1,a1) gestureStart audioInserts(a1,1,0)" },
        { "compressor settings", expand ("a1"), [] (auto& v) { click (v, at.track (0, 80, 130)); }, "tracksSelected(a1,a1) openAudioInsert(a1,0)" },
        { "compressor first in signal order",
          [] (auto& m, auto& v) { m.tracks[0].compressorBeforeEq = true; v.expandedStripIds.add ("a1"); },
          [] (auto& v) { click (v, at.track (0, 20, 110)); }, "tracksSelected(a1,a1) gestureStart audioInserts(a1,0,1)" },
        { "double-click on an insert switch switches once", expand ("a1"), [] (auto& v) { doubleClick (v, at.track (0, 20, 110)); },
          "tracksSelected(a1,a1) gestureStart audioInserts(a1,1,0) tracksSelected(a1,a1)" },
        { "send mute", expand ("a1"), [] (auto& v) { click (v, at.track (0, 94, 150)); }, "tracksSelected(a1,a1) audioSendOptions(a1,0,1,0)" },
        { "second send to pre-fader", expand ("a1"), [] (auto& v) { click (v, at.track (0, 110, 185)); },
          "tracksSelected(a1,a1) audioSendOptions(a1,1,0,1)" },
        { "no second send without a second auxiliary", [] (auto& m, auto& v) { m.auxTracks.pop_back(); v.expandedStripIds.add ("a1"); },
          [] (auto& v) { click (v, at.track (0, 110, 185)); }, "tracksSelected(a1,a1)" },
        { "instrument insert", expand ("i1"), [] (auto& v) { click (v, at.track (2, 20, 125)); },
          "tracksSelected(i1,i1) gestureStart instrumentInserts(i1,1,0)" },
        { "instrument send mute", expand ("i1"), [] (auto& v) { click (v, at.track (2, 94, 170)); },
          "tracksSelected(i1,i1) instrumentSendOptions(i1,0,1,0)" },
        { "right-click on a send", expand ("a1"), [] (auto& v) { rightClick (v, at.track (0, 40, 150)); }, "audioSendMenu(a1,0,view)" },
        { "right-click on an instrument send", expand ("i1"), [] (auto& v) { rightClick (v, at.track (2, 40, 200)); },
          "instrumentSendMenu(i1,1,view)" },
        { "right-click elsewhere on a track", {}, [] (auto& v) { rightClick (v, at.track (0, 40, 240)); }, "trackMenu(a1,view)" },
    });
}

// Groups, auxiliaries and the master are not part of the track selection, so no row here expects
// tracksSelected.
TEST (MixerGestures, BusAndMasterStrips)
{
    // The master mute fires twice on a double-click, unlike M on a track. Both reports say 1
    // because the hook does not write the first mute back, so the second press again starts from
    // an unmuted model. The fader reset goes from -3 to 0 dB, and at 0 dB already it stays silent,
    // without even a gestureStart.
    runCases ({
        { "group menu", {}, [] (auto& v) { click (v, at.group (0, 95, 15)); }, "groupMenu(g1,view)" },
        { "group right-click anywhere", {}, [] (auto& v) { rightClick (v, at.group (0, 50, 300)); }, "groupMenu(g1,view)" },
        { "group mute", {}, [] (auto& v) { click (v, at.group (0, 30, 60)); }, "gestureStart groupLevel(g1,0.00,1)" },
        { "group fold", {}, [] (auto& v) { click (v, at.group (0, 50, 85)); }, "layoutChanged" },
        { "group equaliser power", expand ("g1"), [] (auto& v) { click (v, at.group (0, 20, 110)); }, "gestureStart groupInserts(g1,1,0)" },
        { "group compressor settings", expand ("g1"), [] (auto& v) { click (v, at.group (0, 80, 130)); }, "openGroupInsert(g1,0)" },
        { "group rename", {}, [] (auto& v) { doubleClick (v, at.group (0, 50, 15)); }, "renameGroup(g1)" },
        { "auxiliary menu", {}, [] (auto& v) { click (v, at.aux (0, 95, 15)); }, "auxMenu(x1,view)" },
        { "auxiliary right-click", {}, [] (auto& v) { rightClick (v, at.aux (1, 50, 300)); }, "auxMenu(x2,view)" },
        { "auxiliary effect row", {}, [] (auto& v) { click (v, at.aux (0, 50, 40)); }, "chooseAuxEffect(x1)" },
        { "auxiliary effect button", {}, [] (auto& v) { click (v, at.aux (1, 50, 85)); }, "openAuxEffect(x2)" },
        { "no effect button without an effect", [] (auto& m, auto&) { m.auxTracks[1].effect = 0; },
          [] (auto& v) { click (v, at.aux (1, 50, 85)); }, "" },
        { "auxiliary mute", {}, [] (auto& v) { click (v, at.aux (0, 30, 60)); }, "gestureStart auxLevel(x1,0.00,1)" },
        { "auxiliary rename", {}, [] (auto& v) { doubleClick (v, at.aux (0, 50, 15)); }, "renameAux(x1)" },
        { "master mute reacts to both presses", {}, [] (auto& v) { doubleClick (v, at.master (70, 45)); },
          "gestureStart masterLevel(0.00,1) gestureStart masterLevel(0.00,1)" },
        { "master equaliser power", {}, [] (auto& v) { click (v, at.master (20, 70)); }, "gestureStart masterInserts(1,0)" },
        { "master compressor settings", {}, [] (auto& v) { click (v, at.master (100, 70)); }, "openMasterInsert(0)" },
        { "master fader reset", [] (auto& m, auto&) { m.masterVolumeDb = -3.0; }, [] (auto& v) { doubleClick (v, at.master (54, 300)); },
          "gestureStart masterLevel(0.00,0)" },
        { "master fader already at 0 dB", {}, [] (auto& v) { doubleClick (v, at.master (54, 300)); }, "" },
    });
}

// The compact view is 200 px high and drops the fold toggle, the inserts and the master inserts.
// Presses where they would be must fall through to plain selection, or to nothing on the master.
TEST (MixerGestures, CompactLayout)
{
    // An id in expandedStripIds has no effect in this layout. Pan moves to y 100 but keeps its
    // rate, 30 px for 0.30. On the fader y 142 gives -24 dB, the midpoint between +12 and -60, the
    // value y 299 gives in the full layout.
    runCases (
        {
            { "right-click on M mutes", {}, [] (auto& v) { rightClick (v, at.track (0, 20, 60)); },
              "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,1,0)" },
            { "no fold toggle", {}, [] (auto& v) { click (v, at.track (0, 50, 85)); }, "tracksSelected(a1,a1)" },
            { "no inserts even when unfolded", expand ("a1"), [] (auto& v) { click (v, at.track (0, 20, 110)); },
              "tracksSelected(a1,a1)" },
            { "auxiliary right-click", {}, [] (auto& v) { rightClick (v, at.aux (0, 50, 150)); }, "auxMenu(x1,view)" },
            { "no master inserts", {}, [] (auto& v) { click (v, at.master (20, 70)); }, "" },
            { "pan sits higher", {}, [] (auto& v) { drag (v, at.track (0, 50, 100), { at.track (0, 80, 100) }); },
              "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.30,0,0)" },
            { "fader runs from y 120", {}, [] (auto& v) { drag (v, at.track (0, 56, 125), { at.track (0, 56, 142) }); },
              "tracksSelected(a1,a1) gestureStart audioMix(a1,-24.00,0.00,0,0)" },
        },
        true);
}

// A drag sends gestureStart once, before its first real change, however many values follow. A
// press alone, or a move that leaves the value as it was, sends neither.
TEST (MixerGestures, DragsReportAbsoluteValuesWithOneGestureStart)
{
    // Sends move 0.25 dB per pixel, or 0.05 with Shift. Three slow moves of 1 px from -60 report
    // once, at -59.85: the steps to -59.95 and -59.90 send nothing but must not be lost. At 0 dB,
    // 4 px upwards are cut off at once, so 1 px back gives -0.25; if the excess were kept, the
    // level would still be stuck at 0.
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    // Faders take their value from the mouse position: y 299 is halfway from 264 to 334, so 12 -
    // 72 / 2 = -24 dB, whatever the starting level was. Pan and sends add up movement instead. Pan
    // moves 0.01 per pixel, or 0.002 with Shift, so 30 px give 0.30 or 0.06. From 0.3, a move of
    // -29 px would leave 0.01, which snaps to 0.00; from the centre the same snap means no change
    // and no report.
    runCases ({
        { "pressing a fader changes nothing", {}, [] (auto& v) { click (v, at.track (0, 56, 300)); }, "tracksSelected(a1,a1)" },
        // Fader track 254 to 344, padded 264 (+12 dB) to 334 (-60 dB).
        { "fader follows the mouse", {}, [] (auto& v) { drag (v, at.track (0, 56, 260), { at.track (0, 56, 299), at.track (0, 56, 334) }); },
          "tracksSelected(a1,a1) gestureStart audioMix(a1,-24.00,0.00,0,0) audioMix(a1,-60.00,0.00,0,0)" },
        { "fader clamps at the ends", {}, [] (auto& v) { drag (v, at.track (0, 56, 260), { at.track (0, 56, 200) }); },
          "tracksSelected(a1,a1) gestureStart audioMix(a1,12.00,0.00,0,0)" },
        { "instrument fader", {}, [] (auto& v) { drag (v, at.track (2, 56, 260), { at.track (2, 56, 299) }); },
          "tracksSelected(i1,i1) gestureStart instrumentMix(i1,-24.00,0.00,0,0)" },
        { "master fader", {}, [] (auto& v) { drag (v, at.master (54, 260), { at.master (54, 299) }); }, "gestureStart masterLevel(-24.00,0)" },
        { "group fader", {}, [] (auto& v) { drag (v, at.group (0, 52, 260), { at.group (0, 52, 299) }); }, "gestureStart groupLevel(g1,-24.00,0)" },
        { "auxiliary fader", {}, [] (auto& v) { drag (v, at.aux (1, 52, 260), { at.aux (1, 52, 299) }); }, "gestureStart auxLevel(x2,-24.00,0)" },
        { "pan follows the mouse", {}, [] (auto& v) { drag (v, at.track (0, 50, 240), { at.track (0, 80, 240) }); },
          "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.30,0,0)" },
        { "pan with Shift", {}, [shift] (auto& v) { drag (v, at.track (0, 50, 240), { at.track (0, 80, 240) }, shift); },
          "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.06,0,0)" },
        { "pan snaps to the centre", [] (auto& m, auto&) { m.tracks[0].pan = 0.3; },
          [] (auto& v) { drag (v, at.track (0, 50, 240), { at.track (0, 21, 240) }); }, "tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,0,0)" },
        { "pan near the centre from the centre sends nothing", {}, [] (auto& v) { drag (v, at.track (0, 50, 240), { at.track (0, 51, 240) }); },
          "tracksSelected(a1,a1)" },
        { "send level from -60 dB", expand ("a1"), [] (auto& v) { drag (v, at.track (0, 40, 160), { at.track (0, 41, 160) }); },
          "tracksSelected(a1,a1) gestureStart audioSendLevel(a1,0,-59.75)" },
        { "send level with Shift adds up slow moves", expand ("a1"),
          [shift] (auto& v) { drag (v, at.track (0, 40, 160), { at.track (0, 41, 160), at.track (0, 42, 160), at.track (0, 43, 160) }, shift); },
          "tracksSelected(a1,a1) gestureStart audioSendLevel(a1,0,-59.85)" },
        { "send level pushed past 0 dB builds no debt", [] (auto& m, auto& v) { m.tracks[0].delaySendDb = 0.0; v.expandedStripIds.add ("a1"); },
          [] (auto& v) { drag (v, at.track (0, 40, 160), { at.track (0, 44, 160), at.track (0, 43, 160) }); },
          "tracksSelected(a1,a1) gestureStart audioSendLevel(a1,0,-0.25)" },
        { "instrument send level", expand ("i1"), [] (auto& v) { drag (v, at.track (2, 40, 200), { at.track (2, 44, 200) }); },
          "tracksSelected(i1,i1) gestureStart instrumentSendLevel(i1,1,-59.00)" },
    });
}

// A double-click consists of two presses, so the track selection is reported twice before the
// reset or rename. The reset itself is one gesture with one value.
TEST (MixerGestures, DoubleClicksReset)
{
    // The reset targets differ: 0 dB for a fader, 0.00 for pan and -60 dB, meaning off, for a
    // send. A send already at -60 adds nothing after the two selections. The instrument row has no
    // double-click action of its own, so each press opens the chooser.
    runCases ({
        { "fader to 0 dB", [] (auto& m, auto&) { m.tracks[0].volumeDb = -6.0; }, [] (auto& v) { doubleClick (v, at.track (0, 56, 300)); },
          "tracksSelected(a1,a1) tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,0,0)" },
        { "pan to the centre", [] (auto& m, auto&) { m.tracks[0].pan = 0.5; }, [] (auto& v) { doubleClick (v, at.track (0, 50, 240)); },
          "tracksSelected(a1,a1) tracksSelected(a1,a1) gestureStart audioMix(a1,0.00,0.00,0,0)" },
        { "send to off", [] (auto& m, auto& v) { m.tracks[0].delaySendDb = -12.0; v.expandedStripIds.add ("a1"); },
          [] (auto& v) { doubleClick (v, at.track (0, 40, 160)); }, "tracksSelected(a1,a1) tracksSelected(a1,a1) gestureStart audioSendLevel(a1,0,-60.00)" },
        { "a send already off does nothing", expand ("a1"), [] (auto& v) { doubleClick (v, at.track (0, 40, 160)); },
          "tracksSelected(a1,a1) tracksSelected(a1,a1)" },
        { "rename by the name", {}, [] (auto& v) { doubleClick (v, at.track (0, 30, 15)); },
          "tracksSelected(a1,a1) tracksSelected(a1,a1) renameTrack(a1)" },
        { "instrument row renames nothing", {}, [] (auto& v) { doubleClick (v, at.track (2, 50, 85)); },
          "tracksSelected(i1,i1) chooseInstrument(i1) tracksSelected(i1,i1) chooseInstrument(i1)" },
        { "external strip renames", [] (auto& m, auto&) { m.instrumentTracks[0].instrument = "external"; },
          [] (auto& v) { doubleClick (v, at.track (2, 30, 15)); }, "tracksSelected(i1,i1) tracksSelected(i1,i1) renameTrack(i1)" },
    });
}

// Guards a drag whose strip disappears while the button is down. The view has to recognise that
// the pressed strip is gone and not apply the movement to whatever now occupies its column.
TEST (MixerGestures, ModelChangedUnderADragDoesNothing)
{
    MixerProject project;
    MixerView view (project.model);
    view.setSize (1180, 380);
    HookLog log;
    log.attach (view);

    MouseGesture gesture (view);
    gesture.down (at.track (0, 56, 260));
    project.model.tracks.erase (project.model.tracks.begin());   // a2 now sits where a1 was
    // If the drag were tied to the column alone, this move would report -24 dB for a2. The
    // expected log holds just the selection made by the press.
    gesture.drag (at.track (0, 56, 299));
    gesture.up (at.track (0, 56, 299));
    EXPECT_EQ (log.joined(), "tracksSelected(a1,a1)");

    // Emptied so that the second half can expect a fully empty log; pressing a group selects no
    // track.
    log.calls.clear();
    gesture.down (at.group (0, 52, 260));
    // Here no group is left to take the place of the removed one, so looking the strip up must
    // cope with an empty list.
    project.model.groupTracks.clear();
    gesture.drag (at.group (0, 52, 299));
    gesture.up (at.group (0, 52, 299));
    EXPECT_EQ (log.joined(), "");

    // With every hook unset, gestures are silent.
    MixerView bare (project.model);
    // There is nothing to compare here: the calls only have to return normally. The model now
    // holds a2 alone and no group, but column 0 and the master are still where the points expect
    // them.
    bare.setSize (1180, 380);
    click (bare, at.track (0, 20, 60));
    drag (bare, at.master (54, 260), { at.master (54, 299) });
}

// Feeds a loud and then a quiet block, so that held peaks and clip marks differ from the present
// level, and then clicks the meters one by one.
TEST (MixerGestures, MeterClickClearsItsPeakAndClipMark)
{
    MixerProject project;
    // Arming a2 switches its meter to the input levels, which lets the test tell the input marks
    // from the strip marks.
    project.model.tracks[1].recordArmed = true;
    MixerView view (project.model);
    view.setSize (1180, 380);

    // The six entries follow strip order: a1, a2, i1, g1, x1, x2. That is why the group is checked
    // at index 3 and the second auxiliary at index 5. The inputs hold one pair for each of the two
    // audio tracks.
    const std::vector<LevelPair> loud (6, { 0.0f, -1.0f }), quiet (6, { -30.0f, -30.0f });
    view.setMeterLevels (loud, { { 0.0f, 0.0f }, { 0.0f, 0.0f } }, { 0.0f, 0.0f });
    view.setMeterLevels (quiet, { { -40.0f, -40.0f }, { -40.0f, -40.0f } }, { -30.0f, -30.0f });

    // Kept as a reference, so that the checks below read the state as it is after each click and
    // not a snapshot.
    const auto& meters = view.getMeterState();
    // Fatal on purpose: the mark must have outlasted the quiet block, or seeing it cleared later
    // would prove nothing.
    ASSERT_TRUE (meters.strips.clipped[0]);

    click (view, at.track (0, 110, 300));
    EXPECT_FALSE (meters.strips.clipped[0]);
    // Clearing drops the peak to the current level of -30 dB, not to silence.
    EXPECT_FLOAT_EQ (meters.strips.peaks[0].first, -30.0f);

    // An armed track's meter shows, and clears, its input.
    click (view, at.track (1, 110, 300));
    EXPECT_FALSE (meters.inputs.clipped[1]);
    EXPECT_FLOAT_EQ (meters.inputs.peaks[1].first, -40.0f);
    EXPECT_TRUE (meters.strips.clipped[1]);

    click (view, at.group (0, 90, 300));
    EXPECT_FALSE (meters.strips.clipped[3]);
    click (view, at.aux (1, 90, 300));
    EXPECT_FALSE (meters.strips.clipped[5]);
    // The first auxiliary was not clicked, so its mark has to remain; a click clears one meter,
    // not its neighbours.
    EXPECT_TRUE (meters.strips.clipped[4]);

    click (view, at.master (110, 300));
    EXPECT_FALSE (meters.masterClipped);
    EXPECT_FLOAT_EQ (meters.masterPeaks.first, -30.0f);
}

//==============================================================================
TEST (MixerTooltips, EveryControlExplainsItselfInBothLanguages)
{
    // Two instruments are needed so that a normal strip and an external one are on screen
    // together; four tracks take 4 * 142 = 568 px and fit before the fixed strips at 708.
    MixerProject project (2, 2, 1, 2);
    project.model.instrumentTracks[1].instrument = "external";
    project.model.instrumentTracks[1].id = "i2";

    // Walks the view on a grid and gathers the tooltip under every point.
    auto walk = [&] (MixerView& view) {
        // Keyed by the exact point, so two walks over views of equal size can be compared place by
        // place.
        std::map<std::pair<int, int>, juce::String> tips;
        MouseGesture gesture (view);
        for (int y = 0; y < view.getHeight(); y += 3)
            for (int x = 0; x < view.getWidth(); x += 3)
            {
                // The tooltip depends on the last mouse position, so each point needs a move
                // before it is read. With 3 px steps, a full view takes 394 * 127 = 50038 points.
                gesture.move ({ (float) x, (float) y });
                tips[{ x, y }] = view.getTooltip();
            }
        return tips;
    };

    auto makeView = [&] (bool compactLayout) {
        auto view = std::make_unique<MixerView> (project.model);
        view->compact = compactLayout;
        view->setSize (1180, compactLayout ? 200 : 380);
        // Track a2 is left folded so that both texts of the fold toggle, unfold and fold, turn up
        // in one walk.
        for (auto* id : { "a1", "i1", "g1" })
            view->expandedStripIds.add (id);
        // Makes the input of i1 unavailable and leaves that of i2 available, so both forms of the
        // MIDI input tooltip appear.
        view->isMidiInputAvailable = [] (const pedagogical::InstrumentTrack& t) { return t.id != "i1"; };
        return view;
    };

    for (bool compactLayout : { false, true })
    {
        auto view = makeView (compactLayout);
        const auto french = walk (*view);

        juce::StringArray distinct;
        // Points without a tooltip add one empty string, which counts towards the size checked
        // below.
        for (auto& [point, text] : french)
            distinct.addIfNotAlreadyThere (text);

        if (! compactLayout)
        {
            for (auto* expected : { "Options de la piste", "Double-clic : renommer la piste", "Options du groupe", "Clic droit : options du départ",
                                    "Glisser verticalement : niveau de piste · Double-clic : 0 dB",
                                    "Activer ou désactiver l’insert master", "Déployer les inserts et départs de « Audio 2 »",
                                    "Replier les inserts et départs de « Audio 1 »",
                                    "Choisir l’entrée MIDI · Toutes les entrées · INDISPONIBLE · Le point rouge signale une activité MIDI",
                                    "Choisir l’entrée MIDI · Toutes les entrées · Le point rouge signale une activité MIDI",
                                    "Le signal audio reste dans le destinataire externe : aucun insert audio Zendrel ne s’applique ici.",
                                    "Naviguer horizontalement parmi les pistes du mixeur",
                                    "Les groupes, auxiliaires et le master restent fixes pendant le défilement des pistes." })
                EXPECT_TRUE (distinct.contains (utf8 (expected))) << expected;
            // A lower bound, so adding tooltips does not break the test while losing many of them
            // does.
            EXPECT_GE (distinct.size(), 45);
        }
        else
        {
            EXPECT_TRUE (distinct.contains ("Options de la piste"));
            EXPECT_FALSE (distinct.contains (utf8 ("Activer ou désactiver l’insert master")));
            EXPECT_FALSE (distinct.contains ("Clic droit : options du départ"));
        }

        // Declared after the French walk and limited to this pass of the loop, because the next
        // pass reads French texts again. The view is rebuilt below so that nothing it prepared in
        // French is carried over.
        ScopedLanguage english (InterfaceLanguage::English);
        auto englishView = makeView (compactLayout);
        const auto translated = walk (*englishView);

        for (auto& [point, text] : french)
        {
            // Both views have the same size, so each French point exists in the other map and at()
            // finds it.
            const auto& other = translated.at (point);
            EXPECT_EQ (text.isEmpty(), other.isEmpty()) << point.first << "," << point.second;
            if (text.isNotEmpty())
            {
                // Equal text in both languages counts as untranslated, so a tooltip that reads the
                // same in French and English would fail here.
                EXPECT_NE (text, other) << "untranslated at " << point.first << "," << point.second << ": " << text;
            }
        }
    }

    auto view = makeView (false);
    EXPECT_TRUE (controlsWithoutTooltip (*view).empty());
}

// Checks that the cursor announces what a press would do: text for renaming, horizontal arrows for
// pan and sends, vertical arrows for faders.
TEST (MixerTooltips, CursorsFollowTheControls)
{
    MixerProject project;
    MixerView view (project.model);
    view.setSize (1180, 380);
    // Without this, the point at x 40, y 160 would not lie on a send level and would not show the
    // horizontal cursor.
    view.expandedStripIds.add ("a1");

    struct Case
    {
        juce::Point<float> point;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // The cursor and the click do not always agree: the bottom bar at y 370 shows a hand though
    // presses there fire no hook, and the master mute keeps the normal cursor though it reacts.
    const Case cases[] = {
        { at.track (0, 30, 15), juce::MouseCursor::IBeamCursor },         { at.track (0, 20, 60), juce::MouseCursor::PointingHandCursor },
        { at.track (0, 50, 240), juce::MouseCursor::LeftRightResizeCursor }, { at.track (0, 40, 160), juce::MouseCursor::LeftRightResizeCursor },
        { at.track (0, 56, 300), juce::MouseCursor::UpDownResizeCursor },  { at.master (54, 300), juce::MouseCursor::UpDownResizeCursor },
        { at.track (0, 86, 160), juce::MouseCursor::NormalCursor },        { at.track (0, 50, 370), juce::MouseCursor::PointingHandCursor },
        { at.master (70, 45), juce::MouseCursor::NormalCursor },
    };

    // One gesture visits all the points in turn, so a cursor left over from the previous control
    // would be noticed.
    MouseGesture gesture (view);
    for (const auto& c : cases)
    {
        gesture.move (c.point);
        EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.point.toString();
    }

    // Leaving the view must clear the hovered control; otherwise the tooltip of the last point,
    // the master mute, would remain.
    gesture.exit ({ -5.0f, -5.0f });
    EXPECT_TRUE (view.getTooltip().isEmpty());
}
