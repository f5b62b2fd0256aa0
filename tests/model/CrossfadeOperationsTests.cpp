/*
 * Exercises the crossfades between two neighbouring clips: how long one may be, how it is added,
 * resized and removed, and what happens when a clip is split. The longest duration comes from the
 * unused source on either side of the junction, and both adding and resizing are limited by it.
 * Clips are named in timeline order, left then right. Most tests use makeJunction, which puts the
 * pair on the second track, so results are read from index 1.
 */
#include "ModelBuilders.h"
#include "ModelInvariants.h"

#include <gtest/gtest.h>
#include <limits>

using namespace modeltest;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

/** "L" (2 s, leftHandle seconds of source after it) followed by "R" at rightStart with
    rightHandle seconds of source before it. */
ProjectModel makeJunction (double rightStart, double leftHandle, double rightHandle)
{
    ProjectModel model;
    // An empty track in front, so that an operation which looked at the first track alone would
    // fail.
    addTrack (model, "first");
    auto& track = addTrack (model, "t");
    addClip (model, track, "L", 0.0, 2.0, 0.0, 2.0 + leftHandle);
    addClip (model, track, "R", rightStart, 2.0, rightHandle, rightHandle + 4.0);
    return model;
}
}

TEST (Crossfades, JunctionAndMaximumFollowTheGapAndTheHandles)
{
    struct Case { const char* name; double rightStart, leftHandle, rightHandle, maximum; };
    // Both clips must supply source beyond the junction, so the maximum is twice the smaller
    // handle: handles of 1 and 0.3 s give 0.6 s. If either handle is zero, no crossfade is
    // possible. A gap or an overlap of 2 ms still counts as a junction; a gap of 3 ms does not.
    const Case cases[] = {
        { "gap 3 ms", 2.003, 1.0, 1.0, 0.0 },
        { "gap 2 ms", 2.002, 1.0, 1.0, 2.0 },
        { "overlap 2 ms", 1.998, 1.0, 1.0, 2.0 },
        { "right handle smaller", 2.0, 1.0, 0.3, 0.6 },
        { "left handle smaller", 2.0, 0.25, 1.0, 0.5 },
        { "left shows its source to the end", 2.0, 0.0, 1.0, 0.0 },
        { "right starts at its source", 2.0, 1.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto model = makeJunction (c.rightStart, c.leftHandle, c.rightHandle);
        EXPECT_NEAR (model.getMaxCrossfadeDuration ("L", "R"), c.maximum, 1.0e-12) << c.name;
        // Swapped ids do not describe a junction, so the answer is zero even where a crossfade is
        // possible.
        EXPECT_EQ (model.getMaxCrossfadeDuration ("R", "L"), 0.0) << c.name;

        const auto before = modelFingerprint (model);
        EXPECT_EQ (model.toggleCrossfade ("L", "R", 1.0), c.maximum > 0.0) << c.name;

        if (c.maximum > 0.0)
        {
            ASSERT_EQ (model.tracks[1].crossfades.size(), 1u) << c.name;
            // One second is requested, so rows with a maximum of 2 s store 1 s and the others
            // store their maximum.
            EXPECT_NEAR (model.tracks[1].crossfades[0].durationSeconds, std::min (1.0, c.maximum), 1.0e-12) << c.name;
        }
        else
        {
            EXPECT_EQ (modelFingerprint (model), before) << c.name;
        }

        if (c.rightStart >= 2.0)   // overlapping clips are no valid project, only a junction
        {
            EXPECT_TRUE (holdsInvariants (model)) << c.name;
        }
    }
}

TEST (Crossfades, ToggleAddsAtMostTheMaximumAndRemovesAgain)
{
    auto model = makeJunction (2.0, 1.0, 0.3);
    EXPECT_TRUE (model.toggleCrossfade ("L", "R", 1.0));
    ASSERT_EQ (model.tracks[1].crossfades.size(), 1u);
    EXPECT_NEAR (model.tracks[1].crossfades[0].durationSeconds, 0.6, 1.0e-12);
    // The second call finds the crossfade and removes it, whatever length it is given.
    EXPECT_TRUE (model.toggleCrossfade ("L", "R", 1.0));
    EXPECT_TRUE (model.tracks[1].crossfades.empty());

    // The wished length is not raised, but a crossfade of no length could not be read back.
    EXPECT_TRUE (model.toggleCrossfade ("L", "R", 0.001));
    EXPECT_EQ (model.tracks[1].crossfades[0].durationSeconds, 0.001);
    // Removes the 1 ms crossfade, so that the loop starts with none; otherwise its first call
    // would remove instead of add.
    model.toggleCrossfade ("L", "R", 0.0);
    for (auto wished : { 0.0, -1.0, notANumber })
    {
        EXPECT_FALSE (model.toggleCrossfade ("L", "R", wished)) << wished;
        EXPECT_TRUE (model.tracks[1].crossfades.empty()) << wished;
    }

    EXPECT_FALSE (model.toggleCrossfade ("L", "missing", 0.5));
}

TEST (Crossfades, SetDurationClampsBetweenTenMillisecondsAndTheMaximum)
{
    struct Case { const char* name; double rightHandle, initial, asked; bool changed; double stored; };
    // The 10 ms floor gives way to the maximum: a right handle of 4 ms allows 8 ms, and that is
    // stored. That row starts from 1 ms because toggling, unlike resizing, does not raise a short
    // length. A change of half a microsecond and NaN both leave the old value.
    const Case cases[] = {
        { "zero gives 10 ms", 1.0, 0.1, 0.0, true, 0.01 },
        { "zero with a tiny maximum gives the maximum", 0.004, 0.001, 0.0, true, 0.008 },
        { "above the maximum", 0.3, 0.1, 5.0, true, 0.6 },
        { "inside", 1.0, 0.1, 0.25, true, 0.25 },
        { "unchanged within a microsecond", 1.0, 0.1, 0.1000005, false, 0.1 },
        { "NaN", 1.0, 0.1, notANumber, false, 0.1 },
    };

    for (const auto& c : cases)
    {
        auto model = makeJunction (2.0, 1.0, c.rightHandle);
        ASSERT_TRUE (model.toggleCrossfade ("L", "R", c.initial)) << c.name;
        const auto initial = model.tracks[1].crossfades[0].durationSeconds;
        EXPECT_EQ (model.setCrossfadeDuration ("L", "R", c.asked), c.changed) << c.name;
        EXPECT_NEAR (model.tracks[1].crossfades[0].durationSeconds, c.changed ? c.stored : initial, 1.0e-12) << c.name;
        EXPECT_TRUE (holdsInvariants (model)) << c.name;
    }

    auto model = makeJunction (2.0, 1.0, 1.0);
    // Resizing does not create a crossfade: without one it returns false, although the junction
    // would allow it.
    EXPECT_FALSE (model.setCrossfadeDuration ("L", "R", 0.5));
    EXPECT_TRUE (model.tracks[1].crossfades.empty());
}

TEST (Crossfades, RemoveCrossfadesOfClipCollectsThemInOrder)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "A", 0.0, 1.0, 0.0, 3.0);
    addClip (model, track, "B", 1.0, 1.0, 1.0, 3.0);
    addClip (model, track, "C", 2.0, 1.0, 1.0, 3.0);
    // "B" to "C" is created before "A" to "B" on purpose, so that the order of creation differs
    // from the order on the timeline.
    ASSERT_TRUE (model.toggleCrossfade ("B", "C", 0.2));
    ASSERT_TRUE (model.toggleCrossfade ("A", "B", 0.2));

    const auto removed = model.removeCrossfadesOfClip ("B");
    ASSERT_EQ (removed.size(), 2u);
    // "B" is the left clip of one crossfade and the right clip of the other, and both are
    // returned. They come in the order they were created.
    EXPECT_EQ (removed[0].leftClipId, "B");
    EXPECT_EQ (removed[1].leftClipId, "A");
    EXPECT_TRUE (track.crossfades.empty());
    EXPECT_TRUE (model.removeCrossfadesOfClip ("B").empty());
}

TEST (Crossfades, SplittingTheLeftClipKeepsTheProjectReadable)
{
    auto model = makeJunction (2.0, 1.0, 1.0);
    ASSERT_TRUE (model.toggleCrossfade ("L", "R", 1.0));
    // The call returns the id of the new right part, which covers 0.5 to 2 s and now touches "R".
    // The crossfade has to pass to it, since "L" no longer reaches the junction.
    const auto rightPart = model.splitAudioClip ("L", 0.5);
    ASSERT_TRUE (rightPart.isNotEmpty());
    EXPECT_TRUE (holdsInvariants (model));
    // The right part inherits the 1 s of source after the old end, so the maximum is still twice 1
    // s.
    EXPECT_NEAR (model.getMaxCrossfadeDuration (rightPart, "R"), 2.0, 1.0e-12);
    // The moved crossfade can be edited and removed through its new junction.
    EXPECT_TRUE (model.setCrossfadeDuration (rightPart, "R", 1.5));
    // A wished length of zero is refused when adding, but here a crossfade exists, so the call
    // removes it.
    EXPECT_TRUE (model.toggleCrossfade (rightPart, "R", 0.0));
    EXPECT_TRUE (model.tracks[1].crossfades.empty());
}
