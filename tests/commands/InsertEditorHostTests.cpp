// The insert editor in its window, driven through its own controls: a gesture writes only what it
// changed into the strip, is heard at once from the running plugins without a rebuild, and is one
// undo entry; the editor follows the model changed under it; its meters are the running plugin's.

#include "EffectEditorHostSupport.h"

#include "editors/InsertEditorTestHost.h"
#include "editors/InsertResponse.h"
#include "editors/InsertResponseDrawings.h"

#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
namespace
{
using Target = MainComponent::StandardInsertTarget;

class InsertEditorHost : public MixerFixture
{
protected:
    // The mixing project and an instrument track "S" playing the synthesiser, with both inserts
    // of every strip switched on, or of the strip of that kind only.
    Ids makeInsertProject (std::optional<int> onlyKind = std::nullopt)
    {
        auto ids = makeMixingProject();
        synthId = model().addInstrumentTrack ("S").id;
        const auto on = [&] (int kind) { return ! onlyKind.has_value() || *onlyKind == kind; };
        model().setAudioTrackInsertsEnabled (ids.a, on (0), on (0));
        model().setInstrumentTrackInsertsEnabled (synthId, on (1), on (1));
        model().setGroupInsertsEnabled (ids.group, on (2), on (2));
        model().setMasterInsertsEnabled (on (3), on (3));
        m().syncEngineFromProject (false);
        return ids;
    }

    // Plays the edit live on the dummy device, as the running plugins' meters see it.
    void playLive (double seconds)
    {
        auto& transport = m().getEdit()->getTransport();
        transport.setPosition (0.0);
        transport.play();
        enginetest::getDummyDevice (m().getEngine().getDeviceManager())->runSeconds (seconds);
        transport.stop (false, false);
    }

    static juce::String windowIdOf (const Target& target, bool equaliser)
    {
        return "insert:" + juce::String (target.kind) + ":" + target.id + (equaliser ? ":eq" : ":comp");
    }

    ModelessEditorWindow* window (const juce::String& id) { return editorWindowWithId (m(), id); }

    InsertEditorComponent* open (const Target& target, bool equaliser)
    {
        m().showInsertEditor (target, equaliser);
        return openedEditor<InsertEditorComponent> (m(), windowIdOf (target, equaliser));
    }

    InsertParameters strip (const Target& target) { return *m().findInsertParameters (target); }

    engine::PluginList& pluginsOf (const Target& target) { return *m().findInsertPluginList (target); }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return largestSampleDifference (a, b, (int) (0.1 * rate), (int) (0.45 * rate));
    }

    juce::String synthId;
};

//==============================================================================
TEST_F (InsertEditorHost, AGestureWritesOnlyItsFieldIsHeardAtOnceAndIsOneUndoEntry)
{
    struct Case
    {
        const char* name;
        int kind; // 0 audio track A, 2 group G, 3 master
        bool equaliser;
        ControlId knob;
        const char* field;
        std::function<void (juce::Slider&)> act;
        double expected; // NaN: moved, by a drag
    };
    const double moved = std::nan ("");
    const Case cases[] = {
        { "track low shelf typed", 0, true, ControlId::eqLowGain, "eqLowGainDb", [] (juce::Slider& s) { typeIntoValueBox (s, "6"); }, 6.0 },
        { "group threshold dragged", 2, false, ControlId::compressorThreshold, "compressorThresholdDb",
          [] (juce::Slider& s) { MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, 40), 6); }, moved },
        { "track ratio dragged", 0, false, ControlId::compressorRatio, "compressorRatio",
          [] (juce::Slider& s) { MouseGesture (s).dragFromTo (knobPoint (s), knobPoint (s) + juce::Point<float> (0, -40), 6); }, moved },
        { "master output typed", 3, true, ControlId::eqOutputGain, "eqOutputGainDb", [] (juce::Slider& s) { typeIntoValueBox (s, "-12"); }, -12.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only this strip's inserts play, so that nothing downstream evens the change out.
        const auto ids = makeInsertProject (c.kind);
        const Target target { c.kind, c.kind == 0 ? ids.a : c.kind == 2 ? ids.group : juce::String() };
        const auto original = render();
        const auto text = documentText();
        const auto before = strip (target);
        auto* edit = m().getEdit();

        auto* editor = open (target, c.equaliser);
        ASSERT_NE (editor, nullptr);
        c.act (knobOf (*editor, c.knob).slider);

        EXPECT_EQ (changedInsertFields (before, strip (target)), juce::StringArray (c.field));
        if (! std::isnan (c.expected))
        {
            EXPECT_DOUBLE_EQ (strip (target).*(knobOf (*editor, c.knob).field), c.expected);
        }
        EXPECT_EQ (undoDepth(), 1u) << "one entry for the whole gesture";
        EXPECT_EQ (m().getEdit(), edit) << "no rebuild";

        // The running plugins play what the model now holds.
        const auto inPlace = render();
        EXPECT_GT (largestDifference (inPlace, original), 0.01f) << "heard";
        m().syncEngineFromProject (true);
        EXPECT_LT (largestDifference (render(), inPlace), 1.0e-4f) << "as a rebuild plays it";

        m().undo();
        EXPECT_EQ (documentText(), text);
        EXPECT_LT (largestDifference (render(), original), 1.0e-4f) << "undone";
    }
}

// The model restored by an undo that leaves the windows open (asked from the piano roll) shows
// in the editor at its next tick, and adopting it writes nothing back.
TEST_F (InsertEditorHost, TheEditorFollowsAnUndoWithoutWritingAnything)
{
    const auto ids = makeInsertProject();
    const Target target { 0, ids.a };
    auto* editor = open (target, true);
    ASSERT_NE (editor, nullptr);
    auto& lowGain = knobOf (*editor, ControlId::eqLowGain).slider;
    typeIntoValueBox (lowGain, "6");
    ASSERT_EQ (strip (target).eqLowGainDb, 6.0);

    m().undoRedoFromMidiEditor (false);
    ASSERT_NE (window (windowIdOf (target, true)), nullptr);
    pollOnce (*editor);
    EXPECT_EQ (lowGain.getValue(), 0.0);
    EXPECT_EQ (editor->getShownParameters().eqLowGainDb, 0.0);
    EXPECT_EQ (strip (target).eqLowGainDb, 0.0);
    EXPECT_EQ (std::pair (undoDepth(), MainComponentTestAccess::redoDepth (m())), std::pair (size_t (0), size_t (1)));

    // The next gesture starts from the restored values.
    typeIntoValueBox (knobOf (*editor, ControlId::eqMidGain).slider, "3");
    EXPECT_EQ (strip (target).eqLowGainDb, 0.0);
    EXPECT_EQ (strip (target).eqMidGainDb, 3.0);
    EXPECT_EQ (undoDepth(), 1u);

    // The switch follows too: the plugin switched off elsewhere shows as bypassed.
    m().setAudioTrackInsertsEnabled (ids.a, false, true);
    pollOnce (*editor);
    EXPECT_FALSE (editor->isEffectEnabled());

    // An undo from the main window closes the editors, which hold copies of the old state.
    m().undo();
    EXPECT_EQ (window (windowIdOf (target, true)), nullptr);
}

TEST_F (InsertEditorHost, TheTwoWindowsOfOneStripNeverRevertEachOther)
{
    const auto ids = makeInsertProject();
    const Target target { 0, ids.a };
    auto* equaliser = open (target, true);
    auto* compressor = open (target, false);
    ASSERT_NE (equaliser, nullptr);
    ASSERT_NE (compressor, nullptr);
    EXPECT_NE (equaliser, compressor);

    // The compressor has not polled since: its records still hold the old equaliser values.
    auto& lowGain = knobOf (*equaliser, ControlId::eqLowGain).slider;
    MouseGesture (lowGain).dragFromTo (knobPoint (lowGain), knobPoint (lowGain) + juce::Point<float> (0, -30), 4);
    const double equalised = strip (target).eqLowGainDb;
    ASSERT_GT (equalised, 1.0);
    auto& threshold = knobOf (*compressor, ControlId::compressorThreshold).slider;
    MouseGesture (threshold).dragFromTo (knobPoint (threshold), knobPoint (threshold) + juce::Point<float> (0, 30), 4);

    EXPECT_EQ (strip (target).eqLowGainDb, equalised);
    EXPECT_LT (strip (target).compressorThresholdDb, -18.0);
    EXPECT_EQ (undoDepth(), 2u) << "one entry per window's gesture";

    // And the other way round, after both polled.
    pollOnce (*equaliser);
    pollOnce (*compressor);
    const double thresholdNow = strip (target).compressorThresholdDb;
    typeIntoValueBox (knobOf (*compressor, ControlId::compressorRatio).slider, "8");
    typeIntoValueBox (knobOf (*equaliser, ControlId::eqHighGain).slider, "-5");
    EXPECT_EQ (strip (target).compressorRatio, 8.0);
    EXPECT_EQ (strip (target).compressorThresholdDb, thresholdNow);
    EXPECT_EQ (strip (target).eqLowGainDb, equalised);
    EXPECT_EQ (strip (target).eqHighGainDb, -5.0);

    // Undoing the last gesture takes back only that gesture.
    m().undo();
    EXPECT_EQ (strip (target).eqHighGainDb, 0.0);
    EXPECT_EQ (strip (target).compressorRatio, 8.0);
    EXPECT_EQ (strip (target).eqLowGainDb, equalised);
}

TEST_F (InsertEditorHost, EachOnOffClickIsOneUndoEntryAndKeepsTheOtherInsert)
{
    struct Case
    {
        const char* name;
        int kind;
        bool equaliser;
    };
    const Case cases[] = {
        { "track equaliser", 0, true }, { "track compressor", 0, false }, { "synthesiser equaliser", 1, true },
        { "group compressor", 2, false }, { "master equaliser", 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ids = makeInsertProject();
        const Target target { c.kind, c.kind == 0 ? ids.a : c.kind == 1 ? synthId : c.kind == 2 ? ids.group : juce::String() };
        const auto text = documentText();
        auto* editor = open (target, c.equaliser);
        ASSERT_NE (editor, nullptr);
        auto& button = editor->getEffectEnabledButton();
        const auto switches = [&] {
            auto& plugins = pluginsOf (target);
            return std::pair (findStandardEqualiserPlugin (plugins)->isEnabled(), findStandardCompressorPlugin (plugins)->isEnabled());
        };

        MouseGesture (button).click (centreOf (button));
        const auto off = c.equaliser ? std::pair (false, true) : std::pair (true, false);
        EXPECT_EQ (switches(), off) << "the other insert keeps playing";
        EXPECT_EQ (undoDepth(), 1u);
        const auto switchedOff = documentText();

        MouseGesture (button).click (centreOf (button));
        EXPECT_EQ (switches(), std::pair (true, true));
        EXPECT_EQ (undoDepth(), 2u);
        EXPECT_EQ (documentText(), text);

        m().undo();
        EXPECT_EQ (documentText(), switchedOff);
        EXPECT_EQ (switches(), off) << "rebuilt from the undone model";
        m().undo();
        EXPECT_EQ (documentText(), text);
    }
}

// Once the strip is gone (or has no audio any more) the editor keeps its values, and nothing it
// sends changes the model or makes an undo entry.
TEST_F (InsertEditorHost, AStripThatIsGoneTakesNothingFromItsEditor)
{
    struct Case
    {
        const char* name;
        int kind;
        std::function<bool (pedagogical::ProjectModel&, const Ids&, const juce::String& synth)> remove;
    };
    const Case cases[] = {
        { "track deleted", 0, [] (auto& model, auto& ids, auto&) { return model.removeTrack (ids.a); } },
        { "synthesiser made external", 1,
          [] (auto& model, auto&, auto& synth) {
              model.findInstrumentTrack (synth)->instrument = pedagogical::externalInstrumentType;
              return true;
          } },
        { "group deleted", 2, [] (auto& model, auto& ids, auto&) { return model.removeGroupTrack (ids.group); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ids = makeInsertProject();
        const Target target { c.kind, c.kind == 0 ? ids.a : c.kind == 1 ? synthId : ids.group };
        auto* editor = open (target, true);
        ASSERT_NE (editor, nullptr);
        auto& lowGain = knobOf (*editor, ControlId::eqLowGain).slider;
        typeIntoValueBox (lowGain, "4");

        ASSERT_TRUE (m().applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) { return c.remove (model, ids, synthId); }));
        const auto text = documentText();
        const auto depth = undoDepth();
        pollOnce (*editor);
        EXPECT_EQ (lowGain.getValue(), 4.0) << "the last values stay";
        EXPECT_FALSE (editor->getMeterState().pluginFound);

        typeIntoValueBox (lowGain, "8");
        MouseGesture (editor->getEffectEnabledButton()).click (centreOf (editor->getEffectEnabledButton()));
        EXPECT_EQ (documentText(), text);
        EXPECT_EQ (undoDepth(), depth);
    }
}

//==============================================================================
TEST_F (InsertEditorHost, TheMetersAreTheRunningPluginsWithTheStripsChannels)
{
    struct Case
    {
        const char* name;
        int kind;
        bool equaliser;
        int channels;
        float inputDb; // what reaches the insert in the render's last block
    };
    // A plays 0.5 (mono); G carries it at the centre's pan law, -3 dB.
    const Case cases[] = {
        { "mono track equaliser", 0, true, 1, -6.02f },
        { "mono track compressor", 0, false, 1, -6.02f },
        { "group equaliser", 2, true, 2, -9.03f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The group hears A as it leaves A's fader, untouched by A's own inserts.
        const auto ids = makeInsertProject (c.kind);
        const Target target { c.kind, c.kind == 0 ? ids.a : ids.group };
        auto* editor = open (target, c.equaliser);
        ASSERT_NE (editor, nullptr);
        playLive (0.3);
        pollOnce (*editor);

        const auto& meters = editor->getMeterState();
        EXPECT_TRUE (meters.pluginFound && meters.pluginEnabled);
        EXPECT_EQ (std::pair (meters.shownInputChannels, meters.shownOutputChannels), std::pair (c.channels, c.channels));
        EXPECT_NEAR (meters.shownPeaksDb[InsertMeterState::inputLeft], c.inputDb, 0.5f);
        EXPECT_GT (meters.shownPeaksDb[InsertMeterState::outputLeft], -40.0f);
        if (! c.equaliser)
        {
            EXPECT_GT (meters.shownGainReductionDb, 1.0f) << "0.5 lies far above the -18 dB threshold";
        }

        // Bypassed from the mixer: found, off, and nothing on the meters.
        const auto switches = c.equaliser ? std::pair (false, true) : std::pair (true, false);
        if (c.kind == 0)
            m().setAudioTrackInsertsEnabled (ids.a, switches.first, switches.second);
        else
            m().setGroupInsertsEnabled (ids.group, switches.first, switches.second);
        playLive (0.3);
        pollOnce (*editor);
        EXPECT_TRUE (meters.pluginFound);
        EXPECT_FALSE (meters.pluginEnabled);
        EXPECT_EQ (meters.shownPeaksDb[InsertMeterState::inputLeft], -100.0f);
    }

    // Stereo strips: an instrument track and the master.
    const auto ids = makeInsertProject();
    juce::ignoreUnused (ids);
    for (const auto& target : { Target { 1, synthId }, Target { 3, {} } })
    {
        auto* editor = open (target, true);
        ASSERT_NE (editor, nullptr);
        playLive (0.1);
        pollOnce (*editor);
        EXPECT_EQ (editor->getMeterState().shownInputChannels, 2) << target.kind;
    }
}

//==============================================================================
// What the equaliser's drawing says a +6 dB band does is what the running plugin does to a
// mixture of sines played through the strip.
TEST_F (InsertEditorHost, TheDrawnResponseOfABandIsWhatTheStripPlays)
{
    makeLiveMain();
    const double frequencies[] = { 250.0, 1000.0, 4000.0 };
    const auto file = enginetest::writeWav (home.folder.getChildFile ("sines.wav"), 1, rate, (int) (clipSeconds * rate),
                                            [&] (int, int i) {
                                                double sum = 0.0;
                                                for (double f : frequencies)
                                                    sum += 0.1 * std::sin (juce::MathConstants<double>::twoPi * f * i / rate);
                                                return (float) sum;
                                            });
    auto& track = model().addAudioTrack (1, "Sines");
    model().appendAudioClip (track, file, clipSeconds).sourceSampleRate = rate;
    model().setAudioTrackInsertsEnabled (track.id, true, false);
    const Target target { 0, track.id };
    m().syncEngineFromProject (false);

    // The amplitude of each sine in [0.2 s, 0.4 s): a whole number of periods of all three.
    const auto amplitudes = [&] {
        const auto out = render();
        std::vector<double> found;
        for (double f : frequencies)
        {
            double s = 0.0, k = 0.0;
            const int from = (int) (0.2 * rate), to = (int) (0.4 * rate);
            for (int i = from; i < to; ++i)
            {
                const double phase = juce::MathConstants<double>::twoPi * f * i / rate;
                s += out.getSample (0, i) * std::sin (phase);
                k += out.getSample (0, i) * std::cos (phase);
            }
            found.push_back (2.0 * std::hypot (s, k) / (to - from));
        }
        return found;
    };
    const auto flat = amplitudes();

    auto* editor = open (target, true);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getSampleRate(), rate) << "the device's rate";
    typeIntoValueBox (knobOf (*editor, ControlId::eqMidGain).slider, "6");
    ASSERT_EQ (editor->getShownParameters().eqMidGainDb, 6.0);
    const auto boosted = amplitudes();

    for (size_t i = 0; i < std::size (frequencies); ++i)
    {
        const double heard = 20.0 * std::log10 (boosted[i] / flat[i]);
        const double drawn = computeEqualiserResponse (editor->getShownParameters(), frequencies[i], editor->getSampleRate()).totalDb;
        EXPECT_NEAR (heard, drawn, 0.05) << frequencies[i];
    }
    EXPECT_NEAR (20.0 * std::log10 (boosted[1] / flat[1]), 6.0, 0.05);

    // The drawn curve peaks at the band, 6 dB up.
    const auto plot = makeEqualiserResponsePlot (editor->getEqualiserResponseArea());
    const auto curves = computeEqualiserResponseCurves (editor->getShownParameters(), editor->getSampleRate(), plot);
    const auto peak = std::min_element (curves.total.begin(), curves.total.end(), [] (auto a, auto b) { return a.y < b.y; });
    EXPECT_NEAR (peak->x, plot.xForFrequency (1000.0), 2.0f);
    EXPECT_NEAR (peak->y, plot.yForDb (6.0), 0.1f);
}

//==============================================================================
TEST_F (InsertEditorHost, OneFixedWindowPerStripAndInsertTitledWithTheStrip)
{
    const auto ids = makeInsertProject();
    auto* first = open ({ 0, ids.a }, true);
    ASSERT_NE (first, nullptr);
    auto* opened = window (windowIdOf ({ 0, ids.a }, true));
    EXPECT_EQ (opened->getName(), fr ("EQ — A"));
    EXPECT_FALSE (opened->isResizable());
    EXPECT_EQ (opened->getContentComponent()->getBounds().getWidth(), 980);

    opened->setVisible (false);
    EXPECT_EQ (open ({ 0, ids.a }, true), first) << "asked again, the same editor";
    EXPECT_TRUE (opened->isVisible());

    ASSERT_NE (open ({ 0, ids.a }, false), nullptr);
    ASSERT_NE (open ({ 3, {} }, true), nullptr);
    EXPECT_EQ (window ("insert:0:" + ids.a + ":comp")->getName(), fr ("Compresseur — A"));
    EXPECT_EQ (window ("insert:3::eq")->getName(), fr ("EQ — MASTER"));
    EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 3);

    {
        ScopedLanguage english (InterfaceLanguage::English);
        ASSERT_NE (open ({ 2, ids.group }, false), nullptr);
        EXPECT_EQ (window ("insert:2:" + ids.group + ":comp")->getName(), fr ("Compressor — G"));
    }
    setActiveInterfaceLanguage (InterfaceLanguage::French);

    // An external track has no audio to treat; a strip that is gone opens nothing.
    const auto external = model().addInstrumentTrack ("Ext").id;
    model().findInstrumentTrack (external)->instrument = pedagogical::externalInstrumentType;
    m().showInsertEditor ({ 1, external }, false);
    expectOneBox ("Insert audio indisponible",
                  fr ("Cette piste envoie uniquement du MIDI. Son signal audio et ses traitements appartiennent au destinataire externe."),
                  "external");
    dialogs.shown.clear();
    for (const auto& gone : { Target { 0, "nope" }, Target { 1, "nope" }, Target { 2, "nope" } })
        m().showInsertEditor (gone, true);
    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (MainComponentTestAccess::editorWindows (m()).size(), 4);
}

// Without a running device the drawings use the project's rate.
TEST_F (InsertEditorHost, WithoutADeviceTheEditorDrawsAtTheProjectsRate)
{
    makeMain();
    model().sampleRate = 44100.0;
    auto* editor = open ({ 3, {} }, true);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getSampleRate(), 44100.0);
}

TEST_F (InsertEditorHost, TheMixerHooksOpenTheirEditors)
{
    const auto ids = makeInsertProject();
    auto& view = mixer();
    view.onOpenAudioInsert (ids.a, true);
    view.onOpenInstrumentInsert (synthId, false);
    view.onOpenGroupInsert (ids.group, true);
    view.onOpenMasterInsert (false);
    for (const auto& id : { "insert:0:" + ids.a + ":eq", "insert:1:" + synthId + ":comp", "insert:2:" + ids.group + ":eq",
                            juce::String ("insert:3::comp") })
        EXPECT_NE (window (id), nullptr) << id;
}
} // namespace
} // namespace zendrel::test
