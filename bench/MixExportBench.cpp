// Export time of the reference project, through the mix export's own steps (options, range and
// tail, the render written through the checked file replacement, the read-back): 24-bit WAV
// and 320 kbit/s MP3, printed as a multiple of real time. Wall-clock time, since the MP3
// encoder runs as a program of its own.
#include "ReferenceProject.h"
#include "commands/MixExport.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_MixExportOfTheReferenceProject (benchmark::State& state)
{
    auto edit = referenceproject::makeReferenceProject();
    const bool mp3 = state.range (0) != 0;
    const zendrel::MixExportFormat format { mp3, mp3 ? 320 : 24, 48000.0 };
    const auto destination = referenceproject::fixture().folder.getChildFile (mp3 ? "export.mp3" : "export.wav");

    auto options = zendrel::makeMixExportOptions (*edit, format, destination);
    if (options == nullptr)
    {
        state.SkipWithError ("no MP3 encoder beside the executable or on the PATH");
        return;
    }

    // Both returns carry an effect, as in a project: the tail is at least 3 s.
    auto parameters = zendrel::makeMixExportParameters (*edit, *options, format);
    const auto span = zendrel::planMixExportSpan (std::nullopt, parameters.time, 0.0,
                                                  engine::RenderOptions::findEndAllowance (*edit), 0.0,
                                                  zendrel::auxReturnExportTail);
    parameters.time = span.render;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double secondsExported = 0.0;

    for (auto _ : state)
    {
        const auto outcome = zendrel::renderMixExport (parameters, format, formats);
        if (outcome.result != zendrel::MixExportOutcome::Result::written)
        {
            state.SkipWithError (("the export failed: " + outcome.engineError).toRawUTF8());
            return;
        }
        secondsExported += span.render.getLength();
    }

    state.counters["x_realtime"] = benchmark::Counter (secondsExported, benchmark::Counter::kIsRate);
    state.counters["seconds_exported"] = span.render.getLength();
    state.counters["file_kB"] = (double) destination.getSize() / 1024.0;
}
BENCHMARK (BM_MixExportOfTheReferenceProject)->ArgName ("mp3")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
