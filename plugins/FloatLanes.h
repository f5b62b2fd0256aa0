#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

namespace pedagogical
{

// Four floats processed at once (GCC and Clang vector extensions): each lane does exactly the
// arithmetic one float would, so a value computed either way is bit for bit the same.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using UInt4 = std::uint32_t __attribute__ ((vector_size (16)));

namespace lanes
{
    // A mask (all bits set where true) from a comparison of lanes.
    template <typename Mask>
    inline UInt4 bitsOf (Mask m) noexcept { return (UInt4) m; }

    inline Float4 select (UInt4 mask, Float4 whereTrue, Float4 whereFalse) noexcept
    {
        return std::bit_cast<Float4> ((mask & std::bit_cast<UInt4> (whereTrue)) | (~mask & std::bit_cast<UInt4> (whereFalse)));
    }

    inline Float4 abs (Float4 x) noexcept
    {
        return std::bit_cast<Float4> (std::bit_cast<UInt4> (x) & 0x7fffffffu);
    }

    // The larger of each pair of lanes, as std::max (a, b) picks it for finite values.
    inline Float4 max (Float4 a, Float4 b) noexcept
    {
        return select (bitsOf (a < b), b, a);
    }

    // A lane that is not finite becomes 0.
    inline Float4 finiteOrZero (Float4 x) noexcept
    {
        return std::bit_cast<Float4> (bitsOf (abs (x) <= FLT_MAX) & std::bit_cast<UInt4> (x));
    }
}

} // namespace pedagogical
