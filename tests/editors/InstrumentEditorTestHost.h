#pragma once

// A stand-in for the main window behind an instrument editor: the state it holds is the
// "track", a commit writes the after state as the real host does, every callback is logged as
// text, and the getters answer what the test sets.

#include "GrooveboxEditorTestHost.h"

#include "editors/InstrumentEditorComponent.h"

namespace zendrel::test
{

class InstrumentTestHost
{
public:
    explicit InstrumentTestHost (bool sampler = false)
    {
        track.isSampler = sampler ? 1 : 0;
        track.trackName = "Basse";
    }

    std::unique_ptr<InstrumentEditorComponent> makeEditor()
    {
        return std::make_unique<InstrumentEditorComponent> (
            track,
            [this] { log ("begin"); },
            [this] (const InstrumentEditorState& before, const InstrumentEditorState& after) {
                log ("commit");
                commits.push_back ({ before, after });
                track = after;
            },
            [this]() -> std::optional<InstrumentEditorState> {
                ++polls;
                if (trackGone)
                    return std::nullopt;
                return track;
            },
            [this] { log ("choose sample"); },
            [this] (int note, bool on) { auditions.add (juce::String (note) + (on ? " on" : " off")); },
            [this] { return telemetry; },
            [this] (const juce::String& controlId, bool remove) { log ((remove ? "forget " : "learn ") + controlId); });
    }

    juce::String takeLog()
    {
        auto text = calls.joinIntoString (" | ");
        calls.clear();
        return text;
    }

    void log (const juce::String& call) { calls.add (call); }

    InstrumentEditorState track;
    InstrumentEditorTelemetry telemetry;
    std::vector<std::pair<InstrumentEditorState, InstrumentEditorState>> commits;
    juce::StringArray calls, auditions;
    int polls = 0;
    bool trackGone = false;
};

inline juce::Slider& knobOf (juce::Component& editor, const juce::String& id)
{
    return controlById<juce::Slider> (editor, id);
}

// The middle of a knob's dial (its text box takes the bottom 19 pixels).
inline juce::Point<float> dialCentre (juce::Slider& knob)
{
    return { knob.getWidth() * 0.5f, (knob.getHeight() - 19) * 0.5f };
}

// A mono sine of the given length written as a 16-bit WAV file.
inline void writeSineWav (const juce::File& file, double seconds, double sampleRate = 44100.0, int channels = 1)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * sampleRate));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) channels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Runs the message loop until the editor's thumbnail has read its whole file.
inline bool waitForThumbnail (const InstrumentEditorComponent& editor, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (editor.getThumbnail().isFullyLoaded() && editor.getThumbnail().getTotalLength() > 0.0)
            return true;
        runMessageLoop (10);
    }
    return false;
}

} // namespace zendrel::test
