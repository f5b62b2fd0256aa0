// Arming and monitoring bind a track to an engine input: the model says armed or monitoring only
// once the input is open for the track, refusals say why, and the devices monitor exactly what
// the tracks ask for.

#include "app/LiveShellSupport.h"
#include "app/TakeTestSupport.h"

#include "engine/InputDeviceInstance.h"

namespace zendrel::test
{
namespace
{
// Drives arming and input monitoring through a live main component and compares three views of the
// result: the flags in the project model, the engine's devices and input instances, and the boxes
// and undo entries left behind. The tests add tracks to the model first and then call
// syncEngineFromProject, because the engine tracks and input instances they inspect come from that
// sync. Model tracks are found again by id after a change, engine tracks by index. Refusals and
// the longer sequence of changes run from tables.
class TrackInputs : public LiveShellFixture
{
protected:
    engine::WaveInputDevice* waveDevice (const juce::String& name)
    {
        auto& devices = main->getEngine().getDeviceManager();
        // Names are compared in full, so "In 1" does not find the pair "In 1 + In 2", which is a
        // device of its own.
        for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
            if (devices.getWaveInDevice (i)->getName() == name)
                return devices.getWaveInDevice (i);
        return nullptr;
    }
};

TEST_F (TrackInputs, ArmingAndMonitoringAnAudioTrackOpenItsInputAndMakeOneUndoEntryEach)
{
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (2, "Guitare");
    m.assignDefaultAudioInput (track);
    EXPECT_EQ (track.inputName, "In 1 + In 2") << "the first enabled pair";
    // The id is copied here because the checks below look the track up afresh, also after the
    // undo, instead of relying on the reference.
    const auto id = track.id;
    m.syncEngineFromProject (false);

    // The last argument asks for an undo entry. Two calls with true give a depth of 2 below, while
    // callers that pass false leave the depth alone.
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, true));
    m.setTrackInputMonitoring (id, true, true);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 2u);
    EXPECT_TRUE (model().findAudioTrack (id)->recordArmed);
    EXPECT_TRUE (model().findAudioTrack (id)->inputMonitoring);
    EXPECT_TRUE (waveDevice ("In 1 + In 2")->isMonitoring());
    // The mono half stays off although the monitored pair covers the same channel: monitoring is
    // set on the named device, not on its channels.
    EXPECT_FALSE (waveDevice ("In 1")->isMonitoring());
    EXPECT_EQ (waveDevice ("In 1 + In 2")->getBitDepth(), model().recordingBitDepth);
    // Arming is read from the input instance of the edit and asked per target track, whereas
    // monitoring is read from the device itself.
    auto* instance = findInputInstance (*m.getEdit(), "In 1 + In 2");
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->isRecordingEnabled (*m.getEdit()->getAudioTrack (0)));

    m.setTrackInputMonitoring (id, false, true);
    ASSERT_TRUE (m.setTrackRecordArmed (id, false, true));
    EXPECT_FALSE (waveDevice ("In 1 + In 2")->isMonitoring());
    EXPECT_FALSE (instance->isRecordingEnabled (*m.getEdit()->getAudioTrack (0)));
    // Two changes on and two changes off make four entries, so switching off is as undoable as
    // switching on.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 4u);
    EXPECT_TRUE (boxes().empty());

    // Takes back the last of the four changes, the disarming, so the track is armed again.
    m.undo();
    EXPECT_TRUE (model().findAudioTrack (id)->recordArmed) << "undo re-arms through the rebuild";
    // The instance is fetched again instead of reusing the pointer from above, because the undo
    // goes through a rebuild of the edit.
    EXPECT_TRUE (findInputInstance (*m.getEdit(), "In 1 + In 2")->isRecordingEnabled (*m.getEdit()->getAudioTrack (0)));
}

struct RefusalCase
{
    const char* name;
    // Chooses which of the two requests the row makes; the expected title differs between them
    // even for the same missing input.
    bool monitoring;   // else arming
    bool busy;
    // An empty name leaves the track unassigned, so the request has to look for an input of the
    // track's width by itself.
    const char* inputName;
    int channels;
    const char* title;
    // Compared with startsWith, so a row may stop after the part that matters, such as the name of
    // the refused input.
    const char* messageStart;
    // This field and the next have defaults, so a row that needs neither can leave them out.
    juce::StringArray disabledInputs {};
    int bitDepth = 24;
};

class InputRefusal : public TrackInputs, public ::testing::WithParamInterface<RefusalCase>
{
};

// Builds a state in which one thing stands in the way, makes the request without expecting any
// change, and then checks the model, the devices, the undo depth and the single box.
TEST_P (InputRefusal, SaysWhyAndLeavesTheTrackAsItWas)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (c.channels, "Piste");
    // Written straight into the model, which allows names and widths that no device can satisfy.
    track.inputName = c.inputName;
    const auto id = track.id;
    model().recordingBitDepth = c.bitDepth;
    m.syncEngineFromProject (false);
    // Devices are switched off after the sync, so the refusal comes from the state at the time of
    // the request.
    for (auto& name : c.disabledInputs)
        waveDevice (name)->setEnabled (false);
    m.rememberSavedProjectState();
    // Set last, so that the preparation above runs as it would with no take in progress.
    MainComponentTestAccess::setTakeInProgress (m, c.busy);

    // The arming call reports its refusal in its result; for monitoring the flags and the box
    // below have to show it.
    if (c.monitoring)
        m.setTrackInputMonitoring (id, true, true);
    else
        EXPECT_FALSE (m.setTrackRecordArmed (id, true, true));

    // Both flags are checked whichever was requested, so a refused arming cannot switch IN on
    // either, nor the reverse.
    EXPECT_FALSE (model().findAudioTrack (id)->recordArmed);
    EXPECT_FALSE (model().findAudioTrack (id)->inputMonitoring);
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
    for (auto name : { "In 1", "In 2", "In 1 + In 2" })
        EXPECT_FALSE (waveDevice (name)->isMonitoring()) << name;
    // Fatal, because the next two lines index the first box.
    ASSERT_EQ (boxes().size(), 1u);
    // The table holds plain char literals with accents, so they go through utf8Text before they
    // are compared with a JUCE string.
    EXPECT_EQ (boxes()[0].title, utf8Text (c.title));
    EXPECT_TRUE (boxes()[0].message.startsWith (utf8Text (c.messageStart))) << boxes()[0].message;
}

// The two take rows name a valid mono input, so the take is the one obstacle. A stereo track on
// "In 1" fails on width although that device exists. Rows with an empty name disable the devices
// of the track's width and expect the message that none is enabled, while a named input is quoted
// in its message. The last row passes {} for disabledInputs because the initialisers are
// positional and its 20 bits come after that field.
INSTANTIATE_TEST_SUITE_P (
    Table, InputRefusal,
    ::testing::Values (
        RefusalCase { "arm_during_a_take", false, true, "In 1", 1, "Armement verrouillé",
                      "Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier les pistes armées." },
        RefusalCase { "monitor_during_a_take", true, true, "In 1", 1, "Monitoring verrouillé",
                      "Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier le monitoring d’entrée." },
        RefusalCase { "arm_on_a_missing_input", false, false, "Ailleurs", 1, "Aucune entrée compatible", "L’entrée assignée « Ailleurs » est absente" },
        RefusalCase { "arm_a_stereo_track_on_a_mono_input", false, false, "In 1", 2, "Aucune entrée compatible", "L’entrée assignée « In 1 »" },
        RefusalCase { "monitor_a_missing_input", true, false, "Ailleurs", 1, "Monitoring impossible", "L’entrée mémorisée « Ailleurs »" },
        RefusalCase { "arm_stereo_with_no_pair_enabled", false, false, "", 2, "Aucune entrée compatible",
                      "Aucune entrée stéréo n’est activée. Vérifiez les réglages audio/MIDI.", { "In 1 + In 2", "In 3 + In 4" } },
        RefusalCase { "arm_mono_with_no_mono_input_enabled", false, false, "", 1, "Aucune entrée compatible",
                      "Aucune entrée mono n’est activée. Vérifiez les réglages audio/MIDI.", { "In 1", "In 2", "In 3", "In 4" } },
        RefusalCase { "monitor_stereo_with_no_pair_enabled", true, false, "", 2, "Monitoring impossible",
                      "Aucune entrée stéréo compatible n’est activée dans les réglages audio/MIDI.", { "In 1 + In 2", "In 3 + In 4" } },
        RefusalCase { "monitor_mono_on_a_disabled_input", true, false, "In 2", 1, "Monitoring impossible", "L’entrée mémorisée « In 2 »",
                      { "In 2" } },
        RefusalCase { "arm_at_a_bit_depth_not_offered", false, false, "In 1", 1, "Profondeur indisponible",
                      "Cette entrée ne peut pas enregistrer en WAV 20 bits. Choisissez une autre profondeur dans les réglages de session.", {}, 20 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Neither track is given an input, so both listen to the shared input of all MIDI devices.
// Monitoring belongs to that input as a whole, so while one track has IN on, arming the other
// would make it monitored too, and the request is refused.
TEST_F (TrackInputs, MidiTracksSharingAnInputCannotMonitorAndArmApart)
{
    auto& m = makeLiveMain();
    const auto listening = model().addInstrumentTrack (utf8Text ("Écoute")).id;
    const auto other = model().addInstrumentTrack ("Autre").id;
    m.syncEngineFromProject (false);

    m.setTrackInputMonitoring (listening, true, true);
    ASSERT_TRUE (model().findInstrumentTrack (listening)->inputMonitoring);

    EXPECT_FALSE (m.setTrackRecordArmed (other, true, true));
    EXPECT_FALSE (model().findInstrumentTrack (other)->recordArmed);
    ASSERT_EQ (boxes().size(), 1u);
    // The box names the track that holds the input, which tells the user where IN has to be
    // switched off.
    EXPECT_EQ (boxes()[0].title, "Armement MIDI incompatible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée "
                                             "ou désactivez IN sur « Écoute »."));

    // Arming the monitoring track itself is allowed, and disarming it keeps the input it monitors.
    ASSERT_TRUE (m.setTrackRecordArmed (listening, true, true));
    ASSERT_TRUE (m.setTrackRecordArmed (listening, false, true));
    auto& edit = *m.getEdit();
    auto* allMidi = findInputInstance (edit, engine::VirtualMidiInputDevice::allMidiInsName);
    ASSERT_NE (allMidi, nullptr);
    // "Écoute" was added first and there are no audio tracks, so it is engine track 0. It stays a
    // target after disarming because IN still needs the input.
    EXPECT_TRUE (allMidi->isOnTargetTrack (*edit.getAudioTrack (0)));

    // With the track neither armed nor monitoring, nothing needs the input any more: the track
    // stops being a target and the device stops monitoring.
    m.setTrackInputMonitoring (listening, false, true);
    EXPECT_FALSE (allMidi->isOnTargetTrack (*edit.getAudioTrack (0)));
    EXPECT_FALSE (allMidi->getInputDevice().isMonitoring());

    // Two tracks armed on one input without IN record side by side.
    EXPECT_TRUE (m.setTrackRecordArmed (listening, true, true));
    // The same request that was refused above now succeeds, since IN is off on the other track.
    EXPECT_TRUE (m.setTrackRecordArmed (other, true, true));
}
// Runs both requests against a stored MIDI input that matches no device and compares the whole
// message, because the two texts differ in their wording for arming and for monitoring.
TEST_F (TrackInputs, MidiRefusalsNameTheInputTheTrackListensTo)
{
    struct Case
    {
        const char* name;
        bool monitoring;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { "arm", false, "Aucune entrée MIDI compatible",
          "L’entrée MIDI assignée « Ailleurs » est absente ou désactivée dans les réglages audio/MIDI. Activez-la dans les réglages "
          "ou choisissez une autre entrée depuis le menu de la piste." },
        { "monitor", true, "Monitoring MIDI impossible",
          "L’entrée MIDI mémorisée « Ailleurs » est absente ou désactivée dans les réglages audio/MIDI. Activez-la dans les réglages "
          "ou choisissez une autre entrée depuis le menu de la piste." },
    };

    for (auto& c : cases)
    {
        // The recorded dialogs belong to the fixture and outlive one pass of the loop; without
        // this the second case would count two boxes.
        dialogs.shown.clear();
        // A new main component per case, so the undo depth of zero below is that of the case
        // alone.
        auto& m = makeLiveMain();
        auto& track = model().addInstrumentTrack ("Synth");
        // The identifier matches no device, and the stored name is what the message can still
        // show.
        track.midiInputId = "midiin:Ailleurs";
        track.midiInputName = "Ailleurs";
        const auto id = track.id;
        m.syncEngineFromProject (false);

        if (c.monitoring)
            m.setTrackInputMonitoring (id, true, true);
        else
            EXPECT_FALSE (m.setTrackRecordArmed (id, true, true));

        EXPECT_FALSE (model().findInstrumentTrack (id)->recordArmed || model().findInstrumentTrack (id)->inputMonitoring) << c.name;
        EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u) << c.name;
        ASSERT_EQ (boxes().size(), 1u) << c.name;
        EXPECT_EQ (boxes()[0].title, utf8Text (c.title)) << c.name;
        EXPECT_EQ (boxes()[0].message, utf8Text (c.message)) << c.name;
    }
}

TEST_F (TrackInputs, ARebuildTakesINAwayFromAMidiTrackWhoseInputIsAlreadyMonitored)
{
    auto& m = makeLiveMain();
    const auto firstId = model().addInstrumentTrack ("Lead").id;
    const auto secondId = model().addInstrumentTrack ("Basse").id;
    // Sets IN on both tracks directly in the model, a state that the setter's check for shared
    // inputs would otherwise meet one track at a time.
    for (auto& track : model().instrumentTracks)
        track.inputMonitoring = true;

    // The sync settles the conflict in track order: the first track keeps IN and the second loses
    // it.
    m.syncEngineFromProject (false);

    EXPECT_TRUE (model().findInstrumentTrack (firstId)->inputMonitoring);
    EXPECT_FALSE (model().findInstrumentTrack (secondId)->inputMonitoring);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Monitoring MIDI incompatible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée "
                                             "ou laissez IN désactivé sur « Basse ». Cette entrée cible déjà « Lead »."));
    // The correction made by the rebuild is not an edit of the user, so it adds nothing to undo.
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 0u);
}

// An audio input is monitored exactly while some audio track with IN on names it.
TEST_F (TrackInputs, InputsAreMonitoredExactlyWhileATrackWithINNamesThem)
{
    auto& m = makeLiveMain();
    // Names each track after its input and returns a copy of the id, so the later steps do not
    // depend on references into the model.
    auto addTrack = [&] (int channels, const char* input) {
        auto& track = model().addAudioTrack (channels, input);
        track.inputName = input;
        return track.id;
    };
    const auto left = addTrack (1, "In 1");
    const auto right = addTrack (1, "In 2");
    const auto pair = addTrack (2, "In 1 + In 2");
    m.syncEngineFromProject (false);

    struct Step
    {
        std::function<void()> change;
        // The full list of monitored inputs after the step; a name missing here must be off.
        juce::StringArray monitored;
    };
    // The steps build on one another and must keep their order. Arming "In 2" in step 3 adds
    // nothing, because arming alone does not monitor. Step 5 rebuilds and keeps the pair on. Step
    // 7 leaves nothing monitored, and the undo in step 8 takes back just that step, so the pair
    // returns.
    const Step steps[] = {
        { [&] { m.setTrackInputMonitoring (left, true, true); }, { "In 1" } },
        { [&] { m.setTrackInputMonitoring (pair, true, true); }, { "In 1", "In 1 + In 2" } },
        { [&] { m.setTrackRecordArmed (right, true, true); }, { "In 1", "In 1 + In 2" } },
        { [&] { m.setTrackInputMonitoring (left, false, true); }, { "In 1 + In 2" } },
        { [&] { m.syncEngineFromProject (true); }, { "In 1 + In 2" } },
        { [&] { m.setTrackRecordArmed (pair, true, true); }, { "In 1 + In 2" } },
        { [&] { m.setTrackInputMonitoring (pair, false, true); }, {} },
        { [&] { m.undo(); }, { "In 1 + In 2" } },
    };

    int number = 0;
    for (auto& step : steps)
    {
        step.change();
        // Counted before the checks, so a failure message numbers the steps from 1.
        ++number;
        // Inputs that no track names are checked as well, so a device switched on by mistake shows
        // up.
        for (auto name : { "In 1", "In 2", "In 3", "In 4", "In 1 + In 2", "In 3 + In 4" })
            EXPECT_EQ (waveDevice (name)->isMonitoring(), step.monitored.contains (name)) << "step " << number << ", " << name;
    }
    EXPECT_TRUE (boxes().empty());
}
//==============================================================================
// The same rules on the engine's dummy device and on a JACK server's ports.
class TrackInputsOnDevice : public TakeFixture, public ::testing::WithParamInterface<TakeDevice>
{
};

// Repeats arming and monitoring with whatever input name the device offers, so the expected name
// comes from monoInputs and not from a literal.
TEST_P (TrackInputsOnDevice, ArmingAndMonitoringOpenTheFirstMonoInput)
{
    auto* m = makeTakeMain (GetParam());
    // No main component means that no JACK server answered, which skips the test instead of
    // failing it.
    if (m == nullptr)
        ZENDREL_SKIP_WITHOUT_JACK ("no JACK server answers");
    const auto inputs = monoInputs (1);
    if (inputs.isEmpty())
        GTEST_SKIP() << "the device has no input";

    auto& track = model().addAudioTrack (1, "Voix");
    m->assignDefaultAudioInput (track);
    EXPECT_EQ (track.inputName, inputs[0]);
    const auto id = track.id;
    m->syncEngineFromProject (false);
    // This track, the instance and the device are held to the end of the test, which relies on
    // arming and monitoring leaving the edit in place.
    auto& engineTrack = *m->getEdit()->getAudioTrack (0);
    auto* instance = findInputInstance (*m->getEdit(), inputs[0]);
    ASSERT_NE (instance, nullptr);
    auto& device = instance->getInputDevice();

    ASSERT_TRUE (m->setTrackRecordArmed (id, true, true));
    EXPECT_TRUE (instance->isRecordingEnabled (engineTrack));
    m->setTrackInputMonitoring (id, true, true);
    EXPECT_TRUE (device.isMonitoring());
    // IN goes off while the track is armed, to show that the two are released separately.
    m->setTrackInputMonitoring (id, false, true);
    EXPECT_FALSE (device.isMonitoring());
    EXPECT_TRUE (instance->isRecordingEnabled (engineTrack)) << "still armed";
    ASSERT_TRUE (m->setTrackRecordArmed (id, false, true));
    EXPECT_FALSE (instance->isRecordingEnabled (engineTrack));
    EXPECT_EQ (MainComponentTestAccess::undoDepth (*m), 4u);
    EXPECT_TRUE (boxes().empty());
}

// The name is "Jack" for any value other than dummy, so a further device needs a name of its own
// here: test names in a suite must be unique.
INSTANTIATE_TEST_SUITE_P (Devices, TrackInputsOnDevice, ::testing::Values (TakeDevice::dummy, TakeDevice::jack),
                          [] (const auto& info) { return std::string (info.param == TakeDevice::dummy ? "EngineDummy" : "Jack"); });
} // namespace
} // namespace zendrel::test
