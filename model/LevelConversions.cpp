/*
 * Stateless conversions between percent and decibels for the delay feedback, and the limits of a
 * send level.
 */
#include "model/LevelConversions.h"

#include <algorithm>
#include <cmath>

namespace pedagogical
{

double delayFeedbackPercentToDb (double percent)
{
    const auto gain = percent / 100.0;

    // The negated test also catches NaN and keeps zero away from log10.
    if (! (gain > 0.0))
        return -100.0;

    return std::max (-100.0, 20.0 * std::log10 (gain));
}

double delayFeedbackDbToPercent (double db)
{
    if (std::isnan (db))
        return 0.0;

    const auto limitedDb = std::clamp (db, -30.0, 0.0);
    // 0 dB gives 100 % and is cut to 92; -30 dB gives about 3.2 %.
    return std::clamp (100.0 * std::pow (10.0, limitedDb / 20.0), 0.0, 92.0);
}

double clampSendLevelDb (double db)
{
    constexpr double offLevel = -60.0;
    constexpr double offThreshold = -59.9;

    if (std::isnan (db))
        return offLevel;

    const auto limited = std::clamp (db, offLevel, 0.0);
    return limited <= offThreshold ? offLevel : limited;
}

} // namespace pedagogical
