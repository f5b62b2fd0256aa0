#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>
#include <vector>

namespace zendrel
{

// A left/right pair of levels in dB (-100 means silence).
using LevelPair = std::pair<float, float>;

//==============================================================================
// The meter scale: nine marks from -60 to 0 dB spaced evenly, so the scale is finer near the top.

inline constexpr float meterMarksDb[] = { -60.0f, -48.0f, -36.0f, -24.0f, -18.0f, -12.0f, -6.0f, -3.0f, 0.0f };
inline constexpr float meterMinorTicksDb[] = { -54.0f, -42.0f, -30.0f, -21.0f, -15.0f, -9.0f };

// NaN, infinities and levels below -60 dB count as -60; levels above 0 dB as 0.
float clampMeterLevel (float dB) noexcept;

// The pixel row of a level: -60 dB is the bottom row, 0 dB the top one.
int meterLevelToY (float dB, juce::Rectangle<int> area) noexcept;

// The rows of one colour zone from its lower mark up to the level's row, both included.
void fillMeterZone (juce::Graphics& g, juce::Rectangle<int> area, float levelDb, float zoneLowDb, float zoneHighDb,
                    juce::Colour colour);

// One meter column: background, the four zones up to the level, and the held peak line.
void drawMeterBar (juce::Graphics& g, juce::Rectangle<int> area, float levelDb, juce::Colour lowColour,
                   juce::Colour background, bool showPeak, float peakDb);

// Ticks beside the meter and the labels that fit its height, right-aligned in the label area.
void drawMeterScale (juce::Graphics& g, juce::Rectangle<int> labelArea, juce::Rectangle<int> meterArea,
                     juce::Colour textColour, juce::Colour tickColour);

// A strip's meter: one or two columns, the scale at its left, "dBFS" under it, the latched clip
// mark above it, and the red frame and "IN" badge while it shows a live input.
void drawStereoMeter (juce::Graphics& g, juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped,
                      bool mono, bool live);

// The same meter in two parts that share no pixel: the scale's labels and "dBFS", which never
// change, then everything that follows the levels (the columns, the ticks over them, the clip
// mark, the live frame).
void drawStereoMeterLabels (juce::Graphics& g, juce::Rectangle<int> area);
void drawStereoMeterLevels (juce::Graphics& g, juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped,
                            bool mono, bool live);

// The columns of a strip's meter: one centred 6-px column when mono, else left and right (the
// right one empty when the area is too narrow for it).
std::array<juce::Rectangle<int>, 2> stereoMeterColumns (juce::Rectangle<int> area, bool mono) noexcept;

// The row of the clip mark above a strip's meter.
juce::Rectangle<int> meterClipMarkArea (juce::Rectangle<int> area) noexcept;

//==============================================================================
// What decides the pixels of a drawn meter, so that a caller repaints a meter only when it will
// look different: the level's top row and highest zone, the peak line's row and colour zone.

struct MeterBarFace
{
    int levelRow = -1;   // -1 when nothing is lit
    int levelZone = -1;  // 0 low, 1 yellow, 2 orange, 3 red
    int peakRow = -1;    // -1 without a peak line
    int peakZone = -1;

    bool operator== (const MeterBarFace&) const = default;
};

MeterBarFace meterBarFace (juce::Rectangle<int> column, float levelDb, bool showPeak, float peakDb) noexcept;

struct StereoMeterFace
{
    std::array<MeterBarFace, 2> columns;
    bool clipped = false;
    bool mono = false;
    bool live = false;

    bool operator== (const StereoMeterFace&) const = default;
};

StereoMeterFace stereoMeterFace (juce::Rectangle<int> area, LevelPair levels, LevelPair peaks, bool clipped, bool mono,
                                 bool live) noexcept;

//==============================================================================
// Meter ballistics, one call per meter update (30 per second): a peak holds for 24 updates after
// its last rise, then falls by 1.2 dB per update, never below the current level. A clip flag
// latches at -0.01 dB and above.

inline constexpr int meterPeakHoldUpdates = 24;
inline constexpr float meterPeakFallDb = 1.2f;
inline constexpr float meterClipDb = -0.01f;
inline constexpr float meterSilenceDb = -100.0f;

void updateHeldPeak (float level, float& peak, int& holdCount) noexcept;

// The held peaks, hold counts and clip flags of a row of meters. A change in the number of
// meters resets them all.
struct MeterHolds
{
    std::vector<LevelPair> peaks;
    std::vector<std::pair<int, int>> holdCounts;
    std::vector<bool> clipped;

    void update (const std::vector<LevelPair>& levels);
    // Forgets the clip mark and puts the held peak back to the level (a click on the meter).
    void clear (size_t index, LevelPair level);
};

} // namespace zendrel
