// Opening documents far larger than a project usually grows: load time and the peak memory a
// load needs beside the document's size, for documents of about 50 MB and 200 MB made mostly of
// notes (what importing long MIDI files leaves).

#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"
#include "model/RecordId.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace pedagogical;

// Sixteen instrument tracks of imported notes, and the audio tracks of a busy song.
ProjectModel projectOfNotes (int noteCount)
{
    ProjectModel m;

    for (int t = 0; t < 48; ++t)
    {
        AudioTrack track;
        track.id = createRecordId();
        track.name = "Audio " + juce::String (t + 1);

        for (int c = 0; c < 40; ++c)
        {
            AudioClip clip;
            clip.id = createRecordId();
            clip.name = "Prise " + juce::String (c + 1);
            clip.source = juce::File ("/home/user/Projets/Chanson/Media/take-" + juce::String (t) + "-" + juce::String (c) + ".wav");
            clip.startSeconds = c * 2.0;
            clip.startBeats = c * 4.0;
            clip.durationSeconds = 1.9731;
            clip.sourceDurationSeconds = 3.0;
            clip.sourceSampleRate = 48000.0;
            track.clips.push_back (clip);
        }

        m.tracks.push_back (track);
    }

    const int trackCount = 16;

    for (int t = 0; t < trackCount; ++t)
    {
        InstrumentTrack track;
        track.id = createRecordId();
        track.name = "Import " + juce::String (t + 1);

        MidiClip clip;
        clip.id = createRecordId();
        clip.name = "Piste MIDI importée";
        const int notes = noteCount / trackCount;

        for (int n = 0; n < notes; ++n)
        {
            MidiNote note;
            note.id = createRecordId();
            note.noteNumber = 36 + (n * 7) % 48;
            note.startBeats = n * 0.25 + (n % 3) * 0.0208333333333333;
            note.lengthBeats = 0.1875 + (n % 5) * 0.0625;
            note.velocity = 1 + (n * 13) % 127;
            clip.notes.push_back (note);
        }

        clip.lengthBeats = clip.sourceLengthBeats = notes * 0.25 + 4.0;
        track.clips.push_back (clip);
        m.instrumentTracks.push_back (track);
    }

    return m;
}

struct BenchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-large-document-bench-" + juce::Uuid().toDashedString());
    BenchFolder()  { folder.createDirectory(); }
    ~BenchFolder() { folder.deleteRecursively(); }
};

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes (const char* field)
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (juce::String (field) + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024.0;

    return 0.0;
}

// The growth of the peak resident memory while one load runs, measured in a child process so
// that each load starts from the same memory and leaves nothing behind. Negative on failure.
double peakBytesOfOneLoad (const juce::File& file)
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return -1.0;

    const auto child = fork();

    if (child == 0)
    {
        // Free heap pages of the parent would be reused unseen: hand them back, then count
        // the peak from here.
        malloc_trim (0);
        if (auto* clear = std::fopen ("/proc/self/clear_refs", "w"))
        {
            std::fputs ("5", clear);
            std::fclose (clear);
        }

        const auto before = statusBytes ("VmRSS");
        double grown = -1.0;

        {
            ProjectModel model;
            juce::String error;

            if (model.loadFromFile (file, error))
                grown = statusBytes ("VmHWM") - before;
        }

        [[maybe_unused]] const auto written = write (pipeEnds[1], &grown, sizeof (grown));
        _exit (0);
    }

    close (pipeEnds[1]);
    double grown = -1.0;

    if (child < 0 || read (pipeEnds[0], &grown, sizeof (grown)) != (ssize_t) sizeof (grown))
        grown = -1.0;

    close (pipeEnds[0]);

    if (child > 0)
        waitpid (child, nullptr, 0);

    return grown;
}

// Argument: the number of notes (400,000 make about 50 MB, 1,600,000 about 200 MB).
void loadDocumentOfNotes (benchmark::State& state)
{
    BenchFolder bench;
    const auto file = bench.folder.getChildFile ("imports.zendrel");
    juce::String error;

    if (! projectOfNotes ((int) state.range (0)).saveToFile (file, error, false))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    for (auto _ : state)
    {
        ProjectModel model;

        if (! model.loadFromFile (file, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        benchmark::DoNotOptimize (model.instrumentTracks.data());
    }

    const auto size = (double) file.getSize();
    const auto peak = peakBytesOfOneLoad (file);
    state.counters["documentMB"] = size / 1.0e6;
    state.counters["peakMB"] = peak / 1.0e6;
    state.counters["peakPerDocumentByte"] = peak / size;
}
} // namespace

BENCHMARK (loadDocumentOfNotes)->Arg (400'000)->Arg (1'600'000)->Unit (benchmark::kMillisecond)->Iterations (2);
