#pragma once

#include "AudioFileCache.h"
#include "QuietTimeSliceThread.h"
#include "TransportControl.h"
#include "WaveAudioClip.h"
#include <memory>
#include <vector>

namespace engine
{

// Brings into memory, off the audio thread, the part of each clip's mapped file that live
// playback is about to read: from the play position (and the loop start, when looping) a few
// seconds ahead. Without it the audio thread's first read of a page would wait for the disk.
class ClipReadAhead : public juce::TimeSliceClient
{
public:
    static constexpr double secondsAhead = 3.0;

    ClipReadAhead (QuietTimeSliceThread&, const PlayState&);
    ~ClipReadAhead() override;

    struct Clip
    {
        WaveAudioClip::Ptr clip;
        std::shared_ptr<MappedAudioSource> source;
    };

    // Message thread: the clips of the graph now playing.
    void setClips (std::vector<Clip>);
    // Reads ahead from the position now, without waiting for the next round. While the
    // transport is stopped nothing is read until this is called.
    void wakeUp();

    int useTimeSlice() override;

private:
    QuietTimeSliceThread& thread;
    const PlayState& state;
    juce::SpinLock lock;
    std::shared_ptr<const std::vector<Clip>> clips;

    void readAhead (const std::vector<Clip>&, double from) const;
};

} // namespace engine
