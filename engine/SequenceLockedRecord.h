#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine
{

// A single-writer record handed between threads without locks: a 32-bit counter that is
// odd while a write is in progress, then the payload. The payload is stored as relaxed
// atomic words, so a reader never races on plain memory; the counter tells whether the
// words it copied belong to one write.
template <typename Payload>
class SequenceLockedRecord
{
    static_assert (std::is_trivially_copyable_v<Payload>, "the payload is copied word by word");

public:
    SequenceLockedRecord() noexcept { storeWords (Payload {}); }

    // Writer (one thread at a time): counter odd, fields, counter even again.
    void write (const Payload& value) noexcept
    {
        counter.fetch_add (1, std::memory_order_seq_cst);
        // Orders the odd counter before the field stores for a reader that sees a new field
        // and then fences with acquire: it is bound to see the counter moved.
        std::atomic_thread_fence (std::memory_order_release);
        storeWords (value);
        counter.fetch_add (1, std::memory_order_seq_cst);
    }

    int readCounter() const noexcept { return counter.load (std::memory_order_acquire); }

    // Copies the payload fields without checking the counter.
    Payload copyFields() const noexcept
    {
        Payload result;
        std::array<std::uint64_t, numWords> buffer {};
        for (size_t i = 0; i < numWords; ++i)
            buffer[i] = words[i].load (std::memory_order_relaxed);
        std::memcpy (static_cast<void*> (&result), buffer.data(), sizeof (Payload));
        return result;
    }

    // One try: true and the copy when the counter was even and unchanged across the copy.
    // The acquire fence keeps the field loads from moving past the second counter load.
    bool tryRead (Payload& out, int& counterValue) const noexcept
    {
        const int before = readCounter();
        if ((before & 1) != 0)
            return false;

        return finishRead (before, out, counterValue);
    }

    // The audio thread's adoption: one try, skipped while the counter still holds the value
    // of the copy adopted last (-1 = none). A forced call that adopts nothing on that try reads
    // once more; when that fails too, lastAdoptedCounter becomes -1 so the next call reads again.
    // Returns true when a copy was adopted; `current` is untouched otherwise.
    bool adoptIfNew (Payload& current, int& lastAdoptedCounter, bool forced) noexcept
    {
        if (tryAdoptNew (current, lastAdoptedCounter))
            return true;

        if (! forced)
            return false;

        int counterValue = -1;
        if (tryRead (current, counterValue))
        {
            lastAdoptedCounter = counterValue;
            return true;
        }

        lastAdoptedCounter = -1;
        return false;
    }

    // Up to maxAttempts tries; a try that finds the counter odd counts as one.
    bool readWithAttempts (Payload& out, int& counterValue, int maxAttempts) const noexcept
    {
        for (int attempt = 0; attempt < maxAttempts; ++attempt)
            if (tryRead (out, counterValue))
                return true;

        return false;
    }

    // Test seam: runs between copying the fields and the second counter load.
    void (*betweenReadsTestHook)(void*) = nullptr;
    void* betweenReadsTestContext = nullptr;

    // Test seam: leaves the counter odd, as a writer stalled in the middle of a write would.
    void holdOddCounterForTesting() noexcept
    {
        if ((counter.load (std::memory_order_relaxed) & 1) == 0)
            counter.fetch_add (1, std::memory_order_seq_cst);
    }

private:
    static constexpr size_t numWords = (sizeof (Payload) + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);

    bool tryAdoptNew (Payload& current, int& lastAdoptedCounter) const noexcept
    {
        const int before = readCounter();
        if ((before & 1) != 0 || before == lastAdoptedCounter)
            return false;

        int counterValue = -1;
        if (! finishRead (before, current, counterValue))
            return false;

        lastAdoptedCounter = counterValue;
        return true;
    }

    bool finishRead (int before, Payload& out, int& counterValue) const noexcept
    {
        const Payload copy = copyFields();
        betweenReadsHook();
        std::atomic_thread_fence (std::memory_order_acquire);

        if (counter.load (std::memory_order_relaxed) != before)
            return false;

        out = copy;
        counterValue = before;
        return true;
    }

    void storeWords (const Payload& value) noexcept
    {
        std::array<std::uint64_t, numWords> buffer {};
        std::memcpy (buffer.data(), static_cast<const void*> (&value), sizeof (Payload));
        for (size_t i = 0; i < numWords; ++i)
            words[i].store (buffer[i], std::memory_order_relaxed);
    }

    void betweenReadsHook() const noexcept
    {
        if (betweenReadsTestHook != nullptr)
            betweenReadsTestHook (betweenReadsTestContext);
    }

    std::atomic<std::int32_t> counter { 0 };
    std::array<std::atomic<std::uint64_t>, numWords> words {};
};

// Reads with up to maxAttempts tries and gives the default payload when every try fails
// (a settings reader on the message thread that must never wait for the audio thread).
template <typename Payload>
Payload readOrDefault (const SequenceLockedRecord<Payload>& block, int maxAttempts) noexcept
{
    Payload value;
    int counterValue = 0;
    if (block.readWithAttempts (value, counterValue, maxAttempts))
        return value;

    return Payload {};
}

} // namespace engine
