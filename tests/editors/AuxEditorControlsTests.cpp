// The auxiliary editor's knobs, choices, presets, commits and polling, driven through real
// mouse events and a host that keeps the auxiliary with an undo stack.

#include "AuxEditorTestHost.h"

namespace zendrel::test
{
namespace
{

// Fixes the text form of the knobs both ways: value to text with unit and decimal mark, and typed
// text back to a number. The chorus and reverb editors then show that the sliders themselves use
// this formatting with the values a fresh host holds.
TEST (AuxEditorText, KnobTextsAndTypedValues)
{
    EXPECT_EQ (formatMillisecondsValue (250.0), "250 ms");
    EXPECT_EQ (formatMillisecondsValue (8.0), "8,0 ms");
    EXPECT_EQ (formatPercentValue (34.6), "35 %");
    {
        // The English setting must end with this block, since the slider texts further down expect
        // the decimal comma again.
        ScopedLanguage english (InterfaceLanguage::English);
        EXPECT_EQ (formatMillisecondsValue (8.0), "8.0 ms");
    }

    // Parsing ignores the unit, takes comma or point as the decimal mark whatever the language,
    // and keeps the sign. Text without a number gives 0.0 rather than an error, so the slider's
    // own range has to deal with it.
    const std::pair<const char*, double> typed[] { { "250 ms", 250.0 }, { "8,5", 8.5 }, { "-3.25dB", -3.25 }, { "abc", 0.0 } };
    for (const auto& [text, value] : typed)
        EXPECT_DOUBLE_EQ (parseKnobText (text), value) << text;

    AuxEditorTestHost host (2);
    auto chorus = host.makeEditor();
    auto& speed = auxKnob (*chorus, "aux-chorus-speed").slider;
    EXPECT_EQ (speed.getTextFromValue (speed.getValue()), "0,80 Hz");
    AuxEditorTestHost reverbHost (1);
    auto reverb = reverbHost.makeEditor();
    auto& decay = auxKnob (*reverb, "aux-reverb-decay").slider;
    EXPECT_EQ (decay.getTextFromValue (decay.getValue()), "1,8 s");
}

//==============================================================================
// A drag is one gesture from its first change; every other change is a gesture of its own.
// Each commit starts where the previous one ended and changes only the knob's field.
TEST (AuxEditorKnobs, DragWheelDoubleClickAndTypedValues)
{
    struct Case
    {
        const char* name;
        int effect;
        const char* knob;
        const char* field;
        std::function<void (AuxEditorParameters&)> prepare;
        std::function<void (juce::Slider&)> act;
        int expectedBegins;
        int minimumCommits;
        double expectedValue;   // NaN: only moved
    };
    // NaN equals nothing, not even itself, so the check below has to use std::isnan rather than a
    // comparison.
    const double moved = std::nan ("");
    // The time knob is disabled while the delay is synchronised, so cases that turn it must switch
    // the host to manual mode before the editor is built.
    const auto millisecondMode = [] (AuxEditorParameters& p) { p.delaySynchronised = false; };

    // The double-click cases start away from the value they return to (45 to 0, 90 to 25);
    // starting on it would change nothing and begin no gesture. Typing "abc" parses to 0.0, yet
    // the knob ends at 10.0 because the slider holds the value inside its range. The drag moves 20
    // pixels in 5 steps: at least five commits, but one begin.
    const std::vector<Case> cases {
        { "drag the delay time up", 0, "aux-delay-time", "delayLengthMs", millisecondMode,
          [] (juce::Slider& s) { MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, -20), 5); },
          1, 5, moved },
        { "wheel on the size", 1, "aux-reverb-size", "reverbRoomSize", {},
          [] (juce::Slider& s) { MouseGesture (s).wheel (knobPoint (s), 0.0f, 0.4f); }, 1, 1, moved },
        { "double-click the feedback", 0, "aux-delay-feedback", "delayFeedbackPercent",
          [] (AuxEditorParameters& p) { p.delayFeedbackPercent = 45.0; },
          [] (juce::Slider& s) { MouseGesture (s).doubleClick (knobPoint (s)); }, 1, 1, 0.0 },
        { "double-click the pre-delay", 1, "aux-reverb-predelay", "reverbPreDelayMs",
          [] (AuxEditorParameters& p) { p.reverbPreDelayMs = 90.0; },
          [] (juce::Slider& s) { MouseGesture (s).doubleClick (knobPoint (s)); }, 1, 1, 25.0 },
        { "type a depth", 2, "aux-chorus-depth", "chorusDepthMs", {},
          [] (juce::Slider& s) { typeIntoValueBox (s, "12,5 ms"); }, 1, 1, 12.5 },
        { "type no number into the time", 0, "aux-delay-time", "delayLengthMs", millisecondMode,
          [] (juce::Slider& s) { typeIntoValueBox (s, "abc"); }, 1, 1, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuxEditorTestHost host (c.effect);
        // Calling an empty std::function throws, so cases without preparation are skipped here.
        if (c.prepare)
            c.prepare (host.aux);
        auto editor = host.makeEditor();
        auto& slider = auxKnob (*editor, c.knob).slider;

        c.act (slider);

        EXPECT_EQ (host.begins, c.expectedBegins);
        // The undo stack grows with gestures, not with commits: the five or more commits of the
        // drag still leave a single entry.
        EXPECT_EQ ((int) host.undoStack.size(), c.expectedBegins);
        // Must be fatal: with no commits the loop below would run zero times and pass without
        // checking anything. It also ends the whole test, so later cases do not run after a
        // failure here.
        ASSERT_GE ((int) host.commits.size(), c.minimumCommits);
        for (size_t i = 0; i < host.commits.size(); ++i)
        {
            // Comparing with a one-element array demands that exactly this field differs; a commit
            // that changes nothing fails as well as one that changes a second field.
            EXPECT_EQ (changedAuxFields (host.commits[i].before, host.commits[i].after), juce::StringArray (c.field));
            if (i > 0)
            {
                // An unbroken chain shows that no change slipped in between two commits without
                // being reported.
                EXPECT_EQ (host.commits[i].before, host.commits[i - 1].after);
            }
        }
        EXPECT_EQ (editor->getShownParameters(), host.aux);
        EXPECT_EQ (editor->getCommittedParameters(), host.aux);
        if (! std::isnan (c.expectedValue))
        {
            EXPECT_NEAR (slider.getValue(), c.expectedValue, 1e-9);
        }
    }
}

TEST (AuxEditorKnobs, ADragThenAnUndoRestoresTheValuesBeforeTheDrag)
{
    AuxEditorTestHost host (0);
    host.aux.delaySynchronised = false;
    auto editor = host.makeEditor();
    auto& time = auxKnob (*editor, "aux-delay-time").slider;

    MouseGesture (time).dragFromTo (knobPoint (time), knobPoint (time) + juce::Point<float> (25, 0), 6);
    // The delay starts at 250 ms, so passing 300 proves the drag really moved the value; otherwise
    // finding 250 after the undo would prove nothing.
    ASSERT_GT (host.aux.delayLengthMs, 300.0);
    ASSERT_EQ (host.undoStack.size(), 1u);

    host.undo();
    // Dropping the drag's own begins and commits leaves the counts below to the poll alone.
    host.clearLog();
    // The undo changes only the host, and the editor learns of it at its next tick. Moving the
    // slider to 250 here must not be sent back as an edit, or undoing would itself create a new
    // step.
    editor->timerCallback();
    EXPECT_EQ (time.getValue(), 250.0);
    EXPECT_EQ (editor->getShownParameters().delayLengthMs, 250.0);
    EXPECT_TRUE (host.commits.empty());
    EXPECT_EQ (host.begins, 0);
}

TEST (AuxEditorKnobs, APressThatMovesNothingCallsNothing)
{
    AuxEditorTestHost host (2);
    auto editor = host.makeEditor();
    auto& width = auxKnob (*editor, "aux-chorus-width").slider;
    // Press and release fall on the same point. A gesture begun on mouse down instead of on the
    // first change would leave an empty undo step here.
    MouseGesture (width).click (knobPoint (width));
    EXPECT_EQ (host.begins, 0);
    EXPECT_TRUE (host.commits.empty());
    EXPECT_TRUE (host.undoStack.empty());
}

//==============================================================================
TEST (AuxEditorChoices, EveryChoiceIsOneGestureWritingItsField)
{
    struct Case
    {
        int effect;
        std::function<void (AuxInsertEditorComponent&)> act;
        const char* field;
    };
    // Each action has to pick something other than the starting state, because a combo box stays
    // silent when its selected id does not change. The synchronous notification runs the handler
    // before setSelectedId returns, so the counts can be read at once.
    const Case cases[] {
        { 0, [] (auto& e) { e.getDelayModeBox().setSelectedId (2, juce::sendNotificationSync); }, "delaySynchronised" },
        { 0, [] (auto& e) { e.getDelayDivisionBox().setSelectedId (3, juce::sendNotificationSync); }, "delayNoteDivision" },
        { 0, [] (auto& e) { MouseGesture (e.getPingPongToggle()).click (centreOf (e.getPingPongToggle())); }, "delayPingPong" },
        { 1, [] (auto& e) { e.getReverbFamilyBox().setSelectedId (4, juce::sendNotificationSync); }, "reverbFamily" },
        { 2, [] (auto& e) { MouseGesture (e.getBypassButton()).click (centreOf (e.getBypassButton())); }, "effectEnabled" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field);
        AuxEditorTestHost host (c.effect);
        auto editor = host.makeEditor();
        c.act (*editor);
        EXPECT_EQ (host.begins, 1);
        ASSERT_EQ (host.commits.size(), 1u);
        EXPECT_EQ (changedAuxFields (host.commits[0].before, host.commits[0].after), juce::StringArray (c.field));
    }
}

TEST (AuxEditorChoices, TheModeSwitchesBetweenTheDivisionAndTheTimeKnob)
{
    AuxEditorTestHost host (0);
    auto editor = host.makeEditor();
    auto& time = auxKnob (*editor, "aux-delay-time").slider;
    EXPECT_FALSE (time.isEnabled());
    EXPECT_TRUE (editor->getDelayDivisionBox().isEnabled());

    editor->getDelayModeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (host.aux.delaySynchronised);
    EXPECT_TRUE (time.isEnabled());
    EXPECT_FALSE (editor->getDelayDivisionBox().isEnabled());
    // Switching to manual mode only frees the knob; the stored time stays as it was.
    EXPECT_EQ (host.aux.delayLengthMs, 250.0);

    editor->getDelayModeBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (time.isEnabled());
    EXPECT_EQ (host.begins, 2);

    // Nothing selected is no choice.
    editor->getDelayModeBox().setSelectedId (0, juce::sendNotificationSync);
    // Id 0 clears a combo box's selection and still notifies. The count stays at the two real mode
    // changes, and the delay remains synchronised.
    EXPECT_EQ (host.begins, 2);
    EXPECT_TRUE (host.aux.delaySynchronised);
}

TEST (AuxEditorChoices, TheBypassKeepsTheSettingsAndNamesItsState)
{
    AuxEditorTestHost host (1);
    // A value away from the 1.8 s a fresh host holds, so a bypass that reset the settings would be
    // noticed.
    host.aux.reverbDecaySeconds = 3.3;
    auto editor = host.makeEditor();
    auto& bypass = editor->getBypassButton();
    EXPECT_EQ (bypass.getComponentID(), "aux-effect-enabled");
    // The button text names the current state, not what a click would do: "MARCHE" while the
    // effect runs, "BYPASS" once it is off.
    EXPECT_EQ (bypass.getButtonText(), "MARCHE");

    MouseGesture (bypass).click (centreOf (bypass));
    EXPECT_FALSE (host.aux.effectEnabled);
    EXPECT_EQ (bypass.getButtonText(), "BYPASS");
    EXPECT_EQ (host.aux.reverbDecaySeconds, 3.3);
    EXPECT_NEAR (auxKnob (*editor, "aux-reverb-decay").slider.getValue(), 3.3, 1e-9);
}

//==============================================================================
TEST (AuxEditorPresets, EachPresetWritesItsOwnFieldsOnly)
{
    struct Case
    {
        int effect;
        int index;
        const char* name;
        std::function<void (AuxEditorParameters&)> expected;
    };
    // The inner lambda captures by value because it outlives the call that makes it; references to
    // these parameters would dangle by the time a case runs.
    const auto delay = [] (bool synchronised, int division, double length, double feedback, bool pingPong) {
        return [=] (AuxEditorParameters& p) {
            p.delaySynchronised = synchronised;
            p.delayNoteDivision = division;
            p.delayLengthMs = length;
            p.delayFeedbackPercent = feedback;
            p.delayPingPong = pingPong;
        };
    };
    const auto reverb = [] (int family, double preDelay, double decay, double size, double damping) {
        return [=] (AuxEditorParameters& p) {
            p.reverbFamily = family;
            p.reverbPreDelayMs = preDelay;
            p.reverbDecaySeconds = decay;
            p.reverbRoomSize = size;
            p.reverbDamping = damping;
        };
    };
    // Synchronised delay presets also write the manual time: "Dub" turns the 700 ms set below into
    // 250, although the division is what counts in that mode. Only "Slapback" selects manual mode,
    // with 110 ms.
    const std::vector<Case> cases {
        { 0, 0, "Slapback", delay (false, 1, 110, 12, false) },
        { 0, 1, "Croche régulière", delay (true, 1, 250, 35, false) },
        { 0, 2, "Croche pointée", delay (true, 2, 250, 42, false) },
        { 0, 3, "Dub", delay (true, 1, 250, 78, false) },
        { 0, 4, "Ping-pong", delay (true, 1, 250, 55, true) },
        { 1, 0, "Ambience", reverb (0, 8, 0.4, 25, 35) },
        { 1, 1, "Vocal Plate", reverb (2, 55, 2.2, 62, 28) },
        { 1, 2, "Natural Room", reverb (0, 18, 1.2, 45, 48) },
        { 1, 3, "Hall", reverb (1, 42, 4.2, 92, 38) },
        { 1, 4, "Sombre", reverb (3, 28, 3.1, 74, 82) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuxEditorTestHost host (c.effect);
        // No preset writes the bypass or the chorus width, so these two must survive every click.
        // The delay time of 700 and the damping of 10 match no preset: each must be replaced by
        // presets of its own effect and kept by those of the other.
        host.aux.effectEnabled = false;
        host.aux.delayLengthMs = 700.0;
        host.aux.reverbDamping = 10.0;
        host.aux.chorusWidth = 12.0;
        auto editor = host.makeEditor();
        auto& button = *editor->getPresetButtons()[(size_t) c.index];
        EXPECT_EQ (button.getButtonText(), utf8 (c.name));
        EXPECT_EQ (button.getComponentID(), (c.effect == 0 ? "aux-delay-preset-" : "aux-reverb-preset-") + juce::String (c.index));
        EXPECT_EQ (button.getTooltip(), "Appliquer le preset " + utf8 (c.name));

        // Copied before the click, so comparing whole structures checks the fields a preset writes
        // and those it must leave alone.
        auto expected = host.aux;
        c.expected (expected);

        MouseGesture (button).click (centreOf (button));
        EXPECT_EQ (host.aux, expected);
        EXPECT_EQ (editor->getShownParameters(), expected);
        EXPECT_EQ (host.begins, 1);

        MouseGesture (button).click (centreOf (button));   // already there: nothing
        EXPECT_EQ (host.begins, 1);
        // All the fields of a preset travel in one commit, and the repeated click adds none.
        EXPECT_EQ (host.commits.size(), 1u);
    }
}

//==============================================================================
TEST (AuxEditorPolling, AdoptsTheHostsStateWithoutReportingIt)
{
    AuxEditorTestHost host (2);
    auto editor = host.makeEditor();

    host.aux.chorusDepthMs = 19.0;    // stored differently elsewhere
    host.aux.auxName = utf8 ("Chœurs");
    host.aux.tempo = 98.0;
    editor->timerCallback();
    EXPECT_EQ (auxKnob (*editor, "aux-chorus-depth").slider.getValue(), 19.0);
    EXPECT_EQ (editor->getShownParameters(), host.aux);
    EXPECT_EQ (editor->getCommittedParameters(), host.aux);
    EXPECT_EQ (host.begins, 0);
    EXPECT_TRUE (host.commits.empty());

    // Within 1e-9 nothing moves.
    host.aux.chorusDepthMs = 19.0 + 1.0e-10;
    editor->timerCallback();
    // The host now holds 19.0000000001; the exact comparison shows that the editor kept its 19.0
    // instead of adopting that tiny difference.
    EXPECT_EQ (editor->getShownParameters().chorusDepthMs, 19.0);
}

// The auxiliary's effect changed from the mixer: the editor gets nothing any more, and what it
// commits afterwards still names its own effect, so the host writes nothing to the new one.
TEST (AuxEditorPolling, AnEffectChangedElsewhereIsNeverWrittenByThisEditor)
{
    AuxEditorTestHost host (0);
    host.aux.delaySynchronised = false;
    auto editor = host.makeEditor();

    host.aux.effect = 1;   // now a reverb
    // The whole state is kept, so the check at the end catches a write to any field, not just to
    // the delay time.
    const auto reverb = host.aux;
    editor->timerCallback();
    EXPECT_EQ (editor->getShownParameters().effect, 0);

    auto& time = auxKnob (*editor, "aux-delay-time").slider;
    MouseGesture (time).dragFromTo (knobPoint (time), knobPoint (time) + juce::Point<float> (20, 0), 4);
    ASSERT_FALSE (host.commits.empty());
    // The log records what the editor sent, not what the host stored: commits arrive here while
    // the state and the undo stack stay untouched.
    for (const auto& commit : host.commits)
    {
        EXPECT_EQ (commit.before.effect, 0);
        EXPECT_EQ (commit.after.effect, 0);
    }
    EXPECT_EQ (host.aux, reverb);
    EXPECT_TRUE (host.undoStack.empty());
}

TEST (AuxEditorPolling, ABackgroundWindowPollsOnEverySixthTickAndNoCallbackNoTimer)
{
    AuxEditorTestHost host (1);
    auto editor = host.makeEditor();
    // The last argument keeps the window off the desktop, so it cannot be the active one and the
    // editor counts as being in the background. Editors without a window, as in the tests above,
    // poll at the first tick.
    juce::DocumentWindow window ("Aux", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setContentNonOwned (editor.get(), true);
    host.clearLog();

    for (int i = 0; i < 5; ++i)
        editor->timerCallback();
    EXPECT_EQ (host.polls, 0);
    editor->timerCallback();
    EXPECT_EQ (host.polls, 1);
    // The window does not own the editor, so it is detached while both still exist.
    window.clearContentComponent();

    AuxEditorTestHost silent (1);
    EXPECT_FALSE (silent.makeEditor (false)->isPolling());
    EXPECT_TRUE (silent.makeEditor (true)->isPolling());
}

//==============================================================================
TEST (AuxEditorControls, EachEffectShowsItsOwnControlsAndExplainsThem)
{
    struct Case
    {
        int effect;
        juce::StringArray knobs;
        int presets;
    };
    // Effect 3 has neither knobs nor presets, but still gets an editor with a visible bypass
    // button.
    const Case cases[] {
        { 0, { "aux-delay-time", "aux-delay-feedback" }, 5 },
        { 1, { "aux-reverb-decay", "aux-reverb-size", "aux-reverb-predelay", "aux-reverb-damping" }, 5 },
        { 2, { "aux-chorus-depth", "aux-chorus-speed", "aux-chorus-width" }, 0 },
        { 3, {}, 0 },
    };

    for (auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        ScopedLanguage scoped (language);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.effect);
            AuxEditorTestHost host (c.effect);
            host.aux.auxName = "AUX 1";
            auto editor = host.makeEditor();
            juce::StringArray ids;
            for (const auto& knob : editor->getKnobs())
                ids.add (knob->controlId);
            // The order counts too, since string arrays compare element by element.
            EXPECT_EQ (ids, c.knobs);
            EXPECT_EQ ((int) editor->getPresetButtons().size(), c.presets);
            EXPECT_TRUE (controlsWithoutTooltip (*editor).empty());
            // The boxes exist in every editor and are merely hidden where the effect does not use
            // them.
            EXPECT_EQ (editor->getDelayModeBox().isVisible(), c.effect == 0);
            EXPECT_EQ (editor->getReverbFamilyBox().isVisible(), c.effect == 1);
            EXPECT_TRUE (editor->getBypassButton().isVisible());
        }

        AuxEditorTestHost host (0);
        auto editor = host.makeEditor();
        const bool french = language == InterfaceLanguage::French;
        EXPECT_EQ (auxKnob (*editor, "aux-delay-feedback").slider.getTooltip(),
                   utf8 (french ? "Feedback du delay — Maj : réglage fin · Double-clic : 0 %"
                                : "Delay feedback — Shift: fine adjustment · Double-click: 0 %"));
        EXPECT_EQ (auxKnob (*editor, "aux-delay-time").slider.getTooltip(),
                   utf8 (french ? "Temps manuel du delay — Maj : réglage fin · Double-clic : 250 ms"
                                : "Manual delay time — Shift: fine adjustment · Double-click: 250 ms"));
        EXPECT_EQ (editor->getName(), "DELAY");
        // Item indexes start at 0, so this is the third entry, matching the division 2 written by
        // the "Croche pointée" preset.
        EXPECT_EQ (editor->getDelayDivisionBox().getItemText (2), utf8 (french ? "Croche pointée 1/8." : "Dotted eighth 1/8."));
    }

    // Built after the language loop, so the title is expected in French again, this time followed
    // by the auxiliary's own name.
    AuxEditorTestHost named (1);
    named.aux.auxName = "Salle";
    EXPECT_EQ (named.makeEditor()->getName(), utf8 ("RÉVERBÉRATION — Salle"));
}

} // namespace
} // namespace zendrel::test
