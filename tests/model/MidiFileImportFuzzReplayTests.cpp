// Replays the MIDI file fuzzing corpus, and a fixed set of mutations of it, through the entry
// function that the libFuzzer target uses, so the ordinary build checks the same properties.

#include "fuzz/MidiFileImportFuzzEntry.h"
#include "fuzz/MidiFileMutations.h"

#include "FuzzCorpus.h"
#include <gtest/gtest.h>

namespace
{
juce::File corpusFolder() { return fuzzcorpus::folder ("midi-file"); }
std::vector<std::pair<juce::String, std::string>> seeds() { return fuzzcorpus::seeds ("midi-file"); }

juce::String check (const std::string& input)
{
    return zendrelfuzz::checkMidiFileImportInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
}

bool imports (const std::string& input)
{
    auto model = zendrelfuzz::midiImportReferenceProject();
    pedagogical::MidiFileImportReport report;
    juce::String error;
    juce::MemoryInputStream stream (input.data(), input.size(), false);
    return pedagogical::readMidiStreamIntoProject (stream, model, true, report, error);
}

TEST (MidiFileImportFuzzReplay, SeedCorpusHoldsItsProperties)
{
    const auto corpus = seeds();
    ASSERT_GE (corpus.size(), 20u) << corpusFolder().getFullPathName();

    for (const auto& [name, bytes] : corpus)
    {
        EXPECT_EQ (check (bytes), "") << name;
        EXPECT_EQ (imports (bytes), name.startsWith ("valid-")) << name;
    }
}

TEST (MidiFileImportFuzzReplay, DeterministicMutationsHoldTheProperties)
{
    juce::Random random (20261217);
    int refused = 0, accepted = 0;

    for (const auto& [name, bytes] : seeds())
    {
        for (int i = 0; i < 300; ++i)
        {
            // Up to three edits in a row, so that later checks are reached past earlier ones.
            auto input = zendrelfuzz::mutateMidiFile (bytes, random);
            for (int more = random.nextInt (3); more > 0; --more)
                input = zendrelfuzz::mutateMidiFile (input, random);

            const auto broken = check (input);
            ASSERT_EQ (broken, "") << "mutation " << i << " of " << name << ": "
                                   << juce::String::toHexString (input.data(), (int) input.size()).toStdString();

            (imports (input) ? accepted : refused)++;
        }
    }

    // Both outcomes occur, so the mutations reach past the header into the import.
    EXPECT_GT (accepted, 1000);
    EXPECT_GT (refused, 1000);
}
} // namespace
