#pragma once

#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace zendrel::test
{
// Paints what was asked for since the last paint over the previous pixels, then compares them
// with a whole repaint: a region that misses something that changed leaves old pixels behind.
inline ::testing::AssertionResult paintsLikeAWholeRepaint (RepaintRecorder& window)
{
    const auto differences = window.paintRequestedAndCompare();
    if (differences.pixels == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences.pixels << " pixels differ from a whole repaint, by up to "
                                         << differences.largest << ", within " << differences.bounds.toString();
}

inline juce::String describe (const juce::RectangleList<int>& region)
{
    juce::StringArray parts;
    for (const auto& r : region)
        parts.add (r.toString());
    return parts.joinIntoString ("; ");
}
} // namespace zendrel::test
