#pragma once

#include "AudioFileCache.h"
#include "AudioTrack.h"
#include "InputDeviceInstance.h"
#include "MidiMessageArray.h"
#include "Realtime.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <samplerate.h>
#include <memory>
#include <vector>

namespace engine
{

// Plays one wave clip into its track's buffer: reads the mapped file, resamples it when its
// rate differs from the output rate, applies fades and gain. Its buffers and its resampler
// are allocated when the plan is built.
class MidiOutputSink;

class WaveClipPlayer
{
public:
    WaveClipPlayer (WaveAudioClip&, std::shared_ptr<MappedAudioSource>, double outputRate, int maxBlockSize);
    ~WaveClipPlayer();

    int getNumChannels() const noexcept { return numChannels; }

    // Adds the clip's part of [t0, t0 + numSamples / rate) into dest (one or two channels).
    void addTo (juce::AudioBuffer<float>& dest, int destChannels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING;
    void reset() noexcept { needsSeek = true; }

private:
    WaveAudioClip::Ptr clip;
    std::shared_ptr<MappedAudioSource> source;
    const double outputRate;
    const int numChannels;
    const bool resampling;
    static constexpr int inputChunk = 1024;

    SRC_STATE* resampler = nullptr;
    bool needsSeek = true;
    double expectedNextTime = 0.0;
    double expectedClipStart = 0.0, expectedOffset = 0.0;
    juce::int64 sourceReadPos = 0;
    int inputAvailable = 0, inputOffset = 0;

    juce::AudioBuffer<float> planar;    // channels x max(block, chunk)
    juce::HeapBlock<int> intScratch;    // channels x chunk
    int* intChannels[2] {};
    std::vector<float> interleavedIn, interleavedOut;

    void readDirect (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING;
    void readResampled (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING;
    void readSource (juce::int64 start, int numSamples) noexcept ZENDREL_NONBLOCKING;
};

// Plays one MIDI clip's notes. The notes are copied into the plan when it is built; a pass
// (playback entering the clip) takes that copy, so an edit made while playing is heard from
// the clip's next pass. Notes left sounding at the clip's end, a stop or a jump get their
// note-off, so none hangs.
class MidiClipPlayer
{
public:
    struct Event
    {
        double beat = 0.0;
        juce::uint8 note = 0, velocity = 0;
        bool isNoteOn = false;
    };

    MidiClipPlayer (MidiClip&, int passCapacity);

    const MidiClip* getClip() const noexcept { return clip.get(); }
    int getPassCapacity() const noexcept { return (int) pass.size(); }

    // Continues the pass that a player of the previous plan had under way.
    void takeStateFrom (const MidiClipPlayer&) noexcept ZENDREL_NONBLOCKING;

    void render (MidiMessageArray& dest, int numSamples, double t0, double sampleRate, double bpm) noexcept ZENDREL_NONBLOCKING;
    // Note-offs at the block start for every sounding note, and the pass ends.
    void stopAll (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING;

    int getSoundingChannel() const noexcept { return soundingChannel; }
    const std::array<bool, 128>& getSoundingNotes() const noexcept { return sounding; }

private:
    MidiClip::Ptr clip;
    std::vector<Event> latest;
    std::vector<Event> pass;
    int numPass = 0, nextEvent = 0;
    bool inPass = false;
    double expectedNextTime = 0.0;
    int soundingChannel = 1;
    std::array<bool, 128> sounding {};

    void endPass (MidiMessageArray& dest, double timeInBlock) noexcept ZENDREL_NONBLOCKING;
};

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

private:
    Edit& edit;
    const double sampleRate;
    const int maxBlockSize;
    const bool rendering;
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
