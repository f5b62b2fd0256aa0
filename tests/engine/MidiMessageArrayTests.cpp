/*
 * Checks an array of timed MIDI messages: equal timestamps keep their order of adding when sorted,
 * messages past the fixed capacity are left out and counted, and adding, sorting and removing run
 * inside a realtime context.
 */
#include <engine/MidiMessageArray.h>
#include <gtest/gtest.h>

namespace
{

TEST (MidiMessageArray, SortIsStableByTimestamp)
{
    engine::MidiMessageArray a;
    a.addMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.002, 1);
    a.addMidiMessage (juce::MidiMessage::noteOn (1, 61, 0.5f), 0.001, 2);
    a.addMidiMessage (juce::MidiMessage::noteOff (1, 62), 0.002, 3);
    a.addMidiMessage (juce::MidiMessage::noteOn (1, 63, 0.5f), 0.001, 4);
    a.sortByTimestamp();

    // Timestamp 0.001 belongs to sources 2 and 4, 0.002 to 1 and 3; within each pair the one added
    // first stays first.
    const std::uint64_t expected[] = { 2, 4, 1, 3 };
    ASSERT_EQ (a.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (a[i].sourceId, expected[i]) << i;
}

TEST (MidiMessageArray, DropsBeyondCapacity)
{
    engine::MidiMessageArray a;
    for (int i = 0; i < engine::MidiMessageArray::capacity + 3; ++i)
        a.addMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);
    EXPECT_EQ (a.size(), engine::MidiMessageArray::capacity);
    EXPECT_EQ (a.getNumDropped(), 3);
}

} // namespace

#include <engine/Realtime.h>

namespace
{

TEST (MidiMessageArray, AddAndSortStayRealtimeSafe)
{
    auto a = std::make_unique<engine::MidiMessageArray>();
    engine::callInRealtimeContext ([&]
    {
        // Times fall from 0.016 to 0.001, so sorting has to reverse all sixteen.
        for (int i = 0; i < 16; ++i)
            a->addMidiMessage (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 0.001 * (16 - i));
        a->sortByTimestamp();
        a->remove (0);
    });
    EXPECT_EQ (a->size(), 15);
}

} // namespace
