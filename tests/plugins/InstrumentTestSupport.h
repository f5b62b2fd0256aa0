#pragma once

#include <engine/Edit.h>
#include <engine/Engine.h>
#include <engine/Plugin.h>
#include <engine/Realtime.h>
#include <memory>
#include <vector>

namespace instrumenttests
{

// An engine with an empty edit, for plugins that need one to be constructed.
struct EditHolder
{
    engine::Engine engine { "Zendrel tests", nullptr };
    std::unique_ptr<engine::Edit> edit = engine::createEmptyEdit (engine, juce::File());

    engine::PluginCreationInfo creationInfo (const juce::String& type) { return { *edit, type, true }; }
};

// Drives one plugin block by block, as the graph would, and keeps everything it wrote.
class BlockDriver
{
public:
    BlockDriver (engine::Plugin& p, double rate, int channels = 2)
        : plugin (p), sampleRate (rate), numChannels (channels), output ((size_t) channels)
    {
        plugin.baseClassInitialise ({ sampleRate, 512, 0.0 });
    }

    // Adds a MIDI message to the next block, at a sample offset from its start.
    void addMidi (const juce::MidiMessage& m, int sampleOffset)
    {
        midi->addMidiMessage (m, sampleOffset / sampleRate);
    }

    void flagAllNotesOff() { midi->isAllNotesOff = true; }

    // Renders one block of edit time [start, start + n / rate) and appends it to the output.
    void render (double start, int n, bool playing = true, bool rendering = false)
    {
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        engine::PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferStartSample = 0;
        rc.bufferNumSamples = n;
        rc.bufferForMidiMessages = midi.get();
        rc.editTime = { start, start + n / sampleRate };
        rc.isPlaying = playing;
        rc.isRendering = rendering;

        engine::callInRealtimeContext ([&] { plugin.applyToBuffer (rc); });
        midi->clear();

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                output[(size_t) ch].push_back (buffer.getSample (ch, i));
    }

    // Renders `total` samples from `start` in blocks of blockSize.
    void renderSpan (double start, int total, int blockSize = 512, bool playing = true)
    {
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            render (start + done / sampleRate, n, playing);
        }
    }

    const std::vector<float>& channel (int ch) const { return output[(size_t) ch]; }
    void clearOutput() { for (auto& c : output) c.clear(); }

    // Sample indices at which the first channel goes from silence to sound.
    std::vector<int> onsets() const
    {
        std::vector<int> result;
        const auto& left = output[0];
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f && (i == 0 || left[i - 1] == 0.0f))
                result.push_back ((int) i);
        return result;
    }

    engine::Plugin& plugin;
    const double sampleRate;

private:
    int numChannels;
    juce::AudioBuffer<float> buffer;
    std::unique_ptr<engine::MidiMessageArray> midi = std::make_unique<engine::MidiMessageArray>();
    std::vector<std::vector<float>> output;
};

} // namespace instrumenttests
