/*
 * Evens out the level of a mono or stereo strip: the louder channel drives one envelope, and the
 * gain read from it is applied to both channels. Settings are sanitised on the calling side,
 * published through a sequence-locked block and adopted at the start of the next rendered block.
 * Rendering takes a chunked fast path while the input and output gains are settled, and a
 * per-sample path for ramps and for samples that are not finite; both continue the same envelope
 * and peaks. Meters go back once per block. Initialisation comes before rendering, since it sets
 * the sample rate behind the time coefficients.
 */
#include "StandardCompressorPlugin.h"
#include "BuiltInPluginIdentities.h"
#include "PluginFrame.h"
#include <cfloat>

namespace pedagogical
{

namespace
{
    float sanitiseField (float value, float minimum, float maximum, float fallback) noexcept
    {
        // The finite test comes first because a NaN compares false with both limits and would pass
        // through a clamp. Infinity takes the fallback too, not the nearest limit: an infinite
        // threshold becomes -18 dB, while 12 dB becomes 0 dB.
        return std::isfinite (value) ? juce::jlimit (minimum, maximum, value) : fallback;
    }
}

//==============================================================================
StandardCompressorPlugin::Parameters sanitiseParameters (const StandardCompressorPlugin::Parameters& p) noexcept
{
    const StandardCompressorPlugin::Parameters d;
    StandardCompressorPlugin::Parameters s;
    s.inputGainDb  = sanitiseField (p.inputGainDb,  -24.0f,  24.0f, d.inputGainDb);
    s.thresholdDb  = sanitiseField (p.thresholdDb,  -40.0f,   0.0f, d.thresholdDb);
    // The lower limit above 1 keeps 1 - 1/ratio positive and the division by the ratio defined, so
    // the curve always reduces above the threshold.
    s.ratio        = sanitiseField (p.ratio,          1.1f,  20.0f, d.ratio);
    s.attackMs     = sanitiseField (p.attackMs,       0.3f, 200.0f, d.attackMs);
    s.releaseMs    = sanitiseField (p.releaseMs,     10.0f, 300.0f, d.releaseMs);
    s.outputGainDb = sanitiseField (p.outputGainDb, -24.0f,  24.0f, d.outputGainDb);
    return s;
}

float compressorTimeCoefficient (float timeMs, double sampleRate) noexcept
{
    // The result is the share of the old envelope kept per sample, so a longer time gives a value
    // nearer 1. 10 ms at 44100 Hz is 441 samples and gives exp(-1/441), about 0.9977. Anything
    // shorter than one sample counts as one, which also keeps a time of 0 from dividing by zero.
    const double samples = (double) timeMs * sampleRate / 1000.0;
    return (float) std::exp (-1.0 / std::max (samples, 1.0));
}

float compressorDetectorLevelDb (float envelope) noexcept
{
    // The inner floor keeps a silent envelope away from the logarithm of 0; 1e-8 is -160 dB, the
    // same limit as the outer one.
    return std::max (20.0f * std::log10 (std::max (envelope, 1.0e-8f)), -160.0f);
}

float compressorGainReductionDb (float levelDb, float thresholdDb, float ratio) noexcept
{
    // With a threshold of -18 dB and a ratio of 4, a level of -6 dB is 12 dB over and gives 0.75 *
    // 12 = 9 dB of reduction.
    return (1.0f - 1.0f / ratio) * std::max (levelDb - thresholdDb, 0.0f);
}

// 10^(-(1 - 1/ratio) (20 log10 e - threshold) / 20) = 2^(-(1 - 1/ratio) log2 (e / t)) with t
// the threshold as a gain. Taking the logarithm of e / t rather than of e keeps the exponent
// exact where the reduction is small and the gain near 1.
CompressorGainCurve::CompressorGainCurve (float thresholdDb, float ratio) noexcept
    : thresholdGain ((float) std::pow (10.0, (double) thresholdDb / 20.0)),
      inverseThreshold ((float) std::pow (10.0, -(double) thresholdDb / 20.0)),
      slope ((float) -(1.0 - 1.0 / (double) ratio))
{
}

//==============================================================================
namespace
{
    struct SteadyRun
    {
        // Advances by whole chunks, so after a complete run it can exceed the block length: 100
        // samples leave it at 128. Callers must test it with less-than, not for equality.
        int samplesDone = 0;
        float largestEnvelope = 0.0f;
        std::array<float, 2> inputPeak {}, outputPeak {};
    };

    // Settled gains, in chunks: the detector and the envelope sample by sample (each envelope
    // depends on the one before), then the gains of the chunk four at a time, none at all when
    // the envelope stayed at or below the threshold, then the output. A chunk with a sample that
    // is not finite is left untouched, with the envelope as it was before it, and the run stops
    // there for the caller to go on sample by sample.
    template <int numChannels>
    SteadyRun runSteadyBlock (float* const* data, int numSamples, float gi, float go, float& envelope,
                              float attack, float release, const CompressorGainCurve& curve) noexcept
    {
        constexpr int chunk = 64;
        alignas (16) float envelopes[chunk];
        alignas (16) float gains[chunk];

        float* const l = data[0];
        // In mono this is the left pointer again; it is dereferenced only in the stereo branches.
        float* const r = data[numChannels - 1];
        const float attackRest = 1.0f - attack, releaseRest = 1.0f - release;
        const float threshold = curve.getThresholdGain();
        SteadyRun run;

        for (; run.samplesDone < numSamples; run.samplesDone += chunk)
        {
            const int n = std::min (chunk, numSamples - run.samplesDone);
            float* const cl = l + run.samplesDone;
            float* const cr = r + run.samplesDone;
            // The chunk works on local copies, so that it can be given up without a trace if a bad
            // sample turns up.
            float e = envelope, peakInLeft = 0.0f, peakInRight = 0.0f;
            bool above = false, finite = true;

            for (int i = 0; i < n; ++i)
            {
                const float ml = std::abs (gi * cl[i]);
                float level = ml;
                peakInLeft = std::max (peakInLeft, ml);
                // False for infinity and NaN alike. It tests the sample after the input gain, so a
                // finite sample that overflows through the gain counts as well.
                finite &= ml <= FLT_MAX;

                if constexpr (numChannels == 2)
                {
                    const float mr = std::abs (gi * cr[i]);
                    level = std::max (ml, mr);
                    peakInRight = std::max (peakInRight, mr);
                    finite &= mr <= FLT_MAX;
                }

                // Attack applies only while the level is above the envelope, release otherwise.
                // Each step depends on the last, which is why this loop stays scalar while the
                // gains can be computed in fours.
                e = level > e ? attackRest * level + attack * e : releaseRest * level + release * e;
                envelopes[i] = e;
                above |= e > threshold;
            }

            // Nothing has been stored yet: samples, envelope and peaks still stand as the previous
            // chunk left them, which is what lets the per-sample path resume exactly here.
            if (! finite)
                return run;

            envelope = e;
            run.inputPeak = { std::max (run.inputPeak[0], peakInLeft), std::max (run.inputPeak[1], peakInRight) };
            float peakLeft = run.outputPeak[0], peakRight = run.outputPeak[1];

            if (above)
            {
                // gainsFor reads and writes groups of four, so a short last chunk is padded: 37
                // envelopes become 40. The arrays always have room because 64 is itself a multiple
                // of 4. The zero padding lies below the threshold, and its gains are never used.
                const int rounded = (n + 3) & ~3;
                for (int i = n; i < rounded; ++i)
                    envelopes[i] = 0.0f;
                curve.gainsFor (envelopes, gains, rounded);

                for (int i = 0; i < n; ++i)
                {
                    run.largestEnvelope = std::max (run.largestEnvelope, envelopes[i]);
                    // The factors are multiplied in the same order as in processRampingBlock. The
                    // output gain can still overflow a finite sample, hence the check on the
                    // result.
                    const float yl = pluginframe::finiteOrZero (gains[i] * (gi * cl[i]) * go);
                    cl[i] = yl;
                    peakLeft = std::max (peakLeft, std::abs (yl));

                    if constexpr (numChannels == 2)
                    {
                        const float yr = pluginframe::finiteOrZero (gains[i] * (gi * cr[i]) * go);
                        cr[i] = yr;
                        peakRight = std::max (peakRight, std::abs (yr));
                    }
                }
            }
            else
            {
                // At or below the threshold the gain is exactly 1.
                for (int i = 0; i < n; ++i)
                {
                    run.largestEnvelope = std::max (run.largestEnvelope, envelopes[i]);
                    const float yl = pluginframe::finiteOrZero ((gi * cl[i]) * go);
                    cl[i] = yl;
                    peakLeft = std::max (peakLeft, std::abs (yl));

                    if constexpr (numChannels == 2)
                    {
                        const float yr = pluginframe::finiteOrZero ((gi * cr[i]) * go);
                        cr[i] = yr;
                        peakRight = std::max (peakRight, std::abs (yr));
                    }
                }
            }

            run.outputPeak = { peakLeft, peakRight };
        }

        return run;
    }
}

//==============================================================================
StandardCompressorPlugin::Processor::Processor()
{
    // Puts the defaults in the block, so the first adoption has a complete record to read even if
    // setParameters was never called.
    published.write (current);
}

void StandardCompressorPlugin::Processor::initialise (double newSampleRate) noexcept
{
    // Forgets what was adopted before, and the rate is set ahead of the forced adoption because
    // the attack and release coefficients are computed from it.
    lastAdoptedCounter = -1;
    sampleRate = pluginframe::insertSampleRate (newSampleRate);
    adoptSettings (true);

    const int rampSamples = (int) std::floor (sampleRate * 0.02);
    // The targets already hold the adopted gains, so playback starts at those gains instead of
    // ramping towards them. The ramp is 20 ms long, 882 samples at 44100 Hz.
    inputGain.reset (rampSamples);
    outputGain.reset (rampSamples);
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);

    resetState();
}

void StandardCompressorPlugin::Processor::resetState() noexcept
{
    // Ends a ramp that is under way at its target. The adopted settings and coefficients are kept;
    // only the signal history and the meters start afresh.
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);
    envelope = 0.0f;
    peaks.clear();
    heldGainReductionDb = 0.0f;
    meters.write (StandardInsertTelemetry {});
}

void StandardCompressorPlugin::Processor::adoptSettings (bool forced) noexcept
{
    // A forced call carries on even when adoptIfNew returns false, because the values below depend
    // on the sample rate as well as on the record.
    if (! published.adoptIfNew (current, lastAdoptedCounter, forced) && ! forced)
        return;

    pluginframe::setSmootherTarget (inputGain, pluginframe::gainFactorFromDb (current.inputGainDb));
    pluginframe::setSmootherTarget (outputGain, pluginframe::gainFactorFromDb (current.outputGainDb));
    // Times, threshold and ratio take effect at once, unlike the two gains, which ramp. The
    // envelope is not touched, so detection carries on from its present level.
    attackCoefficient = compressorTimeCoefficient (current.attackMs, sampleRate);
    releaseCoefficient = compressorTimeCoefficient (current.releaseMs, sampleRate);
    curve = CompressorGainCurve (current.thresholdDb, current.ratio);
}

// Sample by sample: the gains ramp, and a sample that is not finite restarts the detector
// rather than holding the envelope at infinity or NaN, and the strip silent, until a reset.
void StandardCompressorPlugin::Processor::processRampingBlock (float* const* data, int numChannels, int numSamples,
                                                               std::array<float, 2>& inputPeak, std::array<float, 2>& outputPeak,
                                                               float& largestEnvelope) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float gi = inputGain.getNextValue();
        const float go = outputGain.getNextValue();

        // Both channels are held back until the detector has seen them, since the one gain applied
        // to them depends on the louder.
        std::array<float, 2> x {};
        float detectorLevel = 0.0f;
        bool detectorFinite = true;

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            x[c] = gi * data[c][i];
            insertmeters::raisePeak (inputPeak[c], x[c]);

            const float magnitude = std::abs (x[c]);
            detectorFinite = detectorFinite && std::isfinite (magnitude);
            detectorLevel = std::max (detectorLevel, magnitude);
        }

        if (detectorFinite)
        {
            const float k = detectorLevel > envelope ? attackCoefficient : releaseCoefficient;
            envelope = (1.0f - k) * detectorLevel + k * envelope;
        }
        else
        {
            envelope = 0.0f;
        }

        largestEnvelope = std::max (largestEnvelope, envelope);
        // After a sample that is not finite the envelope is 0 and this gain is 1: a finite channel
        // passes uncompressed, and the other is written as 0.
        const float g = curve.gainFor (envelope);

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            const float y = pluginframe::finiteOrZero (g * x[c] * go);
            data[c][i] = y;
            insertmeters::raisePeak (outputPeak[c], y);
        }
    }
}

void StandardCompressorPlugin::Processor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    std::array<float*, 2> data {};
    for (int c = 0; c < numChannels; ++c)
        data[(size_t) c] = buffer.getWritePointer (c, startSample);

    std::array<float, 2> inputPeak {}, outputPeak {};
    float largestEnvelope = 0.0f;
    int done = 0;

    // The fast path reads each gain once for the whole block, so it may run only while neither is
    // moving. It also needs at least one channel pointer.
    if (numChannels > 0 && ! inputGain.isSmoothing() && ! outputGain.isSmoothing())
    {
        const float gi = inputGain.getTargetValue(), go = outputGain.getTargetValue();
        const auto run = numChannels == 2
            ? runSteadyBlock<2> (data.data(), numSamples, gi, go, envelope, attackCoefficient, releaseCoefficient, curve)
            : runSteadyBlock<1> (data.data(), numSamples, gi, go, envelope, attackCoefficient, releaseCoefficient, curve);

        done = run.samplesDone;
        inputPeak = run.inputPeak;
        outputPeak = run.outputPeak;
        largestEnvelope = run.largestEnvelope;
    }

    // Takes over from the first unprocessed sample, adding to the peaks and the largest envelope
    // found so far. With no channels it runs the whole block, which keeps the gain ramps moving
    // and lets the envelope release.
    if (done < numSamples)
    {
        std::array<float*, 2> rest {};
        for (size_t c = 0; c < (size_t) numChannels; ++c)
            rest[c] = data[c] + done;
        processRampingBlock (rest.data(), numChannels, numSamples - done, inputPeak, outputPeak, largestEnvelope);
    }

    // The reduction grows with the envelope, so the block's largest is that of its largest envelope.
    const float blockGainReduction = compressorGainReductionDb (compressorDetectorLevelDb (largestEnvelope), current.thresholdDb, current.ratio);

    // Meters move by elapsed time rather than by number of blocks: 512 samples at 48000 Hz count
    // as about 10.7 ms.
    const double seconds = pluginframe::blockSeconds (numSamples, sampleRate);
    peaks.update (inputPeak, outputPeak, seconds);
    heldGainReductionDb = insertmeters::heldGainReductionAfterBlock (heldGainReductionDb, blockGainReduction, seconds);
    meters.write (peaks.snapshot (heldGainReductionDb, numChannels));
}

//==============================================================================

StandardCompressorPlugin::StandardCompressorPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

StandardCompressorPlugin::~StandardCompressorPlugin()
{
    // Listeners are told while the processor still exists, since getTelemetry and setParameters
    // dereference it.
    notifyListenersOfDeletion();
    processor.reset();
}

void StandardCompressorPlugin::initialise (const engine::PluginInitialisationInfo& info)
{
    processor->initialise (info.sampleRate);
}

void StandardCompressorPlugin::deinitialise() { processor->resetState(); }
void StandardCompressorPlugin::reset()        { processor->resetState(); }

void StandardCompressorPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    // A releasing envelope shrinks towards zero without reaching it, and arithmetic on denormal
    // values can be very slow.
    const juce::ScopedNoDenormals noDenormals;
    // Adopted once, ahead of the processing, so a single set of settings holds for the whole
    // block.
    processor->adoptSettings (false);
    pluginframe::clearChannelsFrom (rc, 2);
    processor->process (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

void StandardCompressorPlugin::setParameters (const Parameters& parameters)
{
    // Sanitising before publishing means the audio thread can use every field without checking it
    // again.
    processor->publish (sanitiseParameters (parameters));
}

StandardInsertTelemetry StandardCompressorPlugin::getTelemetry() const
{
    return processor->readTelemetry();
}

} // namespace pedagogical
