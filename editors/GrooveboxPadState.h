#pragma once

#include "model/InstrumentRecords.h"

#include <array>

namespace zendrel
{
// What the controller's pad lights show: the voice the pads address, its eight levels and the
// step being played (-1 for none).
struct GrooveboxPadState
{
    int selectedVoice = 0;
    std::array<int, pedagogical::GrooveboxState::stepCount> stepLevels {};
    int currentStep = -1;

    bool operator== (const GrooveboxPadState& other) const
    {
        return selectedVoice == other.selectedVoice && stepLevels == other.stepLevels && currentStep == other.currentStep;
    }
    bool operator!= (const GrooveboxPadState& other) const { return ! operator== (other); }
};
} // namespace zendrel
