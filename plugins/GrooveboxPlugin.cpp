/*
 * Plays a drum pattern and incoming MIDI notes as stereo audio, one sample at a time. Control
 * calls leave sanitised settings in a sequence-locked block and a few single values in atomics;
 * process takes the settings up once at the start of a block and chooses which clock drives the
 * pattern. For each sample it then moves that clock, fires a step if one is due, hands over MIDI
 * and mixes the sounding voices. The position within the pattern is carried from block to block,
 * so a reset or a change of clock has to clear it. The current step travels back through an
 * atomic.
 */
#include "GrooveboxPlugin.h"
#include "PluginFrame.h"
#include "SequenceLockedBlock.h"

#include <engine/Edit.h>
#include <engine/InstrumentMidi.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pedagogical
{

namespace
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr float mixGain = 0.28f;
    constexpr float monoFoldGain = 0.70710677f;

    // The finite test has to come first, because std::clamp would pass NaN straight through. A
    // tempo of 300 becomes 240, while NaN or infinity becomes 120.
    double clampTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) ? std::clamp (bpm, 40.0, 240.0) : 120.0;
    }

    bool isHat (int voice) noexcept
    {
        return voice == groovebox::closedHat || voice == groovebox::openHat;
    }

    // The order in which a step fires its voices: the closed hat comes last so that it wins a
    // step that sets both hats.
    constexpr std::array<int, groovebox::numVoices> stepTriggerOrder {
        groovebox::kick, groovebox::snare, groovebox::clap, groovebox::percussion, groovebox::openHat, groovebox::closedHat
    };
}

//==============================================================================
namespace groovebox
{
    // Levels outside the table are clamped before indexing, so 5 reads 1.0 and -2 reads 0.
    float getLevelAmplitude (int level) noexcept
    {
        constexpr std::array<float, 4> amplitudes { 0.0f, 0.45f, 0.72f, 1.0f };
        return amplitudes[(size_t) std::clamp (level, 0, 3)];
    }

    std::int64_t getStepIndex (double beats) noexcept
    {
        // The small offset keeps a position that rounding left just short of a step from falling
        // into the one before. For 1.4999999999 beats the sum is 3.0000000008, which gives step 3
        // instead of 2.
        return (std::int64_t) std::floor (beats * 2.0 + 1e-9);
    }

    int getPatternStep (std::int64_t stepIndex) noexcept
    {
        // The C++ remainder takes the sign of the dividend, so step index -1 gives -1 here and is
        // moved up to 7, while -8 gives 0 and stays there.
        const auto s = stepIndex % GrooveboxPlugin::numSteps;
        return (int) (s < 0 ? s + GrooveboxPlugin::numSteps : s);
    }

    int getVoiceForNote (int noteNumber) noexcept
    {
        switch (noteNumber)
        {
            case 36: return kick;
            case 38: return snare;
            case 42: return closedHat;
            case 46: return openHat;
            case 39: return clap;
            case 45: return percussion;
            default: return -1;
        }
    }

    int getLevelForVelocity (int velocity) noexcept
    {
        // Velocities up to 42 give level 1, 43 to 84 give level 2, and 85 upwards give level 3.
        // Level 0 is never returned, so a note that gets this far isn't silenced by its velocity.
        return velocity > 84 ? 3 : (velocity > 42 ? 2 : 1);
    }

    SampleSpan getRenderRangeSamples (double rangeStart, double rangeEnd, double blockStart,
                                      double secondsPerSample, int numSamples) noexcept
    {
        auto boundary = [&] (double edge)
        {
            // Rounding up finds the first sample at or after the edge, and the tiny subtraction
            // stops an edge computed as 10.00000001 from becoming sample 11. With an edge at 0.5
            // s, a block start of 0.49 s and 0.001 s per sample, the result is 10.
            const double index = std::ceil ((edge - blockStart) / secondsPerSample - 1e-7);
            // Clamping happens before the cast because converting NaN or an out-of-range double to
            // int is undefined. An infinite edge therefore lands on 0 or numSamples, which is how
            // an open range covers the whole block.
            return std::isnan (index) ? 0 : (int) std::clamp (index, 0.0, (double) numSamples);
        };

        return { boundary (rangeStart), boundary (rangeEnd) };
    }
}

//==============================================================================
GrooveboxPlugin::Parameters GrooveboxPlugin::sanitiseParameters (Parameters p)
{
    // The values are brought into the ranges that the audio code relies on: levels and variants
    // are later used as table indices, and a NaN gain would spread through the mix.
    p.standaloneTempo = (float) clampTempo ((double) p.standaloneTempo);

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = p.voices[(size_t) v];
        voice.gain = std::isfinite (voice.gain) ? std::clamp (voice.gain, 0.0f, 2.0f) : 1.0f;
        // The upper limit depends on the voice, since voices don't share one number of variants.
        voice.variant = std::clamp (voice.variant, 0, groovebox::getMaxVariant (v));

        for (auto& level : voice.steps)
            level = std::min<std::uint8_t> (level, 3);
    }

    return p;
}

//==============================================================================
GrooveboxPlugin::Processor::Processor (const engine::TempoSequence& tempo)
    : renderRangeStart (-infinity),
      renderRangeEnd (infinity),
      tempoCursor (tempo),
      previousBlockEnd (notANumber),
      lastSyncStep (std::numeric_limits<std::int64_t>::min())
{
    // The working copy starts from the same defaults as the published block, so a first block
    // whose read fails still has valid settings.
    published.write (Parameters {});
    current = published.copyFields();
}

// The rate must be set first because the fade length and the filter coefficients derive from it.
// Computing them here keeps that work out of the audio callback. Resetting last drops voices whose
// filter state belongs to the old rate.
void GrooveboxPlugin::Processor::prepare (double newSampleRate)
{
    sampleRate = pluginframe::usableSampleRate (newSampleRate);
    stopFadeLength = engine::StopFade::lengthFor (sampleRate);
    coefficients = groovebox::makeVoiceCoefficients (sampleRate);
    resetState();
}

// Returns playback to its starting point but leaves the settings, the project tempo and the render
// range alone.
void GrooveboxPlugin::Processor::resetState() noexcept
{
    for (auto& v : voices)
        v = Voice {};

    // Reseeding makes the noise sequence the same after each reset, so a repeated render can give
    // the same drums.
    noiseState = groovebox::noiseSeed;
    // NaN marks that there is no earlier block to continue from, so the next block that follows
    // the transport counts as a jump.
    previousBlockEnd = notANumber;
    lastSyncStep = std::numeric_limits<std::int64_t>::min();
    previousBlockSynced = false;
    ownClockRunning = false;
    ownClockMode = Mode::idle;
    ownClockBeats = 0.0;
    lastOwnClockStep = -1;
    currentStep.store (-1, std::memory_order_relaxed);
}

// With sync on, a playing transport wins over the project's own play flag, and standaloneRunning
// is ignored. With sync off, neither of the two project states matters.
GrooveboxPlugin::Processor::Mode GrooveboxPlugin::Processor::chooseMode (const engine::PluginRenderContext& rc) const noexcept
{
    if (current.syncToProject)
    {
        if (rc.isPlaying)
            return Mode::followTransport;
        if (projectPlaying.load (std::memory_order_relaxed))
            return Mode::projectClock;
        return Mode::idle;
    }

    return current.standaloneRunning ? Mode::freeTempo : Mode::idle;
}

void GrooveboxPlugin::Processor::startFollowingTransport (double blockStart, double secondsPerSample) noexcept
{
    // A gap of up to two samples still counts as continuous, which absorbs rounding in the block
    // times; at 48000 Hz that is about 42 microseconds. NaN needs its own test because a
    // comparison with it is false and would look like no jump.
    const bool isJump = ! previousBlockSynced
                     || std::isnan (previousBlockEnd)
                     || std::abs (blockStart - previousBlockEnd) > std::max (2.0 * std::abs (secondsPerSample), 2.0 / sampleRate);

    // The cursor is set again even without a jump, because the sample loop only adds to it from
    // the block's first sample onwards. lastSyncStep is kept in that case, so a step that began in
    // the previous block isn't played twice.
    tempoCursor.set (blockStart);

    if (! isJump)
        return;

    const double beats = tempoCursor.getBeats();
    const auto index = groovebox::getStepIndex (beats);
    currentStep.store (groovebox::getPatternStep (index), std::memory_order_relaxed);

    // A block that starts on a step (within about half a sample) plays it; one that starts
    // inside a step does not replay the step already under way.
    const double beatsPerSample = tempoCursor.getSection().bpm / (sampleRate * 60.0);
    const bool startsOnStep = std::abs (beats - (double) index / 2.0) <= 0.55 * std::max (beatsPerSample, 1e-9);
    // Recording the step before makes the sample loop see a new step at once. Starting at beat 1.0
    // gives index 2 and records 1, so step 2 plays; starting at beat 1.2 also gives index 2 but
    // records 2, so the next to play is step 3 at beat 1.5.
    lastSyncStep = startsOnStep ? index - 1 : index;
}

// The step is tested before the beats move on, so a clock at beat 0 with last step -1 fires on its
// very first sample.
void GrooveboxPlugin::Processor::advanceOwnClock (bool mayTrigger) noexcept
{
    const auto index = groovebox::getStepIndex (ownClockBeats);

    if (index > lastOwnClockStep)
    {
        if (mayTrigger)
            triggerStep (groovebox::getPatternStep (index));
        // The step is marked as passed even when it wasn't allowed to sound, otherwise it would
        // fire late once triggering is allowed again.
        lastOwnClockStep = index;
    }

    // Adding up beats lets a tempo change take effect from the present position without a leap. At
    // 120 bpm and 48000 Hz a step of half a beat takes 12000 samples.
    ownClockBeats += ownClockTempo / (sampleRate * 60.0);
}

void GrooveboxPlugin::Processor::handleMidiMessage (const juce::MidiMessage& m, bool mayTrigger) noexcept
{
    // Controllers 123 and 120 are All Notes Off and All Sound Off. They are handled before the
    // mayTrigger test so that they also silence voices outside the render range.
    if (m.isController() && (m.getControllerNumber() == 123 || m.getControllerNumber() == 120))
    {
        stopAllVoices();
        return;
    }

    // Passing false leaves out note-ons with velocity 0, which MIDI treats as note-offs. Note-offs
    // have no effect, so a drum rings for its own length.
    if (! mayTrigger || ! m.isNoteOn (false))
        return;

    const int voice = groovebox::getVoiceForNote (m.getNoteNumber());
    if (voice >= 0)
        triggerVoice (voice, groovebox::getLevelForVelocity ((int) m.getVelocity()));
}

// The step must already be folded into 0 to 7, since it indexes the level arrays directly. A voice
// with level 0 on this step keeps ringing from its earlier hit.
void GrooveboxPlugin::Processor::triggerStep (int step) noexcept
{
    currentStep.store (step, std::memory_order_relaxed);

    for (int voice : stepTriggerOrder)
        triggerVoice (voice, (int) current.voices[(size_t) voice].steps[(size_t) step]);
}

void GrooveboxPlugin::Processor::triggerVoice (int voice, int level) noexcept
{
    const auto& settings = current.voices[(size_t) voice];

    // The negated comparison also rejects a NaN gain. Returning here, before the hats are cut,
    // means a silent closed hat step leaves a ringing open hat alone.
    if (level <= 0 || ! (settings.gain > 0.0f))
        return;

    // The two hats share one sound at a time: starting either clears both.
    if (isHat (voice))
    {
        voices[groovebox::closedHat] = Voice {};
        voices[groovebox::openHat] = Voice {};
    }

    auto& v = voices[(size_t) voice];
    // A voice has a single state, so a new hit replaces its own tail, and old phases and filter
    // memory don't leak into it.
    v = Voice {};
    v.active = true;
    // Gain and variant are fixed at the moment of the hit, so later setting changes are heard from
    // the next hit on. Level 2 with gain 0.5 gives 0.72 * 0.5 = 0.36.
    v.amplitude = groovebox::getLevelAmplitude (std::min (level, 3)) * settings.gain;
    v.variant = std::clamp (settings.variant, 0, groovebox::getMaxVariant (voice));
}

// Cuts the sound at once, without the short fade that fadeOutAllVoices gives. The rest of the
// state stays until the next trigger replaces it.
void GrooveboxPlugin::Processor::stopAllVoices() noexcept
{
    for (auto& v : voices)
        v.active = false;
}

// Playback stopped, jumped or looped: sounding voices fade out quickly instead of being cut.
void GrooveboxPlugin::Processor::fadeOutAllVoices() noexcept
{
    // Voices already fading are passed over, so a second request doesn't restart the fade and
    // prolong the sound.
    for (auto& v : voices)
        if (v.active && v.fadeLeft == 0)
            v.fadeLeft = stopFadeLength;
}

groovebox::StereoValue GrooveboxPlugin::Processor::renderVoices() noexcept
{
    float left = 0.0f, right = 0.0f;

    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voices[(size_t) i];
        if (! v.active)
            continue;

        // The voices draw from one noise state, so their order in this loop decides which random
        // values each gets. The call may also end the voice when its time is up.
        const auto value = groovebox::renderVoice (i, v, coefficients, noiseState);
        float fade = 1.0f;
        if (v.fadeLeft > 0)
        {
            // The factor is taken before the count goes down: a fade of 4 samples gives 1, 0.75,
            // 0.5 and 0.25, and then the voice goes inactive.
            fade = (float) v.fadeLeft / (float) stopFadeLength;
            if (--v.fadeLeft == 0)
                v.active = false;
        }
        left += value.left * fade;
        right += value.right * fade;
        // Counting after the render lets the first sample of a hit be computed at time 0.
        ++v.samplesSinceTrigger;
    }

    // The fixed gain leaves headroom for several voices together, and the clamp limits what still
    // exceeds full scale.
    return { std::clamp (left * mixGain, -1.0f, 1.0f), std::clamp (right * mixGain, -1.0f, 1.0f) };
}

void GrooveboxPlugin::Processor::process (const engine::PluginRenderContext& rc) noexcept ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    juce::ScopedNoDenormals noDenormals;
    auto& buffer = *rc.destBuffer;
    // Only channels 0 and 1 are written below, so clearing keeps further channels silent within
    // this block's samples.
    buffer.clear (rc.bufferStartSample, rc.bufferNumSamples);

    {
        Parameters copy;
        int counter = 0;
        // If the read fails, the settings of the previous block stay in use, so the audio thread
        // doesn't wait here.
        if (published.tryRead (copy, counter))
            current = copy;
    }

    auto* midi = rc.bufferForMidiMessages;
    if (midi != nullptr && midi->isAllNotesOff)
        fadeOutAllVoices();

    const int numSamples = rc.bufferNumSamples;
    // The step comes from the block's edit time, not from the sample rate, so that the pattern
    // keeps to the timeline. An empty, backwards or non-finite length falls back to real time.
    double secondsPerSample = rc.editTime.getLength() / numSamples;
    if (! (std::isfinite (secondsPerSample) && secondsPerSample > 0.0))
        secondsPerSample = 1.0 / sampleRate;

    const Mode mode = chooseMode (rc);

    if (mode == Mode::projectClock || mode == Mode::freeTempo)
    {
        // Starting the own clock, or switching between project and free tempo, begins the pattern
        // again at its first step.
        if (! ownClockRunning || ownClockMode != mode)
        {
            ownClockBeats = 0.0;
            lastOwnClockStep = -1;
        }

        ownClockRunning = true;
        ownClockMode = mode;
        ownClockTempo = mode == Mode::projectClock ? clampTempo (projectTempo.load (std::memory_order_relaxed))
                                                   : (double) current.standaloneTempo;
    }
    else
    {
        ownClockRunning = false;
        ownClockMode = Mode::idle;
    }

    if (mode != Mode::followTransport)
        previousBlockEnd = notANumber;

    // Idle stops only the pattern: the loop below still plays MIDI notes and lets sounding voices
    // ring out.
    if (mode == Mode::idle)
        currentStep.store (-1, std::memory_order_relaxed);

    if (mode == Mode::followTransport)
        startFollowingTransport (rc.editTime.start, secondsPerSample);

    // The range limits triggering only while rendering, and voices triggered inside it still ring
    // past its end. Live playback treats the whole block as inside.
    const auto span = rc.isRendering
                        ? groovebox::getRenderRangeSamples (renderRangeStart.load (std::memory_order_relaxed),
                                                            renderRangeEnd.load (std::memory_order_relaxed),
                                                            rc.editTime.start, secondsPerSample, numSamples)
                        : groovebox::SampleSpan { 0, numSamples };

    engine::MidiBlockCursor cursor (midi, numSamples, sampleRate);
    const int numChannels = buffer.getNumChannels();

    for (int k = 0; k < numSamples; ++k)
    {
        const bool inside = k >= span.firstInside && k < span.firstAfter;

        if (mode == Mode::followTransport)
        {
            // The cursor already stands on sample 0 of the block, so it isn't moved before that
            // sample.
            if (k > 0)
                tempoCursor.add (secondsPerSample);

            const auto index = groovebox::getStepIndex (tempoCursor.getBeats());

            if (index > lastSyncStep)
            {
                if (inside)
                    triggerStep (groovebox::getPatternStep (index));
                // Steps outside the render range are passed silently, so entering the range in the
                // middle of a step doesn't play that step late.
                lastSyncStep = index;
            }
            else if (index < lastSyncStep)
            {
                // The position moved back to an earlier step, so it is adopted and shown without
                // being played.
                lastSyncStep = index;
                currentStep.store (groovebox::getPatternStep (index), std::memory_order_relaxed);
            }
        }
        else if (mode == Mode::projectClock)
        {
            // This clock keeps counting outside the render range and is only kept from sounding
            // there.
            advanceOwnClock (inside);
        }
        else if (mode == Mode::freeTempo)
        {
            // While rendering, the free clock stands still outside the range, so a clock that has
            // just started plays its first step on the first sample inside.
            if (! rc.isRendering || inside)
                advanceOwnClock (true);
        }

        // Notes come after the step and before the render, so a note at this sample is heard from
        // this sample and replaces a step hit of the same voice.
        cursor.handleUpTo (k, [&] (const juce::MidiMessage& m) { handleMidiMessage (m, inside); });

        const auto out = renderVoices();
        const int index = rc.bufferStartSample + k;

        if (numChannels >= 2)
        {
            buffer.setSample (0, index, out.left);
            buffer.setSample (1, index, out.right);
        }
        else if (numChannels == 1)
        {
            // Equal-power panning gives a centred voice 0.7071 on each side; the sum of 1.4142
            // times 0.7071 brings it back to its full level.
            buffer.setSample (0, index, (out.left + out.right) * monoFoldGain);
        }
    }

    // The next block's start is compared with this end to tell continuous playback from a jump.
    if (mode == Mode::followTransport)
        previousBlockEnd = rc.editTime.end;

    previousBlockSynced = mode == Mode::followTransport;
}

//==============================================================================
GrooveboxPlugin::GrooveboxPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor> (info.edit.getTempoSequence()))
{
}

GrooveboxPlugin::~GrooveboxPlugin()
{
    // Listeners are told while the processor still exists, and only then is it destroyed.
    notifyListenersOfDeletion();
    processor.reset();
}

void GrooveboxPlugin::setParameters (const Parameters& p)
{
    const auto sanitised = sanitiseParameters (p);
    processor->published.write (sanitised);
    // These flags duplicate two settings so that isPlayingOnItsOwn can answer without reading the
    // whole block.
    processor->followsProject.store (sanitised.syncToProject, std::memory_order_relaxed);
    processor->runsFreeTempo.store (! sanitised.syncToProject && sanitised.standaloneRunning, std::memory_order_relaxed);

    // The step is cleared here as well as in process, because a plugin that isn't being processed
    // would go on showing its last step.
    if (! sanitised.syncToProject && ! sanitised.standaloneRunning)
        processor->currentStep.store (-1, std::memory_order_relaxed);
}

bool GrooveboxPlugin::isPlayingOnItsOwn() const noexcept
{
    // From the settings as published: a track that does not run has not adopted them.
    return processor->runsFreeTempo.load (std::memory_order_relaxed)
        || (processor->followsProject.load (std::memory_order_relaxed) && processor->projectPlaying.load (std::memory_order_relaxed));
}

GrooveboxPlugin::Parameters GrooveboxPlugin::getParameters() const
{
    return readOrDefault (processor->published, 8);
}

void GrooveboxPlugin::setProjectTempo (double bpm)
{
    processor->projectTempo.store (clampTempo (bpm), std::memory_order_relaxed);
}

void GrooveboxPlugin::setProjectPlaying (bool isPlaying)
{
    processor->projectPlaying.store (isPlaying, std::memory_order_relaxed);

    // Without sync the pattern doesn't depend on the project, so its step stays visible when the
    // project stops.
    if (! isPlaying && getParameters().syncToProject)
        processor->currentStep.store (-1, std::memory_order_relaxed);
}

void GrooveboxPlugin::setRenderRange (double start, double end)
{
    // A NaN bound means that side is open. This must be settled before the two are compared below.
    if (std::isnan (start))
        start = -infinity;
    if (std::isnan (end))
        end = infinity;

    processor->renderRangeStart.store (start, std::memory_order_relaxed);
    // An end before the start is raised to it, so start 4 with end 2 becomes an empty range in
    // which nothing is triggered.
    processor->renderRangeEnd.store (std::max (end, start), std::memory_order_relaxed);
}

// Returns 0 to 7, or -1 while no step is under way.
int GrooveboxPlugin::getCurrentStep() const noexcept
{
    return processor->currentStep.load (std::memory_order_relaxed);
}

void GrooveboxPlugin::initialise (const engine::PluginInitialisationInfo& info)
{
    processor->prepare (info.sampleRate);
}

void GrooveboxPlugin::deinitialise()
{
    processor->resetState();
}

void GrooveboxPlugin::reset()
{
    processor->resetState();
}

void GrooveboxPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    processor->process (rc);
}

} // namespace pedagogical
