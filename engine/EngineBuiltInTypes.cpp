/*
 * Adds the built-in plugin types to the given manager, one call per type, each named only by its
 * template argument.
 */
#include "EngineBuiltInTypes.h"
#include "AuxPlugins.h"
#include "LevelMeterPlugin.h"
#include "PluginManager.h"
#include "VolumeAndPanPlugin.h"

namespace engine
{

void registerEngineBuiltInTypes (PluginManager& pm)
{
    pm.createBuiltInType<VolumeAndPanPlugin>();
    pm.createBuiltInType<LevelMeterPlugin>();
    pm.createBuiltInType<AuxSendPlugin>();
    pm.createBuiltInType<AuxReturnPlugin>();
}

} // namespace engine
