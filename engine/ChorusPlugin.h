#pragma once

#include "Plugin.h"
#include "Realtime.h"
#include <atomic>
#include <vector>

namespace engine
{

// A modulated-delay chorus: each channel reads a delay line whose length swings between
// the base delay and the base delay plus the depth, at the set speed; the right channel's
// modulation is offset in phase by the width. Parameter changes are smoothed.
class ChorusPlugin final : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "chorus";
    static constexpr double baseDelayMs = 10.0;
    static constexpr double minDepthMs = 0.1, maxDepthMs = 20.0;
    static constexpr double minSpeedHz = 0.05, maxSpeedHz = 10.0;

    explicit ChorusPlugin (const PluginCreationInfo&);
    ~ChorusPlugin() override;

    void setDepthMs (double ms) noexcept;
    void setSpeedHz (double hz) noexcept;
    void setWidth (double proportion) noexcept;         // 0..1: phase offset of the right channel, up to half a cycle
    void setMixProportion (double proportion) noexcept; // 0 dry .. 1 wet only

    double getDepthMs() const noexcept         { return depthMs.load (std::memory_order_relaxed); }
    double getSpeedHz() const noexcept         { return speedHz.load (std::memory_order_relaxed); }
    double getWidth() const noexcept           { return width.load (std::memory_order_relaxed); }
    double getMixProportion() const noexcept   { return mix.load (std::memory_order_relaxed); }

    juce::String getName() const override { return "Chorus"; }
    juce::String getPluginType() override { return xmlTypeName; }
    juce::String getShortName (int) override { return "Chorus"; }
    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) ZENDREL_NONBLOCKING override;
    bool noTail() override { return false; }
    double getTailLength() const override { return (baseDelayMs + maxDepthMs) / 1000.0; }

private:
    std::atomic<double> depthMs { 3.0 }, speedHz { 1.0 }, width { 0.5 }, mix { 0.5 };

    // Audio-thread state, sized in initialise.
    double sampleRate = 44100.0;
    std::vector<float> lines[2];
    int writeIndex = 0;
    double phase = 0.0;
    juce::SmoothedValue<float> depthSmoothed, mixSmoothed, widthSmoothed;

    JUCE_DECLARE_NON_COPYABLE (ChorusPlugin)
};

} // namespace engine
