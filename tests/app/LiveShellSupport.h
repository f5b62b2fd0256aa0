#pragma once

// A main component on a dummy audio device with four inputs ("In 1" to "In 4", and the pairs
// "In 1 + In 2", "In 3 + In 4") and fake MIDI ports "Keys" and "Pads".

#include "ShellTestSupport.h"
#include "engine/DeviceTestSupport.h"

namespace zendrel::test
{
class LiveShellFixture : public ShellFixture
{
protected:
    MainComponent& makeLiveMain (bool offerRecovery = false)
    {
        main = std::make_unique<MainComponent> (offerRecovery, [state = midi] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<enginetest::DummyAudioBackend> (4), std::make_unique<enginetest::FakeMidiBackend> (state));
            e.getDeviceManager().initialise (4, 2);
        });
        return *main;
    }

    pedagogical::ProjectModel& model() { return MainComponentTestAccess::project (*main); }

    // A constant-level WAV file in the test's home folder.
    juce::File wav (const juce::String& name, int channels, double rate = 48000.0, double seconds = 1.0)
    {
        return enginetest::writeDc (home.folder.getChildFile (name), channels, rate, seconds, 0.25f);
    }

    std::vector<RecordingDialogs::Shown> boxes() const { return dialogs.shownOfKind (RecordingDialogs::Kind::information); }

    std::shared_ptr<enginetest::FakeMidiBackend::State> midi = [] {
        auto state = std::make_shared<enginetest::FakeMidiBackend::State>();
        state->inputs = enginetest::ports ({ { "Keys", "20:0" }, { "Pads", "24:0" } });
        return state;
    }();
};

// The edit's instance of the input device with that name, or null.
inline engine::InputDeviceInstance* findInputInstance (engine::Edit& edit, const juce::String& deviceName)
{
    for (auto* instance : edit.getAllInputDevices())
        if (instance->getInputDevice().getName() == deviceName)
            return instance;
    return nullptr;
}
} // namespace zendrel::test
