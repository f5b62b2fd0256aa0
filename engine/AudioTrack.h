#pragma once

#include "AuxPlugins.h"
#include "MidiClip.h"
#include "WaveAudioClip.h"
#include "LevelMeterPlugin.h"
#include "PluginList.h"
#include "VolumeAndPanPlugin.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>

namespace engine
{

// A track of the edit: clips, a plugin list (volume-and-pan then level meter when new),
// mute and solo, and an output (master, a group track, or a MIDI output device).
class AudioTrack
{
public:
    static constexpr int maxNameLength = 64;

    AudioTrack (Edit&, int index);
    ~AudioTrack();

    Edit& getEdit() const noexcept { return edit; }
    int getIndex() const noexcept { return index; }

    void setName (const juce::String&);
    const juce::String& getName() const noexcept { return name; }

    PluginList& getPluginList() noexcept { return pluginList; }
    VolumeAndPanPlugin* getVolumePlugin() const noexcept { return pluginList.findFirst<VolumeAndPanPlugin>(); }
    LevelMeterPlugin* getLevelMeterPlugin() const noexcept { return pluginList.findFirst<LevelMeterPlugin>(); }
    // The first send of the list feeding that bus.
    AuxSendPlugin* getAuxSendPlugin (int busNumber) const noexcept;

    void setMute (bool m) noexcept { muted.store (m, std::memory_order_relaxed); }
    bool isMuted() const noexcept  { return muted.load (std::memory_order_relaxed); }
    void setSolo (bool s) noexcept { soloed.store (s, std::memory_order_relaxed); }
    bool isSolo() const noexcept   { return soloed.load (std::memory_order_relaxed); }

    // Output: master by default, another track (a group), or a MIDI output device by name
    // (an empty name means no output at all).
    enum class OutputKind { master, track, midiDevice };
    void setOutputToDefault();
    void setOutputToTrack (AudioTrack& destination);
    void setOutputToMidiDevice (const juce::String& deviceName);
    OutputKind getOutputKind() const noexcept { return outputKind; }
    AudioTrack* getOutputTrack() const noexcept { return outputTrack; }
    const juce::String& getOutputMidiDeviceName() const noexcept { return outputMidiDevice; }

    // Null when the file cannot be read by the engine or the position is empty.
    // deleteExisting removes the clips that overlap the new one.
    WaveAudioClip* insertWaveClip (const juce::String& name, const juce::File& file, ClipPosition, bool deleteExisting = false);
    MidiClip* insertMIDIClip (const juce::String& name, TimeRange);
    const juce::ReferenceCountedArray<Clip>& getClips() const noexcept { return clips; }
    bool removeClip (Clip*);
    // Used by split: places an existing clip object right after another on this track.
    WaveAudioClip* insertClipAfter (WaveAudioClip::Ptr newClip, const Clip* after);

    // Moves once after each clip move, once the clip's new position can be read: the audio
    // thread reads the track's clip positions again only when it has moved.
    void clipMoved() noexcept { clipPositions.fetch_add (1, std::memory_order_release); }
    std::uint32_t getClipPositionsVersion() const noexcept { return clipPositions.load (std::memory_order_acquire); }

    // Any thread except the audio thread (MIDI input threads included): the message is played
    // through the track's plugins at the start of the next block. Lock-free; drops when full.
    void injectLiveMidiMessage (const juce::MidiMessage&, std::uint64_t sourceId);

    // Audio thread: moves the injected messages into the block's MIDI.
    void readLiveMidi (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING;
    bool hasLiveMidi() const noexcept { return liveMidiFifo.getNumReady() > 0; }

private:
    Edit& edit;
    const int index;
    juce::String name;
    PluginList pluginList;
    juce::ReferenceCountedArray<Clip> clips;
    std::atomic<bool> muted { false }, soloed { false };
    std::atomic<std::uint32_t> clipPositions { 0 };
    OutputKind outputKind = OutputKind::master;
    AudioTrack* outputTrack = nullptr;
    juce::String outputMidiDevice;

    static constexpr int liveMidiCapacity = 256;
    juce::AbstractFifo liveMidiFifo { liveMidiCapacity };
    std::array<MidiMessageWithSource, (size_t) liveMidiCapacity> liveMidi;
    juce::SpinLock liveMidiWriteLock; // between writer threads only; the audio thread never takes it

    JUCE_DECLARE_NON_COPYABLE (AudioTrack)
};

} // namespace engine
