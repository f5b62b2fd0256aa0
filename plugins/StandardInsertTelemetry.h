#pragma once

#include "SequenceLockedBlock.h"

namespace pedagogical
{

// The meters an equaliser or compressor publishes at the end of every block.
struct StandardInsertTelemetry
{
    float inputPeakLeft = 0.0f;   // linear, held and falling
    float inputPeakRight = 0.0f;
    float outputPeakLeft = 0.0f;
    float outputPeakRight = 0.0f;
    float gainReductionDb = 0.0f; // positive
    int inputChannels = 0;
    int outputChannels = 0;
    int counter = 0;              // set by the reader: the counter the copy was read under
};

using InsertMeterBlock = SequenceLockedBlock<StandardInsertTelemetry>;

// Message-thread reader of a meter block. The writer is the audio thread, which may be
// pre-empted in the middle of a write, so after three failed tries the fields are copied
// without the counter test rather than waiting.
inline StandardInsertTelemetry readInsertTelemetry (const InsertMeterBlock& block) noexcept
{
    StandardInsertTelemetry copy;
    int counterValue = 0;

    if (block.readWithAttempts (copy, counterValue, 3))
    {
        copy.counter = counterValue;
        return copy;
    }

    copy = block.copyFields();
    copy.counter = block.readCounter();
    return copy;
}

} // namespace pedagogical
