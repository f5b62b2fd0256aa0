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

// The click switches of an edit, read by the live driver on the audio thread.
struct ClickSettings
{
    std::atomic<bool> enabled { false };
    std::atomic<bool> emphasiseBars { true };
    std::atomic<bool> recordingOnly { false };
};

// A disposable projection of the project model that the engine plays and renders.
class Edit
{
    // Everything a callback of the live device may reach (tracks, clips, plugins, inputs, the
    // transport and its play state, the tempo, the click). It lives apart from the edit: when
    // the edit is deleted while a callback is still inside its graph (a stalled device), it is
    // freed only once that callback has returned.
    struct Parts;
    std::unique_ptr<Parts> parts;

public:
    Edit (Engine&, juce::File editFile);
    ~Edit();

    Engine& engine;
    Engine& getEngine() const noexcept { return engine; }

    // The edit is never saved to this file; its folder is where recordings are written.
    const juce::File& getEditFile() const noexcept { return editFile; }

    TempoSequence& getTempoSequence() noexcept;
    const TempoSequence& getTempoSequence() const noexcept;

    class PluginCache
    {
    public:
        explicit PluginCache (Edit& e) : edit (e) {}
        Plugin::Ptr createNewPlugin (const juce::String& typeId);
    private:
        Edit& edit;
    };

    PluginCache& getPluginCache() noexcept { return pluginCache; }

    TransportControl& getTransport() noexcept;

    // Tracks, in order; an index stays valid for the edit's life.
    void ensureNumberOfAudioTracks (int numTracks);
    int getNumAudioTracks() const noexcept;
    AudioTrack* getAudioTrack (int index) const noexcept;

    // The master's list holds volume-and-pan then the level meter; the application inserts
    // its own plugins before them.
    PluginList& getMasterPluginList() noexcept;
    VolumeAndPanPlugin* getMasterVolumePlugin() const noexcept;
    LevelMeasurer* getMasterLevelMeasurer() const noexcept;

    // The input device instances of the edit, for the enabled devices of the engine.
    juce::Array<InputDeviceInstance*> getAllInputDevices();
    EditInputDevices& getEditInputDevices() noexcept;

    // End of the last clip, seconds.
    double getLength() const noexcept;

    // Click settings and count-in (0 none, 1 one bar, 2 two bars), read by the live drivers.
    const ClickSettings& getClickSettings() const noexcept;
    std::atomic<bool>& clickTrackEnabled;
    std::atomic<bool>& clickTrackEmphasiseBars;
    std::atomic<bool>& clickTrackRecordingOnly;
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
    void keepRemovedClip (Clip::Ptr clip);

private:
    juce::File editFile;
    PluginCache pluginCache { *this };
    std::atomic<int> countInMode { 0 };
    int renderStatusCount = 0;

    JUCE_DECLARE_NON_COPYABLE (Edit)
};

std::unique_ptr<Edit> createEmptyEdit (Engine&, juce::File editFile);

// Every track of the edit, in order.
juce::Array<AudioTrack*> getAudioTracks (Edit&);

// Appends volume-and-pan then the level meter, as every new track and the master hold.
void addDefaultTrackPlugins (Edit&, PluginList&);

} // namespace engine
