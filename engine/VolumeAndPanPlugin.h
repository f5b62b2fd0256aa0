#pragma once

#include "Plugin.h"
#include "Realtime.h"
#include <atomic>

namespace engine
{

struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// Pan laws: 2 = sine law, -3 dB at centre (L = cos θ, R = sin θ, θ = (p + 1) π / 4).
// Any other law is a balance with 0 dB at centre. pan is clamped to -1..1.
PanGains panGains (float pan, int panLaw) noexcept;

// -100 dB and below is silence.
float volumeDbToGain (float dB) noexcept;

// The track fader: volume and pan, smoothed over a few milliseconds. A mono input comes out
// stereo; for stereo input the pan gains act as a balance.
class VolumeAndPanPlugin : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "volume";
    static constexpr int panLawBalance = 0;
    static constexpr int panLawSineMinus3dB = 2;

    explicit VolumeAndPanPlugin (const PluginCreationInfo&);

    juce::String getName() const override { return "Volume & Pan"; }
    juce::String getPluginType() override { return xmlTypeName; }
    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override {}
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) ZENDREL_NONBLOCKING override;
    int getNumOutputChannelsGivenInputs (int) override { return 2; }

    void setVolumeDb (float dB) noexcept;
    float getVolumeDb() const noexcept { return volumeDb.load (std::memory_order_relaxed); }
    void setPan (float pan) noexcept;
    float getPan() const noexcept { return panValue.load (std::memory_order_relaxed); }
    void setPanLaw (int law) noexcept { panLaw.store (law, std::memory_order_relaxed); }
    int getPanLaw() const noexcept { return panLaw.load (std::memory_order_relaxed); }

private:
    std::atomic<float> volumeDb { 0.0f };
    std::atomic<float> panValue { 0.0f };
    // Unity at centre, so that groups, returns and the master are neutral until told otherwise.
    std::atomic<int> panLaw { panLawBalance };
    juce::SmoothedValue<float> leftGain, rightGain;

    PanGains targetGains() const noexcept;
};

} // namespace engine
