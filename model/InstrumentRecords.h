#pragma once

#include "model/Enumerations.h"
#include "model/RecordId.h"
#include "model/StandardInsertParameters.h"

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

namespace pedagogical
{

/** Settings of the built-in synthesiser. */
struct SynthState
{
    int waveform = toInt (Waveform::saw);
    double cutoffHz = 12000.0;
    double resonance = 0.15;
    double attackSeconds = 0.01;
    double releaseSeconds = 0.4;
    double masterLevelDb = 0.0;
    int octave = 0;
    double decaySeconds = 0.25;
    double sustainLevel = 0.7;
    int lfoTarget = toInt (LfoTarget::pitch);
    double lfoRateHz = 5.0;
    double lfoDepth = 0.0;

    /** Every value finite and inside its range, bounds included. */
    bool isValid() const;

    /** Integers equal, doubles within 1e-9. */
    bool operator== (const SynthState& other) const;
    bool operator!= (const SynthState& other) const     { return ! operator== (other); }
};

/** Settings of the built-in sampler; the window is a fraction of the sample. */
struct SamplerState
{
    double startRatio = 0.0;
    double endRatio = 1.0;
    int transposeSemitones = 0;
    int mode = toInt (SamplerMode::oneShot);
    double attackSeconds = 0.0;
    double releaseSeconds = 0.0;
    bool reverse = false;

    static constexpr double minimumWindow = 0.009999999;

    bool isValid() const;

    /** Integers and the flag equal, doubles within 1e-9. */
    bool operator== (const SamplerState& other) const;
    bool operator!= (const SamplerState& other) const   { return ! operator== (other); }
};

/** The drum step sequencer's pattern. */
struct GrooveboxState
{
    static constexpr int stepCount = 8;
    static constexpr int maximumStepLevel = 3;

    struct Voice
    {
        std::array<int, stepCount> steps {};   // 0 silent, 1 to 3 soft to loud
        double volumeDb = 0.0;                 // -60 to +6
        int variant = 0;                       // 0 to the voice's variant count - 1
    };

    std::array<Voice, grooveboxVoiceCount> voices {};   // in GrooveboxVoice order
    int syncMode = toInt (GrooveboxSyncMode::project);
    double standaloneTempo = 120.0;
};

/** A note of a MIDI clip; its start counts from the beginning of the clip's source. */
struct MidiNote
{
    juce::String id;
    int noteNumber = 60;
    double startBeats = 0.0;
    double lengthBeats = 1.0;
    int velocity = 100;

    double endBeats() const noexcept    { return startBeats + lengthBeats; }
};

/** A MIDI clip in beats: it plays its source from sourceOffsetBeats for lengthBeats. */
struct MidiClip
{
    juce::String id;
    juce::String name;
    double startBeats = 0.0;
    double lengthBeats = 4.0;
    double sourceOffsetBeats = 0.0;
    double sourceLengthBeats = 4.0;
    std::vector<MidiNote> notes;
    bool enabled = true;

    double endBeats() const noexcept      { return startBeats + lengthBeats; }
};

/** A MIDI track with a built-in instrument or an external MIDI output. */
struct InstrumentTrack
{
    StandardInsertParameters inserts;
    juce::String id;
    juce::String name;
    juce::String instrument { synthInstrumentType };
    juce::File samplerSource;
    int samplerRootNote = 60;
    SynthState synth;
    SamplerState sampler;
    GrooveboxState groovebox;
    juce::String midiInputId { allMidiInputsId };
    juce::String midiInputName;
    juce::String midiOutputId;
    juce::String midiOutputName;
    bool midiOutputAvailable = false;     // set by each engine rebuild, not stored
    int midiChannel = 1;
    juce::String output { masterOutputId };
    double volumeDb = 0.0;
    double pan = 0.0;
    bool muted = false;
    bool solo = false;
    bool recordArmed = false;
    bool inputMonitoring = false;
    bool eqEnabled = false;
    bool compressorEnabled = false;
    bool compressorBeforeEq = false;
    double delaySendDb = -60.0;
    double reverbSendDb = -60.0;
    bool delaySendMuted = false;
    bool reverbSendMuted = false;
    bool delaySendPreFader = false;
    bool reverbSendPreFader = false;
    std::vector<MidiClip> clips;          // sorted by startBeats, never overlapping
};

} // namespace pedagogical
