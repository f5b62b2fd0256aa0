#pragma once

#include "AudioTrack.h"
#include "InputDeviceInstance.h"
#include "MidiClipPlayer.h"
#include "WaveClipPlayer.h"
#include <memory>
#include <vector>

namespace engine
{

class MidiOutputSink;

// The immutable description of an edit that the audio thread plays, with the per-node
// buffers it processes into.
class RenderPlan
{
public:
    enum class SlotKind { plugin, auxSend, auxReturn };

    struct Slot
    {
        Plugin* plugin = nullptr;
        SlotKind kind = SlotKind::plugin;
    };

    struct Node
    {
        AudioTrack* track = nullptr;          // null for the master
        std::vector<Slot> slots;
        std::vector<std::unique_ptr<WaveClipPlayer>> waveClips;
        std::vector<std::unique_ptr<MidiClipPlayer>> midiClips;
        int sourceChannels = 2;
        int destination = -1;                 // node index; -1 master; -2 a MIDI device
        juce::String midiDevice;
        bool hasFeeders = false;
        bool isSource = true;                 // neither a group nor an aux return
        std::vector<int> soloChain;           // groups this track reaches, nearest first
        juce::AudioBuffer<float> buffer;      // 2 x block
        juce::AudioBuffer<float> input;       // what routed tracks sum into it
        std::unique_ptr<MidiMessageArray> midi;
        // Players of the previous plan whose clips left this track: their sounding notes
        // get a note-off in the first block of this plan.
        std::vector<const MidiClipPlayer*> orphans;
        std::array<std::array<bool, 128>, 16> pendingNoteOffs {};
        bool hasPendingNoteOffs = false;
        // Live only: audio inputs targeting the track.
        std::vector<std::pair<InputDeviceInstance*, InputDeviceInstance::Target*>> liveInputs;
    };

    RenderPlan (Edit&, double sampleRate, int maxBlockSize, bool rendering, const RenderPlan* previous);

    // Audio thread.
    void takeStateFrom (const RenderPlan& previous) noexcept ZENDREL_NONBLOCKING;
    void process (float* const* output, int numOutputChannels, int offset, int numSamples,
                  double editTime, bool playing, bool allNotesOff, MidiOutputSink*) noexcept ZENDREL_NONBLOCKING;

    std::vector<Plugin*> getAllPlugins() const;

    // Links the plans the audio thread retires, for the message thread to free.
    RenderPlan* nextRetired = nullptr;

private:
    Edit& edit;
    const double sampleRate;
    const int maxBlockSize;
    const bool rendering;
    std::unique_ptr<ClipScratch> clipScratch;
    std::vector<Node> nodes;          // in processing order
    Node master;
    std::vector<juce::AudioBuffer<float>> buses;
    juce::ReferenceCountedArray<Plugin> keepAlive;
    const RenderPlan* builtAfter = nullptr;
    std::vector<std::pair<MidiClipPlayer*, const MidiClipPlayer*>> midiHandover;
    int blockOffset = 0;   // of the current part within the device block (live input)

    void buildNode (Node&, PluginList&, AudioTrack*, const RenderPlan* previous);
    void runNode (Node&, int numSamples, double t0, bool playing, bool allNotesOff, bool silenced) noexcept ZENDREL_NONBLOCKING;
};

} // namespace engine
