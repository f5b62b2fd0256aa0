/*
 * Checks the block from a single thread, creating the awkward moments by hand: a hook that fires
 * in the middle of a read, and a call that leaves the counter odd. Records go in through write and
 * come out through one try, an adoption that remembers the counter it last took, or a limited
 * number of attempts. The expected counters rest on two steps per write, so a settled block shows
 * an even number.
 */
#include <plugins/SequenceLockedBlock.h>
#include <gtest/gtest.h>

namespace
{

struct Settings
{
    float gain = 1.0f;
    int mode = 0;
    double time = 0.5;
};

TEST (SequenceLockedBlock, WriteThenReadAdoptsTheWrite)
{
    pedagogical::SequenceLockedBlock<Settings> block;
    block.write ({ 2.0f, 3, 0.25 });

    Settings s;
    int counter = -1;
    ASSERT_TRUE (block.tryRead (s, counter));
    EXPECT_EQ (counter, 2);
    EXPECT_EQ (s.gain, 2.0f);
    EXPECT_EQ (s.mode, 3);
    EXPECT_EQ (s.time, 0.25);
}

TEST (SequenceLockedBlock, WriteBetweenTheTwoCounterLoadsRefusesTheCopy)
{
    pedagogical::SequenceLockedBlock<Settings> block;
    block.write ({ 2.0f, 3, 0.25 });

    block.betweenReadsTestContext = &block;
    block.betweenReadsTestHook = [] (void* ctx)
    {
        auto& b = *static_cast<pedagogical::SequenceLockedBlock<Settings>*> (ctx);
        // Unhooks itself first, so that the second tryRead below runs undisturbed and can succeed.
        b.betweenReadsTestHook = nullptr;
        b.write ({ 5.0f, 1, 1.0 });
    };

    Settings s;
    int counter = -1;
    EXPECT_FALSE (block.tryRead (s, counter));
    ASSERT_TRUE (block.tryRead (s, counter));
    EXPECT_EQ (s.gain, 5.0f);
    // Two finished writes at two steps each: 2 × 2 = 4.
    EXPECT_EQ (counter, 4);
}

} // namespace

namespace
{

struct Counting
{
    // Counts hook runs, and the hook runs once per copying read, so a skipped copy leaves it
    // unchanged.
    int copies = 0;
    static void hook (void* context) { ++static_cast<Counting*> (context)->copies; }
};

// The audio thread's adoption copies only what it has not adopted yet.
TEST (SequenceLockedBlock, AdoptionSkipsTheCopyItAlreadyHolds)
{
    pedagogical::SequenceLockedBlock<Settings> block;
    Counting counting;
    block.betweenReadsTestContext = &counting;
    block.betweenReadsTestHook = Counting::hook;

    Settings current;
    // No settled counter is negative, so -1 means nothing has been adopted yet.
    int lastAdopted = -1;
    block.write ({ 2.0f, 3, 0.25 });
    EXPECT_TRUE (block.adoptIfNew (current, lastAdopted, false));
    EXPECT_EQ (lastAdopted, 2);
    EXPECT_EQ (current.mode, 3);

    EXPECT_FALSE (block.adoptIfNew (current, lastAdopted, false));
    EXPECT_EQ (counting.copies, 1);

    block.write ({ 4.0f, 7, 0.5 });
    EXPECT_TRUE (block.adoptIfNew (current, lastAdopted, false));
    EXPECT_EQ (current.mode, 7);
    EXPECT_EQ (counting.copies, 2);
}

// A writer stalled in the middle of a write: no reader waits for it, and each gives up
// in its own way.
TEST (SequenceLockedBlock, AnOddCounterRefusesEveryReadWithoutWaiting)
{
    pedagogical::SequenceLockedBlock<Settings> block;
    block.write ({ 2.0f, 3, 0.25 });
    block.holdOddCounterForTesting();

    Settings current;
    // The counter left by the one finished write, as if that record had already been adopted.
    int lastAdopted = 2;
    EXPECT_FALSE (block.adoptIfNew (current, lastAdopted, false));
    EXPECT_EQ (lastAdopted, 2) << "an unforced call changes nothing";

    EXPECT_FALSE (block.adoptIfNew (current, lastAdopted, true));
    EXPECT_EQ (lastAdopted, -1) << "a failed forced call asks the next block to read again";
    EXPECT_EQ (current.gain, 1.0f) << "and keeps the copy it had";

    int counterValue = 0;
    EXPECT_FALSE (block.readWithAttempts (current, counterValue, 8));

    const auto fallback = pedagogical::readOrDefault (block, 8);
    // The defaults of Settings, not the 2.0 and 3 written before the stall.
    EXPECT_EQ (fallback.gain, 1.0f);
    EXPECT_EQ (fallback.mode, 0);
}

TEST (SequenceLockedBlock, ReadOrDefaultGivesTheSettledRecord)
{
    pedagogical::SequenceLockedBlock<Settings> block;
    block.write ({ 2.0f, 3, 0.25 });
    EXPECT_EQ (pedagogical::readOrDefault (block, 8).mode, 3);
}

} // namespace
