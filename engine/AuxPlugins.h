#pragma once

#include "Plugin.h"
#include "Realtime.h"
#include <atomic>

namespace engine
{

// Copies the signal at its place in the list, times its gain, into an aux bus. Before the
// volume plugin it is a pre-fader send, after it a post-fader one. The graph does the copy
// (it owns the buses); the plugin holds the settings and the gain smoothing.
class AuxSendPlugin : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "auxsend";
    static constexpr int maxBuses = 32;

    explicit AuxSendPlugin (const PluginCreationInfo&);

    juce::String getName() const override { return "Aux Send"; }
    juce::String getPluginType() override { return xmlTypeName; }
    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override {}
    void applyToBuffer (const PluginRenderContext&) override {}

    // Message thread: the graph's order follows the buses, so a change rebuilds it.
    void setBusNumber (int bus);
    int getBusNumber() const noexcept { return busNumber.load (std::memory_order_relaxed); }

    // -100 dB and below adds nothing.
    void setGainDb (float dB) noexcept;
    float getGainDb() const noexcept { return gainDb.load (std::memory_order_relaxed); }

    // Muting keeps the level, so that unmuting brings it back.
    void setMute (bool shouldMute) noexcept { muted.store (shouldMute, std::memory_order_relaxed); }
    bool isMute() const noexcept { return muted.load (std::memory_order_relaxed); }

    // Audio thread: adds numChannels of source into the bus (a mono source feeds both sides).
    // silenced: the track is muted or silenced by solo; the gain then ramps to nothing.
    void addToBus (const juce::AudioBuffer<float>& source, int numChannels, juce::AudioBuffer<float>& bus,
                   int start, int numSamples, bool silenced) noexcept ZENDREL_NONBLOCKING;

private:
    std::atomic<int> busNumber { 0 };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<bool> muted { false };
    juce::SmoothedValue<float> gain;
};

// Adds the bus of its number into the track, at its place in the list (normally first).
class AuxReturnPlugin : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "auxreturn";

    explicit AuxReturnPlugin (const PluginCreationInfo& info) : Plugin (info) {}

    juce::String getName() const override { return "Aux Return"; }
    juce::String getPluginType() override { return xmlTypeName; }
    void initialise (const PluginInitialisationInfo&) override {}
    void deinitialise() override {}
    void applyToBuffer (const PluginRenderContext&) override {}
    int getNumOutputChannelsGivenInputs (int) override { return 2; }
    bool producesAudioWhenNoAudioInput() override { return true; }

    void setBusNumber (int bus);
    int getBusNumber() const noexcept { return busNumber.load (std::memory_order_relaxed); }

private:
    std::atomic<int> busNumber { 0 };
};

} // namespace engine
