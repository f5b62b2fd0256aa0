#pragma once

#include <array>
#include <cstdint>

namespace pedagogical
{

// One synthesised drum voice of the groovebox. A trigger clears every field but the ones it sets.
struct GrooveboxVoice
{
    bool active = false;
    std::uint64_t samplesSinceTrigger = 0;
    float amplitude = 0.0f;
    int variant = 0;
    std::array<double, 6> phases {};      // radians for sines, cycles for the hi-hat squares
    std::array<float, 2> onePoleStates {};
    std::array<float, 2> filterA {};      // state-variable filter: s1, s2
    std::array<float, 2> filterB {};
};

namespace groovebox
{
    constexpr int numVoices = 6;
    enum VoiceIndex { kick = 0, snare = 1, closedHat = 2, openHat = 3, clap = 4, percussion = 5 };

    // Every voice has three variants except the clap, which has two.
    constexpr int getMaxVariant (int voice) noexcept { return voice == clap ? 1 : 2; }

    constexpr std::uint32_t noiseSeed = 1831565813u; // 0x6D2B79F5

    // xorshift32; a state of 0 would stick, so it is replaced by the seed.
    std::uint32_t nextNoiseState (std::uint32_t state) noexcept;

    // One draw in -1..1, advancing the shared state.
    float drawNoise (std::uint32_t& state) noexcept;

    struct StereoValue
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    float onePoleLowPass (float x, float& state, double cutoffHz, double sampleRate) noexcept;

    struct FilterOutput
    {
        float low = 0.0f;
        float band = 0.0f;
    };

    FilterOutput stateVariableFilter (float x, std::array<float, 2>& state, double cutoffHz, double q, double sampleRate) noexcept;

    StereoValue equalPowerPan (float x, float pan) noexcept;

    // Seconds after its trigger past which a voice is silent and inactive.
    double getVoiceEndTime (int voice, int variant) noexcept;

    // Renders one sample of an active voice (nothing for an inactive one); a voice past its
    // end time becomes inactive. The caller increases samplesSinceTrigger afterwards.
    StereoValue renderVoice (int voice, GrooveboxVoice&, double sampleRate, std::uint32_t& noiseState) noexcept;
}

} // namespace pedagogical
