/*
 * Registers the two inserts with an engine and creates them through an edit's plugin cache, by
 * type id alone. One test compares the ids, names and classes that come out, the other registers
 * an id twice and looks at which class answers to it. Registration has to come before creation,
 * since the cache finds the types through the engine.
 */
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>
#include <plugins/StandardInsertRegistration.h>
#include <engine/Edit.h>
#include <gtest/gtest.h>

namespace
{

// The texts expected of one registered plugin.
struct Identity
{
    const char* typeId;
    const char* name;
    const char* shortName;
};

class StandardInsertRegistration : public ::testing::Test
{
protected:
    // Declared before the edit, which is built on it and must be destroyed first.
    engine::Engine engine { "Zendrel", nullptr };
    engine::Edit edit { engine, juce::File() };
};

TEST_F (StandardInsertRegistration, TheEngineCreatesBothInsertsByTheirTypeIds)
{
    // Compared as a difference, so types the engine already has do not matter.
    const int before = engine.getPluginManager().getNumTypes();
    pedagogical::registerStandardInsertPlugins (engine);
    EXPECT_EQ (engine.getPluginManager().getNumTypes(), before + 2);

    const Identity identities[] = {
        { "zendrelStandardEqualiser",  "Zendrel 4-band EQ",  "EQ" },
        { "zendrelStandardCompressor", "Zendrel Compressor", "Comp" },
    };

    for (const auto& id : identities)
    {
        auto plugin = edit.getPluginCache().createNewPlugin (id.typeId);
        ASSERT_NE (plugin, nullptr) << id.typeId;
        EXPECT_EQ (plugin->getPluginType(), id.typeId);
        EXPECT_EQ (plugin->getName(), id.name);
        EXPECT_EQ (plugin->getShortName (10), id.shortName);
        EXPECT_EQ (plugin->getVendor(), "Zendrel");
        EXPECT_FALSE (plugin->isInitialised()) << "creating a plugin only constructs it";
    }

    // The texts above could match on the wrong class, so the class itself is checked as well.
    EXPECT_NE (dynamic_cast<pedagogical::StandardEqualiserPlugin*> (edit.getPluginCache().createNewPlugin ("zendrelStandardEqualiser").get()), nullptr);
    EXPECT_NE (dynamic_cast<pedagogical::StandardCompressorPlugin*> (edit.getPluginCache().createNewPlugin ("zendrelStandardCompressor").get()), nullptr);
}

// A type registered under one of the inserts' ids before them stays; the other id is still added.
TEST_F (StandardInsertRegistration, ASecondRegistrationOfATypeKeepsTheFirst)
{
    // Takes the equaliser's id but creates a compressor, so the class of the created plugin shows
    // which registration won.
    struct Impostor final : public engine::BuiltInTypeBase
    {
        Impostor() : BuiltInTypeBase ("zendrelStandardEqualiser") {}
        engine::Plugin::Ptr create (const engine::PluginCreationInfo& info) override
        {
            return new pedagogical::StandardCompressorPlugin (info);
        }
    };

    engine.getPluginManager().createBuiltInType (std::make_unique<Impostor>());
    pedagogical::registerStandardInsertPlugins (engine);
    // By now both ids are taken, so this call must leave the types as they are.
    pedagogical::registerStandardInsertPlugins (engine);

    auto first = edit.getPluginCache().createNewPlugin ("zendrelStandardEqualiser");
    EXPECT_NE (dynamic_cast<pedagogical::StandardCompressorPlugin*> (first.get()), nullptr);
    EXPECT_TRUE (engine.getPluginManager().isRegistered ("zendrelStandardCompressor"));
}

} // namespace
