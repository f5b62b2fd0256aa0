#include "Edit.h"

namespace engine
{

Edit::Edit (Engine& e, juce::File file) : engine (e), editFile (std::move (file)) {}

Edit::~Edit() = default;

Plugin::Ptr Edit::PluginCache::createNewPlugin (const juce::String& typeId)
{
    return edit.getEngine().getPluginManager().createNewPlugin (edit, typeId);
}

std::unique_ptr<Edit> createEmptyEdit (Engine& engine, juce::File editFile)
{
    return std::make_unique<Edit> (engine, std::move (editFile));
}

} // namespace engine
