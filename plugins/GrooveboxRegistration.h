#pragma once

#include <engine/Engine.h>

namespace pedagogical
{

// Registers "zendrelGroovebox" with the engine; a type already registered under that name stays.
void registerGrooveboxPlugin (engine::Engine&);

} // namespace pedagogical
