#pragma once

#include "Plugin.h"
#include "Realtime.h"
#include "SequenceLockedRecord.h"
#include "TempoSequence.h"
#include <array>
#include <atomic>
#include <memory>

namespace engine
{

// A subtractive synthesiser: four oscillators, a resonant filter, an amplitude ADSR, LFO 1
// and a modulation matrix. Properties are set on the message thread and reach the audio
// thread through a sequence-counter record, so a change is heard at the next block.
class FourOscPlugin final : public Plugin
{
public:
    static constexpr const char* xmlTypeName = "4osc";
    static constexpr int numOscillators = 4;
    static constexpr int maxVoices = 16;

    enum WaveShape { waveNone = 0, waveSine = 1, waveSquare = 2, waveSaw = 3, waveTriangle = 4 };
    enum VoiceMode { voiceMono = 0, voiceLegato = 1, voicePoly = 2 };
    enum FilterType { filterOff = 0, filterLowPass = 1, filterHighPass = 2, filterBandPass = 3, filterNotch = 4 };
    enum LfoShape { lfoTriangle = 0, lfoSine = 1, lfoRampUp = 2, lfoRampDown = 3, lfoSquare = 4 };

    // What LFO 1 can modulate. A depth d moves the target by d times the target's full range.
    enum class ModTarget
    {
        osc1Level, osc2Level, osc3Level, osc4Level,
        osc1Tune, osc2Tune, osc3Tune, osc4Tune,
        osc1FineTune, osc2FineTune, osc3FineTune, osc4FineTune,
        filterFrequency, filterResonance, masterLevel,
        count
    };
    enum class ModSource { lfo1 };
    static constexpr int numModTargets = (int) ModTarget::count;

    static ModTarget levelTarget (int osc) noexcept    { return (ModTarget) ((int) ModTarget::osc1Level + osc); }
    static ModTarget tuneTarget (int osc) noexcept     { return (ModTarget) ((int) ModTarget::osc1Tune + osc); }
    static ModTarget fineTuneTarget (int osc) noexcept { return (ModTarget) ((int) ModTarget::osc1FineTune + osc); }

    struct Range { float min, max; float span() const noexcept { return max - min; } };
    static Range getRange (ModTarget) noexcept;

    // One value the synthesiser reads; remembers whether it was ever written.
    template <typename T>
    class Property
    {
    public:
        Property (FourOscPlugin& o, T defaultValue) : owner (o), value (defaultValue) {}
        T get() const noexcept { return value; }
        bool isStored() const noexcept { return stored; }
        void set (T newValue) { value = newValue; stored = true; owner.publishSettings(); }
        operator T() const noexcept { return value; }
    private:
        FourOscPlugin& owner;
        T value;
        bool stored = false;
    };

    struct OscParams
    {
        explicit OscParams (FourOscPlugin& o, int index);
        Property<int> waveShape;
        Property<float> level;     // dB, -100..0
        Property<float> tune;      // semitones, -36..36
        Property<float> fineTune;  // cents, -100..100
    };

    struct LfoParams
    {
        explicit LfoParams (FourOscPlugin& o);
        Property<bool> sync;       // rate in cycles per beat, phase locked to the edit's beats
        Property<int> waveShape;
        Property<float> rate;      // Hz when free
        Property<float> depth;     // 0..1
    };

    explicit FourOscPlugin (const PluginCreationInfo&);
    ~FourOscPlugin() override;

    Property<int> voiceMode { *this, (int) voicePoly };
    std::array<std::unique_ptr<OscParams>, numOscillators> oscParams;
    Property<int> filterType { *this, (int) filterOff };
    Property<float> filterFreq { *this, 140.0f };      // MIDI note number, 8..140
    Property<float> filterResonance { *this, 0.0f };   // 0..100
    Property<float> ampAttack { *this, 0.001f };       // seconds
    Property<float> ampDecay { *this, 0.5f };          // seconds
    Property<float> ampSustain { *this, 100.0f };      // percent
    Property<float> ampRelease { *this, 0.05f };       // seconds
    Property<bool> ampAnalog { *this, false };         // exponential decay and release
    Property<float> masterLevel { *this, 0.0f };       // dB
    std::array<std::unique_ptr<LfoParams>, 1> lfoParams;

    void setModulationDepth (ModSource, ModTarget, float depth);
    void clearModulation (ModSource, ModTarget);
    float getModulationDepth (ModSource, ModTarget) const noexcept;
    bool isModulated (ModSource, ModTarget) const noexcept;

    // Output peak since the last call, in dB (-100 floor).
    float getLevel (int channel) noexcept;

    juce::String getName() const override { return "4OSC"; }
    juce::String getPluginType() override { return xmlTypeName; }
    juce::String getShortName (int) override { return "4OSC"; }
    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) ZENDREL_NONBLOCKING override;
    int getNumOutputChannelsGivenInputs (int) override { return 2; }
    bool producesAudioWhenNoAudioInput() override { return true; }
    bool noTail() override { return false; }
    double getTailLength() const override;
    bool takesAudioInput() override { return false; }
    bool takesMidiInput() override { return true; }
    bool isSynth() override { return true; }
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) override;

    // The settings as the audio thread receives them.
    struct Settings
    {
        struct Osc { int waveShape; float levelDb, tune, fineTune; };
        std::array<Osc, numOscillators> osc;
        int voiceMode, filterType;
        float filterFreq, filterResonance;
        float attack, decay, sustain, release;
        bool analog;
        float masterLevelDb;
        bool lfoSync;
        int lfoShape;
        float lfoRate, lfoDepth;
        std::array<float, numModTargets> modDepth;
        std::array<bool, numModTargets> modActive;
    };

private:
    struct Processor;
    void publishSettings();

    std::array<float, numModTargets> modDepths {};
    std::array<bool, numModTargets> modActive {};
    SequenceLockedRecord<Settings> published;
    std::atomic<float> releaseSeconds { 0.0f };   // the tail, for any thread
    std::array<std::atomic<float>, 2> peaks {};
    const TempoSequence& tempo;   // the edit's, for a synced LFO; outlives any callback in the graph
    std::unique_ptr<Processor> processor;

    JUCE_DECLARE_NON_COPYABLE (FourOscPlugin)
};

namespace synth
{
    // Pure helpers, shared with the tests.
    double noteToFrequency (double note) noexcept;
}

} // namespace engine
