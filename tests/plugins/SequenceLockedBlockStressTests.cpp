// Writer and readers on real threads. Depends on nothing but the block itself, so that it
// also builds alone under ThreadSanitizer.
#include <plugins/SequenceLockedBlock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{

// Every field is derived from one write number, so a record mixing two writes shows.
struct Record
{
    float gains[12];
    bool odd;
    int number;
    double half;
    bool multipleOfThree;

    static Record make (int n)
    {
        Record r {};
        for (int i = 0; i < 12; ++i)
            r.gains[i] = (float) (n + i);
        r.odd = (n % 2) != 0;
        r.number = n;
        r.half = n * 0.5;
        r.multipleOfThree = (n % 3) == 0;
        return r;
    }

    bool isOneWrite() const
    {
        for (int i = 0; i < 12; ++i)
            if (gains[i] != (float) (number + i))
                return false;
        return odd == ((number % 2) != 0) && half == number * 0.5 && multipleOfThree == ((number % 3) == 0);
    }
};

TEST (SequenceLockedBlockStress, EveryAdoptedRecordBelongsToOneWrite)
{
    constexpr int numWrites = 200000;
    pedagogical::SequenceLockedBlock<Record> block;
    block.write (Record::make (0));
    std::atomic<bool> writing { true };
    // The writes start once both readers run, so that they overlap even on a loaded machine.
    std::atomic<int> readersRunning { 0 };

    std::thread writer ([&]
    {
        while (readersRunning.load() < 2)
            std::this_thread::yield();
        for (int n = 1; n <= numWrites; ++n)
            block.write (Record::make (n));
        writing = false;
    });

    // The audio thread's way: one try per block, skipping what it already holds.
    int adopted = 0, torn = 0, backwards = 0;
    std::thread audio ([&]
    {
        Record current = Record::make (0);
        int lastAdopted = -1, lastNumber = -1;
        ++readersRunning;
        do
        {
            if (block.adoptIfNew (current, lastAdopted, false))
            {
                ++adopted;
                torn += current.isOneWrite() ? 0 : 1;
                backwards += current.number < lastNumber ? 1 : 0;
                lastNumber = current.number;
            }
        } while (writing);
    });

    // The message thread's way: a few tries, each a full copy.
    int read = 0, tornReads = 0;
    std::thread message ([&]
    {
        Record r {};
        int counterValue = 0;
        ++readersRunning;
        do
        {
            if (block.readWithAttempts (r, counterValue, 3))
            {
                ++read;
                tornReads += r.isOneWrite() ? 0 : 1;
                tornReads += (counterValue & 1) != 0 ? 1 : 0;
            }
        } while (writing);
    });

    writer.join();
    audio.join();
    message.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    EXPECT_EQ (tornReads, 0);
    EXPECT_GT (adopted + read, 0);

    Record last {};
    int lastAdopted = -1;
    ASSERT_TRUE (block.adoptIfNew (last, lastAdopted, false));
    EXPECT_EQ (last.number, numWrites);
    EXPECT_EQ (lastAdopted, 2 * (numWrites + 1));
}

} // namespace
