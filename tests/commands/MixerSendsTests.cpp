// A track's sends heard on the auxiliary return: level, mute and pre/post-fader position change the
// running send plugin as a rebuild would make it; a position change waits for the take's end.

#include "MixerTestSupport.h"

namespace zendrel::test
{
namespace
{
// Checks a track's sends by the level they add to the rendered sound, beside the state of the
// model and of the send plugin. makeSendProject first reduces the mix to A's direct sound plus its
// return, so that a render at mid-clip is the sum of two known numbers. A change then goes through
// the main component to the running plugin; in the case table it is rendered in place, after a
// rebuild and after its undo. The other tests cover a take, sends that do not exist and instrument
// tracks.
class MixerSends : public MixerFixture
{
protected:
    // Track A at -20 dB, alone with the return: the return adds its send on top of A's direct
    // sound, 0.5 at 0 dB before the fader.
    MixerFixture::Ids makeSendProject()
    {
        auto ids = makeMixingProject();
        // Off the group, so that no other fader stands between A and the master.
        model().setAudioTrackOutput (ids.a, pedagogical::masterOutputId);
        model().setAudioTrackMix (ids.a, faderDb, 0.0, false, false);
        // B is muted, or its 0.25 would be added to the sum.
        model().setAudioTrackMix (ids.b, 0.0, 0.0, true, false);
        model().setAudioTrackSendLevel (ids.a, 0, 0.0);
        m().syncEngineFromProject (false);
        return ids;
    }

    // A gain of 0.1 sets the two positions far apart: a pre-fader send returns 0.5, a post-fader
    // one about 0.035.
    static constexpr double faderDb = -20.0;
    // 0.5 times 0.1 times the centre pan of about 0.707 gives about 0.035 on the left. A
    // post-fader send at 0 dB returns the same value, as it is taken after the fader and pan.
    static float direct() { return 0.5f * gainOf (faderDb) * panOf (0.0).left; }

    const pedagogical::AudioTrack& trackA (const MixerFixture::Ids& ids) { return *model().findAudioTrack (ids.a); }

    // Dereferences the lookup, so a test that may find no send must check getAuxSendPlugin itself
    // first.
    engine::AuxSendPlugin& sendPlugin() { return *engineTrack (0).getAuxSendPlugin (0); }

    bool sendSitsBeforeFader()
    {
        auto& list = engineTrack (0).getPluginList();
        // Plugins process the sound in list order, so a lower index than the volume plugin means
        // the send takes the sound before the fader.
        return list.indexOf (&sendPlugin()) < list.indexOf (engineTrack (0).getVolumePlugin());
    }
};

TEST_F (MixerSends, LevelMuteAndPositionAreHeardOnTheReturn)
{
    using Steps = std::function<void (MainComponent&, const juce::String& a)>;
    struct Case
    {
        const char* name;
        Steps steps;
        size_t undoEntries;
        float expectedReturn; // left channel of the return alone
        bool preFader;
    };

    // beginGesture makes each level step an undo entry of its own; the switches below need no such
    // call. The value is captured by copy because the step runs long after this call has returned.
    auto level = [] (double dB) { return [dB] (MainComponent& m, const juce::String& a) { m.beginGesture(); m.setAudioTrackSendLevel (a, 0, dB); }; };
    auto options = [] (bool muted, bool preFader) {
        return [muted, preFader] (MainComponent& m, const juce::String& a) { m.setAudioTrackSendOptions (a, 0, muted, preFader); };
    };
    auto both = [] (Steps first, Steps second) {
        return [first, second] (MainComponent& m, const juce::String& a) { first (m, a); second (m, a); };
    };

    // Undo entries add up over the steps: -12 dB, mute and unmute make 3, and the return comes
    // back at 0.5 times 0.251, about 0.126, since the mute keeps the level.
    const Case cases[] = {
        { "level -12 dB", level (-12.0), 1, 0.5f * gainOf (-12.0), true },
        { "dragged to -60 dB: off", level (-60.0), 1, 0.0f, true },
        { "dragged to -60 dB and back to -20 dB", both (level (-60.0), level (-20.0)), 2, 0.5f * gainOf (-20.0), true },
        { "muted", options (true, true), 1, 0.0f, true },
        { "muted at -12 dB then unmuted", both (level (-12.0), both (options (true, true), options (false, true))), 3,
          0.5f * gainOf (-12.0), true },
        { "post-fader follows the fader", options (false, false), 1, direct(), false },
        { "post-fader at -6 dB", both (options (false, false), level (-6.0)), 2, direct() * gainOf (-6.0), false },
        { "post-fader and back", both (options (false, false), options (false, true)), 2, 0.5f, true },
    };

    for (auto& c : cases)
    {
        const auto ids = makeSendProject();
        const auto text = documentText();
        const auto before = middle (render()).first;
        ASSERT_NEAR (before, direct() + 0.5f, 1.0e-4f) << "the send starts pre-fader at 0 dB";

        c.steps (m(), ids.a);

        EXPECT_EQ (undoDepth(), c.undoEntries) << c.name;
        EXPECT_NEAR (middle (render()).first, direct() + c.expectedReturn, 1.0e-4f) << c.name;
        EXPECT_EQ (trackA (ids).delaySendPreFader, c.preFader) << c.name;
        EXPECT_EQ (sendSitsBeforeFader(), c.preFader) << c.name;
        // The plugin is muted for either of two reasons, the switch or a level at or below -59.9
        // dB. So the drag to -60 dB mutes it with the switch off, and the drag back to -20 dB must
        // unmute it.
        EXPECT_EQ (sendPlugin().isMute(), trackA (ids).delaySendMuted || trackA (ids).delaySendDb <= -59.9) << c.name;

        // Rebuilds the edit from the model: an in-place change that missed the model, or differed
        // from it, would sound different here.
        m().syncEngineFromProject (true);
        EXPECT_NEAR (middle (render()).first, direct() + c.expectedReturn, 1.0e-4f) << c.name << ", rebuilt";

        for (size_t i = 0; i < c.undoEntries; ++i)
            m().undo();
        EXPECT_EQ (documentText(), text) << c.name;
        EXPECT_NEAR (middle (render()).first, before, 1.0e-4f) << c.name << ", undone";
    }
}

TEST_F (MixerSends, DuringATakeOnlyThePositionIsRefused)
{
    const auto ids = makeSendProject();
    MainComponentTestAccess::setTakeInProgress (m(), true);
    const auto text = documentText();

    // The mute stays as it is and the position alone would change, so the refusal can concern
    // nothing else.
    m().setAudioTrackSendOptions (ids.a, 0, false, false);
    expectOneBox (fr ("Position du départ verrouillée"),
                  fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de basculer ce départ entre pré-fader et post-fader."),
                  "position");
    EXPECT_EQ (documentText(), text);
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_TRUE (sendSitsBeforeFader());

    // Pre-fader is the present position, so this call asks for the mute alone.
    m().setAudioTrackSendOptions (ids.a, 0, true, true);
    EXPECT_TRUE (trackA (ids).delaySendMuted) << "a mute switch is taken during a take";
    EXPECT_TRUE (sendPlugin().isMute());
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (boxes().size(), 1u);
}

TEST_F (MixerSends, OptionsActOnlyOnASendWhoseReturnExists)
{
    const auto ids = makeSendProject();
    const auto text = documentText();

    m().setAudioTrackSendOptions (ids.a, 1, true, false);
    m().setAudioTrackSendOptions (ids.a, -1, true, false);
    // Not muted and pre-fader is what A's send already is, so no entry may be made.
    m().setAudioTrackSendOptions (ids.a, 0, false, true);
    m().setAudioTrackSendOptions ("nothing", 0, true, true);
    EXPECT_EQ (documentText(), text) << "no second return, unchanged switches, no track";
    EXPECT_EQ (undoDepth(), 0u);

    // A send the running edit lacks is made by the bus routing, then switched.
    auto& list = engineTrack (0).getPluginList();
    // Only the running edit loses the plugin; the model still has the send.
    list.removePlugin (&sendPlugin());
    ASSERT_EQ (engineTrack (0).getAuxSendPlugin (0), nullptr);
    m().setAudioTrackSendOptions (ids.a, 0, false, false);
    // Has to be an ASSERT, as sendSitsBeforeFader below dereferences the plugin.
    ASSERT_NE (engineTrack (0).getAuxSendPlugin (0), nullptr);
    EXPECT_FALSE (sendSitsBeforeFader());
    EXPECT_FALSE (trackA (ids).delaySendPreFader);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (boxes().empty());
}

TEST_F (MixerSends, InstrumentTrackSendsChangeTheRunningPlugins)
{
    makeLiveMain();
    const auto synth = model().addInstrumentTrack ("Synth").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    externalTrack.instrument = pedagogical::externalInstrumentType;
    const auto external = externalTrack.id;
    model().addAuxTrack();
    model().addAuxTrack();
    m().syncEngineFromProject (false);

    auto& list = engineTrack (0).getPluginList();
    // This pointer is used through to the end of the test, which works because the changes act on
    // the running plugin; a rebuild would leave it dangling.
    auto* send = engineTrack (0).getAuxSendPlugin (1);
    ASSERT_NE (send, nullptr);
    EXPECT_EQ (engineTrack (1).getAuxSendPlugin (0), nullptr) << "an external MIDI track has no sends";

    m().beginGesture();
    m().setInstrumentTrackSendLevel (synth, 1, -9.0);
    EXPECT_FLOAT_EQ (send->getGainDb(), -9.0f);
    EXPECT_FALSE (send->isMute());

    m().setInstrumentTrackSendOptions (synth, 1, true, true);
    EXPECT_TRUE (send->isMute());
    EXPECT_LT (list.indexOf (send), list.indexOf (engineTrack (0).getVolumePlugin())) << "moved before the fader";
    const auto& track = *model().findInstrumentTrack (synth);
    // The second send is kept in the reverbSend fields, the first in the delaySend ones.
    EXPECT_EQ (std::tuple (track.reverbSendDb, track.reverbSendMuted, track.reverbSendPreFader), std::tuple (-9.0, true, true));
    EXPECT_EQ (undoDepth(), 2u);

    const auto text = documentText();
    // An external MIDI track has no sends, so neither call may touch the model or add an undo
    // entry.
    m().setInstrumentTrackSendLevel (external, 0, -9.0);
    m().setInstrumentTrackSendOptions (external, 0, true, true);
    EXPECT_EQ (documentText(), text);
    EXPECT_EQ (undoDepth(), 2u);
}
} // namespace
} // namespace zendrel::test
