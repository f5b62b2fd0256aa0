#pragma once

#include <engine/Engine.h>

namespace pedagogical
{

// Registers the strip equaliser and compressor with the engine, before any edit exists.
// A type whose name is already registered keeps its first registration.
void registerStandardInsertPlugins (engine::Engine&);

} // namespace pedagogical
