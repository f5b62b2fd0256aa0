#pragma once

#include <array>
#include <cstdint>

namespace pedagogical
{

// One synthesised drum voice of the groovebox. A trigger clears every field but the ones it sets.
struct GrooveboxVoiceState
{
    bool active = false;
    std::uint64_t samplesSinceTrigger = 0;
    float amplitude = 0.0f;
    int variant = 0;
    std::array<double, 6> phases {};      // radians for sines, cycles for the hi-hat squares
    std::array<float, 2> onePoleStates {};
    std::array<float, 2> filterA {};      // state-variable filter: s1, s2
    std::array<float, 2> filterB {};
    int fadeLeft = 0;                     // samples of the stop fade still to go; 0 when not fading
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

    // One-pole low-pass: coefficient a = exp(-2 pi fc / rate), fc held within 20 .. 0.45 x rate.
    double getOnePoleCoefficient (double cutoffHz, double sampleRate) noexcept;
    float onePoleLowPass (float x, float& state, double coefficient) noexcept;
    float onePoleLowPass (float x, float& state, double cutoffHz, double sampleRate) noexcept;

    // State-variable filter: g = tan(pi fc / rate), k = 1 / max(Q, 0.1).
    struct FilterCoefficients
    {
        double g = 0.0;
        double k = 0.0;
    };

    struct FilterOutput
    {
        float low = 0.0f;
        float band = 0.0f;
    };

    FilterCoefficients getFilterCoefficients (double cutoffHz, double q, double sampleRate) noexcept;
    FilterOutput stateVariableFilter (float x, std::array<float, 2>& state, FilterCoefficients) noexcept;
    FilterOutput stateVariableFilter (float x, std::array<float, 2>& state, double cutoffHz, double q, double sampleRate) noexcept;

    // Everything the voices compute from the sample rate alone, worked out once per rate
    // so that rendering a sample does not repeat it.
    struct VoiceCoefficients
    {
        double sampleRate = 44100.0;
        FilterCoefficients kickClick;
        std::array<double, 3> kickTanhDrive {};
        FilterCoefficients snareHigh;
        std::array<double, 3> snareBandHigh {}, snareBandLow {};
        std::array<std::array<double, 2>, 3> snareToneHz {};
        std::array<double, 3> snareTanhDrive {};
        std::array<FilterCoefficients, 3> hatFirst, hatSecond;
        std::array<FilterCoefficients, 2> clapBand;
        double clapHigh = 0.0, clapLow = 0.0;
        FilterCoefficients percussionClick, percussionBell;
    };

    VoiceCoefficients makeVoiceCoefficients (double sampleRate) noexcept;

    StereoValue equalPowerPan (float x, float pan) noexcept;

    // Seconds after its trigger past which a voice is silent and inactive.
    double getVoiceEndTime (int voice, int variant) noexcept;

    // Renders one sample of an active voice (nothing for an inactive one); a voice past its
    // end time becomes inactive. The caller increases samplesSinceTrigger afterwards.
    StereoValue renderVoice (int voice, GrooveboxVoiceState&, const VoiceCoefficients&, std::uint32_t& noiseState) noexcept;
}

} // namespace pedagogical
