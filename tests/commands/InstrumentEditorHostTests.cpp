// The instrument editor's host: its window, commits of each page heard at once from the running
// instrument and taken back by one undo, one undo entry per gesture (also around a take and
// around edits made elsewhere), the editor's polls and the running instrument's levels.

#include "InstrumentHostSupport.h"

namespace zendrel::test
{
namespace
{
using engine::FourOscPlugin;
using Sampler = pedagogical::PedagogicalSamplerPlugin;

class InstrumentEditorHost : public InstrumentHostFixture
{
protected:
    // The renders before and after a change share this length, which lets them be compared sample
    // by sample.
    static constexpr double renderSeconds = 0.8;

    // Opens the editor, or finds the one already open, and returns a reference. It throws when
    // there is none, because a fatal assertion cannot be used in a function that returns a value;
    // the exception ends the test instead.
    InstrumentEditorComponent& openEditor (const juce::String& id)
    {
        main->showInstrumentEditor (id);
        auto* editor = instrumentEditor (id);
        if (editor == nullptr)
            throw std::runtime_error ("no instrument editor");
        return *editor;
    }

    // One gesture of the editor: its begin, then its commit.
    static void gesture (InstrumentEditorComponent& editor, const std::function<void (InstrumentEditorState&)>& change)
    {
        // The change is made on a copy of the editor's present state, so fields that it does not
        // name keep the values the editor holds. Those may lag behind the model until the next
        // poll. applyState is expected to return true even if the model already has the value.
        auto state = editor.getState();
        change (state);
        EXPECT_TRUE (editor.applyState (state, true));
    }

    juce::Slider& knob (InstrumentEditorComponent& editor, const char* id) { return controlWithId<juce::Slider> (editor, id); }

    // Compares eight fields exactly, floats included. A field added to Parameters has to be added
    // to both tuples, or a difference in it would go unnoticed.
    static bool sameSamplerParameters (const Sampler::Parameters& a, const Sampler::Parameters& b)
    {
        return std::tuple (a.startRatio, a.endRatio, a.transposeSemitones, a.rootNote, a.mode, a.attackSeconds, a.releaseSeconds, a.reverse)
               == std::tuple (b.startRatio, b.endRatio, b.transposeSemitones, b.rootNote, b.mode, b.attackSeconds, b.releaseSeconds, b.reverse);
    }
};

//==============================================================================
TEST_F (InstrumentEditorHost, OpensOneWindowPerTrackTitledByItsInstrument)
{
    struct Case
    {
        const char* type;
        bool english;
        const char* title;
    };
    for (auto c : { Case { "synth", false, "Synthétiseur — Basse" }, Case { "sampler", false, "Sampler — Basse" },
                    Case { "synth", true, "Synthesizer — Basse" } })
    {
        SCOPED_TRACE (c.title);
        // Set explicitly for both languages, and before the window is created, because the title
        // is checked in that language.
        setActiveInterfaceLanguage (c.english ? InterfaceLanguage::English : InterfaceLanguage::French);
        const auto id = makeInstrumentProject (c.type);

        auto& editor = openEditor (id);
        auto* window = findEditorWindow (MainComponentTestAccess::editorWindows (*main), "instrument:" + id);
        ASSERT_NE (window, nullptr);
        // The title joins the instrument's name in the active language and the track's name, here
        // "Basse".
        EXPECT_EQ (window->getName(), utf8Text (c.title));
        EXPECT_TRUE (dynamic_cast<juce::ResizableWindow*> (window)->isResizable());
        EXPECT_EQ (editor.getWidth(), 1120);
        EXPECT_EQ (editor.getHeight(), 720);
        EXPECT_EQ (editor.isSamplerPage(), juce::String (c.type) == "sampler");

        // Asked again, the same window comes forward with the same editor.
        main->showInstrumentEditor (id);
        // From the second round on, the count of one also shows that the window belonging to the
        // previous round's project is gone.
        EXPECT_EQ (MainComponentTestAccess::editorWindows (*main).size(), 1);
        EXPECT_EQ (instrumentEditor (id), &editor);
    }
}

TEST_F (InstrumentEditorHost, AnExternalTrackOpensNothing)
{
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    // The type is changed in the model, past the commands, so the check falls on
    // showInstrumentEditor alone. An id that matches no track is likewise expected to open
    // nothing, in either list of windows.
    model().findInstrumentTrack (id)->instrument = pedagogical::externalInstrumentType;
    main->showInstrumentEditor (id);
    main->showInstrumentEditor ("no-such-track");
    EXPECT_TRUE (MainComponentTestAccess::editorWindows (*main).isEmpty());
    EXPECT_TRUE (MainComponentTestAccess::grooveboxWindows (*main).isEmpty());
}

//==============================================================================
struct SynthCase
{
    const char* name;
    // Runs twice, once on the editor's state and once on a copy of the original to work out the
    // expected result. It therefore has to set fixed values and keep no state of its own.
    std::function<void (pedagogical::SynthState&)> change;
    // Reads the running plugin, where the values are in the plugin's own units rather than those
    // of SynthState.
    std::function<void (FourOscPlugin&)> expectPlugin;
    std::function<void (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)> expectSound;
};

// Takes the largest difference on the first channel and requires more than 0.01, a hundred times
// the 0.0001 under which two renders count as the same sound. The loop runs over the length of the
// first buffer, so the second must be at least as long.
void expectDifferent (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)
{
    float largest = 0.0f;
    for (int i = 0; i < before.getNumSamples(); ++i)
        largest = juce::jmax (largest, std::abs (before.getSample (0, i) - after.getSample (0, i)));
    EXPECT_GT (largest, 0.01f);
}

class SynthesiserPageCommit : public InstrumentEditorHost, public ::testing::WithParamInterface<SynthCase>
{
};

TEST_P (SynthesiserPageCommit, IsHeardAtOnceAndOneUndoTakesItBack)
{
    // The order matters. The running plugin is examined and rendered first, and the project is
    // rebuilt afterwards, since a rebuild would also bring in a value that the commit had failed
    // to pass to the plugin.
    const auto& c = GetParam();
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    const auto original = track (id).synth;
    const auto originalSound = renderEdit (renderSeconds);
    // A silent original would make the later comparisons of sound meaningless.
    ASSERT_GT (peak (originalSound), 0.05f);
    auto* plugin = synthPlugin (id);
    ASSERT_NE (plugin, nullptr);

    gesture (openEditor (id), [&] (InstrumentEditorState& s) { c.change (s.synth); });

    // The expected state starts from the original, and the whole SynthState is compared, so a
    // commit that disturbs a field outside the change fails too.
    auto expected = original;
    c.change (expected);
    EXPECT_EQ (track (id).synth, expected);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (main->hasUnsavedChanges());
    // The same address means that the commit went into the plugin already running. The pointer is
    // good until the rebuild below and is not used after it.
    ASSERT_EQ (synthPlugin (id), plugin) << "no rebuild";
    c.expectPlugin (*plugin);
    const auto changedSound = renderEdit (renderSeconds);
    c.expectSound (originalSound, changedSound);

    // What the running synthesiser plays is what a fresh edit would build.
    main->syncEngineFromProject (true);
    EXPECT_LT (largestDifference (renderEdit (renderSeconds), changedSound), 1.0e-4f);

    main->undo();
    EXPECT_EQ (track (id).synth, original);
    EXPECT_EQ (instrumentEditor (id), nullptr) << "undo closes the editor windows";
    // One undo returns the project to the state in which it had nothing to save, so the flag has
    // to go back as well.
    EXPECT_FALSE (main->hasUnsavedChanges());
    EXPECT_LT (largestDifference (renderEdit (renderSeconds), originalSound), 1.0e-4f);
}

// Values are converted on their way to the plugin: an octave of -1 becomes a tuning of -12
// semitones, a sustain of 0.2 becomes 20, and a cutoff in Hz becomes a note number. The master
// level stays in dB; -12 dB is a factor of 10^(-12/20), about 0.251, hence a peak ratio near 0.25.
INSTANTIATE_TEST_SUITE_P (
    Table, SynthesiserPageCommit,
    ::testing::Values (
        SynthCase { "cutoff_12_kHz_to_400_Hz_sounds_darker", [] (auto& s) { s.cutoffHz = 400.0; },
                    [] (FourOscPlugin& p) { EXPECT_NEAR (p.filterFreq.get(), cutoffToFilterNote (400.0), 1.0e-4); },
                    [] (auto& before, auto& after) {
                        EXPECT_LT (brightness (after), 0.5 * brightness (before));
                    } },
        SynthCase { "square_waveform", [] (auto& s) { s.waveform = 3; },
                    [] (FourOscPlugin& p) { EXPECT_EQ (p.oscParams[0]->waveShape.get(), (int) FourOscPlugin::waveSquare); },
                    expectDifferent },
        SynthCase { "octave_down", [] (auto& s) { s.octave = -1; },
                    [] (FourOscPlugin& p) { EXPECT_FLOAT_EQ (p.oscParams[0]->tune.get(), -12.0f); },
                    [] (auto& before, auto& after) {
                        EXPECT_LT (brightness (after), 0.8 * brightness (before));
                    } },
        SynthCase { "sustain_and_release", [] (auto& s) { s.sustainLevel = 0.2; s.releaseSeconds = 1.5; },
                    [] (FourOscPlugin& p) {
                        EXPECT_FLOAT_EQ (p.ampSustain.get(), 20.0f);
                        EXPECT_FLOAT_EQ (p.ampRelease.get(), 1.5f);
                    },
                    expectDifferent },
        SynthCase { "tremolo", [] (auto& s) { s.lfoTarget = 2; s.lfoDepth = 0.5; s.lfoRateHz = 8.0; },
                    [] (FourOscPlugin& p) {
                        // A depth of 0.5 lowers the oscillator's level to -0.5 and gives a
                        // modulation depth of 0.005, a hundredth of it. LFO target 2 must reach
                        // the level and leave the fine tuning unmodulated.
                        EXPECT_FLOAT_EQ (p.oscParams[0]->level.get(), -0.5f);
                        EXPECT_FLOAT_EQ (p.getModulationDepth (FourOscPlugin::ModSource::lfo1, FourOscPlugin::levelTarget (0)), 0.005f);
                        EXPECT_FALSE (p.isModulated (FourOscPlugin::ModSource::lfo1, FourOscPlugin::fineTuneTarget (0)));
                    },
                    expectDifferent },
        SynthCase { "master_level_minus_12_dB", [] (auto& s) { s.masterLevelDb = -12.0; },
                    [] (FourOscPlugin& p) { EXPECT_FLOAT_EQ (p.masterLevel.get(), -12.0f); },
                    [] (auto& before, auto& after) { EXPECT_NEAR (peakLevel (after) / peakLevel (before), 0.25f, 0.03f); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct SamplerCase
{
    const char* name;
    // Takes the whole editor state, not just the sampler part, because the root note lies outside
    // it. As with the synthesiser's rows it is applied twice, so it has to set fixed values.
    std::function<void (InstrumentEditorState&)> change;
    std::function<void (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)> expectSound;
};

class SamplerPageCommit : public InstrumentEditorHost, public ::testing::WithParamInterface<SamplerCase>
{
};

TEST_P (SamplerPageCommit, IsHeardAtOnceAndOneUndoTakesItBack)
{
    const auto& c = GetParam();
    const auto id = makeInstrumentProject (pedagogical::samplerInstrumentType);
    // A copy of the whole track, since the sampler's settings, root note and source are separate
    // fields and are compared one by one.
    const auto original = track (id);
    const auto originalSound = renderEdit (renderSeconds);
    ASSERT_GT (peak (originalSound), 0.1f);
    auto* plugin = samplerPlugin (id);
    ASSERT_NE (plugin, nullptr);

    gesture (openEditor (id), c.change);

    // The same conversion that feeds the editor turns the original track into a state, and the
    // change is repeated on it to give the expected values.
    auto expected = makeInstrumentEditorState (original);
    c.change (expected);
    EXPECT_EQ (track (id).sampler, expected.sampler);
    EXPECT_EQ (track (id).samplerRootNote, expected.samplerRootNote);
    // A commit of parameters must leave the source alone.
    EXPECT_EQ (track (id).samplerSource, original.samplerSource);
    EXPECT_EQ (undoDepth(), 1u);
    ASSERT_EQ (samplerPlugin (id), plugin) << "no rebuild";
    // Compares what the plugin has been given with what the track now converts to, so a field that
    // is stored in the project but not passed on is caught.
    EXPECT_TRUE (sameSamplerParameters (pedagogical::SamplerTestPeer::published (*plugin), makeSamplerPluginParameters (track (id))));
    EXPECT_GT (pedagogical::SamplerTestPeer::sampleLength (*plugin), 0) << "the sample stays loaded";
    const auto changedSound = renderEdit (renderSeconds);
    c.expectSound (originalSound, changedSound);

    // A sampler rebuilt from the project has to sound like the one that was changed while running.
    main->syncEngineFromProject (true);
    EXPECT_LT (largestDifference (renderEdit (renderSeconds), changedSound), 1.0e-4f);

    main->undo();
    EXPECT_EQ (track (id).sampler, original.sampler);
    EXPECT_EQ (track (id).samplerRootNote, original.samplerRootNote);
    EXPECT_LT (largestDifference (renderEdit (renderSeconds), originalSound), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Table, SamplerPageCommit,
    ::testing::Values (
        SamplerCase { "transpose_up_an_octave_sounds_brighter", [] (auto& s) { s.sampler.transposeSemitones = 12; },
                      [] (auto& before, auto& after) {
                          // Twelve semitones up play the sample 2^(12/12) = 2 times as fast, which
                          // doubles its frequencies and with them the brightness.
                          EXPECT_NEAR (brightness (after) / brightness (before), 2.0, 0.2);
                      } },
        SamplerCase { "root_note_an_octave_lower_sounds_brighter", [] (auto& s) { s.samplerRootNote = 45; },
                      [] (auto& before, auto& after) {
                          // Lowering the root by an octave puts the played note 12 semitones
                          // further above it, so the ratio is again 2.
                          EXPECT_NEAR (brightness (after) / brightness (before), 2.0, 0.2);
                      } },
        SamplerCase { "region_and_reverse", [] (auto& s) { s.sampler.startRatio = 0.5; s.sampler.reverse = true; }, expectDifferent },
        SamplerCase { "gate_with_a_slow_attack", [] (auto& s) { s.sampler.mode = 1; s.sampler.attackSeconds = 0.3; },
                      [] (auto& before, auto& after) {
                          // The first 0.05 s, 2400 samples at 48000 Hz. By then an attack of 0.3 s
                          // has run for a sixth of its time, so the peak should still be under
                          // half of the original's.
                          const int early = (int) (0.05 * 48000.0);
                          EXPECT_LT (after.getMagnitude (0, 0, early), 0.5f * before.getMagnitude (0, 0, early));
                      } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (InstrumentEditorHost, AKnobDragIsOneUndoEntry)
{
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    auto& editor = openEditor (id);

    // A negative distance drags the knob downwards, which lowers the cutoff from its initial 12000
    // Hz. The drag may send several values on its way, but they must share one undo entry.
    dragKnobUp (knob (editor, "instrument-synth-cutoff"), -60.0f);
    const double afterFirst = track (id).synth.cutoffHz;
    EXPECT_LT (afterFirst, 12000.0);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_NEAR (synthPlugin (id)->filterFreq.get(), cutoffToFilterNote (afterFirst), 1.0e-3);

    dragKnobUp (knob (editor, "instrument-synth-resonance"), 40.0f);
    EXPECT_GT (track (id).synth.resonance, 0.15);
    EXPECT_EQ (undoDepth(), 2u) << "each drag its own entry";

    // Undo closes the editor windows, so the editor and its knobs are not touched after this. The
    // first undo takes back the resonance and leaves the cutoff where the first drag put it; the
    // second restores the cutoff.
    main->undo();
    EXPECT_DOUBLE_EQ (track (id).synth.resonance, 0.15);
    EXPECT_DOUBLE_EQ (track (id).synth.cutoffHz, afterFirst);
    main->undo();
    EXPECT_DOUBLE_EQ (track (id).synth.cutoffHz, 12000.0);
}

// A commit the model refuses (it already holds the value, set elsewhere since the last poll)
// leaves nothing behind: undoing the next gesture keeps an edit made in between.
TEST_F (InstrumentEditorHost, AnEditMadeBetweenTwoGesturesSurvivesTheUndoOfTheSecond)
{
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    auto& editor = openEditor (id);

    // Set behind the editor's back and without a poll, so the editor still shows the old cutoff
    // and takes the 500 below for a change, while the model sees none.
    model().findInstrumentTrack (id)->synth.cutoffHz = 500.0;
    gesture (editor, [] (auto& s) { s.synth.cutoffHz = 500.0; });
    EXPECT_EQ (undoDepth(), 0u);

    // Starts a new gesture, so that the mixer change gets an entry of its own. The depth then goes
    // from 0 to 1 here and to 2 with the resonance.
    main->beginGesture();
    main->setTrackMixerValues (id, -6.0, 0.0, false, false);
    ASSERT_EQ (undoDepth(), 1u);

    gesture (editor, [] (auto& s) { s.synth.resonance = 0.5; });
    EXPECT_EQ (undoDepth(), 2u);

    // Goes back to the state just before the resonance changed. The volume of -6 dB stays, and so
    // does the cutoff of 500, which had no undo entry.
    main->undo();
    EXPECT_DOUBLE_EQ (track (id).synth.resonance, 0.15);
    EXPECT_DOUBLE_EQ (track (id).volumeDb, -6.0);
    EXPECT_DOUBLE_EQ (track (id).synth.cutoffHz, 500.0);
}

// The take's commit comes in the middle of the drag: the drag's changes during the take are
// dropped, those after it make one entry of their own, and undoing that entry keeps the take.
TEST_F (InstrumentEditorHost, AKnobDragBegunDuringATakeAndEndedAfterIt)
{
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    auto& editor = openEditor (id);
    auto& cutoff = knob (editor, "instrument-synth-cutoff");
    // The drag's starting point; later positions are offsets from it, so the two halves of the
    // movement join up.
    const juce::Point<float> centre { cutoff.getWidth() * 0.5f, cutoff.getHeight() * 0.35f };
    const float pluginCutoff = synthPlugin (id)->filterFreq.get();

    // The take is already running when the button goes down. The first four moves, 10 to 40 pixels
    // downwards, must reach neither the model nor the plugin.
    setBusy (true);
    MouseGesture drag (cutoff);
    drag.down (centre);
    for (int i = 1; i <= 4; ++i)
        drag.drag (centre.translated (0.0f, 10.0f * (float) i));
    EXPECT_DOUBLE_EQ (track (id).synth.cutoffHz, 12000.0);
    EXPECT_FLOAT_EQ (synthPlugin (id)->filterFreq.get(), pluginCutoff);
    EXPECT_EQ (undoDepth(), 0u);

    // The take becomes a clip with its own undo entry.
    MainComponentTestAccess::pushUndo (*main);
    model().addMidiClip (*model().findInstrumentTrack (id), 8.0, 4.0, "Prise");
    setBusy (false);

    // The same drag goes on from 50 to 80 pixels with the button still held. These moves count,
    // and the entry they make has to record the state after the take.
    for (int i = 5; i <= 8; ++i)
        drag.drag (centre.translated (0.0f, 10.0f * (float) i));
    drag.up (centre.translated (0.0f, 80.0f));
    const double dragged = track (id).synth.cutoffHz;
    EXPECT_LT (dragged, 12000.0);
    EXPECT_NEAR (synthPlugin (id)->filterFreq.get(), cutoffToFilterNote (dragged), 1.0e-3);
    // One entry for the take and one for the second half of the drag.
    EXPECT_EQ (undoDepth(), 2u);

    main->undo();
    EXPECT_DOUBLE_EQ (track (id).synth.cutoffHz, 12000.0);
    // The clip that the project began with and the take. An entry recorded when the button first
    // went down would have lost the take here.
    EXPECT_EQ (track (id).clips.size(), 2u) << "the take stays";
}

//==============================================================================
TEST_F (InstrumentEditorHost, TheEditorFollowsItsTrackAndGivesUpWhenTheTrackChangesKind)
{
    const auto id = makeInstrumentProject (pedagogical::synthInstrumentType);
    auto& editor = openEditor (id);

    // An edit made elsewhere shows at the next poll.
    model().findInstrumentTrack (id)->synth.octave = 1;
    poll (editor);
    EXPECT_EQ (editor.getState().synth.octave, 1);
    EXPECT_TRUE (editor.isEnabled());

    // Turned into a groovebox behind the editor's back: no state, the editor disables itself,
    // and a commit still in flight changes nothing.
    const auto synthBefore = track (id).synth;
    // Changed in the model alone, so no command closes the editor and it has to find out by
    // polling.
    model().findInstrumentTrack (id)->instrument = pedagogical::grooveboxInstrumentType;
    poll (editor);
    EXPECT_FALSE (editor.isEnabled());
    // Built from the last state the editor held and passed straight to the host, as a late commit
    // would be. The host has to compare the edit with the track's present type and return false.
    auto after = editor.getState();
    after.synth.cutoffHz = 300.0;
    EXPECT_FALSE (main->applyInstrumentEditorEdit (id, editor.getState(), after));
    EXPECT_EQ (track (id).synth, synthBefore);

    // A sampler edit for a synthesiser track is not its kind either.
    model().findInstrumentTrack (id)->instrument = pedagogical::synthInstrumentType;
    // Being disabled is not final: the next poll finds a synthesiser again and enables the editor.
    poll (editor);
    EXPECT_TRUE (editor.isEnabled());
    // Both states are marked as sampler states, so they differ in the start ratio alone and the
    // refusal must come from the track's kind.
    auto samplerBefore = editor.getState();
    samplerBefore.isSampler = 1;
    auto samplerAfter = samplerBefore;
    samplerAfter.sampler.startRatio = 0.5;
    EXPECT_FALSE (main->applyInstrumentEditorEdit (id, samplerBefore, samplerAfter));
    // Neither refused edit may leave an undo entry behind.
    EXPECT_EQ (undoDepth(), 0u);
}

TEST_F (InstrumentEditorHost, TelemetryReadsTheRunningInstrument)
{
    struct Case
    {
        const char* type;
        bool hasPosition;
    };
    for (auto c : { Case { "synth", false }, Case { "sampler", true } })
    {
        SCOPED_TRACE (c.type);
        const auto id = makeInstrumentProject (c.type);

        // Before playback the peak is at or below -60 dB, and a position of -1 means that there is
        // none to show.
        const auto idle = main->getInstrumentEditorTelemetry (id);
        EXPECT_LE (idle.peakLeftDb, -60.0);
        EXPECT_DOUBLE_EQ (idle.samplerPosition, -1.0);

        main->getEdit()->getTransport().play();
        device().runSeconds (0.3);
        // Read while the transport is still running, after 0.3 s of audio has been run through the
        // test's device; stopping first would measure the instrument at rest.
        const auto playing = main->getInstrumentEditorTelemetry (id);
        main->getEdit()->getTransport().stop (false, false);

        EXPECT_GT (playing.peakLeftDb, -30.0);
        EXPECT_GT (playing.peakRightDb, -30.0);
        // The sampler's position lies strictly between 0 and 1 while its sample is playing. A
        // synthesiser has no sample to follow and keeps -1 even as its levels rise.
        if (c.hasPosition)
        {
            EXPECT_GT (playing.samplerPosition, 0.0);
            EXPECT_LT (playing.samplerPosition, 1.0);
        }
        else
        {
            EXPECT_DOUBLE_EQ (playing.samplerPosition, -1.0);
        }

        // An unknown track yields the resting values exactly, -60 dB and -1, rather than an error.
        const auto missing = main->getInstrumentEditorTelemetry ("no-such-track");
        EXPECT_DOUBLE_EQ (missing.peakLeftDb, -60.0);
        EXPECT_DOUBLE_EQ (missing.samplerPosition, -1.0);
    }
}
} // namespace
} // namespace zendrel::test
