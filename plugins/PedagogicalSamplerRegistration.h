#pragma once

#include <engine/Engine.h>

namespace pedagogical
{

// Registers "zendrelPedagogicalSampler" with the engine; a type already registered under that name stays.
void registerPedagogicalSamplerPlugin (engine::Engine&);

} // namespace pedagogical
