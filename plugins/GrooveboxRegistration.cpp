/*
 * Makes the drum plugin creatable by adding its type to the engine's plugin manager.
 */
#include "GrooveboxRegistration.h"
#include "GrooveboxPlugin.h"

namespace pedagogical
{

void registerGrooveboxPlugin (engine::Engine& engine)
{
    engine.getPluginManager().createBuiltInType (std::make_unique<engine::BuiltInType<GrooveboxPlugin>>());
}

} // namespace pedagogical
