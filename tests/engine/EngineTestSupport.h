/*
 * Gives the engine tests a throwaway engine, WAV files with known samples, a way to pull audio
 * without a device, and plugins that record what they are asked to do. A test makes a TestEngine,
 * gets an edit from it, and fills tracks with clips from writeWav or writeDc. OfflineDriver then
 * builds a playback context on that edit and calls it block by block on the test's own thread. The
 * plugins gather their results inside applyToBuffer, so a test reads them after the blocks have
 * run.
 */
#pragma once

#include <engine/Edit.h>
#include <engine/EditPlaybackContext.h>
#include <engine/Realtime.h>
#include <gtest/gtest.h>
#include "support/TemporaryFolders.h"
#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace enginetest
{

// An engine whose settings file and media live in a private temporary folder of its own (test
// processes run in parallel, and other users' runs share the temporary folder).
struct TestEngine
{
    TestEngine()
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE (folder.isDirectory()) << "no private temporary folder";
        engine.getPropertyStorage().setPropertiesFile (folder.getChildFile ("settings.xml"));
    }

    ~TestEngine()
    {
        engine.getPropertyStorage().flush(); // nothing left to write into the folder once it is gone
    }

    std::unique_ptr<engine::Edit> makeEdit (int numTracks = 0)
    {
        auto edit = engine::createEmptyEdit (engine, folder.getChildFile ("session.tracktionedit"));
        edit->ensureNumberOfAudioTracks (numTracks);
        return edit;
    }

private:
    // Declaration order matters here: folder copies from temporary, so temporary must come first.
    // Destruction runs in reverse, so the engine goes while the folder's owner still exists.
    zendrel::test::PrivateTemporaryFolder temporary { "zendrel-engine-test" };

public:
    const juce::File folder = temporary.folder;
    engine::Engine engine { "ZendrelEngineTests", nullptr };
};

// Writes a WAV file; channel c, sample i = fn (c, i). 32-bit float keeps values exact.
inline juce::File writeWav (const juce::File& file, int channels, double rate, int numSamples,
                            const std::function<float (int, int)>& fn, int bits = 32)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, fn (c, i));

    // A JUCE output stream on an existing file starts at its end, so without the delete a second
    // take would be appended to the first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. It is destroyed on return, which completes the
    // file before the caller can open it.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                      (unsigned int) channels, bits, {}, 0));
    EXPECT_NE (w, nullptr);
    if (w != nullptr)
        w->writeFromAudioSampleBuffer (b, 0, numSamples);
    return file;
}

inline juce::File writeDc (const juce::File& file, int channels, double rate, double seconds, float value)
{
    // Rounds rather than truncates, so a product that lands just under a whole number does not
    // lose a sample.
    return writeWav (file, channels, rate, (int) std::lround (seconds * rate), [value] (int, int) { return value; });
}

// Drives an edit's graph directly, as a device would, from the calling thread.
struct OfflineDriver
{
    OfflineDriver (engine::Edit& e, double rate = 48000.0, int block = 512, double start = 0.0)
        : edit (e), blockSize (block)
    {
        state.position.store (start);
        state.unloopedPosition.store (start);
        context = std::make_unique<engine::EditPlaybackContext> (edit, state, rate, block, true);
    }

    // Renders numSamples (in blocks) and returns them, stereo.
    juce::AudioBuffer<float> run (int numSamples, bool playing = true)
    {
        state.playing.store (playing);
        juce::AudioBuffer<float> out (2, numSamples);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int done = 0; done < numSamples; done += blockSize)
        {
            // The last block may be short: 4800 samples in blocks of 512 give nine full blocks and
            // one of 192.
            const int n = std::min (blockSize, numSamples - done);
            engine::callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, n); });
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, block, c, 0, n);
        }
        return out;
    }

    engine::Edit& edit;
    int blockSize;
    engine::PlayState state;
    // Declared after state, so the context is destroyed before the state it was built with.
    std::unique_ptr<engine::EditPlaybackContext> context;
};

// Records the MIDI it receives, with absolute sample positions; never allocates while running.
class MidiCapturePlugin : public engine::Plugin
{
public:
    static constexpr const char* xmlTypeName = "testMidiCapture";

    struct Event
    {
        juce::int64 sample = 0;
        int note = 0;
        bool isOn = false;
        bool allNotesOff = false;
    };

    explicit MidiCapturePlugin (const engine::PluginCreationInfo& i) : Plugin (i) {}

    juce::String getName() const override { return "MIDI capture"; }
    juce::String getPluginType() override { return xmlTypeName; }
    void initialise (const engine::PluginInitialisationInfo& info) override { rate = info.sampleRate; }
    void deinitialise() override {}
    bool takesMidiInput() override { return true; }

    void applyToBuffer (const engine::PluginRenderContext& rc) override
    {
        if (rc.bufferForMidiMessages == nullptr)
            return;
        if (rc.bufferForMidiMessages->isAllNotesOff)
            add ({ samplesSeen, -1, false, true });
        // Time stamps are seconds from the start of the block: at 48000 Hz, 0.005 s in a block
        // that starts at sample 512 is recorded as 512 + 240 = 752.
        for (auto& m : *rc.bufferForMidiMessages)
            if (m.isNoteOnOrOff())
                add ({ samplesSeen + (juce::int64) std::llround (m.getTimeStamp() * rate), m.getNoteNumber(), m.isNoteOn(), false });
        // Moves on only after the loop, since the events above are placed relative to the block's
        // start.
        samplesSeen += rc.bufferNumSamples;
    }

    std::vector<Event> events() const { return { captured.begin(), captured.begin() + count }; }
    std::vector<Event> notes (bool on) const
    {
        std::vector<Event> r;
        // An all-notes-off entry also has isOn false, so it must be excluded or it would count as
        // a note-off.
        for (auto& e : events())
            if (! e.allNotesOff && e.isOn == on)
                r.push_back (e);
        return r;
    }
    bool sawAllNotesOff() const
    {
        for (auto& e : events())
            if (e.allNotesOff)
                return true;
        return false;
    }
    // Leaves samplesSeen alone, so later events keep counting from the same origin.
    void clear() { count = 0; }

    juce::int64 samplesSeen = 0;

private:
    double rate = 48000.0;
    std::array<Event, 4096> captured {};
    int count = 0;

    void add (Event e) noexcept
    {
        // Once the 4096 entries are full, further events are dropped, as growing would allocate on
        // the audio thread.
        if (count < (int) captured.size())
            captured[(size_t) count++] = e;
    }
};

// Counts its calls and whether it is initialised; optionally reports a tail.
class ProbePlugin : public engine::Plugin
{
public:
    explicit ProbePlugin (const engine::PluginCreationInfo& i, double tail = 0.0) : Plugin (i), tailSeconds (tail) {}

    juce::String getName() const override { return "Probe"; }
    juce::String getPluginType() override { return "testProbe"; }
    void initialise (const engine::PluginInitialisationInfo&) override { ++initialiseCount; }
    void deinitialise() override { ++deinitialiseCount; }
    void applyToBuffer (const engine::PluginRenderContext& rc) override
    {
        calls.fetch_add (1);
        // Stays true once any block has seen it. The load and store are separate steps, which
        // relies on one thread calling at a time.
        sawRendering.store (sawRendering.load() || rc.isRendering);
        sawPlaying.store (sawPlaying.load() || rc.isPlaying);
    }
    double getTailLength() const override { return tailSeconds; }
    bool noTail() override { return tailSeconds <= 0.0; }

    // Atomic because a driver thread may be in applyToBuffer while the test thread reads the
    // count.
    std::atomic<int> calls { 0 };
    std::atomic<bool> sawRendering { false }, sawPlaying { false };
    int initialiseCount = 0, deinitialiseCount = 0;
    double tailSeconds;
};

} // namespace enginetest
