#pragma once

namespace engine { class Engine; }

namespace pedagogical
{

// Makes "zendrelAuxDelay" and "zendrelAuxReverb" creatable by the engine; a type already
// registered under either name stays as it is.
void registerAuxEffectPlugins (engine::Engine&);

} // namespace pedagogical
