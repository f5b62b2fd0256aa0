// The insert editor's knobs, switches, commits and polling, driven through real mouse events
// and the host's callbacks.

#include "InsertEditorTestHost.h"

#include "editors/InsertEditorText.h"

namespace zendrel::test
{
namespace
{

//==============================================================================
struct TextCase
{
    // Holds a call and not a finished text, so the number is formatted in the language current
    // when the loop runs it.
    std::function<juce::String()> format;
    const char* french;
    const char* english;
};

TEST (InsertEditorText, NumbersFollowTheLanguage)
{
    // Chosen where the format changes. 0.0004 rounds to zero and loses its plus. 999.4 stays in
    // whole Hz, 1000 switches to kHz with two decimals, and 18000 has one. Whole 10 ms has no
    // decimal, while 12.3 keeps it.
    const std::vector<TextCase> cases {
        { [] { return formatDecibelsText (3.5); }, "+3,5 dB", "+3.5 dB" },
        { [] { return formatDecibelsText (-18.0); }, "-18,0 dB", "-18.0 dB" },
        { [] { return formatDecibelsText (0.0004); }, "0,0 dB", "0.0 dB" },
        { [] { return formatFrequencyText (80.0); }, "80 Hz", "80 Hz" },
        { [] { return formatFrequencyText (999.4); }, "999 Hz", "999 Hz" },
        { [] { return formatFrequencyText (1000.0); }, "1,00 kHz", "1.00 kHz" },
        { [] { return formatFrequencyText (18000.0); }, "18,0 kHz", "18.0 kHz" },
        { [] { return formatQText (1.0); }, "1,00", "1.00" },
        { [] { return formatRatioText (4.0); }, "4,0:1", "4.0:1" },
        { [] { return formatMillisecondsText (0.3); }, "0,3 ms", "0.3 ms" },
        { [] { return formatMillisecondsText (10.0); }, "10 ms", "10 ms" },
        { [] { return formatMillisecondsText (12.3); }, "12,3 ms", "12.3 ms" },
        { [] { return formatInsertNumber (100.0, 0); }, "100", "100" },
    };

    // Relies on French being the current language at the start, then the same table runs again in
    // English.
    for (const auto& c : cases)
        EXPECT_EQ (c.format(), utf8 (c.french));

    ScopedLanguage english (InterfaceLanguage::English);
    for (const auto& c : cases)
        EXPECT_EQ (c.format(), utf8 (c.english));
}

TEST (InsertEditorText, TypedTextIsReadWithEitherSeparatorSignAndUnit)
{
    struct Case
    {
        // A plain function pointer is enough, as the three parsers share one signature.
        double (*parse) (const juce::String&);
        const char* text;
        double expected;
    };
    // The sign's literal is split before the 6 because a C++ hex escape takes in every hex digit
    // that follows it. A k of either case multiplies by 1000, even without Hz, and a ratio is read
    // up to its colon. Text without a number gives 0.
    const Case cases[] {
        { parseLocalisedNumber, "-3,5 dB", -3.5 },
        { parseLocalisedNumber, "+12 dB", 12.0 },
        { parseLocalisedNumber, "\xe2\x88\x92" "6 dB", -6.0 },
        { parseLocalisedNumber, "  7.25 ", 7.25 },
        { parseLocalisedNumber, "abc", 0.0 },
        { parseFrequencyText, "1,2 kHz", 1200.0 },
        { parseFrequencyText, "2K", 2000.0 },
        { parseFrequencyText, "80 Hz", 80.0 },
        { parseRatioText, "8:1", 8.0 },
        { parseRatioText, "3", 3.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.parse (utf8 (c.text)), c.expected) << c.text;
}

//==============================================================================
class InsertEditorControls : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a fresh host. Loops
    // inside a test have to reset it themselves.
    InsertEditorTestHost host;
};

// One gesture per drag, one per every other change; each commit carries one field's change
// and starts where the previous one ended.
TEST_F (InsertEditorControls, GesturesBeginOnceAndCommitOnlyTheChangedField)
{
    struct Case
    {
        const char* name;
        bool equaliser;
        ControlId knob;
        // The name as changedInsertFields reports it, compared with the whole list of changes, so
        // a second changed field fails the case.
        const char* field;
        std::function<void (juce::Slider&)> act;
        int expectedBegins;
        // A lower bound only, since how many commits a drag makes depends on its moves. The number
        // of begins is exact.
        int minimumCommits;
    };

    // Ten moves in one drag give one begin and at least 10 commits; two drags of three moves give
    // two begins and at least 6. The wheel, the double-click and typing each count as a gesture of
    // their own.
    const std::vector<Case> cases {
        { "drag through many values", true, ControlId::eqLowGain, "eqLowGainDb",
          [] (juce::Slider& s) { MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, -60), 10); },
          1, 10 },
        { "two drags", false, ControlId::compressorRatio, "compressorRatio",
          [] (juce::Slider& s) {
              MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (30, 0), 3);
              MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, 30), 3);
          },
          2, 6 },
        { "wheel step", true, ControlId::eqMidFrequency, "eqMidFrequencyHz",
          [] (juce::Slider& s) { MouseGesture (s).wheel (knobPoint (s), 0.0f, 0.5f); }, 1, 1 },
        { "double-click", false, ControlId::compressorThreshold, "compressorThresholdDb",
          [] (juce::Slider& s) { MouseGesture (s).doubleClick (knobPoint (s)); }, 1, 1 },
        { "typed value", true, ControlId::eqMidFrequency, "eqMidFrequencyHz",
          [] (juce::Slider& s) { typeIntoValueBox (s, "2,5 kHz"); }, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The editor of the previous case went out of scope at the end of its pass, so no callback
        // still refers to the host being replaced.
        host = {};
        // Moves the threshold off its default of -18 dB, so the double-click has a change to make.
        host.strip.compressorThresholdDb = -30.0;
        auto editor = host.makeEditor (c.equaliser);
        // Drops what building the editor recorded; the counts below are for the gesture alone.
        host.clearLog();

        c.act (knobOf (*editor, c.knob).slider);

        EXPECT_EQ (host.begins, c.expectedBegins);
        // Stops the test if there are too few commits, because the checks below read the first
        // event and the last commit and need them to exist.
        ASSERT_GE ((int) host.commits.size(), c.minimumCommits);
        EXPECT_EQ (host.events.front(), "begin");
        for (size_t i = 0; i < host.commits.size(); ++i)
        {
            EXPECT_EQ (changedInsertFields (host.commits[i].before, host.commits[i].after), juce::StringArray (c.field));
            if (i > 0)
            {
                // The state before each commit equals the state after the last one, so undoing
                // them in turn leaves no gap.
                EXPECT_TRUE (changedInsertFields (host.commits[i - 1].after, host.commits[i].before).isEmpty());
            }
        }
        // Both the committed copy and the values on screen must end at the last commit, or the
        // next gesture would start from a wrong state before.
        EXPECT_TRUE (changedInsertFields (editor->getCommittedParameters(), host.commits.back().after).isEmpty());
        EXPECT_TRUE (changedInsertFields (editor->getShownParameters(), host.commits.back().after).isEmpty());
    }
}

TEST_F (InsertEditorControls, APressThatMovesNothingCallsNothing)
{
    auto editor = host.makeEditor (true);
    host.clearLog();
    auto& slider = knobOf (*editor, ControlId::eqLowGain).slider;
    // Pressing and releasing at one point must not even send a begin, so the gesture has to be
    // announced at its first change and not at the press. Otherwise a plain click would leave an
    // empty undo step.
    MouseGesture (slider).click (knobPoint (slider));
    EXPECT_TRUE (host.events.empty());
}

TEST_F (InsertEditorControls, TypedAndDoubleClickedValues)
{
    struct Case
    {
        bool equaliser;
        ControlId knob;
        const char* typed;   // null: a double-click
        double expected;
    };
    // Rows with a null text check the defaults a double-click returns to: -18 dB, 4:1, 0 dB and
    // 5000 Hz. The others go through the value box and so test the parser together with the knob's
    // range.
    const Case cases[] {
        { true, ControlId::eqMidFrequency, "2,5 kHz", 2500.0 },
        { true, ControlId::eqMidFrequency, "abc", 100.0 },          // no number: the minimum
        { true, ControlId::eqLowGain, "-3,5 dB", -3.5 },
        { false, ControlId::compressorRatio, "8:1", 8.0 },
        { false, ControlId::compressorRatio, "3", 3.0 },
        { false, ControlId::compressorRelease, "250 ms", 250.0 },
        { false, ControlId::compressorThreshold, "\xe2\x88\x92" "6", -6.0 },
        { false, ControlId::compressorThreshold, nullptr, -18.0 },
        { false, ControlId::compressorRatio, nullptr, 4.0 },
        { true, ControlId::eqLowGain, nullptr, 0.0 },
        { true, ControlId::eqHighMidFrequency, nullptr, 5000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed != nullptr ? c.typed : "double-click");
        host = {};
        // These four differ from their defaults so that each double-click has a distance to
        // travel: -30 to -18, 10 to 4, 7 to 0 and 900 to 5000.
        host.strip.compressorThresholdDb = -30.0;
        host.strip.compressorRatio = 10.0;
        host.strip.eqLowGainDb = 7.0;
        host.strip.eqHighMidFrequencyHz = 900.0;
        auto editor = host.makeEditor (c.equaliser);
        host.clearLog();
        auto& knob = knobOf (*editor, c.knob);

        if (c.typed != nullptr)
            typeIntoValueBox (knob.slider, utf8 (c.typed));
        else
            MouseGesture (knob.slider).doubleClick (knobPoint (knob.slider));

        // The knob carries a pointer to its own parameter field, so one line reads the right field
        // for every case. The dot binds before the .* operator, so knob.field is taken first.
        EXPECT_NEAR (editor->getShownParameters().*knob.field, c.expected, 1e-9);
        EXPECT_NEAR (host.strip.*knob.field, c.expected, 1e-9);
        // Typing and double-clicking are single changes: exactly one begin and one commit, with no
        // intermediate values.
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.commits.size(), 1u);
    }
}

TEST_F (InsertEditorControls, CutFilterSwitchesCommitTheirFlagAndEnableTheirKnob)
{
    auto editor = host.makeEditor (true);
    host.clearLog();
    auto& highPassKnob = knobOf (*editor, ControlId::eqHighPassFrequency).slider;
    auto& lowPassKnob = knobOf (*editor, ControlId::eqLowPassFrequency).slider;
    // Both filters are off by default, and the knob of a filter that is off cannot be moved.
    EXPECT_FALSE (highPassKnob.isEnabled());
    EXPECT_FALSE (lowPassKnob.isEnabled());

    MouseGesture (editor->getHighPassButton()).click (centreOf (editor->getHighPassButton()));
    // A switch sends a begin and one commit, as there is nothing to drag.
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin", "commit" }));
    EXPECT_EQ (changedInsertFields (host.commits[0].before, host.commits[0].after), juce::StringArray ("eqHighPassEnabled"));
    EXPECT_TRUE (host.strip.eqHighPassEnabled);
    EXPECT_TRUE (editor->getHighPassButton().getToggleState());
    EXPECT_TRUE (highPassKnob.isEnabled());
    // The other filter's knob must not react, which shows that each switch drives its own.
    EXPECT_FALSE (lowPassKnob.isEnabled());

    MouseGesture (editor->getLowPassButton()).click (centreOf (editor->getLowPassButton()));
    MouseGesture (editor->getHighPassButton()).click (centreOf (editor->getHighPassButton()));
    // Three clicks in all, each a gesture of its own.
    EXPECT_EQ (host.begins, 3);
    EXPECT_FALSE (host.strip.eqHighPassEnabled);
    EXPECT_TRUE (host.strip.eqLowPassEnabled);
    EXPECT_FALSE (highPassKnob.isEnabled());
    EXPECT_TRUE (lowPassKnob.isEnabled());
    EXPECT_EQ (highPassKnob.getValue(), 80.0);   // a disabled knob still shows its value
}

TEST_F (InsertEditorControls, TheOnOffSwitchReportsItsStatesAndNeverTouchesAParameter)
{
    // A gain other than the default makes it visible if bypassing were to reset or clear the
    // parameters.
    host.strip.eqMidGainDb = 4.0;
    auto editor = host.makeEditor (true);
    host.clearLog();
    auto& button = editor->getEffectEnabledButton();
    EXPECT_EQ (button.getComponentID(), "insert-effect-enabled");
    EXPECT_EQ (button.getButtonText(), "MARCHE");

    MouseGesture (button).click (centreOf (button));
    EXPECT_EQ (button.getButtonText(), "BYPASS");
    EXPECT_FALSE (editor->isEffectEnabled());
    MouseGesture (button).click (centreOf (button));
    EXPECT_EQ (button.getButtonText(), "MARCHE");

    // The switch has a callback of its own in place of a commit, still opened by a begin so that
    // it can be undone.
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin", "switch", "begin", "switch" }));
    // Each pair is the state before and the state after, so the second click starts from the state
    // the first one left.
    EXPECT_EQ (host.switches, (std::vector<std::pair<bool, bool>> { { true, false }, { false, true } }));
    EXPECT_TRUE (host.commits.empty());
    EXPECT_EQ (editor->getShownParameters().eqMidGainDb, 4.0);
}

// Two windows of one strip: each commit carries only its own change, so neither reverts the other.
TEST_F (InsertEditorControls, EqualiserAndCompressorOfOneStripNeverRevertEachOther)
{
    // Both editors are made before any change, so the compressor's copy of the strip still holds
    // the old equaliser gain when it commits.
    auto equaliser = host.makeEditor (true);
    auto compressor = host.makeEditor (false);

    auto& lowGain = knobOf (*equaliser, ControlId::eqLowGain).slider;
    MouseGesture (lowGain).dragFromTo (knobPoint (lowGain), knobPoint (lowGain) + juce::Point<float> (0, -30), 3);
    const double equalised = host.strip.eqLowGainDb;
    // Makes sure the first drag really moved the gain. With no change, the check that it survives
    // would prove nothing.
    ASSERT_GT (equalised, 1.0);

    auto& threshold = knobOf (*compressor, ControlId::compressorThreshold).slider;
    MouseGesture (threshold).dragFromTo (knobPoint (threshold), knobPoint (threshold) + juce::Point<float> (0, 30), 3);

    // If the compressor's whole copy were written to the strip, this gain would go back to 0.
    EXPECT_EQ (host.strip.eqLowGainDb, equalised);
    EXPECT_LT (host.strip.compressorThresholdDb, -18.0);
    for (const auto& commit : host.commits)
        EXPECT_EQ (changedInsertFields (commit.before, commit.after).size(), 1);
}

// What the host writes for a commit: this kind's changed fields over the strip's current ones.
TEST (InsertEditorCommitMerge, OnlyTheEditorsOwnChangedFieldsAreWritten)
{
    // The strip as it stands when the commit arrives. It differs from the editor's view in one
    // compressor field and one equaliser field, so an overwrite from either kind of editor shows
    // up.
    InsertParameters current;
    current.compressorThresholdDb = -30.0;   // changed meanwhile in the other window
    current.eqMidQ = 2.0;

    struct Case
    {
        const char* name;
        bool equaliser;
        std::function<void (InsertParameters&)> change;
        // An empty list means that the strip must keep all its current values.
        juce::StringArray expectedChanges;   // against current
    };
    // A field is written only if it passes two tests: it belongs to the editor's kind, and it
    // differs between before and after by more than rounding. 1e-10 is too small, and a ratio
    // changed by the equaliser is of the wrong kind.
    const std::vector<Case> cases {
        { "an equaliser gain", true, [] (auto& p) { p.eqLowGainDb = 5.0; }, { "eqLowGainDb" } },
        { "a switch", true, [] (auto& p) { p.eqLowPassEnabled = true; }, { "eqLowPassEnabled" } },
        { "a tenth-decimal difference", true, [] (auto& p) { p.eqLowGainDb += 1.0e-10; }, {} },
        { "compressor fields from the equaliser", true, [] (auto& p) { p.compressorRatio = 9.0; }, {} },
        { "a threshold", false, [] (auto& p) { p.compressorThresholdDb = -12.0; }, { "compressorThresholdDb" } },
        { "equaliser fields from the compressor", false, [] (auto& p) { p.eqHighPassEnabled = true; p.eqMidQ = 3.0; }, {} },
    };

    for (const auto& c : cases)
    {
        // Default values, so it lacks the -30 dB and the Q of 2 held by current. Copying after as
        // a whole would bring the old values back.
        InsertParameters before;   // as the editor last saw the strip
        auto after = before;
        c.change (after);
        EXPECT_EQ (changedInsertFields (current, mergeInsertEdit (current, before, after, c.equaliser)), c.expectedChanges)
            << c.name;
    }

    InsertParameters before, after;
    after.compressorThresholdDb = -12.0;
    const auto merged = mergeInsertEdit (current, before, after, false);
    // Where both sides changed the same field, the commit wins: -12 replaces -30. The Q of 2,
    // untouched by this edit, stays.
    EXPECT_EQ (merged.compressorThresholdDb, -12.0);
    EXPECT_EQ (merged.eqMidQ, 2.0);
}

//==============================================================================
TEST_F (InsertEditorControls, PollAdoptsTheHostsValuesWithoutReportingThem)
{
    auto editor = host.makeEditor (true);
    host.clearLog();

    // Writes to the strip directly, without a callback, so the poll is the editor's only way to
    // learn of it.
    host.strip.eqMidGainDb = -7.5;       // an undo in the main window
    host.strip.eqHighPassEnabled = true;
    editor->timerCallback();

    EXPECT_EQ (knobOf (*editor, ControlId::eqMidGain).slider.getValue(), -7.5);
    EXPECT_EQ (editor->getShownParameters().eqMidGainDb, -7.5);
    // The committed copy moves along with the knob. If only the screen changed, the next commit
    // would give 0 as its state before, and undoing it would lose the -7.5.
    EXPECT_EQ (editor->getCommittedParameters().eqMidGainDb, -7.5);
    EXPECT_TRUE (editor->getHighPassButton().getToggleState());
    EXPECT_TRUE (knobOf (*editor, ControlId::eqHighPassFrequency).slider.isEnabled());
    // Adopting values must stay silent, or the editor would report the host's own undo as a new
    // edit.
    EXPECT_TRUE (host.events.empty());

    // Within 1e-9 the knob is left alone.
    host.strip.eqMidGainDb = -7.5 + 1.0e-10;
    editor->timerCallback();
    // Compared exactly: the knob still holds -7.5 and has not taken the extra 1e-10.
    EXPECT_EQ (knobOf (*editor, ControlId::eqMidGain).slider.getValue(), -7.5);

    // The next change carries the adopted value as its state before.
    typeIntoValueBox (knobOf (*editor, ControlId::eqMidGain).slider, "2");
    ASSERT_EQ (host.commits.size(), 1u);
    // Compared with a tolerance, since the state before may hold either -7.5 or the value 1e-10
    // away from it.
    EXPECT_NEAR (host.commits[0].before.eqMidGainDb, -7.5, 1e-9);
}

TEST_F (InsertEditorControls, AKnobHeldByTheUserIsNotMovedByThePoll)
{
    auto editor = host.makeEditor (true);
    auto& slider = knobOf (*editor, ControlId::eqLowGain).slider;
    host.clearLog();

    MouseGesture gesture (slider);
    // Press and release are sent separately so that a poll can fall between them.
    gesture.down (knobPoint (slider));
    host.strip.eqLowGainDb = 9.0;
    editor->timerCallback();
    // The strip says 9 dB, but the knob stays under the user's hand. Moving it would make the drag
    // jump.
    EXPECT_EQ (slider.getValue(), 0.0);
    gesture.up (knobPoint (slider));

    // The value passed over is not lost: the first poll after the release adopts it.
    editor->timerCallback();
    EXPECT_EQ (slider.getValue(), 9.0);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (InsertEditorControls, AGoneStripLeavesTheValuesAndStillReceivesCommits)
{
    host.strip.eqLowGainDb = 3.0;
    auto editor = host.makeEditor (true);
    host.stripExists = false;
    // Changed after the strip has gone, so a poll that still read it would show -12 in place of 3.
    host.strip.eqLowGainDb = -12.0;
    editor->timerCallback();
    EXPECT_EQ (editor->getShownParameters().eqLowGainDb, 3.0);

    MouseGesture (knobOf (*editor, ControlId::eqLowGain).slider).wheel ({ 40, 40 }, 0.0f, 0.3f);
    // The editor does not decide whether the strip exists: it still sends the commit and leaves
    // that to the host.
    EXPECT_EQ (host.commits.size(), 1u);
}

TEST_F (InsertEditorControls, TheSwitchFollowsThePluginSwitchedElsewhere)
{
    auto editor = host.makeEditor (true);
    host.clearLog();
    // The enabled flag counts only when a plugin was found, so both are set.
    host.telemetry.pluginFound = true;
    host.telemetry.pluginEnabled = false;   // switched off from the mixer

    editor->timerCallback();
    EXPECT_FALSE (editor->isEffectEnabled());
    EXPECT_EQ (editor->getEffectEnabledButton().getButtonText(), "BYPASS");
    // Following the mixer is not a user's action, so no switch is reported back.
    EXPECT_TRUE (host.events.empty());

    // Without a plugin the switch keeps what it shows.
    host.telemetry = {};
    editor->timerCallback();
    EXPECT_FALSE (editor->isEffectEnabled());
}

TEST_F (InsertEditorControls, ABackgroundWindowPollsOnEverySixthTick)
{
    auto editor = host.makeEditor (true);
    // Kept off the desktop by the last argument, so the window cannot become the active one.
    juce::DocumentWindow window ("EQ", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setContentNonOwned (editor.get(), true);
    ASSERT_FALSE (window.isActiveWindow());
    host.clearLog();

    for (int i = 0; i < 5; ++i)
        editor->timerCallback();
    // Five ticks are skipped without asking the host at all, which is where the saving lies; the
    // sixth one polls.
    EXPECT_EQ (host.polls, 0);
    editor->timerCallback();
    EXPECT_EQ (host.polls, 1);
    for (int i = 0; i < 6; ++i)
        editor->timerCallback();
    // The count starts again after each poll, so six more ticks bring exactly one more.
    EXPECT_EQ (host.polls, 2);

    window.clearContentComponent();
    editor->timerCallback();   // no window: every tick
    EXPECT_EQ (host.polls, 3);
}

TEST_F (InsertEditorControls, ASampleRateThatCannotBeUsedIsTakenAs44100)
{
    // Zero, a rate just too low, and NaN. NaN makes every ordered comparison false, so a bare test
    // for being below a limit would let it through.
    for (double rate : { 0.0, 999.0, std::nan ("") })
        EXPECT_EQ (host.makeEditor (true, rate)->getSampleRate(), 44100.0);
    // A usable rate is kept as given.
    EXPECT_EQ (host.makeEditor (true, 96000.0)->getSampleRate(), 96000.0);
}

//==============================================================================
TEST_F (InsertEditorControls, EveryControlExplainsItselfInBothLanguages)
{
    struct Case
    {
        bool equaliser;
        ControlId knob;
        const char* french;
        const char* english;
    };
    // The end of each text is the value a double-click sets, written in the knob's own format. It
    // must therefore follow both the default and the language: 18,0 kHz in French, 18.0 kHz in
    // English.
    const Case cases[] {
        { true, ControlId::eqLowGain, "Gain LF — Maj : réglage fin · Double-clic : 0,0 dB",
          "LF gain — Shift: fine adjustment · Double-click: 0.0 dB" },
        { true, ControlId::eqLowPassFrequency, "Fréquence coupe-haut — Maj : réglage fin · Double-clic : 18,0 kHz",
          "High-cut frequency — Shift: fine adjustment · Double-click: 18.0 kHz" },
        { true, ControlId::eqMidQ, "Q LMF — Maj : réglage fin · Double-clic : 1,00",
          "LMF Q — Shift: fine adjustment · Double-click: 1.00" },
        { false, ControlId::compressorThreshold, "Seuil du compresseur — Maj : réglage fin · Double-clic : -18,0 dB",
          "Compressor threshold — Shift: fine adjustment · Double-click: -18.0 dB" },
        { false, ControlId::compressorRatio, "Ratio du compresseur — Maj : réglage fin · Double-clic : 4,0:1",
          "Compressor ratio — Shift: fine adjustment · Double-click: 4.0:1" },
        { false, ControlId::compressorAttack, "Attaque du compresseur — Maj : réglage fin · Double-clic : 10 ms",
          "Compressor attack — Shift: fine adjustment · Double-click: 10 ms" },
    };

    for (auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        // Set before the editors below are built and kept for the whole pass, so their texts are
        // made and compared in the same language.
        ScopedLanguage scoped (language);
        for (bool equaliser : { true, false })
        {
            auto editor = host.makeEditor (equaliser);
            // Looks through the whole editor, so a control added without a tooltip fails here even
            // if it has no row in the table.
            EXPECT_TRUE (controlsWithoutTooltip (*editor).empty());
            EXPECT_EQ (editor->getKnobs().size(), equaliser ? 14u : 6u);
        }
        for (const auto& c : cases)
        {
            auto editor = host.makeEditor (c.equaliser);
            EXPECT_EQ (knobOf (*editor, c.knob).slider.getTooltip(),
                       utf8 (language == InterfaceLanguage::French ? c.french : c.english));
        }
    }
}

} // namespace
} // namespace zendrel::test
