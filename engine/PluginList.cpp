/*
 * Keeps the ordered plugin list and reports each real change to the edit. The list is altered
 * before structureChanged is called, so whatever reads it from there sees the new order.
 */
#include "PluginList.h"
#include "Edit.h"
#include "MessageThread.h"

namespace engine
{

int PluginList::indexOf (const Plugin* p) const noexcept
{
    for (int i = 0; i < plugins.size(); ++i)
        if (plugins.getObjectPointerUnchecked (i) == p)
            return i;
    return -1;
}

bool PluginList::insertPlugin (const Plugin::Ptr& plugin, int index)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (plugin == nullptr || &plugin->getEdit() != &edit || contains (plugin.get()))
        return false;

    if (index < 0 || index > plugins.size())
        index = plugins.size();

    plugins.insert (index, plugin);
    edit.structureChanged (false);
    return true;
}

bool PluginList::removePlugin (Plugin* plugin)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto index = indexOf (plugin);
    // A null plugin ends here too, since insertPlugin lets no null into the list.
    if (index < 0)
        return false;

    // Keep the plugin alive until the audio thread has let go of the plan that uses it.
    Plugin::Ptr keep (plugin);
    plugins.remove (index);
    edit.structureChanged (true);
    return true;
}

bool PluginList::movePlugin (int fromIndex, int toIndex)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (! juce::isPositiveAndBelow (fromIndex, plugins.size()))
        return false;
    // Only the target is clamped: with three plugins, moving 2 to 9 becomes 2 to 2, which succeeds
    // without reporting a change.
    toIndex = juce::jlimit (0, plugins.size() - 1, toIndex);
    if (fromIndex == toIndex)
        return true;
    plugins.move (fromIndex, toIndex);
    edit.structureChanged (true);
    return true;
}

} // namespace engine
