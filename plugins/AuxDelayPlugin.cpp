/*
 * A stereo echo built on two ring buffers with feedback; it replaces the block's audio with the
 * delayed signal alone. setParameters limits the values and publishes them, and process tries to
 * pick them up at the start of a block, then lets delay and feedback glide to their new targets.
 * processFrames walks the block and hands each sample to a DelayFrame, chosen per block for mono,
 * stereo or ping-pong. prepare must have sized the lines first: until then, and after release,
 * process outputs silence.
 */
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

    using pluginframe::finiteOrZero;

    // The lines, the write index and the block's channels, for one frame at a time.
    template <bool stereo, bool pingPong>
    struct DelayFrame
    {
        float* lineLeft;
        float* lineRight;
        int length;
        float* outL;
        float* outR;

        // Sample i of the block: read both lines at (index, fraction), feed them at w, output the echo.
        void run (int i, int w, int index, float fraction, float fb) const noexcept
        {
            // A sample that is not finite would stay in the line for good, even without feedback.
            const float inL = finiteOrZero (outL[i]);
            // In mono the right line is fed the same input as the left, and outR, which is null
            // then, is not touched.
            const float inR = stereo ? finiteOrZero (outR[i]) : inL;
            const float dL = readDelayLineAt (lineLeft, length, index, fraction);
            const float dR = readDelayLineAt (lineRight, length, index, fraction);

            if constexpr (pingPong)
            {
                // The mono sum enters on the left; each echo crosses to the other side.
                lineLeft[w] = (inL + inR) * 0.5f + fb * dR;
                // With feedback 0.5, an input of 1 on the left alone stores 0.5 in the left line.
                // One delay later the left outputs 0.5 and the right line gets 0.25; after
                // another, the right outputs 0.25 and the left line gets 0.125.
                lineRight[w] = fb * dL;
            }
            else
            {
                lineLeft[w] = inL + fb * dL;
                lineRight[w] = inR + fb * dR;
            }

            // The input was read above, so the block can be overwritten in place.
            outL[i] = finiteOrZero (dL);
            if constexpr (stereo)
                outR[i] = finiteOrZero (dR);
        }
    };
}

// Values that are not finite are replaced before clamping, since clamp would let a NaN through.
// The feedback limit of 0.92 keeps each echo quieter than the one before.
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

// Counts the echoes until feedback has reduced them to a thousandth. 250 ms at feedback 0.5 needs
// 10 echoes, so 2.5 seconds; at 0.92 it would be 83 echoes, and the result is capped at 3 seconds.
// Feedback of 0 leaves a single echo.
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

// 250 ms at 48000 Hz gives 12000 samples.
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

    // Sized for the longest delay the limits allow, plus four samples: 96004 at 48000 Hz. Later
    // delay changes therefore need no allocation while audio runs.
    const auto lineLength = (size_t) std::ceil (sampleRate * maxDelayMs / 1000.0) + 4;
    left.assign (lineLength, 0.0f);
    right.assign (lineLength, 0.0f);
    writeIndex = 0;

    // Settings are picked up before the smoothers jump, so playback starts at the latest values
    // instead of gliding to them. The ramp length is set first, 1200 samples at 48000 Hz.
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

// Silences old echoes but keeps the lines at their prepared length, so process can go on without
// another prepare.
void AuxDelayPlugin::Processor::reset()
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeIndex = 0;
    tryAdoptPublished();
    jumpSmoothersToTargets();
}

// Reads into a copy of its own and leaves current, which process works with, alone. If the read
// does not succeed, the longest tail is reported, so that no echo is cut short.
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

    // Choosing the variant once per block spares run a test for each sample. A single channel
    // ignores pingPong, as there is no other side to cross to.
    if (numChannels == 1)
        processFrames (DelayFrame<false, false> { left.data(), right.data(), (int) left.size(), outL, outR }, rc.bufferNumSamples);
    else if (current.pingPong)
        processFrames (DelayFrame<true, true> { left.data(), right.data(), (int) left.size(), outL, outR }, rc.bufferNumSamples);
    else
        processFrames (DelayFrame<true, false> { left.data(), right.data(), (int) left.size(), outL, outR }, rc.bufferNumSamples);
}

// Both loops call run before advancing the write index, so each sample reads its echo and then
// stores its input at w. The smoothers are stepped once per sample, and the second loop takes over
// within the same block as soon as both have settled.
template <typename Frame>
void AuxDelayPlugin::Processor::processFrames (const Frame& frame, int numSamples) noexcept
{
    const int length = frame.length;
    int w = writeIndex;
    int i = 0;

    // While the delay or the feedback glides, every sample has its own.
    for (; i < numSamples && (delaySamples.isSmoothing() || feedback.isSmoothing()); ++i)
    {
        const DelayReadPosition read (length, w, delaySamples.getNextValue());
        frame.run (i, w, read.index, read.fraction, feedback.getNextValue());

        if (++w == length)
            w = 0;
    }

    // Settled: the read follows the write at a fixed distance.
    if (i < numSamples)
    {
        // Read and write both advance by one whole sample, so the fraction stays valid for the
        // rest of the block. Each index wraps at its own moment.
        const DelayReadPosition read (length, w, delaySamples.getTargetValue());
        const float fb = feedback.getTargetValue();
        int r = read.index;

        for (; i < numSamples; ++i)
        {
            frame.run (i, w, r, read.fraction, fb);

            if (++w == length)
                w = 0;
            if (++r == length)
                r = 0;
        }
    }

    // Kept for the next block, which must carry on at the following sample or the echoes would
    // jump.
    writeIndex = w;
}

//==============================================================================
AuxDelayPlugin::AuxDelayPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

// Listeners are told of the deletion while the processor still exists.
AuxDelayPlugin::~AuxDelayPlugin()
{
    notifyListenersOfDeletion();
    processor.reset();
}

void AuxDelayPlugin::setParameters (const Parameters& p)       { processor->setParameters (p); }
void AuxDelayPlugin::initialise (const engine::PluginInitialisationInfo& info) { processor->prepare (info.sampleRate); }
void AuxDelayPlugin::deinitialise()                             { processor->release(); }
void AuxDelayPlugin::reset()                                    { processor->reset(); }
// Echoes go on after the input stops; getTailLength says for how long.
bool AuxDelayPlugin::noTail()                                   { return false; }
double AuxDelayPlugin::getTailLength() const                    { return processor->getTailLength(); }

void AuxDelayPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    processor->process (rc);
}

} // namespace pedagogical
