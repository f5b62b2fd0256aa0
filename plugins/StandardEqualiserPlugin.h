#pragma once

#include "InsertMeters.h"
#include "PluginFrame.h"
#include "SequenceLockedBlock.h"
#include "StandardInsertTelemetry.h"
#include "Biquad.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <array>
#include <memory>

namespace pedagogical
{

// Reaches the equaliser's and the compressor's processor state from the tests, which define it.
struct StandardInsertTestPeer;

// The strip equaliser: input gain, switchable high-pass, low shelf, two bells, high shelf,
// switchable low-pass, output gain, on at most two channels. Its settings come from the
// project model through setParameters; it keeps none of its own in the edit.
class StandardEqualiserPlugin : public BuiltInPlugin<identities::standardEqualiser>
{
public:
    struct Parameters
    {
        float inputGainDb = 0.0f;
        bool highPassEnabled = false;
        float highPassFrequencyHz = 80.0f;
        float lowGainDb = 0.0f;
        float lowFrequencyHz = 100.0f;
        float midGainDb = 0.0f;
        float midFrequencyHz = 1000.0f;
        float midQ = 1.0f;
        float highMidGainDb = 0.0f;
        float highMidFrequencyHz = 5000.0f;
        float highMidQ = 1.0f;
        float highGainDb = 0.0f;
        float highFrequencyHz = 10000.0f;
        bool lowPassEnabled = false;
        float lowPassFrequencyHz = 18000.0f;
        float outputGainDb = 0.0f;
    };

    class Processor;

    explicit StandardEqualiserPlugin (const engine::PluginCreationInfo&);
    ~StandardEqualiserPlugin() override;

    void initialise (const engine::PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING override;

    bool noTail() override { return true; }
    double getTailLength() const override { return 0.0; }

    // Message thread: sanitises and publishes; the audio thread adopts them at its next block.
    void setParameters (const Parameters&);
    // Message thread: the meters of the last block.
    StandardInsertTelemetry getTelemetry() const;

private:
    friend struct StandardInsertTestPeer;
    std::unique_ptr<Processor> processor;

    JUCE_DECLARE_NON_COPYABLE (StandardEqualiserPlugin)
};

// Each field that is not finite takes its default; every other value is clamped into its range.
StandardEqualiserPlugin::Parameters sanitiseParameters (const StandardEqualiserPlugin::Parameters&) noexcept;

// The six second-order stages, in signal order.
enum class EqualiserStage { highPass, lowShelf, midPeak, highMidPeak, highShelf, lowPass };
inline constexpr int numEqualiserStages = 6;

// A stage frequency the sample rate can carry: at least 10 Hz, at most max(0.49 × rate, 10.01) Hz.
double limitFrequencyToSampleRate (double frequencyHz, double sampleRate) noexcept;

// The coefficients of one stage for a settings record, as the equaliser runs them. Pure, so
// that a drawing of the response uses exactly the filters that are heard.
juce::IIRCoefficients designEqualiserStage (EqualiserStage, const StandardEqualiserPlugin::Parameters&, double sampleRate) noexcept;
std::array<juce::IIRCoefficients, numEqualiserStages> designEqualiserStages (const StandardEqualiserPlugin::Parameters&, double sampleRate) noexcept;

// The equaliser's DSP state. The audio thread owns everything but the two blocks, which are
// where it meets the message thread.
class StandardEqualiserPlugin::Processor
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

    using ActiveStages = std::array<GlidingBiquad*, numEqualiserStages>;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    int lastAdoptedCounter = -1;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> inputGain, outputGain;
    std::array<GlidingBiquad, numEqualiserStages> stages;
    int glideSamples = 0;
    bool processedSinceReset = false;
    InsertPeakMeters peaks;
    InsertMeterBlock meters;

    void setStageTargets (bool highPassWasEnabled, bool lowPassWasEnabled) noexcept;
    int collectActiveStages (ActiveStages&) noexcept;
    bool processSteadyBlock (float* const* data, int numChannels, int numSamples,
                             std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak) noexcept;
    void processGlidingBlock (float* const* data, int numChannels, int numSamples,
                              std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak) noexcept;
    void settleStages() noexcept;
};

} // namespace pedagogical
