#pragma once

#include "AudioTrack.h"
#include "InputDeviceInstance.h"
#include "Engine.h"
#include "TempoSequence.h"
#include "TransportControl.h"
#include <memory>
#include <vector>

namespace engine
{

// A disposable projection of the project model that the engine plays and renders.
class Edit
{
public:
    Edit (Engine&, juce::File editFile);
    ~Edit();

    Engine& engine;
    Engine& getEngine() const noexcept { return engine; }

    // The edit is never saved to this file; its folder is where recordings are written.
    const juce::File& getEditFile() const noexcept { return editFile; }

    TempoSequence& getTempoSequence() noexcept { return tempoSequence; }
    const TempoSequence& getTempoSequence() const noexcept { return tempoSequence; }

    class PluginCache
    {
    public:
        explicit PluginCache (Edit& e) : edit (e) {}
        Plugin::Ptr createNewPlugin (const juce::String& typeId);
    private:
        Edit& edit;
    };

    PluginCache& getPluginCache() noexcept { return pluginCache; }

    TransportControl& getTransport() noexcept { return *transport; }

    // Tracks, in order; an index stays valid for the edit's life.
    void ensureNumberOfAudioTracks (int numTracks);
    int getNumAudioTracks() const noexcept { return (int) tracks.size(); }
    AudioTrack* getAudioTrack (int index) const noexcept;

    // The master's list holds volume-and-pan then the level meter; the application inserts
    // its own plugins before them.
    PluginList& getMasterPluginList() noexcept { return masterPluginList; }
    VolumeAndPanPlugin* getMasterVolumePlugin() const noexcept { return masterPluginList.findFirst<VolumeAndPanPlugin>(); }
    LevelMeasurer* getMasterLevelMeasurer() const noexcept;

    // The input device instances of the edit, for the enabled devices of the engine.
    juce::Array<InputDeviceInstance*> getAllInputDevices() { return inputDevices->getAllInputDevices(); }
    EditInputDevices& getEditInputDevices() noexcept { return *inputDevices; }

    // End of the last clip, seconds.
    double getLength() const noexcept;

    // Click settings and count-in (0 none, 1 one bar, 2 two bars), read by the live drivers.
    std::atomic<bool> clickTrackEnabled { false };
    std::atomic<bool> clickTrackEmphasiseBars { true };
    std::atomic<bool> clickTrackRecordingOnly { false };
    void setCountInMode (int mode) noexcept { countInMode.store (juce::jlimit (0, 2, mode), std::memory_order_relaxed); }
    int getCountInMode() const noexcept { return countInMode.load (std::memory_order_relaxed); }

    // While one exists the edit renders: the live playback context is freed and not
    // reallocated until the last one goes (and then only when it asked for it).
    class ScopedRenderStatus
    {
    public:
        ScopedRenderStatus (Edit&, bool reallocateOnDestruction);
        ~ScopedRenderStatus();
    private:
        Edit& edit;
        bool reallocate;
        JUCE_DECLARE_NON_COPYABLE (ScopedRenderStatus)
    };
    bool isRendering() const noexcept { return renderStatusCount > 0; }

    // Called by tracks, lists and clips after a change the render plan must follow.
    // A removal rebuilds at once, so that the removed object is no longer used when the
    // call returns; other changes are gathered and rebuilt asynchronously.
    void structureChanged (bool removal);

    // Clips removed from their tracks stay valid until the edit goes.
    void keepRemovedClip (Clip::Ptr clip) { removedClips.add (std::move (clip)); }

private:
    juce::File editFile;
    TempoSequence tempoSequence;
    PluginCache pluginCache { *this };
    PluginList masterPluginList { *this };
    std::vector<std::unique_ptr<AudioTrack>> tracks;
    juce::ReferenceCountedArray<Clip> removedClips;
    std::atomic<int> countInMode { 0 };
    int renderStatusCount = 0;
    std::unique_ptr<TransportControl> transport;
    std::unique_ptr<EditInputDevices> inputDevices;

    JUCE_DECLARE_NON_COPYABLE (Edit)
};

std::unique_ptr<Edit> createEmptyEdit (Engine&, juce::File editFile);

// Every track of the edit, in order.
juce::Array<AudioTrack*> getAudioTracks (Edit&);

// Appends volume-and-pan then the level meter, as every new track and the master hold.
void addDefaultTrackPlugins (Edit&, PluginList&);

} // namespace engine
