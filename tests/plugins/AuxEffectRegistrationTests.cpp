/*
 * Checks that one registration call makes both aux effects available to the engine by type id, and
 * that repeating the call or finding an id already taken does no harm. Plugins are created through
 * the edit's plugin cache or the plugin manager, then examined by their reported identity or by
 * dynamic_cast to their class. No audio is rendered, so the plugins stay uninitialised.
 */
#include "AuxEffectTestSupport.h"
#include <plugins/AuxDelayPlugin.h>
#include <plugins/AuxEffectRegistration.h>
#include <plugins/AuxReverbPlugin.h>
#include <gtest/gtest.h>

namespace
{

struct RegistrationFixture : public ::testing::Test
{
    auxtest::PluginHost host;
    engine::PluginManager& manager = host.engine.getPluginManager();
};

TEST_F (RegistrationFixture, BothTypesAreCreatedUnderTheirIdsWithTheirIdentities)
{
    pedagogical::registerAuxEffectPlugins (host.engine);

    struct Case { const char* type; const char* name; const char* shortName; };
    const Case cases[] = {
        { "zendrelAuxDelay", "Zendrel AUX Delay", "Delay" },
        { "zendrelAuxReverb", "Zendrel AUX Reverb", "Reverb" },
    };

    for (auto c : cases)
    {
        auto plugin = host.edit.getPluginCache().createNewPlugin (c.type);
        ASSERT_NE (plugin, nullptr) << c.type;
        EXPECT_EQ (plugin->getPluginType(), c.type);
        EXPECT_EQ (plugin->getName(), c.name);
        EXPECT_EQ (plugin->getShortName (10), c.shortName);
        EXPECT_FALSE (plugin->noTail());
        EXPECT_FALSE (plugin->isInitialised()); // created only; the graph initialises it

        // Outputs follow the inputs up to two: a mono track stays mono, and five inputs still give
        // a stereo pair.
        for (auto [inputs, outputs] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 2 } })
            EXPECT_EQ (plugin->getNumOutputChannelsGivenInputs (inputs), outputs);

        juce::StringArray ins, outs;
        plugin->getChannelNames (&ins, &outs);
        EXPECT_EQ (ins, juce::StringArray ({ "Left", "Right" }));
        EXPECT_EQ (outs, juce::StringArray ({ "Left", "Right" }));
    }

    EXPECT_NE (dynamic_cast<pedagogical::AuxDelayPlugin*> (manager.createNewPlugin (host.edit, "zendrelAuxDelay").get()), nullptr);
    EXPECT_NE (dynamic_cast<pedagogical::AuxReverbPlugin*> (manager.createNewPlugin (host.edit, "zendrelAuxReverb").get()), nullptr);
}

TEST_F (RegistrationFixture, AnEarlierTypeOfTheSameNameStays)
{
    // Stands in for whatever registered "zendrelAuxDelay" first.
    struct Earlier final : public engine::BuiltInTypeBase
    {
        Earlier() : engine::BuiltInTypeBase ("zendrelAuxDelay") {}
        engine::Plugin::Ptr create (const engine::PluginCreationInfo& info) override
        {
            // Returns a reverb under the delay's id, so the class of the plugin created later
            // tells which registration won.
            return new pedagogical::AuxReverbPlugin (info);
        }
    };

    const int typesBefore = manager.getNumTypes();
    manager.createBuiltInType (std::make_unique<Earlier>());
    pedagogical::registerAuxEffectPlugins (host.engine);
    pedagogical::registerAuxEffectPlugins (host.engine);

    // The two new types are Earlier and the reverb. The delay is skipped because its id is taken,
    // and the second call finds both ids present and adds nothing.
    EXPECT_EQ (manager.getNumTypes(), typesBefore + 2);
    auto plugin = manager.createNewPlugin (host.edit, "zendrelAuxDelay");
    EXPECT_NE (dynamic_cast<pedagogical::AuxReverbPlugin*> (plugin.get()), nullptr);
    EXPECT_TRUE (manager.isRegistered ("zendrelAuxReverb"));
}

} // namespace
