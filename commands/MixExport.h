#pragma once

// The parts of the mix export that need no window: the range and tail of a render, the test of
// one medium, the render itself with the check of what it wrote, and the texts of the report.
// MainComponent's export commands (MixExport.cpp) put them together; tests and the benchmark
// call them directly.

#include "engine/Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace zendrel
{
//==============================================================================
// Menu items of the export menu: a whole-mix item's id is its value, a time-selection item's
// its value plus this.
inline constexpr int exportSelectionItemOffset = 1000;
inline constexpr double shortestExportSelection = 0.01;

inline bool isExportMenuValue (int value) noexcept
{
    return value == 16 || value == 24 || value == 32 || value == 192 || value == 320;
}

inline bool isMp3ExportValue (int value) noexcept { return value == 192 || value == 320; }

//==============================================================================
// The tail that follows the whole mix: the longest plugin tail W, raised to the groovebox tail
// G plus the return tail R when both exist, and never below 3 s while an auxiliary effect
// rings. A value that is not finite or not above 0 counts as 0.
double mixExportTail (double engineTail, double grooveboxTail, double returnTail) noexcept;

inline constexpr double grooveboxExportTail = 6.0;
inline constexpr double auxReturnExportTail = 3.0;

struct MixExportSpan
{
    engine::TimeRange render;     // what the renderer writes, tail included
    engine::TimeRange grooveboxes; // where the grooveboxes may play: the same without the tail
};

// A selection is rendered exactly, with no tail. The whole mix runs over the edit's range or,
// when the timeline is empty, over one bar of the slowest playable groovebox (0 for none),
// then the tail.
MixExportSpan planMixExportSpan (std::optional<engine::TimeRange> selection, engine::TimeRange editRange,
                                 double longestGrooveboxBar, double engineTail, double grooveboxTail, double returnTail) noexcept;

//==============================================================================
// The line naming one medium an export cannot use, or empty when it is usable:
// trackName — label — path, then the first problem found. expectedChannels 0 or less is a
// sampler's sample (mono or stereo), else the track's channel count.
juce::String describeUnavailableExportMedia (const juce::String& trackName, const juce::String& label,
                                             const juce::File& media, int expectedChannels,
                                             juce::AudioFormatManager& formats);

//==============================================================================
struct MixExportFormat
{
    bool mp3 = false;
    int value = 24;                  // bits for WAV, kbit/s for MP3
    double sampleRate = 44100.0;     // the project's

    int bitDepth() const noexcept { return mp3 ? 16 : value; }
    bool dither() const noexcept { return ! mp3 && value == 16; }
};

// The engine's options for the format, or null when MP3 was asked and no encoder is found.
std::unique_ptr<engine::RenderOptions> makeMixExportOptions (engine::Edit&, const MixExportFormat&,
                                                             const juce::File& destination);

// The parameters for the edit from those options: every plugin used, no normalisation, dither
// only for 16-bit WAV. The caller sets the time range and leaves the end allowance at 0.
engine::RenderParameters makeMixExportParameters (engine::Edit&, const engine::RenderOptions&, const MixExportFormat&);

struct MixExportOutcome
{
    enum class Result
    {
        written,        // the file is there and reads back as asked
        noFile,         // nothing was written; a file that was there is left as it was
        headerMismatch  // a file was written but does not read back as asked
    };

    Result result = Result::noFile;
    juce::File file;
    double writtenSampleRate = 0.0;  // as read back from the file
    juce::String engineError;        // the renderer's own words, for the log
};

// Renders and checks what was written. The render goes into a temporary file that replaces
// the destination only once every byte of it is on disk.
MixExportOutcome renderMixExport (engine::RenderParameters, const MixExportFormat&, juce::AudioFormatManager& formats);

//==============================================================================
// What the first frames of an MP3 file say; sampleRate 0 when no MPEG audio frame is found.
struct Mp3StreamInfo
{
    int sampleRate = 0;
    int channels = 0;
    int frames = 0;
    double seconds = 0.0;   // what the frames hold, the encoder's delay and padding included
};

Mp3StreamInfo readMp3StreamInfo (const juce::File&);

// "mix.wav — WAV stéréo 44,1 kHz · 24 bits · sans dither", pieces translated, at the rate
// written in the file.
juce::String makeMixExportSuccessText (const juce::String& fileName, const MixExportFormat&, double writtenSampleRate);

} // namespace zendrel
