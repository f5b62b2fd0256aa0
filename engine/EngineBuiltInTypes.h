#pragma once

namespace engine
{

class PluginManager;

// Registers the engine's own plugin types with a plugin manager; the engine calls it once
// at construction. Every engine type is listed in EngineBuiltInTypes.cpp.
void registerEngineBuiltInTypes (PluginManager&);

} // namespace engine
