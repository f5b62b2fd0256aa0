#pragma once

// A main component on the engine's fake MIDI ports: a keyboard "Keys" (20:0), a MiniLab 3
// ("Minilab3 MIDI", input and output 28:0) and a second keyboard "Pads" (24:0); no audio device.
// Messages are sent from a port as the back end's MIDI thread would, then the message thread
// runs until everything they posted has run.

#include "app/ModelessEditorWindow.h"
#include "app/ShellTestSupport.h"
#include "editors/GrooveboxEditorComponent.h"
#include "engine/DeviceTestSupport.h"

#include <vector>

namespace zendrel::test
{
inline juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

inline juce::MidiMessage controllerReport (int kind, int value)
{
    const juce::uint8 data[] = { 0x00, 0x20, 0x6b, 0x7f, 0x42, 0x02, 0x00, 0x40, (juce::uint8) kind, (juce::uint8) value };
    return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
}

// Runs the message thread until every call posted before this one has run.
inline void runPostedCalls()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (enginetest::runMessageLoopUntil ([&reached] { return reached; }, 10000));
}

class MidiFixture : public ShellFixture
{
protected:
    static constexpr const char* keys = "20:0";
    static constexpr const char* pads = "24:0";
    static constexpr const char* minilab = "28:0";

    // The timer is stopped unless asked for: tests tick it themselves, so that what the pad
    // lights send is what the test's ticks made them send.
    MainComponent& makeMidiMain (bool keepTimerRunning = false)
    {
        main = std::make_unique<MainComponent> (false, [state = midi] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<NoAudioBackend>(), std::make_unique<enginetest::FakeMidiBackend> (state));
            e.getDeviceManager().initialise (2, 2);
        });
        if (! keepTimerRunning)
            main->stopTimer();
        return *main;
    }

    // From a port, as its MIDI thread would; then the posted work runs.
    void send (const char* port, const juce::MidiMessage& message)
    {
        enginetest::sendFromPort (*midi, port, message);
        runPostedCalls();
    }

    // What reached the MiniLab's output since the last call, as raw bytes.
    std::vector<std::vector<int>> takeSentToController()
    {
        std::lock_guard<std::mutex> lock (midi->lock);
        std::vector<std::vector<int>> sent;
        for (auto& s : midi->sent)
            if (s.port == "Minilab3 MIDI")
                sent.emplace_back (s.message.getRawData(), s.message.getRawData() + s.message.getRawDataSize());
        midi->sent.clear();
        return sent;
    }

    const std::map<juce::String, MainComponent::MidiLearnMapping>& mappings() const
    {
        return MainComponentTestAccess::midiLearnMappings (*main);
    }

    juce::String storedMappings() { return main->getEngine().getPropertyStorage().getCustomProperty ("zendrelMidiLearnMappings").toString(); }

    std::vector<RecordingDialogs::Shown> takeBoxes()
    {
        auto shown = dialogs.shownOfKind (RecordingDialogs::Kind::information);
        dialogs.shown.clear();
        return shown;
    }

    // Shows a window in one of the main window's lists and waits until it is the active window.
    ModelessEditorWindow* showActiveWindow (EditorWindowList& list, const juce::String& id, juce::Component* editor)
    {
        auto* window = new ModelessEditorWindow (id, id, editor, false, {}, {}, {}, {});
        list.add (window);
        window->setVisible (true);
        window->toFront (true);
        EXPECT_TRUE (enginetest::runMessageLoopUntil ([window] { return window->isActiveWindow(); }, 5000)) << "no window manager gave the focus";
        return window;
    }

    // A groovebox editor whose commits are recorded in `grooveState`.
    GrooveboxEditorComponent* showGroovebox()
    {
        auto* editor = new GrooveboxEditorComponent (
            grooveState, {}, [this] (const pedagogical::GrooveboxState&, const pedagogical::GrooveboxState& after) { grooveState = after; },
            {}, {}, {}, {}, {}, {});
        editor->setSize (grooveboxEditorWidth, grooveboxEditorHeight);
        grooveboxWindow = showActiveWindow (MainComponentTestAccess::grooveboxWindows (*main), "groovebox:t", editor);
        return editor;
    }

    std::shared_ptr<enginetest::FakeMidiBackend::State> midi = [] {
        auto state = std::make_shared<enginetest::FakeMidiBackend::State>();
        state->inputs = enginetest::ports ({ { "Keys", "20:0" }, { "Pads", "24:0" }, { "Minilab3 MIDI", "28:0" } });
        state->outputs = enginetest::ports ({ { "Minilab3 MIDI", "28:0" } });
        return state;
    }();

    pedagogical::GrooveboxState grooveState;
    juce::Component::SafePointer<ModelessEditorWindow> grooveboxWindow;

    void TearDown() override
    {
        delete grooveboxWindow.getComponent();
        ShellFixture::TearDown();
    }
};
} // namespace zendrel::test
