#include "AuxDelayPlugin.h"
#include "InterpolatedDelayRead.h"
#include "PluginFrame.h"
#include <algorithm>
#include <cmath>

namespace pedagogical
{

namespace
{
    constexpr double maxDelayMs = 2000.0;
    constexpr double smoothingSeconds = 0.025;
    constexpr double maxTailSeconds = 3.0;

    // A sample that is not finite would stay in the line for good, even without feedback.
    inline float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }
}

AuxDelayPlugin::Parameters sanitiseAuxDelayParameters (AuxDelayPlugin::Parameters p)
{
    if (! std::isfinite (p.delayMs))
        p.delayMs = 250.0f;
    p.delayMs = std::clamp (p.delayMs, 10.0f, 2000.0f);

    if (! std::isfinite (p.feedback) || p.feedback < 0.0f)
        p.feedback = 0.0f;
    p.feedback = std::min (p.feedback, 0.92f);

    return p;
}

double auxDelayTailSeconds (const AuxDelayPlugin::Parameters& p)
{
    const double echoSeconds = (double) p.delayMs * 0.001;

    if (p.feedback <= 0.0f)
        return std::min (echoSeconds, maxTailSeconds);

    // Echoes needed to fall below -60 dB.
    const double repeats = std::ceil (std::log (0.001) / std::log ((double) p.feedback));
    return std::min (std::max (repeats, 1.0) * echoSeconds, maxTailSeconds);
}

//==============================================================================
AuxDelayPlugin::Processor::Processor()
{
    published.write (current);
}

void AuxDelayPlugin::Processor::setParameters (const Parameters& p)
{
    published.write (sanitiseAuxDelayParameters (p));
}

void AuxDelayPlugin::Processor::tryAdoptPublished() noexcept
{
    int counter = 0;
    published.tryRead (current, counter);
}

float AuxDelayPlugin::Processor::delayTargetSamples() const noexcept
{
    return (float) (sampleRate / 1000.0 * (double) current.delayMs);
}

void AuxDelayPlugin::Processor::jumpSmoothersToTargets() noexcept
{
    delaySamples.setCurrentAndTargetValue (delayTargetSamples());
    feedback.setCurrentAndTargetValue (current.feedback);
}

void AuxDelayPlugin::Processor::prepare (double rate)
{
    sampleRate = pluginframe::usableSampleRate (rate);

    const auto lineLength = (size_t) std::ceil (sampleRate * maxDelayMs / 1000.0) + 4;
    left.assign (lineLength, 0.0f);
    right.assign (lineLength, 0.0f);
    writeIndex = 0;

    tryAdoptPublished();

    const int rampSamples = (int) std::floor (sampleRate * smoothingSeconds);
    delaySamples.reset (rampSamples);
    feedback.reset (rampSamples);
    jumpSmoothersToTargets();
}

void AuxDelayPlugin::Processor::release()
{
    // Emptied, not freed: a later prepare reuses the memory.
    left.clear();
    right.clear();
    writeIndex = 0;
}

void AuxDelayPlugin::Processor::reset()
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeIndex = 0;
    tryAdoptPublished();
    jumpSmoothersToTargets();
}

double AuxDelayPlugin::Processor::getTailLength() const
{
    Parameters p;
    int counter = 0;

    if (! published.tryRead (p, counter))
        return maxTailSeconds;

    return auxDelayTailSeconds (sanitiseAuxDelayParameters (p));
}

void AuxDelayPlugin::Processor::process (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    juce::ScopedNoDenormals noDenormals;
    auto& buffer = *rc.destBuffer;
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    pluginframe::clearChannelsFrom (rc, 2);

    if (numChannels == 0)
        return;

    if (left.empty())
    {
        buffer.clear (rc.bufferStartSample, rc.bufferNumSamples);
        return;
    }

    tryAdoptPublished();
    delaySamples.setTargetValue (delayTargetSamples());
    feedback.setTargetValue (current.feedback);

    float* outL = buffer.getWritePointer (0, rc.bufferStartSample);
    float* outR = numChannels > 1 ? buffer.getWritePointer (1, rc.bufferStartSample) : nullptr;
    const bool pingPong = current.pingPong && numChannels == 2;
    const int lineLength = (int) left.size();

    for (int i = 0; i < rc.bufferNumSamples; ++i)
    {
        const float inL = finiteOrZero (outL[i]);
        const float inR = outR != nullptr ? finiteOrZero (outR[i]) : inL;

        const double d = (double) delaySamples.getNextValue();
        const float dL = readDelayLineInterpolated (left, writeIndex, d);
        const float dR = readDelayLineInterpolated (right, writeIndex, d);
        const float fb = feedback.getNextValue();

        if (pingPong)
        {
            // The mono sum enters on the left; each echo crosses to the other side.
            left[(size_t) writeIndex] = (inL + inR) * 0.5f + fb * dR;
            right[(size_t) writeIndex] = fb * dL;
        }
        else
        {
            left[(size_t) writeIndex] = inL + fb * dL;
            right[(size_t) writeIndex] = inR + fb * dR;
        }

        outL[i] = finiteOrZero (dL);
        if (outR != nullptr)
            outR[i] = finiteOrZero (dR);

        if (++writeIndex >= lineLength)
            writeIndex = 0;
    }
}

//==============================================================================
AuxDelayPlugin::AuxDelayPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

AuxDelayPlugin::~AuxDelayPlugin()
{
    notifyListenersOfDeletion();
    processor.reset();
}

void AuxDelayPlugin::setParameters (const Parameters& p)       { processor->setParameters (p); }
void AuxDelayPlugin::initialise (const engine::PluginInitialisationInfo& info) { processor->prepare (info.sampleRate); }
void AuxDelayPlugin::deinitialise()                             { processor->release(); }
void AuxDelayPlugin::reset()                                    { processor->reset(); }
bool AuxDelayPlugin::noTail()                                   { return false; }
double AuxDelayPlugin::getTailLength() const                    { return processor->getTailLength(); }

void AuxDelayPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    processor->process (rc);
}

} // namespace pedagogical
