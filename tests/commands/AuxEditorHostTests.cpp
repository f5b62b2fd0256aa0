// The auxiliary effect editor in its window, driven through its own controls: a gesture is one
// undo entry made when it starts, only what it changed reaches the auxiliary and its running
// effect, and an editor left open while the auxiliary changed effect never writes again.

#include "EffectEditorHostSupport.h"

#include "editors/AuxEditorTestHost.h"
#include "support/RenderSupport.h"

namespace zendrel::test
{
namespace
{
// Fixture shared by the tests below: it builds a project around one auxiliary, opens that
// auxiliary's editor, and reads back model, history and menus. The tests compare what the editor
// shows with what the model holds, so the readers go to the model at each call and keep nothing.
class AuxEditorHost : public MixerFixture
{
protected:
    // One length for all renders, so that two buffers compared sample by sample cover the same
    // span.
    static constexpr double renderSeconds = 1.5;

    // The mixing project with A's burst sent at 0 dB to a return running the effect, B muted.
    Ids makeEffectProject (int effect)
    {
        auto ids = makeMixingProject();
        model().setAudioTrackSendLevel (ids.a, 0, 0.0);
        model().setAudioTrackMix (ids.b, 0.0, 0.0, true, false);
        model().setAuxEffect (ids.aux, effect);
        // The setters above write straight to the model, so the engine follows only from here.
        // They must also leave the history empty: the tests count undo entries from zero.
        m().syncEngineFromProject (false);
        return ids;
    }

    // Callers check the result for null before using it, and the "aux:" prefix has to match the id
    // the window is registered under.
    AuxInsertEditorComponent* open (const juce::String& auxId)
    {
        m().showAuxInsertEditor (auxId);
        return openedEditor<AuxInsertEditorComponent> (m(), "aux:" + auxId);
    }

    // Needs an auxiliary at index 0, so it must not be called once a test has deleted it. Call it
    // afresh after each edit or undo rather than keeping the reference.
    const pedagogical::AuxTrack& aux() { return model().auxTracks[0]; }
    // Takes in the project's tempo as well as the auxiliary's fields, so an editor showing an old
    // tempo compares as different.
    AuxEditorParameters modelParameters() { return makeAuxEditorParameters (aux(), model().tempo); }
    size_t redoDepth() { return MainComponentTestAccess::redoDepth (m()); }
    // Empty when no menu was recorded, so that an expectation fails with a message instead of
    // reading the back of an empty list.
    juce::String lastMenu() const { return menus().empty() ? juce::String() : describe (menus().back().menu); }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return largestSampleDifference (a, b);
    }
};

TEST_F (AuxEditorHost, AGestureIsOneEntryAndOnlyItsFieldReachesTheRunningEffect)
{
    struct Case
    {
        const char* name;
        int effect; // as the model numbers it
        std::function<void (AuxInsertEditorComponent&)> act;
        const char* field; // empty: the gesture changes nothing
        double expected;   // in the editor's units; NaN: moved, by a drag
    };
    // NaN is unequal even to itself, so the loop has to recognise it with std::isnan.
    const double moved = std::nan ("");
    const auto typeInto = [] (const char* knob, const char* text) {
        // Captures the two pointers by value, since the returned function outlives this call; the
        // string literals they point to last for the whole program.
        return [=] (AuxInsertEditorComponent& e) { typeIntoValueBox (auxKnob (e, knob).slider, text); };
    };
    const Case cases[] = {
        { "delay time dragged", 1,
          [] (AuxInsertEditorComponent& e) {
              auto& s = auxKnob (e, "aux-delay-time").slider;
              // Y grows downwards, so -30 drags upwards. The drag passes through several positions
              // and must still count as one undo entry.
              MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, -30), 6);
          },
          "delayLengthMs", moved },
        { "delay feedback typed", 1, typeInto ("aux-delay-feedback", "60"), "delayFeedbackPercent", 60.0 },
        { "reverb size typed", 2, typeInto ("aux-reverb-size", "80"), "reverbRoomSize", 80.0 },
        { "chorus depth typed", 3, typeInto ("aux-chorus-depth", "3"), "chorusDepthMs", 3.0 },
        { "reverb bypassed", 2, [] (AuxInsertEditorComponent& e) { MouseGesture (e.getBypassButton()).click (centreOf (e.getBypassButton())); },
          "effectEnabled", moved },
        { "a press that moves nothing", 3,
          [] (AuxInsertEditorComponent& e) {
              auto& s = auxKnob (e, "aux-chorus-width").slider;
              // Press and release at the same point: the parameters stay equal and no undo entry
              // may remain.
              MouseGesture (s).click (knobPoint (s));
          },
          "", moved },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ids = makeEffectProject (c.effect);
        // Starts from the auxiliary's current settings and replaces the timing mode alone, so the
        // other values stay those of the effect just set.
        model().setAuxEffectSettings (ids.aux, [&] {
            auto settings = makeAuxEffectSettings (aux());
            settings.delayTimingMode = 1; // the time knob shows in milliseconds
            return settings;
        }());
        m().syncEngineFromProject (false);
        // The reference state is taken after the last setup step and before the editor opens, so
        // any change found later comes from opening the editor or from the gesture.
        const auto text = documentText();
        const auto before = modelParameters();
        const auto original = render (renderSeconds);
        auto* edit = m().getEdit();

        auto* editor = open (ids.aux);
        ASSERT_NE (editor, nullptr);
        c.act (*editor);

        const juce::String field (c.field);
        // Comparing the whole list also catches side effects: typing 60 in the feedback box must
        // give exactly "delayFeedbackPercent". The empty case needs its own branch, because an
        // array built from an empty string holds one element.
        EXPECT_EQ (changedAuxFields (before, modelParameters()), field.isEmpty() ? juce::StringArray() : juce::StringArray (field));
        EXPECT_EQ (undoDepth(), field.isEmpty() ? 0u : 1u);
        EXPECT_EQ (m().getEdit(), edit) << "no rebuild";
        // With no entry made, there is no change to hear and nothing to undo.
        if (field.isEmpty())
            continue;
        if (! std::isnan (c.expected))
        {
            EXPECT_EQ (editor->getShownParameters(), modelParameters());
        }

        // Rendered before the forced sync, so it plays the effect as the gesture left it. The
        // change must exceed 0.001, ten times the 0.0001 allowed between renders meant to match.
        const auto inPlace = render (renderSeconds);
        EXPECT_GT (largestDifference (inPlace, original), 1.0e-3f) << "heard";
        m().syncEngineFromProject (true);
        EXPECT_LT (largestDifference (render (renderSeconds), inPlace), 1.0e-4f) << "as a rebuild plays it";

        m().undo();
        EXPECT_EQ (documentText(), text);
        EXPECT_LT (largestDifference (render (renderSeconds), original), 1.0e-4f) << "undone";
    }
}

// The road by which an auxiliary changes effect under an open editor: an undo asked from the
// piano roll, which leaves the editor windows open.
TEST_F (AuxEditorHost, AnEditorOfAnotherEffectThanTheAuxiliaryNeverWrites)
{
    const auto ids = makeEffectProject (2);
    // Menu numbers are not effect numbers: item 2 gives effect 1, as the next line checks.
    m().handleAuxEffectMenuResult (ids.aux, 2); // reverb to delay, one entry
    ASSERT_EQ (aux().effect, 1);
    auto* editor = open (ids.aux);
    ASSERT_NE (editor, nullptr);
    const auto delay = editor->getShownParameters();

    m().undoRedoFromMidiEditor (false);
    // The model is back on the reverb while the same delay editor stays open, which is the
    // mismatch this test needs.
    ASSERT_EQ (aux().effect, 2);
    ASSERT_EQ (editor, openedEditor<AuxInsertEditorComponent> (m(), "aux:" + ids.aux));
    const auto text = documentText();

    pollOnce (*editor);
    EXPECT_EQ (editor->getShownParameters(), delay) << "nothing comes back for a delay editor";
    typeIntoValueBox (auxKnob (*editor, "aux-delay-feedback").slider, "70");
    MouseGesture (editor->getBypassButton()).click (centreOf (editor->getBypassButton()));
    EXPECT_EQ (documentText(), text) << "neither the reverb nor the stored delay settings";
    // The menu's single entry has moved from undo to redo; a write from the editor would show in
    // this pair.
    EXPECT_EQ (std::pair (undoDepth(), redoDepth()), std::pair (size_t (0), size_t (1))) << "no entry, redo kept";

    // Back on the delay the editor takes up the auxiliary's values and edits it again.
    m().undoRedoFromMidiEditor (true);
    ASSERT_EQ (aux().effect, 1);
    pollOnce (*editor);
    EXPECT_EQ (editor->getShownParameters(), modelParameters());
    typeIntoValueBox (auxKnob (*editor, "aux-delay-feedback").slider, "30");
    EXPECT_EQ (aux().delayFeedbackPercent, 30.0);
    // The bypass click made during the mismatch was dropped, not kept for later.
    EXPECT_TRUE (aux().effectEnabled);
    // One entry for the change of effect, redone, and one for the 30 just typed.
    EXPECT_EQ (undoDepth(), 2u);

    // A deleted auxiliary takes nothing either.
    ASSERT_TRUE (m().applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) { return model.removeAuxTrack (ids.aux); }));
    // Taken after the deletion, which changes the document itself, so that only the typing is
    // judged.
    const auto removed = documentText();
    const auto depth = undoDepth();
    typeIntoValueBox (auxKnob (*editor, "aux-delay-feedback").slider, "10");
    EXPECT_EQ (documentText(), removed);
    EXPECT_EQ (undoDepth(), depth);
}

TEST_F (AuxEditorHost, ATempoChangeReachesASynchronisedDelaysEditorAtItsNextPoll)
{
    const auto ids = makeEffectProject (1);
    auto* editor = open (ids.aux);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getShownParameters().tempo, 120.0);

    ASSERT_TRUE (m().applyProjectEdit ({}, {}, [] (pedagogical::ProjectModel& model, juce::String& message) { return model.setTempo (90.0, message); }));
    // The poll brings the new tempo in; the single entry counted below is the tempo change's own.
    pollOnce (*editor);
    EXPECT_EQ (editor->getShownParameters().tempo, 90.0);
    EXPECT_EQ (undoDepth(), 1u) << "adopting writes nothing";
}

//==============================================================================
TEST_F (AuxEditorHost, TheAdjustItemOpensOneFixedWindowNamedAfterTheEffect)
{
    struct Case
    {
        int effect;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        { 1, "Delay — AUX 1 · retour 100 % wet", "Delay — AUX 1 · 100 % wet return" },
        { 2, "Réverbération — AUX 1 · retour 100 % wet", "Reverb — AUX 1 · 100 % wet return" },
        { 3, "Chorus — AUX 1 · retour 100 % wet", "Chorus — AUX 1 · 100 % wet return" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.effect);
        const auto ids = makeEffectProject (c.effect);
        const auto windowId = "aux:" + ids.aux;

        // Opening an editor changes nothing: the item works during a take too.
        MainComponentTestAccess::setTakeInProgress (m(), true);
        m().showAuxContextMenu (ids.aux, &mixer());
        // The bar right after the label shows the item enabled; a disabled one reads "(off)"
        // there, as at the end of this test.
        EXPECT_TRUE (lastMenu().contains (fr ("3 Régler le traitement… |"))) << lastMenu();
        ASSERT_TRUE (dialogs.chooseMenuItem (3));
        EXPECT_TRUE (boxes().empty());
        MainComponentTestAccess::setTakeInProgress (m(), false);

        auto* window = editorWindowWithId (m(), windowId);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), fr (c.french));
        EXPECT_FALSE (window->isResizable());
        auto* editor = openedEditor<AuxInsertEditorComponent> (m(), windowId);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getShownParameters(), modelParameters());

        // Hidden, not closed: asking again through the mixer must show this window and editor, not
        // build a second pair.
        window->setVisible (false);
        mixer().onOpenAuxEffect (ids.aux);
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (openedEditor<AuxInsertEditorComponent> (m(), windowId), editor) << "the same editor";
        EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 1);

        // The title is checked on a newly opened window, so the French one goes first. The window
        // and editor pointers above must not be used from here on.
        m().closeModelessEditorWindows();
        ScopedLanguage english (InterfaceLanguage::English);
        m().showAuxInsertEditor (ids.aux);
        EXPECT_EQ (editorWindowWithId (m(), windowId)->getName(), fr (c.english));
    }

    // Without an effect there is nothing to adjust.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    const auto ids = makeMixingProject();
    m().showAuxContextMenu (ids.aux, &mixer());
    EXPECT_TRUE (lastMenu().contains (fr ("3 Régler le traitement… (off)"))) << lastMenu();
    m().showAuxInsertEditor (ids.aux);
    m().showAuxInsertEditor ("nope");
    // The last pass of the loop left its English window open, so zero also requires that loading
    // the new project closed it.
    EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 0);
}
} // namespace
} // namespace zendrel::test
