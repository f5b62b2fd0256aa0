#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <limits>
#include <memory>
#include <vector>

namespace engine
{
class LiveMidiBuffer;
class RecordingListener;
}

namespace zendrel
{
// A note played during a take, shown while recording; never committed as such.
struct LiveTakeNote
{
    int noteNumber = 60;
    int velocity = 100;
    int channel = 1;
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    bool sounding = false;
};

// One armed track of the running take.
struct TakeTrack
{
    juce::String trackId;
    int kind = 0; // 0 mono audio, 1 stereo audio, 2 MIDI
    double recordStartSeconds = 0.0;
    bool capturing = false;
    std::shared_ptr<engine::RecordingListener> thumbnail; // keeps the live waveform's owner alive
    juce::AudioThumbnail* audioThumbnail = nullptr;        // inside thumbnail, for drawing
    std::shared_ptr<engine::LiveMidiBuffer> liveMidi;
    std::vector<LiveTakeNote> notes;
};

// The running take, kept by the main component and drawn by the arrangement view.
struct TakeState
{
    int phase = 0; // 0 idle, 1 count-in, 2 recording, 3 finalising
    double startSeconds = 0.0;
    double positionSeconds = 0.0;
    double endSeconds = 0.0;
    double limitSeconds = std::numeric_limits<double>::max();
    std::vector<TakeTrack> tracks;
};
} // namespace zendrel
