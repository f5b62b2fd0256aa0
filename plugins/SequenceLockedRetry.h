#pragma once

#include "SequenceLockedBlock.h"

namespace pedagogical
{

// Message-thread read of a published record: up to maxAttempts consistent-copy tries (an odd
// counter counts as a failed try); when all fail, the fallback is returned.
template <typename Payload>
Payload readWithAttempts (const SequenceLockedBlock<Payload>& block, int maxAttempts, const Payload& fallback) noexcept
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        Payload copy;
        int counter = 0;
        if (block.tryRead (copy, counter))
            return copy;
    }

    return fallback;
}

} // namespace pedagogical
