/*
 * Mixes the input with a copy of itself delayed by a sine-swept time, for up to two channels with
 * a delay line each. Setters store clamped atomics; applyToBuffer takes them once per block and
 * ramps depth, mix and width sample by sample, while speed applies at once. initialise must size
 * the lines before processing, and deinitialise empties them, after which applyToBuffer leaves the
 * buffer untouched.
 */
#include "ChorusPlugin.h"
#include <cmath>

namespace engine
{

namespace
{
    // Clamping alone would let a NaN through, so non-finite values take the fallback.
    double clampFinite (double v, double lo, double hi, double fallback) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
    }

    // Four-point Hermite read at a fractional delay behind the write position.
    float readDelayed (const std::vector<float>& line, int writeIndex, double delaySamples) noexcept
    {
        const int size = (int) line.size();
        const double readPos = (double) writeIndex - delaySamples;
        const double floorPos = std::floor (readPos);
        const float frac = (float) (readPos - floorPos);
        // At write index 2, size 100 and delay 5.5, the read position is -3.5: floor -4, fraction
        // 0.5. The remainder keeps its sign, so adding the size gives index 96, and samples 95 to
        // 98 are blended.
        int i1 = (int) floorPos % size;
        if (i1 < 0) i1 += size;
        const int i0 = (i1 + size - 1) % size, i2 = (i1 + 1) % size, i3 = (i1 + 2) % size;
        const float y0 = line[(size_t) i0], y1 = line[(size_t) i1], y2 = line[(size_t) i2], y3 = line[(size_t) i3];
        const float c1 = 0.5f * (y2 - y0);
        const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * frac + c2) * frac + c1) * frac + y1;
    }
}

ChorusPlugin::ChorusPlugin (const PluginCreationInfo& info) : Plugin (info) {}

ChorusPlugin::~ChorusPlugin()
{
    // Done here because the derived part is gone by the time the base destructor runs.
    notifyListenersOfDeletion();
}

void ChorusPlugin::setDepthMs (double ms) noexcept       { depthMs.store (clampFinite (ms, minDepthMs, maxDepthMs, 3.0), std::memory_order_relaxed); }
void ChorusPlugin::setSpeedHz (double hz) noexcept       { speedHz.store (clampFinite (hz, minSpeedHz, maxSpeedHz, 1.0), std::memory_order_relaxed); }
void ChorusPlugin::setWidth (double w) noexcept          { width.store (clampFinite (w, 0.0, 1.0, 0.5), std::memory_order_relaxed); }
void ChorusPlugin::setMixProportion (double m) noexcept  { mix.store (clampFinite (m, 0.0, 1.0, 0.5), std::memory_order_relaxed); }

void ChorusPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = usableSampleRate (info.sampleRate);
    // Room for the longest delay plus a few samples for the interpolation's neighbours, so a
    // change of depth needs no reallocation.
    const auto size = (size_t) std::ceil ((baseDelayMs + maxDepthMs) * 0.001 * sampleRate) + 8;
    for (auto& line : lines)
        line.assign (size, 0.0f);

    for (auto* s : { &depthSmoothed, &mixSmoothed, &widthSmoothed })
        s->reset (sampleRate, 0.05);
    reset();
}

void ChorusPlugin::deinitialise()
{
    for (auto& line : lines)
        line.clear();
}

void ChorusPlugin::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0;
    // The ramps start at their settings, so processing does not glide in from old values.
    depthSmoothed.setCurrentAndTargetValue ((float) getDepthMs());
    mixSmoothed.setCurrentAndTargetValue ((float) getMixProportion());
    widthSmoothed.setCurrentAndTargetValue ((float) getWidth());
}

void ChorusPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || lines[0].empty())
        return;

    juce::ScopedNoDenormals noDenormals;
    auto& buffer = *rc.destBuffer;
    const int numChannels = std::min (2, buffer.getNumChannels());
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, rc.bufferStartSample, rc.bufferNumSamples);
    if (numChannels == 0)
        return;

    depthSmoothed.setTargetValue ((float) getDepthMs());
    mixSmoothed.setTargetValue ((float) getMixProportion());
    widthSmoothed.setTargetValue ((float) getWidth());
    const double phaseIncrement = getSpeedHz() / sampleRate;
    const int size = (int) lines[0].size();
    const double msToSamples = 0.001 * sampleRate;

    float* data[2] = { buffer.getWritePointer (0, rc.bufferStartSample),
                       buffer.getWritePointer (numChannels - 1, rc.bufferStartSample) };

    for (int i = 0; i < rc.bufferNumSamples; ++i)
    {
        const float depth = depthSmoothed.getNextValue();
        const float wet = mixSmoothed.getNextValue();
        const float spread = widthSmoothed.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& sample = data[ch][i];
            // A NaN written to the line would come back a delay later, so it is replaced by
            // silence.
            const float in = std::isfinite (sample) ? sample : 0.0f;
            lines[ch][(size_t) writeIndex] = in;

            // The right channel leads by up to half a cycle. At phase 0 and width 0.5 it is a
            // quarter cycle ahead: its swing is 1 while the left's is 0.5, so its delay is the
            // base plus the full depth.
            const double channelPhase = phase + (ch == 1 ? 0.5 * spread : 0.0);
            const double swing = 0.5 * (1.0 + std::sin (juce::MathConstants<double>::twoPi * channelPhase));
            const double delay = (baseDelayMs + depth * swing) * msToSamples;
            const float delayed = readDelayed (lines[ch], writeIndex, delay);
            sample = in * (1.0f - wet) + delayed * wet;
        }

        writeIndex = (writeIndex + 1) % size;
        phase += phaseIncrement;
        // The sine repeats every whole cycle, so wrapping changes nothing audible and keeps the
        // phase precise over long runs.
        if (phase >= 1.0)
            phase -= 1.0;
    }
}

} // namespace engine
