/*
 * Renders a polyphonic or single-voice synthesiser with wavetable oscillators, a filter, an
 * envelope and an LFO. publishSettings() gathers the parameters into one Settings value, and
 * applyToBuffer() takes over a new copy only at the start of a block, so one block never mixes
 * two. The block is then cut at MIDI events and into pieces of at most 32 samples; in each piece
 * the LFO is advanced before the voices that read it are rendered. Values derived from the
 * settings are cached by version, so a change of settings or sample rate must go through
 * settingsChanged().
 */
#include "FourOscPlugin.h"
#include "Edit.h"
#include "InstrumentMidi.h"
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <complex>

namespace engine
{

namespace synth
{
    double noteToFrequency (double note) noexcept
    {
        // Note 69 gives 440 Hz and 12 notes more double it, so 81 gives 880. Fractional notes are
        // valid; fine tuning and the filter frequency rely on that.
        return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
    }
}

namespace
{
    constexpr int controlInterval = 32; // samples between updates of modulation and filter coefficients
    // Floor for the envelope times: a time of 0 would divide by zero. At 44100 Hz the shortest
    // ramp is about 44 samples.
    constexpr float minSegmentSeconds = 0.001f;

    // A NaN fails both comparisons and comes back unchanged, so setModulationDepth() tests for
    // finite values separately.
    float clampf (float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

    // Band-limited single cycles of the square, saw and triangle, one table per harmonic
    // limit (half an octave apart), built once by inverse FFT. An oscillator reads the
    // richest table whose harmonics all stay below Nyquist, so nothing folds back.
    class WaveTables
    {
    public:
        static constexpr int order = 11, size = 1 << order, numTables = 21;

        static const WaveTables& get()
        {
            // Built on the first call, which allocates and runs all the transforms; later calls
            // only return the reference.
            static const WaveTables tables;
            return tables;
        }

        // The table to read for a shape at a phase increment; null for sine and none.
        const float* tableFor (int shape, float increment) const noexcept
        {
            if (shape != FourOscPlugin::waveSquare && shape != FourOscPlugin::waveSaw && shape != FourOscPlugin::waveTriangle)
                return nullptr;
            // The tables live until the program exits, so a voice may keep this pointer between
            // blocks.
            return tables[(size_t) shapeIndex (shape)][(size_t) tableIndexFor (increment)].data();
        }

        // Interpolates linearly for a phase from 0 to 1: 0.3 gives position 614.4, so samples 614
        // and 615 are mixed with weight 0.4 on the second. The last index reads one past the
        // cycle, where the constructor stored a copy of sample 0, so no wrap test is needed.
        static float read (const float* table, float phase) noexcept
        {
            const float pos = phase * (float) size;
            const int i = std::min ((int) pos, size - 1);
            const float frac = pos - (float) i;
            return table[i] + frac * (table[i + 1] - table[i]);
        }

    private:
        WaveTables()
        {
            // The limits run 1, 1, 2, 2, 4, 5, 8, 11 and so on. The last would be 1024, where bins
            // h and size - h are the same one, so it is capped at 1023.
            for (int k = 0; k < numTables; ++k)
                limits[(size_t) k] = std::min (size / 2 - 1, (int) std::floor (std::pow (2.0, k / 2.0)));

            juce::dsp::FFT fft (order);
            std::vector<std::complex<float>> spectrum ((size_t) size), signal ((size_t) size);
            for (int shape = 0; shape < 3; ++shape)
            {
                for (int k = 0; k < numTables; ++k)
                {
                    // Clears what the previous table left behind. Bin 0 stays zero, so no table
                    // has a constant offset.
                    std::fill (spectrum.begin(), spectrum.end(), std::complex<float> {});
                    for (int h = 1; h <= limits[(size_t) k]; ++h)
                    {
                        const auto c = harmonic (shape, h);
                        spectrum[(size_t) h] = c;
                        // The mirrored conjugate makes the transformed signal real, which is why
                        // only the real part is kept below.
                        spectrum[(size_t) (size - h)] = std::conj (c);
                    }
                    fft.perform (spectrum.data(), signal.data(), true);
                    auto& table = tables[(size_t) shape][(size_t) k];
                    // JUCE's inverse transform divides by the size, so that is multiplied back;
                    // each harmonic sits in two bins that add up to twice its amplitude, hence the
                    // half. The square's first harmonic comes out as a sine of amplitude 4 / pi,
                    // about 1.27.
                    for (int i = 0; i < size; ++i)
                        table[(size_t) i] = signal[(size_t) i].real() * (float) size / 2.0f;
                    table[(size_t) size] = table[0];
                }
            }
        }

        // Complex amplitude of harmonic h (sin terms are imaginary) of the naive shapes:
        // square +1 then -1, saw rising from -1 to 1, triangle from -1 at phase 0 to 1 at half.
        static std::complex<float> harmonic (int shape, int h)
        {
            const float pi = juce::MathConstants<float>::pi;
            // A negative imaginary part yields a positive sine, a positive one a negative sine,
            // and a real part a cosine. That sign is what makes the saw rise rather than fall.
            switch (shape)
            {
                case 0:  return (h % 2 == 1) ? std::complex<float> (0.0f, -4.0f / (pi * (float) h)) : std::complex<float> {};
                case 1:  return { 0.0f, 2.0f / (pi * (float) h) };
                default: return (h % 2 == 1) ? std::complex<float> (-8.0f / (pi * pi * (float) (h * h)), 0.0f) : std::complex<float> {};
            }
        }

        static int shapeIndex (int shape) noexcept
        {
            // The order must match the cases of harmonic(). Anything but square and saw lands on
            // the triangle, so tableFor() turns other shapes away first.
            return shape == FourOscPlugin::waveSquare ? 0 : (shape == FourOscPlugin::waveSaw ? 1 : 2);
        }

        int tableIndexFor (float increment) const noexcept
        {
            // Half the sample rate divided by the frequency is the number of harmonics that fit.
            // At 440 Hz and 44100 Hz that is about 50, so the walk stops at the table with 45, the
            // next having 64. The floor on the increment avoids a division by zero.
            const float highestAllowed = 0.5f / std::max (increment, 1.0e-6f);
            int k = 0;
            while (k + 1 < numTables && (float) limits[(size_t) k + 1] <= highestAllowed)
                ++k;
            return k;
        }

        std::array<int, numTables> limits {};
        // Roughly half a megabyte, shared by all instances of the plugin.
        std::array<std::array<std::array<float, size + 1>, numTables>, 3> tables {};
    };

    // A null table means sine. A switched-off oscillator has a null table too, but its gain of 0
    // keeps render() from asking for a sample.
    float oscillatorSample (const float* table, float phase) noexcept
    {
        return table != nullptr ? WaveTables::read (table, phase)
                                : std::sin (juce::MathConstants<float>::twoPi * phase);
    }

    // Expects a phase from 0 to below 1 and returns -1 to 1. The triangle starts at its top: phase
    // 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
    float lfoValue (int shape, double phase) noexcept
    {
        const auto p = (float) phase;
        switch (shape)
        {
            case FourOscPlugin::lfoTriangle: return 4.0f * std::abs (p - 0.5f) - 1.0f;
            case FourOscPlugin::lfoRampUp:   return 2.0f * p - 1.0f;
            case FourOscPlugin::lfoRampDown: return 1.0f - 2.0f * p;
            case FourOscPlugin::lfoSquare:   return p < 0.5f ? 1.0f : -1.0f;
            case FourOscPlugin::lfoSine:
            default:                         return std::sin (juce::MathConstants<float>::twoPi * p);
        }
    }

    // Advances once per sample. The level carries over from stage to stage, and the settings are
    // passed in on each call, so edits reach notes already sounding. Falling back to idle is the
    // sign for render() to free the voice.
    struct Envelope
    {
        enum class Stage { idle, attack, decay, sustain, release };
        Stage stage = Stage::idle;
        float level = 0.0f;
        float releaseStep = 0.0f;

        void start() noexcept { stage = Stage::attack; } // from the current level: no click on retrigger
        void release (const FourOscPlugin::Settings& s, double sr) noexcept
        {
            if (stage == Stage::idle)
                return;
            stage = Stage::release;
            // Fixed here so that the linear ramp lasts the release time from whatever level it
            // starts: from 0.5 with 0.1 s at 44100 Hz the step is 0.5 / 4410. The analog curve
            // doesn't use it.
            releaseStep = level / (float) (std::max (s.release, minSegmentSeconds) * sr);
        }

        float next (const FourOscPlugin::Settings& s, double sr) noexcept
        {
            const float sustain = clampf (s.sustain / 100.0f, 0.0f, 1.0f);
            switch (stage)
            {
                case Stage::idle: return 0.0f;
                case Stage::attack:
                    // The step is sized for a full rise from 0 to 1, so a retrigger from level 0.5
                    // needs only half the attack time.
                    level += 1.0f / (float) (std::max (s.attack, minSegmentSeconds) * sr);
                    if (level >= 1.0f) { level = 1.0f; stage = Stage::decay; }
                    break;
                case Stage::decay:
                    if (s.analog)
                    {
                        // After the decay time about 0.7% of the distance to the sustain level is
                        // left, as exp(-5) is 0.0067. The curve would never quite arrive, so a
                        // small threshold ends the stage.
                        const float coef = std::exp (-5.0f / (float) (std::max (s.decay, minSegmentSeconds) * sr));
                        level = sustain + (level - sustain) * coef;
                        if (std::abs (level - sustain) < 1.0e-4f) { level = sustain; stage = Stage::sustain; }
                    }
                    else
                    {
                        // With sustain at 1 the step is 0, but the level already meets the test
                        // below, so the stage still ends at once.
                        level -= (1.0f - sustain) / (float) (std::max (s.decay, minSegmentSeconds) * sr);
                        if (level <= sustain) { level = sustain; stage = Stage::sustain; }
                    }
                    break;
                case Stage::sustain:
                    level = sustain;
                    break;
                case Stage::release:
                    // The analog curve falls by 60 dB in the release time, exp(-6.9) being about
                    // 0.001. From level 1 it therefore takes about a third longer than that to
                    // reach the cut-off at 0.0001, which both curves share.
                    if (s.analog)
                        level *= std::exp (-6.9f / (float) (std::max (s.release, minSegmentSeconds) * sr));
                    else
                        level -= releaseStep;
                    if (level <= 1.0e-4f) { level = 0.0f; stage = Stage::idle; }
                    break;
            }
            return level;
        }
    };

    // Zavalishin's topology-preserving state-variable filter, one channel.
    struct StateVariableFilter
    {
        // The filter's memory. setCoefficients() leaves it alone, so the cutoff can move while a
        // note sounds.
        float ic1 = 0.0f, ic2 = 0.0f;
        // With these starting values the low-pass output stays 0, so setCoefficients() has to run
        // before the first sample; startVoice() ensures it through updateVoice().
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 1.41421356f;

        void setCoefficients (double frequency, double sampleRate, float resonance) noexcept
        {
            // The tangent grows without bound towards half the sample rate, so the cutoff stops
            // short of it. At 44100 Hz the cap is 19845 Hz, while filter note 140 would be about
            // 26580 Hz.
            const double f = std::min (frequency, sampleRate * 0.45);
            const double g = std::tan (juce::MathConstants<double>::pi * f / sampleRate);
            // This is the damping: resonance 0 gives the square root of 2, a response without a
            // peak, and 100 gives about 0.042. It never reaches 0, where the filter would ring on
            // undamped.
            k = 1.41421356f * (1.0f - 0.97f * clampf (resonance / 100.0f, 0.0f, 1.0f));
            a1 = (float) (1.0 / (1.0 + g * (g + k)));
            a2 = (float) g * a1;
            a3 = (float) g * a2;
        }

        float process (float v0, int type) noexcept
        {
            const float v3 = v0 - ic2;
            const float v1 = a1 * ic1 + a2 * v3;
            const float v2 = ic2 + a2 * ic1 + a3 * v3;
            // Both states are updated from the outputs just solved, for every filter type, so
            // changing the type during a note carries on from a current state.
            ic1 = 2.0f * v1 - ic1;
            ic2 = 2.0f * v2 - ic2;

            if (! std::isfinite (ic1) || ! std::isfinite (ic2))
            {
                // A non-finite state would silence the voice for good; start again from rest.
                ic1 = ic2 = 0.0f;
                return 0.0f;
            }

            switch (type)
            {
                case FourOscPlugin::filterLowPass:  return v2;
                case FourOscPlugin::filterHighPass: return v0 - k * v1 - v2;
                case FourOscPlugin::filterBandPass: return v1;
                case FourOscPlugin::filterNotch:    return v0 - k * v1;
                default:                            return v0;
            }
        }
    };
}

// The state that rendering works on, including its own copy of the settings. handle() starts and
// releases voices, advanceLfo() sets the modulation value and render() adds the voices to a single
// channel.
struct FourOscPlugin::Processor
{
    struct Voice
    {
        bool active = false;
        int note = 60;
        float velocity = 1.0f;
        // Taken from noteCounter at each start, so the smallest number is the oldest note.
        std::uint64_t age = 0;
        std::array<float, numOscillators> phase {};
        std::array<float, numOscillators> increment {};
        std::array<float, numOscillators> gain {};
        std::array<const float*, numOscillators> table {};
        Envelope envelope;
        StateVariableFilter filter;
        int fadeLeft = 0;   // samples of the stop fade still to go; 0 when not fading
        // The settings and note its oscillators and filter were last set for (0: none yet).
        std::uint64_t settingsApplied = 0;
        int noteApplied = -1;
    };

    Settings settings {};
    std::array<Voice, maxVoices> voices {};
    std::array<int, 128> heldNotes {};  // mono note stack, most recent last
    int numHeld = 0;
    std::uint64_t noteCounter = 0;
    double sampleRate = 44100.0;
    int stopFadeLength = StopFade::lengthFor (44100.0);
    double lfoPhase = 0.0;
    float lfoNow = 0.0f;
    // The gain reached at the end of the last piece, from which the next one ramps.
    float masterGain = 1.0f;

    // What follows the settings is worked out again only when they change, unless LFO 1
    // moves it: the same inputs give the same values, without their powers and tangents.
    int settingsCounter = -1;                 // of the copy taken last
    // Starts at 1 because 0 in a voice means that nothing has been applied yet.
    std::uint64_t settingsVersion = 1;        // moves with every copy taken and every new rate
    bool voicesModulated = false;             // LFO 1 moves something updateVoice works out
    float masterTarget = 1.0f;
    std::uint64_t masterTargetVersion = 0;

    void settingsChanged() noexcept
    {
        ++settingsVersion;
        voicesModulated = false;
        // The master level is left out because render() looks at it separately. A target with an
        // active link counts even at depth 0.
        for (int t = 0; t < numModTargets; ++t)
            voicesModulated = voicesModulated || (settings.modActive[(size_t) t] && t != (int) ModTarget::masterLevel);
    }

    // Unlike allNotesOff(), this also sends the LFO back to its start.
    void resetVoices() noexcept
    {
        for (auto& v : voices)
            v = Voice {};
        numHeld = 0;
        lfoPhase = 0.0;
    }

    // Takes a free voice if there is one, then the oldest in release, then the oldest of all, so a
    // held note is cut only when nothing else is left.
    Voice* findVoiceForNewNote() noexcept
    {
        Voice* oldest = nullptr;
        Voice* oldestReleasing = nullptr;
        for (auto& v : voices)
        {
            if (! v.active)
                return &v;
            if (v.envelope.stage == Envelope::Stage::release && (oldestReleasing == nullptr || v.age < oldestReleasing->age))
                oldestReleasing = &v;
            if (oldest == nullptr || v.age < oldest->age)
                oldest = &v;
        }
        return oldestReleasing != nullptr ? oldestReleasing : oldest;
    }

    // An inactive voice begins from zero. An active one keeps its phases, filter state and level,
    // so a stolen or legato voice continues without a jump.
    void startVoice (Voice& v, int note, float velocity, bool retrigger) noexcept
    {
        // A voice taken over while it fades out starts again from the level it had faded to.
        if (v.fadeLeft > 0)
        {
            // With 100 of 400 fade samples left and a level of 0.8, the level becomes 0.2, which
            // is what was being heard, so dropping the fade causes no step.
            v.envelope.level *= (float) v.fadeLeft / (float) stopFadeLength;
            v.fadeLeft = 0;
            retrigger = true;
        }
        if (! v.active)
        {
            v.phase.fill (0.0f);
            v.filter = {};
            v.envelope = {};
            // The filter has just lost its coefficients. Version 0 never matches settingsVersion,
            // so updateVoice() is forced to work them out again.
            v.settingsApplied = 0;
        }
        v.active = true;
        v.note = note;
        v.velocity = velocity;
        v.age = ++noteCounter;
        // A legato note leaves a running envelope where it is; one that is idle or releasing has
        // to start anyway, or the note would die away.
        if (retrigger || v.envelope.stage == Envelope::Stage::idle || v.envelope.stage == Envelope::Stage::release)
            v.envelope.start();
        updateVoice (v);
    }

    // Closes the gap so that the order of the remaining notes is kept; a note that isn't held
    // changes nothing.
    void removeHeld (int note) noexcept
    {
        for (int i = 0; i < numHeld; ++i)
        {
            if (heldNotes[(size_t) i] == note)
            {
                for (int j = i; j < numHeld - 1; ++j)
                    heldNotes[(size_t) j] = heldNotes[(size_t) j + 1];
                --numHeld;
                return;
            }
        }
    }

    void noteOn (int note, float velocity) noexcept
    {
        if (settings.voiceMode == voicePoly)
        {
            // A repeated note restarts its own voice instead of stacking a second one. If that
            // voice is already releasing, it rings on and the note gets another voice.
            for (auto& v : voices)
                if (v.active && v.note == note && v.envelope.stage != Envelope::Stage::release)
                    return startVoice (v, note, velocity, true);

            if (auto* v = findVoiceForNewNote())
                startVoice (*v, note, velocity, true);
            return;
        }

        // Removing first keeps each note in the stack at most once, so 128 places are enough for
        // all MIDI notes and the newest is always last.
        removeHeld (note);
        if (numHeld < (int) heldNotes.size())
            heldNotes[(size_t) numHeld++] = note;

        auto& v = voices[0];
        const bool legato = settings.voiceMode == voiceLegato && v.active && v.envelope.stage != Envelope::Stage::release;
        startVoice (v, note, velocity, ! legato);
    }

    void noteOff (int note) noexcept
    {
        if (settings.voiceMode == voicePoly)
        {
            for (auto& v : voices)
                if (v.active && v.note == note)
                    v.envelope.release (settings, sampleRate);
            return;
        }

        removeHeld (note);
        auto& v = voices[0];
        // Letting go of a note that isn't the sounding one only takes it off the stack.
        if (! v.active || v.note != note)
            return;

        // With 60 held and then 64, releasing 64 returns to 60 at the velocity of 64. Mono
        // restarts the envelope, legato only changes the pitch.
        if (numHeld > 0)
            startVoice (v, heldNotes[(size_t) numHeld - 1], v.velocity, settings.voiceMode == voiceMono);
        else
            v.envelope.release (settings, sampleRate);
    }

    // Cuts the voices off at once, with no release and no fade.
    void allNotesOff() noexcept
    {
        for (auto& v : voices)
            v = Voice {};
        numHeld = 0;
    }

    // Playback stopped, jumped or looped: every sounding voice fades out quickly.
    void fadeOutAll() noexcept
    {
        // A voice already fading keeps its count, so a second stop doesn't prolong it.
        for (auto& v : voices)
            if (v.active && v.fadeLeft == 0)
                v.fadeLeft = stopFadeLength;
        // Forgetting the held notes keeps a later note-off from bringing back one played before
        // the jump.
        numHeld = 0;
    }

    void handle (const juce::MidiMessage& m) noexcept
    {
        // JUCE reports a note-on with velocity 0 as a note-off, so it releases the note here.
        // Controllers and pitch bend are ignored.
        if (m.isNoteOn())
            noteOn (m.getNoteNumber(), m.getFloatVelocity());
        else if (m.isNoteOff())
            noteOff (m.getNoteNumber());
        else if (m.isAllNotesOff() || m.isAllSoundOff())
            allNotesOff();
    }

    float modulation (ModTarget target) const noexcept
    {
        const auto i = (size_t) target;
        if (! settings.modActive[i])
            return 0.0f;
        // The offset is a share of the target's span: with the LFO at 1, its depth at 0.5 and the
        // link's at 0.25, it is an eighth. A negative link depth inverts the movement.
        return lfoNow * clampf (settings.lfoDepth, 0.0f, 1.0f) * settings.modDepth[i] * getRange (target).span();
    }

    float modulated (ModTarget target, float base) const noexcept
    {
        const auto r = getRange (target);
        return clampf (base + modulation (target), r.min, r.max);
    }

    void updateVoice (Voice& v) noexcept
    {
        // Skips the powers and tangents while neither settings nor note have changed. With the LFO
        // moving any of these values they are worked out for each piece.
        if (! voicesModulated && v.settingsApplied == settingsVersion && v.noteApplied == v.note)
            return;
        v.settingsApplied = settingsVersion;
        v.noteApplied = v.note;

        for (int o = 0; o < numOscillators; ++o)
        {
            const auto& osc = settings.osc[(size_t) o];
            const float tune = modulated (tuneTarget (o), clampf (osc.tune, -36.0f, 36.0f));
            const float fine = modulated (fineTuneTarget (o), clampf (osc.fineTune, -100.0f, 100.0f));
            // Tune counts in semitones and fine tune in hundredths: note 69 with tune 12 and fine
            // 50 is 81.5, about 906 Hz.
            const double frequency = synth::noteToFrequency (v.note + tune + fine / 100.0);
            // The cap keeps the fundamental below half the sample rate and lets render() wrap the
            // phase with a single subtraction. The table depends on this increment, so it is
            // chosen afterwards.
            v.increment[(size_t) o] = (float) std::min (frequency / sampleRate, 0.49);
            v.table[(size_t) o] = WaveTables::get().tableFor (osc.waveShape, v.increment[(size_t) o]);
            // A level of -100 dB becomes a gain of exactly 0, which render() takes as a reason to
            // skip the oscillator.
            v.gain[(size_t) o] = osc.waveShape == waveNone ? 0.0f
                                   : juce::Decibels::decibelsToGain (modulated (levelTarget (o), clampf (osc.levelDb, -100.0f, 0.0f)), -100.0f);
        }

        const float filterNote = modulated (ModTarget::filterFrequency, clampf (settings.filterFreq, 8.0f, 140.0f));
        const float resonance = modulated (ModTarget::filterResonance, clampf (settings.filterResonance, 0.0f, 100.0f));
        v.filter.setCoefficients (synth::noteToFrequency (filterNote), sampleRate, resonance);
    }

    void advanceLfo (const PluginRenderContext& rc, int offset, int numSamples, const TempoSequence& tempo) noexcept
    {
        const double rate = std::max (0.0f, settings.lfoRate);
        const double blockLength = rc.editTime.getLength();
        // While playing in sync the phase follows from the position instead of being accumulated,
        // so a place on the timeline has the same phase after any jump. The rate is then cycles
        // per beat: beat 2.5 at rate 0.5 gives 1.25, so phase 0.25.
        if (settings.lfoSync && rc.isPlaying && blockLength > 0.0 && rc.bufferNumSamples > 0)
        {
            const double t = rc.editTime.start + blockLength * offset / rc.bufferNumSamples;
            const double beats = tempo.toBeats (t);
            lfoPhase = beats * rate - std::floor (beats * rate);
        }
        // Taken at the start of the piece and held for all of it.
        lfoNow = lfoValue (settings.lfoShape, lfoPhase);
        // Without sync, or when stopped, the LFO runs freely and the rate means cycles per second.
        if (! settings.lfoSync || ! rc.isPlaying)
        {
            lfoPhase += rate * numSamples / sampleRate;
            lfoPhase -= std::floor (lfoPhase);
        }
    }

    // Adds to what is in the buffer, so the caller clears it first. numSamples must be above 0, as
    // the gain step divides by it.
    void render (float* out, int numSamples) noexcept
    {
        if (settings.modActive[(size_t) ModTarget::masterLevel] || masterTargetVersion != settingsVersion)
        {
            masterTarget = juce::Decibels::decibelsToGain (modulated (ModTarget::masterLevel, clampf (settings.masterLevelDb, -100.0f, 0.0f)), -100.0f);
            masterTargetVersion = settingsVersion;
        }
        const float targetGain = masterTarget;
        const float gainStep = (targetGain - masterGain) / (float) numSamples;

        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            updateVoice (v);

            // Each voice runs the same ramp from the old gain, so masterGain may only be updated
            // after the last voice.
            float gain = masterGain;
            for (int i = 0; i < numSamples; ++i)
            {
                float s = 0.0f;
                for (size_t o = 0; o < (size_t) numOscillators; ++o)
                {
                    if (v.gain[o] > 0.0f)
                        s += v.gain[o] * oscillatorSample (v.table[o], v.phase[o]);
                    // The phase moves on even for a silent oscillator, so it keeps its place
                    // relative to the others when its level comes up.
                    v.phase[o] += v.increment[o];
                    if (v.phase[o] >= 1.0f)
                        v.phase[o] -= 1.0f;
                }

                s = v.filter.process (s, settings.filterType);
                gain += gainStep;
                float fade = 1.0f;
                if (v.fadeLeft > 0)
                {
                    fade = (float) v.fadeLeft / (float) stopFadeLength;
                    // Emptying the envelope at the end of the fade makes it idle, so the remaining
                    // samples are 0 and the voice is freed below.
                    if (--v.fadeLeft == 0)
                        v.envelope = {};
                }
                out[i] += s * v.envelope.next (settings, sampleRate) * v.velocity * gain * fade;
            }

            if (v.envelope.stage == Envelope::Stage::idle)
                v = Voice {};
        }
        // Stored even when no voice sounds, so the next note begins at the current master level.
        masterGain = targetGain;
    }
};

//==============================================================================
FourOscPlugin::Range FourOscPlugin::getRange (ModTarget t) noexcept
{
    // These match the limits that updateVoice() and render() put on the unmodulated values, so an
    // LFO at 0 changes nothing.
    switch (t)
    {
        case ModTarget::osc1Level: case ModTarget::osc2Level: case ModTarget::osc3Level: case ModTarget::osc4Level:
        case ModTarget::masterLevel:
            return { -100.0f, 0.0f };
        case ModTarget::osc1Tune: case ModTarget::osc2Tune: case ModTarget::osc3Tune: case ModTarget::osc4Tune:
            return { -36.0f, 36.0f };
        case ModTarget::osc1FineTune: case ModTarget::osc2FineTune: case ModTarget::osc3FineTune: case ModTarget::osc4FineTune:
            return { -100.0f, 100.0f };
        case ModTarget::filterFrequency:
            return { 8.0f, 140.0f };
        case ModTarget::filterResonance:
            return { 0.0f, 100.0f };
        case ModTarget::count:
            break;
    }
    return { 0.0f, 1.0f };
}

FourOscPlugin::OscParams::OscParams (FourOscPlugin& o, int index)
    : waveShape (o, index == 0 ? (int) waveSaw : (int) waveNone),
      level (o, 0.0f), tune (o, 0.0f), fineTune (o, 0.0f)
{
}

FourOscPlugin::LfoParams::LfoParams (FourOscPlugin& o)
    : sync (o, false), waveShape (o, (int) lfoSine), rate (o, 1.0f), depth (o, 1.0f)
{
}

FourOscPlugin::FourOscPlugin (const PluginCreationInfo& info)
    : Plugin (info), tempo (info.edit.getTempoSequence()), processor (std::make_unique<Processor>())
{
    WaveTables::get(); // built here, on the message thread, never first on the audio thread

    for (int i = 0; i < numOscillators; ++i)
        oscParams[(size_t) i] = std::make_unique<OscParams> (*this, i);
    lfoParams[0] = std::make_unique<LfoParams> (*this);
    // The parameter objects must exist before this reads them. Reading the copy back gives the
    // processor real settings before its first block, which reset() needs for the master gain.
    publishSettings();
    int counter = 0;
    published.tryRead (processor->settings, counter);
}

FourOscPlugin::~FourOscPlugin()
{
    // Runs while this class's members still exist, before the base class is torn down.
    notifyListenersOfDeletion();
}

void FourOscPlugin::publishSettings()
{
    Settings s {};
    for (size_t i = 0; i < (size_t) numOscillators; ++i)
        s.osc[i] = { oscParams[i]->waveShape.get(), oscParams[i]->level.get(), oscParams[i]->tune.get(), oscParams[i]->fineTune.get() };
    s.voiceMode = voiceMode.get();
    s.filterType = filterType.get();
    s.filterFreq = filterFreq.get();
    s.filterResonance = filterResonance.get();
    s.attack = ampAttack.get();
    s.decay = ampDecay.get();
    s.sustain = ampSustain.get();
    s.release = ampRelease.get();
    s.analog = ampAnalog.get();
    s.masterLevelDb = masterLevel.get();
    s.lfoSync = lfoParams[0]->sync.get();
    s.lfoShape = lfoParams[0]->waveShape.get();
    s.lfoRate = lfoParams[0]->rate.get();
    s.lfoDepth = lfoParams[0]->depth.get();
    s.modDepth = modDepths;
    s.modActive = modActive;
    published.write (s);
    // Kept in an atomic of its own so that getTailLength() needs neither the parameters nor the
    // published copy.
    releaseSeconds.store (std::max (0.0f, s.release), std::memory_order_relaxed);
}

// The source argument is ignored. Depth 0 still leaves the link active; only clearModulation()
// removes it.
void FourOscPlugin::setModulationDepth (ModSource, ModTarget target, float depth)
{
    if (target == ModTarget::count || ! std::isfinite (depth))
        return;
    modDepths[(size_t) target] = clampf (depth, -1.0f, 1.0f);
    modActive[(size_t) target] = true;
    publishSettings();
}

void FourOscPlugin::clearModulation (ModSource, ModTarget target)
{
    if (target == ModTarget::count)
        return;
    modDepths[(size_t) target] = 0.0f;
    modActive[(size_t) target] = false;
    publishSettings();
}

float FourOscPlugin::getModulationDepth (ModSource, ModTarget target) const noexcept
{
    return target == ModTarget::count ? 0.0f : modDepths[(size_t) target];
}

bool FourOscPlugin::isModulated (ModSource, ModTarget target) const noexcept
{
    return target != ModTarget::count && modActive[(size_t) target];
}

float FourOscPlugin::getLevel (int channel) noexcept
{
    if (channel < 0 || channel > 1)
        return -100.0f;
    // Reading takes the peak and sets it back to 0, so each call reports the loudest sample since
    // the last one and two readers would share the peaks between them.
    return juce::Decibels::gainToDecibels (peaks[(size_t) channel].exchange (0.0f, std::memory_order_relaxed), -100.0f);
}

void FourOscPlugin::initialise (const PluginInitialisationInfo& info)
{
    processor->sampleRate = usableSampleRate (info.sampleRate);
    processor->stopFadeLength = StopFade::lengthFor (processor->sampleRate);
    // The increments and filter coefficients depend on the rate, so cached values are invalidated
    // once the new one is in place.
    processor->settingsChanged();
    reset();
}

void FourOscPlugin::deinitialise()
{
    reset();
}

void FourOscPlugin::reset()
{
    processor->resetVoices();
    // Starts at the set level, so the first note after a reset doesn't ramp from an old gain.
    processor->masterGain = juce::Decibels::decibelsToGain (processor->settings.masterLevelDb, -100.0f);
}

double FourOscPlugin::getTailLength() const
{
    return releaseSeconds.load (std::memory_order_relaxed);
}

void FourOscPlugin::getChannelNames (juce::StringArray*, juce::StringArray* outs)
{
    if (outs != nullptr)
        outs->addArray ({ "Left", "Right" });
}

void FourOscPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto& p = *processor;
    auto& buffer = *rc.destBuffer;
    const int n = rc.bufferNumSamples;
    // The plugin makes its own sound: whatever the buffer held is dropped, and render() can add to
    // silence.
    buffer.clear (rc.bufferStartSample, n);

    if (published.adoptIfNew (p.settings, p.settingsCounter, false))
        p.settingsChanged();

    if (buffer.getNumChannels() == 0)
        return;

    // The fade comes before the block's own events, so notes that start in this block aren't
    // caught by it.
    auto* midi = rc.bufferForMidiMessages;
    if (midi != nullptr && midi->isAllNotesOff)
        p.fadeOutAll();

    MidiBlockCursor cursor (midi, n, p.sampleRate);
    float* out = buffer.getWritePointer (0, rc.bufferStartSample);
    for (int pos = 0; pos < n;)
    {
        cursor.handleUpTo (pos, [&p] (const juce::MidiMessage& m) { p.handle (m); });
        // With an event at sample 40 of a 64-sample block the pieces are 0 to 32, 32 to 40 and 40
        // to 64. The loop relies on nextSample() lying beyond pos once the events up to pos are
        // handled.
        const int end = std::min ({ n, pos + controlInterval, cursor.nextSample() });
        p.advanceLfo (rc, pos, end - pos, tempo);
        p.render (out + pos, end - pos);
        pos = end;
    }

    // The voices are rendered once into channel 0 and copied to the others.
    for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, rc.bufferStartSample, buffer, 0, rc.bufferStartSample, n);

    // Every channel holds the same samples.
    const float blockPeak = buffer.getMagnitude (0, rc.bufferStartSample, n);
    // The peak is raised rather than overwritten, so a loud block isn't lost if several pass
    // before getLevel() is called.
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
        raiseAtomicMaximum (peaks[(size_t) ch], blockPeak);
}

} // namespace engine
