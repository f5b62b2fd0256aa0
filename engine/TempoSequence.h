#pragma once

#include <atomic>
#include <cmath>

namespace engine
{

// The edit's tempo: one tempo, 4/4. The tempo is written by the message thread and read
// atomically by the audio thread, so a Cursor may be used on the audio thread.
class TempoSequence
{
public:
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 300.0;
    static constexpr int beatsPerBar = 4;

    void setBpm (double bpm) noexcept
    {
        if (! std::isfinite (bpm))
            return;
        bpmValue.store (bpm < minBpm ? minBpm : (bpm > maxBpm ? maxBpm : bpm), std::memory_order_relaxed);
    }

    double getBpm() const noexcept { return bpmValue.load (std::memory_order_relaxed); }

    double toBeats (double seconds) const noexcept  { return seconds * getBpm() / 60.0; }
    double toSeconds (double beats) const noexcept  { return beats * 60.0 / getBpm(); }
    double getBarLengthSeconds() const noexcept     { return toSeconds ((double) beatsPerBar); }

    // The tempo section holding a time: with a single tempo there is one, starting at 0.
    struct Section
    {
        double startTime = 0.0;
        double startBeat = 0.0;
        double bpm = 120.0;
        double beatsPerSecond() const noexcept { return bpm / 60.0; }
    };

    // Walks edit time on the audio thread: set to a time, advance, read beats. O(1), lock-free.
    class Cursor
    {
    public:
        explicit Cursor (const TempoSequence& s) noexcept : sequence (&s) { set (0.0); }

        void set (double seconds) noexcept
        {
            time = seconds;
            section = sequence->getSectionAt (seconds);
        }

        void add (double seconds) noexcept { set (time + seconds); }

        double getTime() const noexcept  { return time; }
        double getBeats() const noexcept { return (time - section.startTime) * section.beatsPerSecond() + section.startBeat; }
        double getBpm() const noexcept   { return section.bpm; }
        const Section& getSection() const noexcept { return section; }

    private:
        const TempoSequence* sequence;
        double time = 0.0;
        Section section;
    };

    Section getSectionAt (double /*seconds*/) const noexcept { return { 0.0, 0.0, getBpm() }; }

private:
    std::atomic<double> bpmValue { 120.0 };
};

} // namespace engine
