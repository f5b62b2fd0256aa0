#pragma once

// A main component recording on a live device: the engine's dummy device, whose blocks the test
// runs, or the JACK server when one answers. The 30 Hz timer is stopped so that the test runs its
// ticks itself, between the device's blocks.

#include "app/LiveShellSupport.h"

#include "engine/DeviceManager.h"
#include "engine/InputDeviceInstance.h"
#include "engine/MidiClip.h"
#include "engine/WaveAudioClip.h"

namespace zendrel::test
{
enum class TakeDevice
{
    dummy,
    jack
};

class TakeFixture : public LiveShellFixture
{
protected:
    static constexpr double tickSeconds = 1.0 / 30.0;

    // Null when the device cannot be had (no JACK server): the test is then skipped.
    MainComponent* makeTakeMain (TakeDevice kind = TakeDevice::dummy, bool offerRecovery = false)
    {
        device = kind;
        if (kind == TakeDevice::dummy)
            makeLiveMain (offerRecovery);
        else
            main = std::make_unique<MainComponent> (offerRecovery, [state = midi] (engine::Engine& e) {
                e.setDeviceBackends (std::make_unique<engine::SystemAudioBackend>(), std::make_unique<enginetest::FakeMidiBackend> (state));
                openJack (e);
            });

        auto& devices = main->getEngine().getDeviceManager();
        if (kind == TakeDevice::jack && devices.deviceManager.getCurrentAudioDeviceType() != "JACK")
            return nullptr;

        main->stopTimer();
        model().sampleRate = devices.getSampleRate();
        return main.get();
    }

    // The JACK device of a running server, through JUCE's device manager.
    static void openJack (engine::Engine& e)
    {
        auto& dm = e.getDeviceManager();
        for (auto* type : dm.deviceManager.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;
            type->scanForDevices();
            const auto outs = type->getDeviceNames (false);
            const auto ins = type->getDeviceNames (true);
            if (outs.isEmpty())
                break;
            juce::XmlElement xml ("DEVICESETUP");
            xml.setAttribute ("deviceType", "JACK");
            xml.setAttribute ("audioOutputDeviceName", outs[juce::jmax (0, type->getDefaultDeviceIndex (false))]);
            if (! ins.isEmpty())
                xml.setAttribute ("audioInputDeviceName", ins[juce::jmax (0, type->getDefaultDeviceIndex (true))]);
            e.getPropertyStorage().setCustomProperty ("audioDeviceSettings", xml.toString());
        }
        dm.initialise (2, 2);
    }

    enginetest::DummyAudioDevice* dummy() { return enginetest::getDummyDevice (main->getEngine().getDeviceManager()); }
    engine::TransportControl& transport() { return main->getEdit()->getTransport(); }
    int blockSize() { return main->getEngine().getDeviceManager().getBlockSize(); }

    // The names of the first `count` enabled mono inputs.
    juce::StringArray monoInputs (int count)
    {
        juce::StringArray names;
        auto& devices = main->getEngine().getDeviceManager();
        for (int i = 0; i < devices.getNumWaveInDevices() && names.size() < count; ++i)
            if (auto* d = devices.getWaveInDevice (i); d != nullptr && d->isEnabled() && ! d->isStereoPair())
                names.add (d->getName());
        return names;
    }

    // One tick of the main timer, whose take steps follow the take.
    void takeSteps() { MainComponentTestAccess::tick (*main, 1); }

    // One tick of time: the device runs (the dummy's blocks carry input(channel, sample)), the
    // messages are dispatched, then the take steps run.
    void tick (double seconds = tickSeconds, const std::function<float (int, juce::int64)>& input = {})
    {
        if (device == TakeDevice::dummy)
        {
            dummy()->runSeconds (seconds, input);
            enginetest::runMessageLoopFor (1);
        }
        else
        {
            enginetest::runMessageLoopFor ((int) std::lround (seconds * 1000.0));
        }
        takeSteps();
    }

    // Ticks until the take is committed; false when it never is.
    bool finishTake()
    {
        for (int i = 0; i < 400 && main->isTakeBusy(); ++i)
        {
            enginetest::runMessageLoopFor (5);
            takeSteps();
        }
        return ! main->isTakeBusy();
    }

    const TakeState* take() const { return main->getArrangementView()->takeState; }

    static float constantInput (int channel, juce::int64) { return channel == 0 ? 0.25f : 0.5f; }

    TakeDevice device = TakeDevice::dummy;
};
} // namespace zendrel::test
