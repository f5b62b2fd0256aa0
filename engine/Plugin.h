#pragma once

#include "EngineTypes.h"
#include "MidiMessageArray.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

namespace engine
{

class Edit;

// Something that listeners may watch for deletion. Kept so that plugin destructors can
// announce their deletion as the rest of the system expects; nothing listens yet.
class Selectable
{
public:
    virtual ~Selectable() = default;
    void notifyListenersOfDeletion() noexcept {}
};

struct PluginCreationInfo
{
    Edit& edit;
    juce::String type;
    bool isNewPlugin = true;
};

struct PluginInitialisationInfo
{
    double sampleRate = 44100.0;
    int blockSizeSamples = 512;
    double startTime = 0.0;
};

// What one call of applyToBuffer processes.
struct PluginRenderContext
{
    juce::AudioBuffer<float>* destBuffer = nullptr; // may be null
    int bufferStartSample = 0;
    int bufferNumSamples = 0;
    MidiMessageArray* bufferForMidiMessages = nullptr; // timestamps: seconds from the block start
    TimeRange editTime;                              // contiguous and increasing within one call
    bool isPlaying = false;
    bool isRendering = false;
};

// Base of every processor in an edit's graph. initialise, deinitialise and reset never
// overlap applyToBuffer on the same instance. applyToBuffer runs on the audio thread and
// must not lock, allocate or wait; so do noTail, getTailLength and isPlayingOnItsOwn, which
// the audio thread also asks.
//
// While the transport is stopped the graph does not run a track that cannot sound: nothing
// live reaches it (injected or monitored MIDI, a monitored audio input, a held note), no plugin
// of it plays on its own, and every stage of it has been silent for longer than its longest
// tail. Its plugins are then not called, and keep their state, which by then holds only silence.
class Plugin : public juce::ReferenceCountedObject,
               public Selectable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

    explicit Plugin (const PluginCreationInfo& info) : edit (info.edit) {}
    ~Plugin() override = default;

    Edit& edit;
    Edit& getEdit() const noexcept { return edit; }

    virtual juce::String getName() const = 0;
    virtual juce::String getPluginType() = 0;
    virtual juce::String getShortName (int /*suggestedMaxLength*/) { return getName(); }
    virtual juce::String getVendor() { return "Zendrel"; }

    virtual void initialise (const PluginInitialisationInfo&) = 0;
    virtual void deinitialise() = 0;
    virtual void reset() {}
    virtual void applyToBuffer (const PluginRenderContext&) = 0;

    virtual int getNumOutputChannelsGivenInputs (int numInputChannels) { return juce::jlimit (0, 2, numInputChannels); }
    virtual bool producesAudioWhenNoAudioInput() { return isSynth(); }
    virtual bool noTail() { return true; }
    virtual double getTailLength() const { return 0.0; }
    // Whether the plugin makes sound now of its own accord, with the transport stopped and
    // nothing played into it (a sequencer running on its own clock): its track keeps running.
    virtual bool isPlayingOnItsOwn() const noexcept { return false; }
    virtual bool takesAudioInput() { return true; }
    virtual bool takesMidiInput() { return false; }
    virtual bool isSynth() { return false; }
    virtual void getChannelNames (juce::StringArray* ins, juce::StringArray* outs)
    {
        if (ins != nullptr)  ins->addArray ({ "Left", "Right" });
        if (outs != nullptr) outs->addArray ({ "Left", "Right" });
    }

    // A disabled plugin is skipped by the graph: audio passes unchanged.
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    // Called by the graph around the virtuals, so that it knows what was prepared at which rate.
    void baseClassInitialise (const PluginInitialisationInfo& info)
    {
        lastInitInfo = info;
        initialise (info);
        initialised = true;
    }

    void baseClassDeinitialise()
    {
        if (initialised)
            deinitialise();
        initialised = false;
    }

    bool isInitialised() const noexcept { return initialised; }
    double getSampleRate() const noexcept { return lastInitInfo.sampleRate; }
    int getBlockSize() const noexcept { return lastInitInfo.blockSizeSamples; }

private:
    std::atomic<bool> enabled { true };
    bool initialised = false;
    PluginInitialisationInfo lastInitInfo;

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};

} // namespace engine
