// A knob of the instrument editor turned while the audio thread plays the instrument: the new
// settings are heard within the playback, without a rebuild, and the message thread's writes
// never race the audio thread's reads (run this one under ThreadSanitizer too). The synthesiser
// changes its sounding voice; the sampler tunes a voice when it starts, so its track plays a run
// of short gated notes and the notes after the drag carry the change.

#include "InstrumentHostSupport.h"

#include <thread>

namespace zendrel::test
{
namespace
{
struct PlaybackCase
{
    const char* name;
    const char* type;
    const char* knobId;
    float pixelsUp;
    bool brighter; // what the drag does to the sound
};

class KnobDuringPlayback : public InstrumentHostFixture, public ::testing::WithParamInterface<PlaybackCase>
{
};

TEST_P (KnobDuringPlayback, IsHeardWhileTheAudioThreadRenders)
{
    const auto& c = GetParam();
    const auto id = makeInstrumentProject (c.type);
    if (juce::String (c.type) == pedagogical::samplerInstrumentType)
    {
        auto& t = *model().findInstrumentTrack (id);
        t.sampler.mode = 1;
        ASSERT_EQ (t.clips.size(), 1u);
        auto& clip = t.clips[0];
        clip.notes.clear();
        for (int i = 0; i < 16; ++i)
            model().addMidiNote (clip, playedNote, 0.25 * i, 0.2, 100);
        main->syncEngineFromProject (false);
        main->rememberSavedProjectState();
    }
    main->showInstrumentEditor (id);
    auto* editor = instrumentEditor (id);
    ASSERT_NE (editor, nullptr);
    auto* synth = synthPlugin (id);
    auto* sampler = samplerPlugin (id);
    auto& knob = controlWithId<juce::Slider> (*editor, c.knobId);
    auto& dev = device();

    main->getEdit()->getTransport().play();

    // The device's own thread: blocks at about the pace of real time, while the message thread's
    // steps go on, but never more than a few blocks past the last step's, so that the note still
    // sounds at the end however slowly this thread runs (under a sanitizer, say).
    constexpr int lead = 3;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, allowed { 0 };
    std::thread audioThread ([&] {
        while (! done.load())
        {
            if (blocks.load() < allowed.load())
            {
                dev.runBlock();
                blocks.fetch_add (1);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    });
    const auto waitForBlocks = [&] (int count) {
        const int target = blocks.load() + count;
        allowed = target + lead;
        while (blocks.load() < target)
            enginetest::runMessageLoopFor (2);
    };

    waitForBlocks (40);
    const juce::Point<float> centre { knob.getWidth() * 0.5f, knob.getHeight() * 0.35f };
    MouseGesture drag (knob);
    drag.down (centre);
    for (int i = 1; i <= 12; ++i)
    {
        drag.drag (centre.translated (0.0f, -c.pixelsUp * (float) i / 12.0f));
        editor->timerCallback(); // the editor's poll reads the meters meanwhile
        waitForBlocks (1);
    }
    drag.up (centre.translated (0.0f, -c.pixelsUp));
    const int blocksBeforeEnd = blocks.load();
    waitForBlocks (40);
    done = true;
    audioThread.join();
    main->getEdit()->getTransport().stop (false, false);

    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_EQ (synthPlugin (id), synth) << "no rebuild";
    EXPECT_EQ (samplerPlugin (id), sampler);

    // The start of the note against its end, both away from the drag.
    const auto& out = dev.output;
    const int block = dev.blockSize;
    ASSERT_GT (out.getNumSamples(), (blocksBeforeEnd + 30) * block);
    juce::AudioBuffer<float> early (1, 20 * block), late (1, 20 * block);
    early.copyFrom (0, 0, out, 0, 10 * block, 20 * block);
    late.copyFrom (0, 0, out, 0, out.getNumSamples() - 25 * block, 20 * block);
    ASSERT_GT (early.getMagnitude (0, 0, early.getNumSamples()), 0.05f);
    ASSERT_GT (late.getMagnitude (0, 0, late.getNumSamples()), 0.05f);
    if (c.brighter)
        EXPECT_GT (brightness (late), 1.3 * brightness (early));
    else
        EXPECT_LT (brightness (late), 0.6 * brightness (early));
}

INSTANTIATE_TEST_SUITE_P (
    Table, KnobDuringPlayback,
    ::testing::Values (PlaybackCase { "synthesiser_cutoff_down", "synth", "instrument-synth-cutoff", -90.0f, false },
                       PlaybackCase { "sampler_transposed_up", "sampler", "instrument-sampler-transpose", 90.0f, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel::test
