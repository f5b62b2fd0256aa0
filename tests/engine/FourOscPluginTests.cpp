/*
 * Renders a synth plugin offline and checks what comes out: pitch, envelope, filter, modulation,
 * voice modes, aliasing, silence and level metering. The fixture builds a synth with a simple
 * patch in prepare(), and render() drives it block by block with MIDI events and returns the left
 * channel. Free functions then turn those samples into a frequency, an RMS level or an expected
 * filter gain for the assertions. Consecutive render() calls continue the same timeline and the
 * same sounding notes, while prepare() starts over with a new synth. The last test checks
 * modulation and property state without rendering.
 */
#include <engine/Edit.h>
#include <engine/FourOscPlugin.h>
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{

using engine::FourOscPlugin;
using Target = FourOscPlugin::ModTarget;
constexpr auto lfo1 = FourOscPlugin::ModSource::lfo1;

struct NoteEvent
{
    // Counted from the last prepare(), not from the start of the render() call that receives the
    // event.
    int sample;
    juce::MidiMessage message;
};

// Owns one engine, one edit and the synth under test. A test that needs a fresh synth or another
// sample rate calls prepare() again and then changes settings before it renders.
class SynthFixture : public ::testing::Test
{
protected:
    void SetUp() override { prepare (48000.0); }

    // Replaces the synth, so voices, settings and modulation from an earlier case are gone, and
    // rewinds the event timeline to sample 0. The 1 ms attack and 10 ms release keep the edges of
    // a note out of the measuring windows.
    void prepare (double rate)
    {
        sampleRate = rate;
        rendered = 0;
        synth = new FourOscPlugin ({ *edit, "4osc", true });
        synth->oscParams[0]->waveShape.set (FourOscPlugin::waveSine);
        synth->ampAttack.set (0.001f);
        synth->ampRelease.set (0.01f);
        synth->baseClassInitialise ({ sampleRate, blockSize, 0.0 });
    }

    // Renders numSamples of the left channel, in blocks, with the events at their samples.
    std::vector<float> render (int numSamples, const std::vector<NoteEvent>& events = {})
    {
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        // One buffer serves all blocks and is not cleared between them, so a block the synth left
        // untouched would show the previous samples again.
        juce::AudioBuffer<float> buffer (2, blockSize);
        auto midi = std::make_unique<engine::MidiMessageArray>();

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be shorter: 24000 samples make 46 blocks of 512 and one of 448.
            const int n = std::min (blockSize, numSamples - start);
            midi->clear();
            // The whole list is searched for each block, so events need not be in time order. The
            // message time is in seconds from the block start: sample 6000 belongs to the block
            // starting at 5632 and gets 368 / 48000 s, about 7.67 ms. An event outside the range
            // of this render() call is dropped.
            for (auto& e : events)
                if (e.sample >= rendered + start && e.sample < rendered + start + n)
                    midi->addMidiMessage (e.message, (e.sample - rendered - start) / sampleRate);

            engine::PluginRenderContext rc;
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = n;
            rc.bufferForMidiMessages = midi.get();
            rc.editTime = { (rendered + start) / sampleRate, (rendered + start + n) / sampleRate };
            rc.isPlaying = true;
            engine::callInRealtimeContext ([&] { synth->applyToBuffer (rc); });

            for (int i = 0; i < n; ++i)
            {
                // Both channels must match exactly with the patches used here, which lets the
                // tests measure the left one alone.
                EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
                out.push_back (buffer.getSample (0, i));
            }
        }
        rendered += numSamples;
        return out;
    }

    static juce::MidiMessage on (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

    // Declaration order matters: members are destroyed in reverse, so the synth reference goes
    // before the edit, and the edit before the engine it was created with.
    engine::Engine engine { "Test", nullptr };
    std::unique_ptr<engine::Edit> edit = engine::createEmptyEdit (engine, {});
    juce::ReferenceCountedObjectPtr<FourOscPlugin> synth;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int rendered = 0;
};

// Times (in samples, fractional) at which the signal crosses zero upwards.
std::vector<double> upwardCrossings (const std::vector<float>& x, size_t from, size_t to)
{
    std::vector<double> t;
    // Starts at 1 at the earliest because each step reads the sample before it. The crossing lies
    // on a straight line between the two samples: -0.25 followed by 0.75 crosses a quarter of a
    // sample after the first.
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            t.push_back ((double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    return t;
}

// Averages over whole cycles: n crossings enclose n - 1 periods, so 101 crossings spread over
// 10909 samples at 48 kHz give 440 Hz. This assumes one upward crossing per cycle. With fewer than
// two crossings it returns 0, which no expected pitch matches.
double measuredFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    auto t = upwardCrossings (x, from, to);
    if (t.size() < 2)
        return 0.0;
    return (double) (t.size() - 1) * rate / (t.back() - t.front());
}

// An octave is 1200 cents, so 880 against 440 gives 1200, and 451.6 against 440 gives about 45.
double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// The range is half open and must not be empty, since the sum is divided by its length.
double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

TEST_F (SynthFixture, NotesAndOctaveTuneSoundAtTheirPitch)
{
    struct Case { int note; float tune; double expectedHz; };
    const Case cases[] = { { 57, 0.0f, 220.0 }, { 69, 0.0f, 440.0 }, { 81, 0.0f, 880.0 },
                           { 69, -12.0f, 220.0 }, { 69, 12.0f, 880.0 } };

    for (auto c : cases)
    {
        prepare (48000.0);
        synth->oscParams[0]->tune.set (c.tune);
        auto x = render (24000, { { 0, on (c.note) } });
        // Leaves out the first 50 ms, well past the attack. The one cent allowed is about 0.25 Hz
        // at 440 Hz.
        const double f = measuredFrequency (x, 2400, x.size(), sampleRate);
        EXPECT_NEAR (centsBetween (f, c.expectedHz), 0.0, 1.0) << "note " << c.note << " tune " << c.tune;
    }
}

TEST_F (SynthFixture, EnvelopeReachesPeakAfterAttackAndFallsSilentAfterRelease)
{
    synth->ampAttack.set (0.1f);
    synth->ampDecay.set (0.1f);
    // With full sustain the decay has nowhere to fall to, so the level stays at its peak until the
    // note-off.
    synth->ampSustain.set (100.0f);
    synth->ampRelease.set (0.2f);

    const int noteOffAt = 24000;
    auto x = render (48000, { { 0, on (69) }, { noteOffAt, off (69) } });

    size_t firstFull = 0;
    // A 440 Hz sine comes near its peak only about every 55 samples, so the threshold can be met
    // that much late; the tolerance of one block covers it.
    while (firstFull < x.size() && std::abs (x[firstFull]) < 0.995f)
        ++firstFull;
    EXPECT_NEAR ((double) firstFull, 0.1 * sampleRate, (double) blockSize);

    size_t lastSound = x.size();
    // Searches from the end for the last sample that is not exactly zero, so a faint tail counts
    // as sound. The release should end near 24000 + 9600 = 33600.
    while (lastSound > 0 && x[lastSound - 1] == 0.0f)
        --lastSound;
    EXPECT_NEAR ((double) lastSound, noteOffAt + 0.2 * sampleRate, (double) blockSize);
}

// Gain of the synthesiser's filter as the analog prototype warped onto the same frequency.
double expectedLowPassGain (double f, double cutoff, double rate)
{
    // Frequency relative to the cutoff after the tangent warping of the bilinear transform. One
    // octave above 1046.5 Hz at 48 kHz this is about 2.01, not 2.
    const double omega = std::tan (juce::MathConstants<double>::pi * f / rate) / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    // The square root of 2 is the damping of a second-order Butterworth low-pass, whose gain is 1
    // / sqrt (1 + omega^4): -3.01 dB at the cutoff and about -12.4 dB an octave above it.
    const double k = 1.41421356;
    return 1.0 / std::abs (std::complex<double> (1.0 - omega * omega, k * omega));
}

TEST_F (SynthFixture, LowPassAtCutOffAndOneOctaveAbove)
{
    const int cutoffNote = 84;
    for (int note : { cutoffNote, cutoffNote + 12 })
    {
        prepare (48000.0);
        auto dry = render (9600, { { 0, on (note) } });

        prepare (48000.0);
        synth->filterType.set (FourOscPlugin::filterLowPass);
        synth->filterFreq.set ((float) cutoffNote);
        auto wet = render (9600, { { 0, on (note) } });

        // Dividing by the dry level cancels the oscillator's own loudness, leaving the filter's
        // gain at the note's frequency.
        const double measuredDb = juce::Decibels::gainToDecibels (rms (wet, 4800, 9600) / rms (dry, 4800, 9600));
        const double expectedDb = juce::Decibels::gainToDecibels (expectedLowPassGain (engine::synth::noteToFrequency (note),
                                                                                         engine::synth::noteToFrequency (cutoffNote), sampleRate));
        EXPECT_NEAR (measuredDb, expectedDb, 0.2) << "note " << note;
    }
    // Checks the reference formula itself: at the cutoff omega is 1, whatever the sample rate.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (expectedLowPassGain (1000.0, 1000.0, 48000.0)), -3.01, 0.01);
}

TEST_F (SynthFixture, LfoOnFineTuneGivesAbout45CentsOfVibrato)
{
    synth->lfoParams[0]->rate.set (2.0f);
    // The expected 45 cents is 0.225 of a 200 cent span. At 2 Hz the one second rendered holds two
    // full LFO cycles, so both extremes occur.
    synth->setModulationDepth (lfo1, Target::osc1FineTune, 0.225f);
    auto x = render (48000, { { 0, on (69) } });

    auto t = upwardCrossings (x, 480, x.size());
    double lowest = 1.0e9, highest = -1.0e9;
    for (size_t i = 1; i < t.size(); ++i)
    {
        // Each gap between neighbouring crossings is one period, so this follows the pitch cycle
        // by cycle; an average over the whole render would hide the vibrato.
        const double cents = centsBetween (sampleRate / (t[i] - t[i - 1]), 440.0);
        lowest = std::min (lowest, cents);
        highest = std::max (highest, cents);
    }
    EXPECT_NEAR (highest, 45.0, 3.0);
    EXPECT_NEAR (lowest, -45.0, 3.0);
}

TEST_F (SynthFixture, LfoOnFilterFrequencySweepsAbout23Semitones)
{
    const int note = 84;
    synth->filterType.set (FourOscPlugin::filterLowPass);
    synth->filterFreq.set ((float) note);
    synth->lfoParams[0]->rate.set (0.5f);
    synth->setModulationDepth (lfo1, Target::filterFrequency, 0.178f);
    auto x = render (96000, { { 0, on (note) } });

    // Loudness per 20 ms window over one LFO cycle.
    double quietest = 1.0e9, loudest = -1.0e9;
    for (size_t from = 4800; from + 960 <= x.size(); from += 960)
    {
        // A sine's RMS is its amplitude divided by sqrt (2), so the factor turns the window's
        // level back into amplitude, directly comparable with a filter gain.
        const double db = juce::Decibels::gainToDecibels (rms (x, from, from + 960) * std::sqrt (2.0), -200.0);
        quietest = std::min (quietest, db);
        loudest = std::max (loudest, db);
    }

    // A depth of 0.178 over a range of 132 semitones moves the cutoff by about 23.5 either way,
    // from note 84 to roughly 60.5 and 107.5. The expected level runs from about -23.6 dB to
    // almost 0 dB.
    const double swing = 0.178 * 132.0;
    const double fc = engine::synth::noteToFrequency (note), f = fc;
    EXPECT_NEAR (loudest, juce::Decibels::gainToDecibels (expectedLowPassGain (f, engine::synth::noteToFrequency (note + swing), sampleRate)), 1.0);
    EXPECT_NEAR (quietest, juce::Decibels::gainToDecibels (expectedLowPassGain (f, engine::synth::noteToFrequency (note - swing), sampleRate)), 1.5);
}

TEST_F (SynthFixture, MonoModeRetriggersAndLegatoDoesNot)
{
    for (int mode : { (int) FourOscPlugin::voiceMono, (int) FourOscPlugin::voiceLegato })
    {
        prepare (48000.0);
        synth->voiceMode.set (mode);
        synth->ampAttack.set (0.005f);
        synth->ampDecay.set (0.02f);
        synth->ampSustain.set (50.0f);
        auto x = render (12000, { { 0, on (60) }, { 6000, on (72) } });

        const float settled = *std::max_element (x.begin() + 4000, x.begin() + 6000);
        // These 720 samples, 15 ms, cover the 5 ms attack of the second note. A restarted envelope
        // climbs to full level there before decaying; a legato one stays at the 50 percent
        // sustain.
        const float afterSecond = *std::max_element (x.begin() + 6000, x.begin() + 6720);
        EXPECT_NEAR (settled, 0.5f, 0.02f);
        if (mode == FourOscPlugin::voiceMono)
            EXPECT_GT (afterSecond, 0.9f);
        else
            EXPECT_NEAR (afterSecond, 0.5f, 0.02f);

        // One voice: the newest note alone.
        EXPECT_NEAR (measuredFrequency (x, 8000, 12000, sampleRate), engine::synth::noteToFrequency (72), 1.0);
    }
}

TEST_F (SynthFixture, MonoModeReturnsToTheNoteStillHeld)
{
    synth->voiceMode.set (FourOscPlugin::voiceMono);
    // Note 60 gets no note-off, so releasing 72 must bring it back. Measuring from 14000 allows
    // 2000 samples for the change.
    auto x = render (24000, { { 0, on (60) }, { 6000, on (72) }, { 12000, off (72) } });
    EXPECT_NEAR (measuredFrequency (x, 14000, 24000, sampleRate), engine::synth::noteToFrequency (60), 0.5);
}

TEST_F (SynthFixture, SawAt2kHzKeepsAliasesInaudible)
{
    prepare (44100.0);
    synth->oscParams[0]->waveShape.set (FourOscPlugin::waveSaw);
    auto x = render (44100, { { 0, on (96) } }); // 2093 Hz

    // 32768 points at 44.1 kHz give bins about 1.35 Hz wide, fine enough to separate an alias from
    // a harmonic close by.
    constexpr int order = 15, size = 1 << order;
    juce::dsp::FFT fft (order);
    // Twice the transform size, as JUCE's frequency-only transform uses the second half as working
    // space.
    std::vector<float> data (2 * size, 0.0f);
    // The low side lobes of this window keep leakage from the strong harmonics from passing for
    // aliases.
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    std::copy (x.begin() + 4410, x.begin() + 4410 + size, data.begin());
    window.multiplyWithWindowingTable (data.data(), (size_t) size);
    fft.performFrequencyOnlyForwardTransform (data.data());

    const double f0 = engine::synth::noteToFrequency (96), binHz = 44100.0 / size;
    auto magnitudeDb = [&] (int bin) { return juce::Decibels::gainToDecibels ((double) data[(size_t) bin], -300.0); };
    const double fundamentalDb = magnitudeDb ((int) std::lround (f0 / binHz));

    double worstAliasDb = -300.0;
    for (int bin = (int) (100.0 / binHz); bin < (int) (16000.0 / binHz); ++bin)
    {
        const double f = bin * binHz;
        // The 14th harmonic, 29302 Hz, folds to 14798 Hz, 147 Hz from the 7th at 14651 Hz, so it
        // counts as an alias. Bins within 40 Hz of a harmonic are skipped.
        const double harmonic = std::round (f / f0) * f0;
        if (std::abs (f - harmonic) > 40.0)
            worstAliasDb = std::max (worstAliasDb, magnitudeDb (bin));
    }
    EXPECT_LT (worstAliasDb - fundamentalDb, -60.0);
}

TEST_F (SynthFixture, StaysFiniteAndFallsToExactSilence)
{
    synth->oscParams[0]->waveShape.set (FourOscPlugin::waveSquare);
    synth->oscParams[1]->waveShape.set (FourOscPlugin::waveSaw);
    synth->filterType.set (FourOscPlugin::filterLowPass);
    synth->filterFreq.set (140.0f);
    synth->filterResonance.set (100.0f);
    // Full depth together with full resonance drives the cutoff far beyond both ends of the
    // audible range, the hardest case for filter stability.
    synth->setModulationDepth (lfo1, Target::filterFrequency, 1.0f);
    synth->lfoParams[0]->rate.set (7.0f);

    std::vector<NoteEvent> events;
    for (int i = 0; i < 20; ++i)
    {
        // Notes 20 to 115 pile up every 25 ms until sample 22800, all held until the common
        // note-off at 30000.
        events.push_back ({ i * 1200, on (20 + i * 5) });
        events.push_back ({ 30000, off (20 + i * 5) });
    }
    auto x = render (96000, events);
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (x[i])) << i;
        ASSERT_LT (std::abs (x[i]), 100.0f) << i;
    }
    // The 10 ms release should end near 30480; from 40000 even a tiny filter residue fails.
    for (size_t i = 40000; i < x.size(); ++i)
        ASSERT_EQ (x[i], 0.0f) << i;
}

TEST_F (SynthFixture, PropertyChangeIsHeardWithinOneBlock)
{
    render (blockSize * 4, { { 0, on (69) } });
    // -100 dB has to act as a gain of exactly 0, not 0.00001. The first 64 samples are exempt,
    // which leaves room for a short transition.
    synth->masterLevel.set (-100.0f);
    auto x = render (blockSize * 2);
    for (int i = 64; i < blockSize * 2; ++i)
        ASSERT_EQ (x[(size_t) i], 0.0f) << i;
}

// A held note's oscillators and filter follow a setting changed while it sounds, at the next block.
TEST_F (SynthFixture, HeldNoteFollowsTuneAndFilterChangedWhileItSounds)
{
    struct Case
    {
        const char* name;
        std::function<void (FourOscPlugin&)> change;
        std::function<void (const std::vector<float>& before, const std::vector<float>& after)> check;
    };
    const std::vector<Case> cases {
        { "octave up", [] (FourOscPlugin& s) { s.oscParams[0]->tune.set (12.0f); },
          [this] (const std::vector<float>&, const std::vector<float>& after)
          { EXPECT_NEAR (measuredFrequency (after, 0, after.size(), sampleRate), 1760.0, 5.0); } },
        { "filter closed", [] (FourOscPlugin& s) { s.filterFreq.set (40.0f); },
          [] (const std::vector<float>& before, const std::vector<float>& after)
          { EXPECT_LT (rms (after, after.size() / 2, after.size()), 0.1 * rms (before, 0, before.size())); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        prepare (48000.0);
        synth->filterType.set (FourOscPlugin::filterLowPass);
        const auto before = render (blockSize * 4, { { 0, on (81) } });
        c.change (*synth);
        const auto after = render (blockSize * 2);
        // Only the last block before the change is compared, when the attack is long over.
        c.check ({ before.end() - blockSize, before.end() }, after);
    }
}

// Playback stops, jumps or loops: sounding voices fade out within 5 ms instead of stopping dead.
TEST_F (SynthFixture, AllNotesOffFlagFadesEveryVoiceOutQuickly)
{
    auto before = render (blockSize * 2, { { 0, on (69) }, { 0, on (76) } });
    // The comparison is by magnitude but the result keeps its sign, hence the abs() in the checks
    // below.
    const auto peakBefore = *std::max_element (before.end() - 200, before.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = std::make_unique<engine::MidiMessageArray>();
    // This block is rendered by hand because render() offers no way to set the flag. It does not
    // advance rendered, so the next render() still continues from 1024.
    midi->isAllNotesOff = true;
    engine::PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = blockSize;
    rc.bufferForMidiMessages = midi.get();
    engine::callInRealtimeContext ([&] { synth->applyToBuffer (rc); });

    const int fade = (int) std::lround (0.005 * sampleRate);
    EXPECT_GT (buffer.getMagnitude (0, 0, 60), 0.5f * std::abs (peakBefore)) << "not cut at once";
    // Samples 180 to 239 of the 240 sample fade. A linear fade has 0.25 left at 180, just under
    // the limit.
    EXPECT_LT (buffer.getMagnitude (0, fade - 60, 60), 0.3f * std::abs (peakBefore)) << "fading";
    EXPECT_EQ (buffer.getMagnitude (0, fade, blockSize - fade), 0.0f) << "silent after the fade";

    // A note at the start of the next block (a loop replaying its first note) sounds normally.
    auto after = render (blockSize * 4, { { rendered + blockSize, on (69) } });
    EXPECT_GT (rms (after, (size_t) blockSize * 2, (size_t) blockSize * 4), 0.1);
}

TEST_F (SynthFixture, LevelReportsThePeakOnceThenTheFloor)
{
    // Velocity 0.5 travels as 7 bits, 63 or 64 of 127, so the peak is about 0.07 dB off -6.02 and
    // the tolerance must allow for it.
    render (4800, { { 0, on (69, 0.5f) } });
    EXPECT_NEAR (synth->getLevel (0), -6.02f, 0.1f);
    EXPECT_NEAR (synth->getLevel (1), -6.02f, 0.1f);
    // The first reading of channel 0 cleared its peak but left channel 1 intact for its own.
    EXPECT_EQ (synth->getLevel (0), -100.0f);
}

TEST (FourOscModulation, ClearingRemovesTheModulation)
{
    engine::Engine engine { "Test", nullptr };
    auto edit = engine::createEmptyEdit (engine, {});
    juce::ReferenceCountedObjectPtr<FourOscPlugin> synth = new FourOscPlugin ({ *edit, "4osc", true });

    EXPECT_FALSE (synth->isModulated (lfo1, Target::osc1FineTune));
    synth->setModulationDepth (lfo1, Target::osc1FineTune, 0.225f);
    EXPECT_TRUE (synth->isModulated (lfo1, Target::osc1FineTune));
    EXPECT_FLOAT_EQ (synth->getModulationDepth (lfo1, Target::osc1FineTune), 0.225f);
    synth->clearModulation (lfo1, Target::osc1FineTune);
    EXPECT_FALSE (synth->isModulated (lfo1, Target::osc1FineTune));

    // A property counts as stored only after a value has been set, so this check has to come
    // before the set().
    EXPECT_FALSE (synth->masterLevel.isStored());
    synth->masterLevel.set (-3.0f);
    EXPECT_TRUE (synth->masterLevel.isStored());
}

} // namespace
