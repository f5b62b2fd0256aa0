/*
 * Checks what a recording keeps when the disk is slow, when it is full, and while the file is
 * still being written. Samples go in through push on the realtime side, and useTimeSlice, run by
 * the engine's writer thread or called directly by a test, moves them to the file. finish marks
 * the end of the input; the writer then needs further time slices until one returns a negative
 * value, and only after that are the final counts and the file compared.
 */
#include "DeviceTestSupport.h"
#include <engine/RecordingWriter.h>

using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

// Never zero, so that silence standing for lost samples shows.
float signalAt (juce::int64 n) { return (float) (n % 48000 + 1) / 48000.0f; }

// Holds the engine's writer thread until released, as a slow disk would.
struct WriterStall : juce::TimeSliceClient
{
    // Sets entered first, so the test knows that the thread is inside, then keeps it there while
    // held is true. The negative result tells the time slice thread to drop this client, so it
    // stalls the thread once.
    int useTimeSlice() override
    {
        entered.store (true);
        while (held.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return -1;
    }
    std::atomic<bool> held { true }, entered { false };
};

struct StallCase
{
    const char* name;
    // Turned into a block number: 10 s is block 1875 of the 2250 that make up 12 s, while 100 s
    // gives 18750, which the loop never reaches, so the release after the stop applies.
    double stallUntil;   // seconds of recording; beyond the stop: released after the stop
};

class StalledWriter : public ::testing::TestWithParam<StallCase> {};

// 12 s recorded while the writer thread is held up for longer than its 8 s buffer: what was
// lost is silence of its length, and every sample after it keeps its time.
TEST_P (StalledWriter, KeepsTheTakeOnTheTimelineAndReportsTheLoss)
{
    const auto c = GetParam();
    LiveTestEngine t;
    auto edit = t.makeEdit (1);
    auto* track = edit->getAudioTrack (0);
    ASSERT_TRUE (t.devices().getWaveInDevice (0)->setBitDepth (32)); // float: samples compare exactly
    auto* in = findInstance (*edit, "In 1");
    ASSERT_TRUE (in->setTarget (*track, true).wasOk());
    in->setRecordingEnabled (*track, true);

    auto& transport = edit->getTransport();
    transport.record (false, false);
    ASSERT_TRUE (transport.isRecording());

    WriterStall stall;
    auto& writerThread = t.devices().getWriterThread();
    writerThread.addTimeSliceClient (&stall);
    writerThread.notify();
    // No audio runs until the writer thread is known to be held; otherwise it could write some of
    // the first blocks and the stall would begin at an unknown time.
    while (! stall.entered.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    auto input = [] (int, juce::int64 n) { return signalAt (n); };
    const double seconds = 12.0;
    const auto stallBlocks = (int) (c.stallUntil * rate / t.device().blockSize);
    for (int b = 0; b < (int) (seconds * rate / t.device().blockSize); ++b)
    {
        if (b == stallBlocks)
            stall.held.store (false);
        t.device().runBlock (input);
    }
    transport.stop (false, false);
    stall.held.store (false);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! in->isRecordingActive (*track); }, 10000, &t.device())) << c.name;
    writerThread.removeTimeSliceClient (&stall);
    ASSERT_EQ (track->getClips().size(), 1) << c.name;
    auto* take = dynamic_cast<engine::WaveAudioClip*> (track->getClips()[0].get());
    EXPECT_NEAR (take->getPosition().getLength(), seconds, 1.0 / rate) << c.name << ": the take ends where it was stopped";

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (take->getSourceFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> data (1, (int) reader->lengthInSamples);
    reader->read (&data, 0, data.getNumSamples(), 0, true, false);

    const auto reports = edit->getEditInputDevices().takeRecordingReports();
    ASSERT_EQ (reports.size(), 1u) << c.name;
    EXPECT_EQ (reports[0].file, take->getSourceFile());
    EXPECT_FALSE (reports[0].writeFailed);
    const auto lost = reports[0].samplesLost;
    EXPECT_GT (lost, 0) << c.name;

    // Samples are either what came in at their time, or silence standing for lost ones.
    juce::int64 silent = 0, misplaced = 0;
    for (int i = 0; i < data.getNumSamples(); ++i)
    {
        const auto v = data.getSample (0, i);
        silent += v == 0.0f ? 1 : 0;
        // Recording starts with the device's first block, so sample i of the file should be
        // signalAt (i). Silence put in with the wrong length would shift every later sample and
        // show up here.
        misplaced += (v != 0.0f && v != signalAt (i)) ? 1 : 0;
    }
    EXPECT_EQ (misplaced, 0) << c.name;
    EXPECT_EQ (silent, lost) << c.name;
    EXPECT_TRUE (edit->getEditInputDevices().takeRecordingReports().empty()) << "each report is taken once";
}

INSTANTIATE_TEST_SUITE_P (Stalls, StalledWriter,
                          ::testing::Values (StallCase { "stalled for the first 10 s", 10.0 },
                                             StallCase { "stalled past the stop", 100.0 }));

// A crash during a take keeps what the file's header last counted: the header follows the data
// while the recording runs, first with the first block written, then at least once a second.
TEST (RecordingWriter, TheFileOnDiskIsAWholeWaveFileWhileItIsWritten)
{
    const juce::TemporaryFile temporary (".wav");
    const auto file = temporary.getFile();
    auto writer = engine::RecordingWriter::create (file, rate, 2, 24, nullptr);
    ASSERT_NE (writer, nullptr);

    // Opens the file afresh on each call, so the length is what the header on disk says at that
    // moment; -1 means that it can't be read as a wave file.
    auto samplesOnDisk = [&file] {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : (juce::int64) -1;
    };
    juce::AudioBuffer<float> block (2, 1001); // an odd length: 24-bit frames leave an odd byte count
    block.clear();
    // Only the second channel gets a signal, so swapped channels would show when the file is read
    // back.
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (1, i, 0.5f);
    auto pushBlock = [&] {
        engine::callInRealtimeContext ([&] { writer->push (block.getArrayOfReadPointers(), 2, 0, block.getNumSamples()); });
    };

    pushBlock();
    writer->useTimeSlice();
    EXPECT_EQ (samplesOnDisk(), 1001) << "the first block is counted at once";

    pushBlock();
    // The condition itself runs the writer, over and over, until the header counts both blocks: 2
    // * 1001 = 2002.
    ASSERT_TRUE (runMessageLoopUntil ([&] { writer->useTimeSlice(); return samplesOnDisk() == 2002; }, 2000))
        << "the next update comes within a second: " << samplesOnDisk();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> data (2, 2002);
    reader->read (&data, 0, 2002, 0, true, true);
    EXPECT_NEAR (data.getSample (1, 2001), 0.5f, 1.0e-6f);
    EXPECT_EQ (data.getSample (0, 2001), 0.0f);
    reader.reset();

    writer->finish();
    while (writer->useTimeSlice() >= 0) {}
    EXPECT_EQ (samplesOnDisk(), 2002);
}

// A stream that takes only so many bytes, as a full disk does.
class LimitedStream : public juce::OutputStream
{
public:
    LimitedStream (juce::MemoryBlock& target, size_t limitBytes) : out (target, false), limit (limitBytes) {}
    void flush() override { out.flush(); }
    bool setPosition (juce::int64 p) override { return out.setPosition (p); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t numBytes) override
    {
        // Refuses a write as a whole, with nothing stored in part. The limit is held against the
        // current position, so rewriting the header near the start still works after the data has
        // reached the limit.
        if ((size_t) out.getPosition() + numBytes > limit)
            return false;
        return out.write (data, numBytes);
    }

private:
    juce::MemoryOutputStream out;
    size_t limit;
};

TEST (RecordingWriter, AFullDiskKeepsWhatWasWrittenAndSaysSo)
{
    juce::MemoryBlock file;
    // Room for 30000 samples of 4 bytes after the first 44 bytes, while the loop below pushes 48
    // blocks of 1000.
    auto writer = engine::RecordingWriter::create (std::make_unique<LimitedStream> (file, 44 + 4 * 30000), juce::File(),
                                                   rate, 1, 32, nullptr);
    ASSERT_NE (writer, nullptr);

    juce::AudioBuffer<float> block (1, 1000);
    for (int i = 0; i < 1000; ++i)
        block.setSample (0, i, 0.25f);
    for (int b = 0; b < 48; ++b)
    {
        engine::callInRealtimeContext ([&] { writer->push (block.getArrayOfReadPointers(), 1, 0, 1000); });
        writer->useTimeSlice();
    }
    writer->finish();
    while (writer->useTimeSlice() >= 0) {}

    EXPECT_TRUE (writer->hasWriteFailed());
    EXPECT_TRUE (writer->getReport().writeFailed);
    EXPECT_EQ (writer->getNumSamplesPushed(), 48000);
    // A refused write stores none of its samples, so the count may stop short of 30000; the next
    // check sets how far short it may be.
    EXPECT_LE (writer->getNumSamplesWritten(), 30000);
    EXPECT_GT (writer->getNumSamplesWritten(), 20000);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (file, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, writer->getNumSamplesWritten()) << "the clip is as long as its file";
}
} // namespace
