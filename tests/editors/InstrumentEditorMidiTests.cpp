// Controller input to the instrument editor: the fixed mapping per page, learned controls, and
// the right-click menu that learns or forgets a control.

#include "InstrumentEditorTestHost.h"

namespace zendrel::test
{
namespace
{
// One message and what must come of it: `used` is the expected return value of the handler, and
// `holds` is checked on the host's track afterwards. The two are independent, since a message can
// be used and still leave the state as it was.
struct Case
{
    const char* what;
    juce::MidiMessage message;
    bool used;
    std::function<bool (const InstrumentEditorState&)> holds;
};

// Gives each case a new host and editor, so a value set by one message cannot leak into the next.
// `prepare` changes the track before the editor is built, which lets a table start from a state
// other than the default.
void runCases (bool samplerPage, const std::function<void (InstrumentEditorState&)>& prepare, const std::vector<Case>& cases,
               const std::function<bool (InstrumentEditorComponent&, const juce::MidiMessage&)>& send)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InstrumentTestHost host (samplerPage);
        prepare (host.track);
        // Copied after `prepare`, so the comparison below sees what the message did and not the
        // preparation.
        const auto before = host.track;
        auto editor = host.makeEditor();
        EXPECT_EQ (send (*editor, c.message), c.used);
        runMessageLoop();   // the fixed mapping sets knobs asynchronously
        EXPECT_TRUE (c.holds (host.track));
        const bool changed = ! instrumentEditorStatesEqual (before, host.track);
        // A change must arrive as exactly one begin and commit pair. A message that leaves the
        // state equal, such as an encoder at rest, must log nothing even though it counts as used.
        EXPECT_EQ (host.takeLog(), changed ? "begin | commit" : "");
    }
}

// Stands for the track of a newly made host. The predicates for unchanged state compare against
// it, so it has to match the state the host starts with.
InstrumentEditorState defaultState()
{
    InstrumentEditorState s;
    s.trackName = "Basse";
    return s;
}

// Everything goes out on channel 1; `value` is the 7-bit controller value, 0 to 127.
const auto controllerMessage = [] (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); };

TEST (InstrumentEditorController, SynthesiserPageMapping)
{
    const auto unchanged = [] (const InstrumentEditorState& s) { return instrumentEditorStatesEqual (s, defaultState()); };
    // Knobs map 0 and 127 to the ends of their range. For the cutoff, 64 / 127 is about 0.504 of
    // the travel: a linear scale would give about 10 kHz and a purely logarithmic one about 650
    // Hz, so the 950 to 1100 Hz window catches either replacing the skew. Encoders 114 and 28 are
    // relative around 64: from saw, waveform 2, a 63 steps to 1 and a 65 to 3.
    runCases (false, [] (InstrumentEditorState&) {},
              {
                  { "74 at 127: cutoff 20 kHz", controllerMessage (74, 127), true, [] (auto& s) { return s.synth.cutoffHz == 20000.0; } },
                  { "74 at 0: cutoff 20 Hz", controllerMessage (74, 0), true, [] (auto& s) { return s.synth.cutoffHz == 20.0; } },
                  { "74 at 64: near 1 kHz, as the skew puts it", controllerMessage (74, 64), true,
                    [] (auto& s) { return s.synth.cutoffHz > 950.0 && s.synth.cutoffHz < 1100.0; } },
                  { "71: resonance", controllerMessage (71, 127), true, [] (auto& s) { return s.synth.resonance == 1.0; } },
                  { "17: release", controllerMessage (17, 0), true, [] (auto& s) { return s.synth.releaseSeconds == 0.01; } },
                  { "82: attack", controllerMessage (82, 127), true, [] (auto& s) { return s.synth.attackSeconds == 5.0; } },
                  { "83: decay", controllerMessage (83, 0), true, [] (auto& s) { return s.synth.decaySeconds == 0.001; } },
                  { "85: sustain", controllerMessage (85, 0), true, [] (auto& s) { return s.synth.sustainLevel == 0.0; } },
                  { "76: LFO rate", controllerMessage (76, 127), true, [] (auto& s) { return s.synth.lfoRateHz == 20.0; } },
                  { "77: LFO depth", controllerMessage (77, 127), true, [] (auto& s) { return s.synth.lfoDepth == 1.0; } },
                  { "93: level", controllerMessage (93, 0), true, [] (auto& s) { return s.synth.masterLevelDb == -60.0; } },
                  { "encoder at rest", controllerMessage (114, 64), true, unchanged },
                  { "encoder down: saw to triangle", controllerMessage (114, 63), true, [] (auto& s) { return s.synth.waveform == 1; } },
                  { "encoder 28 up: saw to square", controllerMessage (28, 65), true, [] (auto& s) { return s.synth.waveform == 3; } },
                  { "18 is the sampler's only", controllerMessage (18, 100), false, unchanged },
                  { "115 is the sampler's only", controllerMessage (115, 127), false, unchanged },
                  { "a controller outside the map", controllerMessage (7, 100), false, unchanged },
                  { "a note", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), false, unchanged },
              },
              [] (InstrumentEditorComponent& e, const juce::MidiMessage& m) { return e.handleControllerMidi (m); });

    // Needs its own run because the wrap shows only from the last waveform: 3 plus one step gives
    // 0.
    runCases (false, [] (InstrumentEditorState& s) { s.synth.waveform = 3; },
              { { "encoder up from square wraps to sine", controllerMessage (114, 65), true, [] (auto& s) { return s.synth.waveform == 0; } } },
              [] (InstrumentEditorComponent& e, const juce::MidiMessage& m) { return e.handleControllerMidi (m); });
}

TEST (InstrumentEditorController, SamplerPageMapping)
{
    const auto send = [] (InstrumentEditorComponent& e, const juce::MidiMessage& m) { return e.handleControllerMidi (m); };
    // Several numbers change meaning with the page: 85 is sustain on the synthesiser page and
    // attack here. Region start stops at 0.99 for 127, compared with a tolerance because it is a
    // computed fraction. An encoder moves one step however far the value is from 64: 70 goes from
    // mode 0 to 1, and 10 goes down from 0, wrapping to 2. For reverse, 0 is consumed without
    // effect, while a value as low as 1 switches it on.
    runCases (true, [] (InstrumentEditorState&) {},
              {
                  { "74: region start", controllerMessage (74, 127), true, [] (auto& s) { return std::abs (s.sampler.startRatio - 0.99) < 1.0e-9; } },
                  { "71: region end", controllerMessage (71, 64), true, [] (auto& s) { return s.sampler.endRatio < 0.6 && s.sampler.endRatio > 0.4; } },
                  { "77: transposition", controllerMessage (77, 127), true, [] (auto& s) { return s.sampler.transposeSemitones == 12; } },
                  { "76: root note", controllerMessage (76, 0), true, [] (auto& s) { return s.samplerRootNote == 0; } },
                  { "85: attack", controllerMessage (85, 127), true, [] (auto& s) { return s.sampler.attackSeconds == 1.0; } },
                  { "17 moves the release knob even while it is disabled", controllerMessage (17, 127), true,
                    [] (auto& s) { return s.sampler.releaseSeconds == 2.0 && s.sampler.mode == 0; } },
                  { "18 too", controllerMessage (18, 127), true, [] (auto& s) { return s.sampler.releaseSeconds == 2.0; } },
                  { "115 at 0: nothing", controllerMessage (115, 0), true, [] (auto& s) { return ! s.sampler.reverse; } },
                  { "118: reverse", controllerMessage (118, 1), true, [] (auto& s) { return s.sampler.reverse; } },
                  { "encoder up: ONE SHOT to GATE", controllerMessage (114, 70), true, [] (auto& s) { return s.sampler.mode == 1; } },
                  { "encoder down: ONE SHOT to LOOP", controllerMessage (28, 10), true, [] (auto& s) { return s.sampler.mode == 2; } },
              },
              send);

    // Mode 2 is the last one, so a step up must come back to 0.
    runCases (true, [] (InstrumentEditorState& s) { s.sampler.mode = 2; },
              { { "encoder up from LOOP wraps to ONE SHOT", controllerMessage (114, 65), true, [] (auto& s) { return s.sampler.mode == 0; } } },
              send);
}

TEST (InstrumentEditorController, LearnedControls)
{
    // Like the cases above, but the target is named by a control id instead of following from the
    // controller number.
    struct Learned
    {
        const char* id;
        juce::MidiMessage message;
        bool used;
        std::function<bool (const InstrumentEditorState&)> holds;
    };
    const auto noteOn = juce::MidiMessage::noteOn (3, 40, (juce::uint8) 90);
    // Serves refused messages and also used ones that land on the current value, such as the
    // octave at 64 or reverse at 63.
    const auto defaults = [] (const InstrumentEditorState& s) { return instrumentEditorStatesEqual (s, defaultState()); };
    // The kind of control decides what a message does. Knobs scale a controller value and refuse
    // notes. Choices spread 0 to 127 over their entries, so 64 picks the middle of the three
    // sampler modes, while a note steps to the next entry. Reverse is switched by a note, or by a
    // controller with the threshold between 63 and 64, unlike the fixed mapping, where 1 is
    // enough. The file, the waveform display, the keyboard, a note-off and an id from another
    // editor are refused.
    const Learned cases[] {
        { "instrument-synth-cutoff", controllerMessage (20, 127), true, [] (auto& s) { return s.synth.cutoffHz == 20000.0; } },
        { "instrument-synth-cutoff", noteOn, false, defaults },
        { "instrument-sampler-root", controllerMessage (20, 127), true, [] (auto& s) { return s.samplerRootNote == 127; } },
        { "instrument-synth-waveform", noteOn, true, [] (auto& s) { return s.synth.waveform == 3; } },
        { "instrument-synth-waveform", controllerMessage (20, 0), true, [] (auto& s) { return s.synth.waveform == 0; } },
        { "instrument-synth-octave", controllerMessage (20, 64), true, defaults },
        { "instrument-synth-octave", controllerMessage (20, 127), true, [] (auto& s) { return s.synth.octave == 1; } },
        { "instrument-synth-lfo-target", noteOn, true, [] (auto& s) { return s.synth.lfoTarget == 2; } },
        { "instrument-sampler-mode", controllerMessage (20, 64), true, [] (auto& s) { return s.sampler.mode == 1; } },
        { "instrument-sampler-reverse", noteOn, true, [] (auto& s) { return s.sampler.reverse; } },
        { "instrument-sampler-reverse", controllerMessage (20, 64), true, [] (auto& s) { return s.sampler.reverse; } },
        { "instrument-sampler-reverse", controllerMessage (20, 63), true, defaults },
        { "instrument-sampler-file", controllerMessage (20, 64), false, defaults },
        { "instrument-sampler-waveform", controllerMessage (20, 64), false, defaults },
        { "instrument-keyboard", noteOn, false, defaults },
        { "instrument-synth-waveform", juce::MidiMessage::noteOff (1, 60), false, defaults },
        { "groove-volume-0", controllerMessage (20, 64), false, defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.message.getDescription());
        // Built without the sampler flag, yet the sampler ids in the table must still take effect:
        // a learned control does not depend on the page shown.
        InstrumentTestHost host;
        auto editor = host.makeEditor();
        EXPECT_EQ (editor->applyMidiLearnedControl (c.id, c.message), c.used);   // set at once
        // Read without running the message loop, so this fails if a learned control is ever set
        // asynchronously like the fixed mapping.
        EXPECT_TRUE (c.holds (host.track));
    }
}

TEST (InstrumentEditorController, RightClickOffersMidiLearn)
{
    // `at` is relative to the component returned by `target`. `item` is the entry to choose, 1 to
    // learn and 2 to forget; 0 means that no menu may open.
    struct MenuCase
    {
        const char* what;
        bool sampler;
        std::function<juce::Component& (InstrumentEditorComponent&)> target;
        juce::Point<float> at;
        int item;
        const char* log;
    };
    // Text boxes and labels are inner children without an id of their own to report, so the log
    // must name the knob or combo box around them. The painted caption is no component: the click
    // lands on the editor itself, which has nothing to learn.
    const MenuCase cases[] {
        { "a knob", false, [] (auto& e) -> juce::Component& { return knobOf (e, "instrument-synth-cutoff"); }, { 40.0f, 40.0f }, 1,
          "learn instrument-synth-cutoff" },
        { "a knob's text box addresses the knob", false,
          [] (auto& e) -> juce::Component& { return *knobOf (e, "instrument-synth-lfo-depth").getChildComponent (0); }, { 3.0f, 3.0f }, 2,
          "forget instrument-synth-lfo-depth" },
        { "the keyboard", false, [] (auto& e) -> juce::Component& { return e.getKeyboard(); }, { 30.0f, 80.0f }, 1, "learn instrument-keyboard" },
        { "a combo box's label", false,
          [] (auto& e) -> juce::Component& { return *controlById<juce::ComboBox> (e, "instrument-synth-octave").getChildComponent (0); },
          { 3.0f, 3.0f }, 1, "learn instrument-synth-octave" },
        { "a knob's caption, painted by the editor", false, [] (auto& e) -> juce::Component& { return e; }, { 380.0f, 300.0f }, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InstrumentTestHost host (c.sampler);
        auto editor = host.makeEditor();
        auto& target = c.target (*editor);
        // Calls the editor's handler directly with an event that originates from the target, so
        // the target's own mouse handling stays out of the result.
        editor->mouseDown (MouseGesture (target).makeEvent (c.at, rightButton(), 1, false));
        auto* menu = findOpenMenu();   // shown at once; left open in the background it would close itself
        ASSERT_EQ (menu != nullptr, c.item != 0);
        // A null menu is the expected outcome for the case with item 0, so it must not reach the
        // choice below.
        if (menu != nullptr)
        {
            chooseMenuItem (*menu, c.item);
            // The choice is delivered through the message loop; the log would be read too early
            // without this.
            runMessageLoop (60);
        }
        // The exact match also proves that a right click on these controls opens no edit.
        EXPECT_EQ (host.takeLog(), c.log);
    }
}

TEST (InstrumentEditorController, RightClickOnTheWaveformAlsoMovesTheNearerHandle)
{
    InstrumentTestHost host (true);
    auto editor = host.makeEditor();
    auto& display = controlById<juce::Component> (*editor, "instrument-sampler-waveform");
    const auto event = MouseGesture (display).makeEvent ({ 200.0f, 100.0f }, rightButton(), 1, false);
    // The same event goes first to the display and then to the editor, the order in which JUCE
    // serves a component and its mouse listeners. The display moves the handle, the editor opens
    // the menu.
    display.mouseDown (event);
    editor->mouseDown (event);
    auto* menu = findOpenMenu();
    ASSERT_NE (menu, nullptr);
    chooseMenuItem (*menu, 1);
    runMessageLoop (60);
    // The edit must be closed before learning starts, and without a mouse-up, since none is sent
    // here.
    EXPECT_EQ (host.takeLog(), "begin | commit | learn instrument-sampler-waveform");
    // The wave area starts 10 pixels into the display and is 1076 wide, so x = 200 lies near (200
    // - 10) / 1076, about 0.18, closer to the start handle than to the end.
    EXPECT_GT (host.track.sampler.startRatio, 0.1);
}

} // namespace
} // namespace zendrel::test
