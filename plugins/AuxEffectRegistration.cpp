/*
 * Gives the engine's plugin manager one type object for each auxiliary effect, so the manager must
 * exist before this is called.
 */
#include "AuxEffectRegistration.h"
#include "AuxDelayPlugin.h"
#include "AuxReverbPlugin.h"
#include <engine/Engine.h>

namespace pedagogical
{

void registerAuxEffectPlugins (engine::Engine& engine)
{
    auto& manager = engine.getPluginManager();
    manager.createBuiltInType (std::make_unique<engine::BuiltInType<AuxDelayPlugin>>());
    manager.createBuiltInType (std::make_unique<engine::BuiltInType<AuxReverbPlugin>>());
}

} // namespace pedagogical
