#include "StandardEqualiserPlugin.h"
#include "BuiltInPluginIdentities.h"
#include "PluginFrame.h"

namespace pedagogical
{

namespace
{
    constexpr double shelfQ = 0.70710677;

    float sanitiseField (float value, float minimum, float maximum, float fallback) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (minimum, maximum, value) : fallback;
    }

    size_t index (EqualiserStage stage) noexcept { return (size_t) stage; }
}

//==============================================================================
StandardEqualiserPlugin::Parameters sanitiseParameters (const StandardEqualiserPlugin::Parameters& p) noexcept
{
    const StandardEqualiserPlugin::Parameters d;
    StandardEqualiserPlugin::Parameters s = p;
    s.inputGainDb         = sanitiseField (p.inputGainDb,         -24.0f,    24.0f, d.inputGainDb);
    s.highPassFrequencyHz = sanitiseField (p.highPassFrequencyHz,  20.0f,  2000.0f, d.highPassFrequencyHz);
    s.lowGainDb           = sanitiseField (p.lowGainDb,           -20.0f,    20.0f, d.lowGainDb);
    s.lowFrequencyHz      = sanitiseField (p.lowFrequencyHz,       20.0f,   500.0f, d.lowFrequencyHz);
    s.midGainDb           = sanitiseField (p.midGainDb,           -20.0f,    20.0f, d.midGainDb);
    s.midFrequencyHz      = sanitiseField (p.midFrequencyHz,      100.0f,  8000.0f, d.midFrequencyHz);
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
    if (! (frequencyHz >= 10.0))
        return 10.0;

    return std::min (frequencyHz, std::max (0.49 * sampleRate, 10.01));
}

juce::IIRCoefficients designEqualiserStage (EqualiserStage stage, const StandardEqualiserPlugin::Parameters& p, double sampleRate) noexcept
{
    auto f = [sampleRate] (float hz) { return limitFrequencyToSampleRate (hz, sampleRate); };

    switch (stage)
    {
        case EqualiserStage::highPass:    return juce::IIRCoefficients::makeHighPass (sampleRate, f (p.highPassFrequencyHz));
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
    for (int s = 0; s < numEqualiserStages; ++s)
        result[(size_t) s] = designEqualiserStage ((EqualiserStage) s, p, sampleRate);
    return result;
}

//==============================================================================
StandardEqualiserPlugin::Processor::Processor()
{
    published.write (current);
}

void StandardEqualiserPlugin::Processor::initialise (double newSampleRate) noexcept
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

void StandardEqualiserPlugin::Processor::resetState() noexcept
{
    for (auto& stage : stages)
        for (auto& filter : stage)
            filter.reset();

    pluginframe::snapSmootherToTarget (inputGain);
    pluginframe::snapSmootherToTarget (outputGain);
    peaks.clear();
    meters.write (StandardInsertTelemetry {});
}

void StandardEqualiserPlugin::Processor::adoptSettings (bool forced) noexcept
{
    const bool highPassWasEnabled = current.highPassEnabled;
    const bool lowPassWasEnabled = current.lowPassEnabled;

    if (! published.adoptIfNew (current, lastAdoptedCounter, forced) && ! forced)
        return;

    pluginframe::setSmootherTarget (inputGain, pluginframe::gainFactorFromDb (current.inputGainDb));
    pluginframe::setSmootherTarget (outputGain, pluginframe::gainFactorFromDb (current.outputGainDb));
    applyCoefficients();

    // A filter switched back on must not replay what it held when it was switched off.
    if (current.highPassEnabled != highPassWasEnabled)
        resetStage (EqualiserStage::highPass);
    if (current.lowPassEnabled != lowPassWasEnabled)
        resetStage (EqualiserStage::lowPass);
}

void StandardEqualiserPlugin::Processor::applyCoefficients() noexcept
{
    const auto coefficients = designEqualiserStages (current, sampleRate);
    for (size_t s = 0; s < stages.size(); ++s)
        for (auto& filter : stages[s])
            filter.setCoefficients (coefficients[s]);
}

void StandardEqualiserPlugin::Processor::resetStage (EqualiserStage stage) noexcept
{
    for (auto& filter : stages[index (stage)])
        filter.reset();
}

void StandardEqualiserPlugin::Processor::resetChannel (size_t channel) noexcept
{
    for (auto& stage : stages)
        stage[channel].reset();
}

// A non-finite value in a filter's state would keep that filter silent (or NaN) until the
// next reset; such a state is cleared instead.
void StandardEqualiserPlugin::Processor::resetNonFiniteFilters() noexcept
{
    for (auto& stage : stages)
        for (auto& filter : stage)
            if (! filter.hasFiniteState())
                filter.reset();
}

float StandardEqualiserPlugin::Processor::filterSample (int channel, float x) noexcept
{
    const auto c = (size_t) channel;

    // A non-finite sample would poison every state it reaches: the filters restart instead.
    if (! std::isfinite (x))
    {
        resetChannel (c);
        return x;
    }

    if (current.highPassEnabled)
        x = stages[index (EqualiserStage::highPass)][c].processSingleSampleRaw (x);

    for (auto stage : { EqualiserStage::lowShelf, EqualiserStage::midPeak, EqualiserStage::highMidPeak, EqualiserStage::highShelf })
        x = stages[index (stage)][c].processSingleSampleRaw (x);

    if (current.lowPassEnabled)
        x = stages[index (EqualiserStage::lowPass)][c].processSingleSampleRaw (x);

    // Finite input can still overflow inside the chain.
    if (! std::isfinite (x))
        resetChannel (c);

    return x;
}

void StandardEqualiserPlugin::Processor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    std::array<float*, 2> data {};
    for (int c = 0; c < numChannels; ++c)
        data[(size_t) c] = buffer.getWritePointer (c, startSample);

    std::array<float, 2> inputPeak {}, outputPeak {};

    for (int i = 0; i < numSamples; ++i)
    {
        const float gi = inputGain.getNextValue();
        const float go = outputGain.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = (size_t) c;
            const float x = gi * data[ch][i];
            insertmeters::raisePeak (inputPeak[ch], x);

            float y = filterSample (c, x) * go;
            if (! std::isfinite (y))
                y = 0.0f;

            data[ch][i] = y;
            insertmeters::raisePeak (outputPeak[ch], y);
        }
    }

    resetNonFiniteFilters();
    peaks.update (inputPeak, outputPeak, pluginframe::blockSeconds (numSamples, sampleRate));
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
    notifyListenersOfDeletion();
    processor.reset();
}

void StandardEqualiserPlugin::initialise (const engine::PluginInitialisationInfo& info)
{
    processor->initialise (info.sampleRate);
}

void StandardEqualiserPlugin::deinitialise() { processor->resetState(); }
void StandardEqualiserPlugin::reset()        { processor->resetState(); }

void StandardEqualiserPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    const juce::ScopedNoDenormals noDenormals;
    processor->adoptSettings (false);
    pluginframe::clearChannelsFrom (rc, 2);
    processor->process (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

void StandardEqualiserPlugin::setParameters (const Parameters& parameters)
{
    processor->published.write (sanitiseParameters (parameters));
}

StandardInsertTelemetry StandardEqualiserPlugin::getTelemetry() const
{
    return readInsertTelemetry (processor->meters);
}

} // namespace pedagogical
