// The instrument editor's gestures on both pages with the callbacks and states they send, what
// it takes from the host's getters, the audition keyboard and the sample's waveform.

#include "InstrumentEditorTestHost.h"

namespace zendrel::test
{
namespace
{
// Holds a host and the editor opened on it. The editor is created by the first call that needs it,
// so whatever a test writes into the host before that call is part of the editor's starting state.
struct Rig
{
    explicit Rig (bool sampler = false) : host (sampler) {}

    InstrumentEditorComponent& editor()
    {
        if (component == nullptr)
            component = host.makeEditor();
        return *component;
    }

    template <typename Type>
    Type& control (const juce::String& id)
    {
        return controlById<Type> (editor(), id);
    }

    // The host is declared first and therefore destroyed last, so it still exists while the
    // editor's destructor sends its final callbacks.
    InstrumentTestHost host;
    std::unique_ptr<InstrumentEditorComponent> component;
};

// One action with its expected outcome: the callbacks it must cause, in order and separated by
// bars, and a condition on the host's state afterwards. An empty log means that the action must
// not reach the host at all.
struct Step
{
    const char* what;
    std::function<void (Rig&)> act;
    const char* log;
    std::function<bool (const InstrumentEditorState&)> holds;
};

// The steps share one rig, so each starts from the state the previous one left and their order
// matters.
void runSteps (Rig& rig, const std::vector<Step>& steps)
{
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto commitsBefore = rig.host.commits.size();
        const auto stateBefore = rig.host.track;
        step.act (rig);
        // Taking the log also empties it, so each step sees only its own callbacks.
        EXPECT_EQ (rig.host.takeLog(), step.log);
        EXPECT_TRUE (step.holds (rig.host.track));
        // After every step the editor and the host must hold the same state, even when the host
        // limited nothing and nothing was sent.
        EXPECT_TRUE (instrumentEditorStatesEqual (rig.editor().getState(), rig.host.track));
        // The old commit count is the index of the first new commit, if there is one. Later
        // commits of the same step are not compared here.
        if (rig.host.commits.size() > commitsBefore)
        {
            // Each commit's before is the state just before it.
            EXPECT_TRUE (instrumentEditorStatesEqual (rig.host.commits[commitsBefore].first, stateBefore));
        }
    }
}

void choose (Rig& rig, const char* comboId, int item)
{
    // Item numbers start at 1, because 0 means no selection in a ComboBox: item 4 is waveform 3.
    // The synchronous notification makes the callbacks run before the log is read.
    rig.control<juce::ComboBox> (comboId).setSelectedId (item, juce::sendNotificationSync);
}

void type (Rig& rig, const char* knobId, const char* text)
{
    // The texts contain characters outside ASCII in places, so they are decoded as UTF-8
    // explicitly.
    typeIntoSlider (knobOf (rig.editor(), knobId), juce::String::fromUTF8 (text));
}

void doubleClick (Rig& rig, const char* knobId)
{
    auto& knob = knobOf (rig.editor(), knobId);
    // The gesture is aimed at the dial, since the knob component also contains its text field.
    MouseGesture (knob).doubleClick (dialCentre (knob));
}

TEST (InstrumentEditorGestures, SynthesiserPage)
{
    Rig rig;
    // Typed text is read with a decimal comma and the unit that follows, so "1,5 kHz" is 1500 Hz
    // and "45 %" is 0.45. The resonance is typed on its displayed scale, where 10,0 stands for
    // 0.5. A text without digits gives the minimum, and "-inf" gives the lowest level, -60 dB.
    // Repeating a value that is already set must send nothing, not even a begin.
    runSteps (rig, {
        { "waveform Carrée", [] (Rig& r) { choose (r, "instrument-synth-waveform", 4); }, "begin | commit",
          [] (auto& s) { return s.synth.waveform == 3; } },
        { "the item already chosen", [] (Rig& r) { choose (r, "instrument-synth-waveform", 4); }, "",
          [] (auto& s) { return s.synth.waveform == 3; } },
        { "waveform Sinusoïdale", [] (Rig& r) { choose (r, "instrument-synth-waveform", 1); }, "begin | commit",
          [] (auto& s) { return s.synth.waveform == 0; } },
        { "octave +1", [] (Rig& r) { choose (r, "instrument-synth-octave", 3); }, "begin | commit",
          [] (auto& s) { return s.synth.octave == 1; } },
        { "LFO on the filter", [] (Rig& r) { choose (r, "instrument-synth-lfo-target", 2); }, "begin | commit",
          [] (auto& s) { return s.synth.lfoTarget == 1; } },
        { "cutoff typed in kHz", [] (Rig& r) { type (r, "instrument-synth-cutoff", "1,5 kHz"); }, "begin | commit",
          [] (auto& s) { return s.synth.cutoffHz == 1500.0; } },
        { "attack typed 1,5", [] (Rig& r) { type (r, "instrument-synth-attack", "1,5"); }, "begin | commit",
          [] (auto& s) { return s.synth.attackSeconds == 1.5; } },
        { "attack typed without digits: its minimum", [] (Rig& r) { type (r, "instrument-synth-attack", "vite"); }, "begin | commit",
          [] (auto& s) { return s.synth.attackSeconds == 0.001; } },
        { "sustain typed as a percentage", [] (Rig& r) { type (r, "instrument-synth-sustain", "45 %"); }, "begin | commit",
          [] (auto& s) { return std::abs (s.synth.sustainLevel - 0.45) < 1.0e-9; } },
        { "resonance typed as shown", [] (Rig& r) { type (r, "instrument-synth-resonance", "10,0"); }, "begin | commit",
          [] (auto& s) { return std::abs (s.synth.resonance - 0.5) < 1.0e-9; } },
        { "level typed -inf", [] (Rig& r) { type (r, "instrument-synth-level", "-inf"); }, "begin | commit",
          [] (auto& s) { return s.synth.masterLevelDb == -60.0; } },
        { "double-click on the level: back to 0 dB", [] (Rig& r) { doubleClick (r, "instrument-synth-level"); }, "begin | commit",
          [] (auto& s) { return s.synth.masterLevelDb == 0.0; } },
        { "double-click on a knob at its default", [] (Rig& r) { doubleClick (r, "instrument-synth-level"); }, "",
          [] (auto& s) { return s.synth.masterLevelDb == 0.0; } },
        { "a knob set to the value it has", [] (Rig& r) { knobOf (r.editor(), "instrument-synth-decay").setValue (0.25, juce::sendNotificationSync); },
          "", [] (auto& s) { return s.synth.decaySeconds == 0.25; } },
    });

    EXPECT_EQ (rig.control<juce::ComboBox> ("instrument-synth-waveform").getText(), juce::String::fromUTF8 ("Sinusoïdale"));
    // The display uses the same comma and unit that the typed text above was read with.
    EXPECT_EQ (knobOf (rig.editor(), "instrument-synth-cutoff").getTextFromValue (1500.0), "1,50 kHz");
}

TEST (InstrumentEditorGestures, AKnobDragIsOneGesture)
{
    Rig rig;
    auto& knob = knobOf (rig.editor(), "instrument-synth-decay");
    const auto dial = dialCentre (knob);

    // Three mouse moves give three commits but a single begin, so the host can treat the whole
    // drag as one step. Moving upwards raises the value.
    MouseGesture (knob).dragFromTo (dial, dial + juce::Point<float> (0.0f, -18.0f), 3);
    EXPECT_EQ (rig.host.takeLog(), "begin | commit | commit | commit");
    ASSERT_EQ (rig.host.commits.size(), 3u);
    // The commits form a chain, each starting from the state in which the one before it ended.
    for (size_t i = 1; i < 3; ++i)
        EXPECT_TRUE (instrumentEditorStatesEqual (rig.host.commits[i].first, rig.host.commits[i - 1].second));
    EXPECT_GT (rig.host.track.synth.decaySeconds, 0.25);

    // Released and dragged again: a new gesture.
    MouseGesture (knob).dragFromTo (dial, dial + juce::Point<float> (0.0f, 12.0f), 2);
    EXPECT_EQ (rig.host.takeLog(), "begin | commit | commit");
}

TEST (InstrumentEditorGestures, SamplerPage)
{
    // A sampler track opens on the sampler page, in one shot mode.
    Rig rig (true);
    EXPECT_FALSE (knobOf (rig.editor(), "instrument-sampler-release").isEnabled());   // one shot has no release

    // START and END keep a distance of 0.01. With END at 1 % the limit for START is 0, where it
    // already is, so typing 50 % sends nothing; with END at 80 %, 90 % becomes 79 %. Note names
    // put middle C, 60, at C3, so C4 is 72 and A2 is 57. The release can be edited because the
    // first step chose the gate mode.
    runSteps (rig, {
        { "GATE", [] (Rig& r) { choose (r, "instrument-sampler-mode", 2); }, "begin | commit",
          [] (auto& s) { return s.sampler.mode == 1; } },
        { "REVERSE", [] (Rig& r) { MouseGesture (r.control<juce::Button> ("instrument-sampler-reverse")).click ({ 10.0f, 10.0f }); },
          "begin | commit", [] (auto& s) { return s.sampler.reverse; } },
        { "END down to 1 %", [] (Rig& r) { type (r, "instrument-sampler-end", "1 %"); }, "begin | commit",
          [] (auto& s) { return std::abs (s.sampler.endRatio - 0.01) < 1.0e-9; } },
        { "START cannot pass END - 0.01", [] (Rig& r) { type (r, "instrument-sampler-start", "50 %"); }, "",
          [] (auto& s) { return s.sampler.startRatio == 0.0; } },
        { "END at 80 %", [] (Rig& r) { type (r, "instrument-sampler-end", "80 %"); }, "begin | commit",
          [] (auto& s) { return std::abs (s.sampler.endRatio - 0.8) < 1.0e-9; } },
        { "START at 90 % stops at 79 %", [] (Rig& r) { type (r, "instrument-sampler-start", "90 %"); }, "begin | commit",
          [] (auto& s) { return std::abs (s.sampler.startRatio - 0.79) < 1.0e-9; } },
        { "transposition +3", [] (Rig& r) { type (r, "instrument-sampler-transpose", "+3"); }, "begin | commit",
          [] (auto& s) { return s.sampler.transposeSemitones == 3; } },
        { "root note typed as a name", [] (Rig& r) { type (r, "instrument-sampler-root", "C4"); }, "begin | commit",
          [] (auto& s) { return s.samplerRootNote == 72; } },
        { "root note typed as shown", [] (Rig& r) { type (r, "instrument-sampler-root", "A2 (57)"); }, "begin | commit",
          [] (auto& s) { return s.samplerRootNote == 57; } },
        { "release in gate mode", [] (Rig& r) { type (r, "instrument-sampler-release", "500 ms"); }, "begin | commit",
          [] (auto& s) { return s.sampler.releaseSeconds == 0.5; } },
        { "the sample button asks the host", [] (Rig& r) { MouseGesture (r.control<juce::Button> ("instrument-sampler-change")).click ({ 10.0f, 10.0f }); },
          "choose sample", [] (auto& s) { return s.sampler.releaseSeconds == 0.5; } },
    });

    // The gate mode chosen in the first step has enabled the knob that was disabled at the start.
    EXPECT_TRUE (knobOf (rig.editor(), "instrument-sampler-release").isEnabled());
    EXPECT_EQ (knobOf (rig.editor(), "instrument-sampler-root").getTextFromValue (57.0), "A2 (57)");
}

TEST (InstrumentEditorGestures, RegionHandlesOnTheWaveform)
{
    struct Region
    {
        Rig rig { true };
        juce::Component* display = nullptr;
        juce::Rectangle<int> wave;

        Region (double start, double end)
        {
            // The ratios are written before the first call to control(), which creates the editor,
            // so the handles start at these positions.
            rig.host.track.sampler.startRatio = start;
            rig.host.track.sampler.endRatio = end;
            display = &rig.control<juce::Component> ("instrument-sampler-waveform");
            // The wave area is computed from the size of the component, so the ratios below land
            // where the handles are drawn.
            wave = waveformWaveArea (display->getWidth(), display->getHeight());
        }

        // Ratios outside 0 to 1 are allowed and give points beyond the edges, as when the mouse
        // leaves the display during a drag.
        juce::Point<float> at (double ratio) const { return { (float) (wave.getX() + wave.getWidth() * ratio), 100.0f }; }
    };

    {
        SCOPED_TRACE ("a press on the END handle changes nothing; the drag is one gesture; END stops after START");
        Region r (0.25, 0.75);
        MouseGesture gesture (*r.display);
        // The press falls exactly on the handle's present place, so the value does not change and
        // no gesture is reported before the first move.
        gesture.down (r.at (0.75));
        EXPECT_EQ (r.rig.host.takeLog(), "");
        gesture.drag (r.at (0.8));
        gesture.drag (r.at (0.1));
        gesture.up (r.at (0.1));
        EXPECT_EQ (r.rig.host.takeLog(), "begin | commit | commit");
        // Dragging END to 0.1 would take it past START at 0.25, so it stops at 0.25 + 0.01.
        // Releasing the button adds no further commit.
        EXPECT_NEAR (r.rig.host.track.sampler.endRatio, 0.26, 1.0e-9);
        EXPECT_EQ (r.rig.host.track.sampler.startRatio, 0.25);
    }
    {
        SCOPED_TRACE ("START stops 0.01 before END and at the left edge");
        Region r (0.25, 0.75);
        MouseGesture gesture (*r.display);
        // The press at 0.125 is nearer to START than to END, so START jumps there at once. That is
        // the first of the three commits; the two drags make the others.
        gesture.down (r.at (0.125));
        gesture.drag (r.at (0.9));
        EXPECT_NEAR (r.rig.host.track.sampler.startRatio, 0.74, 1.0e-9);
        gesture.drag (r.at (-1.0));
        gesture.up (r.at (-1.0));
        EXPECT_EQ (r.rig.host.takeLog(), "begin | commit | commit | commit");
        EXPECT_EQ (r.rig.host.track.sampler.startRatio, 0.0);
    }
    {
        SCOPED_TRACE ("exactly halfway between the handles START is taken");
        Region r (0.25, 0.75);
        MouseGesture gesture (*r.display);
        // Both handles are 0.25 away, and the tie goes to START, which moves to the pressed place
        // while END stays.
        gesture.down (r.at (0.5));
        gesture.up (r.at (0.5));
        EXPECT_EQ (r.rig.host.takeLog(), "begin | commit");
        EXPECT_EQ (r.rig.host.track.sampler.startRatio, 0.5);
        EXPECT_EQ (r.rig.host.track.sampler.endRatio, 0.75);
    }
}

//==============================================================================
TEST (InstrumentEditorPolling, FollowsTheHost)
{
    Rig rig;
    auto& editor = rig.editor();

    rig.host.track.trackName = "Nouveau nom";
    // These three choices are out of range. The boxes must still show a valid item: the octave
    // stops at +1, and the other two show one of their regular entries.
    rig.host.track.synth.waveform = 7;
    rig.host.track.synth.octave = 3;
    rig.host.track.synth.lfoTarget = 5;
    rig.host.track.synth.cutoffHz = 800.0;
    // The timer is called directly, so the test does not depend on a running message loop.
    editor.timerCallback();
    // Taking over the host's state must not send it back as an edit.
    EXPECT_EQ (rig.host.takeLog(), "");
    EXPECT_EQ (editor.getState().trackName, "Nouveau nom");
    EXPECT_EQ (rig.control<juce::ComboBox> ("instrument-synth-waveform").getText(), "Dent de scie");
    EXPECT_EQ (rig.control<juce::ComboBox> ("instrument-synth-octave").getText(), "+1");
    EXPECT_EQ (rig.control<juce::ComboBox> ("instrument-synth-lfo-target").getText(), "HAUTEUR");
    EXPECT_EQ (knobOf (editor, "instrument-synth-cutoff").getValue(), 800.0);

    // A state equal within 1e-9 refreshes nothing.
    knobOf (editor, "instrument-synth-cutoff").setValue (900.0, juce::dontSendNotification);
    rig.host.track.synth.cutoffHz = 800.0 + 1.0e-10;
    editor.timerCallback();
    EXPECT_EQ (knobOf (editor, "instrument-synth-cutoff").getValue(), 900.0);

    // The track has gone: disabled, the state kept; back again: enabled.
    rig.host.trackGone = true;
    editor.timerCallback();
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (editor.getState().trackName, "Nouveau nom");
    rig.host.trackGone = false;
    // The cutoff changes together with the track's return, so the same poll must both enable the
    // editor and refresh it.
    rig.host.track.synth.cutoffHz = 2000.0;
    editor.timerCallback();
    EXPECT_TRUE (editor.isEnabled());
    EXPECT_EQ (knobOf (editor, "instrument-synth-cutoff").getValue(), 2000.0);

    // The instrument became the sampler: the page follows.
    EXPECT_TRUE (rig.control<juce::Component> ("instrument-synth-waveform").isVisible());
    rig.host.track.isSampler = 1;
    editor.timerCallback();
    EXPECT_TRUE (editor.isSamplerPage());
    EXPECT_FALSE (rig.control<juce::Component> ("instrument-synth-waveform").isVisible());
    // Controls of the page that was left are hidden, not just covered, while those of the new page
    // appear.
    EXPECT_FALSE (knobOf (editor, "instrument-synth-cutoff").isVisible());
    EXPECT_TRUE (rig.control<juce::Component> ("instrument-sampler-waveform").isVisible());
    EXPECT_TRUE (knobOf (editor, "instrument-sampler-start").isVisible());
}

TEST (InstrumentEditorPolling, TelemetryAndAnimation)
{
    Rig rig;
    // 7.5 Hz over 30 ticks is a quarter of a cycle per tick, a value that binary numbers hold
    // exactly, so the phase can be compared without a tolerance.
    rig.host.track.synth.lfoRateHz = 7.5;
    auto& editor = rig.editor();

    // Readings that are not finite are replaced one by one: the level becomes -60 dB and the
    // position -1, while the valid right level is kept.
    rig.host.telemetry = { std::numeric_limits<double>::quiet_NaN(), -12.0, std::numeric_limits<double>::infinity() };
    editor.timerCallback();
    EXPECT_EQ (editor.getTelemetryShown().peakLeftDb, -60.0);
    EXPECT_EQ (editor.getTelemetryShown().peakRightDb, -12.0);
    EXPECT_EQ (editor.getTelemetryShown().samplerPosition, -1.0);
    EXPECT_EQ (editor.getAnimationPhase(), 0.25);   // the LFO rate over 30 ticks a second
    // Five ticks in all make 1.25 cycles, of which 0.25 remains.
    for (int i = 0; i < 4; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.getAnimationPhase(), 0.25);   // wrapped after a whole cycle
}

TEST (InstrumentEditorPolling, InTheBackgroundItPollsAtOneSixthOfTheRate)
{
    Rig rig;
    juce::DocumentWindow window ("Synth", juce::Colours::black, 0);
    window.setContentNonOwned (&rig.editor(), true);   // never shown, so never the active window
    // The count is reset because creating the editor may already have polled.
    rig.host.polls = 0;
    for (int tick = 0; tick < 12; ++tick)
        rig.editor().timerCallback();
    // Twelve ticks at one poll in six make two.
    EXPECT_EQ (rig.host.polls, 2);
    // The window does not own the editor, so it lets go of it before either is destroyed.
    window.clearContentComponent();
}

//==============================================================================
TEST (InstrumentEditorKeyboard, AuditionNotes)
{
    Rig rig;
    // The keyboard finds its keys only where it is on top of an editor in a window.
    rig.editor().addToDesktop (0);
    rig.editor().setVisible (true);
    auto& keyboard = rig.editor().getKeyboard();
    ASSERT_TRUE (keyboard.isVisible());
    EXPECT_EQ (keyboard.getComponentID(), "instrument-keyboard");
    // The thirteen keys from 60 to 72 cover one octave and the C above it, and middle C is named
    // C3 as on the root note knob.
    EXPECT_EQ (keyboard.getRangeStart(), 60);
    EXPECT_EQ (keyboard.getRangeEnd(), 72);
    EXPECT_EQ (keyboard.getOctaveForMiddleC(), 3);

    // The mouse on the first white key, on the D, on the last C.
    const float keyWidth = keyboard.getKeyWidth();
    // White keys are equally wide and counted from the left, so the middle of key k is at (k +
    // 0.5) widths. The D is the second of them and the upper C the eighth.
    for (const auto& [x, note] : { std::pair<float, int> { keyWidth * 0.5f, 60 }, { keyWidth * 1.5f, 62 }, { keyWidth * 7.5f, 72 } })
    {
        MouseGesture gesture (keyboard);
        gesture.down ({ x, 85.0f });
        EXPECT_EQ (rig.editor().getLastAuditionNote(), note);
        // Releasing the mouse empties the list of held notes, so each turn of the loop starts with
        // no note sounding.
        EXPECT_EQ (rig.editor().getHeldNotes(), std::vector<int> { note });
        gesture.up ({ x, 85.0f });
        EXPECT_TRUE (rig.editor().getHeldNotes().empty());
    }
    EXPECT_EQ (rig.host.auditions.joinIntoString (", "), "60 on, 60 off, 62 on, 62 off, 72 on, 72 off");

    // The thirteen computer keys "azertyuiopqsd", without modifiers.
    for (const auto key : { 'a', 'z', 'e', 'q', 's', 'd' })
        EXPECT_TRUE (pressCharacter (keyboard, key)) << key;
    EXPECT_FALSE (pressCharacter (keyboard, 'f'));
    EXPECT_FALSE (pressCharacter (keyboard, 'w'));   // the default mapping is gone
    // With a modifier held the keyboard must leave the key alone, so that it remains available as
    // a shortcut.
    EXPECT_FALSE (pressCharacter (keyboard, 'a', juce::ModifierKeys::ctrlModifier));
}

TEST (InstrumentEditorKeyboard, ClosingReleasesEveryNote)
{
    Rig rig;
    rig.editor().getKeyboardState().noteOn (1, 64, 0.8f);
    rig.editor().getKeyboardState().noteOn (1, 64, 0.8f);   // held once only
    rig.editor().getKeyboardState().noteOn (1, 67, 0.8f);
    EXPECT_EQ (rig.editor().getHeldNotes(), (std::vector<int> { 64, 67 }));
    // The records of the notes' start are dropped, leaving only what the closing sends.
    rig.host.auditions.clear();

    // Destroying the editor alone keeps the host, whose records can still be read.
    rig.component.reset();
    // A general release with note -1 comes first, followed by one for each held note in ascending
    // order. Note 64 appears once although it was started twice.
    EXPECT_EQ (rig.host.auditions.joinIntoString (", "), "-1 off, 64 off, 67 off");
}

TEST (InstrumentEditorKeyboard, HiddenBelowHeight560)
{
    Rig rig;
    // The width is the same in both cases, so only the height decides. The limit itself, 560,
    // still shows the keyboard.
    rig.editor().setSize (1120, 559);
    EXPECT_FALSE (rig.editor().getKeyboard().isVisible());
    rig.editor().setSize (1120, 560);
    EXPECT_TRUE (rig.editor().getKeyboard().isVisible());
}

//==============================================================================
TEST (InstrumentEditorSample, FileNameThumbnailAndInformationLine)
{
    // createTempFile only chooses an unused name, so the folder has to be created before the
    // sample can be written into it.
    const auto folder = juce::File::createTempFile ("instrument-editor");
    folder.createDirectory();
    const auto sample = folder.getChildFile ("voix.wav");
    writeSineWav (sample, 2.5);

    Rig rig (true);
    EXPECT_EQ (rig.control<juce::Label> ("instrument-sampler-file").getText(), juce::String::fromUTF8 ("Aucun échantillon sélectionné"));
    EXPECT_EQ (rig.control<juce::Label> ("instrument-sampler-file").getTooltip(), "Aucun fichier WAV ou AIFF");

    rig.host.track.samplerSource = sample;
    // The new source is noticed by the poll and needs no call of its own to the editor.
    rig.editor().timerCallback();
    EXPECT_EQ (rig.control<juce::Label> ("instrument-sampler-file").getText(), "voix.wav");
    EXPECT_EQ (rig.control<juce::Label> ("instrument-sampler-file").getTooltip(), sample.getFullPathName());
    // The thumbnail is read in the background, so its length can be checked only after waiting for
    // it.
    ASSERT_TRUE (waitForThumbnail (rig.editor()));
    EXPECT_NEAR (rig.editor().getThumbnail().getTotalLength(), 2.5, 1.0e-3);

    // A file that does not exist leaves the thumbnail empty.
    rig.host.track.samplerSource = folder.getChildFile ("absent.wav");
    rig.editor().timerCallback();
    // The length of the previous sample must not remain: it is 0 straight after the poll, while
    // the label already names the missing file.
    EXPECT_EQ (rig.editor().getThumbnail().getTotalLength(), 0.0);
    EXPECT_EQ (rig.control<juce::Label> ("instrument-sampler-file").getText(), "absent.wav");

    folder.deleteRecursively();
}

} // namespace
} // namespace zendrel::test
