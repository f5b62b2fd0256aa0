// The views reach the mixer commands: real mouse gestures on the mixer make one undo entry per
// gesture and change the running edit in place, and every mixer hook of the two views lands on
// the operation of its own strip kind.

#include "MixerTestSupport.h"

#include "support/UiTestSupport.h"
#include "views/MixerLayout.h"

namespace zendrel::test
{
namespace
{
// Gestures need real positions, so findControl asks the layout's own hit tests where a control
// lies instead of keeping pixel positions that a change of layout would make wrong.
class MixerHooks : public MixerFixture
{
protected:
    // A point of the mixer on that control of that strip (track strips by index), or nothing.
    std::optional<juce::Point<float>> findControl (MixerStripLocation::Kind kind, int index, MixerControl control)
    {
        auto& view = mixer();
        const int trackCount = (int) (model().tracks.size() + model().instrumentTracks.size());
        // Columns, shape and track count are built from the view's size and the model's current
        // lists, so a position holds only until a strip is added or the view is resized or
        // scrolled. Find it again after such a change.
        const MixerColumns columns { view.getWidth(), view.getHeight(), (int) model().auxTracks.size(), (int) model().groupTracks.size() };
        const TrackStripShape shape { false, false, false, (int) model().auxTracks.size() };

        // Scans in steps of two pixels, which could miss a control less than two pixels wide or
        // high.
        for (int x = 0; x < view.getWidth(); x += 2)
        {
            // The first visible strip is part of the lookup, so a strip scrolled out of view is
            // not found and the result is empty.
            const auto where = locateMixerStrip (columns, x, view.firstVisibleStrip, trackCount);
            if (where.kind != kind || where.index != index)
                continue;
            for (int y = 0; y < view.getHeight(); y += 2)
            {
                // The master strip has its own hit test, and the shape of a track strip plays no
                // part in it.
                const auto hit = kind == MixerStripLocation::Kind::master ? hitTestMasterStrip (where.u, y, view.getHeight(), view.compact)
                                                                         : hitTestTrackStrip (shape, where.u, y, view.getHeight(), view.compact);
                // The first hit is in the control's topmost scanned row, so the point is moved one
                // pixel down, away from the edge: a hit at y = 100 gives 101.
                if (hit.control == control)
                    return juce::Point<float> ((float) x, (float) y + 1.0f);
            }
        }
        return std::nullopt;
    }
};

TEST_F (MixerHooks, AFaderDragOverSelectedStripsIsOneUndoEntryAndChangesTheRunningEdit)
{
    const auto ids = makeMixingProject();
    // B starts 10 dB below A, so that moving both by the same amount can be told from setting both
    // to the same level.
    model().setAudioTrackMix (ids.b, -10.0, 0.0, false, false);
    m().syncEngineFromProject (false);
    mixer().setSelectedTracks ({ ids.a, ids.b }, ids.a);
    // Kept for comparing addresses after the drag: the same edit means that the levels were
    // changed in place.
    auto* edit = m().getEdit();

    const auto fader = findControl (MixerStripLocation::Kind::track, 0, MixerControl::fader);
    ASSERT_TRUE (fader.has_value());
    // Screen y grows downwards, so subtracting 40 pixels drags the fader up and makes A louder.
    MouseGesture (mixer()).dragFromTo (*fader, *fader - juce::Point<float> (0.0f, 40.0f), 8);

    const double a = model().findAudioTrack (ids.a)->volumeDb;
    const double b = model().findAudioTrack (ids.b)->volumeDb;
    EXPECT_GT (a, 0.0);
    // If the drag takes A from 0 dB to 3 dB, B has to end at -7 dB.
    EXPECT_NEAR (b - (-10.0), a, 1.0e-9) << "B moved by A's delta";
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (m().getEdit(), edit) << "no rebuild";
    EXPECT_NEAR (engineTrack (0).getVolumePlugin()->getVolumeDb(), a, 1.0e-4);
    EXPECT_NEAR (engineTrack (1).getVolumePlugin()->getVolumeDb(), b, 1.0e-4);

    const auto mute = findControl (MixerStripLocation::Kind::master, 0, MixerControl::muteButton);
    ASSERT_TRUE (mute.has_value());
    MouseGesture (mixer()).click (*mute);
    EXPECT_TRUE (model().masterMuted);
    // The master's mute reaches the engine as a level of -100 dB on its volume plugin, while the
    // model keeps it as a separate flag.
    EXPECT_FLOAT_EQ (m().getEdit()->getMasterVolumePlugin()->getVolumeDb(), -100.0f);
    EXPECT_EQ (undoDepth(), 2u);

    // The entries come back in reverse order: the first undo lifts the mute, the second returns
    // both faders to 0 dB and -10 dB, although one gesture moved two tracks.
    m().undo();
    m().undo();
    EXPECT_FALSE (model().masterMuted);
    EXPECT_EQ (model().findAudioTrack (ids.a)->volumeDb, 0.0);
    EXPECT_EQ (model().findAudioTrack (ids.b)->volumeDb, -10.0);
}

// Calls the views' callbacks directly, without the mouse, and looks for the result in the model.
// This checks the wiring between view and operation, not the hit testing or the sound.
TEST_F (MixerHooks, EveryMixerHookReachesTheOperationOfItsStrip)
{
    const auto ids = makeMixingProject();
    const auto synth = model().addInstrumentTrack ("Synth").id;
    m().syncEngineFromProject (false);
    auto& arrangement = *m().getArrangementView();
    auto& view = mixer();

    using Project = const pedagogical::ProjectModel&;
    struct Case
    {
        const char* name;
        std::function<void()> fire;
        std::function<bool (Project)> landed;
    };
    // Both helpers look the track up by its id on each call, so no reference to a track is held
    // while the hooks change the model.
    auto audio = [&] (Project p) -> const pedagogical::AudioTrack& { return *p.findAudioTrack (ids.a); };
    auto instrument = [&] (Project p) -> const pedagogical::InstrumentTrack& { return *p.findInstrumentTrack (synth); };

    // The cases run in order on one project and nothing is undone between them, so each level is a
    // different number. The arrangement leaves A at -1 dB and the mixer must bring it to -3 dB;
    // with equal values the second check would pass even if its hook did nothing. Send 0 is read
    // back from the delaySend fields. A new case needs a value that its field does not already
    // hold.
    const Case cases[] = {
        { "arrangement audio mix", [&] { arrangement.onAudioTrackMixChanged (ids.a, -1.0, 0.0, false, false); },
          [&] (Project p) { return audio (p).volumeDb == -1.0; } },
        { "arrangement instrument mix", [&] { arrangement.onInstrumentTrackMixChanged (synth, -2.0, 0.0, false, false); },
          [&] (Project p) { return instrument (p).volumeDb == -2.0; } },
        { "mixer audio mix", [&] { view.onAudioTrackMixChanged (ids.a, -3.0, 0.0, false, false); },
          [&] (Project p) { return audio (p).volumeDb == -3.0; } },
        { "mixer instrument mix", [&] { view.onInstrumentTrackMixChanged (synth, -4.0, 0.0, false, false); },
          [&] (Project p) { return instrument (p).volumeDb == -4.0; } },
        { "audio inserts", [&] { view.onAudioInsertsEnabled (ids.a, true, false); }, [&] (Project p) { return audio (p).eqEnabled; } },
        { "instrument inserts", [&] { view.onInstrumentInsertsEnabled (synth, false, true); },
          [&] (Project p) { return instrument (p).compressorEnabled; } },
        { "group inserts", [&] { view.onGroupInsertsEnabled (ids.group, true, false); }, [] (Project p) { return p.groupTracks[0].eqEnabled; } },
        { "master inserts", [&] { view.onMasterInsertsEnabled (false, true); }, [] (Project p) { return p.masterCompressorEnabled; } },
        { "audio send level", [&] { view.onAudioSendLevel (ids.a, 0, -11.0); }, [&] (Project p) { return audio (p).delaySendDb == -11.0; } },
        { "instrument send level", [&] { view.onInstrumentSendLevel (synth, 0, -12.0); },
          [&] (Project p) { return instrument (p).delaySendDb == -12.0; } },
        { "audio send options", [&] { view.onAudioSendOptions (ids.a, 0, true, true); }, [&] (Project p) { return audio (p).delaySendMuted; } },
        { "instrument send options", [&] { view.onInstrumentSendOptions (synth, 0, true, false); },
          [&] (Project p) { return instrument (p).delaySendMuted; } },
        { "master level", [&] { view.onMasterLevel (-5.0, false); }, [] (Project p) { return p.masterVolumeDb == -5.0; } },
        { "auxiliary level", [&] { view.onAuxLevel (ids.aux, -6.0, false); }, [] (Project p) { return p.auxTracks[0].volumeDb == -6.0; } },
        { "group level", [&] { view.onGroupLevel (ids.group, -7.0, false); }, [] (Project p) { return p.groupTracks[0].volumeDb == -7.0; } },
    };
    for (auto& c : cases)
    {
        c.fire();
        EXPECT_TRUE (c.landed (model())) << c.name;
    }

    // The menus open for the strip they were asked for.
    const std::pair<const char*, std::function<void()>> menuHooks[] = {
        { "audio send menu", [&] { view.onAudioSendMenu (ids.a, 0, &view); } },
        { "instrument send menu", [&] { view.onInstrumentSendMenu (synth, 0, &view); } },
        { "effect menu", [&] { view.onChooseAuxEffect (ids.aux); } },
        { "auxiliary menu", [&] { view.onAuxMenu (ids.aux, &view); } },
        { "group menu", [&] { view.onGroupMenu (ids.group, &view); } },
        { "output menu", [&] { view.onChooseOutput (synth); } },
    };
    for (auto& [name, fire] : menuHooks)
    {
        // Counted anew for each hook, so each must add exactly one menu, whatever the earlier ones
        // have left in the list.
        const auto before = menus().size();
        fire();
        EXPECT_EQ (menus().size(), before + 1) << name;
    }
}
} // namespace
} // namespace zendrel::test
