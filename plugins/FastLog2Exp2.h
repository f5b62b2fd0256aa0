#pragma once

#include "FloatLanes.h"
#include <bit>
#include <cstdint>

namespace pedagogical
{

// Base-2 logarithm and power for the audio thread: inline, without a library call or a branch,
// on one float or on four lanes at once with the very same operations, so that a value computed
// either way is bit for bit the same. log2 is within 1.2e-7 of the exact value, exp2 within
// 1e-7 relative.
namespace fastmath
{
    template <typename F> struct Lanes;

    template <> struct Lanes<float>
    {
        using U = std::uint32_t;
        using I = std::int32_t;
        static float toFloat (I i) noexcept { return (float) i; }
    };

    template <> struct Lanes<Float4>
    {
        using U = UInt4;
        using I = Int4;
        static Float4 toFloat (I i) noexcept { return __builtin_convertvector (i, Float4); }
    };

    // log2 of a positive, finite, normal x: the exponent, and for the mantissa m, taken into
    // [sqrt(1/2), sqrt(2)), the series ln m = 2 atanh t = 2 (t + t^3/3 + ... + t^9/9) with
    // t = (m - 1) / (m + 1), |t| < 0.172 (the next term is below 1e-9).
    template <typename F>
    inline F log2 (F x) noexcept
    {
        using U = typename Lanes<F>::U;
        using I = typename Lanes<F>::I;

        const U bits = std::bit_cast<U> (x);
        const U mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;   // m in [1, 2)
        const U high = (U) (mantissaBits > 0x3fb504f3u) & 1u;          // m > sqrt 2: halve it
        const F m = std::bit_cast<F> (mantissaBits - (high << 23));
        const I exponent = (I) ((bits >> 23) + high) - 127;

        const F t = (m - 1.0f) / (m + 1.0f);
        const F t2 = t * t;
        const F series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));
        constexpr float twoOverLn2 = 2.8853900817779268f;
        return Lanes<F>::toFloat (exponent) + t * series * twoOverLn2;
    }

    // 2^y for y in [-126, 127]: the nearest integer n by the float shifter (exact), then
    // 2^f = e^(f ln 2) for f in [-1/2, 1/2] by its Taylor series to degree 7 (the next term is
    // below 6e-9), and n added to the exponent bits.
    template <typename F>
    inline F exp2 (F y) noexcept
    {
        using U = typename Lanes<F>::U;

        constexpr float shifter = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer
        constexpr std::uint32_t shifterBits = 0x4b400000u;
        const F shifted = y + shifter;
        const U n = std::bit_cast<U> (shifted) - shifterBits;
        const F f = y - (shifted - shifter);

        constexpr float c1 = 0.69314718055994531f, c2 = 0.24022650695910071f, c3 = 0.055504108664821580f,
                        c4 = 0.0096181291076284772f, c5 = 0.0013333558146428443f, c6 = 1.5403530393381609e-4f,
                        c7 = 1.5252733804059840e-5f;
        const F p = 1.0f + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * (c6 + f * c7))))));
        return std::bit_cast<F> (std::bit_cast<U> (p) + (n << 23));
    }
}

} // namespace pedagogical
