#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <array>
#include <cstdint>

namespace engine
{

// A MIDI message with the id of the source that produced it. The message's own
// timestamp holds seconds from the start of the block being processed.
struct MidiMessageWithSource : public juce::MidiMessage
{
    MidiMessageWithSource() = default;
    MidiMessageWithSource (const juce::MidiMessage& m, std::uint64_t source = 0) : juce::MidiMessage (m), sourceId (source) {}

    std::uint64_t sourceId = 0;
};

// The MIDI of one block. Its storage is fixed, so adding, removing and sorting on the
// audio thread never allocates; messages beyond the capacity are dropped (and counted).
// Short messages (up to 8 bytes) are stored inline by juce::MidiMessage; longer ones
// (System Exclusive) must never be added on the audio thread.
class MidiMessageArray
{
public:
    static constexpr int capacity = 1024;

    MidiMessageArray() = default;

    // Set when playback stops, jumps or loops: instruments must silence every voice.
    bool isAllNotesOff = false;

    int size() const noexcept    { return numMessages; }
    bool isEmpty() const noexcept { return numMessages == 0; }
    int getNumDropped() const noexcept { return numDropped; }

    MidiMessageWithSource& operator[] (int i) noexcept             { return messages[(size_t) i]; }
    const MidiMessageWithSource& operator[] (int i) const noexcept { return messages[(size_t) i]; }

    MidiMessageWithSource* begin() noexcept             { return messages.data(); }
    MidiMessageWithSource* end() noexcept               { return messages.data() + numMessages; }
    const MidiMessageWithSource* begin() const noexcept { return messages.data(); }
    const MidiMessageWithSource* end() const noexcept   { return messages.data() + numMessages; }

    // timeSeconds: from the start of the block.
    bool addMidiMessage (const juce::MidiMessage& m, double timeSeconds, std::uint64_t sourceId = 0) noexcept
    {
        if (numMessages >= capacity)
        {
            ++numDropped;
            return false;
        }

        auto& slot = messages[(size_t) numMessages++];
        slot = MidiMessageWithSource (m, sourceId);
        slot.setTimeStamp (timeSeconds);
        return true;
    }

    void clear() noexcept
    {
        numMessages = 0;
        numDropped = 0;
        isAllNotesOff = false;
    }

    void remove (int index) noexcept
    {
        if (index < 0 || index >= numMessages)
            return;
        std::move (begin() + index + 1, end(), begin() + index);
        --numMessages;
    }

    // Stable by timestamp, in place: insertion sort, which never allocates (std::stable_sort may).
    void sortByTimestamp() noexcept
    {
        for (int i = 1; i < numMessages; ++i)
        {
            if (! (messages[(size_t) i].getTimeStamp() < messages[(size_t) i - 1].getTimeStamp()))
                continue;

            auto moving = std::move (messages[(size_t) i]);
            int j = i - 1;
            while (j >= 0 && moving.getTimeStamp() < messages[(size_t) j].getTimeStamp())
            {
                messages[(size_t) j + 1] = std::move (messages[(size_t) j]);
                --j;
            }
            messages[(size_t) j + 1] = std::move (moving);
        }
    }

    // Appends another block's messages shifted by offsetSeconds.
    void mergeFrom (const MidiMessageArray& other, double offsetSeconds = 0.0) noexcept
    {
        for (auto& m : other)
            addMidiMessage (m, m.getTimeStamp() + offsetSeconds, m.sourceId);
        isAllNotesOff = isAllNotesOff || other.isAllNotesOff;
    }

private:
    std::array<MidiMessageWithSource, (size_t) capacity> messages {};
    int numMessages = 0;
    int numDropped = 0;
};

} // namespace engine
