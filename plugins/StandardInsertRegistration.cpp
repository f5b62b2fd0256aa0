/*
 * Gives the engine's plugin manager one owned type object for the equaliser and one for the
 * compressor, making both creatable as built-in plugins.
 */
#include "StandardInsertRegistration.h"
#include "StandardCompressorPlugin.h"
#include "StandardEqualiserPlugin.h"

namespace pedagogical
{

void registerStandardInsertPlugins (engine::Engine& engine)
{
    auto& manager = engine.getPluginManager();
    manager.createBuiltInType (std::make_unique<engine::BuiltInType<StandardEqualiserPlugin>>());
    manager.createBuiltInType (std::make_unique<engine::BuiltInType<StandardCompressorPlugin>>());
}

} // namespace pedagogical
