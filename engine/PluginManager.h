#pragma once

#include "Plugin.h"
#include <memory>
#include <vector>

namespace engine
{

// A plugin type that the engine can create by its type id.
struct BuiltInTypeBase
{
    explicit BuiltInTypeBase (juce::String typeName) : type (std::move (typeName)) {}
    virtual ~BuiltInTypeBase() = default;
    virtual Plugin::Ptr create (const PluginCreationInfo&) = 0;

    const juce::String type;
};

// A type whose class constructs from PluginCreationInfo and names itself with a static xmlTypeName.
template <typename PluginClass>
struct BuiltInType final : public BuiltInTypeBase
{
    BuiltInType() : BuiltInTypeBase (PluginClass::xmlTypeName) {}
    Plugin::Ptr create (const PluginCreationInfo& info) override { return Plugin::Ptr (new PluginClass (info)); }
};

class PluginManager
{
public:
    PluginManager() = default;

    // A second type with a name already registered is dropped; the first stays.
    void createBuiltInType (std::unique_ptr<BuiltInTypeBase> type)
    {
        if (type == nullptr || isRegistered (type->type))
            return;
        types.push_back (std::move (type));
    }

    template <typename PluginClass>
    void createBuiltInType() { createBuiltInType (std::make_unique<BuiltInType<PluginClass>>()); }

    bool isRegistered (const juce::String& typeId) const
    {
        for (auto& t : types)
            if (t->type == typeId)
                return true;
        return false;
    }

    // Constructs only: the graph initialises the plugin when it is prepared.
    Plugin::Ptr createNewPlugin (Edit& edit, const juce::String& typeId)
    {
        for (auto& t : types)
            if (t->type == typeId)
                return t->create ({ edit, typeId, true });
        return {};
    }

    int getNumTypes() const noexcept { return (int) types.size(); }

private:
    std::vector<std::unique_ptr<BuiltInTypeBase>> types;

    JUCE_DECLARE_NON_COPYABLE (PluginManager)
};

} // namespace engine
