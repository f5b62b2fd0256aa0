#pragma once

#include "SequenceLockedBlock.h"
#include "BuiltInPlugin.h"
#include <engine/Realtime.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <memory>
#include <vector>

namespace pedagogical
{

struct AuxEffectTestPeer;

// The reverb of an auxiliary return: a stereo pre-delay, six early reflections per side and a
// late field of four damped feedback lines mixed by a Householder matrix. The four families
// differ only by their table of constants. Wet output only.
class AuxReverbPlugin final : public BuiltInPlugin<identities::auxReverb>
{
public:
    struct Parameters
    {
        int family = 0; // 0 room, 1 hall, 2 plate, 3 chamber
        float preDelayMs = 25.0f;
        float decaySeconds = 1.8f; // RT60
        float size = 0.55f;
        float damping = 0.45f;
    };

    class Processor;

    explicit AuxReverbPlugin (const engine::PluginCreationInfo&);
    ~AuxReverbPlugin() override;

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

    JUCE_DECLARE_NON_COPYABLE (AuxReverbPlugin)
};

// The constants that make a family sound like a room, a hall, a plate or a chamber.
struct ReverbFamilyConstants
{
    std::array<float, 4> lateLengthsMs;
    std::array<float, 6> reflectionDelaysMs;
    std::array<float, 6> reflectionGains;
    float brightness;
    float width;
    float lateGain;
};

// The row of a family; indices outside 0..3 take the nearest row.
const ReverbFamilyConstants& getReverbFamilyConstants (int family) noexcept;

AuxReverbPlugin::Parameters sanitiseAuxReverbParameters (AuxReverbPlugin::Parameters);

// Pre-delay plus decay, capped at 3 s.
double auxReverbTailSeconds (const AuxReverbPlugin::Parameters&);

// Coefficient of the one-pole low-pass inside each late line: more damping, darker tail.
float reverbDampingCoefficient (float damping, float brightness) noexcept;

// Gain of one pass through a late line of delaySamples, so that the field loses 60 dB per
// decaySeconds whatever the line's length.
float reverbLateLineGain (float delaySamples, double sampleRate, float decaySeconds) noexcept;

class AuxReverbPlugin::Processor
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

    struct LateLine
    {
        std::vector<float> line;
        int writeIndex = 0;
        float dampingState = 0.0f;
    };

    void tryAdoptPublished() noexcept;
    float preDelayTargetSamples() const noexcept;
    void setSmootherTargets() noexcept;
    void jumpSmoothersToTargets() noexcept;

    SequenceLockedBlock<Parameters> published;
    Parameters current;
    std::vector<float> preDelayLeft, preDelayRight;
    int preDelayWriteIndex = 0;
    std::array<LateLine, 4> late;
    double sampleRate = 44100.0;
    Smoother preDelaySamples, decay, size, damping;
};

} // namespace pedagogical
