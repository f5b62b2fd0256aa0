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
        b.betweenReadsTestHook = nullptr;
        b.write ({ 5.0f, 1, 1.0 });
    };

    Settings s;
    int counter = -1;
    EXPECT_FALSE (block.tryRead (s, counter));
    ASSERT_TRUE (block.tryRead (s, counter));
    EXPECT_EQ (s.gain, 5.0f);
    EXPECT_EQ (counter, 4);
}

} // namespace
