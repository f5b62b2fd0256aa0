#pragma once

namespace pedagogical
{

// How the engine knows each built-in plugin: the type id it creates it by, and the names
// it shows. The edit rebuild creates plugins by these ids, so they never change.
struct BuiltInPluginIdentity
{
    const char* typeId;
    const char* displayName;
    const char* shortName;
};

namespace identities
{
    inline constexpr BuiltInPluginIdentity standardEqualiser   { "zendrelStandardEqualiser",  "Zendrel 4-band EQ",           "EQ" };
    inline constexpr BuiltInPluginIdentity standardCompressor  { "zendrelStandardCompressor", "Zendrel Compressor",          "Comp" };
    inline constexpr BuiltInPluginIdentity auxDelay            { "zendrelAuxDelay",           "Zendrel AUX Delay",           "Delay" };
    inline constexpr BuiltInPluginIdentity auxReverb           { "zendrelAuxReverb",          "Zendrel AUX Reverb",          "Reverb" };
    inline constexpr BuiltInPluginIdentity groovebox           { "zendrelGroovebox",          "Zendrel Groovebox",           "Groovebox" };
    inline constexpr BuiltInPluginIdentity pedagogicalSampler  { "zendrelPedagogicalSampler", "Zendrel Pedagogical Sampler", "Sampler" };
}

} // namespace pedagogical
