#pragma once

#include "FloatLanes.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cmath>

namespace pedagogical
{

// One second-order section normalised by a0, as juce::IIRCoefficients stores it.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    static BiquadCoefficients from (const juce::IIRCoefficients& c) noexcept
    {
        const auto* k = c.coefficients;
        return { k[0], k[1], k[2], k[3], k[4] };
    }

    // Numerator equal to the denominator: from a silent state the section passes its input
    // unchanged, whatever its poles. JUCE's shelves and bells at a gain of 1 are designed so.
    bool isIdentity() const noexcept { return b0 == 1.0f && b1 == a1 && b2 == a2; }

    // The identity that keeps these poles. A linear glide of the numerator between a section
    // and this identity is a crossfade between the section's output and its input.
    BiquadCoefficients identityWithSamePoles() const noexcept { return { 1.0f, a1, a2, a1, a2 }; }

    bool operator== (const BiquadCoefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
};

struct BiquadState
{
    float v1 = 0.0f, v2 = 0.0f;

    bool isFinite() const noexcept { return std::isfinite (v1) && std::isfinite (v2); }
    bool isBelow (float magnitude) const noexcept { return std::abs (v1) < magnitude && std::abs (v2) < magnitude; }
    bool isZero() const noexcept { return v1 == 0.0f && v2 == 0.0f; }
};

// Transposed direct form II: the arithmetic of juce::IIRFilter without its snap to zero (the
// caller flushes denormals for the block instead), inlined so that a cascade stays in registers.
inline float processBiquad (const BiquadCoefficients& c, BiquadState& s, float in) noexcept
{
    const float out = c.b0 * in + s.v1;
    s.v1 = c.b1 * in - c.a1 * out + s.v2;
    s.v2 = c.b2 * in - c.a2 * out;
    return out;
}

// Both channels of a section side by side, left in lane 0 and right in lane 1 (the other two
// lanes stay 0): one vector operation does the work of two, and each lane computes exactly what
// processBiquad computes for its channel.
struct StereoBiquadCoefficients
{
    Float4 b0, b1, b2, a1, a2;

    explicit StereoBiquadCoefficients (const BiquadCoefficients& c = {}) noexcept
        : b0 (Float4 {} + c.b0), b1 (Float4 {} + c.b1), b2 (Float4 {} + c.b2), a1 (Float4 {} + c.a1), a2 (Float4 {} + c.a2)
    {
    }
};

struct StereoBiquadState
{
    Float4 v1 {}, v2 {};

    StereoBiquadState() = default;
    StereoBiquadState (const BiquadState& left, const BiquadState& right) noexcept
        : v1 { left.v1, right.v1, 0.0f, 0.0f }, v2 { left.v2, right.v2, 0.0f, 0.0f }
    {
    }

    BiquadState channel (int lane) const noexcept { return { v1[lane], v2[lane] }; }
};

inline Float4 processBiquad (const StereoBiquadCoefficients& c, StereoBiquadState& s, Float4 in) noexcept
{
    const Float4 out = c.b0 * in + s.v1;
    s.v1 = c.b1 * in - c.a1 * out + s.v2;
    s.v2 = c.b2 * in - c.a2 * out;
    return out;
}

// A section whose coefficients glide linearly to a new target, one step per sample, with one
// state per channel. The glide keeps a change from clicking; at its end the target is exact.
struct GlidingBiquad
{
    BiquadCoefficients current, target, step;
    int rampRemaining = 0;
    std::array<BiquadState, 2> channels;

    void jumpTo (const BiquadCoefficients& newTarget) noexcept
    {
        current = target = newTarget;
        rampRemaining = 0;
    }

    void glideTo (const BiquadCoefficients& newTarget, int rampLength) noexcept
    {
        if (newTarget == target)
            return;

        if (rampLength <= 0)
        {
            jumpTo (newTarget);
            return;
        }

        target = newTarget;
        const float scale = 1.0f / (float) rampLength;
        step = { (target.b0 - current.b0) * scale, (target.b1 - current.b1) * scale, (target.b2 - current.b2) * scale,
                 (target.a1 - current.a1) * scale, (target.a2 - current.a2) * scale };
        rampRemaining = rampLength;
    }

    // One sample along the glide.
    void advance() noexcept
    {
        if (rampRemaining <= 0)
            return;

        if (--rampRemaining == 0)
        {
            current = target;
            return;
        }

        current.b0 += step.b0;
        current.b1 += step.b1;
        current.b2 += step.b2;
        current.a1 += step.a1;
        current.a2 += step.a2;
    }

    // numSamples along the glide at once.
    void skip (int numSamples) noexcept
    {
        if (rampRemaining <= 0)
            return;

        if (numSamples >= rampRemaining)
        {
            jumpTo (target);
            return;
        }

        rampRemaining -= numSamples;
        const auto n = (float) numSamples;
        current = { current.b0 + step.b0 * n, current.b1 + step.b1 * n, current.b2 + step.b2 * n,
                    current.a1 + step.a1 * n, current.a2 + step.a2 * n };
    }

    bool isRamping() const noexcept { return rampRemaining > 0; }

    // Nothing to compute: a settled identity over silent states passes its input unchanged.
    bool isBypassed() const noexcept
    {
        return rampRemaining == 0 && current.isIdentity() && channels[0].isZero() && channels[1].isZero();
    }

    void clear() noexcept { channels = {}; }
};

} // namespace pedagogical
