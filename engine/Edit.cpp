#include "Edit.h"
#include "EditPlaybackContext.h"
#include "MessageThread.h"

namespace engine
{

Edit::Edit (Engine& e, juce::File file) : engine (e), editFile (std::move (file))
{
    transport = std::make_unique<TransportControl> (*this);
    inputDevices = std::make_unique<EditInputDevices> (*this);
    transport->setContextDriver (&inputDevices->getLiveDriver());
    addDefaultTrackPlugins (*this, masterPluginList);
}

Edit::~Edit()
{
    // The graph goes first: nothing may run on tracks and plugins being destroyed.
    transport->freePlaybackContext();
    transport->setContextDriver (nullptr);
    inputDevices.reset();
    tracks.clear();
    transport.reset();
}

Plugin::Ptr Edit::PluginCache::createNewPlugin (const juce::String& typeId)
{
    return edit.getEngine().getPluginManager().createNewPlugin (edit, typeId);
}

void Edit::ensureNumberOfAudioTracks (int numTracks)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    bool added = false;
    while ((int) tracks.size() < numTracks)
    {
        auto track = std::make_unique<AudioTrack> (*this, (int) tracks.size());
        addDefaultTrackPlugins (*this, track->getPluginList());
        tracks.push_back (std::move (track));
        added = true;
    }
    if (added)
        structureChanged (false);
}

AudioTrack* Edit::getAudioTrack (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) tracks.size()) ? tracks[(size_t) index].get() : nullptr;
}

LevelMeasurer* Edit::getMasterLevelMeasurer() const noexcept
{
    auto* meter = masterPluginList.findFirst<LevelMeterPlugin>();
    return meter != nullptr ? &meter->measurer : nullptr;
}

double Edit::getLength() const noexcept
{
    double length = 0.0;
    for (auto& t : tracks)
        for (auto* c : t->getClips())
            length = juce::jmax (length, c->getPosition().end);
    return length;
}

void Edit::structureChanged (bool removal)
{
    if (transport != nullptr)
        transport->editStructureChanged (removal);
}

Edit::ScopedRenderStatus::ScopedRenderStatus (Edit& e, bool reallocateOnDestruction)
    : edit (e), reallocate (reallocateOnDestruction)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (edit.renderStatusCount++ == 0)
    {
        reallocate = reallocate && edit.getTransport().isPlayContextActive();
        edit.getTransport().stop (false, false);
        edit.getTransport().freePlaybackContext();
    }
}

Edit::ScopedRenderStatus::~ScopedRenderStatus()
{
    if (--edit.renderStatusCount == 0 && reallocate)
        edit.getTransport().ensureContextAllocated();
}

std::unique_ptr<Edit> createEmptyEdit (Engine& engine, juce::File editFile)
{
    return std::make_unique<Edit> (engine, std::move (editFile));
}

juce::Array<AudioTrack*> getAudioTracks (Edit& edit)
{
    juce::Array<AudioTrack*> result;
    for (int i = 0; i < edit.getNumAudioTracks(); ++i)
        result.add (edit.getAudioTrack (i));
    return result;
}

void addDefaultTrackPlugins (Edit& edit, PluginList& list)
{
    list.insertPlugin (Plugin::Ptr (new VolumeAndPanPlugin ({ edit, VolumeAndPanPlugin::xmlTypeName, true })), -1);
    list.insertPlugin (Plugin::Ptr (new LevelMeterPlugin ({ edit, LevelMeterPlugin::xmlTypeName, true })), -1);
}

} // namespace engine
