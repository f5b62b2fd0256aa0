#include "StandardCompressorPlugin.h"
#include "BuiltInPluginIdentities.h"
#include "PluginFrame.h"

namespace pedagogical
{

namespace
{
    float sanitiseField (float value, float minimum, float maximum, float fallback) noexcept
    {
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
    s.ratio        = sanitiseField (p.ratio,          1.1f,  20.0f, d.ratio);
    s.attackMs     = sanitiseField (p.attackMs,       0.3f, 200.0f, d.attackMs);
    s.releaseMs    = sanitiseField (p.releaseMs,     10.0f, 300.0f, d.releaseMs);
    s.outputGainDb = sanitiseField (p.outputGainDb, -24.0f,  24.0f, d.outputGainDb);
    return s;
}

float compressorTimeCoefficient (float timeMs, double sampleRate) noexcept
{
    const double samples = (double) timeMs * sampleRate / 1000.0;
    return (float) std::exp (-1.0 / std::max (samples, 1.0));
}

float compressorDetectorLevelDb (float envelope) noexcept
{
    return std::max (20.0f * std::log10 (std::max (envelope, 1.0e-8f)), -160.0f);
}

float compressorGainReductionDb (float levelDb, float thresholdDb, float ratio) noexcept
{
    return (1.0f - 1.0f / ratio) * std::max (levelDb - thresholdDb, 0.0f);
}

//==============================================================================
StandardCompressorPlugin::Processor::Processor()
{
    published.write (current);
}

void StandardCompressorPlugin::Processor::initialise (double newSampleRate) noexcept
{
    lastAdoptedCounter = -1;
    sampleRate = pluginframe::insertSampleRate (newSampleRate);
    adoptSettings (true);

    const int rampSamples = (int) std::floor (sampleRate * 0.02);
    inputGain.reset (rampSamples);
    outputGain.reset (rampSamples);
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);

    resetState();
}

void StandardCompressorPlugin::Processor::resetState() noexcept
{
    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);
    envelope = 0.0f;
    peaks.clear();
    heldGainReductionDb = 0.0f;
    meters.write (StandardInsertTelemetry {});
}

void StandardCompressorPlugin::Processor::adoptSettings (bool forced) noexcept
{
    if (! published.adoptIfNew (current, lastAdoptedCounter, forced) && ! forced)
        return;

    pluginframe::setSmootherTarget (inputGain, pluginframe::gainFactorFromDb (current.inputGainDb));
    pluginframe::setSmootherTarget (outputGain, pluginframe::gainFactorFromDb (current.outputGainDb));
    attackCoefficient = compressorTimeCoefficient (current.attackMs, sampleRate);
    releaseCoefficient = compressorTimeCoefficient (current.releaseMs, sampleRate);
}

float StandardCompressorPlugin::Processor::followEnvelope (float detectorLevel, bool levelIsFinite) noexcept
{
    // A non-finite level would hold the envelope at infinity or NaN, and the strip silent,
    // until the next reset: it restarts the detector instead.
    if (! levelIsFinite)
    {
        envelope = 0.0f;
        return envelope;
    }

    const float k = detectorLevel > envelope ? attackCoefficient : releaseCoefficient;
    envelope = (1.0f - k) * detectorLevel + k * envelope;
    return envelope;
}

void StandardCompressorPlugin::Processor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    std::array<float*, 2> data {};
    for (int c = 0; c < numChannels; ++c)
        data[(size_t) c] = buffer.getWritePointer (c, startSample);

    std::array<float, 2> inputPeak {}, outputPeak {};
    float blockGainReduction = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float gi = inputGain.getNextValue();
        const float go = outputGain.getNextValue();

        std::array<float, 2> x {};
        float detectorLevel = 0.0f;
        bool detectorFinite = true;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = (size_t) c;
            x[ch] = gi * data[ch][i];
            insertmeters::raisePeak (inputPeak[ch], x[ch]);

            const float magnitude = std::abs (x[ch]);
            detectorFinite = detectorFinite && std::isfinite (magnitude);
            detectorLevel = std::max (detectorLevel, magnitude);
        }

        const float levelDb = compressorDetectorLevelDb (followEnvelope (detectorLevel, detectorFinite));
        const float gainReduction = compressorGainReductionDb (levelDb, current.thresholdDb, current.ratio);
        const float g = pluginframe::gainFactorFromDb (-gainReduction);
        blockGainReduction = std::max (blockGainReduction, gainReduction);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = (size_t) c;
            float y = g * x[ch] * go;
            if (! std::isfinite (y))
                y = 0.0f;

            data[ch][i] = y;
            insertmeters::raisePeak (outputPeak[ch], y);
        }
    }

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

    const juce::ScopedNoDenormals noDenormals;
    processor->adoptSettings (false);
    pluginframe::clearChannelsFrom (rc, 2);
    processor->process (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

void StandardCompressorPlugin::setParameters (const Parameters& parameters)
{
    processor->published.write (sanitiseParameters (parameters));
}

StandardInsertTelemetry StandardCompressorPlugin::getTelemetry() const
{
    return readInsertTelemetry (processor->meters);
}

} // namespace pedagogical
