#pragma once

#include "SequenceLockedBlock.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

namespace pedagogical
{

// Reaches the delay's and the reverb's processor state from the tests, which define it.
struct AuxEffectTestPeer;

// The delay of an auxiliary return: a stereo delay with feedback and an optional ping-pong
// mode. The return is fed by sends, so it outputs the delayed signal only.
class AuxDelayPlugin final : public BuiltInPlugin<identities::auxDelay>
{
public:
    struct Parameters
    {
        float delayMs = 250.0f;
        float feedback = 0.0f; // linear factor
        bool pingPong = false;
    };

    class Processor;

    explicit AuxDelayPlugin (const engine::PluginCreationInfo&);
    ~AuxDelayPlugin() override;

    // Message thread: the settings reach the audio thread at its next block.
    void setParameters (const Parameters&);

    void initialise (const engine::PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING override;

    bool noTail() override;
    double getTailLength() const override;

private:
    friend struct AuxEffectTestPeer;
    std::unique_ptr<Processor> processor;

    JUCE_DECLARE_NON_COPYABLE (AuxDelayPlugin)
};

// Settings as the audio thread may use them: 10..2000 ms, feedback 0..0.92.
AuxDelayPlugin::Parameters sanitiseAuxDelayParameters (AuxDelayPlugin::Parameters);

// How long the echoes of sanitised settings stay above -60 dB, capped at 3 s.
double auxDelayTailSeconds (const AuxDelayPlugin::Parameters&);

class AuxDelayPlugin::Processor
{
public:
    Processor();

    void setParameters (const Parameters&);

    void prepare (double sampleRate);
    void release();
    void reset();
    void process (const engine::PluginRenderContext&) ZENDREL_NONBLOCKING;
    double getTailLength() const;

private:
    friend struct AuxEffectTestPeer;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    template <typename Frame>
    void processFrames (const Frame&, int numSamples) noexcept;
    void tryAdoptPublished() noexcept;
    float delayTargetSamples() const noexcept;
    void jumpSmoothersToTargets() noexcept;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    std::vector<float> left, right;
    int writeIndex = 0;
    double sampleRate = 44100.0;
    Smoother delaySamples, feedback;
};

} // namespace pedagogical
