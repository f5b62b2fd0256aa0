// The engine side of routing: which engine inputs a track listens to, which MIDI outputs a name
// reaches, and an engine send's level and side of the fader.

#include "app/EditRebuildAppliers.h"
#include "engine/DeviceTestSupport.h"

#include "engine/AudioTrack.h"
#include "engine/AuxPlugins.h"
#include "engine/VolumeAndPanPlugin.h"

#include <gtest/gtest.h>

using namespace zendrel;

namespace
{
// Only the two fields that choose an input are set; the rest of the track keeps its defaults, so a
// result depends on the identifier and name alone.
pedagogical::InstrumentTrack trackListeningTo (const juce::String& inputId, const juce::String& inputName)
{
    pedagogical::InstrumentTrack track;
    track.midiInputId = inputId;
    track.midiInputName = inputName;
    return track;
}
} // namespace

TEST (MidiInputRouting, TracksMatchEngineInputsByIdentifierOrName)
{
    enginetest::LiveTestEngine t (false);
    // Both calls come before the list is read, so that it reflects the ports the fake backend
    // offers.
    t.devices().rescanMidiDeviceList();
    t.devices().dispatchPendingUpdates();

    // Shared pointers keep the two devices alive through the checks, whatever becomes of the
    // device list.
    std::shared_ptr<engine::MidiInputDevice> keys, all;
    for (auto& d : t.devices().getMidiInDevices())
    {
        if (d->getName() == "Keys")
            keys = d;
        if (d->getDeviceID() == pedagogical::allMidiInputsId)
            all = d;
    }
    ASSERT_NE (keys, nullptr);
    ASSERT_NE (all, nullptr);

    // A track with neither identifier nor name listens to the combined input, and to no single
    // port.
    EXPECT_TRUE (instrumentTrackUsesMidiInput (trackListeningTo ("", ""), *all));
    EXPECT_FALSE (instrumentTrackUsesMidiInput (trackListeningTo ("", ""), *keys));
    // The identifier matches, so the outdated name does no harm: a port can be renamed without the
    // track losing it.
    EXPECT_TRUE (instrumentTrackUsesMidiInput (trackListeningTo (keys->getDeviceID(), "Renamed"), *keys));
    EXPECT_FALSE (instrumentTrackUsesMidiInput (trackListeningTo ("midiin:Other", "Keys"), *keys)) << "an id decides alone";
    // The name is consulted only when there is no identifier. Naming a port also takes the track
    // off the combined input, as the next check shows.
    EXPECT_TRUE (instrumentTrackUsesMidiInput (trackListeningTo ("", "Keys"), *keys));
    EXPECT_FALSE (instrumentTrackUsesMidiInput (trackListeningTo ("", "Keys"), *all));
}

TEST (MidiOutputRouting, AnOutputIsReachableOnlyByAUniqueName)
{
    enginetest::LiveTestEngine t (false);
    {
        // The port list is shared with the backend, so it is changed under its lock. The inner
        // scope releases the lock before the rescan below.
        std::lock_guard<std::mutex> l (t.midi->lock);
        t.midi->outputs = enginetest::ports ({ { "Synth", "40:0" }, { "Synth", "41:0" }, { "Drums", "42:0" }, { "Bass", "43:0" } });
    }
    t.devices().rescanMidiDeviceList();
    t.devices().dispatchPendingUpdates();
    auto& dm = t.devices();
    // Ports with equal names are still listed as separate devices, so both "Synth" ports count.
    ASSERT_EQ (dm.getNumMidiOutDevices(), 4);

    for (int i = 0; i < dm.getNumMidiOutDevices(); ++i)
    {
        auto& device = *dm.getMidiOutDevice (i);
        // Both "Synth" ports must be unreachable, not just the second, because a name alone cannot
        // tell them apart. "Drums" and "Bass" are unique and pass.
        EXPECT_EQ (isMidiOutputReachableByName (dm, device), device.getName() != "Synth") << device.getName();
    }

    auto bass = dm.findMidiOutputDeviceByName ("Bass");
    // The name is still unique, so only the disabling can change the answer.
    bass->setEnabled (false);
    EXPECT_FALSE (isMidiOutputReachableByName (dm, *bass));
}

// The steps build on each other: each call starts from the level and mute the one before left, so
// their order is part of the test.
TEST (SendLevels, EngineSendKeepsItsLevelWhileMuted)
{
    enginetest::TestEngine t;
    auto edit = t.makeEdit (1);
    // The send is never put on a track, since its level and mute do not depend on one. The
    // returned pointer must outlive the reference taken from it.
    auto plugin = edit->getPluginCache().createNewPlugin (engine::AuxSendPlugin::xmlTypeName);
    auto& send = *dynamic_cast<engine::AuxSendPlugin*> (plugin.get());

    applyAuxSendLevel (send, -6.0, false);
    EXPECT_FLOAT_EQ (send.getGainDb(), -6.0f);
    EXPECT_FALSE (send.isMute());

    applyAuxSendLevel (send, -12.0, true);
    EXPECT_FLOAT_EQ (send.getGainDb(), -12.0f);
    EXPECT_TRUE (send.isMute());

    // Already muted: the remembered level stays.
    applyAuxSendLevel (send, -60.0, false);
    EXPECT_FLOAT_EQ (send.getGainDb(), -12.0f);
    EXPECT_TRUE (send.isMute());

    // An audible level lifts the mute and replaces the remembered -12 dB.
    applyAuxSendLevel (send, -3.0, false);
    EXPECT_FLOAT_EQ (send.getGainDb(), -3.0f);
    EXPECT_FALSE (send.isMute());

    // Slightly above -60 dB on purpose: off is recognised with a small margin and not by exact
    // equality.
    applyAuxSendLevel (send, -59.95, false);
    EXPECT_TRUE (send.isMute()) << "off counts as muted";
}

TEST (SendLevels, SendMovesToEitherSideOfTheFader)
{
    enginetest::TestEngine t;
    auto edit = t.makeEdit (1);
    auto& track = *edit->getAudioTrack (0);
    auto& plugins = track.getPluginList();
    auto plugin = edit->getPluginCache().createNewPlugin (engine::AuxSendPlugin::xmlTypeName);
    auto& send = *dynamic_cast<engine::AuxSendPlugin*> (plugin.get());
    // An index of -1 appends, which leaves the send after the level meter.
    ASSERT_TRUE (plugins.insertPlugin (plugin, -1));

    // Reads the live list at each call, so one lambda serves before and after every move.
    auto order = [&] {
        juce::StringArray types;
        for (auto* p : plugins)
            types.add (p->getPluginType());
        return types.joinIntoString (",");
    };
    ASSERT_EQ (order(), "volume,level,auxsend");

    // True means the send is in the right place, and not that it was moved: the repeated calls
    // return true too.
    EXPECT_TRUE (placeAuxSendRelativeToFader (track, send, false));
    EXPECT_EQ (order(), "volume,level,auxsend") << "already post-fader";

    EXPECT_TRUE (placeAuxSendRelativeToFader (track, send, true));
    EXPECT_EQ (order(), "auxsend,volume,level");
    EXPECT_TRUE (placeAuxSendRelativeToFader (track, send, true));
    EXPECT_EQ (order(), "auxsend,volume,level");

    // A post-fader send goes behind the level meter, not between it and the volume.
    EXPECT_TRUE (placeAuxSendRelativeToFader (track, send, false));
    EXPECT_EQ (order(), "volume,level,auxsend");

    // This send was created but never inserted into the track, so there is nothing to place and
    // the call reports false.
    auto strayPlugin = edit->getPluginCache().createNewPlugin (engine::AuxSendPlugin::xmlTypeName);
    EXPECT_FALSE (placeAuxSendRelativeToFader (track, *dynamic_cast<engine::AuxSendPlugin*> (strayPlugin.get()), true));
}
