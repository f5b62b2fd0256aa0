#pragma once

#include "InsertMeters.h"
#include "SequenceLockedBlock.h"
#include "StandardInsertTelemetry.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <memory>

namespace pedagogical
{

// The strip compressor: input gain, a peak detector linked across both channels, a hard-knee
// gain computer, attack and release smoothing, output gain (the only make-up). Its settings
// come from the project model through setParameters; it keeps none of its own in the edit.
class StandardCompressorPlugin : public BuiltInPlugin<identities::standardCompressor>
{
public:
    struct Parameters
    {
        float inputGainDb = 0.0f;
        float thresholdDb = -18.0f;
        float ratio = 4.0f;
        float attackMs = 10.0f;
        float releaseMs = 100.0f;
        float outputGainDb = 0.0f;
    };

    struct Processor;

    explicit StandardCompressorPlugin (const engine::PluginCreationInfo&);
    ~StandardCompressorPlugin() override;

    void initialise (const engine::PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING override;

    bool noTail() override { return true; }
    double getTailLength() const override { return 0.0; }

    // Message thread: sanitises and publishes; the audio thread adopts them at its next block.
    void setParameters (const Parameters&);
    // Message thread: the meters and gain reduction of the last block.
    StandardInsertTelemetry getTelemetry() const;

    Processor& getProcessor() noexcept { return *processor; }

private:
    std::unique_ptr<Processor> processor;

    JUCE_DECLARE_NON_COPYABLE (StandardCompressorPlugin)
};

// Each field that is not finite takes its default; every other value is clamped into its range.
StandardCompressorPlugin::Parameters sanitiseParameters (const StandardCompressorPlugin::Parameters&) noexcept;

// The one-pole smoothing coefficient of a time constant: exp(-1 / max(samples, 1)).
float compressorTimeCoefficient (float timeMs, double sampleRate) noexcept;

// The detector's level: 20 log10 of the envelope, never below -160 dB.
float compressorDetectorLevelDb (float envelope) noexcept;

// Hard knee: (1 - 1/ratio) of the excess over the threshold, 0 at or below it.
float compressorGainReductionDb (float levelDb, float thresholdDb, float ratio) noexcept;

// The compressor's DSP state. The audio thread owns everything but the two blocks, which are
// where it meets the message thread.
struct StandardCompressorPlugin::Processor
{
    Processor();

    void initialise (double newSampleRate) noexcept;
    void resetState() noexcept;
    void adoptSettings (bool forced) noexcept;
    void process (juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    int lastAdoptedCounter = -1;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> inputGain, outputGain;
    float envelope = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    InsertPeakMeters peaks;
    float heldGainReductionDb = 0.0f;
    InsertMeterBlock meters;

private:
    float followEnvelope (float detectorLevel, bool levelIsFinite) noexcept;
};

} // namespace pedagogical
