#pragma once

#include <engine/SequenceLockedRecord.h>

namespace pedagogical
{

// The record through which each built-in plugin receives its settings, and through which
// the equaliser and compressor hand back their meters.
template <typename Payload>
using SequenceLockedBlock = engine::SequenceLockedRecord<Payload>;

using engine::readOrDefault;

} // namespace pedagogical
