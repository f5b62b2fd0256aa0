/*
 * Runs 300 random clip operations on a fresh starting model for each seed from 1 to 30, stopping
 * at the first failure.
 */
#include "RandomModelEditing.h"

#include <gtest/gtest.h>

using namespace modeltest;

TEST (RandomClipOperations, EverySequenceKeepsTheModelInvariants)
{
    InvariantOptions options;
    options.clipChannels = mediaChannels;
    const auto operations = clipOperations();

    for (juce::int64 seed = 1; seed <= 30; ++seed)
        ASSERT_TRUE (runRandomOperations (operations, randomStartingModel(), seed, 300, options));
}
