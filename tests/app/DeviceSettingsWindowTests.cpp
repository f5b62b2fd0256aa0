// The device settings window on the engine's dummy audio device and fake MIDI ports: opening
// and closing it, its rows reaching the engine, the release of tracks whose input has gone, the
// status line following the device's rate, settings kept by the computer across a restart, a
// switch of language and a take started while it is open.

#include "app/DeviceSettingsComponent.h"
#include "app/DeviceSettingsDialog.h"
#include "app/DeviceSettingsRules.h"
#include "language/InterfaceTranslation.h"

#include "TakeTestSupport.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
// A device offering two rates; the engine's own dummy offers one.
class TwoRateDevice : public juce::AudioIODevice
{
public:
    // Device name and type name are both "Double", the same text that TwoRateBackend::Type gives
    // as its own name and lists as its one device, so a setup saved under that name can be matched
    // again after a restart.
    TwoRateDevice() : juce::AudioIODevice ("Double", "Double") {}
    // close() also stops, so a callback still attached is told before the device disappears.
    // Called from a destructor, the virtual call resolves to this class's own close().
    ~TwoRateDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    // Succeeds without touching hardware; the empty string is the framework's way of saying there
    // was no error. The requested buffer size is ignored because 256 is the one size offered, and
    // the channel sets are kept as given for the getActive... methods to report.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double sampleRate, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        // A rate of zero or less means no preference and becomes 44100; a request for 48000 is
        // kept as it is. A restart that finds 48000 therefore got it from the saved settings and
        // not from this fallback.
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        opened = true;
        return {};
    }
    void close() override
    {
        // Stopping comes first, so the callback hears audioDeviceStopped while isOpen() still
        // answers true.
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // The callback is prepared before it is stored, so isPlaying() is still false during
        // audioDeviceAboutToStart. No audio thread exists here: the callback hears of starts and
        // stops but is given no blocks, so tests on this device can check settings and not sound.
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
        callback = cb;
    }
    void stop() override
    {
        // The member is cleared before the callback is told. A second stop, such as the one in
        // close() after an explicit stop or the one from the destructor, then finds null and does
        // not report the stop twice.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeIns, activeOuts;
    double rate = 0.0;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// Puts TwoRateDevice behind the engine's backend interface. The engine's array takes ownership of
// the Type, and whoever calls createDevice owns the device it returns.
struct TwoRateBackend : engine::AudioBackend
{
    struct Type : juce::AudioIODeviceType
    {
        Type() : juce::AudioIODeviceType ("Double") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Double" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        // One device serves both directions, so the framework's selector shows a single device box
        // with the label "Device:", which the language test looks up.
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new TwoRateDevice(); }
    };
    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { types.add (new Type()); }
};

// Identifiers as the engine forms them for these ports: a direction prefix, then the port name.
// The rows' component IDs end with the same text, as in "midi-input-enabled-midiin:Pads".
const auto keysId = "midiin:Keys";
const auto padsId = "midiin:Pads";
const auto synthOutId = "midiout:Synth Out";

// Walks the whole tree below root and keeps the first component that has both the ID and the
// requested type. A component with the right ID but another type leaves the result null and the
// search goes on. Returns null when nothing matches, so callers must check or be sure the page is
// showing.
template <typename Type>
Type* findById (juce::Component& root, const juce::String& id)
{
    Type* found = nullptr;
    visitComponents (root, [&] (juce::Component& c) {
        if (found == nullptr && c.getComponentID() == id)
            found = dynamic_cast<Type*> (&c);
    });
    return found;
}

// Sends a mouse gesture to the centre of the button instead of calling its handler, so the test
// takes the user's path through the component.
void click (juce::Button& button)
{
    MouseGesture (button).click (button.getLocalBounds().getCentre().toFloat());
}

class DeviceWindow : public TakeFixture
{
protected:
    void SetUp() override
    {
        // The output port is added after the base set-up and before a test builds its main
        // component, so the engine can find it when it first looks for devices.
        TakeFixture::SetUp();
        midi->outputs = enginetest::ports ({ { "Synth Out", "28:0" } });
    }

    MainComponent& makeMain()
    {
        makeLiveMain();
        // With the component's own timer stopped, its periodic work runs when a test calls tick.
        // The status line and the meters then change at a known step and not at some moment during
        // a message loop.
        main->stopTimer();
        return *main;
    }

    // The same devices with a second sample rate to choose.
    MainComponent& makeTwoRateMain()
    {
        // The backends have to be in place before initialise, which opens the devices. The lambda
        // keeps its own copy of the midi handle, so a second main component built later in the
        // same test sees the same fake ports.
        main = std::make_unique<MainComponent> (false, [state = midi] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<TwoRateBackend>(), std::make_unique<enginetest::FakeMidiBackend> (state));
            e.getDeviceManager().initialise (2, 2);
        });
        main->stopTimer();
        return *main;
    }

    // Asks the main component afresh at each call, so it turns null as soon as the window is gone.
    // Tests keep the returned pointer only to compare identity.
    DeviceSettingsDialog* window() const { return dynamic_cast<DeviceSettingsDialog*> (MainComponentTestAccess::deviceSettingsWindow (*main)); }

    // Needs an open window, since it returns a reference to the window's content.
    DeviceSettingsComponent& content() const
    {
        auto* c = window() != nullptr ? dynamic_cast<DeviceSettingsComponent*> (window()->getContentComponent()) : nullptr;
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // A row's toggle, on the MIDI tab as the user reaches it (the tabs hold only the page shown).
    juce::ToggleButton& toggle (const juce::String& id) const
    {
        // The tab stays on index 1 afterwards. The language test counts on this when it checks
        // that a switch of language keeps the current tab.
        content().getTabs().setCurrentTabIndex (1);
        auto* t = findById<juce::ToggleButton> (content(), id);
        EXPECT_NE (t, nullptr) << id;
        return *t;
    }

    engine::DeviceManager& devices() const { return main->getEngine().getDeviceManager(); }
    // The device is looked up by identifier at each call, so the answer is the engine's present
    // state and not that of a row. The identifier must be one the engine lists.
    bool inputEnabled (const juce::String& id) const { return devices().findMidiInputDeviceForID (id)->isEnabled(); }
    // The identifiers feeding the all-inputs source, in the order the engine holds them. The list
    // says something only once useAllInputs is off; while that flag is on, the list can be empty
    // although every input is heard.
    juce::StringArray allInputsList() const { return devices().getAllMidiInsDevice()->inputDevices; }

    // Lets the message loop run for 20 ms. Closing the window and refreshing the selector are
    // posted calls, so their results cannot be seen before this.
    static void runPostedCalls() { enginetest::runMessageLoopFor (20); }

    // The window's sample-rate choice, as the framework's selector offers it.
    juce::ComboBox* sampleRateBox() const
    {
        // The selector's boxes belong to the framework, so the box is recognised by its content: a
        // first item such as "44100 Hz". Null means no such box is shown. Look it up again after a
        // change instead of keeping the pointer, as the selector may rebuild its controls.
        juce::ComboBox* found = nullptr;
        visitComponents (*content().getAudioPage().selector, [&found] (juce::Component& c) {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->getNumItems() > 0
                                                                 && box->getItemText (0).endsWith (" Hz"))
                found = box;
        });
        return found;
    }

    // The selector's device choice: the box offering "no device" (id -1).
    juce::ComboBox* deviceBox() const
    {
        // The item's text changes with the language, "<< aucun >>" or "<< none >>", while its id
        // stays -1, so the id finds the box in both languages.
        juce::ComboBox* found = nullptr;
        visitComponents (*content().getAudioPage().selector, [&found] (juce::Component& c) {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                for (int i = 0; i < box->getNumItems(); ++i)
                    if (box->getItemId (i) == -1)
                        found = box;
        });
        return found;
    }

    juce::StringArray boxTitles() const
    {
        juce::StringArray titles;
        for (auto& b : boxes())
            titles.add (b.title);
        return titles;
    }
};

//==============================================================================
TEST_F (DeviceWindow, OpensFromTheMenuOnceAndTurnsTheAllInputsSourceIntoAnExplicitList)
{
    auto& m = makeMain();
    ASSERT_TRUE (devices().getAllMidiInsDevice()->useAllInputs) << "first use";
    // Playback is started so that opening the window has something to stop.
    m.getEdit()->getTransport().play();

    m.menuItemSelected (10, 0);
    ASSERT_NE (window(), nullptr);
    auto* first = window();
    EXPECT_EQ (first->getName(), utf8Text ("Périphériques audio et MIDI"));
    EXPECT_FALSE (first->isCurrentlyModal (false));
    EXPECT_EQ (content().getWidth(), 760);
    EXPECT_EQ (content().getHeight(), 620);
    EXPECT_FALSE (m.getEdit()->getTransport().isPlaying()) << "the transport stops when the window opens";
    // Opening also takes the track meters off the engine. They come back on a tick after closing,
    // which the test of closing without a change checks.
    EXPECT_EQ (MainComponentTestAccess::trackMeterClientCount (m), 0u);

    EXPECT_FALSE (devices().getAllMidiInsDevice()->useAllInputs);
    // Both inputs are enabled, so the explicit list starts with both and the source hears the same
    // ports as it did under the flag. From here a row can remove one of them.
    EXPECT_EQ (allInputsList(), juce::StringArray (keysId, padsId));
    EXPECT_TRUE (toggle ("midi-input-all-midiin:Keys").getToggleState());
    EXPECT_TRUE (toggle ("midi-output-enabled-midiout:Synth Out").getToggleState());

    m.showDeviceSettings();
    EXPECT_EQ (window(), first) << "a second request only brings it to the front";
    EXPECT_TRUE (boxes().empty());
}

TEST_F (DeviceWindow, IsRefusedDuringATake)
{
    auto& m = makeMain();
    // Only the flag is set, with no recording behind it. The direct call and the menu item are
    // both refused, each with its own message, hence two boxes below.
    MainComponentTestAccess::setTakeInProgress (m, true);
    m.showDeviceSettings();
    m.menuItemSelected (10, 0);

    EXPECT_EQ (window(), nullptr);
    ASSERT_EQ (boxes().size(), 2u);
    for (auto& box : boxes())
    {
        EXPECT_EQ (box.title, utf8Text ("Périphériques verrouillés"));
        EXPECT_EQ (box.message, utf8Text ("Arrêtez l’enregistrement et attendez la création des clips avant de modifier les périphériques."));
    }
    // Opening the window is what turns this flag into a list, so finding it still on shows that
    // the refusal came before any device was touched.
    EXPECT_TRUE (devices().getAllMidiInsDevice()->useAllInputs) << "nothing happened";
}

TEST_F (DeviceWindow, ClosingWithoutAChangeRebuildsNothingButSavesTheSettings)
{
    auto& m = makeMain();
    model().addAudioTrack (1, "Voix");
    m.syncEngineFromProject (false);

    // A setup chosen in the window (one input channel fewer), applied once on closing.
    m.showDeviceSettings();
    auto setup = devices().deviceManager.getAudioDeviceSetup();
    // With the default channels left on, the framework would choose the inputs itself and ignore
    // the set below. Range 0 with length 1 leaves the first input alone active.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, 1, true);
    ASSERT_TRUE (devices().deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    // This first closing takes in both the changed channels and the all-inputs list made by the
    // first opening. The second opening and closing then start with nothing left to apply, which
    // is what the comparison of edits needs.
    m.closeDeviceSettings (true);

    auto& storage = m.getEngine().getPropertyStorage();
    // The entry saved by the first closing is removed, so finding it again at the end proves that
    // the second closing wrote it, although nothing had changed.
    storage.removeCustomProperty ("audioDeviceSettings");
    auto* editBefore = m.getEdit();

    m.showDeviceSettings();
    click (content().getCloseButton());
    EXPECT_NE (window(), nullptr) << "the close is posted, after the click handler";
    runPostedCalls();

    EXPECT_EQ (window(), nullptr);
    EXPECT_EQ (m.getEdit(), editBefore) << "no rebuild";
    EXPECT_TRUE (boxes().empty());
    EXPECT_TRUE (storage.getCustomProperty ("audioDeviceSettings").toString().contains ("Dummy"));
    // Meters are registered again on a tick, not by the closing itself. Either a track meter or
    // the master meter is enough to pass.
    MainComponentTestAccess::tick (m, 1);
    EXPECT_GT (MainComponentTestAccess::trackMeterClientCount (m) + (MainComponentTestAccess::hasMasterMeterClient (m) ? 1 : 0), 0u)
        << "meters are registered again";
}

// The window's handlers: its close button posts the close once, Escape presses it, Space plays.
TEST_F (DeviceWindow, ItsKeysPlayAndCloseAndTwoQuickClosesDeleteItOnce)
{
    auto& m = makeMain();
    model().addInstrumentTrack ("Clavier");
    m.syncEngineFromProject (false);
    m.showDeviceSettings();
    auto* w = window();

    EXPECT_TRUE (w->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (m.getEdit()->getTransport().isPlaying());
    EXPECT_TRUE (w->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (m.getEdit()->getTransport().isPlaying());
    w->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (m.getEdit()->getTransport().isPlaying()) << "Ctrl+Space is not play";

    // Both requests arrive before the message loop runs, so the window still exists for the second
    // one. The second must not lead to another deletion once the posted close has run.
    w->closeButtonPressed();
    w->closeButtonPressed();
    EXPECT_EQ (window(), w);
    runPostedCalls();
    EXPECT_EQ (window(), nullptr);

    m.showDeviceSettings();
    EXPECT_TRUE (window()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The closing mark is set at once, while the deletion waits for the message loop.
    EXPECT_TRUE (window()->isClosing());
    runPostedCalls();
    EXPECT_EQ (window(), nullptr);
    EXPECT_TRUE (boxes().empty());
}

//==============================================================================
// Each row goes to the engine at once; the engine keeps it for this computer.
TEST_F (DeviceWindow, RowTogglesAreAppliedToTheEngineButNotDuringATake)
{
    auto& m = makeMain();
    m.showDeviceSettings();
    content().setSize (760, 620);

    // Turning Pads off does three things: the engine disables the input, port 24:0 is closed, and
    // the identifier leaves the list, which goes from Keys and Pads to Keys alone.
    click (toggle ("midi-input-enabled-midiin:Pads"));
    EXPECT_FALSE (inputEnabled (padsId));
    EXPECT_FALSE (midi->openInputs.contains ("24:0")) << "the port is closed";
    EXPECT_EQ (allInputsList(), juce::StringArray (keysId)) << "a disabled input leaves the all-inputs source";

    // Leaving the all-inputs source does not disable the input: Keys stays enabled for tracks that
    // name it directly.
    click (toggle ("midi-input-all-midiin:Keys"));
    EXPECT_TRUE (allInputsList().isEmpty());
    EXPECT_TRUE (inputEnabled (keysId));

    // Enabling Pads again does not put it back in the all-inputs source. The next click is what
    // adds it; had enabling already done so, that click would have removed it and the list would
    // end empty.
    click (toggle ("midi-input-enabled-midiin:Pads"));
    click (toggle ("midi-input-all-midiin:Pads"));
    EXPECT_TRUE (inputEnabled (padsId));
    EXPECT_EQ (allInputsList(), juce::StringArray (padsId));

    click (toggle ("midi-output-enabled-midiout:Synth Out"));
    EXPECT_FALSE (devices().findMidiOutputDeviceForID (synthOutId)->isEnabled());

    // Reached while a take is busy (the window's controls are then disabled): nothing changes.
    MainComponentTestAccess::setTakeInProgress (m, true);
    // The handlers are called directly. Each of the three setters asks for the opposite of the
    // present state: Keys is enabled, Keys is outside the source and Synth Out is disabled. A call
    // that got through would therefore show in the checks that follow.
    m.setMidiInputEnabledFromSettings (keysId, false);
    m.setMidiInputInAllInputsFromSettings (keysId, true);
    m.setMidiOutputEnabledFromSettings (synthOutId, true);
    m.rescanMidiDevicesFromSettings();
    EXPECT_TRUE (inputEnabled (keysId));
    EXPECT_EQ (allInputsList(), juce::StringArray (padsId));
    EXPECT_FALSE (devices().findMidiOutputDeviceForID (synthOutId)->isEnabled());
    EXPECT_TRUE (boxes().empty()) << "no message";
    MainComponentTestAccess::setTakeInProgress (m, false);

    // An input the engine no longer lists still leaves the all-inputs source.
    setMidiInputIncludedInAllInputs (devices(), "midiin:Gone", true);
    // The list now holds Pads and Gone, and no device answers to "midiin:Gone". The handler still
    // has to drop the identifier, or the source would keep naming an input that has no row to
    // remove it.
    m.setMidiInputEnabledFromSettings ("midiin:Gone", false);
    EXPECT_EQ (allInputsList(), juce::StringArray (padsId));

    auto* editBefore = m.getEdit();
    m.closeDeviceSettings (true);
    EXPECT_NE (m.getEdit(), editBefore) << "a change of devices rebuilds the edit";
}

//==============================================================================
// Keys is unplugged and the audio device keeps two of its four inputs while tracks use them:
// the tracks lose R and IN in the model and in every undo and redo snapshot, keep their
// remembered input, and the user is told once.
TEST_F (DeviceWindow, ADeviceRemovedWhileTracksUseItReleasesThemAndSaysSoOnce)
{
    auto& m = makeMain();
    auto addAudio = [this] (int channels, const juce::String& name, const juce::String& input, bool armed, bool monitoring) {
        const auto id = model().addAudioTrack (channels, name).id;
        auto* track = model().findAudioTrack (id);
        track->inputName = input;
        track->recordArmed = armed;
        track->inputMonitoring = monitoring;
        return id;
    };
    // One track for each outcome: Mono uses an input that stays, Stéréo and Clavier are armed on
    // inputs that go, Repos names a lost input but is neither armed nor monitoring, and Tampons
    // uses the MIDI port that stays.
    const auto monoId = addAudio (1, "Mono", "In 1", true, false);
    const auto stereoId = addAudio (2, utf8Text ("Stéréo"), "In 3 + In 4", true, true);
    const auto idleId = addAudio (1, "Repos", "In 4", false, false);
    const auto keys = model().addInstrumentTrack ("Clavier").id;
    model().setMidiInput (keys, keysId, "Keys");
    model().findInstrumentTrack (keys)->recordArmed = true;
    model().findInstrumentTrack (keys)->inputMonitoring = true;
    const auto pads = model().addInstrumentTrack ("Tampons").id;
    model().setMidiInput (pads, padsId, "Pads");
    model().findInstrumentTrack (pads)->recordArmed = true;
    m.syncEngineFromProject (false);
    MainComponentTestAccess::pushUndo (m);
    MainComponentTestAccess::pushUndo (m);
    m.undo(); // one snapshot on each stack, both armed
    ASSERT_EQ (MainComponentTestAccess::redoDepth (m), 1u);
    ASSERT_TRUE (model().findInstrumentTrack (keys)->recordArmed);

    m.showDeviceSettings();
    {
        // The port list is shared with the fake backend, so it is replaced under its lock. The
        // rows do not follow until a rescan is asked for.
        std::lock_guard<std::mutex> l (midi->lock);
        midi->inputs = enginetest::ports ({ { "Pads", "24:0" } });
    }
    auto setup = devices().deviceManager.getAudioDeviceSetup();
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    // Channels 0 and 1 stay active, so "In 1" survives while "In 3 + In 4" and "In 4" have no
    // input behind them any more.
    setup.inputChannels.setRange (0, 2, true);
    ASSERT_TRUE (devices().deviceManager.setAudioDeviceSetup (setup, true).isEmpty());

    content().getTabs().setCurrentTabIndex (1);
    click (*findById<juce::Button> (content(), "device-rescan"));
    // The rescan finishes later on the message loop, so the test waits up to 2000 ms for the row
    // count to drop to one before it reads the rows.
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([this] { return content().getMidiPage().getInputs().size() == 1; }, 2000))
        << "the rows are read again after the rescan";
    EXPECT_EQ (content().getMidiPage().getInputs()[0].identifier, padsId);

    click (content().getCloseButton());
    runPostedCalls();
    ASSERT_EQ (window(), nullptr);

    // Two tracks are released, yet one message names them both, the audio track before the
    // instrument track.
    ASSERT_EQ (boxes().size(), 1u) << boxTitles().joinIntoString (", ");
    EXPECT_EQ (boxes()[0].title, utf8Text ("Entrées retirées"));
    EXPECT_EQ (boxes()[0].message, utf8Text ("Les boutons R et IN ont été désactivés sur : Stéréo, Clavier. Leur entrée mémorisée reste "
                                             "affichée, mais elle n’est plus active sur cet ordinateur."));
    EXPECT_TRUE (m.hasUnsavedChanges());

    // The same checks run on three states of the project. The project is fetched inside the lambda
    // at each call because undo and redo change what it holds.
    auto checkReleased = [&] (const char* where) {
        const auto& p = m.getProject();
        EXPECT_TRUE (p.findAudioTrack (monoId)->recordArmed) << where << ": In 1 is still there";
        EXPECT_FALSE (p.findAudioTrack (stereoId)->recordArmed) << where;
        EXPECT_FALSE (p.findAudioTrack (stereoId)->inputMonitoring) << where;
        EXPECT_EQ (p.findAudioTrack (stereoId)->inputName, "In 3 + In 4") << where << ": the remembered input stays";
        EXPECT_EQ (p.findAudioTrack (idleId)->inputName, "In 4") << where << ": a track neither armed nor monitoring is left alone";
        EXPECT_FALSE (p.findInstrumentTrack (keys)->recordArmed) << where;
        EXPECT_FALSE (p.findInstrumentTrack (keys)->inputMonitoring) << where;
        EXPECT_EQ (p.findInstrumentTrack (keys)->midiInputId, keysId) << where;
        EXPECT_TRUE (p.findInstrumentTrack (pads)->recordArmed) << where;
    };
    checkReleased ("now");
    // This returns to a snapshot taken while the tracks were armed. If the release had touched
    // only the present project, undo would arm them again on inputs that no longer exist.
    m.undo();
    checkReleased ("after undo");
    // Two steps are available: the redo stack already held one snapshot from the preparation, and
    // the undo just above added another. Going through both reaches the snapshot that was on the
    // redo stack when the device went away.
    m.redo();
    m.redo();
    checkReleased ("after redo");

    // Plugging the keyboard in again does not arm anything by itself.
    m.showDeviceSettings();
    {
        std::lock_guard<std::mutex> l (midi->lock);
        midi->inputs = enginetest::ports ({ { "Keys", "20:0" }, { "Pads", "24:0" } });
    }
    m.rescanMidiDevicesFromSettings();
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([this] { return content().getMidiPage().getInputs().size() == 2; }, 2000));
    m.closeDeviceSettings (true);
    // The remembered input is available again, but R stays off: a release is final until the user
    // arms the track once more.
    EXPECT_FALSE (m.getProject().findInstrumentTrack (keys)->recordArmed);
    EXPECT_EQ (boxes().size(), 1u) << "nothing more to report";
}

TEST_F (DeviceWindow, TheMainWindowsCloseRequestClosesItWithoutTheReport)
{
    auto& m = makeMain();
    const auto keys = model().addInstrumentTrack ("Clavier").id;
    model().setMidiInput (keys, keysId, "Keys");
    model().findInstrumentTrack (keys)->recordArmed = true;
    m.syncEngineFromProject (false);

    m.showDeviceSettings();
    // An armed track loses its input here, which on an ordinary closing would bring up the
    // "Entrées retirées" message.
    click (toggle ("midi-input-enabled-midiin:Keys"));
    dialogs.questionAnswer = QuestionAnswer::declined;
    // The callback is empty, so nothing quits and the project can still be examined after the
    // request.
    m.requestClose ([] {});

    EXPECT_EQ (window(), nullptr);
    EXPECT_FALSE (m.getProject().findInstrumentTrack (keys)->recordArmed) << "the change is applied";
    EXPECT_FALSE (boxTitles().contains (utf8Text ("Entrées retirées")));
}

//==============================================================================
TEST_F (DeviceWindow, ASampleRateChangeOfTheDeviceUpdatesTheStatusLine)
{
    auto& m = makeTwoRateMain();
    // The project takes the device's first rate, so there is no mismatch at the start and the
    // status line has no "Interface" part.
    model().sampleRate = 44100.0;
    m.syncEngineFromProject (false);
    auto& status = MainComponentTestAccess::statusLabel (m);
    ASSERT_EQ (devices().getSampleRate(), 44100.0);
    EXPECT_FALSE (status.getText().contains ("Interface"));

    m.showDeviceSettings();
    auto* rates = sampleRateBox();
    ASSERT_NE (rates, nullptr);
    // The box uses the rate in hertz as the item id, so 48000 selects "48000 Hz". The synchronous
    // notification applies it to the device before the next line reads the rate.
    rates->setSelectedId (48000, juce::sendNotificationSync);
    ASSERT_EQ (devices().getSampleRate(), 48000.0);

    // The timer is stopped, so the new rate reaches the status line on this tick.
    MainComponentTestAccess::tick (m, 1);
    EXPECT_TRUE (m.hasSampleRateMismatch());
    EXPECT_TRUE (status.getText().endsWith (utf8Text ("  |  Interface : 48,0 kHz ⚠"))) << status.getText();
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xffffc857));

    m.closeDeviceSettings (true);
    EXPECT_TRUE (status.getText().contains ("48,0")) << "still shown after closing";

    m.showDeviceSettings();
    sampleRateBox()->setSelectedId (44100, juce::sendNotificationSync);
    // No tick follows this change: closing must itself bring the status line up to date, or the
    // old mismatch would still be shown.
    m.closeDeviceSettings (true);
    EXPECT_FALSE (m.hasSampleRateMismatch());
    EXPECT_FALSE (status.getText().contains ("Interface")) << status.getText();
}

// The choices belong to this computer: a restart of the engine finds them again, and the project
// document does not change.
TEST_F (DeviceWindow, SettingsSurviveARestartOfTheEngineAndStayOutOfTheProject)
{
    auto& m = makeTwoRateMain();
    m.saveProjectToFile (home.folder.getChildFile ("Chanson/Chanson.zendrel"));
    // The text is taken before any device is changed and compared whole later, so a device setting
    // written anywhere in the project document would be noticed.
    const auto document = m.getProjectFile().loadFileAsString();
    ASSERT_TRUE (document.isNotEmpty());

    m.showDeviceSettings();
    content().setSize (760, 620);
    // One choice of each kind is changed: a MIDI input, a MIDI output and the audio rate. Each
    // must come back after the restart.
    click (toggle ("midi-input-enabled-midiin:Pads"));
    click (toggle ("midi-output-enabled-midiout:Synth Out"));
    sampleRateBox()->setSelectedId (48000, juce::sendNotificationSync);
    m.closeDeviceSettings (true);

    EXPECT_FALSE (m.hasUnsavedChanges()) << "nothing of it is the project's";
    // Saved even though the project reports no change, since a save is the moment when a device
    // choice could slip into the file.
    m.saveProject();
    EXPECT_EQ (m.getProjectFile().loadFileAsString(), document);

    // The first component has to be gone before the next is built. makeTwoRateMain constructs the
    // new one before its assignment releases the old one, so without this line two engines would
    // exist at the same time.
    main.reset();
    auto& restarted = makeTwoRateMain();
    auto& d = restarted.getEngine().getDeviceManager();
    EXPECT_EQ (d.getSampleRate(), 48000.0);
    EXPECT_FALSE (d.findMidiInputDeviceForID (padsId)->isEnabled());
    EXPECT_TRUE (d.findMidiInputDeviceForID (keysId)->isEnabled());
    EXPECT_FALSE (d.findMidiOutputDeviceForID (synthOutId)->isEnabled());
    // The explicit list is kept as well. Had the flag come back on, the source would no longer
    // follow the choices made in the rows.
    EXPECT_FALSE (d.getAllMidiInsDevice()->useAllInputs);
    EXPECT_EQ (d.getAllMidiInsDevice()->inputDevices, juce::StringArray (keysId));
    EXPECT_FALSE (restarted.getProject().toJson().toString().contains ("Pads"));
}

//==============================================================================
// The language menu used while the window is open: its title and every text it shows follow at
// once, the framework's selector included; the window stays open and no device changes.
TEST_F (DeviceWindow, FollowsASwitchOfLanguageAndKeepsEveryChoice)
{
    auto& m = makeTwoRateMain();
    m.showDeviceSettings();
    content().setSize (760, 620);
    sampleRateBox()->setSelectedId (48000, juce::sendNotificationSync); // not the device's first rate
    click (toggle ("midi-input-enabled-midiin:Pads"));                 // a greyed all-inputs toggle
    runPostedCalls();                                                   // the selector shows the new rate
    ASSERT_EQ (content().getTabs().getCurrentTabIndex(), 1);

    auto* const openWindow = window();
    auto* const openDevice = devices().deviceManager.getCurrentAudioDevice();
    auto* const edit = m.getEdit();
    // Joins the engine's state and what the controls show into one string, so a single comparison
    // covers both. Channel sets are written in base 2, two active channels giving "11", and the
    // enabled states of Keys and Pads give "10" here.
    auto choices = [this] {
        const auto setup = devices().deviceManager.getAudioDeviceSetup();
        juce::StringArray shown { setup.outputDeviceName, juce::String (setup.sampleRate), juce::String (setup.bufferSize),
                                  setup.inputChannels.toString (2), setup.outputChannels.toString (2),
                                  juce::String (sampleRateBox()->getSelectedId()), juce::String (deviceBox()->getSelectedId()),
                                  juce::String ((int) inputEnabled (keysId)) + juce::String ((int) inputEnabled (padsId)),
                                  allInputsList().joinIntoString (","),
                                  juce::String ((int) devices().findMidiOutputDeviceForID (synthOutId)->isEnabled()) };
        // Three digits for each row: enabled, in the all-inputs source, and whether that second
        // toggle can be used. The Pads row ends in 0 because its toggle is greyed while the input
        // is off.
        for (auto& row : content().getMidiPage().content->inputRows)
            shown.add (juce::String ((int) row->enabledToggle.getToggleState()) + juce::String ((int) row->allInputsToggle.getToggleState())
                       + juce::String ((int) row->allInputsToggle.isEnabled()));
        return shown.joinIntoString (" | ");
    };
    const auto chosen = choices();
    // Makes sure the chosen rate is really in the string; otherwise two equal but useless strings
    // could pass the later comparison.
    ASSERT_TRUE (chosen.contains ("48000 | ")) << chosen;

    // Every text of the window: its own, both pages (the tabs hold only the page shown) and the selector's.
    auto everyText = [this] {
        // The page on show can be counted twice, through the content and directly. That does no
        // harm, as the lists compared are built the same way, and sorting removes any dependence
        // on the order of the components.
        auto texts = shownTexts (content());
        texts.addArray (shownTexts (content().getAudioPage()));
        texts.addArray (shownTexts (content().getMidiPage()));
        texts.sort (false);
        return texts;
    };
    const auto frenchTexts = everyText();

    // The return type is spelled out because a lambda would otherwise return the row by value, and
    // a component cannot be copied.
    auto inputRow = [this] (size_t index) -> auto& { return *content().getMidiPage().content->inputRows[index]; };
    auto noDeviceItem = [this] {
        auto* box = deviceBox();
        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemId (i) == -1)
                return box->getItemText (i);
        return juce::String();
    };
    // The label is found through the box it is attached to. Its own text is what the switch
    // changes, so it cannot serve to find it.
    auto deviceBoxLabel = [this] {
        juce::String text;
        visitComponents (*content().getAudioPage().selector, [&text, box = deviceBox()] (juce::Component& c) {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getAttachedComponent() == box)
                text = label->getText();
        });
        return text;
    };
    // The text is a function and not a stored string, so each check reads the control as it is
    // after the switch.
    struct Shown
    {
        const char* what;
        std::function<juce::String()> text;
        const char *french, *english;
    };
    const Shown shown[] = {
        { "window title", [this] { return window()->getName(); }, "Périphériques audio et MIDI", "Audio and MIDI devices" },
        { "close button", [this] { return content().getCloseButton().getButtonText(); }, "Fermer", "Close" },
        { "rescan tooltip", [this] { return content().getMidiPage().rescanButton.getTooltip(); },
          "Relancer la détection des entrées et sorties MIDI connectées", "Detect connected MIDI inputs and outputs again" },
        { "inputs heading", [this] { return content().getMidiPage().content->inputsHeading.getText(); }, "ENTRÉES MIDI", "MIDI INPUTS" },
        { "row toggle", [&] { return inputRow (0).allInputsToggle.getButtonText(); }, "Dans « Toutes les entrées »", "In “All inputs”" },
        { "greyed toggle's tooltip", [&] { return inputRow (1).allInputsToggle.getTooltip(); }, "Activez d’abord cette entrée MIDI",
          "Enable this MIDI input first" },
        { "selector label", deviceBoxLabel, "Périphérique :", "Device:" },
        { "selector combo item", noDeviceItem, "<< aucun >>", "<< none >>" },
    };

    // The window opened in French, so going to English and then back makes both steps real
    // changes.
    for (const auto language : { InterfaceLanguage::English, InterfaceLanguage::French })
    {
        const bool english = language == InterfaceLanguage::English;
        SCOPED_TRACE (english ? "to English" : "back to French");
        m.menuItemSelected (english ? 12 : 11, 0);
        ASSERT_EQ (activeInterfaceLanguage(), language);

        // The test runs no message loop between the menu choice and these checks, so the texts
        // have to change within the menu call itself.
        EXPECT_EQ (window(), openWindow) << "still open";
        EXPECT_TRUE (openWindow->isVisible());
        EXPECT_FALSE (openWindow->isClosing());
        for (auto& k : shown)
            EXPECT_EQ (k.text(), utf8Text (english ? k.english : k.french)) << k.what;

        EXPECT_EQ (choices(), chosen);
        EXPECT_EQ (devices().deviceManager.getCurrentAudioDevice(), openDevice) << "the device was not reopened";
        EXPECT_EQ (m.getEdit(), edit) << "no rebuild";
        EXPECT_EQ (content().getTabs().getCurrentTabIndex(), 1);

        if (english)
        {
            // The translation returns a text it does not know unchanged. A French text still on
            // show would come back in English and differ from itself, while one already in English
            // passes.
            for (auto& text : everyText())
                EXPECT_EQ (translateInterfaceText (text), text) << "still French: " << text;
        }
        else
        {
            EXPECT_EQ (everyText().joinIntoString (" | "), frenchTexts.joinIntoString (" | ")) << "the same texts as before the switch";
        }
    }
}

//==============================================================================
// A take started from the main window while the device window is open: nothing on it can change
// a device until the take's clips exist, then its rows show the engine again. A closing during
// the take waits for its end to rebuild, so the recording goes on.
TEST_F (DeviceWindow, ATakeStartedWithTheWindowOpenLocksItsControlsUntilTheClipsExist)
{
    auto* m = makeTakeMain();
    const auto keys = model().addInstrumentTrack ("Clavier").id;
    model().setMidiInput (keys, keysId, "Keys");
    m->syncEngineFromProject (false);
    ASSERT_TRUE (m->setTrackRecordArmed (keys, true, true));

    m->showDeviceSettings();
    content().setSize (760, 620);
    // Leaves the window with a change to apply, so that the closing during the second take has a
    // rebuild to put off.
    click (toggle ("midi-output-enabled-midiout:Synth Out")); // a change before the take
    EXPECT_TRUE (content().areDeviceControlsEnabled());

    m->toggleRecording();
    ASSERT_TRUE (transport().isRecording());
    EXPECT_FALSE (content().areDeviceControlsEnabled());
    EXPECT_FALSE (content().getAudioPage().selector->isEnabled() && content().getAudioPage().isEnabled());
    // Closing stays possible during a take, since it changes no device by itself; the second half
    // of the test uses it.
    EXPECT_TRUE (content().getCloseButton().isEnabled());

    // What a row would report now changes nothing; the engine changes by other means.
    content().getMidiPage().inputEnabledClicked (0, false);
    EXPECT_TRUE (inputEnabled (keysId));
    // Pads is disabled in the engine without going through its row. The row is now out of date, so
    // finding it off after the take shows that the rows were read from the engine again.
    devices().findMidiInputDeviceForID (padsId)->setEnabled (false);
    while (take() != nullptr && take()->phase == 1)
        tick(); // the count-in
    // The note comes in through port 20:0, which is Keys, the input of the armed track. Ten ticks
    // separate its start from its end, and one more lets the end arrive before recording stops.
    enginetest::sendFromPort (*midi, "20:0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    for (int i = 0; i < 10; ++i)
        tick();
    enginetest::sendFromPort (*midi, "20:0", juce::MidiMessage::noteOff (1, 60));
    tick();

    m->toggleRecording();
    // Stopping the transport is not the end of the take: the controls are unlocked once its clips
    // have been made, which finishTake waits for.
    ASSERT_TRUE (finishTake());
    EXPECT_EQ (m->getProject().findInstrumentTrack (keys)->clips.size(), 1u) << "the take is kept";
    EXPECT_TRUE (content().areDeviceControlsEnabled());
    const auto& rows = content().getMidiPage().getInputs();
    // Rows are sorted by name, so Keys is row 0 and Pads is row 1.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_TRUE (rows[0].enabled) << "Keys read again from the engine";
    EXPECT_FALSE (rows[1].enabled) << "Pads read again from the engine";
    EXPECT_TRUE (toggle ("midi-input-enabled-midiin:Keys").getToggleState());

    // A second take, and the window closed while it records.
    m->getEdit()->getTransport().setPosition (10.0);
    m->toggleRecording();
    ASSERT_TRUE (transport().isRecording());
    auto* recordingEdit = m->getEdit();
    click (content().getCloseButton());
    runPostedCalls();
    EXPECT_EQ (window(), nullptr);
    // The window is gone but the edit is the same object: replacing it now would cut off the
    // recording, so the rebuild stays pending.
    EXPECT_EQ (m->getEdit(), recordingEdit) << "no rebuild under the recording";
    EXPECT_TRUE (transport().isRecording());
    for (int i = 0; i < 10; ++i)
        tick();

    m->toggleRecording();
    ASSERT_TRUE (finishTake());
    // The message loop runs before the check, so that a rebuild posted at the end of the take is
    // carried out.
    runPostedCalls();
    EXPECT_NE (m->getEdit(), recordingEdit) << "the change of devices is applied once the take is in";
    // Keys is still enabled, so the delayed closing finds no track to release, and no message
    // appears either.
    EXPECT_TRUE (m->getProject().findInstrumentTrack (keys)->recordArmed);
    EXPECT_TRUE (boxes().empty());
}

//==============================================================================
// The rules on the engine's devices alone.
TEST_F (DeviceWindow, DraftsAreSortedByNameThenIdentifierAndTheSourceKeepsOnlyEnabledInputs)
{
    // The ports are listed out of order, with two names that differ only in case, so the rows'
    // order cannot come from the engine's: b, B, a becomes a, B, b.
    midi->inputs = enginetest::ports ({ { "b", "1:0" }, { "B", "2:0" }, { "a", "3:0" } });
    midi->outputs = enginetest::ports ({ { "Z out", "4:0" }, { "y out", "5:0" } });
    makeMain();

    auto drafts = collectMidiDeviceDrafts (devices());
    ASSERT_EQ (drafts.inputs.size(), 3u) << "the virtual input is not a row";
    EXPECT_EQ (drafts.inputs[0].identifier, "midiin:a");
    EXPECT_EQ (drafts.inputs[1].identifier, "midiin:B") << "equal names ignoring case: by identifier";
    EXPECT_EQ (drafts.inputs[2].identifier, "midiin:b");
    EXPECT_EQ (drafts.outputs[0].name, "y out");
    EXPECT_FALSE (drafts.inputs[0].inAllInputs) << "useAllInputs still on: the list is empty";

    // The result says whether anything had to be changed. The first call turns off useAllInputs
    // and fills the list; the second finds all of that done and returns false, so repeated calls
    // are harmless.
    EXPECT_TRUE (refreshAllMidiInputsDevice (devices()));
    EXPECT_FALSE (refreshAllMidiInputsDevice (devices())) << "nothing left to change";
    // The source keeps the engine's order of ports, not the sorted order of the rows.
    EXPECT_EQ (allInputsList(), juce::StringArray ("midiin:b", "midiin:B", "midiin:a"));

    devices().findMidiInputDeviceForID ("midiin:B")->setEnabled (false);
    // The source itself is switched off too. The refresh must turn it back on as well as drop the
    // disabled "midiin:B".
    devices().getAllMidiInsDevice()->setEnabled (false);
    EXPECT_TRUE (refreshAllMidiInputsDevice (devices()));
    EXPECT_EQ (allInputsList(), juce::StringArray ("midiin:b", "midiin:a"));
    EXPECT_TRUE (devices().getAllMidiInsDevice()->isEnabled());
    // The all-inputs source is enabled at this point but is not listed: the result holds physical
    // inputs only.
    EXPECT_EQ (listEnabledMidiInputIds (devices()), juce::StringArray ("midiin:b", "midiin:a"));

    drafts = collectMidiDeviceDrafts (devices());
    // In row order, index 1 is "midiin:B", which has just been disabled, and index 2 is
    // "midiin:b", which differs only in case and must not be affected.
    EXPECT_FALSE (drafts.inputs[1].enabled);
    EXPECT_FALSE (drafts.inputs[1].inAllInputs);
    EXPECT_TRUE (drafts.inputs[2].inAllInputs);
}

TEST_F (DeviceWindow, OnlyArmedOrMonitoringTracksWithoutAnAvailableInputAreReleased)
{
    makeMain();
    // Pads is still listed by the engine but disabled, which counts as unavailable for a track
    // that uses it.
    devices().findMidiInputDeviceForID (padsId)->setEnabled (false);

    struct Case
    {
        const char* name;
        int channels; // 0: an instrument track
        juce::String input;
        bool armed, monitoring, released;
    };
    // An audio input has to match in both name and width: "In 2" suits a mono track but not a
    // stereo one, and "In 1 + In 2" the reverse. An empty name matches nothing. A track that is
    // neither armed nor monitoring is left alone even if its input is missing.
    const Case cases[] = {
        { "mono on a mono input", 1, "In 2", true, false, false },
        { "stereo on a pair", 2, "In 1 + In 2", false, true, false },
        { "stereo on a mono input of that name", 2, "In 2", true, false, true },
        { "mono on a pair", 1, "In 1 + In 2", true, true, true },
        { "armed without an input name", 1, "", true, false, true },
        { "missing input, neither armed nor monitoring", 1, "Absente", false, false, false },
        { "on a disabled MIDI input", 0, padsId, true, false, true },
        { "on an enabled MIDI input", 0, keysId, false, true, false },
        { "on all MIDI inputs", 0, "all_midi_in", true, true, false },
    };

    // A model separate from the main component's: the main component is built only to provide the
    // engine's devices, and the rule is then applied to plain data.
    pedagogical::ProjectModel model;
    for (auto& k : cases)
    {
        if (k.channels == 0)
        {
            auto& t = model.addInstrumentTrack (k.name);
            model.setMidiInput (t.id, k.input, {});
            model.findInstrumentTrack (t.id)->recordArmed = k.armed;
            model.findInstrumentTrack (t.id)->inputMonitoring = k.monitoring;
        }
        else
        {
            auto& t = model.addAudioTrack (k.channels, k.name);
            t.inputName = k.input;
            t.recordArmed = k.armed;
            t.inputMonitoring = k.monitoring;
        }
    }

    juce::StringArray names;
    disarmTracksWithUnavailableInputs (model, devices(), &names);
    // The expected names follow the order of the table, which lists audio cases before instrument
    // cases, as the rule reports them. "mono on a pair" is both armed and monitoring and must
    // still appear once.
    juce::StringArray expected;
    for (auto& k : cases)
        if (k.released)
            expected.add (k.name);
    EXPECT_EQ (names.joinIntoString (" | "), expected.joinIntoString (" | ")) << "audio tracks first, each once";

    for (auto& t : model.tracks)
        for (auto& k : cases)
            if (t.name == k.name)
            {
                // A released track loses both flags, whichever of them was set, and any other
                // track keeps exactly what it had. The input name is compared for released tracks
                // too, because the release must not erase it.
                EXPECT_EQ (t.recordArmed, k.armed && ! k.released) << k.name;
                EXPECT_EQ (t.inputMonitoring, k.monitoring && ! k.released) << k.name;
                EXPECT_EQ (t.inputName, k.input) << k.name;
            }
    for (auto& t : model.instrumentTracks)
        for (auto& k : cases)
            if (t.name == k.name)
            {
                EXPECT_EQ (t.recordArmed, k.armed && ! k.released) << k.name;
                EXPECT_EQ (t.inputMonitoring, k.monitoring && ! k.released) << k.name;
            }
}
} // namespace
} // namespace zendrel::test
