// The groovebox editor's host: its window, step and voice gestures written to the model and the
// running plugin with one undo entry each, the step being played shown while the transport runs,
// and the standalone transport that outlives the window and the rebuilds.

#include "InstrumentHostSupport.h"

#include "editors/GrooveboxEditorModel.h"

namespace zendrel::test
{
namespace
{
using Pattern = pedagogical::GrooveboxState;
using Groovebox = pedagogical::GrooveboxPlugin;

class GrooveboxEditorHost : public InstrumentHostFixture
{
protected:
    // A groovebox track "Basse" with its kick on every step.
    juce::String makeGrooveboxProject()
    {
        const auto id = makeInstrumentProject (pedagogical::grooveboxInstrumentType);
        // Level 3 is the loudest step. Filling all of the kick's steps gives audible output
        // wherever the transport is, and lets a click on any of them turn it off.
        model().findInstrumentTrack (id)->groovebox.voices[0].steps.fill (3);
        main->syncEngineFromProject (false);
        // Takes the prepared project as the saved one, so that the direct writes above do not
        // count as unsaved changes.
        main->rememberSavedProjectState();
        return id;
    }

    // Opens the window and returns its editor by reference. A fatal assertion cannot be used in a
    // function that returns a value, so a missing editor throws, which ends the test as a failure.
    GrooveboxEditorComponent& openEditor (const juce::String& id)
    {
        main->showGrooveboxEditor (id);
        auto* editor = grooveboxEditor (id);
        if (editor == nullptr)
            throw std::runtime_error ("no groovebox editor");
        return *editor;
    }

    template <typename Type>
    static Type& control (GrooveboxEditorComponent& editor, const juce::String& id)
    {
        return controlWithId<Type> (editor, id);
    }

    // Sends a real mouse click to the centre of the control, so its own mouse handling is tested
    // along with the commit to the model.
    static void click (GrooveboxEditorComponent& editor, const juce::String& id)
    {
        auto& c = control<juce::Component> (editor, id);
        MouseGesture (c).click (c.getLocalBounds().getCentre().toFloat());
    }

    // Item ids start at 1 while the model counts from 0, so item 2 stores the value 1. The
    // synchronous notification runs the editor's handler before this returns, and the next
    // expectation can rely on it.
    static void choose (GrooveboxEditorComponent& editor, const juce::String& comboId, int item)
    {
        control<juce::ComboBox> (editor, comboId).setSelectedId (item, juce::sendNotificationSync);
    }

    // Refers to the live model, so it follows later edits and undos. A test that needs the earlier
    // pattern must copy it.
    const Pattern& pattern (const juce::String& id) { return track (id).groovebox; }
    juce::StringArray& standaloneIds() { return MainComponentTestAccess::standaloneGrooveboxTrackIds (*main); }

    // The plugin holds what the conversion makes of the model's pattern.
    void expectPluginPlaysTheModel (const juce::String& id)
    {
        auto* plugin = main->findGrooveboxPlugin (id);
        ASSERT_NE (plugin, nullptr);
        const auto got = plugin->getParameters();
        // The wanted values go through the same conversion and clean-up as the plugin's own, so a
        // value limited on the way does not count as a difference. Whether the standalone
        // transport runs comes from the list of track ids, as the pattern does not store it.
        const auto wanted = Groovebox::sanitiseParameters (makeGrooveboxPluginParameters (pattern (id), standaloneIds().contains (id)));
        for (size_t v = 0; v < got.voices.size(); ++v)
        {
            EXPECT_EQ (got.voices[v].steps, wanted.voices[v].steps) << "voice " << v;
            EXPECT_FLOAT_EQ (got.voices[v].gain, wanted.voices[v].gain) << "voice " << v;
            EXPECT_EQ (got.voices[v].variant, wanted.voices[v].variant) << "voice " << v;
        }
        EXPECT_EQ (got.syncToProject, wanted.syncToProject);
        EXPECT_EQ (got.standaloneRunning, wanted.standaloneRunning);
        EXPECT_FLOAT_EQ (got.standaloneTempo, wanted.standaloneTempo);
    }

    // The level the device played over its last `seconds`.
    float recentOutput (double seconds)
    {
        auto& out = device().output;
        // Capped at what the device has played so far. At a rate of 48000, for example, the last
        // 0.5 seconds are 24000 samples.
        const int n = juce::jmin (out.getNumSamples(), (int) (seconds * device().rate));
        // Gives the highest absolute sample value of the first channel in that stretch, so silence
        // gives 0.
        return out.getMagnitude (0, out.getNumSamples() - n, n);
    }
};

//==============================================================================
TEST_F (GrooveboxEditorHost, OpensOneUntranslatedWindowPerTrack)
{
    for (const bool english : { false, true })
    {
        // Set before the window is built, so its title is made under that language. Both rounds
        // expect the same title.
        setActiveInterfaceLanguage (english ? InterfaceLanguage::English : InterfaceLanguage::French);
        const auto id = makeGrooveboxProject();

        auto& editor = openEditor (id);
        auto* window = findEditorWindow (MainComponentTestAccess::grooveboxWindows (*main), "groovebox:" + id);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), utf8Text ("Groovebox — Basse"));
        EXPECT_FALSE (dynamic_cast<juce::ResizableWindow*> (window)->isResizable());
        EXPECT_EQ (editor.getBounds().getWidth(), grooveboxEditorWidth);
        EXPECT_EQ (editor.getBounds().getHeight(), grooveboxEditorHeight);
        // Groovebox windows live in a list of their own, so commands that close the other editors
        // by that list do not reach them.
        EXPECT_TRUE (MainComponentTestAccess::editorWindows (*main).isEmpty());

        // Leaves a trace in the open editor. If the second request built a new one, the pointer
        // below would differ.
        click (editor, "groove-step-1-0");
        main->showGrooveboxEditor (id);
        EXPECT_EQ (MainComponentTestAccess::grooveboxWindows (*main).size(), 1);
        EXPECT_EQ (grooveboxEditor (id), &editor) << "raised, not rebuilt";
        EXPECT_EQ (editor.getState().voices[1].steps[0], 1);
    }

    // Only a groovebox track has one.
    const auto synth = model().addInstrumentTrack ("Nappe").id;
    main->showGrooveboxEditor (synth);
    EXPECT_EQ (grooveboxEditor (synth), nullptr);
}

//==============================================================================
struct GrooveStep
{
    const char* what;
    std::function<void (GrooveboxEditorComponent&)> act;
    // Receives the pattern from the model, not from the editor, so it proves that the gesture was
    // committed.
    std::function<bool (const Pattern&)> holds;
};

TEST_F (GrooveboxEditorHost, EachGestureWritesTheModelAndTheRunningPluginWithOneUndoEntry)
{
    const auto id = makeGrooveboxProject();
    auto& editor = openEditor (id);
    // Kept to show that a gesture updates the running plugin in place. A rebuild would put another
    // plugin behind the same track.
    auto* plugin = main->findGrooveboxPlugin (id);

    // The gestures run in order on one editor, each from where the last one stopped. A click
    // raises a step by one level and goes from 3 back to 0: the snare step goes 0, 1, 2 and the
    // kick step goes 3, 0.
    const std::vector<GrooveStep> steps {
        { "snare step 1: off to soft", [] (auto& e) { click (e, "groove-step-1-0"); }, [] (auto& p) { return p.voices[1].steps[0] == 1; } },
        { "snare step 1: soft to medium", [] (auto& e) { click (e, "groove-step-1-0"); }, [] (auto& p) { return p.voices[1].steps[0] == 2; } },
        { "kick step 3: loud to off", [] (auto& e) { click (e, "groove-step-0-2"); }, [] (auto& p) { return p.voices[0].steps[2] == 0; } },
        { "clap: second sound", [] (auto& e) { choose (e, "groove-variant-4", 2); }, [] (auto& p) { return p.voices[4].variant == 1; } },
        { "closed hi-hat volume dragged down", [] (auto& e) { dragKnobUp (controlWithId<juce::Slider> (e, "groove-volume-2"), -80.0f, 20); },
          [] (auto& p) { return p.voices[2].volumeDb < -3.0; } },
        { "standalone", [] (auto& e) { choose (e, "groove-sync-mode", 2); }, [] (auto& p) { return p.syncMode == 1; } },
        { "tempo dragged",
          [] (auto& e) {
              // Drags along the middle of the slider from 30% to 50% of its width. The check asks
              // only for a tempo more than 1 away from 120, so it does not depend on the exact
              // scale of the slider.
              auto& tempo = controlWithId<juce::Slider> (e, "groove-standalone-tempo");
              const auto y = tempo.getHeight() * 0.5f;
              MouseGesture (tempo).dragFromTo ({ tempo.getWidth() * 0.3f, y }, { tempo.getWidth() * 0.5f, y }, 10);
          },
          [] (auto& p) { return std::abs (p.standaloneTempo - 120.0) > 1.0; } },
    };

    std::vector<Pattern> before;
    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Stores the pattern as it was before gesture i at index i. The size after this line is
        // also the undo depth expected once the gesture is done, which holds each one to a single
        // entry, drags of many moves included.
        before.push_back (pattern (id));
        step.act (editor);
        EXPECT_TRUE (step.holds (pattern (id)));
        EXPECT_TRUE (grooveboxStatesEqual (editor.getState(), pattern (id)));
        EXPECT_EQ (undoDepth(), before.size());
        EXPECT_EQ (main->findGrooveboxPlugin (id), plugin) << "no rebuild";
        expectPluginPlaysTheModel (id);
    }

    // Each undo takes back one gesture, the first one closing the window.
    for (size_t i = before.size(); i-- > 0;)
    {
        SCOPED_TRACE (steps[i].what);
        main->undo();
        EXPECT_TRUE (grooveboxStatesEqual (pattern (id), before[i]));
        expectPluginPlaysTheModel (id);
    }
    EXPECT_EQ (grooveboxEditor (id), nullptr);
}

// The editor's copy lags behind a change made elsewhere: its commit then changes nothing, and the
// next gesture's one undo takes back that gesture alone, keeping an edit made in between.
TEST_F (GrooveboxEditorHost, ARefusedCommitLeavesNoStaleEntryForTheNextGesture)
{
    const auto id = makeGrooveboxProject();
    auto& editor = openEditor (id);

    // Changed behind the editor's back: it still shows 0, so the click asks for level 1, which the
    // model already has. The commit has nothing to write and must not leave an entry.
    model().findInstrumentTrack (id)->groovebox.voices[1].steps[0] = 1;
    click (editor, "groove-step-1-0");
    EXPECT_EQ (undoDepth(), 0u);

    // An unrelated edit between the two clicks. If the refused click had left its snapshot
    // waiting, the next gesture would use it, and its undo would also take back this volume.
    main->beginGesture();
    main->setTrackMixerValues (id, -6.0, 0.0, false, false);
    ASSERT_EQ (undoDepth(), 1u);

    click (editor, "groove-step-3-4");
    EXPECT_EQ (undoDepth(), 2u);

    // Three results are checked: the last step is off again, the level set behind the editor is
    // still 1, and the volume is still -6.
    main->undo();
    EXPECT_EQ (pattern (id).voices[3].steps[4], 0);
    EXPECT_EQ (pattern (id).voices[1].steps[0], 1);
    EXPECT_DOUBLE_EQ (track (id).volumeDb, -6.0);
}

TEST_F (GrooveboxEditorHost, DuringATakePatternEditsApplyAndAreUndoable)
{
    const auto id = makeGrooveboxProject();
    auto& editor = openEditor (id);

    // Pattern edits are let through during a take, unlike the edits that go through the take
    // guard.
    setBusy (true);
    click (editor, "groove-step-5-7");
    EXPECT_EQ (pattern (id).voices[5].steps[7], 1);
    EXPECT_EQ (undoDepth(), 1u);
    expectPluginPlaysTheModel (id);
    // The take has to end first, because undo does nothing while one is under way.
    setBusy (false);

    main->undo();
    EXPECT_EQ (pattern (id).voices[5].steps[7], 0);
}

TEST_F (GrooveboxEditorHost, ATrackThatIsNoLongerAGrooveboxLeavesTheEditorWithNothingToDo)
{
    const auto id = makeGrooveboxProject();
    auto& editor = openEditor (id);
    const auto shown = editor.getState();

    // The type changes while the editor stays open, so its timer and its clicks now refer to a
    // track without a groovebox plugin.
    model().findInstrumentTrack (id)->instrument = pedagogical::synthInstrumentType;
    main->syncEngineFromProject (true);
    poll (editor);

    EXPECT_TRUE (grooveboxStatesEqual (editor.getState(), shown)) << "the editor keeps its pattern";
    // -1 means that no step is being played.
    EXPECT_EQ (editor.getCurrentStepShown(), -1);
    click (editor, "groove-step-2-2");
    // The click must not write to the pattern, which the track record still holds although its
    // instrument has changed.
    EXPECT_EQ (pattern (id).voices[2].steps[2], 0);
    EXPECT_EQ (undoDepth(), 0u);
    // Asked of a track that is no longer a groovebox, so the request must leave the list of
    // running tracks empty.
    main->setGrooveboxStandalonePlayback (id, true);
    EXPECT_TRUE (standaloneIds().isEmpty());
}

//==============================================================================
TEST_F (GrooveboxEditorHost, TheStepBeingPlayedIsShownOnTheEditorAndThePadsWhileTheTransportPlays)
{
    const auto id = makeGrooveboxProject();
    auto& editor = openEditor (id);
    auto* plugin = main->findGrooveboxPlugin (id);
    // Turns one loud step off, so the pads have a dark step among lit ones and a copy of the wrong
    // voice or an old pattern would show.
    click (editor, "groove-step-0-5");
    poll (editor);
    EXPECT_EQ (editor.getCurrentStepShown(), -1);

    // The controller's pads light the kick's steps as the model holds them, and no step.
    const auto padsAt = [&editor] { return editor.getControllerPadState(); };
    EXPECT_EQ (padsAt().selectedVoice, 0);
    EXPECT_EQ (padsAt().stepLevels, pattern (id).voices[0].steps);
    EXPECT_EQ (padsAt().stepLevels[5], 0);
    EXPECT_EQ (padsAt().currentStep, -1);

    auto& transport = main->getEdit()->getTransport();
    transport.play();
    juce::Array<int> seen;
    // Eight steps of a quarter of a second cover one bar of the pattern. The device is run by
    // hand, so the playing position moves only in the calls below.
    for (int i = 0; i < 8; ++i)
    {
        // Eighth notes at 120 BPM: a step every quarter of a second.
        device().runSeconds (0.25);
        poll (editor);
        const int step = editor.getCurrentStepShown();
        // The editor is compared with the plugin and not with a computed position, so the test
        // does not depend on where in the step each block ends.
        EXPECT_EQ (step, plugin->getCurrentStep());
        ASSERT_TRUE (juce::isPositiveAndBelow (step, 8));
        EXPECT_EQ (padsAt().currentStep, step);
        // Exactly one button of the kick's row may be highlighted, so the previous one must have
        // been cleared.
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ (control<GrooveboxEditorComponent::StepButton> (editor, "groove-step-0-" + juce::String (j)).isCurrentStep(), j == step);
        seen.addIfNotAlreadyThere (step);
    }
    // Asks for 6 different steps out of 8, which leaves room for two polls that fall on the same
    // step.
    EXPECT_GE (seen.size(), 6) << "the highlight moves along the bar";
    EXPECT_GT (recentOutput (1.0), 0.01f) << "the kick sounds";

    transport.stop (false, false);
    // The plugin learns that the transport has stopped while it processes audio, so a short run is
    // needed before the editor is polled.
    device().runSeconds (0.05);
    poll (editor);
    EXPECT_EQ (editor.getCurrentStepShown(), -1);
    EXPECT_EQ (padsAt().currentStep, -1);
}

TEST_F (GrooveboxEditorHost, StandalonePlaybackOutlivesItsWindowAndTheRebuilds)
{
    const auto id = makeGrooveboxProject();
    {
        // The block limits the life of this reference, as the window and its editor are destroyed
        // further down.
        auto& editor = openEditor (id);
        choose (editor, "groove-sync-mode", 2);
        click (editor, "groove-standalone-transport");
        EXPECT_EQ (control<juce::Button> (editor, "groove-standalone-transport").getButtonText(), "STOP");
    }
    // The running state is kept by the main component under the track's id. This is what lets it
    // outlast both the editor and the plugin.
    EXPECT_EQ (standaloneIds(), juce::StringArray (id));
    expectPluginPlaysTheModel (id);
    // Runs a little longer than the stretch that is measured, so the sound is looked for after the
    // start.
    device().runSeconds (0.6);
    EXPECT_GT (recentOutput (0.5), 0.01f) << "it plays with the project's transport stopped";
    EXPECT_FALSE (main->getEdit()->getTransport().isPlaying());

    // Closed by its close button, then a rebuild by another command.
    dynamic_cast<juce::DocumentWindow*> (findEditorWindow (MainComponentTestAccess::grooveboxWindows (*main), "groovebox:" + id))
        ->closeButtonPressed();
    EXPECT_EQ (grooveboxEditor (id), nullptr);
    // Renaming goes through a command that rebuilds the engine side. The new plugin must be
    // started again from the kept id, so it is looked up afresh below.
    main->renameTrackFromEditor (id, 1, "Batterie");
    ASSERT_EQ (track (id).name, "Batterie");
    EXPECT_EQ (standaloneIds(), juce::StringArray (id));
    expectPluginPlaysTheModel (id);
    EXPECT_TRUE (main->findGrooveboxPlugin (id)->getParameters().standaloneRunning);
    device().runSeconds (0.6);
    EXPECT_GT (recentOutput (0.5), 0.01f);

    // Reopened, it shows the running transport; back to the project's, it stops.
    auto& editor = openEditor (id);
    // A new editor has no memory of the old one, so it has to read the running state from its
    // host.
    EXPECT_TRUE (editor.isStandalonePlayingShown());
    EXPECT_EQ (control<juce::Button> (editor, "groove-standalone-transport").getButtonText(), "STOP");
    // Item 1 follows the project. Leaving the standalone mode must also drop the track from the
    // running list, or a later rebuild would start it again.
    choose (editor, "groove-sync-mode", 1);
    EXPECT_TRUE (standaloneIds().isEmpty());
    expectPluginPlaysTheModel (id);
    // The plugin reports -1 only after it has processed audio with its new settings.
    device().runSeconds (0.1);
    EXPECT_EQ (main->findGrooveboxPlugin (id)->getCurrentStep(), -1);
}

TEST_F (GrooveboxEditorHost, StandalonePlayRequestsFollowTheSyncModeAndEachTrack)
{
    const auto first = makeGrooveboxProject();
    const auto second = model().addInstrumentTrack ("Percussions").id;
    model().setInstrumentType (second, pedagogical::grooveboxInstrumentType, {});
    main->syncEngineFromProject (true);

    // The pattern still has its first sync mode, which follows the project, so the request is
    // ignored and nothing is kept for later.
    main->setGrooveboxStandalonePlayback (first, true);
    EXPECT_TRUE (standaloneIds().isEmpty()) << "a pattern following the project has no transport of its own";

    // Both patterns are switched directly in the model, so the undo depth checked at the end stays
    // 0 unless playback itself adds an entry.
    for (auto& id : { first, second })
        model().findInstrumentTrack (id)->groovebox.syncMode = 1;
    main->syncEngineFromProject (true);
    main->setGrooveboxStandalonePlayback (first, true);
    main->setGrooveboxStandalonePlayback (second, true);
    // Asking twice must not list the track twice, or one later stop could leave it in the list.
    main->setGrooveboxStandalonePlayback (second, true);
    EXPECT_EQ (standaloneIds(), juce::StringArray (first, second));

    // Stops one track and leaves the other running. Both plugins are then compared with the list,
    // so the stop has to reach the first and spare the second.
    main->setGrooveboxStandalonePlayback (first, false);
    EXPECT_EQ (standaloneIds(), juce::StringArray (second));
    expectPluginPlaysTheModel (first);
    expectPluginPlaysTheModel (second);
    EXPECT_EQ (undoDepth(), 0u) << "playback is not an edit";
}
} // namespace
} // namespace zendrel::test
