// The mixer's continuous values: each gesture makes one undo entry, changes the model and the
// running engine objects without a rebuild, and the edit then plays what a rebuild from the
// model plays; undo brings back the model, the engine and the sound of before.

#include "MixerTestSupport.h"

#include "engine/DeviceTestSupport.h"
#include "support/RenderSupport.h"

namespace zendrel::test
{
namespace
{
// Moves the mixer's faders, pans and switches through the main component and checks that the
// model, the running engine objects and the rendered sound agree. beginGesture opens an undo
// entry, and the value calls that follow it share that entry until the next beginGesture. The
// gesture table renders before, in place, after a rebuild and after the undo, and compares the
// renders. Further tests cover a selection of strips moved together, a running take, and external
// MIDI tracks, which are judged by the notes that reach their output.
class MixerValues : public MixerFixture
{
protected:
    // The largest difference between two renders once the starting ramps have settled.
    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // At 48000 Hz the bounds are samples 4800 and 21600, inside the 24000 samples of the clip,
        // so neither the start ramps nor the clip's end count.
        return largestSampleDifference (a, b, (int) (0.1 * rate), (int) (0.45 * rate));
    }

    // Looks the track up at each call, so a test can compare values across an undo without keeping
    // a reference. The id must exist.
    const pedagogical::AudioTrack& audioTrack (const juce::String& id) { return *model().findAudioTrack (id); }
};

using Ids = MixerFixture::Ids;

struct GestureCase
{
    const char* name;
    // Gets the main component of the running case, since each case builds a new one.
    std::function<void (MainComponent&, const Ids&)> gesture;
    // Compares the engine objects the gesture reaches with the model as it is now.
    std::function<void (MixerFixture&, const Ids&, const char* when)> engineFollowsModel;
};

// Engine tracks of the mixing project: A 0, B 1, group 2, auxiliary 3.
void expectTrackFader (MixerFixture& f, int index, const pedagogical::AudioTrack& track, const char* when)
{
    auto& engineTrack = f.engineTrack (index);
    // A tolerance rather than equality, as the engine's value may be rounded on its way from the
    // model's double.
    EXPECT_NEAR (engineTrack.getVolumePlugin()->getVolumeDb(), track.volumeDb, 1.0e-4) << when;
    EXPECT_NEAR (engineTrack.getVolumePlugin()->getPan(), track.pan, 1.0e-4) << when;
    EXPECT_EQ (engineTrack.isMuted(), track.muted) << when;
    EXPECT_EQ (engineTrack.isSolo(), track.solo) << when;
}

TEST_F (MixerValues, EveryContinuousGestureIsHeardInPlaceAsARebuildPlaysItAndUndoneInOneStep)
{
    // These checks look the model up when they are called, so the same one serves after the
    // gesture and again after the undo, when the expected values are the old ones.
    auto trackA = [] (MixerFixture& f, const Ids& ids, const char* when) {
        expectTrackFader (f, 0, *f.model().findAudioTrack (ids.a), when);
    };
    auto trackB = [] (MixerFixture& f, const Ids& ids, const char* when) {
        expectTrackFader (f, 1, *f.model().findAudioTrack (ids.b), when);
    };
    auto group = [] (MixerFixture& f, const Ids&, const char* when) {
        const auto& g = f.model().groupTracks[0];
        EXPECT_NEAR (f.engineTrack (2).getVolumePlugin()->getVolumeDb(), g.volumeDb, 1.0e-4) << when;
        EXPECT_EQ (f.engineTrack (2).isMuted(), g.muted) << when;
    };
    auto aux = [] (MixerFixture& f, const Ids&, const char* when) {
        const auto& x = f.model().auxTracks[0];
        EXPECT_NEAR (f.engineTrack (3).getVolumePlugin()->getVolumeDb(), x.volumeDb, 1.0e-4) << when;
        EXPECT_EQ (f.engineTrack (3).isMuted(), x.muted) << when;
    };
    auto master = [] (MixerFixture& f, const Ids&, const char* when) {
        // The muted master is expected as a volume of -100 dB on its plugin, while the model keeps
        // the chosen level beside the mute.
        const double expected = f.model().masterMuted ? -100.0 : f.model().masterVolumeDb;
        EXPECT_NEAR (f.m().getEdit()->getMasterVolumePlugin()->getVolumeDb(), expected, 1.0e-4) << when;
    };
    auto send = [] (MixerFixture& f, const Ids& ids, const char* when) {
        auto* plugin = f.engineTrack (0).getAuxSendPlugin (0);
        // This ASSERT leaves the lambda only; the test itself goes on with its next check.
        ASSERT_NE (plugin, nullptr) << when;
        EXPECT_NEAR (plugin->getGainDb(), f.model().findAudioTrack (ids.a)->delaySendDb, 1.0e-4) << when;
        EXPECT_FALSE (plugin->isMute()) << when;
    };

    const GestureCase cases[] = {
        { "track fader", [] (MainComponent& m, const Ids& ids) { m.setTrackMixerValues (ids.a, -12.0, 0.0, false, false); }, trackA },
        { "track pan", [] (MainComponent& m, const Ids& ids) { m.setTrackMixerValues (ids.a, 0.0, -0.6, false, false); }, trackA },
        { "track mute", [] (MainComponent& m, const Ids& ids) { m.setTrackMixerValues (ids.a, 0.0, 0.0, true, false); }, trackA },
        { "track solo", [] (MainComponent& m, const Ids& ids) { m.setTrackMixerValues (ids.b, 0.0, 0.0, false, true); }, trackB },
        { "group level", [] (MainComponent& m, const Ids& ids) { m.setGroupLevel (ids.group, -10.0, false); }, group },
        { "group mute", [] (MainComponent& m, const Ids& ids) { m.setGroupLevel (ids.group, 0.0, true); }, group },
        { "auxiliary level", [] (MainComponent& m, const Ids& ids) { m.setAuxLevel (ids.aux, -3.0, false); }, aux },
        { "auxiliary mute", [] (MainComponent& m, const Ids& ids) { m.setAuxLevel (ids.aux, 0.0, true); }, aux },
        { "master level", [] (MainComponent& m, const Ids&) { m.setMasterLevel (-6.0, false); }, master },
        { "master mute", [] (MainComponent& m, const Ids&) { m.setMasterLevel (0.0, true); }, master },
        { "send level", [] (MainComponent& m, const Ids& ids) { m.setAudioTrackSendLevel (ids.a, 0, -20.0); }, send },
    };

    for (auto& c : cases)
    {
        const auto ids = makeMixingProject();
        const auto before = render();
        const auto text = documentText();
        // Kept to compare addresses before the rebuild below; it must not be dereferenced after
        // that.
        auto* edit = m().getEdit();

        m().beginGesture();
        c.gesture (m(), ids);

        EXPECT_EQ (undoDepth(), 1u) << c.name;
        EXPECT_NE (documentText(), text) << c.name;
        EXPECT_EQ (m().getEdit(), edit) << c.name << ": no rebuild";
        c.engineFollowsModel (*this, ids, c.name);
        const auto inPlace = render();
        // Guards against a gesture that changes numbers but no sound. The auxiliary at -3 dB, for
        // example, lowers A's return from about 0.25 to 0.18, a difference of about 0.07.
        EXPECT_GT (largestDifference (inPlace, before), 0.01f) << c.name << ": heard";

        // The rebuild makes the edit from the model alone, so an engine value changed in place but
        // not stored would be lost and the two renders would differ.
        m().syncEngineFromProject (true);
        EXPECT_LT (largestDifference (render(), inPlace), 1.0e-4f) << c.name << ": the running edit plays the model";

        m().undo();
        EXPECT_EQ (documentText(), text) << c.name;
        // The edit was rebuilt with the new values just before the undo, so the old values found
        // here were brought back by the undo.
        c.engineFollowsModel (*this, ids, c.name);
        EXPECT_LT (largestDifference (render(), before), 1.0e-4f) << c.name << ": undone";
    }
}

TEST_F (MixerValues, SelectedStripsMoveByTheDeltaFromTheirOwnLevelAtTheGestureStart)
{
    makeLiveMain();
    const auto a = model().addAudioTrack (1, "A").id;
    const auto b = model().addAudioTrack (1, "B").id;
    const auto c = model().addAudioTrack (2, "C").id;
    const auto alone = model().addAudioTrack (1, "D").id;
    auto& externalTrack = model().addInstrumentTrack ("Ext");
    externalTrack.instrument = pedagogical::externalInstrumentType;
    const auto external = externalTrack.id;
    // The others start from different levels, pans and switches, so a strip that copied A's values
    // instead of moving by the delta would show. C starts at the top of the range.
    model().setAudioTrackMix (b, -10.0, 0.8, true, false);
    model().setAudioTrackMix (c, 12.0, -0.2, false, true);
    m().syncEngineFromProject (false);
    mixer().setSelectedTracks ({ a, b, c, external }, a);

    // ld is the level of the strip outside the selection and defaults to 0, as only one gesture
    // moves it.
    auto expectLevels = [&] (double la, double lb, double lc, const char* when, double ld = 0.0) {
        EXPECT_DOUBLE_EQ (audioTrack (a).volumeDb, la) << when;
        EXPECT_DOUBLE_EQ (audioTrack (b).volumeDb, lb) << when;
        EXPECT_DOUBLE_EQ (audioTrack (c).volumeDb, lc) << when;
        EXPECT_DOUBLE_EQ (audioTrack (alone).volumeDb, ld) << when;
        EXPECT_DOUBLE_EQ (model().findInstrumentTrack (external)->volumeDb, 0.0) << when << ": an external track has no fader";
        // The four audio tracks come first in the edit, in model order, so one index serves both
        // sides.
        for (int i = 0; i < 4; ++i)
            expectTrackFader (*this, i, model().tracks[(size_t) i], when);
    };

    // One drag: each step's delta counts from the gesture's start, so C, held at +12 dB, comes
    // down by exactly the drag's way back.
    m().beginGesture();
    // A goes from 0 to 3, a delta of +3: B goes from -10 to -7, and C would reach 15 but is held
    // at 12.
    m().setTrackMixerValues (a, 3.0, 0.0, false, false);
    expectLevels (3.0, -7.0, 12.0, "first step");
    m().setTrackMixerValues (a, 6.0, 0.0, false, false);
    expectLevels (6.0, -4.0, 12.0, "second step");
    // The delta is now -3 from the start, so C is 12 - 3 = 9. Counted from the step before, it
    // would be -9 and C would end at 3.
    m().setTrackMixerValues (a, -3.0, 0.0, false, false);
    expectLevels (-3.0, -13.0, 9.0, "back down");
    EXPECT_TRUE (audioTrack (b).muted) << "the other strips keep their mute";
    EXPECT_TRUE (audioTrack (c).solo) << "and their solo";
    // Three steps but one beginGesture, hence one entry.
    EXPECT_EQ (undoDepth(), 1u);

    // A pan drag moves the pans alike, within their range.
    m().beginGesture();
    // A's pan moves by +0.5: B would reach 1.3 and is held at 1.0, while C goes from -0.2 to 0.3.
    // The level passed is A's present one, so no fader moves.
    m().setTrackMixerValues (a, -3.0, 0.5, false, false);
    EXPECT_DOUBLE_EQ (audioTrack (a).pan, 0.5);
    EXPECT_DOUBLE_EQ (audioTrack (b).pan, 1.0);
    EXPECT_DOUBLE_EQ (audioTrack (c).pan, 0.3);
    expectLevels (-3.0, -13.0, 9.0, "pan drag");

    // A mute click on a selected strip, and a fader of a strip outside the selection, change one
    // strip alone.
    m().beginGesture();
    // Level and pan are repeated unchanged, so the mute is the only difference and the selection
    // has no delta to follow.
    m().setTrackMixerValues (a, -3.0, 0.5, true, false);
    EXPECT_TRUE (audioTrack (a).muted);
    EXPECT_FALSE (audioTrack (c).muted);
    m().beginGesture();
    m().setTrackMixerValues (alone, -6.0, 0.0, false, false);
    expectLevels (-3.0, -13.0, 9.0, "a strip outside the selection", -6.0);

    // Four gestures: the level drag, the pan drag, the mute and the strip outside the selection.
    EXPECT_EQ (undoDepth(), 4u);
    // Three undos take back the last three gestures, newest first, and leave the level drag in
    // place.
    for (int i = 0; i < 3; ++i)
        m().undo();
    expectLevels (-3.0, -13.0, 9.0, "the other strip, the mute and the pan undone");
    EXPECT_DOUBLE_EQ (audioTrack (b).pan, 0.8);
    m().undo();
    expectLevels (0.0, -10.0, 12.0, "the whole drag undone in one step");
}

TEST_F (MixerValues, KeepWorkingDuringATake)
{
    const auto ids = makeMixingProject();
    MainComponentTestAccess::setTakeInProgress (m(), true);

    // Each call moves several values at once, and the tuples below would show one that was dropped
    // during the take.
    m().setTrackMixerValues (ids.a, -4.0, 0.2, true, true);
    m().setGroupLevel (ids.group, -5.0, true);
    m().setAuxLevel (ids.aux, -7.0, true);
    m().setMasterLevel (-2.0, true);
    m().setAudioTrackSendLevel (ids.a, 0, -30.0);

    EXPECT_TRUE (boxes().empty());
    const auto& a = audioTrack (ids.a);
    EXPECT_EQ (std::tuple (a.volumeDb, a.pan, a.muted, a.solo, a.delaySendDb), std::tuple (-4.0, 0.2, true, true, -30.0));
    EXPECT_EQ (std::tuple (model().groupTracks[0].volumeDb, model().groupTracks[0].muted), std::tuple (-5.0, true));
    EXPECT_EQ (std::tuple (model().auxTracks[0].volumeDb, model().auxTracks[0].muted), std::tuple (-7.0, true));
    EXPECT_EQ (std::tuple (model().masterVolumeDb, model().masterMuted), std::tuple (-2.0, true));
}

//==============================================================================
// An external MIDI track plays through a MIDI output: its mute and solo decide whether the
// output hears its notes; it has no fader, so level and pan change nothing.
class ExternalTrackMix : public MixerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the next line writes to the fixture's midi object.
        // The port is listed before a test creates its main component.
        MixerFixture::SetUp();
        // The port's name has to match the track's midiOutputName, or the notes would have nowhere
        // to go.
        midi->outputs = enginetest::ports ({ { "Synth Out", "28:0" } });
    }

    // Note-ons the output received while the edit played its first half second.
    int notesSent()
    {
        {
            // Held for the clear alone: the same mutex is locked again at the end of this method,
            // and a std::mutex may not be locked twice by one thread.
            std::lock_guard<std::mutex> l (midi->lock);
            midi->sent.clear();
        }
        auto& device = *enginetest::getDummyDevice (m().getEngine().getDeviceManager());
        auto& transport = m().getEdit()->getTransport();
        // The note starts at 0, so the second call for a case must go back there to meet it again.
        transport.setPosition (0.0);
        transport.play();
        device.runSeconds (0.5);
        transport.stop (false, false);
        // One more block and 50 ms of message loop let messages still on their way arrive before
        // the count.
        device.runBlock();
        enginetest::runMessageLoopFor (50);

        std::lock_guard<std::mutex> l (midi->lock);
        // Note-offs and other messages are left out, so anything sent merely by stopping does not
        // count as sound.
        return (int) std::count_if (midi->sent.begin(), midi->sent.end(), [] (auto& s) { return s.message.isNoteOn(); });
    }
};

TEST_F (ExternalTrackMix, MuteAndSoloSilenceItsOutputWhileLevelAndPanAreIgnored)
{
    struct Case
    {
        const char* name;
        bool muted, solo, otherSolo;
        bool heard;
    };
    // A track is heard when it is not muted and either is soloed itself or no other track is. Mute
    // wins over solo, as the last case shows.
    const Case cases[] = {
        { "plain", false, false, false, true },
        { "muted", true, false, false, false },
        { "another track soloed", false, false, true, false },
        { "soloed", false, true, false, true },
        { "soloed beside another", false, true, true, true },
        { "muted and soloed", true, true, false, false },
    };

    for (auto& c : cases)
    {
        makeLiveMain();
        auto& track = model().addInstrumentTrack ("Ext");
        track.instrument = pedagogical::externalInstrumentType;
        track.midiOutputName = "Synth Out";
        model().addMidiNote (model().addMidiClip (track, 0.0, 4.0, "riff"), 60, 0.0, 0.5, 100);
        // Copied before the next track is added; the reference is not used after that, since
        // adding a track may move the stored ones.
        const auto external = track.id;
        const auto other = addTrackWithClip ("B", 0.25f);
        m().syncEngineFromProject (false);

        m().beginGesture();
        // -20 dB and 0.7 are passed on purpose and must not reach the model, which still reads 0.0
        // for both below.
        m().setTrackMixerValues (external, -20.0, 0.7, c.muted, c.solo);
        m().beginGesture();
        // Solo acts across tracks, so B is there to be the other soloed one; with otherSolo false
        // this call changes nothing.
        m().setTrackMixerValues (other, 0.0, 0.0, false, c.otherSolo);

        const auto& ext = *model().findInstrumentTrack (external);
        EXPECT_EQ (std::tuple (ext.volumeDb, ext.pan, ext.muted, ext.solo), std::tuple (0.0, 0.0, c.muted, c.solo)) << c.name;
        // Index 1 although the external track was added first: the edit puts audio tracks before
        // instrument tracks, so B is 0.
        auto& engineTrack = *m().getEdit()->getAudioTrack (1);
        EXPECT_EQ (std::pair (engineTrack.isMuted(), engineTrack.isSolo()), std::pair (c.muted, c.solo)) << c.name;
        EXPECT_EQ (notesSent() > 0, c.heard) << c.name;

        // A rebuild must reach the same silence or sound from the stored mute and solo as the
        // in-place change did.
        m().syncEngineFromProject (true);
        EXPECT_EQ (notesSent() > 0, c.heard) << c.name << ", after a rebuild";
    }
}
} // namespace
} // namespace zendrel::test
