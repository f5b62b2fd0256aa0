/*
 * Turns the input of an auxiliary return into early reflections and a decaying late field, and
 * replaces the buffer with them. Settings are sanitised, published through a sequence-locked block
 * and picked up at the start of a block, where they become targets for smoothers. Each frame goes
 * into the pre-delay lines, whose taps form the reflections and feed four late lines that
 * recirculate through mixing, damping and gain. The lines get their size in prepare; before that,
 * and after release, processing gives silence. The plugin class only forwards to its processor.
 */
#include "AuxReverbPlugin.h"
#include "InterpolatedDelayRead.h"
#include "PluginFrame.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace pedagogical
{

namespace
{
    constexpr double preDelayLineSeconds = 0.225;
    // Holds the longest late echo: hall's 71.9 ms at size 1 is scaled by 1.4 to about 100.7 ms,
    // below these 120 ms.
    constexpr double lateLineSeconds = 0.12;
    constexpr double smoothingSeconds = 0.025;
    // Also the answer when the settings can't be read. Decay itself may be up to 6 s.
    constexpr double maxTailSeconds = 3.0;

    // The row order is the family index. Lengths are in milliseconds before scaling by size; the
    // last three numbers are brightness, width and late gain.
    const std::array<ReverbFamilyConstants, 4> familyTable {{
        // room
        { { 29.7f, 37.1f, 41.1f, 43.7f },
          { 7.1f, 11.3f, 16.7f, 22.9f, 29.1f, 36.7f },
          { 0.3f, 0.24f, 0.2f, 0.16f, 0.13f, 0.1f },
          0.78f, 0.7f, 0.2f },
        // hall
        { { 43.7f, 53.1f, 61.7f, 71.9f },
          { 10.9f, 17.3f, 24.7f, 32.3f, 41.9f, 53.3f },
          { 0.22f, 0.2f, 0.18f, 0.16f, 0.14f, 0.12f },
          0.62f, 1.0f, 0.24f },
        // plate
        { { 17.1f, 19.3f, 23.9f, 29.9f },
          { 5.3f, 8.1f, 11.9f, 16.1f, 21.7f, 28.3f },
          { 0.25f, 0.23f, 0.21f, 0.18f, 0.15f, 0.12f },
          1.0f, 0.82f, 0.18f },
        // chamber
        { { 31.3f, 35.7f, 44.9f, 49.9f },
          { 8.7f, 13.7f, 19.1f, 25.9f, 34.1f, 43.7f },
          { 0.27f, 0.23f, 0.19f, 0.16f, 0.13f, 0.11f },
          0.72f, 0.86f, 0.22f },
    }};

    // Needed ahead of std::clamp, which returns a NaN unchanged because its comparisons are all
    // false.
    inline float finiteOr (float x, float fallback) noexcept
    {
        return std::isfinite (x) ? x : fallback;
    }
}

const ReverbFamilyConstants& getReverbFamilyConstants (int family) noexcept
{
    return familyTable[(size_t) std::clamp (family, 0, 3)];
}

AuxReverbPlugin::Parameters sanitiseAuxReverbParameters (AuxReverbPlugin::Parameters p)
{
    // An unknown family becomes room here, while the table lookup takes the nearest row: 7 gives 0
    // here but chamber there.
    if (p.family < 0 || p.family > 3)
        p.family = 0;

    // Non-finite values take the default, not the nearest limit: an infinite decay becomes 1.8 s,
    // not 6 s.
    p.preDelayMs = std::clamp (finiteOr (p.preDelayMs, 25.0f), 0.0f, 150.0f);
    p.decaySeconds = std::clamp (finiteOr (p.decaySeconds, 1.8f), 0.2f, 6.0f);
    p.size = std::clamp (finiteOr (p.size, 0.55f), 0.0f, 1.0f);
    p.damping = std::clamp (finiteOr (p.damping, 0.45f), 0.0f, 1.0f);
    return p;
}

double auxReverbTailSeconds (const AuxReverbPlugin::Parameters& p)
{
    // The defaults give 0.025 + 1.8 = 1.825 s; a decay of 6 s gives 3 s.
    return std::min ((double) p.preDelayMs * 0.001 + (double) p.decaySeconds, maxTailSeconds);
}

float reverbDampingCoefficient (float damping, float brightness) noexcept
{
    // Squaring makes the first part of the damping range act most. Room at 0.45 gives 0.55 * 0.55
    // * 0.78 * 0.95 + 0.025, about 0.249; full damping leaves 0.025, so the filter still moves.
    const float open = 1.0f - damping;
    return std::clamp (open * open * brightness * 0.95f + 0.025f, 0.015f, 0.98f);
}

float reverbLateLineGain (float delaySamples, double sampleRate, float decaySeconds) noexcept
{
    // With a decay of 1 s, a 50 ms line gets 0.001^0.05, about 0.708, and 20 passes multiply to
    // 0.001. The lower bound on decay avoids a division by zero.
    const float seconds = (float) ((double) delaySamples / sampleRate);
    return std::pow (0.001f, seconds / std::max (decaySeconds, 0.001f));
}

//==============================================================================
AuxReverbPlugin::Processor::Processor()
{
    // Publishes the defaults, so that a reader has settings before the first setParameters.
    published.write (current);
}

void AuxReverbPlugin::Processor::setParameters (const Parameters& p)
{
    published.write (sanitiseAuxReverbParameters (p));
}

void AuxReverbPlugin::Processor::tryAdoptPublished() noexcept
{
    // Neither the result nor the counter is examined: the caller goes on with what current holds,
    // and the next block tries again.
    int counter = 0;
    published.tryRead (current, counter);
}

float AuxReverbPlugin::Processor::preDelayTargetSamples() const noexcept
{
    // 25 ms at 48 kHz is 1200 samples. Depends on sampleRate, so prepare sets that first.
    return (float) (sampleRate / 1000.0 * (double) current.preDelayMs);
}

void AuxReverbPlugin::Processor::setSmootherTargets() noexcept
{
    // Called for each block; an unchanged target doesn't restart a glide. The family has no
    // smoother and switches at a block boundary.
    preDelaySamples.setTargetValue (preDelayTargetSamples());
    decay.setTargetValue (current.decaySeconds);
    size.setTargetValue (current.size);
    damping.setTargetValue (current.damping);
}

void AuxReverbPlugin::Processor::jumpSmoothersToTargets() noexcept
{
    // Used where the lines have just been silenced, so a sudden change of delay has no old sound
    // to disturb.
    preDelaySamples.setCurrentAndTargetValue (preDelayTargetSamples());
    decay.setCurrentAndTargetValue (current.decaySeconds);
    size.setCurrentAndTargetValue (current.size);
    damping.setCurrentAndTargetValue (current.damping);
}

void AuxReverbPlugin::Processor::prepare (double rate)
{
    sampleRate = pluginframe::usableSampleRate (rate);

    const auto preDelayLength = (size_t) std::ceil (sampleRate * preDelayLineSeconds) + 4;
    preDelayLeft.assign (preDelayLength, 0.0f);
    preDelayRight.assign (preDelayLength, 0.0f);
    preDelayWriteIndex = 0;

    // All four lines share this length, 5764 samples at 48 kHz, which lets process take it from
    // the first one.
    const auto lateLength = std::max ((size_t) std::ceil (sampleRate * lateLineSeconds) + 4, (size_t) 4);
    for (auto& l : late)
    {
        l.line.assign (lateLength, 0.0f);
        l.writeIndex = 0;
        l.dampingState = 0.0f;
    }

    // Comes before the jump below, so that playback starts at the latest settings and not with a
    // glide towards them.
    tryAdoptPublished();

    const int rampSamples = (int) std::floor (sampleRate * smoothingSeconds);
    for (auto* s : { &preDelaySamples, &decay, &size, &damping })
        s->reset (rampSamples);
    jumpSmoothersToTargets();
}

void AuxReverbPlugin::Processor::release()
{
    // Emptied, not freed: a later prepare reuses the memory.
    preDelayLeft.clear();
    // Empty lines are what process checks for to output silence until the next prepare.
    preDelayRight.clear();
    preDelayWriteIndex = 0;

    for (auto& l : late)
    {
        l.line.clear();
        l.writeIndex = 0;
        l.dampingState = 0.0f;
    }
}

void AuxReverbPlugin::Processor::reset()
{
    // Sizes are kept, so processing can go on without another prepare; after release there is
    // nothing to fill.
    std::fill (preDelayLeft.begin(), preDelayLeft.end(), 0.0f);
    std::fill (preDelayRight.begin(), preDelayRight.end(), 0.0f);
    preDelayWriteIndex = 0;

    for (auto& l : late)
    {
        std::fill (l.line.begin(), l.line.end(), 0.0f);
        l.writeIndex = 0;
        l.dampingState = 0.0f;
    }

    tryAdoptPublished();
    jumpSmoothersToTargets();
}

double AuxReverbPlugin::Processor::getTailLength() const
{
    // Reads into a local copy because current is working state that process overwrites.
    Parameters p;
    int counter = 0;

    if (! published.tryRead (p, counter))
        return maxTailSeconds;

    return auxReverbTailSeconds (sanitiseAuxReverbParameters (p));
}

void AuxReverbPlugin::Processor::process (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    // A fading feedback loop reaches denormal values, which can be very slow to compute.
    juce::ScopedNoDenormals noDenormals;
    auto& buffer = *rc.destBuffer;
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    pluginframe::clearChannelsFrom (rc, 2);

    if (numChannels == 0)
        return;

    // Cleared rather than left alone: the buffer holds the input, and the return must not pass it
    // on dry.
    if (preDelayLeft.empty() || late[0].line.empty())
    {
        buffer.clear (rc.bufferStartSample, rc.bufferNumSamples);
        return;
    }

    // Adopting comes first, since the targets and the family row are taken from current.
    tryAdoptPublished();
    setSmootherTargets();

    const auto& row = getReverbFamilyConstants (current.family);
    const auto samplesPerMs = (float) (sampleRate / 1000.0);
    const int preDelayLength = (int) preDelayLeft.size();
    const int lateLength = (int) late[0].line.size();

    // Even reflections stay mostly on their side, odd ones cross over more.
    std::array<float, 6> cross {};
    for (size_t k = 0; k < cross.size(); ++k)
        cross[k] = (k % 2 == 0 ? 0.12f : 0.42f) * row.width;

    float* outL = buffer.getWritePointer (0, rc.bufferStartSample);
    float* outR = numChannels > 1 ? buffer.getWritePointer (1, rc.bufferStartSample) : nullptr;

    // Where one frame reads: each reflection and the pre-delayed input in the pre-delay lines
    // (one position serves both sides), and each late line's echo in its own line.
    struct Reads
    {
        std::array<DelayReadPosition, 6> early;
        DelayReadPosition direct;
        std::array<DelayReadPosition, 4> late;
    };

    std::array<float, 4> lateDelay {}, lateGain {};
    // NaN differs from every value, so the first call of readsFor in each block computes the
    // gains.
    float gainsSize = std::numeric_limits<float>::quiet_NaN(), gainsDecay = gainsSize;

    auto readsFor = [&] (float preDelay, float z, float t)
    {
        // The line gains change only while size or decay glide; pow is the costly part.
        if (z != gainsSize || t != gainsDecay)
        {
            gainsSize = z;
            gainsDecay = t;
            // Runs from 0.65 at size 0 to 1.4 at size 1. The gains follow the scaled lengths, so
            // size alone doesn't alter the decay time.
            const float lateScale = z * 0.75f + 0.65f;
            for (size_t j = 0; j < 4; ++j)
            {
                lateDelay[j] = lateScale * row.lateLengthsMs[j] * samplesPerMs;
                lateGain[j] = reverbLateLineGain (lateDelay[j], sampleRate, t);
            }
        }

        // At size 0.55 the scale is 1.0275, so room's 7.1 ms reflection comes about 7.3 ms after
        // the pre-delay.
        const float earlyScale = z * 1.05f + 0.45f;
        const int p = preDelayWriteIndex;
        Reads reads;
        for (size_t k = 0; k < 6; ++k)
            reads.early[k] = DelayReadPosition (preDelayLength, p, earlyScale * row.reflectionDelaysMs[k] * samplesPerMs + preDelay);
        reads.direct = DelayReadPosition (preDelayLength, p, preDelay);
        for (size_t j = 0; j < 4; ++j)
            reads.late[j] = DelayReadPosition (lateLength, late[j].writeIndex, lateDelay[j]);
        return reads;
    };

    auto runFrame = [&] (int i, const Reads& reads, float c)
    {
        // Input and output share the buffer, so both samples are taken before the frame writes. A
        // mono buffer feeds both sides.
        const float inL = outL[i];
        const float inR = outR != nullptr ? outR[i] : inL;
        const int p = preDelayWriteIndex;

        // Written before any read, so that a zero pre-delay reads the current input.
        preDelayLeft[(size_t) p] = inL;
        preDelayRight[(size_t) p] = inR;

        float earlyL = 0.0f, earlyR = 0.0f;
        for (size_t k = 0; k < 6; ++k)
        {
            const auto& at = reads.early[k];
            const float tapL = readDelayLineAt (preDelayLeft.data(), preDelayLength, at.index, at.fraction);
            const float tapR = readDelayLineAt (preDelayRight.data(), preDelayLength, at.index, at.fraction);
            // The two weights add up to 1, so crossing moves a reflection between the sides
            // without changing the level of a centred signal.
            earlyL += row.reflectionGains[k] * ((1.0f - cross[k]) * tapL + cross[k] * tapR);
            earlyR += row.reflectionGains[k] * ((1.0f - cross[k]) * tapR + cross[k] * tapL);
        }

        const float dL = readDelayLineAt (preDelayLeft.data(), preDelayLength, reads.direct.index, reads.direct.fraction);
        const float dR = readDelayLineAt (preDelayRight.data(), preDelayLength, reads.direct.index, reads.direct.fraction);

        // All four echoes are read before any line is written, because each line's feedback needs
        // their sum.
        std::array<float, 4> l {};
        for (size_t j = 0; j < 4; ++j)
            l[j] = readDelayLineAt (late[j].line.data(), lateLength, reads.late[j].index, reads.late[j].fraction);

        // Householder matrix I - 2/N: lossless mixing of the four lines.
        const float half = (l[0] + l[1] + l[2] + l[3]) * 0.5f;
        const std::array<float, 4> feed { 0.42f * dL + 0.05f * dR,
                                          0.05f * dL + 0.42f * dR,
                                          0.34f * (dL + dR) * 0.5f,
                                          0.34f * (dL - dR) * 0.5f };

        for (size_t j = 0; j < 4; ++j)
        {
            auto& line = late[j];
            line.dampingState += ((l[j] - half) - line.dampingState) * c;
            line.line[(size_t) line.writeIndex] = finiteOr (lateGain[j] * line.dampingState + feed[j], 0.0f);

            if (++line.writeIndex >= lateLength)
                line.writeIndex = 0;
        }

        outL[i] = finiteOr (row.lateGain * (l[0] - l[1] + l[2] + l[3]) + earlyL, 0.0f);
        if (outR != nullptr)
            outR[i] = finiteOr (row.lateGain * (-l[0] + l[1] + l[2] - l[3]) + earlyR, 0.0f);

        // Moves on last: the write and the reads of this frame share one index.
        if (++preDelayWriteIndex >= preDelayLength)
            preDelayWriteIndex = 0;
    };

    const int numSamples = rc.bufferNumSamples;
    int i = 0;

    // While a setting glides, every sample has its own delays and gains.
    for (; i < numSamples && (preDelaySamples.isSmoothing() || size.isSmoothing() || decay.isSmoothing() || damping.isSmoothing()); ++i)
    {
        // All four advance together, even those already settled, which just return their target.
        // At 48 kHz a glide takes 1200 frames and may span several blocks.
        const float preDelay = preDelaySamples.getNextValue();
        const float z = size.getNextValue();
        const float t = decay.getNextValue();
        const float h = damping.getNextValue();
        // The positions are worked out before runFrame moves the write indices, as they are
        // relative to them.
        runFrame (i, readsFor (preDelay, z, t), reverbDampingCoefficient (h, row.brightness));
    }

    // Settled: every read follows its write at a fixed distance.
    if (i < numSamples)
    {
        // Computed once and then stepped, which spares the position arithmetic for each frame. i
        // continues where the gliding loop stopped.
        auto reads = readsFor (preDelaySamples.getTargetValue(), size.getTargetValue(), decay.getTargetValue());
        const float c = reverbDampingCoefficient (damping.getTargetValue(), row.brightness);

        for (; i < numSamples; ++i)
        {
            runFrame (i, reads, c);

            // Keeps step with the write indices runFrame has just moved; the early and direct
            // reads wrap at the pre-delay length, the late ones at theirs.
            for (auto& at : reads.early)
                at.advance (preDelayLength);
            reads.direct.advance (preDelayLength);
            for (auto& at : reads.late)
                at.advance (lateLength);
        }
    }
}

//==============================================================================
AuxReverbPlugin::AuxReverbPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

AuxReverbPlugin::~AuxReverbPlugin()
{
    // Listeners are told while the processor still exists, since the methods below use it without
    // a check.
    notifyListenersOfDeletion();
    processor.reset();
}

void AuxReverbPlugin::setParameters (const Parameters& p)       { processor->setParameters (p); }
void AuxReverbPlugin::initialise (const engine::PluginInitialisationInfo& info) { processor->prepare (info.sampleRate); }
void AuxReverbPlugin::deinitialise()                             { processor->release(); }
void AuxReverbPlugin::reset()                                    { processor->reset(); }
// The reverb sounds on after its input stops.
bool AuxReverbPlugin::noTail()                                   { return false; }
double AuxReverbPlugin::getTailLength() const                    { return processor->getTailLength(); }

void AuxReverbPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    processor->process (rc);
}

} // namespace pedagogical
