// Where a new MIDI clip starts when it is made at the playhead.

#include "commands/TrackCommandRules.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
// Table-driven check of how a playhead position in seconds becomes a clip's start in beats. Each
// row supplies the model's snap settings and tempo, and the single test body copies them into a
// fresh ProjectModel before asking for the start, so rows share no state.
struct StartCase
{
    const char* name;
    bool snap, timeGrid;
    double gridSeconds;
    int division;
    double tempo, positionSeconds, expectedBeats;
};

class MidiClipStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P (MidiClipStart, SnapsThePlayheadToTheGridInForce)
{
    const auto& c = GetParam();
    pedagogical::ProjectModel model;
    model.snapEnabled = c.snap;
    model.timeGrid = c.timeGrid;
    model.timeGridIntervalSeconds = c.gridSeconds;
    model.snapDivision = c.division;
    model.tempo = c.tempo;

    // The tolerance absorbs rounding in the conversion between seconds and beats. In the time grid
    // row, 1.3 s lies 2.6 steps of 0.5 s along, rounds to 3 steps or 1.5 s, and gives 2.25 beats
    // at 90 BPM.
    EXPECT_NEAR (midiClipStartAtPosition (model, c.positionSeconds), c.expectedBeats, 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (
    Table, MidiClipStart,
    ::testing::Values (StartCase { "quarter_notes_at_120", true, false, 1.0, 4, 120.0, 1.1, 2.0 },
                       StartCase { "snapping_off", false, false, 1.0, 4, 120.0, 1.1, 2.2 },
                       StartCase { "a_half_goes_up", true, false, 1.0, 8, 120.0, 0.125, 0.5 },
                       StartCase { "time_grid_wins_over_the_division", true, true, 0.5, 4, 90.0, 1.3, 2.25 },
                       StartCase { "division_clamped_to_sixteenths", true, false, 1.0, 64, 120.0, 0.07, 0.25 },
                       StartCase { "never_before_zero", true, false, 1.0, 4, 120.0, -3.0, 0.0 },
                       StartCase { "no_position_is_zero", true, false, 1.0, 4, 120.0, std::numeric_limits<double>::quiet_NaN(), 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel
