#pragma once

#include "InsertMeters.h"
#include "SequenceLockedBlock.h"
#include "StandardInsertTelemetry.h"
#include "BuiltInPlugin.h"
#include "FastLog2Exp2.h"
#include <engine/Realtime.h>
#include <array>
#include <cstring>
#include <memory>

namespace pedagogical
{

struct StandardInsertTestPeer;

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

    class Processor;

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

private:
    friend struct StandardInsertTestPeer;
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

// The gain computer on the linear envelope: exactly 1 at or below the threshold, with no
// logarithm or power there; above it 10^(-reduction/20), computed as a power of 2 of the base-2
// logarithm of the envelope over the threshold, and 0 once the reduction reaches 100 dB.
class CompressorGainCurve
{
public:
    CompressorGainCurve() = default;
    CompressorGainCurve (float thresholdDb, float ratio) noexcept;

    float gainFor (float envelope) const noexcept
    {
        if (envelope <= thresholdGain)
            return 1.0f;

        const float exponent = slope * fastmath::log2 (envelope * inverseThreshold);
        return exponent > floorExponent ? fastmath::exp2 (exponent) : 0.0f;
    }

    // gainFor of each envelope, four at a time with the same operations, so the results are
    // bit for bit those of gainFor. Both arrays hold numSamples rounded up to a multiple of 4.
    void gainsFor (const float* envelopes, float* gains, int numSamples) const noexcept
    {
        constexpr std::uint32_t oneBits = 0x3f800000u;

        for (int i = 0; i < numSamples; i += 4)
        {
            Float4 e;
            std::memcpy (&e, envelopes + i, sizeof (e));
            const Float4 exponent = slope * fastmath::log2 (e * inverseThreshold);
            const UInt4 above = (UInt4) (e > thresholdGain);
            const UInt4 audible = (UInt4) (exponent > floorExponent);
            const UInt4 g = (std::bit_cast<UInt4> (fastmath::exp2 (exponent)) & above & audible) | (oneBits & ~above);
            std::memcpy (gains + i, &g, sizeof (g));
        }
    }

    float getThresholdGain() const noexcept { return thresholdGain; }

private:
    static constexpr float floorExponent = (float) (-100.0 / 6.0205999132796239); // -100 dB in powers of 2
    float thresholdGain = 1.0f, inverseThreshold = 1.0f, slope = 0.0f;
};

// The compressor's DSP state. The audio thread owns everything but the two blocks, which are
// where it meets the message thread.
class StandardCompressorPlugin::Processor
{
public:
    Processor();

    void initialise (double newSampleRate) noexcept;
    void resetState() noexcept;
    void adoptSettings (bool forced) noexcept;
    void process (juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    // Message thread.
    void publish (const Parameters& sanitised) noexcept { published.write (sanitised); }
    StandardInsertTelemetry readTelemetry() const noexcept { return readInsertTelemetry (meters); }

private:
    friend struct StandardInsertTestPeer;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    int lastAdoptedCounter = -1;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> inputGain, outputGain;
    float envelope = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    CompressorGainCurve curve;
    InsertPeakMeters peaks;
    float heldGainReductionDb = 0.0f;
    InsertMeterBlock meters;

    void processRampingBlock (float* const* data, int numChannels, int numSamples,
                              std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak, float& largestEnvelope) noexcept;
};

} // namespace pedagogical
