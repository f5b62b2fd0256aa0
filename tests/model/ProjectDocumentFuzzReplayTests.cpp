// Replays the project document fuzzing corpus, and a fixed set of mutations of it, through the
// entry function that the libFuzzer target uses, so the ordinary build checks the same properties.

#include "DocumentTestSupport.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"
#include "fuzz/ProjectDocumentMutations.h"

#include "FuzzCorpus.h"
#include <gtest/gtest.h>

using namespace documenttest;

namespace
{
juce::File corpusFolder() { return fuzzcorpus::folder ("project-document"); }
std::vector<std::pair<juce::String, std::string>> seeds() { return fuzzcorpus::seeds ("project-document"); }

juce::String check (const std::string& input)
{
    return zendrelfuzz::checkProjectDocumentInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
}

TEST (ProjectDocumentFuzzReplay, SeedCorpusHoldsItsProperties)
{
    const auto corpus = seeds();
    ASSERT_GE (corpus.size(), 15u) << corpusFolder().getFullPathName();

    int validSeeds = 0;

    for (const auto& [name, bytes] : corpus)
    {
        EXPECT_EQ (check (bytes), "") << name;

        if (name.startsWith ("valid-"))
        {
            pedagogical::ProjectModel model;
            juce::String error;
            EXPECT_TRUE (pedagogical::readProjectDocumentText (bytes.data(), bytes.size(), juce::File ("/tmp"), model, error))
                << name << ": " << error;
            ++validSeeds;
        }
    }

    EXPECT_EQ (validSeeds, 9) << "a valid document of every version, and one with every instrument";
}

TEST (ProjectDocumentFuzzReplay, DeterministicMutationsHoldTheProperties)
{
    juce::Random random (20261217);
    int refused = 0, accepted = 0;

    for (const auto& [name, bytes] : seeds())
    {
        for (int i = 0; i < 400; ++i)
        {
            // Up to three edits in a row, so that later checks are reached past earlier ones.
            auto input = zendrelfuzz::mutateDocument (bytes, random);
            for (int more = random.nextInt (3); more > 0; --more)
                input = zendrelfuzz::mutateDocument (input, random);

            const auto broken = check (input);
            ASSERT_EQ (broken, "") << "mutation " << i << " of " << name << ":\n" << input.substr (0, 2000);

            pedagogical::ProjectModel model;
            juce::String error;
            (pedagogical::readProjectDocumentText (input.data(), input.size(), juce::File ("/tmp"), model, error) ? accepted : refused)++;
        }
    }

    // Both outcomes occur, so the mutations reach past the parser into the checks.
    EXPECT_GT (accepted, 100);
    EXPECT_GT (refused, 1000);
}
} // namespace
