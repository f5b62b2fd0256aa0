/*
 * Sends mouse and key events to a real view and compares the hook calls they cause, text by text
 * and in order. SetUp builds one small project with a row of each kind of track, and the tables
 * below list points in it together with the expected calls. Most tests clear calls before a
 * gesture, since the list keeps growing otherwise. Mix, fade, gain and crossfade hooks only
 * record, so the model does not drift from one case to the next. At the default 90 px/s, time t
 * lies at x = 196 + 90 * t, which explains the fixed coordinates.
 */
#include "ArrangementFixture.h"

namespace zendrel::test
{
namespace
{

// Plain integers, so that they can be combined with | and stored in the case tables; they become
// juce::ModifierKeys where a gesture is made.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;

using Calls = std::vector<std::string>;

// The texts of the open menu's items, as read out to a screen reader.
juce::StringArray menuItemTexts (juce::Component& menu)
{
    // Looks at direct children only. A child may have no accessibility handler, and separators or
    // headings have another role, so both checks are needed before the title is read.
    juce::StringArray texts;
    for (auto* item : menu.getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
            texts.add (handler->getTitle());
    return texts;
}

// Row 0: mono A, no input, with a1 [1, 2) (fades 0.3 s, +3 dB); row 1: stereo B on input
// "In 1" at -6 dB, pan 0.5, with c1 [1, 2) and c2 [2, 3) crossfaded over 0.2 s; row 2:
// instrument I with m1 at 2 beats for 2 beats; row 3: external E on an unavailable output.
// A marker "Refrain" at 5 s. Headers rows start at y 34, 146, 258 and 370.
class ArrangementGestures : public ArrangementFixture
{
protected:
    void SetUp() override
    {
        auto a1 = audioClip ("a1", 1.0, 1.0);
        // The fade handles lie 0.3 s, or 27 px, inside the clip's ends at 286 and 376, that is at
        // x 313 and 349. Tests use these points directly.
        a1.fadeInSeconds = a1.fadeOutSeconds = 0.3;
        a1.gainDb = 3.0;
        model.tracks.push_back (audioTrack ("A", 1, { a1 }));
        // c2 starts 1 s into its source and c1 has 9 s left after its end, so both have hidden
        // material for a crossfade around 2 s.
        auto b = audioTrack ("B", 2, { audioClip ("c1", 1.0, 1.0, 0.0, 10.0), audioClip ("c2", 2.0, 1.0, 1.0, 10.0) });
        b.inputName = "In 1";
        b.volumeDb = -6.0;
        b.pan = 0.5;
        // Centred on the junction at x 376, 0.2 s reaches 9 px to each side, which puts the handle
        // at x 385.
        b.crossfades.push_back ({ "c1", "c2", 0.2 });
        // This copies b, so its mix settings and crossfade must be filled in before.
        model.tracks.push_back (b);
        model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 2.0, 2.0) }));
        auto e = instrumentTrack ("E", {}, "external");
        e.midiOutputName = "Synth externe";
        e.midiChannel = 3;
        e.midiInputName = "Clavier";
        model.instrumentTracks.push_back (e);
        model.markers.push_back ({ "mk", "Refrain", 5.0 });
        // The view must exist before the lines below, and a second makeView would discard what
        // they set.
        makeView (1000, 600);
        // Keeps clicks in the rows from moving the playhead, so that no onSeek mixes with the
        // calls under test.
        view->seekOnTrackClick = false;
        // The order of ids is audio tracks first, then instrument tracks, as in the rows. Setting
        // the selection this way is not reported through the hooks.
        view->setSelectedTracks ({ "A", "B", "I", "E" }, "A");
        // Only "In 1" counts as missing, which makes track B the one with an unavailable input.
        // Track A has no input name and is shown as unassigned instead.
        view->isAudioInputAvailable = [] (const pedagogical::AudioTrack& t) { return t.inputName != "In 1"; };
    }

    // The hook calls of a gesture without the selection reports that every header press makes.
    Calls gestureCalls() const
    {
        Calls result;
        // rfind with position 0 tests whether the text starts with the word. It drops only
        // onTracksSelected; the singular onTrackSelected would stay in the result.
        for (const auto& c : calls)
            if (c.rfind ("onTracksSelected", 0) != 0)
                result.push_back (c);
        return result;
    }

    // A point given by its x in the view and its distance below the row's top. Headers do not move
    // with time scrolling, so x needs no conversion, unlike in at().
    juce::Point<float> header (int x, int row, int dy) const { return { (float) x, (float) (view->rowTop (row) + dy) }; }
};

TEST_F (ArrangementGestures, HeaderControls)
{
    struct Case
    {
        const char* name;
        juce::Point<float> where;
        int modifiers;
        bool doubleClick;
        Calls expected;
    };
    // The points fall into bands below the row's top: name and menu at 20, buttons at 46, level at
    // 69, pan at 91 and the external track's output box at 80. Mix calls carry the full state, so
    // a solo or a reset must repeat the other values, such as B's -6 dB and 0.5. A reset that
    // would change nothing, like the neutral level, must not even open a gesture, or an empty undo
    // step would follow.
    const Case cases[] = {
        { "mute", header (10, 0, 46), 0, false, { "onGestureStart", "onAudioTrackMixChanged A 0 0 M-" } },
        { "solo keeps level and pan", header (40, 1, 46), 0, false, { "onGestureStart", "onAudioTrackMixChanged B -6 0.5 -S" } },
        { "mute of an instrument", header (10, 2, 46), 0, false, { "onGestureStart", "onInstrumentTrackMixChanged I 0 0 M-" } },
        { "mute of an external instrument", header (10, 3, 46), 0, false, { "onGestureStart", "onInstrumentTrackMixChanged E 0 0 M-" } },
        { "record arm", header (70, 0, 46), 0, false, { "onRecordArmChanged A on" } },
        { "input monitoring", header (100, 2, 46), 0, false, { "onInputMonitoringChanged I on" } },
        { "instrument chooser", header (130, 2, 46), 0, false, { "onChooseInstrument I" } },
        { "its last 17 px open the instrument", header (175, 2, 46), 0, false, { "onOpenInstrument I" } },
        { "MIDI output box", header (50, 3, 80), 0, false, { "onEditMidiOutput E" } },
        { "menu button", header (175, 0, 20), 0, false, { "onTrackMenu A" } },
        { "right press anywhere on a header", header (60, 1, 20), right, false, { "onTrackMenu B" } },
        { "Ctrl on a control only selects", header (40, 1, 46), ctrl, false, {} },
        { "double-click on M toggles once", header (10, 0, 46), 0, true, { "onGestureStart", "onAudioTrackMixChanged A 0 0 M-" } },
        { "double-click on R arms once", header (70, 0, 46), 0, true, { "onRecordArmChanged A on" } },
        { "double-click on the level resets it", header (50, 1, 69), 0, true, { "onGestureStart", "onAudioTrackMixChanged B 0 0.5 --" } },
        { "double-click on the pan centres it", header (50, 1, 91), 0, true, { "onGestureStart", "onAudioTrackMixChanged B -6 0 --" } },
        { "double-click on a neutral level", header (50, 0, 69), 0, true, {} },
        { "double-click on the name renames", header (60, 0, 20), 0, true, { "onRenameTrack A" } },
    };

    for (const auto& c : cases)
    {
        // Rows are toggled again and again from the same state, because the recording hooks do not
        // write mute, solo or arm back into the model.
        calls.clear();
        MouseGesture mouse (*view, juce::ModifierKeys (c.modifiers));
        if (c.doubleClick)
            mouse.doubleClick (c.where);
        else
            mouse.click (c.where);
        EXPECT_EQ (gestureCalls(), c.expected) << c.name;
    }

    // The Ctrl-click added nothing but selection: B was selected and is now deselected.
    view->setSelectedTracks ({ "A" }, "A");
    calls.clear();
    MouseGesture (*view, juce::ModifierKeys (ctrl)).click (header (40, 1, 46));
    EXPECT_EQ (calls, Calls { "onTracksSelected [A,B] B" });
}

TEST_F (ArrangementGestures, LevelAndPanDrags)
{
    struct Case
    {
        const char* name;
        int row, dy, dx, modifiers;
        Calls expected;
    };
    // A drag arrives as four equal moves, hence four mix calls after one onGestureStart. Level
    // changes by 0.25 dB per pixel: 40 px come as 10 px steps of 2.5 dB. At -400 px the steps ask
    // for -25, -50, -75 and -100 dB, and the last two are held at -60. Pan moves 0.01 per pixel,
    // and a fifth of that with Shift. A drag that stays inside the detent around 0 dB or the
    // centre reports nothing at all.
    const Case cases[] = {
        { "level: 40 px raise 10 dB", 0, 69, 40, 0,
          { "onGestureStart", "onAudioTrackMixChanged A 2.5 0 --", "onAudioTrackMixChanged A 5 0 --",
            "onAudioTrackMixChanged A 7.5 0 --", "onAudioTrackMixChanged A 10 0 --" } },
        { "level with Shift stays in the 0 dB detent", 0, 69, 4, shift, {} },
        { "level never below -60 dB", 0, 69, -400, 0,
          { "onGestureStart", "onAudioTrackMixChanged A -25 0 --", "onAudioTrackMixChanged A -50 0 --",
            "onAudioTrackMixChanged A -60 0 --", "onAudioTrackMixChanged A -60 0 --" } },
        { "level from -6 dB keeps the pan", 1, 69, 4, 0,
          { "onGestureStart", "onAudioTrackMixChanged B -5.75 0.5 --", "onAudioTrackMixChanged B -5.5 0.5 --",
            "onAudioTrackMixChanged B -5.25 0.5 --", "onAudioTrackMixChanged B -5 0.5 --" } },
        { "pan: 50 px move it by 0.5", 0, 91, 50, 0,
          { "onGestureStart", "onAudioTrackMixChanged A 0 0.125 --", "onAudioTrackMixChanged A 0 0.25 --",
            "onAudioTrackMixChanged A 0 0.375 --", "onAudioTrackMixChanged A 0 0.5 --" } },
        { "pan with Shift: 50 px move it by 0.1", 0, 91, 50, shift,
          { "onGestureStart", "onAudioTrackMixChanged A 0 0.025 --", "onAudioTrackMixChanged A 0 0.05 --",
            "onAudioTrackMixChanged A 0 0.075 --", "onAudioTrackMixChanged A 0 0.1 --" } },
        { "pan inside the centre detent", 0, 91, 1, 0, {} },
        { "instrument level", 2, 69, 8, 0,
          { "onGestureStart", "onInstrumentTrackMixChanged I 0.5 0 --", "onInstrumentTrackMixChanged I 1 0 --",
            "onInstrumentTrackMixChanged I 1.5 0 --", "onInstrumentTrackMixChanged I 2 0 --" } },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        // x 50 lies on both sliders. The value moves by the distance dragged and does not jump to
        // the pressed position, so the starting x does not matter to the expected numbers.
        const auto from = header (50, c.row, c.dy);
        MouseGesture (*view, juce::ModifierKeys (c.modifiers)).dragFromTo (from, from + juce::Point<float> ((float) c.dx, 0.0f));
        EXPECT_EQ (gestureCalls(), c.expected) << c.name;
    }
}

TEST_F (ArrangementGestures, RulerAndMarkers)
{
    MouseGesture mouse (*view);
    calls.clear();
    // The marker lies at x 196 + 5 * 90 = 646; 650 is 4 px further right, on its flag.
    mouse.click ({ 650.0f, 15.0f }); // the flag of the marker at 5 s
    MouseGesture (*view, juce::ModifierKeys (right)).click ({ 650.0f, 15.0f });
    // Without a menu hook, a right press on the flag falls back to placing the playhead, which
    // gives the second onSeek 5.
    view->onMarkerMenu = nullptr;
    MouseGesture (*view, juce::ModifierKeys (right)).click ({ 650.0f, 15.0f });
    EXPECT_EQ (calls, (Calls { "onSeek 5", "onMarkerMenu mk", "onSeek 5" }));
    EXPECT_EQ (view->dragMode, ArrangementView::DragMode::none); // markers are not dragged

    calls.clear();
    // Both presses seek, but no marker is added on top of an existing one.
    mouse.doubleClick ({ 650.0f, 15.0f });
    EXPECT_EQ (calls, (Calls { "onSeek 5", "onSeek 5" }));

    calls.clear();
    // x 394 is 2.2 s, which snaps to 2 on the half-second beat grid. Both presses seek before the
    // double-click adds the marker.
    mouse.doubleClick ({ 394.0f, 15.0f });
    EXPECT_EQ (calls, (Calls { "onSeek 2", "onSeek 2", "onAddMarker 2" }));
    // Alt switches snapping off, so the marker goes to the raw 2.2 s. Only the last call is
    // compared because the list was not cleared.
    MouseGesture (*view, juce::ModifierKeys (alt)).doubleClick ({ 394.0f, 15.0f });
    EXPECT_EQ (calls.back(), "onAddMarker 2.2");
}

TEST_F (ArrangementGestures, DoubleClicksInTheTimeline)
{
    struct Case
    {
        const char* name;
        juce::Point<float> where;
        Calls expected;
    };

    // The fade handles and the gain line tested below belong to a1, so it is selected before the
    // first case and again after each one.
    view->selectClip ("a1");
    // The points follow from the project: m1 covers x 286 to 376 in row 2, so 331 is its middle,
    // and 288 is close enough to its start to count as the trim edge. In the empty part, x 493 is
    // 3.3 s or 6.6 beats, which snaps to beat 7. A fade reset keeps the other fade, so 0.3 stays
    // in the call.
    const Case cases[] = {
        { "crossfade handle: 0.5 s nominal", { 385.0f, 202.0f }, { "onGestureStart", "onCrossfadeDurationPreview c1 c2 0.5" } },
        { "fade-in handle", { 313.0f, 50.0f }, { "onGestureStart", "onClipFadesPreview a1 0 0.3" } },
        { "fade-out handle", { 349.0f, 50.0f }, { "onGestureStart", "onClipFadesPreview a1 0.3 0" } },
        { "gain line back to 0 dB", { 331.0f, 73.0f }, { "onGestureStart", "onClipGainPreview a1 0" } },
        { "MIDI clip body opens the piano roll", { 331.0f, 314.0f }, { "onOpenMidiEditor m1" } },
        { "MIDI clip edge opens nothing", { 288.0f, 314.0f }, {} },
        { "empty instrument row creates a clip at the snapped beat", { 493.0f, 314.0f }, { "onCreateMidiClip I 7" } },
        { "empty audio row does nothing", { 600.0f, 90.0f }, {} },
        { "junction does nothing", { 376.0f, 240.0f }, {} },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        MouseGesture (*view).doubleClick (c.where);
        EXPECT_EQ (calls, c.expected) << c.name;
        // A double-click must not leave a drag armed, or the next mouse move would edit something.
        EXPECT_EQ (view->dragMode, ArrangementView::DragMode::none) << c.name;
        // A click can change the selection, so it is put back for the next case.
        view->selectClip ("a1");
    }

    // Already nominal, or limited by the clips' sources.
    model.tracks[1].crossfades[0].durationSeconds = 0.5;
    calls.clear();
    MouseGesture (*view).doubleClick ({ 398.0f, 202.0f });
    EXPECT_TRUE (calls.empty());
    // c2 now has only 0.15 s of source before its start. Half the crossfade lies there, so at most
    // 2 * 0.15 = 0.3 s is possible and the nominal 0.5 is cut to that.
    model.tracks[1].clips[1].sourceOffsetSeconds = 0.15;
    MouseGesture (*view).doubleClick ({ 398.0f, 202.0f });
    EXPECT_EQ (calls, (Calls { "onGestureStart", "onCrossfadeDurationPreview c1 c2 0.3" }));

    // Handles 10 px apart: exactly between them the fade-in is reset.
    model.tracks[0].clips[0].fadeInSeconds = model.tracks[0].clips[0].fadeOutSeconds = 0.45;
    calls.clear();
    MouseGesture (*view).doubleClick ({ 331.0f, 50.0f });
    EXPECT_EQ (calls, (Calls { "onGestureStart", "onClipFadesPreview a1 0 0.45" }));
}

// A right press on an empty instrument row offers a new MIDI clip at the pressed beat, snapped
// as a double-click would be; elsewhere the press opens no such menu.
TEST_F (ArrangementGestures, RightPressOnAnEmptyInstrumentRowOffersANewMidiClip)
{
    struct Case
    {
        const char* name;
        juce::Point<float> where;
        int modifiers;
        bool offered;
        bool chosen;
        Calls expected;
    };
    // Both instrument tracks offer the menu, the external one too. Beats are seconds times two at
    // 120 BPM: x 493 is 6.6 beats, snapped to 7, or kept at 6.6 with Alt, and 1 s in row 3 is beat
    // 2. Clips answer with their own menu hook instead, and an empty audio row with nothing.
    const Case cases[] = {
        { "instrument row: the snapped beat", { 493.0f, 314.0f }, right, true, true, { "onCreateMidiClip I 7" } },
        { "Alt keeps the pressed beat", at (3.3, 2), right | alt, true, true, { "onCreateMidiClip I 6.6" } },
        { "the external instrument's row", at (1.0, 3), right, true, true, { "onCreateMidiClip E 2" } },
        { "the menu dismissed creates nothing", { 493.0f, 314.0f }, right, true, false, {} },
        { "a MIDI clip opens its own menu", { 331.0f, 314.0f }, right, false, false, { "onMidiClipMenu m1" } },
        { "empty audio row", { 600.0f, 90.0f }, right, false, false, {} },
        { "an audio clip opens its own menu", { 331.0f, 110.0f }, right, false, false, { "onAudioClipMenu a1" } },
    };

    for (const auto& c : cases)
    {
        // Adds the case's name to the failures of all checks below, including the ASSERT.
        SCOPED_TRACE (c.name);
        calls.clear();
        MouseGesture (*view, juce::ModifierKeys (c.modifiers)).click (c.where);
        auto* menu = findOpenMenu(); // chosen at once: left open in the background it would close itself
        // An ASSERT, since the steps below depend on whether a menu is there; a mismatch ends the
        // whole test and skips the remaining cases.
        ASSERT_EQ (menu != nullptr, c.offered);
        if (menu != nullptr)
        {
            EXPECT_EQ (menuItemTexts (*menu), juce::StringArray (utf8 ("Créer un clip MIDI ici")));
            if (c.chosen)
                chooseMenuItem (*menu, 1);
            else
                menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            // The menu closes and hands over its result through the message loop, so the loop must
            // run briefly before the menu can be gone and the hook called.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
            EXPECT_EQ (findOpenMenu(), nullptr);
        }
        EXPECT_EQ (gestureCalls(), c.expected);
        EXPECT_EQ (view->dragMode, ArrangementView::DragMode::none);
    }
}

TEST_F (ArrangementGestures, WhileATakeRunsEditingIsLockedButMixControlsWork)
{
    // This is the state during recording. The view itself must refuse edits and report
    // onEditLocked, while selection, mute and levels remain usable.
    view->editingEnabled = false;
    view->setSelectedTracks ({ "B" }, "B");

    struct Case
    {
        const char* name;
        juce::Point<float> where;
        int modifiers;
        bool doubleClick;
        Calls expected;
    };
    // These lists are compared unfiltered, so they show that selection comes before the lock
    // report or the mix change. A double-click is handled three times, as two presses and the
    // double-click itself, which explains the three reports; the level is reset only by the last.
    const Case cases[] = {
        { "name: selects without a lock report", header (60, 0, 20), 0, false, { "onTracksSelected [A] A" } },
        { "menu button: selects and reports the lock", header (175, 1, 20), 0, false, { "onTracksSelected [B] B", "onEditLocked" } },
        { "mute still works", header (10, 0, 46), 0, false,
          { "onTracksSelected [A] A", "onGestureStart", "onAudioTrackMixChanged A 0 0 M-" } },
        { "MIDI output box", header (50, 3, 80), 0, false, { "onTracksSelected [E] E", "onEditLocked" } },
        { "timeline", { 600.0f, 90.0f }, 0, false, { "onEditLocked" } },
        { "ruler", { 600.0f, 10.0f }, 0, false, { "onEditLocked" } },
        { "right press on a header", header (60, 0, 20), right, false, { "onEditLocked" } },
        { "double-click in the timeline", { 600.0f, 90.0f }, 0, true, { "onEditLocked", "onEditLocked", "onEditLocked" } },
        { "double-click on a level still resets it", header (50, 1, 69), 0, true,
          { "onTracksSelected [B] B", "onTracksSelected [B] B", "onTracksSelected [B] B", "onGestureStart",
            "onAudioTrackMixChanged B 0 0.5 --" } },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        // Cases change the selection, so each starts from B alone. This call adds nothing to the
        // list just cleared, as the timeline cases with a lone onEditLocked show.
        view->setSelectedTracks ({ "B" }, "B");
        MouseGesture mouse (*view, juce::ModifierKeys (c.modifiers));
        if (c.doubleClick)
            mouse.doubleClick (c.where);
        else
            mouse.click (c.where);
        EXPECT_EQ (calls, c.expected) << c.name;
    }
}

TEST_F (ArrangementGestures, Keys)
{
    struct Case
    {
        int keyCode, modifiers;
        juce::juce_wchar character;
        bool consumed;
        const char* call;
    };
    // Letters work in both cases, since Shift changes the character. S, R and 0 act without Ctrl,
    // whereas Z and D need it. Ctrl+S and Ctrl+0 must come back as not consumed so that the key
    // can travel on to the parent component.
    const Case cases[] = {
        { 'z', ctrl, 'z', true, "onUndoRedo undo" },
        { 'Z', ctrl | shift, 'Z', true, "onUndoRedo redo" },
        { 'z', 0, 'z', false, nullptr },
        { 's', 0, 's', true, "onSplit" },
        { 'S', shift, 'S', true, "onSplit" },
        { 's', ctrl, 0, false, nullptr }, // left to the main window's save
        { 'd', ctrl, 0, true, "onDuplicate copy" },
        { 'd', 0, 'd', false, nullptr },
        { 'r', 0, 'r', true, "onDuplicate repeat" },
        { 'r', ctrl | shift, 0, true, "onDuplicate repeat" },
        { '0', 0, '0', true, "onToggleClipsEnabled" },
        { '0', shift, '0', true, "onToggleClipsEnabled" },
        { juce::KeyPress::numberPad0, 0, '0', true, "onToggleClipsEnabled" },
        { '0', ctrl, 0, false, nullptr },
        { '0', alt, '0', false, nullptr },
        { juce::KeyPress::deleteKey, 0, 0, true, "onDeleteClips" },
        { juce::KeyPress::backspaceKey, shift, 0, true, "onDeleteClips" },
        { 'x', 0, 'x', false, nullptr },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        // The return value matters as much as the call: JUCE offers an unconsumed key to the next
        // component, and a consumed one stops here.
        EXPECT_EQ (pressKey (*view, c.keyCode, juce::ModifierKeys (c.modifiers), c.character), c.consumed) << c.keyCode;
        EXPECT_EQ (calls, c.call == nullptr ? Calls {} : Calls { c.call }) << c.keyCode;
    }

    view->onSplit = nullptr; // a matched key is consumed even without its hook
    EXPECT_TRUE (pressCharacter (*view, 's'));
}

TEST_F (ArrangementGestures, TooltipsInBothLanguages)
{
    // Moves the fade-in handle from x 313 to the clip's start.
    model.tracks[0].clips[0].fadeInSeconds = 0.0;
    view->selectClip ("a1");
    // c1 is disabled so that one case can show the INACTIF ending; the tooltips on a1 and m1 still
    // say ACTIF.
    model.tracks[1].clips[0].enabled = false;

    struct Case
    {
        juce::Point<float> where;
        const char* french;
        const char* english;
    };
    // Each point gets the text of what lies under it, and a more specific target wins over the
    // clip or header around it. Clip texts also carry the enabled state, and routing texts the
    // name and availability. Header x 193 lies beyond the controls, so it gets the general track
    // text. Where the expected text is empty, the view must show no tooltip at all.
    const Case cases[] = {
        { { 500.0f, 590.0f }, "Navigation temporelle · glissez la barre ou utilisez les flèches",
          "Time navigation · drag the bar or use the arrows" },
        { header (175, 0, 20), "Options de la piste", "Track options" },
        { header (60, 0, 20), "Clic : sélectionner · Double-clic : renommer · Clic droit : options",
          "Click: select · Double-click: rename · Right-click: options" },
        { header (10, 0, 46), "Muet — coupe cette piste", "Mute — silences this track" },
        { header (70, 0, 46), "Armer l’enregistrement · Entrée non assignée", "Arm recording · Input unassigned" },
        { header (70, 1, 46), "Armer l’enregistrement · Entrée : In 1 · INDISPONIBLE", "Arm recording · Input: In 1 · UNAVAILABLE" },
        { header (100, 2, 46), "Écouter l’entrée de cette piste · Entrée MIDI : Toutes les entrées",
          "Monitor this track’s input · MIDI input: All inputs" },
        { header (130, 2, 46), "Choisir l’instrument interne : synthétiseur, sampler ou groovebox",
          "Choose the built-in instrument: synthesizer, sampler or groovebox" },
        { header (175, 2, 46), "Ouvrir l’instrument", "Open instrument" },
        { header (50, 0, 69), "Glisser horizontalement : niveau · Double-clic : 0 dB · Maj : précision",
          "Drag horizontally: level · Double-click: 0 dB · Shift: precision" },
        { header (50, 3, 80), "Sortie MIDI : Synth externe · canal 3 · INDISPONIBLE · Clic : choisir…",
          "MIDI output: Synth externe · channel 3 · UNAVAILABLE · Click: choose…" },
        { header (193, 0, 60), "Clic : sélectionner la piste · Clic droit : options", "Click: select the track · Right-click: options" },
        { { 650.0f, 15.0f }, "Repère « Refrain » · Clic : placer la tête · Clic droit : supprimer",
          "Marker “Refrain” · Click: move the playhead · Right-click: delete" },
        { { 400.0f, 15.0f }, "Clic : placer · Glisser : sélectionner · Double-clic : ajouter un repère",
          "Click: place · Drag: select · Double-click: add a marker" },
        { { 288.0f, 314.0f }, "Glisser : trim MIDI non destructif · Alt : sans magnétisme", "Drag: non-destructive MIDI trim · Alt: no snap" },
        { { 331.0f, 314.0f },
          "Clip MIDI « midi m1 » · ACTIF · Glisser : déplacer · Alt : sans magnétisme · Double-clic : piano roll · Clic droit : options",
          "MIDI clip “midi m1” · ACTIVE · Drag: move · Alt: no snap · Double-click: piano roll · Right-click: options" },
        { { 331.0f, 73.0f }, "Glisser verticalement : gain du clip · Double-clic : 0 dB · ACTIF",
          "Drag vertically: clip gain · Double-click: 0 dB · ACTIVE" },
        { { 385.0f, 202.0f }, "Glisser : durée du crossfade · Double-clic : 0,5 s nominal", "Drag: crossfade duration · Double-click: 0.5 s nominal" },
        { { 290.0f, 162.0f }, "Glisser : durée du fondu · Double-clic : aucun fondu · INACTIF — silencieux",
          "Drag: fade duration · Double-click: no fade · INACTIVE — silent" },
        { { 331.0f, 110.0f },
          "Clip audio « clip a1 » · ACTIF · Glisser : déplacer · Alt : sans magnétisme · Clic droit : options",
          "Audio clip “clip a1” · ACTIVE · Drag: move · Alt: no snap · Right-click: options" },
        { { 290.0f, 110.0f }, "", "" },  // within 8 px of the clip's start
        { { 376.0f, 240.0f }, "", "" },  // a junction
        { { 700.0f, 110.0f }, "", "" },  // the empty timeline
    };

    MouseGesture mouse (*view);
    // French has to come first: it is what the view shows before any translation is installed, and
    // useEnglish stays in force afterwards.
    for (const auto* language : { "fr", "en" })
    {
        const bool english = juce::String (language) == "en";
        if (english)
            useEnglish();

        for (const auto& c : cases)
        {
            mouse.move (c.where);
            // The tooltip depends on the last pointer position, so it is read after each move. It
            // is built for the current language at that time, without creating the view again.
            EXPECT_EQ (view->getTooltip(), utf8 (english ? c.english : c.french)) << c.where.x << "," << c.where.y;
        }
    }

    // Removes the English translations, because the texts expected below are French.
    closeInterfaceSettings();
    view->editingEnabled = false;
    // The table reuses the same struct but leaves the English text null; the loop below reads only
    // the French one. The mute text is the same as before, as mute is not locked during a take.
    const Case locked[] = {
        { header (60, 0, 20), "Clic : sélectionner · Renommage indisponible pendant la prise", nullptr },
        { header (70, 1, 46), "Armement verrouillé pendant la prise · Entrée : In 1 · INDISPONIBLE", nullptr },
        { header (100, 0, 46), "Monitoring verrouillé pendant la prise · Entrée non assignée", nullptr },
        { header (175, 0, 20), "Routage et options indisponibles pendant la prise", nullptr },
        { header (50, 3, 80), "Sortie MIDI : Synth externe · canal 3 · INDISPONIBLE · Routage et options indisponibles pendant la prise", nullptr },
        { header (10, 0, 46), "Muet — coupe cette piste", nullptr },
    };
    for (const auto& c : locked)
    {
        mouse.move (c.where);
        EXPECT_EQ (view->getTooltip(), utf8 (c.french)) << c.where.x << "," << c.where.y;
    }
}

TEST_F (ArrangementGestures, HoverRepaintsFollowThePointerOnlyWhereItShows)
{
    // One gesture object is used throughout, so each move starts from the hover state left by the
    // one before. That is how the checks see the old target being cleared.
    MouseGesture mouse (*view);
    mouse.move (header (60, 0, 20));
    EXPECT_EQ (view->hoverRow, 0);
    mouse.move ({ 400.0f, 15.0f });
    EXPECT_TRUE (view->hoverRuler);
    // Leaving the headers for the ruler must reset the row to -1, or the old row would stay
    // highlighted.
    EXPECT_EQ (view->hoverRow, -1);
    mouse.move ({ 650.0f, 15.0f });
    EXPECT_EQ (view->hoverMarkerId, "mk");
    // Over a flag the marker alone is hovered, and the plain ruler state goes off.
    EXPECT_FALSE (view->hoverRuler);
    mouse.move ({ 331.0f, 314.0f });
    EXPECT_EQ (view->hoverMidiClipId, "m1");
    EXPECT_EQ (view->lastMousePosition, juce::Point<int> (331, 314));

    // The exit point lies outside the 1000 px view. The position returns to (-1, -1), which hits
    // no target, so the tooltip is empty again.
    mouse.exit ({ 1200.0f, 314.0f });
    EXPECT_EQ (view->hoverMidiClipId, "");
    EXPECT_EQ (view->lastMousePosition, juce::Point<int> (-1, -1));
    EXPECT_EQ (view->getTooltip(), "");
}

} // namespace
} // namespace zendrel::test
