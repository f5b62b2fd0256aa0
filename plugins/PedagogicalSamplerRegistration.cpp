/*
 * Hands the engine's plugin manager a built-in type from which it can create the sampler.
 */
#include "PedagogicalSamplerRegistration.h"
#include "PedagogicalSamplerPlugin.h"

namespace pedagogical
{

void registerPedagogicalSamplerPlugin (engine::Engine& engine)
{
    engine.getPluginManager().createBuiltInType (std::make_unique<engine::BuiltInType<PedagogicalSamplerPlugin>>());
}

} // namespace pedagogical
