/*
 * Mixes one wave clip into an output block: it finds which samples the clip covers, fetches the
 * source audio for them, applies gain and fades, and adds the result to the destination. When
 * source and output rates agree, samples are read straight across; otherwise they pass through a
 * libsamplerate converter whose state runs on from block to block. Both ways leave their result in
 * the shared planar scratch buffer, so players sharing a scratch must not run at the same time.
 */
#include "WaveClipPlayer.h"
#include "PlaybackTime.h"

namespace engine
{

ClipScratch::ClipScratch (int maxBlockSize) : size (juce::jmax (maxBlockSize, inputChunk))
{
    // Holds whole blocks as well as the converter's input chunks, hence the larger size: a block
    // of 256 gives 1024 frames, a block of 2048 gives 2048.
    planar.setSize (2, size);
    ints.allocate ((size_t) (2 * size), true);
    gains.allocate ((size_t) size, true);
    intChannels[0] = ints.get();
    intChannels[1] = ints.get() + size;
}

WaveClipPlayer::WaveClipPlayer (WaveAudioClip& c, std::shared_ptr<MappedAudioSource> src, ClipScratch& s, double rate, int maxBlockSize)
    : clip (&c), position (c.getPosition()), source (std::move (src)), outputRate (rate),
      numChannels (juce::jlimit (1, 2, source->getInfo().numChannels)),
      resampling (std::abs (source->getInfo().sampleRate - rate) > 1.0e-6),
      scratch (s)
{
    if (resampling)
    {
        int error = 0;
        resampler = src_new (SRC_SINC_MEDIUM_QUALITY, numChannels, &error);
        interleavedIn.resize ((size_t) (inputChunk * numChannels));
        interleavedOut.resize ((size_t) (maxBlockSize * numChannels));
    }
}

WaveClipPlayer::~WaveClipPlayer()
{
    if (resampler != nullptr)
        src_delete (resampler);
}

void WaveClipPlayer::readSource (juce::int64 start, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    float* dest[2] = { scratch.planar.getWritePointer (0), scratch.planar.getWritePointer (1) };
    source->read (dest, numChannels, start, numSamples, scratch.intChannels);
}

void WaveClipPlayer::readDirect (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING
{
    const auto& pos = position;
    // With the clip at 2.0 s, an offset of 0.5 s and tStart at 3.0 s, a 48000 Hz source is read
    // from 1.5 s, which is frame 72000.
    const auto first = (juce::int64) std::llround ((tStart - pos.start + pos.offset) * source->getInfo().sampleRate);
    readSource (first, numSamples);
}

void WaveClipPlayer::readResampled (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING
{
    if (resampler == nullptr)
    {
        scratch.planar.clear();
        return;
    }

    const auto& pos = position;
    // A jump, or the clip moved under the playhead: start reading afresh at the right place.
    if (needsSeek || ! sameTime (tStart, expectedNextTime, outputRate)
        || pos.start != expectedClipStart || pos.offset != expectedOffset)
    {
        // Moving the clip leaves tStart continuous, so only these remembered values reveal the
        // move. The reset below drops the converter's history and the zeroed counters drop unread
        // input; without both, audio from the old place would sound after the jump.
        expectedClipStart = pos.start;
        expectedOffset = pos.offset;
        src_reset (resampler);
        sourceReadPos = (juce::int64) std::llround ((tStart - pos.start + pos.offset) * source->getInfo().sampleRate);
        inputAvailable = 0;
        inputOffset = 0;
        needsSeek = false;
    }

    const auto ratio = outputRate / source->getInfo().sampleRate;
    int produced = 0;

    while (produced < numSamples)
    {
        // Input left over from the last pass or block is used up first, so sourceReadPos runs
        // ahead of what has been played.
        if (inputAvailable == 0)
        {
            readSource (sourceReadPos, inputChunk);
            for (int i = 0; i < inputChunk; ++i)
                for (int ch = 0; ch < numChannels; ++ch)
                    interleavedIn[(size_t) (i * numChannels + ch)] = scratch.planar.getSample (ch, i);
            sourceReadPos += inputChunk;
            inputAvailable = inputChunk;
            inputOffset = 0;
        }

        SRC_DATA d {};
        d.data_in = interleavedIn.data() + inputOffset * numChannels;
        d.input_frames = inputAvailable;
        d.data_out = interleavedOut.data() + produced * numChannels;
        d.output_frames = numSamples - produced;
        d.src_ratio = ratio;
        d.end_of_input = 0;

        // A pass that neither takes nor gives frames would repeat for ever. After the break, the
        // frames still missing are filled with zeros below.
        if (src_process (resampler, &d) != 0 || (d.input_frames_used == 0 && d.output_frames_gen == 0))
            break;

        inputOffset += (int) d.input_frames_used;
        inputAvailable -= (int) d.input_frames_used;
        produced += (int) d.output_frames_gen;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = scratch.planar.getWritePointer (ch);
        for (int i = 0; i < produced; ++i)
            out[i] = interleavedOut[(size_t) (i * numChannels + ch)];
        for (int i = produced; i < numSamples; ++i)
            out[i] = 0.0f;
    }

    expectedNextTime = tStart + numSamples / outputRate;
}

void WaveClipPlayer::addTo (juce::AudioBuffer<float>& dest, int destChannels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING
{
    const auto pos = position;
    const int i0 = sampleIndexAt (pos.start, t0, outputRate, numSamples);
    const int i1 = sampleIndexAt (pos.end, t0, outputRate, numSamples);

    if (i1 <= i0 || clip->isMuted())
    {
        // The converter does not advance while the clip is skipped, so its place is out of date
        // and the next audible block must seek.
        needsSeek = true;
        return;
    }

    const int n = i1 - i0;
    const double tStart = t0 + i0 / outputRate;

    if (resampling)
        readResampled (n, tStart);
    else
        readDirect (n, tStart);

    // Inside the fades the gain is constant; only the ramps need a gain per sample, the same
    // for every channel.
    const auto shape = clip->getGainShape();
    const double tEnd = tStart + (n - 1) / outputRate;
    // The first and last sample times decide. For a clip from 2.0 to 6.0 s with fades of 0.5 and
    // 1.0 s, a block within 2.5 to 5.0 s takes one gain.
    const bool inFade = tStart < pos.start + shape.fadeIn || tEnd > pos.end - shape.fadeOut;
    if (inFade)
        for (int i = 0; i < n; ++i)
            scratch.gains[i] = shape.at (pos, tStart + i / outputRate);

    for (int ch = 0; ch < destChannels; ++ch)
    {
        auto* out = dest.getWritePointer (ch, i0);
        const auto* in = scratch.planar.getReadPointer (juce::jmin (ch, numChannels - 1));
        if (! inFade)
        {
            juce::FloatVectorOperations::addWithMultiply (out, in, shape.at (pos, tStart), n);
            continue;
        }
        for (int i = 0; i < n; ++i)
            out[i] += in[i] * scratch.gains[i];
    }
}

} // namespace engine
