/*
 * Shapes the tone of a mono or stereo strip with a chain of biquad filters set between an input
 * and an output gain. Published settings are adopted at the start of a rendered block and turned
 * into target coefficients, towards which each stage glides. A block is first offered to a fast
 * path that requires settled gains, settled coefficients and finite input; if that declines, the
 * whole block is processed sample by sample. Both paths work on the same stage states, which are
 * tidied after each block before the peaks are published. Initialisation must set the sample rate
 * and glide length before any design is made.
 */
#include "StandardEqualiserPlugin.h"
#include "BuiltInPluginIdentities.h"
#include "PluginFrame.h"
#include <cfloat>
#include <utility>

namespace pedagogical
{

namespace
{
    // 1/sqrt(2), the Q at which a shelf is as steep as it can be without a bump beside its corner.
    constexpr double shelfQ = 0.70710677;

    float sanitiseField (float value, float minimum, float maximum, float fallback) noexcept
    {
        // A NaN would slip through the clamp, as it compares false with both limits, so anything
        // not finite takes the default instead: an infinite gain does not become 20 dB.
        return std::isfinite (value) ? juce::jlimit (minimum, maximum, value) : fallback;
    }

}

//==============================================================================
StandardEqualiserPlugin::Parameters sanitiseParameters (const StandardEqualiserPlugin::Parameters& p) noexcept
{
    const StandardEqualiserPlugin::Parameters d;
    // Starts from the input rather than from the defaults, so that the on/off switches of the cut
    // filters, which need no range check, are carried over.
    StandardEqualiserPlugin::Parameters s = p;
    s.inputGainDb         = sanitiseField (p.inputGainDb,         -24.0f,    24.0f, d.inputGainDb);
    s.highPassFrequencyHz = sanitiseField (p.highPassFrequencyHz,  20.0f,  2000.0f, d.highPassFrequencyHz);
    s.lowGainDb           = sanitiseField (p.lowGainDb,           -20.0f,    20.0f, d.lowGainDb);
    s.lowFrequencyHz      = sanitiseField (p.lowFrequencyHz,       20.0f,   500.0f, d.lowFrequencyHz);
    s.midGainDb           = sanitiseField (p.midGainDb,           -20.0f,    20.0f, d.midGainDb);
    s.midFrequencyHz      = sanitiseField (p.midFrequencyHz,      100.0f,  8000.0f, d.midFrequencyHz);
    // The peak design divides by Q, so the range has to stay clear of 0.
    s.midQ                = sanitiseField (p.midQ,                  0.1f,     4.0f, d.midQ);
    s.highMidGainDb       = sanitiseField (p.highMidGainDb,       -20.0f,    20.0f, d.highMidGainDb);
    s.highMidFrequencyHz  = sanitiseField (p.highMidFrequencyHz,  400.0f, 12000.0f, d.highMidFrequencyHz);
    s.highMidQ            = sanitiseField (p.highMidQ,              0.1f,     4.0f, d.highMidQ);
    s.highGainDb          = sanitiseField (p.highGainDb,          -20.0f,    20.0f, d.highGainDb);
    s.highFrequencyHz     = sanitiseField (p.highFrequencyHz,     1000.0f, 20000.0f, d.highFrequencyHz);
    s.lowPassFrequencyHz  = sanitiseField (p.lowPassFrequencyHz,  1000.0f, 20000.0f, d.lowPassFrequencyHz);
    s.outputGainDb        = sanitiseField (p.outputGainDb,        -24.0f,    24.0f, d.outputGainDb);
    return s;
}

double limitFrequencyToSampleRate (double frequencyHz, double sampleRate) noexcept
{
    // Written as a negated comparison so that a NaN, for which the comparison is false, also ends
    // up at 10 Hz.
    if (! (frequencyHz >= 10.0))
        return 10.0;

    // Filter designs break down at half the sample rate, so the corner stops just short of it: at
    // 22050 Hz a 20000 Hz low-pass is designed at 10804.5 Hz. The inner maximum keeps this ceiling
    // above the 10 Hz floor at very low rates.
    return std::min (frequencyHz, std::max (0.49 * sampleRate, 10.01));
}

juce::IIRCoefficients designEqualiserStage (EqualiserStage stage, const StandardEqualiserPlugin::Parameters& p, double sampleRate) noexcept
{
    // The frequency is limited only here, for the design. The stored setting keeps its value and
    // applies in full again at a higher sample rate.
    auto f = [sampleRate] (float hz) { return limitFrequencyToSampleRate (hz, sampleRate); };

    switch (stage)
    {
        // The cut filters are designed whether or not they are switched on: setStageTargets needs
        // the poles of a switched-off one to fade it.
        case EqualiserStage::highPass:    return juce::IIRCoefficients::makeHighPass (sampleRate, f (p.highPassFrequencyHz));
        // Shelves and peaks take their gain as a linear factor. 0 dB becomes 1, which makes
        // numerator and denominator equal, so such a band changes nothing.
        case EqualiserStage::lowShelf:    return juce::IIRCoefficients::makeLowShelf (sampleRate, f (p.lowFrequencyHz), shelfQ, pluginframe::gainFactorFromDb (p.lowGainDb));
        case EqualiserStage::midPeak:     return juce::IIRCoefficients::makePeakFilter (sampleRate, f (p.midFrequencyHz), p.midQ, pluginframe::gainFactorFromDb (p.midGainDb));
        case EqualiserStage::highMidPeak: return juce::IIRCoefficients::makePeakFilter (sampleRate, f (p.highMidFrequencyHz), p.highMidQ, pluginframe::gainFactorFromDb (p.highMidGainDb));
        case EqualiserStage::highShelf:   return juce::IIRCoefficients::makeHighShelf (sampleRate, f (p.highFrequencyHz), shelfQ, pluginframe::gainFactorFromDb (p.highGainDb));
        case EqualiserStage::lowPass:     return juce::IIRCoefficients::makeLowPass (sampleRate, f (p.lowPassFrequencyHz));
    }

    return {};
}

std::array<juce::IIRCoefficients, numEqualiserStages> designEqualiserStages (const StandardEqualiserPlugin::Parameters& p, double sampleRate) noexcept
{
    std::array<juce::IIRCoefficients, numEqualiserStages> result;
    // The index is the enum value, so a design lands at the same position as its filter in the
    // stages array, which is also the order of the signal path.
    for (int s = 0; s < numEqualiserStages; ++s)
        result[(size_t) s] = designEqualiserStage ((EqualiserStage) s, p, sampleRate);
    return result;
}

//==============================================================================
namespace
{
    // A state that has died away below this (-180 dB) is cleared at the end of a block: nothing
    // that small can be heard, an identity stage then costs nothing again, and a tail never
    // lingers in the denormal range.
    constexpr float negligibleState = 1.0e-9f;

    // The largest magnitude in a block; false when a sample is not finite.
    bool findLargestMagnitude (const float* x, int numSamples, float& largest) noexcept
    {
        float m = 0.0f;
        bool finite = true;
        for (int i = 0; i < numSamples; ++i)
        {
            // The loop runs to the end even after a bad sample, which keeps it free of branches. A
            // NaN fails the comparison with FLT_MAX and leaves the running maximum as it was.
            const float a = std::abs (x[i]);
            finite &= a <= FLT_MAX;
            m = std::max (m, a);
        }
        largest = m;
        return finite;
    }

    // The comma fold runs the stages from left to right, each taking the output of the one before,
    // and is unrolled at compile time. With no stages the pack is empty and x comes back
    // unchanged, which is when the two pointers go unused.
    template <typename Sample, typename Coefficients, typename State, size_t... stage>
    inline Sample runCascade ([[maybe_unused]] const Coefficients* k, [[maybe_unused]] State* s, Sample x, std::index_sequence<stage...>) noexcept
    {
        ((x = processBiquad (k[stage], s[stage], x)), ...);
        return x;
    }

    // The block with settled gains and coefficients and finite input: the whole cascade per
    // sample, coefficients and states in locals so that they stay in registers. Two channels
    // going through filters run side by side in the lanes of one vector.
    template <int numStages, int numChannels>
    void runSteadyCascade (GlidingBiquad* const* active, float* const* data, int numSamples,
                           float gi, float go, std::array<float, 2>& outputPeak) noexcept
    {
        constexpr auto stageSequence = std::make_index_sequence<(size_t) numStages>();
        float* const l = data[0];

        // Without filters there is nothing to gain from pairing the channels, so a stereo block
        // with no active stage takes the plain loop below.
        if constexpr (numChannels == 2 && numStages > 0)
        {
            std::array<StereoBiquadCoefficients, numStages> k;
            std::array<StereoBiquadState, numStages> s;
            for (size_t j = 0; j < (size_t) numStages; ++j)
            {
                k[j] = StereoBiquadCoefficients (active[j]->current);
                s[j] = StereoBiquadState (active[j]->channels[0], active[j]->channels[1]);
            }

            float* const r = data[1];
            Float4 peak {};

            for (int i = 0; i < numSamples; ++i)
            {
                // Left and right occupy the first two lanes; the other two carry zeros and are
                // never read back.
                const Float4 x { gi * l[i], gi * r[i], 0.0f, 0.0f };
                // Only the output is checked for overflow here. A filter state that overflowed
                // stays as it is until settleStages runs after the block.
                const Float4 y = lanes::finiteOrZero (runCascade (k.data(), s.data(), x, stageSequence) * go);
                l[i] = y[0];
                r[i] = y[1];
                peak = lanes::max (peak, lanes::abs (y));
            }

            // The states were working copies. Without this the next block would start from old
            // filter memory and click at the boundary.
            for (size_t j = 0; j < (size_t) numStages; ++j)
            {
                active[j]->channels[0] = s[j].channel (0);
                active[j]->channels[1] = s[j].channel (1);
            }

            outputPeak = { peak[0], peak[1] };
        }
        else
        {
            // Each channel is taken through the whole block before the next. With zero stages this
            // comes down to the two gains, the output check and the peak.
            for (size_t c = 0; c < (size_t) numChannels; ++c)
            {
                std::array<BiquadCoefficients, numStages> k;
                std::array<BiquadState, numStages> s;
                for (size_t j = 0; j < (size_t) numStages; ++j)
                {
                    k[j] = active[j]->current;
                    s[j] = active[j]->channels[c];
                }

                float* const d = data[c];
                float peak = 0.0f;
                for (int i = 0; i < numSamples; ++i)
                {
                    const float y = pluginframe::finiteOrZero (runCascade (k.data(), s.data(), gi * d[i], stageSequence) * go);
                    d[i] = y;
                    peak = std::max (peak, std::abs (y));
                }

                for (size_t j = 0; j < (size_t) numStages; ++j)
                    active[j]->channels[c] = s[j];

                outputPeak[c] = peak;
            }
        }
    }

    // Turns the run-time number of active stages into a template argument, so that each length of
    // cascade gets its own unrolled loop. The default case is the full set of six.
    template <int numChannels>
    void runSteadyCascade (int numActive, GlidingBiquad* const* active, float* const* data, int numSamples,
                           float gi, float go, std::array<float, 2>& outputPeak) noexcept
    {
        switch (numActive)
        {
            case 0:  runSteadyCascade<0, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            case 1:  runSteadyCascade<1, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            case 2:  runSteadyCascade<2, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            case 3:  runSteadyCascade<3, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            case 4:  runSteadyCascade<4, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            case 5:  runSteadyCascade<5, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
            default: runSteadyCascade<6, numChannels> (active, data, numSamples, gi, go, outputPeak); break;
        }
    }
}

StandardEqualiserPlugin::Processor::Processor()
{
    // Publishes the defaults, so that an adoption before any setParameters call reads a complete
    // record.
    published.write (current);
}

void StandardEqualiserPlugin::Processor::initialise (double newSampleRate) noexcept
{
    lastAdoptedCounter = -1;
    // The rate and the glide length come before the forced adoption, because the filter designs
    // use the one and the glides started there use the other.
    sampleRate = pluginframe::insertSampleRate (newSampleRate);
    glideSamples = (int) std::floor (sampleRate * 0.02);
    adoptSettings (true);

    inputGain.reset (glideSamples);
    outputGain.reset (glideSamples);
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);

    // When the plugin had already been playing, the adoption above has started glides instead of
    // jumping; this ends them at their targets, so playback begins with the final sound.
    resetState();
}

void StandardEqualiserPlugin::Processor::resetState() noexcept
{
    for (auto& stage : stages)
    {
        // Empties the filter memory and drops any glide by moving straight to where it was
        // heading. The targets themselves survive, so no new design is needed after a reset.
        stage.clear();
        stage.jumpTo (stage.target);
    }

    // Makes settings that arrive before the next processed block take effect at once instead of
    // gliding.
    processedSinceReset = false;
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);
    peaks.clear();
    meters.write (StandardInsertTelemetry {});
}

void StandardEqualiserPlugin::Processor::adoptSettings (bool forced) noexcept
{
    // Has to be read before adoptIfNew overwrites current; otherwise a filter that has just been
    // switched on could not be told from one that was on already.
    const bool highPassWasEnabled = current.highPassEnabled;
    const bool lowPassWasEnabled = current.lowPassEnabled;

    // A forced adoption goes on even without a new record, since the designs also depend on the
    // sample rate.
    if (! published.adoptIfNew (current, lastAdoptedCounter, forced) && ! forced)
        return;

    pluginframe::setSmootherTarget (inputGain, pluginframe::gainFactorFromDb (current.inputGainDb));
    pluginframe::setSmootherTarget (outputGain, pluginframe::gainFactorFromDb (current.outputGainDb));
    setStageTargets (highPassWasEnabled, lowPassWasEnabled);
}

// Every stage glides to its new coefficients over the gains' 20 ms, so that a change while
// playing makes no click; a switched-off cut filter glides to an identity with its own poles,
// which is a fade from its output to its input. A plugin that has played nothing since its
// reset has nothing to click and jumps.
void StandardEqualiserPlugin::Processor::setStageTargets (bool highPassWasEnabled, bool lowPassWasEnabled) noexcept
{
    const auto designs = designEqualiserStages (current, sampleRate);

    for (size_t s = 0; s < stages.size(); ++s)
    {
        auto& stage = stages[s];
        auto target = BiquadCoefficients::from (designs[s]);

        const auto kind = (EqualiserStage) s;
        if (kind == EqualiserStage::highPass || kind == EqualiserStage::lowPass)
        {
            // Only the two cut filters have a switch. The shelves and peaks are turned off in
            // effect by a gain of 0 dB.
            const bool enabled = kind == EqualiserStage::highPass ? current.highPassEnabled : current.lowPassEnabled;
            const bool wasEnabled = kind == EqualiserStage::highPass ? highPassWasEnabled : lowPassWasEnabled;

            if (! enabled)
            {
                target = target.identityWithSamePoles();
            }
            else if (! wasEnabled)
            {
                // Switched on: whatever the filter held when it was switched off must not be
                // heard, so it starts from silence and fades in from its input.
                stage.clear();
                // The starting point passes its input unchanged but already has the new poles, so
                // the glide set up below only has to move the numerator.
                stage.jumpTo (target.identityWithSamePoles());
            }
        }

        // The second condition covers a band at 0 dB whose frequency or Q is changed: it goes from
        // one identity to another, which cannot be heard, so it jumps and stays bypassed instead
        // of costing filter time for a glide.
        if (! processedSinceReset || (stage.isBypassed() && target.isIdentity()))
            stage.jumpTo (target);
        else
            stage.glideTo (target, glideSamples);
    }
}

int StandardEqualiserPlugin::Processor::collectActiveStages (ActiveStages& active) noexcept
{
    // Gathers the stages that still do something, in cascade order. The pointers lead into the
    // stages array, so whoever runs them updates the real filters.
    int numActive = 0;
    for (auto& stage : stages)
        if (! stage.isBypassed())
            active[(size_t) numActive++] = &stage;
    return numActive;
}

bool StandardEqualiserPlugin::Processor::processSteadyBlock (float* const* data, int numChannels, int numSamples,
                                                             std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak) noexcept
{
    // Every refusal in this method comes before the first write to the samples or to the caller's
    // peaks. processGlidingBlock can therefore start over from the first sample.
    if (inputGain.isSmoothing() || outputGain.isSmoothing())
        return false;

    // The fast path copies coefficients once per block, so a single stage still on the move rules
    // it out.
    for (auto& stage : stages)
        if (stage.isRamping())
            return false;

    // Non-finite samples are rare and handled sample by sample; the test costs one pass that
    // also gives the input peaks (a positive gain keeps the largest magnitude the largest).
    const float gi = inputGain.getTargetValue(), go = outputGain.getTargetValue();
    // Kept apart from the caller's peaks until success is certain; if the right channel fails
    // after the left has passed, the per-sample path must still find them at zero.
    std::array<float, 2> peakIn {};
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        float largest = 0.0f;
        if (! findLargestMagnitude (data[c], numSamples, largest))
            return false;

        // A finite sample can overflow through the input gain: 1e38 at +24 dB is about 1.6e39,
        // beyond the range of a float. Such a block is refused as well.
        peakIn[c] = gi * largest;
        if (! (peakIn[c] <= FLT_MAX))
            return false;
    }

    ActiveStages active {};
    const int numActive = collectActiveStages (active);

    if (numChannels == 2)
        runSteadyCascade<2> (numActive, active.data(), data, numSamples, gi, go, outputPeak);
    else
        runSteadyCascade<1> (numActive, active.data(), data, numSamples, gi, go, outputPeak);

    inputPeak = peakIn;
    return true;
}

// Sample by sample: gains and coefficients glide, and a sample that is not finite restarts
// its channel's filters rather than poisoning them.
void StandardEqualiserPlugin::Processor::processGlidingBlock (float* const* data, int numChannels, int numSamples,
                                                              std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak) noexcept
{
    // The list is fixed for the whole block, so a stage that arrives at an identity halfway is
    // still run to the end and drops out at the next block.
    ActiveStages active {};
    const int numActive = collectActiveStages (active);

    for (int i = 0; i < numSamples; ++i)
    {
        const float gi = inputGain.getNextValue();
        const float go = outputGain.getNextValue();

        // Coefficients move once per sample and ahead of the channel loop, so both channels are
        // filtered with the same values and the stereo image does not shift during a glide.
        for (int j = 0; j < numActive; ++j)
            active[(size_t) j]->advance();

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            float x = gi * data[c][i];
            insertmeters::raisePeak (inputPeak[c], x);

            float y = 0.0f;
            // Tested after the input gain and for each channel separately: a bad sample on the
            // left is written as 0 and empties the left filters only, while the right goes on
            // undisturbed.
            if (std::isfinite (x))
            {
                for (int j = 0; j < numActive; ++j)
                    x = processBiquad (active[(size_t) j]->current, active[(size_t) j]->channels[c], x);
                y = pluginframe::finiteOrZero (x * go);
            }
            else
            {
                for (auto& stage : stages)
                    stage.channels[c] = {};
            }

            data[c][i] = y;
            insertmeters::raisePeak (outputPeak[c], y);
        }
    }
}

// Once per block: a state that overflowed is cleared rather than keeping the strip silent, and
// one that has died away is cleared too.
void StandardEqualiserPlugin::Processor::settleStages() noexcept
{
    // Runs after both paths, because finite input can still drive a state to overflow. Each
    // channel of each stage is judged on its own, so clearing one leaves the other's tail intact.
    for (auto& stage : stages)
        for (auto& state : stage.channels)
            if (! state.isFinite() || state.isBelow (negligibleState))
                state = {};
}

void StandardEqualiserPlugin::Processor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Channels past the second were already cleared by applyToBuffer.
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    std::array<float*, 2> data {};
    for (int c = 0; c < numChannels; ++c)
        data[(size_t) c] = buffer.getWritePointer (c, startSample);

    std::array<float, 2> inputPeak {}, outputPeak {};

    if (numChannels > 0)
    {
        // The fast path handles either the whole block or none of it, so the fallback always
        // begins at the first sample.
        if (! processSteadyBlock (data.data(), numChannels, numSamples, inputPeak, outputPeak))
            processGlidingBlock (data.data(), numChannels, numSamples, inputPeak, outputPeak);

        settleStages();
        // From now on a change of settings could click, so setStageTargets has to glide. A block
        // without channels leaves this unset, as nothing was heard.
        processedSinceReset = true;
    }
    else
    {
        // No channel to process, but the glides keep time.
        inputGain.skip (numSamples);
        outputGain.skip (numSamples);
        for (auto& stage : stages)
            stage.skip (numSamples);
    }

    // Also runs when there was no channel: the peaks are then zero, so the meters still receive
    // the elapsed time.
    peaks.update (inputPeak, outputPeak, pluginframe::blockSeconds (numSamples, sampleRate));
    // The telemetry type is shared with the compressor; an equaliser has no gain reduction to
    // show, hence the 0.
    meters.write (peaks.snapshot (0.0f, numChannels));
}

//==============================================================================

StandardEqualiserPlugin::StandardEqualiserPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

StandardEqualiserPlugin::~StandardEqualiserPlugin()
{
    // Goes first because a listener may still call into this plugin, and its calls go through the
    // processor destroyed on the next line.
    notifyListenersOfDeletion();
    processor.reset();
}

void StandardEqualiserPlugin::initialise (const engine::PluginInitialisationInfo& info)
{
    processor->initialise (info.sampleRate);
}

// Leaves the published settings in place; the next initialise adopts them again by force.
void StandardEqualiserPlugin::deinitialise() { processor->resetState(); }
void StandardEqualiserPlugin::reset()        { processor->resetState(); }

void StandardEqualiserPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    // The filters feed back on themselves, so after the input stops their states decay into the
    // denormal range, where arithmetic can become very slow. settleStages clears them only at the
    // end of a block.
    const juce::ScopedNoDenormals noDenormals;
    // Comes before the processing because the new targets decide whether this block can use the
    // fast path.
    processor->adoptSettings (false);
    pluginframe::clearChannelsFrom (rc, 2);
    processor->process (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

void StandardEqualiserPlugin::setParameters (const Parameters& parameters)
{
    // The filter designs rely on these ranges, so the clamping happens before the audio thread can
    // see the values.
    processor->publish (sanitiseParameters (parameters));
}

StandardInsertTelemetry StandardEqualiserPlugin::getTelemetry() const
{
    return processor->readTelemetry();
}

} // namespace pedagogical
