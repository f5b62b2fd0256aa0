// The main window's timer: the clock and the playhead, the end of a take however the recording
// stopped, the MIDI activity dot, and the mixer's meters fed from one level client per engine
// track, per audio track input and for the master.

#include "app/LiveShellSupport.h"

#include "support/DesktopTestSupport.h"

namespace zendrel::test
{
namespace
{
// One row: a position in seconds, which may be negative or not a number, and the text the clock
// must show for it.
struct ClockCase
{
    double seconds;
    const char* text;
};

class ClockText : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P (ClockText, MinutesThenSecondsWithMilliseconds)
{
    EXPECT_EQ (makeClockText (GetParam().seconds), GetParam().text);
}

// Minutes are not carried into hours, so 3600 s reads 60:00.000. Rounding to the millisecond comes
// before the split: 59.9996 s becomes 60.000 s and so 01:00.000, never 00:60.000. For the same
// reason -0.0001 s rounds to zero and loses its sign, while -2 s keeps it. A position that is not
// a number reads as zero.
INSTANTIATE_TEST_SUITE_P (Table, ClockText,
                          ::testing::Values (ClockCase { 0.0, "00:00.000" }, ClockCase { 75.5, "01:15.500" },
                                             ClockCase { 3600.0, "60:00.000" }, ClockCase { 59.9996, "01:00.000" },
                                             ClockCase { -2.0, "-00:02.000" }, ClockCase { -0.0001, "00:00.000" },
                                             ClockCase { std::numeric_limits<double>::quiet_NaN(), "00:00.000" }));

//==============================================================================
class MainTimer : public LiveShellFixture
{
protected:
    // Runs the timer's work by hand, so that a test counts ticks instead of waiting for real time.
    // Like the helpers below, it needs makeLiveMain to have been called first.
    void tick (int ticks = 1) { MainComponentTestAccess::tick (*main, ticks); }
    engine::TransportControl& transport() { return main->getEdit()->getTransport(); }
    // Looked up again at each call, so that after the device has been closed and reopened the
    // tests drive the current one.
    enginetest::DummyAudioDevice& device() { return *enginetest::getDummyDevice (main->getEngine().getDeviceManager()); }
    // A reference to the view's own state: a later tick may change what it shows, so a value to be
    // compared across ticks has to be copied.
    const MixerView::MeterState& meters() { return main->getMixerView()->getMeterState(); }
};

TEST_F (MainTimer, ATickMovesThePlayheadAndTheClockAndFollowsTheDeviceRate)
{
    auto& m = makeLiveMain();
    transport().setPosition (75.5);
    // A rate other than the device's 48000 Hz, so that the tick has a change to notice.
    MainComponentTestAccess::setLastDeviceSampleRate (m, 44100.0);

    tick();

    EXPECT_DOUBLE_EQ (m.getArrangementView()->playheadSeconds, 75.5);
    EXPECT_EQ (MainComponentTestAccess::clockLabel (m).getText(), "01:15.500");
    EXPECT_EQ (MainComponentTestAccess::lastDeviceSampleRate (m), 48000.0) << "the status line shows the device's new rate";
}

// In the program's window, a tick paints what it moved before it returns, rather than leaving it
// for the window's next frame: that would wake the program a second time for each tick.
TEST_F (MainTimer, InAWindowATickPaintsWhatItMovedBeforeItReturns)
{
    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    auto& m = makeLiveMain();
    juce::DocumentWindow window ("Zendrel", juce::Colours::black, 0);
    // The window borrows the component, which still belongs to the fixture.
    window.setContentNonOwned (&m, false);
    window.setBounds (0, 0, 1200, 800);
    window.setVisible (true);
    // Nothing is painted in a window that is not yet on the screen, so the count below would mean
    // nothing without this wait.
    ASSERT_TRUE (dispatchUntil ([&] { return window.isShowing(); }));
    // A see-through cover over everything, painted whenever any part of the window is.
    PaintCounter cover;
    cover.setInterceptsMouseClicks (false, false);
    m.addAndMakeVisible (cover);
    cover.setBounds (m.getLocalBounds());
    // The condition is never true, so this runs the message loop for the whole 300 ms.
    dispatchUntil ([] { return false; }, 300); // the first paints are done and have reached the display

    transport().setPosition (12.0);
    // No message loop runs between this reading and the next one: a paint that was merely asked
    // for would not be counted, only one done inside the tick.
    const auto before = cover.paints;
    tick();
    EXPECT_GT (cover.paints, before) << "the playhead and the clock moved";

    // The cover and the window are locals, while the component lives on in the fixture. Both ties
    // are undone here, before either local is destroyed.
    m.removeChildComponent (&cover);
    window.clearContentComponent();
}

TEST_F (MainTimer, MidiActivityLightsTheListeningTracksOncePerNewMessage)
{
    auto& m = makeLiveMain();
    for (auto* name : { "Keys", "Pads" })
    {
        auto& track = model().addInstrumentTrack (name);
        // With the id cleared, track and message can meet only through the port's name: the
        // message below carries an id that belongs to neither track.
        track.midiInputId = {};
        track.midiInputName = name;
        track.inputMonitoring = true;
    }
    m.syncEngineFromProject (false);

    MainComponentTestAccess::receiveMidiFrom (m, "unused-id", "Keys");
    tick();
    // A copy, since the first value is used as a tick count below while the meter state itself
    // changes.
    const auto lit = meters().midiActivity;
    ASSERT_EQ (lit.size(), 2u);
    EXPECT_GT (lit[0], 0);
    EXPECT_EQ (lit[1], 0) << "another input's track stays dark";

    // The activity value is a countdown in ticks: as many ticks as it holds, without a new
    // message, must bring it to exactly zero.
    tick (lit[0]);
    EXPECT_EQ (meters().midiActivity[0], 0) << "no new message: the dot goes out";
}

//==============================================================================
// How a recording ends: the timer finalises and commits the take in every case.
struct TakeEndCase
{
    const char* name;
    std::function<void (MainComponent&)> stop;
};

// GoogleTest finds this overload by its name and shows the case's name in its messages; a
// std::function has no readable form.
void PrintTo (const TakeEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class TakeEnd : public MainTimer, public ::testing::WithParamInterface<TakeEndCase>
{
};

// Follows one take through its whole course: arm a track, record, tick once without reaching the
// limit, stop in the row's own way, tick once more. Whatever stopped it, the state afterwards must
// be the same: nothing busy, no countdown, no stop time, editing allowed again.
TEST_P (TakeEnd, IsFinalisedAndCommittedByTheTimer)
{
    auto& m = makeLiveMain();
    auto& track = model().addAudioTrack (2, "Guitare");
    m.assignDefaultAudioInput (track);
    const auto id = track.id;
    m.syncEngineFromProject (false);
    ASSERT_TRUE (m.setTrackRecordArmed (id, true, false));

    // The rows' stop times are measured from this position. No audio block is run in this test, so
    // the position stays at 1.0 s.
    transport().setPosition (1.0);
    transport().record();
    ASSERT_TRUE (transport().isRecording());
    MainComponentTestAccess::setTakeInProgress (m, true);
    // Two clips expected and one usable, set by hand: the mismatch is what makes the commit speak,
    // and the message box then proves that the commit took place.
    MainComponentTestAccess::setTakeClipCounts (m, 2, 1);
    // Far beyond the position, so that the next tick has no reason to stop the recording.
    MainComponentTestAccess::setTakeAutoStopTime (m, 30.0);
    tick();
    ASSERT_TRUE (transport().isRecording()) << "the free zone is not reached";
    EXPECT_FALSE (m.getArrangementView()->editingEnabled);

    GetParam().stop (m);
    // For the row with the automatic stop, this tick must both stop the transport and commit the
    // take. For the other two the transport has been told to stop already and the tick has only
    // the take to deal with.
    tick();

    EXPECT_FALSE (transport().isRecording());
    EXPECT_FALSE (m.isTakeBusy());
    EXPECT_FALSE (MainComponentTestAccess::takeInProgress (m));
    EXPECT_EQ (MainComponentTestAccess::takeFinalisationCountdown (m), 0);
    // The largest double stands for no limit, as no position can reach it.
    EXPECT_EQ (MainComponentTestAccess::takeAutoStopTime (m), std::numeric_limits<double>::max());
    EXPECT_TRUE (m.getArrangementView()->editingEnabled);
    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Prise incomplète"));
    EXPECT_EQ (boxes()[0].message, utf8Text ("Clips audio attendus : 2 · clips audio utilisables créés : 1. Vérifiez l’interface, "
                                             "les autorisations d’entrée et l’espace disque avant de recommencer."));

    // Further ticks find no take in progress, so the box must not come back.
    tick (5);
    EXPECT_EQ (boxes().size(), 1u) << "said once";
}

INSTANTIATE_TEST_SUITE_P (
    Table, TakeEnd,
    ::testing::Values (TakeEndCase { "automatic_stop_2_ms_before_the_next_clip",
                                     [] (MainComponent& m) {
                                         // The transport is at 1.0 s and the margin is 2 ms. A
                                         // limit at 1.0025 s is 2.5 ms away and must let the
                                         // recording go on; the limit set below, at 1.0015 s, is
                                         // 1.5 ms away and must end it at the test's next tick.
                                         MainComponentTestAccess::setTakeAutoStopTime (m, 1.0025);
                                         MainComponentTestAccess::tick (m, 1);
                                         // A failing ASSERT leaves only this lambda; the test body
                                         // that called it goes on.
                                         ASSERT_TRUE (m.getEdit()->getTransport().isRecording()) << "2.5 ms before the next clip";
                                         MainComponentTestAccess::setTakeAutoStopTime (m, 1.0015);
                                     } },
                       TakeEndCase { "stop_button", [] (MainComponent& m) { MainComponentTestAccess::toolbarButton (m, 1).onClick(); } },
                       TakeEndCase { "transport_stopped_elsewhere",
                                     [] (MainComponent& m) { m.getEdit()->getTransport().stop (false, false); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MainTimer, AnIncompleteTakeIsReportedInEnglishToo)
{
    // Set before the component is built, so that everything it shows is in English from the start.
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeLiveMain();
    MainComponentTestAccess::setTakeInProgress (m, true);
    MainComponentTestAccess::setTakeClipCounts (m, 3, 0);
    // One tick left in the countdown: the tick below brings it to zero and commits the take, with
    // no recording having run.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 1);

    tick();

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Incomplete take");
    EXPECT_EQ (boxes()[0].message, "Audio clips expected: 3 · usable audio clips created: 0. Check the interface, the input "
                                   "permissions and the disk space before trying again.");
}

//==============================================================================
TEST_F (MainTimer, MetersAreFedFromTheTracksTheirInputsAndTheMaster)
{
    auto& m = makeLiveMain();
    auto& voice = model().addAudioTrack (1, "Voix");
    voice.inputName = "In 1";
    // The level to expect comes from this file: a constant 0.25 is -12.04 dB, and the centre pan
    // takes off another 3.01 dB, which gives -15.05 dB.
    model().appendAudioClip (voice, wav ("quarter.wav", 1), 1.0);
    auto& absent = model().addAudioTrack (1, "Ailleurs");
    absent.inputName = "In 9";
    model().addInstrumentTrack ("Synth");
    m.syncEngineFromProject (false);

    transport().play();
    // Has to come before the audio is run: a client measures only from the moment it is attached,
    // so the levels of the next 0.1 s would otherwise be lost.
    tick(); // the clients are made
    // Channel 0 is "In 1". A constant 0.5 is -6.02 dB, and the other inputs stay silent.
    device().runSeconds (0.1, [] (int channel, juce::int64) { return channel == 0 ? 0.5f : 0.0f; });
    tick();

    const auto& levels = meters();
    ASSERT_EQ (levels.stripLevels.size(), 3u) << "one per engine track";
    EXPECT_NEAR (levels.stripLevels[0].first, -15.05f, 0.1f) << "the clip plays at 0.25, 3 dB down at the centre pan";
    EXPECT_EQ (levels.stripLevels[0].second, levels.stripLevels[0].first) << "a mono track repeats its one channel";
    // Index 2 is the synthesiser, third in the order of creation. It gets no notes, so its strip
    // reads the floor of -100 dB.
    EXPECT_EQ (levels.stripLevels[2].first, -100.0f) << "a silent synthesiser";
    ASSERT_EQ (levels.inputLevels.size(), 2u) << "one per audio track";
    EXPECT_NEAR (levels.inputLevels[0].first, -6.0f, 0.1f) << "In 1 receives 0.5";
    // The device has four inputs, so "In 9" matches none. The track still keeps its place in the
    // list, which holds the indices in step with the audio tracks.
    EXPECT_EQ (levels.inputLevels[1].first, -100.0f) << "an input that does not exist";
    EXPECT_NEAR (levels.masterLevels.first, -15.05f, 0.1f);

    // No audio is run before this tick. The previous one took the peaks, so there is nothing left
    // but the floor.
    tick();
    EXPECT_EQ (meters().stripLevels[0].first, -100.0f) << "peaks are taken once";
    EXPECT_EQ (meters().inputLevels[0].first, -100.0f);
}

TEST_F (MainTimer, MoreTracksOnOneInputThanItsMeasurerServesAllReadIt)
{
    auto& m = makeLiveMain();
    // Twenty tracks name the same input. Since a peak is given out once, one reading has to serve
    // them all; if each track took its own, those after the first would find silence.
    for (int i = 0; i < 20; ++i)
        model().addAudioTrack (1, "Piste " + juce::String (i + 1)).inputName = "In 2";
    m.syncEngineFromProject (false);

    tick();
    // Channel 1 is "In 2".
    device().runSeconds (0.05, [] (int channel, juce::int64) { return channel == 1 ? 0.5f : 0.0f; });
    tick();

    const auto& inputs = meters().inputLevels;
    ASSERT_EQ (inputs.size(), 20u);
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_NEAR (inputs[i].first, -6.0f, 0.1f) << "track " << i + 1;
}

// One component goes through a series of changes, each stage starting from the state the last one
// left: new tracks, another input, a device closed and reopened, a track removed, the settings
// window opened and closed.
TEST_F (MainTimer, MeterClientsFollowTracksInputsAndTheDeviceSettings)
{
    auto& m = makeLiveMain();
    auto& first = model().addAudioTrack (1, "Un");
    first.inputName = "In 1";
    model().addAudioTrack (2, "Deux").inputName = "In 1 + In 2";
    m.syncEngineFromProject (false);
    tick();
    EXPECT_EQ (MainComponentTestAccess::trackMeterClientCount (m), 2u);
    // A client is known by the name of its input, pairs included, and the keys come in track
    // order.
    EXPECT_EQ (MainComponentTestAccess::inputMeterClientKeys (m), juce::StringArray ("In 1", "In 1 + In 2"));

    // A changed input is listened to at the next tick, without a rebuild.
    model().tracks[0].inputName = "In 3";
    // Only a tick, no engine sync: the timer itself has to compare the tracks' inputs with the
    // clients it holds.
    tick();
    EXPECT_EQ (MainComponentTestAccess::inputMeterClientKeys (m), juce::StringArray ("In 3", "In 1 + In 2"));
    device().runSeconds (0.05, [] (int channel, juce::int64) { return channel == 2 ? 0.5f : 0.0f; });
    tick();
    EXPECT_NEAR (meters().inputLevels[0].first, -6.0f, 0.1f);

    // A device closed and opened again brings new inputs: the clients move to them.
    auto& devices = m.getEngine().getDeviceManager();
    devices.deviceManager.closeAudioDevice();
    // The change of device reaches the engine's input list through the message loop; the check
    // that follows makes sure it has arrived.
    enginetest::runMessageLoopFor (50);
    ASSERT_EQ (devices.getNumWaveInDevices(), 0);
    // A tick while there are no inputs at all: it must let go of clients whose inputs have
    // vanished.
    tick();
    devices.deviceManager.restartLastAudioDevice();
    enginetest::runMessageLoopFor (50);
    ASSERT_GT (devices.getNumWaveInDevices(), 0);
    // Attaches the clients to the new inputs before any audio is run, as in the stages above.
    tick();
    device().runSeconds (0.05, [] (int channel, juce::int64) { return channel == 2 ? 0.5f : 0.0f; });
    tick();
    EXPECT_NEAR (meters().inputLevels[0].first, -6.0f, 0.1f);

    // A track that goes leaves no client behind.
    model().tracks.erase (model().tracks.begin());
    m.syncEngineFromProject (true);
    tick();
    EXPECT_EQ (MainComponentTestAccess::trackMeterClientCount (m), 1u);
    EXPECT_EQ (MainComponentTestAccess::inputMeterClientKeys (m), juce::StringArray ("In 1 + In 2"));

    // While the device settings are open no client is held and the meters read silence.
    transport().play();
    tick();
    EXPECT_TRUE (MainComponentTestAccess::hasMasterMeterClient (m));
    // A plain component is enough here: what matters to the timer is that a settings window
    // exists.
    MainComponentTestAccess::setDeviceSettingsWindow (m, std::make_unique<juce::Component>());
    // Every input receives a signal, so a silent meter below can only come from the clients having
    // been dropped.
    device().runSeconds (0.05, [] (int, juce::int64) { return 0.5f; });
    tick();
    EXPECT_EQ (MainComponentTestAccess::trackMeterClientCount (m), 0u);
    EXPECT_TRUE (MainComponentTestAccess::inputMeterClientKeys (m).isEmpty());
    EXPECT_FALSE (MainComponentTestAccess::hasMasterMeterClient (m));
    EXPECT_EQ (meters().masterLevels.first, -100.0f);

    // With the window gone, one tick is enough to make the clients again, for the one track left
    // and for the master.
    MainComponentTestAccess::setDeviceSettingsWindow (m, nullptr);
    tick();
    EXPECT_EQ (MainComponentTestAccess::trackMeterClientCount (m), 1u);
    EXPECT_TRUE (MainComponentTestAccess::hasMasterMeterClient (m));
}

//==============================================================================
// At rest the timer slows to a watch of five ticks a second; whatever may start a movement brings
// it back to its full rate at once, and the watch itself sees a level rise.
TEST_F (MainTimer, AtRestItSlowsToAWatchAndWhatStartsAMovementBringsItBackAtOnce)
{
    auto& m = makeLiveMain();
    auto& voice = model().addAudioTrack (1, "Voix");
    voice.inputName = "In 1";
    voice.inputMonitoring = true; // its strip shows the input's level
    model().appendAudioClip (voice, wav ("quarter.wav", 1), 1.0);
    m.syncEngineFromProject (false);
    // Read before any tick, while the timer still has its full rate, and used as the reference for
    // every later comparison.
    const int fullInterval = m.getTimerInterval();

    // The meters fall to their floor, then the grace passes.
    const auto rests = [&] {
        // Ticks by hand until the interval changes, with a limit of 500 so that a timer that never
        // slows fails instead of hanging.
        for (int i = 0; i < 500 && m.getTimerInterval() == fullInterval; ++i)
            tick();
        // 200 ms is five ticks a second. A stopped timer could keep that interval too, so running
        // is checked as well.
        return m.getTimerInterval() == 200 && m.isTimerRunning();
    };

    struct Start
    {
        const char* what;
        std::function<void()> cause;
    };
    const Start starts[] = {
        { "a key", [&] { m.keyPressed (juce::KeyPress (juce::KeyPress::F12Key)); } },
        { "the play button", [&] { MainComponentTestAccess::toolbarButton (m, 0).onClick(); } },
        { "a MIDI message",
          [&] {
              // The port id is that of "Keys". The state is shared between the fixture and the
              // fake backend, which lets the test play the part of the keyboard.
              enginetest::sendFromPort (*midi, "20:0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
              // The interval is checked right after the cause, so the message needs this time in
              // the loop to reach the main window.
              enginetest::runMessageLoopFor (20);
          } },
        { "a level rising, seen by the watch's next tick",
          [&] {
              device().runSeconds (0.05, [] (int channel, juce::int64) { return channel == 0 ? 0.5f : 0.0f; });
              // Audio alone changes nothing on the message thread. The rise is seen at the next
              // tick, here run by hand.
              tick();
          } },
    };

    for (const auto& start : starts)
    {
        // The play button's row leaves the transport running, and the timer would not come to rest
        // during playback.
        transport().stop (false, false);
        ASSERT_TRUE (rests()) << "before " << start.what << ": the watch goes on at rest";
        start.cause();
        // No further tick is given before this check: the cause itself must have restored the
        // interval.
        EXPECT_EQ (m.getTimerInterval(), fullInterval) << start.what;
    }
}

// The autosave counts 30 s in full-rate ticks: at rest each tick of the watch stands for the six
// it replaces, so crash protection keeps its time.
TEST_F (MainTimer, AtRestTheRecoveryAutosaveKeepsItsThirtySeconds)
{
    auto& m = makeLiveMain();
    // There must be something unsaved for the autosave to write.
    MainComponentTestAccess::setModified (m, true);
    // Nothing plays and no meter has to fall, so the grace alone brings the timer to rest.
    tick (TimerPace::graceTicks);
    ASSERT_EQ (m.getTimerInterval(), 200);

    // At full rate 900 ticks make 30 s, so 894 are 29.8 s. One tick of the watch counts for six
    // and reaches 900.
    MainComponentTestAccess::setAutosaveTicks (m, 900 - 6); // 29.8 s counted
    const auto written = [&] { return m.getRecoveryFile().existsAsFile(); };
    // The real timer runs here, not the hand-driven one. The limit of 1 s is part of the check: if
    // a tick of the watch counted for one, the six still needed would take 1.2 s and the file
    // would come too late.
    for (int waited = 0; waited < 1000 && ! written(); waited += 10)
        enginetest::runMessageLoopFor (10);
    EXPECT_TRUE (written()) << "the watch's first tick, 0.2 s later, reaches 30 s";
}
} // namespace
} // namespace zendrel::test
