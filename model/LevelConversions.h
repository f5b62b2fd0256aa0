#pragma once

namespace pedagogical
{

/** The aux delay's feedback in dB: -100 for no feedback, never below -100. */
double delayFeedbackPercentToDb (double percent);

/** Converts the dB feedback of old documents: limited to -30..0 dB first, then to 0..92 %;
    NaN gives 0. */
double delayFeedbackDbToPercent (double db);

/** A send level limited to -60..0 dB; anything at or below -59.9 dB is exactly -60 (off). */
double clampSendLevelDb (double db);

} // namespace pedagogical
