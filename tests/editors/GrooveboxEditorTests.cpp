// The groovebox editor: its arithmetic, every gesture with the callbacks and states it sends,
// what it takes from the host's getters, and controller input with MIDI learn.

#include "GrooveboxEditorTestHost.h"

namespace zendrel::test
{
namespace
{
using State = pedagogical::GrooveboxState;

// Gives the point in the component's own coordinates, which is what MouseGesture takes. Integer
// halving rounds down, so a step of 73 by 34 is clicked at (36, 17).
juce::Point<float> centreOf (juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}

// The middle of a volume knob's dial (its text box takes the bottom 17 pixels).
juce::Point<float> dialOf (juce::Slider& knob)
{
    // For a knob of 76 by 48 this gives (38, 15.5), the centre of the 31 pixels left above the
    // text box. The plain centre of the component would sit lower, nearer the box.
    return { knob.getWidth() * 0.5f, (knob.getHeight() - 17) * 0.5f };
}

//==============================================================================
TEST (GrooveboxEditorModel, SanitisingHoldsEveryFieldToItsRange)
{
    // Each bad value goes in a different voice or field, so one call covers them all and a failure
    // points at one rule.
    State s;
    s.standaloneTempo = std::numeric_limits<double>::quiet_NaN();
    // Holds values on both sides of the range 0 to 3: -1 rises to 0, 4 and 9 drop to 3, and the
    // valid ones must come through in their places.
    s.voices[0].steps = { -1, 4, 2, 3, 0, 9, 1, 0 };
    // Infinity is not treated as a very loud volume: the result is 0 dB and not the 6 dB that a
    // finite 9.0 is held to.
    s.voices[1].volumeDb = std::numeric_limits<double>::infinity();
    s.voices[2].volumeDb = -80.0;
    s.voices[3].volumeDb = 9.0;
    // Variants count from 0, so two sounds allow 0 and 1, and 2 is one past the end.
    s.voices[4].variant = 2;   // the clap has two sounds
    s.voices[5].variant = -3;
    s.syncMode = 7;

    const auto clean = sanitiseGrooveboxState (s);
    // NaN has no nearest end of the range, so the tempo falls back to 120 and is not clamped to 40
    // or 240.
    EXPECT_EQ (clean.standaloneTempo, 120.0);
    EXPECT_EQ (clean.voices[0].steps, (std::array<int, 8> { 0, 3, 2, 3, 0, 3, 1, 0 }));
    EXPECT_EQ (clean.voices[1].volumeDb, 0.0);
    EXPECT_EQ (clean.voices[2].volumeDb, -60.0);
    EXPECT_EQ (clean.voices[3].volumeDb, 6.0);
    EXPECT_EQ (clean.voices[4].variant, 1);
    EXPECT_EQ (clean.voices[5].variant, 0);
    EXPECT_EQ (clean.syncMode, 7);   // left as it is

    // Starts again from the defaults so that only the tempo is out of range. Finite tempos go to
    // the nearer end: 300 to 240 and 12 to 40.
    s = {};
    s.standaloneTempo = 300.0;
    EXPECT_EQ (sanitiseGrooveboxState (s).standaloneTempo, 240.0);
    s.standaloneTempo = 12.0;
    EXPECT_EQ (sanitiseGrooveboxState (s).standaloneTempo, 40.0);
}

// The tolerance must lie between the two sizes tried here: a difference of 1e-10 counts as equal
// and one of 1e-6 does not.
TEST (GrooveboxEditorModel, EqualityToleratesOnlyRounding)
{
    State a, b;
    b.voices[3].volumeDb = 1.0e-10;
    b.standaloneTempo = 120.0 + 1.0e-10;
    EXPECT_TRUE (grooveboxStatesEqual (a, b));

    // Every entry changes a single field, so a comparison that forgot that field fails on its own
    // entry. The integer fields are moved by one, the smallest change they can have.
    const std::function<void (State&)> differences[] {
        [] (State& s) { s.voices[5].volumeDb = 1.0e-6; },
        [] (State& s) { s.voices[2].steps[7] = 1; },
        [] (State& s) { s.voices[0].variant = 1; },
        [] (State& s) { s.syncMode = 1; },
        [] (State& s) { s.standaloneTempo = 121.0; },
    };
    for (const auto& change : differences)
    {
        // A fresh default state for each entry keeps the changes from adding up, which would let
        // one detected field hide another that is ignored.
        State c;
        change (c);
        EXPECT_FALSE (grooveboxStatesEqual (a, c));
    }
}

TEST (GrooveboxEditorModel, VoicesAndTheirSounds)
{
    EXPECT_EQ (getGrooveboxVoiceLabel (0), "KICK");
    EXPECT_EQ (getGrooveboxVoiceLabel (2), juce::String::fromUTF8 ("HH FERMÉ"));
    EXPECT_EQ (getGrooveboxVoiceLabel (5), "PERC");
    // An index outside the six voices is answered as the last voice instead of reading past a
    // table. The variant names below follow the same rule for -1.
    EXPECT_EQ (getGrooveboxVoiceLabel (42), "PERC");
    EXPECT_EQ (getGrooveboxVariantNames (4).size(), 2);
    EXPECT_EQ (getGrooveboxVariantNames (-1), getGrooveboxVariantNames (5));
    // Ties the names offered by the editor to the count held by the model. If a sound is added to
    // one and not the other, a menu would offer a sound that does not exist or hide one that does.
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (getGrooveboxVariantNames (v).size(), pedagogical::grooveboxVariantCount (v)) << v;
}

TEST (GrooveboxEditorModel, VolumeAndTempoTexts)
{
    // One value with its text in both languages, so the two loops below share the same numbers and
    // differ only in the expected column.
    struct Case
    {
        double value;
        const char* french;
        const char* english;
    };
    // Covers the sign and the bottom of the scale. A plus appears above zero but not at zero. The
    // infinity text already starts at -59.99, while -59.98 is still written as a number and rounds
    // to -60,0.
    const Case volumes[] {
        { 0.0, "0,0 dB", "0.0 dB" },     { 0.1, "+0,1 dB", "+0.1 dB" },  { 3.5, "+3,5 dB", "+3.5 dB" },
        { -12.0, "-12,0 dB", "-12.0 dB" }, { -59.99, "−∞ dB", "−∞ dB" }, { -59.98, "-60,0 dB", "-60.0 dB" },
    };
    // Runs before any language is set here, so it relies on French being the current language when
    // the test starts.
    for (const auto& c : volumes)
        EXPECT_EQ (formatGrooveVolume (c.value), juce::String::fromUTF8 (c.french)) << c.value;
    {
        // Lives to the end of this block only, so the parsing checks after it run in French again.
        const ScopedEnglish english;
        for (const auto& c : volumes)
            EXPECT_EQ (formatGrooveVolume (c.value), juce::String::fromUTF8 (c.english)) << c.value;
    }

    // Capitals are accepted, and minus infinity becomes -60, the lowest volume the state can hold,
    // so no infinite value reaches it.
    EXPECT_EQ (parseGrooveVolume ("-INF"), -60.0);
    EXPECT_EQ (parseGrooveVolume (juce::String::fromUTF8 ("−∞ dB")), -60.0);   // the text it shows reads back
    // A unit with no digits reads as 0 dB.
    EXPECT_EQ (parseGrooveVolume ("dB"), 0.0);
    // The decimal comma and the decimal point on the next line are both read, whatever the
    // interface language, and the unit may be left out.
    EXPECT_EQ (parseGrooveVolume ("+3,5 dB"), 3.5);
    EXPECT_EQ (parseGrooveVolume ("-12.5"), -12.5);
    // Parsing keeps the half beat. Rounding to whole BPM happens elsewhere, as when 95.6 is
    // written as 96 below.
    EXPECT_EQ (parseGrooveTempo ("95,5 BPM"), 95.5);
    // The minus sign is dropped, so the text gives 100 and not a negative tempo that would be
    // clamped to 40.
    EXPECT_EQ (parseGrooveTempo ("-100"), 100.0);
    EXPECT_EQ (formatGrooveTempo (95.6), "96 BPM");
}

TEST (GrooveboxEditorModel, PadVelocityLevels)
{
    // Pairs sit on both sides of each boundary: 43 and 44 split levels 1 and 2, 85 and 86 split
    // levels 2 and 3. 1 and 127 are the ends for a sounding note.
    const std::pair<int, int> cases[] { { 1, 1 }, { 43, 1 }, { 44, 2 }, { 85, 2 }, { 86, 3 }, { 127, 3 } };
    for (const auto& [velocity, level] : cases)
        EXPECT_EQ (grooveboxLevelFromVelocity (velocity), level) << velocity;
}

TEST (GrooveboxEditorModel, KnobPickupCatchesTheVolumeBeforeMovingIt)
{
    // The 66 dB from -60 to 6 are spread over 0 to 127, so 0 dB falls at 60 / 66 * 127 = 115.45,
    // which rounds to 115.
    EXPECT_EQ (grooveboxControllerValueForVolume (0.0), 115);
    EXPECT_EQ (grooveboxControllerValueForVolume (-60.0), 0);
    EXPECT_EQ (grooveboxControllerValueForVolume (6.0), 127);

    // One controller value and whether it should produce a new volume; false means the knob has
    // not caught the volume yet.
    struct Move
    {
        int value;
        bool moves;
    };
    {
        SCOPED_TRACE ("approached from below");
        // The pickup object carries the knob's history from call to call, so each scenario makes
        // its own and starts uncaught.
        GrooveboxKnobPickup pickup;
        double volume = 0.0;
        // 0 dB sits at 115. The knob is ignored at 0, 50 and 100, and catches at 114, one step
        // short. Once caught, it may jump far: 60 moves the volume at once.
        for (const auto& m : { Move { 0, false }, Move { 50, false }, Move { 100, false }, Move { 114, true }, Move { 60, true } })
        {
            const auto result = applyGrooveboxKnobPickup (pickup, volume, m.value);
            ASSERT_EQ (result.has_value(), m.moves) << m.value;
            if (result)
            {
                // The volume follows the knob exactly after the catch, with no offset kept: 114
                // gives 114 / 127 * 66 - 60, about -0.76 dB.
                EXPECT_NEAR (*result, m.value / 127.0 * 66.0 - 60.0, 1.0e-12);
                // The caller must store the result and pass it back. If 0.0 were passed again, the
                // volume would look moved elsewhere by 0.76 dB and the knob would have to catch it
                // anew, so the move to 60 would fail.
                volume = *result;
            }
        }
        EXPECT_NEAR (volume, 60.0 / 127.0 * 66.0 - 60.0, 1.0e-12);
    }
    {
        SCOPED_TRACE ("a jump across the volume catches it");
        GrooveboxKnobPickup pickup;
        // 100 and 120 lie on either side of 115 and neither is next to it, so it is the crossing
        // between two messages that catches the volume. A fast turn would otherwise skip past it.
        EXPECT_FALSE (applyGrooveboxKnobPickup (pickup, 0.0, 100).has_value());
        EXPECT_TRUE (applyGrooveboxKnobPickup (pickup, 0.0, 120).has_value());
    }
    {
        SCOPED_TRACE ("the volume moved elsewhere: caught again before moving");
        GrooveboxKnobPickup pickup;
        // The very first message can catch when it already stands at the volume's own position; no
        // earlier value is needed.
        const auto caught = applyGrooveboxKnobPickup (pickup, 0.0, 115);
        ASSERT_TRUE (caught.has_value());
        // 115 gave about -0.24 dB. A volume 0.1 dB away from that still counts as the knob's own,
        // so 116 moves it.
        EXPECT_TRUE (applyGrooveboxKnobPickup (pickup, *caught + 0.1, 116).has_value());   // within 0.11 dB
        // -30 dB sits at 58 on the controller, far from 116, so the earlier catch no longer holds
        // and the message gives nothing.
        EXPECT_FALSE (applyGrooveboxKnobPickup (pickup, -30.0, 116).has_value());
        // Sends 59, one step above the position of -30 dB. The path from 116 to 59 does not cross
        // 57.7, so nearness alone catches it.
        EXPECT_TRUE (applyGrooveboxKnobPickup (pickup, -30.0, grooveboxControllerValueForVolume (-30.0) + 1).has_value());
    }
}

TEST (GrooveboxEditorModel, LayoutAtTheWindowSizeAndNarrower)
{
    // The margin is 18 on each side, which leaves 1020 - 36 = 984 for the rows, the header and the
    // legend.
    const auto layout = computeGrooveboxLayout ({ 0, 0, 1020, 548 });
    // Rows are 52 high with a gap of 4, so each top is 56 below the previous one. The last row
    // ends at 491 and the legend starts 8 below it.
    const int rowTops[] { 159, 215, 271, 327, 383, 439 };
    for (size_t v = 0; v < 6; ++v)
    {
        EXPECT_EQ (layout.rows[v].row, juce::Rectangle<int> (18, rowTops[v], 984, 52)) << v;
        EXPECT_EQ (layout.rows[v].label, juce::Rectangle<int> (26, rowTops[v], 104, 52));
        EXPECT_EQ (layout.rows[v].variant, juce::Rectangle<int> (138, rowTops[v] + 4, 132, 44));
        // A cell is 632 / 8 = 79 wide and the step keeps 3 pixels free on each side: it starts at
        // 278 + 3 and is 73 wide.
        EXPECT_EQ (layout.rows[v].steps[0], juce::Rectangle<int> (281, rowTops[v] + 9, 73, 34));
        EXPECT_EQ (layout.rows[v].steps[7], juce::Rectangle<int> (281 + 7 * 79, rowTops[v] + 9, 73, 34));
        EXPECT_EQ (layout.rows[v].volume, juce::Rectangle<int> (918, rowTops[v] + 2, 76, 48));
    }
    EXPECT_EQ (layout.legend, juce::Rectangle<int> (18, 499, 984, 31));
    EXPECT_EQ (layout.header, juce::Rectangle<int> (18, 18, 984, 40));
    EXPECT_EQ (layout.transportPanel, juce::Rectangle<int> (18, 62, 984, 62));
    EXPECT_EQ (layout.syncCombo, juce::Rectangle<int> (30, 72, 180, 42));
    EXPECT_EQ (layout.tempoSlider, juce::Rectangle<int> (228, 72, 310, 42));
    EXPECT_EQ (layout.transportButton, juce::Rectangle<int> (556, 72, 132, 42));
    // One area spans the steps of all six rows, from 4 pixels inside the top of the first row to 4
    // pixels inside the bottom of the last, 324 in all.
    EXPECT_EQ (layout.stepCells, juce::Rectangle<int> (278, 163, 632, 439 + 48 - 163));

    // At 700 wide the lost space comes from the steps and the volume knobs: cells shrink from 79
    // to 40 and knobs from 76 to 68, while the steps still start from 278.
    const auto narrow = computeGrooveboxLayout ({ 0, 0, 700, 548 });
    EXPECT_EQ (narrow.rows[0].steps[0].getWidth(), 34);   // cells of 40
    EXPECT_EQ (narrow.rows[0].steps[7].getRight(), 278 + 320 - 3);
    EXPECT_EQ (narrow.rows[0].volume.getWidth(), 68);

    // The two margins alone need 36 pixels, more than the 20 given. Widths must stop at zero here,
    // since subtracting without a limit would give negative rectangles.
    const auto tiny = computeGrooveboxLayout ({ 0, 0, 20, 20 });
    for (const auto& row : tiny.rows)
        for (const auto& step : row.steps)
            EXPECT_GE (step.getWidth(), 0);
}

//==============================================================================
struct Rig
{
    // Puts an editor on a host whose project is already filled in. Without polling, the editor
    // gets no getters from the host.
    explicit Rig (State initial = {}, bool withPolling = true)
    {
        // Must come before the editor is made, because the editor takes its first state from the
        // project as it is built.
        host.project = initial;
        editor = host.makeEditor (withPolling);
    }

    // Finds a control by its component ID. The reference points into the editor, so it must not
    // outlive this rig.
    template <typename Type>
    Type& control (const juce::String& id)
    {
        return controlById<Type> (*editor, id);
    }

    // Sends a real mouse press and release at the middle of the control, so a disabled or covered
    // control behaves as it would for a user. Calling onClick directly skips those checks.
    void click (const juce::String& id)
    {
        MouseGesture (control<juce::Component> (id)).click (centreOf (control<juce::Component> (id)));
    }

    GrooveboxTestHost host;
    // Declared after the host and therefore destroyed before it, so the editor's callbacks do not
    // outlive the object they report to.
    std::unique_ptr<GrooveboxEditorComponent> editor;
};

// The rows form one session: each starts from the state the row before it left, so their order
// matters and a row cannot be moved or removed without changing the logs that follow.
TEST (GrooveboxEditor, GestureTableWithTheCallbacksAfterEach)
{
    struct Step
    {
        const char* what;
        std::function<void (Rig&)> act;
        const char* log;
        // Null means the row makes no claim about the transport button.
        const char* transportText = nullptr;
    };

    // A log names only the fields that differ from the defaults, before and after the arrow, and
    // counts steps from 1: groove-step-2-7 appears as v2 s8. In project mode the transport button
    // is disabled, so that row calls onClick itself to check that the handler does nothing either.
    // Tempo 95,5 is snapped to 96, and 300 is held to 240.
    const Step steps[] {
        { "kick step 1: off to low", [] (Rig& r) { r.click ("groove-step-0-0"); }, "begin | commit empty -> v0 s1=1" },
        { "low to medium", [] (Rig& r) { r.click ("groove-step-0-0"); }, "begin | commit v0 s1=1 -> v0 s1=2" },
        { "medium to high", [] (Rig& r) { r.click ("groove-step-0-0"); }, "begin | commit v0 s1=2 -> v0 s1=3" },
        { "high to off", [] (Rig& r) { r.click ("groove-step-0-0"); }, "begin | commit v0 s1=3 -> empty" },
        { "Return on a focused step",
          [] (Rig& r) {
              // JUCE answers Return by posting the click, so the commit arrives only after the
              // message loop has run.
              pressKey (r.control<juce::Button> ("groove-step-2-7"), juce::KeyPress::returnKey);
              runMessageLoop();
          },
          "begin | commit empty -> v2 s8=1" },
        { "Space is left to the window",
          [] (Rig& r) { EXPECT_FALSE (pressKey (r.control<juce::Button> ("groove-step-2-7"), juce::KeyPress::spaceKey, {}, ' ')); },
          "" },
        { "snare sound Épaisse",
          [] (Rig& r) { r.control<juce::ComboBox> ("groove-variant-1").setSelectedId (2, juce::sendNotificationSync); },
          "begin | commit v2 s8=1 -> v1 var=1, v2 s8=1" },
        { "the item already chosen",
          [] (Rig& r) { r.control<juce::ComboBox> ("groove-variant-1").setSelectedId (2, juce::sendNotificationSync); }, "" },
        { "double-click on the sound: back to the first",
          [] (Rig& r) {
              auto& combo = r.control<juce::ComboBox> ("groove-variant-1");
              // Hands the combo an event with a click count of 2 directly. The loop then runs
              // before the log is read, so work posted by the handler counts for this row.
              combo.mouseDoubleClick (MouseGesture (combo).makeEvent (centreOf (combo), {}, 2, false));
              runMessageLoop();
          },
          "begin | commit v1 var=1, v2 s8=1 -> v2 s8=1" },
        { "transport button in project mode", [] (Rig& r) { r.control<juce::Button> ("groove-standalone-transport").onClick(); }, "",
          "TRANSPORT PROJET" },
        { "standalone mode",
          [] (Rig& r) { r.control<juce::ComboBox> ("groove-sync-mode").setSelectedId (2, juce::sendNotificationSync); },
          "begin | commit v2 s8=1 -> v2 s8=1, sync=1", "PLAY" },
        { "PLAY", [] (Rig& r) { r.click ("groove-standalone-transport"); }, "play", "STOP" },
        { "tempo typed with a comma, snapped to whole BPM",
          [] (Rig& r) { typeIntoSlider (r.control<juce::Slider> ("groove-standalone-tempo"), "95,5"); },
          "begin | commit v2 s8=1, sync=1 -> v2 s8=1, sync=1, tempo=96 | end" },
        { "tempo above the range",
          [] (Rig& r) { typeIntoSlider (r.control<juce::Slider> ("groove-standalone-tempo"), "300"); },
          "begin | commit v2 s8=1, sync=1, tempo=96 -> v2 s8=1, sync=1, tempo=240 | end" },
        { "back to the project while running: stopped before the commit",
          [] (Rig& r) { r.control<juce::ComboBox> ("groove-sync-mode").setSelectedId (1, juce::sendNotificationSync); },
          "begin | stop | commit v2 s8=1, sync=1, tempo=240 -> v2 s8=1, tempo=240", "TRANSPORT PROJET" },
        { "volume typed as -inf",
          [] (Rig& r) { typeIntoSlider (r.control<juce::Slider> ("groove-volume-3"), "-inf"); },
          "begin | commit v2 s8=1, tempo=240 -> v2 s8=1, v3 vol=-60.00, tempo=240 | end" },
    };

    // Made once, outside the loop, which is what lets the state carry over from row to row.
    Rig rig;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act (rig);
        // Taking the log also empties it, so each row is compared with its own callbacks only. An
        // empty text requires that nothing at all was sent.
        EXPECT_EQ (rig.host.takeLog(), juce::String::fromUTF8 (step.log));
        if (step.transportText != nullptr)
        {
            EXPECT_EQ (rig.control<juce::Button> ("groove-standalone-transport").getButtonText(), step.transportText);
        }
        // The editor's own copy and the host's project must agree after every row, including those
        // that commit nothing.
        EXPECT_TRUE (grooveboxStatesEqual (rig.editor->getState(), rig.host.project));
    }

    // The table ends in project mode, where the host gives the tempo: both standalone controls are
    // disabled, though the tempo of 240 stays in the state.
    EXPECT_FALSE (rig.control<juce::Button> ("groove-standalone-transport").isEnabled());
    EXPECT_FALSE (rig.control<juce::Slider> ("groove-standalone-tempo").isEnabled());
    EXPECT_EQ (rig.control<juce::Slider> ("groove-volume-3").getTextFromValue (-60.0), juce::String::fromUTF8 ("−∞ dB"));
    // The ID counts from 0 and the name from 1, so 2-7 is read out as step 8 of the third voice,
    // at level 1.
    EXPECT_EQ (rig.control<juce::Button> ("groove-step-2-7").getName(), juce::String::fromUTF8 ("HH FERMÉ, pas 8, ") + juce::String::fromUTF8 ("vélocité") + " faible");
}

TEST (GrooveboxEditor, StepNamesFollowTheirLevel)
{
    State s;
    s.voices[0].steps[2] = 3;
    Rig rig (s);
    // The reference is kept across the click: the same button must change its name, as assistive
    // tools read the name from it.
    auto& step = rig.control<juce::Button> ("groove-step-0-2");
    EXPECT_EQ (step.getName(), "KICK, pas 3, " + juce::String::fromUTF8 ("vélocité") + " forte");
    EXPECT_EQ (step.getTooltip(), step.getName() + juce::String::fromUTF8 (" — clic ou Espace pour changer de niveau"));
    // Level 3 is the last one, so the click wraps round to 0 and the name must say that the step
    // is off.
    rig.click ("groove-step-0-2");
    EXPECT_EQ (step.getName(), "KICK, pas 3, " + juce::String::fromUTF8 ("vélocité désactivée"));
}

TEST (GrooveboxEditor, AKnobDragIsOneGesture)
{
    Rig rig;
    auto& knob = rig.control<juce::Slider> ("groove-volume-2");
    const auto dial = dialOf (knob);

    // The drag goes down 40 pixels in 10 moves, each far enough to change the value, so each one
    // commits.
    MouseGesture (knob).dragFromTo (dial, dial + juce::Point<float> (0.0f, 40.0f), 10);
    EXPECT_TRUE (rig.host.calls[0] == "begin");
    EXPECT_TRUE (rig.host.calls[rig.host.calls.size() - 1] == "end");
    // One begin, 10 commits and one end. A begin for each move would split the drag into many undo
    // steps.
    EXPECT_EQ (rig.host.calls.size(), 12);
    ASSERT_EQ (rig.host.commits.size(), 10u);
    // Each commit must start from the state the previous one ended in, so the whole drag forms an
    // unbroken chain from its first state to its last.
    for (size_t i = 1; i < rig.host.commits.size(); ++i)
        EXPECT_TRUE (grooveboxStatesEqual (rig.host.commits[i].first, rig.host.commits[i - 1].second)) << i;
    EXPECT_LT (rig.host.project.voices[2].volumeDb, -6.0);
    // Empties the log so that the second drag is judged alone.
    rig.host.takeLog();

    // Released and dragged again: a new gesture.
    MouseGesture (knob).dragFromTo (dial, dial + juce::Point<float> (0.0f, 20.0f), 2);
    EXPECT_TRUE (rig.host.takeLog().startsWith ("begin | commit"));

    // A double-click returns to 0 dB as one gesture; at 0 dB it does nothing at all.
    MouseGesture (knob).doubleClick (dial);
    // The wildcard stands for the volume left by the drags, which depends on the slider's
    // sensitivity. What matters is that the state ends at its defaults.
    EXPECT_TRUE (rig.host.takeLog().matchesWildcard ("begin | commit * -> empty | end", false));
    MouseGesture (knob).doubleClick (dial);
    EXPECT_EQ (rig.host.takeLog(), "");
}

TEST (GrooveboxEditor, ClapVariantTwoIsShownAndCommittedAsOne)
{
    // The clap has sounds 0 and 1 only, so the host's project starts with a value out of range.
    State s;
    s.voices[4].variant = 2;
    Rig rig (s);
    // Menu IDs are one above the variant, because JUCE keeps 0 for no selection. The variant is
    // held to 1 and so shows as item 2.
    EXPECT_EQ (rig.control<juce::ComboBox> ("groove-variant-4").getSelectedId(), 2);
    EXPECT_EQ (rig.editor->getState().voices[4].variant, 1);

    rig.click ("groove-step-4-0");
    ASSERT_EQ (rig.host.commits.size(), 1u);
    // The corrected value stands on both sides of the commit, so clicking a step does not also
    // record a change of sound.
    EXPECT_EQ (rig.host.commits[0].first.voices[4].variant, 1);
    EXPECT_EQ (rig.host.commits[0].second.voices[4].variant, 1);
}

//==============================================================================
TEST (GrooveboxEditor, PollingShowsTheHostsPatternWithoutCommitting)
{
    Rig rig;
    // The host's project is changed behind the editor's back, as an undo would do, and the timer
    // callback is called by hand so the test does not wait for real ticks.
    rig.host.project.voices[1].steps[3] = 2;
    rig.host.project.voices[5].variant = 2;
    rig.host.project.voices[0].volumeDb = -6.0;
    rig.editor->timerCallback();

    // Controls must be updated without notifying. Otherwise each poll would send the host's own
    // values back as a new commit.
    EXPECT_EQ (rig.host.takeLog(), "");
    EXPECT_EQ (rig.editor->getState().voices[1].steps[3], 2);
    // The lookup gives a plain button. The cast holds because the editor builds its steps as
    // StepButton, and it gives access to the level.
    EXPECT_EQ (static_cast<GrooveboxEditorComponent::StepButton&> (rig.control<juce::Button> ("groove-step-1-3")).getLevel(), 2);
    EXPECT_EQ (rig.control<juce::ComboBox> ("groove-variant-5").getSelectedId(), 3);
    EXPECT_DOUBLE_EQ (rig.control<juce::Slider> ("groove-volume-0").getValue(), -6.0);

    // The track has gone: the editor keeps what it shows.
    rig.host.trackGone = true;
    rig.editor->timerCallback();
    // A level of 2 still shows. An editor that took a missing track for an empty pattern would
    // show 0 here.
    EXPECT_EQ (rig.editor->getState().voices[1].steps[3], 2);
}

TEST (GrooveboxEditor, PollingLeavingStandaloneStopsTheTransport)
{
    State s;
    s.syncMode = 1;
    Rig rig (s);
    // Starts the transport first, since a stop is due only if it is running.
    rig.click ("groove-standalone-transport");
    EXPECT_EQ (rig.host.takeLog(), "play");

    rig.host.project.syncMode = 0;   // an undo elsewhere
    rig.editor->timerCallback();
    // Only a stop is sent. The host already holds the new mode, so a commit would record the same
    // change twice.
    EXPECT_EQ (rig.host.takeLog(), "stop");
    EXPECT_EQ (rig.control<juce::Button> ("groove-standalone-transport").getButtonText(), "TRANSPORT PROJET");
}

TEST (GrooveboxEditor, StandaloneFlagFromTheHost)
{
    State s;
    s.syncMode = 1;
    GrooveboxTestHost host;
    host.project = s;
    // Set before the editor is made: its first look at the host must already give STOP, with no
    // tick in between.
    host.standaloneRunning = true;   // playing when the editor opens again
    auto editor = host.makeEditor();
    auto& transport = controlById<juce::Button> (*editor, "groove-standalone-transport");
    EXPECT_EQ (transport.getButtonText(), "STOP");
    EXPECT_TRUE (transport.getToggleState());

    host.standaloneRunning = false;
    editor->timerCallback();
    EXPECT_EQ (transport.getButtonText(), "PLAY");
    // The log has not been emptied since the start, so this covers construction as well: the
    // editor follows the flag and sends neither play nor stop in return.
    EXPECT_EQ (host.takeLog(), "");
}

TEST (GrooveboxEditor, CurrentStepFromThePolledGetter)
{
    GrooveboxTestHost host;
    host.currentStep = 4;
    auto editor = host.makeEditor();
    EXPECT_EQ (editor->getCurrentStepShown(), 4);   // read at construction

    // Finds the lit column by asking all 48 step buttons. Gives -1 when none is lit and -2 when
    // two columns are, so a highlight left behind by the previous step cannot pass as correct.
    const auto litColumn = [&editor] {
        int column = -1;
        for (int v = 0; v < 6; ++v)
            for (int j = 0; j < 8; ++j)
                if (static_cast<GrooveboxEditorComponent::StepButton&> (
                        controlById<juce::Button> (*editor, "groove-step-" + juce::String (v) + "-" + juce::String (j)))
                        .isCurrentStep())
                {
                    if (column != -1 && column != j)
                        return -2;   // two columns lit
                    column = j;
                }
        return column;
    };

    // Steps past the end are held to 7, and anything negative becomes -1, no step. 0 is tried
    // between two negative values because it is a real step and must not be taken for none.
    const std::pair<int, int> polls[] { { 2, 2 }, { 9, 7 }, { -5, -1 }, { 0, 0 }, { -1, -1 } };
    for (const auto& [polled, shown] : polls)
    {
        host.currentStep = polled;
        editor->timerCallback();
        EXPECT_EQ (editor->getCurrentStepShown(), shown) << polled;
        EXPECT_EQ (litColumn(), shown) << polled;
    }
}

TEST (GrooveboxEditor, InTheBackgroundItFollowsAtOneSixthOfTheRate)
{
    GrooveboxTestHost host;
    juce::DocumentWindow window ("Groovebox", juce::Colours::black, 0);
    auto editor = host.makeEditor();
    // The window does not own the editor, so the unique_ptr still deletes it.
    window.setContentNonOwned (editor.get(), true);   // never shown, so never the active window
    ASSERT_FALSE (window.isActiveWindow());

    int updates = 0;
    for (int tick = 1; tick <= 12; ++tick)
    {
        // The step runs through eight values, more than the six ticks between updates, so one left
        // from the last update cannot match by chance.
        host.currentStep = tick % 8;
        editor->timerCallback();
        if (editor->getCurrentStepShown() == tick % 8)
            ++updates;
    }
    // Twelve ticks at one sixth of the rate give two updates.
    EXPECT_EQ (updates, 2);
    // Takes the editor out of the window while both exist; the editor, declared later, is
    // destroyed first.
    window.clearContentComponent();
}

TEST (GrooveboxEditor, WithoutGettersItRunsNoTimer)
{
    Rig rig ({}, false);
    EXPECT_FALSE (rig.editor->isTimerRunning());
    // Clicks still work from the editor's own state, with no getter to read the host's pattern.
    rig.click ("groove-step-0-0");
    EXPECT_EQ (rig.host.takeLog(), "begin | commit empty -> v0 s1=1");
}

//==============================================================================
TEST (GrooveboxEditorController, PadsToggleStepsOfTheSelectedVoice)
{
    // The step counts from 0. The level before is put into the project and the level after is
    // expected there, with used as the value returned for the message.
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        int levelBefore;
        bool used;
        int step, levelAfter;
    };
    // Notes 36 to 43 reach steps 1 to 8 and notes 44 to 51 reach them again, so 44 is step 1 and
    // 51 is step 8. Releases are reported as used but leave the level alone. Notes outside the
    // banks, another channel and an unrelated controller are refused.
    const Case cases[] {
        { "velocity 100 on an empty step", noteOn (36, 100), 0, true, 0, 3 },
        { "the same pad again", noteOn (36, 100), 3, true, 0, 0 },
        { "velocity 43", noteOn (37, 43), 0, true, 1, 1 },
        { "velocity 44", noteOn (38, 44), 0, true, 2, 2 },
        { "velocity 86", noteOn (39, 86), 0, true, 3, 3 },
        { "second pad bank: note 44 is step 1", noteOn (44, 60), 0, true, 0, 2 },
        { "note 51 is step 8", noteOn (51, 1), 0, true, 7, 1 },
        { "a lit step goes off whatever the velocity", noteOn (44, 1), 2, true, 0, 0 },
        { "pad release", juce::MidiMessage::noteOff (10, 36), 2, true, 0, 2 },
        { "note-on with velocity 0", noteOn (40, 0), 2, true, 4, 2 },
        { "note 52", noteOn (52, 100), 0, false, 0, 0 },
        { "note 35", noteOn (35, 100), 0, false, 0, 0 },
        { "channel 9", noteOn (36, 100, 9), 0, false, 0, 0 },
        { "another controller", controller (7, 100), 0, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State s;
        // Voice 0 is the one selected when an editor opens, so the pads act on it.
        s.voices[0].steps[(size_t) c.step] = c.levelBefore;
        Rig rig (s);
        EXPECT_EQ (rig.editor->handleControllerMidi (c.message, false), c.used);
        EXPECT_EQ (rig.host.project.voices[0].steps[(size_t) c.step], c.levelAfter);
        const bool changed = c.levelBefore != c.levelAfter;
        // Compared both ways: a changed level needs a gesture with a commit, and a message that
        // changes nothing, even one that is used, must not produce one.
        EXPECT_EQ (rig.host.takeLog().startsWith ("begin | commit"), changed);
    }
}

TEST (GrooveboxEditorController, VoiceButtonsAndThePadState)
{
    Rig rig;
    for (const int number : { 115, 118 })
    {
        SCOPED_TRACE (number);
        // Six presses go through voices 1, 2, 3, 4, 5 and back to 0, so the second controller
        // number starts from the same voice as the first.
        for (int i = 1; i <= 6; ++i)
        {
            EXPECT_TRUE (rig.editor->handleControllerMidi (controller (number, 127), false));
            EXPECT_EQ (rig.editor->getSelectedVoice(), i % 6);
        }
        // Value 0 is the button's release, here on another channel. It is used up but must not
        // advance the voice, or each press would count twice.
        EXPECT_TRUE (rig.editor->handleControllerMidi (controller (number, 0, 5), false));
        EXPECT_EQ (rig.editor->getSelectedVoice(), 0);
    }

    // While the controller's modifier is held, pads and buttons are left alone.
    EXPECT_FALSE (rig.editor->handleControllerMidi (controller (115, 127), true));
    EXPECT_FALSE (rig.editor->handleControllerMidi (noteOn (36, 100), true));
    EXPECT_EQ (rig.editor->getSelectedVoice(), 0);
    EXPECT_EQ (rig.host.takeLog(), "");

    // Select the snare, hit three pads, and play step 6.
    rig.editor->handleControllerMidi (controller (118, 1), false);
    rig.editor->handleControllerMidi (noteOn (36, 127), false);
    rig.editor->handleControllerMidi (noteOn (42, 20), false);
    rig.editor->handleControllerMidi (noteOn (45, 60), false);
    // The step reaches the pad state through a poll, so the timer callback must run before the
    // state is read.
    rig.host.currentStep = 5;
    rig.editor->timerCallback();

    GrooveboxPadState expected;
    expected.selectedVoice = 1;
    // Note 36 at velocity 127 gives level 3 on step 1, note 45 at 60 gives level 2 on step 2, and
    // note 42 at 20 gives level 1 on step 7.
    expected.stepLevels = { 3, 2, 0, 0, 0, 0, 1, 0 };
    expected.currentStep = 5;
    EXPECT_TRUE (rig.editor->getControllerPadState() == expected);
    EXPECT_EQ (rig.host.project.voices[1].steps, expected.stepLevels);
    // The kick must stay empty, which shows that the pads followed the selected voice.
    EXPECT_EQ (rig.host.project.voices[0].steps, (std::array<int, 8> {}));
}

TEST (GrooveboxEditorController, LearnedControls)
{
    struct Case
    {
        const char* id;
        juce::MidiMessage message;
        bool used;
        // Looks at the host's project rather than the editor, so a control that moves on screen
        // without committing fails.
        std::function<bool (const State&)> applied;
    };
    const auto unchanged = [] (const State& s) { return grooveboxStatesEqual (s, State {}); };
    // Tempo 64 gives 40 + 64 / 127 * 200 = 140.8, snapped to 141. The same 64 picks the second of
    // three sounds and the second of two. Notes work on steps but not on volumes or tempo. A
    // controller at 0 still advances a step. IDs with an index out of range, too few parts or too
    // many are refused.
    const Case cases[] {
        { "groove-volume-2", controller (20, 0), true, [] (const State& s) { return s.voices[2].volumeDb == -60.0; } },
        { "groove-volume-2", controller (20, 127), true, [] (const State& s) { return s.voices[2].volumeDb == 6.0; } },
        { "groove-volume-2", noteOn (60, 100, 1), false, unchanged },
        { "groove-volume-6", controller (20, 10), false, unchanged },
        { "groove-standalone-tempo", controller (21, 127), true, [] (const State& s) { return s.standaloneTempo == 240.0; } },
        { "groove-standalone-tempo", controller (21, 0), true, [] (const State& s) { return s.standaloneTempo == 40.0; } },
        { "groove-standalone-tempo", controller (21, 64), true, [] (const State& s) { return s.standaloneTempo == 141.0; } },
        { "groove-standalone-tempo", noteOn (60, 100, 1), false, unchanged },
        { "groove-sync-mode", controller (22, 127), true, [] (const State& s) { return s.syncMode == 1; } },
        { "groove-variant-0", controller (23, 64), true, [] (const State& s) { return s.voices[0].variant == 1; } },
        { "groove-variant-0", controller (23, 127), true, [] (const State& s) { return s.voices[0].variant == 2; } },
        { "groove-variant-4", controller (23, 64), true, [] (const State& s) { return s.voices[4].variant == 1; } },
        { "groove-variant-6", controller (23, 64), false, unchanged },
        { "groove-step-3-5", noteOn (60, 100, 1), true, [] (const State& s) { return s.voices[3].steps[5] == 1; } },
        { "groove-step-3-5", controller (24, 0), true, [] (const State& s) { return s.voices[3].steps[5] == 1; } },
        { "groove-step-3-9", controller (24, 127), false, unchanged },
        { "groove-step-3", controller (24, 127), false, unchanged },
        { "groove-step-3-5-1", controller (24, 127), false, unchanged },
        { "groove-nothing", controller (24, 127), false, unchanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.message.getDescription());
        // A new rig for each case, so each starts from the default state that unchanged compares
        // with.
        Rig rig;
        EXPECT_EQ (rig.editor->applyMidiLearnedControl (c.id, c.message, false), c.used);
        runMessageLoop();   // controls other than the volumes are set asynchronously
        EXPECT_TRUE (c.applied (rig.host.project));
        if (! unchanged (rig.host.project))
        {
            // A learned control must go through the same begin and commit as a mouse gesture, so
            // that it can be undone.
            EXPECT_TRUE (rig.host.takeLog().startsWith ("begin | commit"));
        }
    }
}

TEST (GrooveboxEditorController, ControllerKnobsPickUpTheVolume)
{
    Rig rig;
    // The third argument asks for pickup. The messages are reported as used although the volume
    // stays, since the knob is on its way to 115.
    for (const int value : { 0, 50, 100 })
        EXPECT_TRUE (rig.editor->applyMidiLearnedControl ("groove-volume-0", controller (74, value), true)) << value;
    EXPECT_EQ (rig.host.takeLog(), "");

    // One step below 0 dB is near enough to catch, and the volume becomes about -0.76 dB.
    EXPECT_TRUE (rig.editor->applyMidiLearnedControl ("groove-volume-0", controller (74, 114), true));
    EXPECT_NEAR (rig.host.project.voices[0].volumeDb, 114.0 / 127.0 * 66.0 - 60.0, 1.0e-9);
    EXPECT_TRUE (rig.editor->applyMidiLearnedControl ("groove-volume-0", controller (74, 60), true));
    EXPECT_NEAR (rig.host.project.voices[0].volumeDb, 60.0 / 127.0 * 66.0 - 60.0, 1.0e-9);
    // One commit for 114 and one for 60; the three values before the catch left none.
    EXPECT_EQ (rig.host.commits.size(), 2u);

    // Moved on screen by more than 0.11 dB: the knob must catch the new volume first.
    auto& knob = rig.control<juce::Slider> ("groove-volume-0");
    // Notifies as a user's edit would, so the new volume reaches the host and the log has to be
    // emptied afterwards.
    knob.setValue (-3.0, juce::sendNotificationSync);
    rig.host.takeLog();
    // -3 dB sits near 110 on the controller. 61 is far from it, and so was the last value, 60, so
    // nothing is caught or crossed.
    EXPECT_TRUE (rig.editor->applyMidiLearnedControl ("groove-volume-0", controller (74, 61), true));
    EXPECT_EQ (rig.host.takeLog(), "");
    EXPECT_DOUBLE_EQ (rig.host.project.voices[0].volumeDb, -3.0);
}

TEST (GrooveboxEditorController, RightClickOffersMidiLearn)
{
    struct Case
    {
        const char* what;
        // A function and not a component, because the target belongs to the rig made for each
        // case.
        std::function<juce::Component& (Rig&)> target;
        // 1 learns, 2 forgets, and 0 means that no menu may open.
        int item;
        const char* log;
    };
    const Case cases[] {
        { "a volume knob's text box addresses the knob",
          [] (Rig& r) -> juce::Component& { return *r.control<juce::Slider> ("groove-volume-2").getChildComponent (0); }, 1,
          "learn groove-volume-2" },
        { "forget a step's assignment", [] (Rig& r) -> juce::Component& { return r.control<juce::Button> ("groove-step-1-4"); }, 2,
          "forget groove-step-1-4" },
        { "the editor's background", [] (Rig& r) -> juce::Component& { return *r.editor; }, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        auto& target = c.target (rig);
        // The event comes from the control under the mouse but is given to the editor, which has
        // to work out from it which control ID is meant.
        rig.editor->mouseDown (MouseGesture (target).makeEvent ({ 3.0f, 3.0f }, rightButton(), 1, false));
        auto* menu = findOpenMenu();   // shown at once; left open in the background it would close itself
        // Checks both directions, a menu where one is due and none over the background, and stops
        // the test on a mismatch before the menu is used.
        ASSERT_EQ (menu != nullptr, c.item != 0);
        if (menu != nullptr)
        {
            chooseMenuItem (*menu, c.item);
            // The menu delivers the choice through the message loop, so the log is read only after
            // it has run.
            runMessageLoop (60);
        }
        EXPECT_EQ (rig.host.takeLog(), c.log);
    }
}

} // namespace
} // namespace zendrel::test
