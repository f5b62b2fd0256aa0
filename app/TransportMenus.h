#pragma once

#include "model/ProjectModel.h"

#include <engine/EngineTypes.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// The rules behind the transport, snap and count-in controls, apart from the main component so
// that a test reaches them without a window.
namespace zendrel
{

// Snap menu: 100 switches snapping, 1 to 16 are musical divisions of a 4/4 bar, 201 to 204 the
// fixed time grids in the order of snapGridIntervals.
inline constexpr int snapToggleItem = 100;
inline constexpr int firstTimeGridItem = 201;
inline constexpr std::array<double, 4> snapGridIntervals { 0.1, 0.5, 1.0, 5.0 };
inline constexpr std::array<int, 5> snapDivisions { 1, 2, 4, 8, 16 };

// Count-in menu: 10 + the number of bars.
inline constexpr int firstCountInItem = 10;

/** The snap menu with the model's current choice ticked. */
juce::PopupMenu makeSnapMenu (const pedagogical::ProjectModel&);

/** The count-in menu with the current count ticked. */
juce::PopupMenu makeCountInMenu (int countInBars);

/** Applies a snap menu choice; false when it changes nothing (a choice already in force, an
    unknown item), so that no undo entry is made for it. */
bool applySnapMenuChoice (pedagogical::ProjectModel&, int itemId, const std::array<double, 4>& intervals = snapGridIntervals);

/** The bars of a count-in menu item, or -1 for any other item. */
int countInBarsForMenuItem (int itemId) noexcept;

/** The grid in force as the snap button names it: "500 ms", "5 s", "1 mesure", "1/4". */
juce::String makeGridLabel (const pedagogical::ProjectModel&);

/** Playback needs a track to play or the metronome to hear. */
bool hasSomethingToPlay (const pedagogical::ProjectModel&) noexcept;

/** The loop range of a time selection, from the smaller to the larger time; none when the
    selection is shorter than 0.01 s. */
std::optional<engine::TimeRange> loopRangeForSelection (double start, double end) noexcept;

} // namespace zendrel
