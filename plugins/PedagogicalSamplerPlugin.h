#pragma once

#include "SequenceLockedBlock.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pedagogical
{

// One voice of the sampler: a note playing a window of the sample.
struct SamplerVoice
{
    bool active = false;
    bool releasing = false;
    bool reverse = false;
    int channel = 1;
    int note = 0;
    int mode = 0;
    double position = 0.0;           // in the sample, samples
    double increment = 1.0;          // sample positions per output sample
    double windowStart = 0.0;
    double windowEnd = 0.0;
    double attackLength = 0.0;       // output samples
    double releaseLength = 0.0;      // output samples
    float releaseStartLevel = 1.0f;
    std::uint64_t samplesSinceStart = 0;
    std::uint64_t samplesSinceRelease = 0;
    std::uint64_t age = 0;
    float velocity = 0.0f;
    int fadeLeft = 0;                // samples of the stop fade still to go; 0 when not fading
};

// Plays one mono or stereo sample chromatically from a root note, over a window of the sample,
// once, while the key is held, or in a loop, forwards or reversed, on up to 32 voices.
class PedagogicalSamplerPlugin : public BuiltInPlugin<identities::pedagogicalSampler, true>
{
public:

    static constexpr int numVoices = 32;

    enum Mode { oneShot = 0, gate = 1, loop = 2 };

    struct Parameters
    {
        double startRatio = 0.0;
        double endRatio = 1.0;
        int transposeSemitones = 0;
        int rootNote = 60;
        int mode = oneShot;
        double attackSeconds = 0.0;
        double releaseSeconds = 0.0;
        bool reverse = false;
    };

    static Parameters sanitiseParameters (Parameters);

    class Processor;

    explicit PedagogicalSamplerPlugin (const engine::PluginCreationInfo&);
    ~PedagogicalSamplerPlugin() override;

    // Message thread only, before initialise: a refusal keeps the previous sample and says why.
    bool loadSample (const juce::File&, juce::String& error);

    void setParameters (const Parameters&);
    double getPlaybackPosition() const noexcept;
    float getPeakLevelDb (int channel);

    void initialise (const engine::PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING override;

    bool producesAudioWhenNoAudioInput() override        { return true; }
    bool noTail() override                               { return false; }
    double getTailLength() const override;
    bool takesAudioInput() override                      { return false; }
    bool takesMidiInput() override                       { return true; }
    bool isSynth() override                              { return true; }

private:
    std::unique_ptr<Processor> processor;
    friend struct SamplerTestPeer; // what tests and benchmarks define to look inside

    JUCE_DECLARE_NON_COPYABLE (PedagogicalSamplerPlugin)
};

namespace sampler
{
    // Sample positions advanced per output sample.
    double getIncrement (double sampleRate, double outputRate, int transposeSemitones, int note, int rootNote) noexcept;

    struct Window
    {
        int start = 0;
        int end = 0;
    };

    // The played part of a sample of `length` samples (length >= 1): at least one sample long.
    Window getWindow (int length, double startRatio, double endRatio) noexcept;

    // A level in dB for a linear peak, with -100 dB as the floor.
    float peakToDb (float peak) noexcept;
}

class PedagogicalSamplerPlugin::Processor
{
public:
    Processor();

    void prepare (double outputRate);
    void resetState() noexcept;
    void process (const engine::PluginRenderContext&) noexcept ZENDREL_NONBLOCKING;

private:
    friend class PedagogicalSamplerPlugin;
    friend struct SamplerTestPeer;

    // Message thread, while not initialised.
    void replaceSample (juce::AudioBuffer<float>&& data, double rate);

    void adoptSettings() noexcept;
    void noteOn (int channel, int note, float velocity) noexcept;
    void noteOff (int channel, int note) noexcept;

    struct StereoValue
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    StereoValue renderSample() noexcept;

    // Message thread: the held-and-falling level of one output channel.
    float takePeakLevelDb (int channel);

    bool hasSample() const noexcept { return sampleLength > 0 && sampleRate > 0.0; }
    int getNumActiveVoices() const noexcept;

    SequenceLockedBlock<Parameters> published;
    Parameters current;

    juce::AudioBuffer<float> sample;
    int sampleLength = 0;
    int sampleChannels = 0;
    double sampleRate = 0.0;
    double sampleDuration = 0.0;

    std::array<SamplerVoice, numVoices> voices {};
    std::uint64_t nextAge = 0;

    std::atomic<double> playbackPosition { -1.0 };
    std::array<std::atomic<float>, 2> pendingPeaks {};

    // Owned by the message-thread reader of the levels.
    std::array<float, 2> shownLevelDb { -100.0f, -100.0f };
    std::array<juce::uint32, 2> shownLevelTime {};
    std::function<juce::uint32()> millisecondClock { [] { return juce::Time::getMillisecondCounter(); } };

    bool initialised = false;
    double outputRate = 44100.0;
    int stopFadeLength = 1;

    bool wrapOrStopAtWindowEnd (SamplerVoice&) const noexcept;
    void stopAllVoices() noexcept;
    void fadeOutAllVoices() noexcept;
    void handleMidiMessage (const juce::MidiMessage&) noexcept;
    void publishPeaks (float left, float right) noexcept;
    void publishPosition() noexcept;
};

} // namespace pedagogical
