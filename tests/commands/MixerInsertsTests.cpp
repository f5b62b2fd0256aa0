// The strips' equaliser and compressor: switching them is heard at once and sounds as a rebuild
// of the model sounds; inserts missing from a track are made in the track's order with its
// settings; new settings reach the running plugins of the strip they name.

#include "MixerTestSupport.h"

#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
namespace
{
// The tests switch or set inserts on a running edit, then compare its plugins and its sound with
// the model. The rendered sound is also compared with that of a forced rebuild, which shows
// whether the plugins were changed as the model says.
class MixerInserts : public MixerFixture
{
protected:
    // Settings whose two inserts are both heard on a constant 0.5 and do not commute: the
    // equaliser lowers the level by 12 dB, the compressor squeezes what passes -30 dB.
    static pedagogical::StandardInsertParameters audibleSettings()
    {
        // A worked example of the order: 0.5 is about -6 dB. Equaliser first gives -18 dB, 12 dB
        // over the threshold, which a ratio of 8 cuts to 1.5 dB, so about -28.5 dB. Compressor
        // first cuts 24 dB over to 3 dB, so -27 dB, and the equaliser then makes it about -39 dB.
        // Swapped inserts are thus some 10 dB apart.
        pedagogical::StandardInsertParameters p;
        p.eqOutputGainDb = -12.0;
        p.compressorThresholdDb = -30.0;
        p.compressorRatio = 8.0;
        p.compressorAttackMs = 1.0;
        return p;
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Leaves out the first 0.1 s, where the compressor's gain is still moving towards its
        // steady value.
        return largestSampleDifference (a, b, (int) (0.1 * rate), (int) (0.45 * rate));
    }

    // The running edit is rendered first and then rebuilt. Plugin lists or plugins fetched before
    // this call should not be used after it, as the rebuild may have replaced them.
    void expectPlaysAsRebuilt (const char* context)
    {
        const auto inPlace = render();
        m().syncEngineFromProject (true);
        EXPECT_LT (largestDifference (render(), inPlace), 1.0e-4f) << context;
    }

    static std::pair<bool, bool> switchesOf (engine::PluginList& list)
    {
        // Equaliser first, compressor second. Both must be in the list, as neither pointer is
        // checked.
        return { findStandardEqualiserPlugin (list)->isEnabled(), findStandardCompressorPlugin (list)->isEnabled() };
    }
};

TEST_F (MixerInserts, SwitchesOfTracksGroupsAndTheMasterAreHeardAsARebuildPlaysThem)
{
    struct Case
    {
        const char* name;
        int kind; // 0 audio track, 2 group, 3 master
        bool startOn, eq, compressor;
    };
    // The two last columns are the switches after the operation, not the ones that change: "group
    // compressor off" starts with both on and keeps the equaliser on. Kind 1, the instrument
    // track, has a test of its own below.
    const Case cases[] = {
        { "track equaliser on", 0, false, true, false },
        { "track compressor on", 0, false, false, true },
        { "track both off", 0, true, false, false },
        { "group equaliser on", 2, false, true, false },
        { "group compressor off", 2, true, true, false },
        { "master equaliser on", 3, false, true, false },
        { "master both on", 3, false, true, true },
    };

    for (auto& c : cases)
    {
        const auto ids = makeMixingProject();
        const auto settings = audibleSettings();
        model().setTrackInsertParameters (ids.a, settings);
        model().setTrackInsertParameters (ids.group, settings);
        model().setMasterInsertParameters (settings);
        // Only the strip under test may start with its inserts on. The others stay off, so a
        // difference in sound comes from the switched strip.
        model().setAudioTrackInsertsEnabled (ids.a, c.startOn && c.kind == 0, c.startOn && c.kind == 0);
        model().setGroupInsertsEnabled (ids.group, c.startOn && c.kind == 2, c.startOn && c.kind == 2);
        model().setMasterInsertsEnabled (c.startOn && c.kind == 3, c.startOn && c.kind == 3);
        m().syncEngineFromProject (false);
        const auto before = render();
        const auto text = documentText();

        // Opens the undo entry while the model still has its old switches. The undo below must
        // lead back to exactly this state.
        m().beginGesture();
        if (c.kind == 0)
            m().setAudioTrackInsertsEnabled (ids.a, c.eq, c.compressor);
        else if (c.kind == 2)
            m().setGroupInsertsEnabled (ids.group, c.eq, c.compressor);
        else
            m().setMasterInsertsEnabled (c.eq, c.compressor);

        // A is engine track 0 and the group track 2, while the master's plugins hang on the edit
        // itself.
        auto& list = c.kind == 3 ? m().getEdit()->getMasterPluginList() : engineTrack (c.kind == 0 ? 0 : 2).getPluginList();
        EXPECT_EQ (switchesOf (list), std::pair (c.eq, c.compressor)) << c.name;
        EXPECT_GT (largestDifference (render(), before), 0.01f) << c.name << ": heard";
        expectPlaysAsRebuilt (c.name);

        m().undo();
        EXPECT_EQ (documentText(), text) << c.name;
        EXPECT_LT (largestDifference (render(), before), 1.0e-4f) << c.name << ": undone";
    }
}

TEST_F (MixerInserts, InsertsMissingFromATrackAreMadeInItsOrderWithItsSettings)
{
    struct Case
    {
        bool compressorFirst, eq, compressor;
    };
    // Both orders occur, with one insert switched on and with both. An insert that stays off must
    // be made too: the first case expects a disabled compressor behind the equaliser.
    const Case cases[] = { { false, true, false }, { true, true, false }, { true, false, true }, { false, true, true } };

    for (auto& c : cases)
    {
        const auto ids = makeMixingProject();
        model().setTrackInsertParameters (ids.a, audibleSettings());
        model().setCompressorBeforeEq (ids.a, c.compressorFirst);
        m().syncEngineFromProject (false);
        auto& list = engineTrack (0).getPluginList();
        // Removed from the running track alone. The model keeps the order and the settings, from
        // which the missing plugins have to be made.
        list.removePlugin (findStandardEqualiserPlugin (list));
        list.removePlugin (findStandardCompressorPlugin (list));

        m().beginGesture();
        m().setAudioTrackInsertsEnabled (ids.a, c.eq, c.compressor);

        const auto context = juce::String ("compressor first ") + (c.compressorFirst ? "yes" : "no") + ", switches "
                           + juce::String ((int) c.eq) + juce::String ((int) c.compressor);
        auto* equaliser = findStandardEqualiserPlugin (list);
        auto* compressor = findStandardCompressorPlugin (list);
        // Stops the test here if one is missing, since switchesOf would use a null pointer.
        ASSERT_TRUE (equaliser != nullptr && compressor != nullptr) << context;
        // The inserts must take positions 0 and 1, ahead of the track's other plugins. The cast
        // gives both branches of the choice a common pointer type.
        EXPECT_EQ (list.indexOf (c.compressorFirst ? (engine::Plugin*) compressor : equaliser), 0) << context;
        EXPECT_EQ (list.indexOf (c.compressorFirst ? (engine::Plugin*) equaliser : compressor), 1) << context;
        EXPECT_EQ (switchesOf (list), std::pair (c.eq, c.compressor)) << context;
        expectPlaysAsRebuilt (context.toRawUTF8());
    }
}

TEST_F (MixerInserts, InstrumentTrackSwitchesReachOnlyThePluginsItHas)
{
    // Starts without the mixing project's tracks, so the synth is engine track 0.
    makeLiveMain();
    const auto synth = model().addInstrumentTrack ("Synth").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    externalTrack.instrument = pedagogical::externalInstrumentType;
    // The id is copied, so the later calls do not depend on the reference to the track.
    const auto external = externalTrack.id;
    m().syncEngineFromProject (false);

    m().setInstrumentTrackInsertsEnabled (synth, true, false);
    EXPECT_EQ (switchesOf (engineTrack (0).getPluginList()), std::pair (true, false));

    auto& list = engineTrack (0).getPluginList();
    list.removePlugin (findStandardEqualiserPlugin (list));
    m().setInstrumentTrackInsertsEnabled (synth, false, true);
    const auto& track = *model().findInstrumentTrack (synth);
    // The model takes both switches although the equaliser's plugin is gone; the missing plugin
    // holds back neither the model nor the compressor.
    EXPECT_EQ (std::pair (track.eqEnabled, track.compressorEnabled), std::pair (false, true));
    EXPECT_EQ (findStandardEqualiserPlugin (list), nullptr) << "nothing is made for an instrument track";
    EXPECT_TRUE (findStandardCompressorPlugin (list)->isEnabled());

    m().setInstrumentTrackInsertsEnabled (external, true, true);
    EXPECT_FALSE (model().findInstrumentTrack (external)->eqEnabled) << "an external MIDI track has no inserts";
}

TEST_F (MixerInserts, NewSettingsReachTheStripTheyName)
{
    const auto ids = makeMixingProject();
    // A's equaliser is on before the settings change, because new settings on a disabled insert
    // would not be heard at the end.
    model().setAudioTrackInsertsEnabled (ids.a, true, false);
    const auto synth = model().addInstrumentTrack ("Synth").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    externalTrack.instrument = pedagogical::externalInstrumentType;
    const auto external = externalTrack.id;
    m().syncEngineFromProject (false);
    const auto before = render();

    struct Case
    {
        const char* name;
        MainComponent::StandardInsertTarget target;
        bool changes;
    };
    // A target is a kind with an id, and both must fit: the group's id under kind 0 finds nothing,
    // just as A's id under kind 7 does. The master needs no id.
    const Case cases[] = {
        { "audio track", { 0, ids.a }, true },
        { "instrument track", { 1, synth }, true },
        { "group", { 2, ids.group }, true },
        { "master", { 3, {} }, true },
        { "external MIDI track", { 1, external }, false },
        { "a group named as a track", { 0, ids.group }, false },
        { "a missing track", { 0, "nothing" }, false },
        { "an unknown kind", { 7, ids.a }, false },
    };

    auto settings = audibleSettings();
    for (auto& c : cases)
    {
        EXPECT_EQ (m().setStandardInsertParameters (c.target, settings), c.changes) << c.name;
        auto* stored = m().findInsertParameters (c.target);
        // The null check comes first, so a target that names no strip gives false, which is what
        // its case expects.
        EXPECT_EQ (stored != nullptr && *stored == settings, c.changes) << c.name;
        EXPECT_EQ (m().findInsertPluginList (c.target) != nullptr, c.changes) << c.name;
    }
    // The loop has already given A these settings, so a second call with equal values must report
    // no change.
    EXPECT_FALSE (m().setStandardInsertParameters ({ 0, ids.a }, settings)) << "unchanged settings change nothing";
    EXPECT_EQ (undoDepth(), 0u) << "the editor host makes the undo entry";

    EXPECT_GT (largestDifference (render(), before), 0.01f) << "the running equaliser of A took them";
    expectPlaysAsRebuilt ("settings");
}
} // namespace
} // namespace zendrel::test
