/*
 * Lets tests reach into the processors behind the groovebox and the sampler. Each peer is built
 * from a plugin, keeps a reference to that plugin's processor and forwards every call to it, so it
 * holds no state of its own and must not outlive the plugin.
 */
#pragma once

#include <plugins/GrooveboxPlugin.h>
#include <plugins/PedagogicalSamplerPlugin.h>
#include <functional>

namespace pedagogical
{

// What the tests look at inside the instruments' processors.
struct GrooveboxTestPeer
{
    explicit GrooveboxTestPeer (GrooveboxPlugin& p) : proc (*p.processor) {}

    const GrooveboxPlugin::Voice& voice (int index) const { return proc.voices[(size_t) index]; }
    SequenceLockedBlock<GrooveboxPlugin::Parameters>& published() { return proc.published; }
    // Each load stands alone, so a start and an end read during an update may belong to different
    // ranges.
    double renderRangeStart() const { return proc.renderRangeStart.load(); }
    double renderRangeEnd() const { return proc.renderRangeEnd.load(); }
    double projectTempo() const { return proc.projectTempo.load(); }

private:
    GrooveboxPlugin::Processor& proc;
};

struct SamplerTestPeer
{
    explicit SamplerTestPeer (PedagogicalSamplerPlugin& p) : proc (*p.processor) {}

    // Installs a sample without a file, as loadSample does after reading one.
    void replaceSample (juce::AudioBuffer<float>&& data, double rate) { proc.replaceSample (std::move (data), rate); }
    const juce::AudioBuffer<float>& sample() const { return proc.sample; }
    int sampleLength() const { return proc.sampleLength; }
    int sampleChannels() const { return proc.sampleChannels; }
    double sampleRate() const { return proc.sampleRate; }

    const std::array<SamplerVoice, PedagogicalSamplerPlugin::numVoices>& voices() const { return proc.voices; }
    int getNumActiveVoices() const { return proc.getNumActiveVoices(); }
    // Leaves the peak in place, whereas reading the level through getPeakLevelDb takes it.
    float pendingPeak (int channel) const { return proc.pendingPeaks[(size_t) channel].load(); }
    // Whatever the clock captures by reference must outlive its last call.
    void setMillisecondClock (std::function<juce::uint32()> clock) { proc.millisecondClock = std::move (clock); }

private:
    PedagogicalSamplerPlugin::Processor& proc;
};

} // namespace pedagogical
