/*
 * Stores the bus numbers of sends and returns and mixes a send's signal into its bus. A bus change
 * is reported to the edit, while level and mute are atomics that addToBus reads on each call,
 * turning them into a target for the gain ramp that initialise prepares.
 */
#include "AuxPlugins.h"
#include "Edit.h"
#include "VolumeAndPanPlugin.h"
#include <cmath>

namespace engine
{

namespace
{
    constexpr double smoothingSeconds = 0.005;
}

AuxSendPlugin::AuxSendPlugin (const PluginCreationInfo& info) : Plugin (info) {}

namespace
{
    void storeBus (Plugin& plugin, std::atomic<int>& target, int bus)
    {
        bus = juce::jlimit (0, AuxSendPlugin::maxBuses - 1, bus);
        // Choosing the bus already in use reports nothing, and that is tested after clamping: with
        // 32 buses, 40 becomes 31.
        if (target.exchange (bus) != bus)
            plugin.getEdit().structureChanged (false);
    }
}

void AuxSendPlugin::setBusNumber (int bus)   { storeBus (*this, busNumber, bus); }
void AuxReturnPlugin::setBusNumber (int bus) { storeBus (*this, busNumber, bus); }

void AuxSendPlugin::setGainDb (float dB) noexcept
{
    if (std::isfinite (dB))
        gainDb.store (juce::jlimit (-100.0f, 12.0f, dB), std::memory_order_relaxed);
}

void AuxSendPlugin::initialise (const PluginInitialisationInfo& info)
{
    gain.reset (info.sampleRate, smoothingSeconds);
    // Starts at the current level, so playback does not open with a fade.
    gain.setCurrentAndTargetValue (isMute() ? 0.0f : volumeDbToGain (getGainDb()));
}

void AuxSendPlugin::addToBus (const juce::AudioBuffer<float>& source, int numChannels, juce::AudioBuffer<float>& bus,
                              int start, int numSamples, bool silenced) noexcept ZENDREL_NONBLOCKING
{
    gain.setTargetValue ((silenced || isMute()) ? 0.0f : volumeDbToGain (getGainDb()));

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const int busChannels = juce::jmin (2, bus.getNumChannels());

    // A settled gain allows one whole-block add, skipped at zero. A mute gets here after its 5 ms
    // ramp, 240 samples at 48 kHz.
    if (! gain.isSmoothing())
    {
        const auto g = gain.getCurrentValue();
        if (g == 0.0f)
            return;
        for (int ch = 0; ch < busChannels; ++ch)
            bus.addFrom (ch, start, source, juce::jmin (ch, numChannels - 1), start, numSamples, g);
        return;
    }

    auto* outL = bus.getWritePointer (0, start);
    auto* outR = busChannels > 1 ? bus.getWritePointer (1, start) : nullptr;
    auto* inL = source.getReadPointer (0, start);
    // A mono source has channel 0 as its last, so both sides read it.
    auto* inR = source.getReadPointer (juce::jmin (1, numChannels - 1), start);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = gain.getNextValue();
        outL[i] += inL[i] * g;
        if (outR != nullptr)
            outR[i] += inR[i] * g;
    }
}

} // namespace engine
