/*
 * Builds an edit, owns its contents and takes them down in an order the live audio callback can
 * tolerate. Nearly all state sits in one heap block, Parts, and the accessors forward to it, so
 * the block can outlive the edit. Changes to tracks and plugins reach the transport through
 * structureChanged, which has the playback graph rebuilt. Rendering scopes share a counter that
 * frees the live playback context on first entry and may bring it back on last exit.
 */
#include "Edit.h"
#include "EditPlaybackContext.h"
#include "LiveDriver.h"
#include "MessageThread.h"

namespace engine
{

struct Edit::Parts
{
    explicit Parts (Edit& edit) : masterPluginList (edit) {}

    // Explicit because reverse declaration order would destroy the transport before the tracks;
    // here the tracks go while it still exists. Removed clips, the master list, the click and the
    // tempo follow as ordinary members.
    ~Parts()
    {
        inputDevices.reset();
        tracks.clear();
        transport.reset();
    }

    TempoSequence tempoSequence;
    ClickSettings click;
    PluginList masterPluginList;
    std::vector<std::unique_ptr<AudioTrack>> tracks;
    juce::ReferenceCountedArray<Clip> removedClips;
    std::unique_ptr<TransportControl> transport;
    std::unique_ptr<EditInputDevices> inputDevices;
};

// The class declares parts first, so the three click references bind to atomics that already
// exist.
Edit::Edit (Engine& e, juce::File file)
    : parts (std::make_unique<Parts> (*this)),
      engine (e),
      clickTrackEnabled (parts->click.enabled),
      clickTrackEmphasiseBars (parts->click.emphasiseBars),
      clickTrackRecordingOnly (parts->click.recordingOnly),
      editFile (std::move (file))
{
    // Made here rather than inside Parts: both take the edit, whose accessors work only once parts
    // is set.
    parts->transport = std::make_unique<TransportControl> (*this);
    parts->inputDevices = std::make_unique<EditInputDevices> (*this);
    parts->transport->setContextDriver (&parts->inputDevices->getLiveDriver());
    addDefaultTrackPlugins (*this, parts->masterPluginList);
}

Edit::~Edit()
{
    // The graph goes first: nothing may run on tracks and plugins being destroyed. A callback
    // still inside it keeps what it may reach until it returns; nothing else calls in meanwhile.
    auto& transport = *parts->transport;
    transport.freePlaybackContext();
    transport.setContextDriver (nullptr);
    // Drops any rebuild still queued by structureChanged, which would otherwise run on an edit
    // that is gone.
    transport.cancelPendingUpdates();
    parts->inputDevices->disconnect();

    // The lambda does nothing when called; its capture keeps the parts alive until the driver lets
    // go of it. If that happens at once, this local frees them as the destructor ends.
    std::shared_ptr<Parts> retired (std::move (parts));
    engine.getDeviceManager().getLiveDriver().afterAudioPass ([retired] {});
}

TempoSequence& Edit::getTempoSequence() noexcept                  { return parts->tempoSequence; }
const TempoSequence& Edit::getTempoSequence() const noexcept      { return parts->tempoSequence; }
TransportControl& Edit::getTransport() noexcept                   { return *parts->transport; }
int Edit::getNumAudioTracks() const noexcept                      { return (int) parts->tracks.size(); }
PluginList& Edit::getMasterPluginList() noexcept                  { return parts->masterPluginList; }
VolumeAndPanPlugin* Edit::getMasterVolumePlugin() const noexcept  { return parts->masterPluginList.findFirst<VolumeAndPanPlugin>(); }
juce::Array<InputDeviceInstance*> Edit::getAllInputDevices()      { return parts->inputDevices->getAllInputDevices(); }
EditInputDevices& Edit::getEditInputDevices() noexcept            { return *parts->inputDevices; }
const ClickSettings& Edit::getClickSettings() const noexcept      { return parts->click; }
void Edit::keepRemovedClip (Clip::Ptr clip)                       { parts->removedClips.add (std::move (clip)); }

Plugin::Ptr Edit::PluginCache::createNewPlugin (const juce::String& typeId)
{
    return edit.getEngine().getPluginManager().createNewPlugin (edit, typeId);
}

// Only ever adds: with 2 tracks, asking for 4 creates indices 2 and 3, and asking for 1 changes
// nothing.
void Edit::ensureNumberOfAudioTracks (int numTracks)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    auto& tracks = parts->tracks;
    bool added = false;
    while ((int) tracks.size() < numTracks)
    {
        auto track = std::make_unique<AudioTrack> (*this, (int) tracks.size());
        addDefaultTrackPlugins (*this, track->getPluginList());
        tracks.push_back (std::move (track));
        added = true;
    }
    // One notice covers the whole batch, and none is sent when nothing was added.
    if (added)
        structureChanged (false);
}

// Null outside the range: with 3 tracks, -1 and 3 both give null.
AudioTrack* Edit::getAudioTrack (int index) const noexcept
{
    const auto& tracks = parts->tracks;
    return juce::isPositiveAndBelow (index, (int) tracks.size()) ? tracks[(size_t) index].get() : nullptr;
}

LevelMeasurer* Edit::getMasterLevelMeasurer() const noexcept
{
    auto* meter = parts->masterPluginList.findFirst<LevelMeterPlugin>();
    return meter != nullptr ? &meter->measurer : nullptr;
}

// The latest end, not the sum: clips at 1-9 s and 2-5 s give 9. Without clips it is 0.
double Edit::getLength() const noexcept
{
    double length = 0.0;
    for (auto& t : parts->tracks)
        for (auto* c : t->getClips())
            length = juce::jmax (length, c->getPosition().end);
    return length;
}

void Edit::structureChanged (bool removal)
{
    // The transport is null while the constructor is still creating it, and parts is null once the
    // destructor has moved it out.
    if (parts != nullptr && parts->transport != nullptr)
        parts->transport->editStructureChanged (removal);
}

Edit::ScopedRenderStatus::ScopedRenderStatus (Edit& e, bool reallocateOnDestruction)
    : edit (e), reallocate (reallocateOnDestruction)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (edit.renderStatusCount++ == 0)
    {
        // Must be read before the context is freed below. An edit that had no live context does
        // not gain one from this scope.
        reallocate = reallocate && edit.getTransport().isPlayContextActive();
        edit.getTransport().stop (false, false);
        edit.getTransport().freePlaybackContext();
    }
}

Edit::ScopedRenderStatus::~ScopedRenderStatus()
{
    // The count drops first, whatever the flag says, so isRendering() is already false when the
    // context is allocated again. With nested scopes it runs 1, 2, 1, 0, and only the scope
    // reaching 0 acts.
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

// The master's volume and meter getters find these two by type, so both depend on this call in the
// constructor.
void addDefaultTrackPlugins (Edit& edit, PluginList& list)
{
    list.insertPlugin (Plugin::Ptr (new VolumeAndPanPlugin ({ edit, VolumeAndPanPlugin::xmlTypeName, true })), -1);
    list.insertPlugin (Plugin::Ptr (new LevelMeterPlugin ({ edit, LevelMeterPlugin::xmlTypeName, true })), -1);
}

} // namespace engine
