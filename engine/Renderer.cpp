/*
 * Renders an edit offline to a WAV or MP3 file. Render options are turned into parameters, with
 * enough time added at the end for plugin tails, and renderToFile checks those parameters before
 * touching the disk. It then waits until the live graph is out of use, because playback and
 * rendering share plugins. A job pulls audio from a playback context block by block, adapts it to
 * the output format and hands it to a writer. The result reaches the destination through a
 * temporary file, or through the caller's own replacement function, and counts as good only if
 * bytes were really written.
 */
#include "Renderer.h"
#include "Edit.h"
#include "EditPlaybackContext.h"

namespace engine
{

namespace
{
    // A fixed seed gives every job the same random sequence, so the dither noise repeats from one
    // render to the next.
    constexpr juce::int64 ditherSeed = 0x5a3e1d;

    // Takes the longest finite tail of the enabled plugins. An infinite or NaN tail is skipped, as
    // it could not give a render length: tails of 0.5, infinity and 2.0 give 2.0. An empty list
    // gives 0.
    double tailOf (PluginList& list)
    {
        double tail = 0.0;
        for (auto* p : list)
            if (p->isEnabled())
            {
                const auto t = p->getTailLength();
                if (std::isfinite (t))
                    tail = juce::jmax (tail, t);
            }
        return tail;
    }

    // Forwards to a stream it owns and keeps the furthest byte written, for writers that own
    // their stream and delete it before anyone can ask.
    class CountingOutputStream final : public juce::OutputStream
    {
    public:
        // The counter is held by reference, so it must outlive this stream and also the writer
        // that ends up owning the stream.
        CountingOutputStream (std::unique_ptr<juce::OutputStream> s, juce::int64& furthestByte)
            : inner (std::move (s)), furthest (furthestByte) {}

        void flush() override                                   { inner->flush(); }
        bool setPosition (juce::int64 newPosition) override     { return inner->setPosition (newPosition); }
        juce::int64 getPosition() override                      { return inner->getPosition(); }

        bool write (const void* data, size_t numBytes) override
        {
            if (! inner->write (data, numBytes))
                return false;
            // The maximum is kept because a writer may seek back to complete its header: after
            // 1000 bytes, rewriting the first 44 leaves the position at 44 but the count at 1000.
            furthest = juce::jmax (furthest, inner->getPosition());
            return true;
        }

    private:
        std::unique_ptr<juce::OutputStream> inner;
        juce::int64& furthest;
    };

    // On success the writer takes over the stream and the caller's pointer is emptied. On failure
    // the stream stays with the caller, error is set and null is returned.
    std::unique_ptr<juce::AudioFormatWriter> createWriter (const RenderParameters& p, std::unique_ptr<juce::OutputStream>& stream,
                                                           int numChannels, juce::String& error)
    {
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (p.format == RenderOptions::mp3)
        {
            const auto lame = findLameEncoder();
            if (! lame.existsAsFile())
            {
                error = "The MP3 encoder was not found.";
                return {};
            }
            juce::LAMEEncoderAudioFormat format (lame);
            // MP3 input is fixed at 16 bits, so the bit depth in the parameters has no effect
            // here; quality selects the encoder setting instead.
            writer.reset (format.createWriterFor (stream.get(), p.sampleRateForAudio, (unsigned int) numChannels, 16, {}, p.quality));
        }
        else
        {
            juce::WavAudioFormat format;
            writer.reset (format.createWriterFor (stream.get(), p.sampleRateForAudio, (unsigned int) numChannels, p.bitDepth, {}, 0));
        }

        if (writer == nullptr)
            error = "No writer for this format.";
        else
            stream.release(); // the writer owns it now
        return writer;
    }

    // Renders the edit slice by slice into a writer.
    class RenderJob : public ThreadPoolJobWithProgress
    {
    public:
        // The parameters are copied but the writer is only referenced, so it must live for as long
        // as slices run. The buffer has two channels even for a mono render, since the downmix
        // happens after processing.
        RenderJob (const juce::String& name, const RenderParameters& p, juce::AudioFormatWriter& w, int channels)
            : jobName (name), params (p), writer (w), numChannels (channels),
              buffer (2, juce::jmax (16, p.blockSize)), random (ditherSeed)
        {
            // The play state is filled in before the context is built with it, so the context
            // starts out at the beginning of the range, playing and marked as rendering.
            state.position.store (params.time.start);
            state.unloopedPosition.store (params.time.start);
            state.playing.store (true);
            state.isRendering = true;
            context = std::make_unique<EditPlaybackContext> (*params.edit, state, params.sampleRateForAudio, buffer.getNumSamples(), true);
            // The range and its tail are turned into one sample count, which decides when the job
            // ends: 10 s plus a 1.5 s tail at 48000 Hz is 552000 samples.
            totalSamples = (juce::int64) std::llround ((params.time.getLength() + params.endAllowance) * params.sampleRateForAudio);
        }

        juce::String getJobName() const override { return jobName; }
        float getCurrentTaskProgress() override { return totalSamples > 0 ? (float) ((double) done / (double) totalSamples) : 1.0f; }

        // Renders up to one second of audio per call, so that progress can be shown between calls,
        // and returns true once the job is finished or a write has failed.
        bool runNextSlice() override
        {
            const auto sliceEnd = juce::jmin (totalSamples, done + (juce::int64) params.sampleRateForAudio);
            while (ok && done < sliceEnd)
            {
                // The last block of a slice may be shorter: at 44100 Hz with blocks of 512, a
                // slice is 86 full blocks and one of 68 samples.
                const int n = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), sliceEnd - done);
                callInRealtimeContext ([&] { context->process (buffer.getArrayOfWritePointers(), 2, n); });

                if (numChannels == 1)
                {
                    // Mono is the average of both channels, not their sum, so it cannot exceed the
                    // louder one: 0.8 and 0.4 give 0.6.
                    buffer.addFrom (0, 0, buffer, 1, 0, n);
                    buffer.applyGain (0, 0, n, 0.5f);
                }
                // Dither is added after the downmix, so the noise goes onto the final signal
                // instead of being averaged with it.
                if (params.ditheringEnabled && params.format == RenderOptions::wav && params.bitDepth == 16)
                    addTpdfDither (buffer, n, random);

                // The view refers to the buffer's own samples without copying; with one channel it
                // covers just the left, which holds the downmix by now.
                float* chans[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
                juce::AudioBuffer<float> view (chans, numChannels, n);
                ok = writer.writeFromAudioSampleBuffer (view, 0, n);
                done += n;
            }
            return ! ok || done >= totalSamples;
        }

        // Both tests are needed: done also advances past a block whose write failed, so reaching
        // the end does not prove success.
        bool succeeded() const noexcept { return ok && done >= totalSamples; }

    private:
        juce::String jobName;
        RenderParameters params;
        juce::AudioFormatWriter& writer;
        int numChannels;
        juce::AudioBuffer<float> buffer;
        juce::Random random;
        // Declared before the context, so it is destroyed after it.
        PlayState state;
        std::unique_ptr<EditPlaybackContext> context;
        juce::int64 totalSamples = 0, done = 0;
        bool ok = true;
    };
}

//==============================================================================
std::unique_ptr<RenderOptions> RenderOptions::forGeneralExporter (Edit&)
{
    return std::unique_ptr<RenderOptions> (new RenderOptions());
}

// Falls back to WAV when MP3 is asked for without an encoder present. The return value is the
// format really set, which callers should read back.
int RenderOptions::setFormat (int type)
{
    format = (type == mp3 && findLameEncoder().existsAsFile()) ? mp3 : wav;
    return format;
}

// A rate that is not finite or lies outside 8000 to 192000 Hz is ignored and the previous one
// stays.
void RenderOptions::setSampleRate (double rate) noexcept
{
    if (std::isfinite (rate) && rate >= 8000.0 && rate <= 192000.0)
        sampleRate = rate;
}

void RenderOptions::setBitDepth (int bits) noexcept
{
    if (bits == 16 || bits == 24 || bits == 32)
        bitDepth = bits;
}

RenderParameters RenderOptions::getRenderParameters (Edit& e) const
{
    RenderParameters p;
    p.edit = &e;
    p.destFile = file;
    p.format = format;
    p.sampleRateForAudio = sampleRate;
    p.bitDepth = bitDepth;
    p.quality = quality;
    p.ditheringEnabled = dither;
    p.mustRenderInStereo = stereo;
    p.usePlugins = usePlugins;
    p.useMasterPlugins = usePlugins;
    // The range always starts at 0 and covers the whole edit; the tail is kept apart in
    // endAllowance.
    p.time = { 0.0, e.getLength() };
    p.endAllowance = findEndAllowance (e);
    return p;
}

double RenderOptions::findEndAllowance (Edit& e)
{
    double tail = tailOf (e.getMasterPluginList());
    for (auto* t : getAudioTracks (e))
        tail = juce::jmax (tail, tailOf (t->getPluginList()));
    return tail;
}

// Looks beside the running executable first, then through PATH in order. An empty File means that
// none was found.
juce::File findLameEncoder()
{
    auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("lame");
    if (beside.existsAsFile())
        return beside;

    for (auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        // Empty and relative entries are skipped, because juce::File expects an absolute path.
        if (dir.isEmpty() || ! juce::File::isAbsolutePath (dir))
            continue;
        auto candidate = juce::File (dir).getChildFile ("lame");
        if (candidate.existsAsFile() && candidate.hasFileExtension ("") )
            return candidate;
    }
    return {};
}

void addTpdfDither (juce::AudioBuffer<float>& buffer, int numSamples, juce::Random& random) noexcept
{
    constexpr float step = 1.0f / 32768.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* d = buffer.getWritePointer (ch);
        // The difference of two uniform values has a triangular distribution around zero and stays
        // within one 16-bit step: 0.75 and 0.25 add half a step.
        for (int i = 0; i < numSamples; ++i)
            d[i] += (random.nextFloat() - random.nextFloat()) * step;
    }
}

// The callback under way when the live graph was stopped may still be inside its plugins, which
// the render is about to prepare and play: it has them once that callback has returned. A device
// stalled inside them for longer fails the render rather than sharing a plugin between two threads.
static bool waitUntilTheDeviceHasLeftTheLiveGraph (Edit& edit)
{
    auto& driver = edit.getEngine().getDeviceManager().getLiveDriver();
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    for (;;)
    {
        // Runs on every pass, before the graph is tested, and the test comes before the timeout,
        // so a graph already free returns at once without sleeping.
        driver.runPassedActions();
        if (! edit.getTransport().isLiveGraphStillInUse())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > giveUpAt)
            return false;
        juce::Thread::sleep (1);
    }
}

//==============================================================================
juce::File Renderer::renderToFile (const juce::String& taskDescription, const RenderParameters& params)
{
    juce::String ignored;
    return renderToFile (taskDescription, params, ignored);
}

juce::File Renderer::renderToFile (const juce::String& taskDescription, const RenderParameters& params, juce::String& error)
{
    error.clear();
    if (params.edit == nullptr || params.destFile == juce::File())
    {
        error = "Nothing to render.";
        return {};
    }
    // A negative allowance counts as zero here, and non-finite values are refused because they
    // could not be turned into a sample count.
    if (! std::isfinite (params.time.start) || ! std::isfinite (params.time.end) || ! std::isfinite (params.endAllowance)
        || params.time.getLength() + juce::jmax (0.0, params.endAllowance) <= 0.0)
    {
        error = "The time range to render is empty.";
        return {};
    }
    // Written as a negated comparison so that a NaN rate is refused too. Bit depth matters for WAV
    // only.
    if (! (params.sampleRateForAudio > 0.0) || (params.format == RenderOptions::wav
                                               && params.bitDepth != 16 && params.bitDepth != 24 && params.bitDepth != 32))
    {
        error = "Unsupported render format.";
        return {};
    }

    auto& edit = *params.edit;
    // The render uses the same plugins as live playback, so the live graph is stopped meanwhile.
    Edit::ScopedRenderStatus renderStatus (edit, true);
    if (! waitUntilTheDeviceHasLeftTheLiveGraph (edit))
    {
        error = "The audio device is still inside the edit's live graph.";
        return {};
    }

    const auto target = params.destFile;
    if (! target.getParentDirectory().createDirectory())
    {
        error = "Cannot create the destination folder.";
        return {};
    }

    const int channels = params.mustRenderInStereo ? 2 : 1;
    auto adjusted = params;
    // Keeps a negative allowance from cutting into the range: 10 s with an allowance of -1 still
    // renders 10 s.
    adjusted.endAllowance = juce::jmax (0.0, params.endAllowance);

    // Renders into a stream onto a temporary file. The writer, and with it the stream, is gone
    // when this returns: the header is written and the MP3 encoder has run.
    auto fill = [&] (std::unique_ptr<juce::OutputStream> out)
    {
        if (out == nullptr)
        {
            error = "Cannot write beside the destination file.";
            return false;
        }

        // Declared before the stream and the writer, which hold a reference to it, so it outlives
        // both on every return path.
        juce::int64 bytesWritten = 0;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<CountingOutputStream> (std::move (out), bytesWritten);
        auto writer = createWriter (adjusted, stream, channels, error);
        if (writer == nullptr)
            return false;

        RenderJob job (taskDescription, adjusted, *writer, channels);
        edit.getEngine().getUIBehaviour().runTaskWithProgressBar (job);
        const bool rendered = job.succeeded();
        // The writer must go before the count is read: the MP3 encoder delivers its data only when
        // its writer is destroyed. The job still refers to the writer but no longer uses it.
        writer.reset();

        if (! rendered)
        {
            error = "Writing the rendered audio failed.";
            return false;
        }
        if (bytesWritten == 0)
        {
            error = "The encoder produced no data.";
            return false;
        }
        return true;
    };

    // The caller's function decides where the bytes go and calls fill with a stream of its choice;
    // target is returned only if it reports success.
    if (params.replaceDestination)
    {
        if (! params.replaceDestination (target, fill))
        {
            // A message already set by fill is more precise, so the general one is used only when
            // there is none.
            if (error.isEmpty())
                error = "Cannot write the destination file completely.";
            return {};
        }
        return target;
    }

    // An existing destination stays untouched until the render is complete; on an earlier return
    // the temporary file is deleted with this object.
    juce::TemporaryFile temp (target);
    if (! fill (temp.getFile().createOutputStream()))
        return {};

    if (temp.getFile().getSize() == 0)
    {
        error = "The encoder produced no data.";
        return {};
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "Cannot replace the destination file.";
        return {};
    }
    return target;
}

} // namespace engine
