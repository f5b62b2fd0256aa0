#pragma once

#include "GrooveboxVoices.h"
#include "SequenceLockedBlock.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <engine/TempoSequence.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace pedagogical
{

// A one-bar step sequencer of eight eighth-note steps driving six synthesised drum voices.
// The pattern follows the transport, or runs on its own clock; the voices also answer MIDI notes.
class GrooveboxPlugin : public BuiltInPlugin<identities::groovebox, true>
{
public:

    using Voice = GrooveboxVoiceState;

    static constexpr int numVoices = groovebox::numVoices;
    static constexpr int numSteps = 8;

    struct VoiceSettings
    {
        std::array<std::uint8_t, numSteps> steps {}; // level 0..3 per step
        float gain = 1.0f;                           // linear
        int variant = 0;
    };

    struct Parameters
    {
        std::array<VoiceSettings, numVoices> voices {};
        bool syncToProject = true;
        bool standaloneRunning = false;
        float standaloneTempo = 120.0f;
    };

    static Parameters sanitiseParameters (Parameters);

    class Processor;

    explicit GrooveboxPlugin (const engine::PluginCreationInfo&);
    ~GrooveboxPlugin() override;

    // Message thread.
    void setParameters (const Parameters&);
    Parameters getParameters() const;
    void setProjectTempo (double bpm);
    void setProjectPlaying (bool isPlaying);
    void setRenderRange (double start, double end);
    int getCurrentStep() const noexcept;

    void initialise (const engine::PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING override;

    bool producesAudioWhenNoAudioInput() override        { return true; }
    bool noTail() override                               { return false; }
    double getTailLength() const override                { return 6.0; }
    bool takesAudioInput() override                      { return false; }
    bool takesMidiInput() override                       { return true; }
    bool isSynth() override                              { return true; }
    bool isPlayingOnItsOwn() const noexcept override;

private:
    std::unique_ptr<Processor> processor;
    friend struct GrooveboxTestPeer; // what tests and benchmarks define to look inside

    JUCE_DECLARE_NON_COPYABLE (GrooveboxPlugin)
};

namespace groovebox
{
    // Amplitude of a step level 0..3 (levels above 3 play as 3).
    float getLevelAmplitude (int level) noexcept;

    // Pattern step index at a position in beats: two steps per beat.
    std::int64_t getStepIndex (double beats) noexcept;

    // The 0..7 step of a step index, also for negative indices.
    int getPatternStep (std::int64_t stepIndex) noexcept;

    // Voice for a MIDI note (36 kick, 38 snare, 42 closed hat, 46 open hat, 39 clap, 45 percussion), or -1.
    int getVoiceForNote (int noteNumber) noexcept;

    // Step level for a MIDI velocity.
    int getLevelForVelocity (int velocity) noexcept;

    // The samples of a block of numSamples starting at blockStart (u seconds per sample) that
    // lie inside [rangeStart, rangeEnd): first inside and first after, both clamped to 0..numSamples.
    struct SampleSpan
    {
        int firstInside = 0;
        int firstAfter = 0;
    };

    SampleSpan getRenderRangeSamples (double rangeStart, double rangeEnd, double blockStart,
                                      double secondsPerSample, int numSamples) noexcept;
}

class GrooveboxPlugin::Processor
{
public:
    explicit Processor (const engine::TempoSequence&);

    void prepare (double sampleRate);
    void resetState() noexcept;
    void process (const engine::PluginRenderContext&) noexcept ZENDREL_NONBLOCKING;

private:
    friend class GrooveboxPlugin;
    friend struct GrooveboxTestPeer;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    std::array<Voice, numVoices> voices {};

    std::atomic<double> projectTempo { 120.0 };
    std::atomic<bool> projectPlaying { false };
    std::atomic<bool> followsProject { true }, runsFreeTempo { false };   // as last published
    std::atomic<double> renderRangeStart;
    std::atomic<double> renderRangeEnd;
    std::atomic<int> currentStep { -1 };

    enum class Mode { idle, followTransport, projectClock, freeTempo };

    Mode chooseMode (const engine::PluginRenderContext&) const noexcept;
    void startFollowingTransport (double blockStart, double secondsPerSample) noexcept;
    void advanceOwnClock (bool mayTrigger) noexcept;
    void handleMidiMessage (const juce::MidiMessage&, bool mayTrigger) noexcept;
    void triggerStep (int step) noexcept;
    void triggerVoice (int voice, int level) noexcept;
    void stopAllVoices() noexcept;
    void fadeOutAllVoices() noexcept;
    groovebox::StereoValue renderVoices() noexcept;

    engine::TempoSequence::Cursor tempoCursor;
    double sampleRate = 44100.0;
    int stopFadeLength = 1;
    groovebox::VoiceCoefficients coefficients = groovebox::makeVoiceCoefficients (44100.0);

    double previousBlockEnd;
    std::int64_t lastSyncStep;
    double ownClockBeats = 0.0;
    std::int64_t lastOwnClockStep = -1;
    double ownClockTempo = 120.0;
    std::uint32_t noiseState = groovebox::noiseSeed;
    bool previousBlockSynced = false;
    bool ownClockRunning = false;
    Mode ownClockMode = Mode::idle;
};

} // namespace pedagogical
