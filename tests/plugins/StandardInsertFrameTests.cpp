// What the equaliser and the compressor share: identity, channel handling, meters, the
// settings hand-over and the meter reader.
#include "InsertTestSupport.h"
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include <gtest/gtest.h>
#include <atomic>
#include <limits>
#include <thread>

namespace
{

using namespace inserttest;
using pedagogical::StandardCompressorPlugin;
using pedagogical::StandardEqualiserPlugin;

// Each test below runs once per plugin type, so both inserts are held to the same results. The
// base class depends on that type, which is why the tests reach its members through this->.
template <typename PluginClass>
class StandardInsertFrame : public ::testing::Test
{
public:
    using Parameters = typename PluginClass::Parameters;

    EngineFixture fixture;
    // Declared after the engine fixture, so it is released first. At 44100 Hz a block of 441
    // samples lasts exactly 10 ms, which the meter tests build on.
    juce::ReferenceCountedObjectPtr<PluginClass> plugin = fixture.makePlugin<PluginClass> (44100.0);

    // Static, so that the hooks, which capture nothing, can call it too. Settings other than the
    // output gain keep their defaults.
    static Parameters withOutputGain (float db)
    {
        Parameters p;
        p.outputGainDb = db;
        return p;
    }

    // Reads the copy the plugin works with, not the published record, so a value just set shows up
    // here only once the plugin has adopted it.
    float adoptedOutputGain() { return Peer::current (*plugin).outputGainDb; }

    // A constant signal makes the input peak exactly value, whatever the block length.
    void renderBlock (int numChannels = 2, int numSamples = 64, float value = 0.25f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
        render (*plugin, buffer);
    }
};

using InsertTypes = ::testing::Types<StandardEqualiserPlugin, StandardCompressorPlugin>;
TYPED_TEST_SUITE (StandardInsertFrame, InsertTypes);

//==============================================================================
TYPED_TEST (StandardInsertFrame, ProcessesAtMostTwoChannelsAndSilencesTheRest)
{
    EXPECT_EQ (this->plugin->getNumOutputChannelsGivenInputs (0), 0);
    EXPECT_EQ (this->plugin->getNumOutputChannelsGivenInputs (1), 1);
    EXPECT_EQ (this->plugin->getNumOutputChannelsGivenInputs (6), 2);

    juce::StringArray ins, outs;
    this->plugin->getChannelNames (&ins, &outs);
    EXPECT_EQ (ins, juce::StringArray ({ "Left", "Right" }));
    EXPECT_EQ (outs, juce::StringArray ({ "Left", "Right" }));
    EXPECT_TRUE (this->plugin->noTail());
    EXPECT_EQ (this->plugin->getTailLength(), 0.0);

    // The block covers samples 32 to 95 of 128, which leaves sample 0 outside it to show that the
    // silencing stops at the block's edge.
    juce::AudioBuffer<float> buffer (4, 128);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.01f, 128);
    render (*this->plugin, buffer, 32, 64);

    // At 0.01, or -40 dBFS, both plugins must pass the signal almost unchanged with their default
    // settings; the tolerance is one percent.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (buffer.getSample (c, 40), 0.01f, 1e-4f);
    for (int c = 2; c < 4; ++c)
    {
        EXPECT_EQ (buffer.getMagnitude (c, 32, 64), 0.0f) << "channel " << c;
        EXPECT_EQ (buffer.getSample (c, 0), 0.01f) << "outside the block's range";
    }

    // The telemetry counts the channels processed, not the four the buffer has.
    const auto t = this->plugin->getTelemetry();
    EXPECT_EQ (t.inputChannels, 2);
    EXPECT_EQ (t.outputChannels, 2);
}

TYPED_TEST (StandardInsertFrame, AnEmptyContextIsLeftAlone)
{
    // A meter write moves this counter, so finding the same value at the end shows that neither
    // call published anything.
    const int before = Peer::meters (*this->plugin).readCounter();
    engine::PluginRenderContext noBuffer;
    // The length is not zero, so the absent buffer alone has to stop the plugin. The second call
    // is the reverse: a buffer, but no samples.
    noBuffer.bufferNumSamples = 64;
    engine::callInRealtimeContext ([&] { this->plugin->applyToBuffer (noBuffer); });

    juce::AudioBuffer<float> buffer (2, 64);
    render (*this->plugin, buffer, 0, 0);

    EXPECT_EQ (Peer::meters (*this->plugin).readCounter(), before);
}

TYPED_TEST (StandardInsertFrame, AMonoBufferPublishesOneChannelAndTheRightMetersFall)
{
    this->renderBlock (2, 441, 0.5f);
    ASSERT_NEAR (this->plugin->getTelemetry().inputPeakRight, 0.5f, 1e-6f);

    this->renderBlock (1, 441, 0.5f);
    const auto t = this->plugin->getTelemetry();
    EXPECT_EQ (t.inputChannels, 1);
    EXPECT_EQ (t.outputChannels, 1);
    EXPECT_NEAR (t.inputPeakLeft, 0.5f, 1e-6f);
    // The right meter is neither frozen nor cleared, it falls for the 10 ms of the mono block. 60
    // dB in 0.6 s makes 1 dB in 10 ms, so 0.5 becomes about 0.446.
    EXPECT_NEAR (t.inputPeakRight, 0.5f * pedagogical::insertmeters::peakFallFactor (0.01), 1e-6f);
}

// Peaks fall 60 dB in 0.6 s of audio, whatever the block size.
TYPED_TEST (StandardInsertFrame, HeldPeaksFallSixtyDecibelsInSixTenthsOfASecond)
{
    // 0.6 s is 26460 samples: exactly 60 blocks of 441, but 64 and 1000 leave remainders of 28 and
    // 460. The fall therefore has to follow the samples rendered, not the number of blocks.
    for (int blockSize : { 441, 64, 1000 })
    {
        this->plugin->reset();
        this->renderBlock (2, 441, 0.1f);
        renderSilence (*this->plugin, 26460, blockSize);

        const auto t = this->plugin->getTelemetry();
        // A fall of 60 dB is a factor of 0.001. The tolerance is 0.2 percent of that, room for the
        // rounding of several hundred small steps.
        EXPECT_NEAR (t.inputPeakLeft / 0.1f, 0.001f, 2e-6f) << "blocks of " << blockSize;
        EXPECT_NEAR (t.outputPeakRight / 0.1f, 0.001f, 2e-6f) << "blocks of " << blockSize;
    }
}

TYPED_TEST (StandardInsertFrame, ResetPublishesZeroMeters)
{
    this->renderBlock (2, 441, 0.5f);
    this->plugin->reset();

    // No block is rendered after the reset, so the zeros must have been published by reset itself.
    const auto t = this->plugin->getTelemetry();
    EXPECT_EQ (t.inputPeakLeft, 0.0f);
    EXPECT_EQ (t.outputPeakRight, 0.0f);
    EXPECT_EQ (t.gainReductionDb, 0.0f);
    EXPECT_EQ (t.inputChannels, 0);
    EXPECT_EQ (t.outputChannels, 0);
}

// max (NaN, 1) is NaN, so an unusable rate is taken as 44100 before the floor of 1 Hz.
TYPED_TEST (StandardInsertFrame, AnUnusableSampleRateCountsAs44100)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.5 is finite and positive, so it is not replaced by 44100 but only raised to the floor of
    // 1; 96000 passes as given.
    const std::pair<double, double> cases[] = { { nan, 44100.0 }, { inf, 44100.0 }, { 0.0, 44100.0 },
                                                { -48000.0, 44100.0 }, { 0.5, 1.0 }, { 96000.0, 96000.0 } };
    for (auto [given, expected] : cases)
    {
        this->plugin->initialise ({ given, 512, 0.0 });
        EXPECT_EQ (Peer::sampleRate (*this->plugin), expected) << given;
        this->renderBlock();
        EXPECT_TRUE (std::isfinite (this->plugin->getTelemetry().outputPeakLeft)) << given;
    }
}

//==============================================================================
TYPED_TEST (StandardInsertFrame, ANewPluginStartsFromTheDefaultsAndTakesTheSetterAtTheNextBlock)
{
    // A finished write moves the counter by two. 2 therefore means the defaults were published
    // once while the plugin was made, and the setter below brings it to 4.
    EXPECT_EQ (Peer::published (*this->plugin).readCounter(), 2);
    EXPECT_EQ (this->adoptedOutputGain(), 0.0f);

    this->plugin->setParameters (this->withOutputGain (-6.0f));
    // Setting only publishes; the copy in use changes when a block is rendered.
    EXPECT_EQ (this->adoptedOutputGain(), 0.0f);
    this->renderBlock();
    EXPECT_EQ (this->adoptedOutputGain(), -6.0f);
    EXPECT_EQ (Peer::lastAdoptedCounter (*this->plugin), 4);
}

// The setter runs while the audio thread is between its two counter loads.
TYPED_TEST (StandardInsertFrame, AWriteDuringTheCopyKeepsThisBlockOnTheOldSettings)
{
    this->plugin->setParameters (this->withOutputGain (-3.0f));
    this->renderBlock();
    ASSERT_EQ (this->adoptedOutputGain(), -3.0f);

    auto& published = Peer::published (*this->plugin);
    // The hook captures nothing, so the fixture reaches it through the context pointer.
    published.betweenReadsTestContext = this;
    published.betweenReadsTestHook = [] (void* context)
    {
        auto& self = *static_cast<StandardInsertFrame<TypeParam>*> (context);
        // Removed before the write, so the hook interferes once and the second block can read
        // undisturbed.
        Peer::published (*self.plugin).betweenReadsTestHook = nullptr;
        self.plugin->setParameters (StandardInsertFrame<TypeParam>::withOutputGain (-12.0f));
    };

    // Gives the next block something new to copy, as the hook runs only when a copy is tried. The
    // hook then publishes -12 dB, the two counter loads differ, the copy is dropped and -3 dB
    // stays. -6 dB is never adopted.
    this->plugin->setParameters (this->withOutputGain (-6.0f));
    this->renderBlock();
    EXPECT_EQ (this->adoptedOutputGain(), -3.0f) << "this block keeps the previous settings";

    this->renderBlock();
    EXPECT_EQ (this->adoptedOutputGain(), -12.0f) << "the next block adopts the newest";
}

TYPED_TEST (StandardInsertFrame, TwoWritesBetweenBlocksAdoptOnlyTheSecond)
{
    this->plugin->setParameters (this->withOutputGain (-3.0f));
    this->plugin->setParameters (this->withOutputGain (-9.0f));

    int reads = 0;
    auto& published = Peer::published (*this->plugin);
    published.betweenReadsTestContext = &reads;
    published.betweenReadsTestHook = [] (void* context) { ++*static_cast<int*> (context); };

    this->renderBlock();
    this->renderBlock();
    EXPECT_EQ (this->adoptedOutputGain(), -9.0f);
    // 2 from the defaults plus 2 for each of the two writes.
    EXPECT_EQ (Peer::lastAdoptedCounter (*this->plugin), 6);
    EXPECT_EQ (reads, 1) << "one copy, and none while nothing new is published";
    // The hook's context is a local variable, so the hook must be gone before that variable is.
    published.betweenReadsTestHook = nullptr;
}

// initialise reads even when a write gets in the way of its first try.
TYPED_TEST (StandardInsertFrame, TheForcedReadOfInitialiseTriesOnceMore)
{
    // Publishes new settings during a read, as long as writesLeft allows, and then lets the reads
    // pass.
    struct Interference
    {
        TypeParam* plugin;
        int writesLeft;
    };

    // One write spoils only the first try, two writes spoil both.
    for (int writes : { 1, 2 })
    {
        // Brings both rounds to the same adopted value, since the round before leaves -20 dB
        // behind.
        this->plugin->setParameters (this->withOutputGain (-3.0f));
        this->renderBlock();
        const float before = this->adoptedOutputGain();
        ASSERT_EQ (before, -3.0f);

        Interference interference { this->plugin.get(), writes };
        auto& published = Peer::published (*this->plugin);
        published.betweenReadsTestContext = &interference;
        published.betweenReadsTestHook = [] (void* context)
        {
            auto& i = *static_cast<Interference*> (context);
            if (i.writesLeft == 0)
                return;
            --i.writesLeft;
            // The last write is -20 dB in both rounds: with two writes, writesLeft gives -19 dB
            // first and then -20 dB.
            i.plugin->setParameters (StandardInsertFrame<TypeParam>::withOutputGain (-20.0f + (float) i.writesLeft));
        };

        // The last published settings are already adopted here, so only a forced read makes the
        // hook run at all.
        this->plugin->initialise ({ 44100.0, 512, 0.0 });
        published.betweenReadsTestHook = nullptr;

        if (writes == 1)
        {
            EXPECT_EQ (this->adoptedOutputGain(), -20.0f) << "the second try adopts the newest";
            EXPECT_EQ (Peer::lastAdoptedCounter (*this->plugin), published.readCounter());
        }
        else
        {
            EXPECT_EQ (this->adoptedOutputGain(), before) << "both tries failed: the copy stays";
            // -1 matches no published counter, so the next block sees a difference and reads again
            // although no further write follows.
            EXPECT_EQ (Peer::lastAdoptedCounter (*this->plugin), -1);
            this->renderBlock();
            EXPECT_EQ (this->adoptedOutputGain(), -20.0f) << "and the next block reads again";
        }
    }
}

// The setter, the audio thread and the meter reader on threads of their own: every record
// the audio thread adopts is one the setter wrote whole.
TYPED_TEST (StandardInsertFrame, SettingsAdoptedWhileTheSetterRunsAreNeverMixed)
{
    std::atomic<bool> running { true };
    std::thread setter ([&]
    {
        for (int n = 0; n < 20000; ++n)
        {
            typename TestFixture::Parameters p;
            // Both gains carry the same number, from 0 down to -23 dB. A record put together from
            // two different writes would show as two unequal gains.
            p.inputGainDb = p.outputGainDb = -(float) (n % 24);
            this->plugin->setParameters (p);
        }
        running = false;
    });

    // Reads the meters while the loop below publishes them, so the hand-over in the other
    // direction is under load too.
    std::thread reader ([&]
    {
        while (running)
            EXPECT_TRUE (std::isfinite (this->plugin->getTelemetry().outputPeakLeft));
    });

    int mixed = 0, blocks = 0;
    juce::AudioBuffer<float> buffer (2, 32);
    // Renders at least once, even if the setter has finished before the loop begins.
    while (running || blocks == 0)
    {
        buffer.clear();
        render (*this->plugin, buffer);
        const auto& current = Peer::current (*this->plugin);
        mixed += current.inputGainDb == current.outputGainDb ? 0 : 1;
        ++blocks;
    }

    // Both threads use the plugin and locals of this test, so they are joined before it ends.
    setter.join();
    reader.join();
    EXPECT_EQ (mixed, 0) << "over " << blocks << " blocks";
}

//==============================================================================
TYPED_TEST (StandardInsertFrame, TheMeterReaderGivesACopyEvenWhenEveryTryFails)
{
    this->renderBlock (2, 64, 0.5f);

    auto& meters = Peer::meters (*this->plugin);
    // Writes the meters during each try of the reader and stores the number of the try as the left
    // peak, so the copy returned tells which write it holds.
    struct Writer
    {
        pedagogical::InsertMeterBlock* block;
        int tries = 0;
    } writer { &meters };

    meters.betweenReadsTestContext = &writer;
    meters.betweenReadsTestHook = [] (void* context)
    {
        auto& w = *static_cast<Writer*> (context);
        pedagogical::StandardInsertTelemetry t;
        t.inputPeakLeft = (float) ++w.tries;
        t.inputChannels = 2;
        w.block->write (t);
    };

    const int before = meters.readCounter();
    const auto t = this->plugin->getTelemetry();
    meters.betweenReadsTestHook = nullptr;

    // Three tries are made, each spoiled by one write. The three writes move the counter by six,
    // and the last leaves a peak of 3.
    EXPECT_EQ (writer.tries, 3);
    EXPECT_EQ (t.inputPeakLeft, 3.0f) << "the fallback copies what the last write left";
    EXPECT_EQ (t.counter, before + 6) << "carrying the counter read after the copy";
}

TYPED_TEST (StandardInsertFrame, AMeterWriterStalledMidWriteStillLetsTheReaderThrough)
{
    this->renderBlock (2, 64, 0.5f);
    auto& meters = Peer::meters (*this->plugin);
    const int before = meters.readCounter();

    // Leaves the counter odd, as a writer stopped halfway would. The reader must give up after its
    // tries instead of waiting for an even value.
    meters.holdOddCounterForTesting();
    const auto t = this->plugin->getTelemetry();

    EXPECT_NEAR (t.inputPeakLeft, 0.5f, 1e-6f);
    // The odd counter is passed on, so a caller can tell this copy from a settled one.
    EXPECT_EQ (t.counter, before + 1);
}

TYPED_TEST (StandardInsertFrame, ASettledMeterReadCarriesItsCounter)
{
    this->renderBlock (2, 64, 0.5f);
    const auto t = this->plugin->getTelemetry();
    EXPECT_EQ (t.counter, Peer::meters (*this->plugin).readCounter());
    // An even counter means that no write was under way during the copy.
    EXPECT_EQ (t.counter % 2, 0);
}

} // namespace
