#pragma once

#include "EngineTypes.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <functional>
#include <memory>

namespace engine
{

class Edit;

// What one offline render does.
struct RenderParameters
{
    Edit* edit = nullptr;
    juce::File destFile;
    int format = 0;                 // RenderOptions::wav or RenderOptions::mp3
    double sampleRateForAudio = 44100.0;
    int bitDepth = 24;              // 16, 24 or 32 (IEEE float) for WAV
    int quality = 20;               // index in the MP3 encoder's quality list
    bool ditheringEnabled = false;  // TPDF, applied at 16 bits only
    bool mustRenderInStereo = true;
    bool usePlugins = true;
    bool useMasterPlugins = true;
    bool shouldNormalise = false;   // accepted, never applied
    TimeRange time;
    double endAllowance = 0.0;      // seconds rendered after the range's end
    int blockSize = 512;

    // Where the bytes go. Unset: a temporary file beside the destination, renamed over it once
    // written. An application that checks its files on disk hands its own replacement: it
    // calls fill with a stream onto a new temporary file (fill's writer takes the stream and is
    // gone before fill returns, so the header is written) and replaces the destination only
    // when fill answered true and every byte reached the disk; it answers whether it did.
    using Fill = std::function<bool (std::unique_ptr<juce::OutputStream>)>;
    std::function<bool (const juce::File& destination, const Fill& fill)> replaceDestination;
};

// The exporter's settings.
class RenderOptions
{
public:
    enum Format { wav = 0, mp3 = 4 };

    static std::unique_ptr<RenderOptions> forGeneralExporter (Edit&);

    // Returns the format obtained: MP3 falls back to WAV when no encoder is found.
    int setFormat (int type);
    int getFormat() const noexcept { return format; }

    void setSampleRate (double rate) noexcept;
    void setBitDepth (int bits) noexcept;
    void setQualityIndex (int index) noexcept { quality = juce::jlimit (0, 23, index); }
    void setDither (bool on) noexcept { dither = on; }
    void setStereo (bool on) noexcept { stereo = on; }
    void setIncludePlugins (bool on) noexcept { usePlugins = on; }
    void setFilename (const juce::File& f) { file = f; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBitDepth() const noexcept { return bitDepth; }

    // The whole edit, from 0 to its end, with the end allowance of its plugins.
    RenderParameters getRenderParameters (Edit&) const;

    // The longest tail of the edit's enabled plugins, seconds.
    static double findEndAllowance (Edit&);

private:
    RenderOptions() = default;
    int format = wav;
    double sampleRate = 44100.0;
    int bitDepth = 24;
    int quality = 20;
    bool dither = false, stereo = true, usePlugins = true;
    juce::File file;
};

// The `lame` program: beside the executable first, then on PATH; a missing file when none.
juce::File findLameEncoder();

// Adds TPDF dither of one 16-bit step to samples, from a seeded generator (renders stay
// identical from one run to the next).
void addTpdfDither (juce::AudioBuffer<float>&, int numSamples, juce::Random&) noexcept;

class Renderer
{
public:
    using Parameters = RenderParameters;

    // Renders offline, through the UIBehaviour's task runner, into a temporary file beside the
    // destination that replaces it only on success. Returns the written file, or an empty
    // file with the reason in errorMessage.
    static juce::File renderToFile (const juce::String& taskDescription, const RenderParameters&, juce::String& errorMessage);
    static juce::File renderToFile (const juce::String& taskDescription, const RenderParameters&);
};

} // namespace engine
