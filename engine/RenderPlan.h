#pragma once

#include "AudioTrack.h"
#include "ClipReadAhead.h"
#include "ClipTimeIndex.h"
#include "InputDeviceInstance.h"
#include "MidiClipPlayer.h"
#include "TempoSequence.h"
#include "WaveClipPlayer.h"
#include <bitset>
#include <memory>
#include <vector>

namespace engine
{

class MidiOutputSink;

// The notes an output has been sent and not yet released, per channel.
struct SoundingNotes
{
    std::array<std::array<bool, 128>, 16> notes {};
    bool any = false;

    void follow (const MidiMessageArray&) noexcept;
    // Appends a note-off at 0 for every sounding note, then forgets them.
    void release (MidiMessageArray&) noexcept;
};

// The notes played into a track and not released yet, and the channels whose sustain pedal
// is down: an instrument may sound as long as one is.
struct HeldNotes
{
    std::array<std::bitset<128>, 16> notes {};
    std::bitset<16> sustained;

    void follow (const MidiMessageArray&) noexcept;
    bool any() const noexcept;
};

// The immutable description of an edit that the audio thread plays, with the per-node
// buffers it processes into.
class RenderPlan
{
public:
    enum class SlotKind { plugin, auxSend, auxReturn };

    // Where a node's output goes: the master, another node (a group), or a MIDI device.
    enum class Destination { master, node, midiDevice };

    struct Slot
    {
        Plugin* plugin = nullptr;
        SlotKind kind = SlotKind::plugin;
        // A send's or return's bus as the plan was ordered for it: a bus changed since is
        // followed from the next plan, never before the order is right for it.
        int bus = 0;
    };

    struct Node
    {
        AudioTrack* track = nullptr;          // null for the master
        std::vector<Slot> slots;
        std::vector<std::unique_ptr<WaveClipPlayer>> waveClips;
        std::vector<std::unique_ptr<MidiClipPlayer>> midiClips;
        // The clips near the playhead, found without reading every clip's position at every
        // block: the positions are read again only after one of the track's clips moved.
        ClipTimeIndex waveTimes, midiTimes;
        std::uint32_t clipPositionsSeen = 0;
        bool clipTimesRead = false;
        std::vector<int> waveSelected;        // wave players the last block played; the others
                                              // are reset, as a block away from their clip leaves them
        int numWaveSelected = 0;
        std::vector<int> midiInPass;          // MIDI players inside a pass of their clip
        int numMidiInPass = 0;
        int sourceChannels = 2;
        Destination destination = Destination::master;
        int destinationNode = -1;             // for Destination::node
        juce::String midiDevice;              // for Destination::midiDevice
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
        // MIDI-output tracks: what the device has been sent and still sounds.
        SoundingNotes sentToDevice;
        // 1 while the track is heard, 0 while muted or silenced by solo; ramps between the two.
        juce::SmoothedValue<float> audible;
        // Live only: audio inputs targeting the track.
        std::vector<std::pair<InputDeviceInstance*, InputDeviceInstance::Target*>> liveInputs;

        // While the transport is stopped the node runs only when it may sound (see Plugin.h).
        std::vector<Plugin*> generators;      // may play on their own
        std::vector<int> returnBuses;         // buses its aux returns read
        HeldNotes held;
        bool awake = true;                    // its tail has not run out yet
        juce::int64 quietSamples = 0;         // since it last sounded or something live reached it
        bool inputFed = false;                // this block: a track that ran summed into `input`
    };

    RenderPlan (Edit&, double sampleRate, int maxBlockSize, bool rendering, const RenderPlan* previous);

    // Audio thread. process() returns whether it ran any node: false when the transport is
    // stopped and nothing of the edit can sound (the output is then left as it was).
    void takeStateFrom (const RenderPlan& previous) noexcept ZENDREL_NONBLOCKING;
    bool process (float* const* output, int numOutputChannels, int offset, int numSamples,
                  double editTime, bool playing, bool allNotesOff, MidiOutputSink*) noexcept ZENDREL_NONBLOCKING;

    std::vector<Plugin*> getAllPlugins() const;
    std::vector<ClipReadAhead::Clip> getWaveClips() const;

    // Message thread, once the audio thread no longer runs this plan: note-offs for every
    // note its MIDI-output tracks left sounding.
    void releaseMidiOutputs (MidiOutputSink&);

    // Links the plans the audio thread retires, for the message thread to free.
    RenderPlan* nextRetired = nullptr;

private:
    Edit& edit;
    const TempoSequence& tempo;   // read on the audio thread, never through the edit
    const double sampleRate;
    const int maxBlockSize;
    const bool rendering;
    std::unique_ptr<ClipScratch> clipScratch;
    std::vector<Node> nodes;          // in processing order
    Node master;
    std::vector<juce::AudioBuffer<float>> buses;
    std::array<bool, (size_t) AuxSendPlugin::maxBuses> busFed {};   // this block: a send wrote into it
    juce::ReferenceCountedArray<Plugin> keepAlive;
    const RenderPlan* builtAfter = nullptr;
    std::vector<std::pair<MidiClipPlayer*, const MidiClipPlayer*>> midiHandover;

    // Outputs that tracks of the previous plan were sending to and no longer do: their sounding
    // notes are released in this plan's first block.
    struct DepartedOutput
    {
        juce::String device;
        const Node* previous = nullptr;
        SoundingNotes notes;
    };
    std::vector<DepartedOutput> departedOutputs;
    bool departedPending = false;
    std::unique_ptr<MidiMessageArray> releaseScratch;
    int blockOffset = 0;   // of the current part within the device block (live input)

    void buildNode (Node&, PluginList&, AudioTrack*, const RenderPlan* previous);
    bool anySoloed() const noexcept;
    bool isSilenced (const Node&, bool anySolo) const noexcept;
    void sendToDevice (Node&, bool silenced, MidiOutputSink*) noexcept ZENDREL_NONBLOCKING;
    void releaseDepartedOutputs (MidiOutputSink*) noexcept ZENDREL_NONBLOCKING;
    // Runs the node; with `measure`, returns whether any stage of it was audible.
    bool runNode (Node&, int numSamples, double t0, bool playing, bool allNotesOff, bool silenced, bool measure) noexcept ZENDREL_NONBLOCKING;
    void refreshClipTimes (Node&) noexcept ZENDREL_NONBLOCKING;
    void playClips (Node&, int channels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING;
    void endMidiPasses (Node&) noexcept ZENDREL_NONBLOCKING;
    bool wakes (Node&, bool playing, bool allNotesOff) noexcept ZENDREL_NONBLOCKING;
    bool isReachedLive (const Node&) const noexcept ZENDREL_NONBLOCKING;
    void followQuiet (Node&, bool sounded, bool playing, int numSamples) noexcept ZENDREL_NONBLOCKING;
    juce::int64 getTailSamples (const Node&) const noexcept ZENDREL_NONBLOCKING;
    void sumInto (Node& destination, Node&, int numSamples) noexcept ZENDREL_NONBLOCKING;
    void feedBus (int bus, int numSamples) noexcept ZENDREL_NONBLOCKING;
};

} // namespace engine
