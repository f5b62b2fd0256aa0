#pragma once

#include "Plugin.h"

namespace engine
{

// An ordered list of plugins (a track's or the master's). Message thread only: every change
// rebuilds the render plan, and a removed plugin is no longer called once the call returns.
class PluginList
{
public:
    explicit PluginList (Edit& e) : edit (e) {}

    int size() const noexcept { return plugins.size(); }
    Plugin* operator[] (int index) const noexcept { return plugins[index].get(); }
    int indexOf (const Plugin* p) const noexcept;
    bool contains (const Plugin* p) const noexcept { return indexOf (p) >= 0; }

    // index < 0 or beyond the end appends. Refused (false) when the plugin is null, belongs to
    // another edit or already sits in this list.
    bool insertPlugin (const Plugin::Ptr& plugin, int index);
    bool removePlugin (Plugin* plugin);
    bool movePlugin (int fromIndex, int toIndex);

    template <typename PluginClass>
    PluginClass* findFirst() const noexcept
    {
        for (auto& p : plugins)
            if (auto* t = dynamic_cast<PluginClass*> (p))
                return t;
        return nullptr;
    }

    const juce::ReferenceCountedArray<Plugin>& getPlugins() const noexcept { return plugins; }

    Plugin* const* begin() const noexcept { return plugins.begin(); }
    Plugin* const* end() const noexcept   { return plugins.end(); }

private:
    Edit& edit;
    juce::ReferenceCountedArray<Plugin> plugins;

    JUCE_DECLARE_NON_COPYABLE (PluginList)
};

} // namespace engine
