// Load and save times of a large project: 64 tracks, 2,000 audio clips, 20,000 notes; the
// import of a 50,000-note MIDI file; the time and peak memory of opening documents far larger
// than a project usually grows (about 50 MB and 200 MB, mostly notes, as long MIDI imports leave);
// and the peak memory of opening the reference project and documents made of tiny values.

#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"
#include "model/MidiFileImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "ReferenceDocument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace pedagogical;

// With more notes per MIDI clip, the clips grow longer to hold them.
ProjectModel largeProject (int notesPerClip = 50)
{
    ProjectModel m;
    int id = 0;
    const auto nextId = [&id] { return "id" + juce::String (id++); };

    for (int t = 0; t < 48; ++t)
    {
        AudioTrack track;
        track.id = nextId();
        track.name = "Audio " + juce::String (t + 1);

        const int clipCount = t < 32 ? 42 : 41; // 2,000 clips in all

        for (int c = 0; c < clipCount; ++c)
        {
            AudioClip clip;
            clip.id = nextId();
            clip.name = "Prise " + juce::String (c + 1);
            clip.source = juce::File ("/home/user/Projets/Chanson/Media/take-" + juce::String (t) + "-" + juce::String (c) + ".wav");
            clip.startSeconds = c * 2.0;
            clip.startBeats = c * 4.0;
            clip.durationSeconds = 1.9731;
            clip.sourceOffsetSeconds = 0.1234567;
            clip.sourceDurationSeconds = 3.0;
            clip.sourceSampleRate = 48000.0;
            clip.fadeInSeconds = 0.01;
            clip.fadeOutSeconds = 0.02;
            clip.gainDb = -1.5;
            track.clips.push_back (clip);
        }

        m.tracks.push_back (track);
    }

    for (int t = 0; t < 16; ++t)
    {
        InstrumentTrack track;
        track.id = nextId();
        track.name = "Instrument " + juce::String (t + 1);

        const auto clipBeats = 16.0 * std::ceil ((notesPerClip * 0.3 + 1.0) / 16.0);

        for (int c = 0; c < 25; ++c)
        {
            MidiClip clip;
            clip.id = nextId();
            clip.name = "Motif";
            clip.startBeats = c * clipBeats;
            clip.lengthBeats = clipBeats;
            clip.sourceLengthBeats = clipBeats;

            for (int n = 0; n < notesPerClip; ++n) // 16 x 25 x 50 = 20,000 notes by default
            {
                MidiNote note;
                note.id = nextId();
                note.noteNumber = 36 + (n * 7) % 48;
                note.startBeats = n * 0.3;
                note.lengthBeats = 0.25;
                note.velocity = 64 + n % 64;
                clip.notes.push_back (note);
            }

            track.clips.push_back (clip);
        }

        m.instrumentTracks.push_back (track);
    }

    return m;
}

struct BenchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-document-bench-" + juce::Uuid().toDashedString());
    BenchFolder()  { folder.createDirectory(); }
    ~BenchFolder() { folder.deleteRecursively(); }
};

void saveLargeProject (benchmark::State& state)
{
    const auto model = largeProject();
    BenchFolder bench;
    const auto file = bench.folder.getChildFile ("large.zendrel");

    for (auto _ : state)
    {
        juce::String error;

        if (! model.saveToFile (file, error, false))
            state.SkipWithError (error.toRawUTF8());
    }

    state.counters["bytes"] = (double) file.getSize();
}

void loadLargeProject (benchmark::State& state)
{
    BenchFolder bench;
    const auto file = bench.folder.getChildFile ("large.zendrel");
    juce::String error;
    largeProject().saveToFile (file, error, false);

    for (auto _ : state)
    {
        ProjectModel model;

        if (! model.loadFromFile (file, error))
            state.SkipWithError (error.toRawUTF8());

        benchmark::DoNotOptimize (model.tracks.data());
    }

    state.counters["bytes"] = (double) file.getSize();
}

// What the unsaved-changes test would build twice after every rebuild by comparing texts.
void documentTextOfLargeProject (benchmark::State& state)
{
    const auto model = largeProject();

    for (auto _ : state)
        benchmark::DoNotOptimize (formatDocumentJson (model.toJson()).length());
}

// The unsaved-changes test as it runs: the current model against the kept copy of the saved one,
// equal (the whole walk). Argument 0: a copy, sharing its strings as a kept copy does; 1: the same
// project read back from its file, every string its own; 2: a copy whose last note grew by a
// rounding error, the same text reached through the slow path at the very end.
void modifiedStateCheckOfLargeProject (benchmark::State& state)
{
    const auto current = largeProject();
    ProjectModel saved = current;

    if (state.range (0) == 1)
    {
        BenchFolder bench;
        const auto file = bench.folder.getChildFile ("large.zendrel");
        juce::String error;
        saved = ProjectModel();

        if (! current.saveToFile (file, error, false) || ! saved.loadFromFile (file, error))
            state.SkipWithError (error.toRawUTF8());
    }
    else if (state.range (0) == 2)
    {
        auto& note = saved.instrumentTracks.back().clips.back().notes.back();
        note.lengthBeats = std::nextafter (note.lengthBeats, 1.0);   // 0.25000000000000006, written "0.25"
    }

    bool same = false;

    for (auto _ : state)
        benchmark::DoNotOptimize (same = haveSameDocumentText (current, saved));

    if (! same)
        state.SkipWithError ("the models should give the same text");
}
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

struct LoadPeak
{
    double bytes = -1.0;    // negative when it could not be measured
    bool opened = false;
};

// How much the peak resident memory grows while one load runs, opened or refused, measured in a
// child process so that each load starts from the same memory and leaves nothing behind.
LoadPeak peakOfOneLoad (const juce::File& file)
{
    int ends[2];

    if (pipe (ends) != 0)
        return {};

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
        LoadPeak peak;

        {
            ProjectModel model;
            juce::String error;
            peak.opened = model.loadFromFile (file, error);
            peak.bytes = statusBytes ("VmHWM") - before;
        }

        [[maybe_unused]] const auto written = write (ends[1], &peak, sizeof (peak));
        _exit (0);
    }

    close (ends[1]);
    LoadPeak peak;

    if (child < 0 || read (ends[0], &peak, sizeof (peak)) != (ssize_t) sizeof (peak))
        peak = {};

    close (ends[0]);

    if (child > 0)
        waitpid (child, nullptr, 0);

    return peak;
}

void reportPeak (benchmark::State& state, const juce::File& file)
{
    const auto size = (double) file.getSize();
    const auto peak = peakOfOneLoad (file);
    state.counters["documentMB"] = size / 1.0e6;
    state.counters["peakMB"] = peak.bytes / 1.0e6;
    state.counters["peakPerDocumentByte"] = peak.bytes / size;
    state.counters["opened"] = peak.opened ? 1.0 : 0.0;
}

// Argument: notes per MIDI clip (50 give the large project's 3 MB, 1,250 about 50 MB, 5,000 about
// 200 MB). Counters: the document's size and the peak memory of one load, in megabytes and per
// byte of the document.
void loadLargeDocument (benchmark::State& state)
{
    BenchFolder bench;
    const auto file = bench.folder.getChildFile ("large.zendrel");
    juce::String error;

    if (! largeProject ((int) state.range (0)).saveToFile (file, error, false))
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

    reportPeak (state, file);
}

// The complete reference project (64 tracks, 2,000 clips, 20,000 notes) as the program saves it.
void loadReferenceDocument (benchmark::State& state)
{
    BenchFolder bench;
    const auto file = referencedocument::writeReferenceDocument (bench.folder);

    for (auto _ : state)
    {
        ProjectModel model;
        juce::String error;

        if (! model.loadFromFile (file, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
    }

    reportPeak (state, file);
}

// Documents that hold the least text per value the parser keeps, under a key the reader does not
// know (a document that passes would open): how much memory an open takes for any input.
struct TinyValues
{
    const char* name;
    const char* open;
    const char* close;
    std::function<void (std::string&, long)> element;   // appends the n-th element
};

std::string nestedArrays()
{
    // Inside the root object and the array that holds them: the deepest nesting there is.
    const auto depth = maximumDocumentNestingDepth - 2;
    return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']');
}

const std::vector<TinyValues>& tinyValueShapes()
{
    static const std::string nested = nestedArrays();
    static const std::vector<TinyValues> shapes {
        { "zeros", "[", "]", [] (std::string& out, long) { out += '0'; } },
        { "short reals", "[", "]", [] (std::string& out, long) { out += "0.5"; } },
        { "empty strings", "[", "]", [] (std::string& out, long) { out += "\"\""; } },
        { "empty objects", "[", "]", [] (std::string& out, long) { out += "{}"; } },
        { "empty arrays", "[", "]", [] (std::string& out, long) { out += "[]"; } },
        { "nested arrays", "[", "]", [] (std::string& out, long) { out += nested; } },
        { "one tiny key", "{", "}", [] (std::string& out, long) { out += "\"a\":0"; } },
        { "distinct short keys", "{", "}", [] (std::string& out, long n)
          {
              // Every key differs: "a", "b", ... "aa", "ab", ...
              out += '"';
              for (++n; n > 0; n = (n - 1) / 26)
                  out += (char) ('a' + (n - 1) % 26);
              out += "\":0";
          } },
    };
    return shapes;
}

// Writes the text as a document (and lets it go), opens it at each iteration, opened or refused,
// and reports the peak memory of one open.
void openWrittenDocument (benchmark::State& state, std::string text)
{
    BenchFolder bench;
    const auto file = bench.folder.getChildFile ("written.zendrel");
    const auto written = file.replaceWithData (text.data(), text.size());
    std::string().swap (text);

    if (! written)
    {
        state.SkipWithError ("cannot write the document");
        return;
    }

    for (auto _ : state)
    {
        ProjectModel model;
        juce::String error;
        benchmark::DoNotOptimize (model.loadFromFile (file, error));
    }

    reportPeak (state, file);
}

// Arguments: the shape (tinyValueShapes) and the document's size in megabytes.
void loadTinyValueDocument (benchmark::State& state)
{
    const auto& shape = tinyValueShapes()[(size_t) state.range (0)];
    const auto size = (size_t) state.range (1) * 1'000'000;
    std::string text = R"({"formatVersion": 8, "sampleRate": 44100, "recordingBitDepth": 24, "tempo": 120, "tracks": [], "padding": )";
    text.reserve (size + 1024);
    text += shape.open;

    for (long n = 0; text.size() < size; ++n)
    {
        if (n > 0)
            text += ',';

        shape.element (text, n);
    }

    text += shape.close;
    text += '}';
    state.SetLabel (shape.name);
    openWrittenDocument (state, std::move (text));
}

// A real document of notes (about 50 MB) with zeros added under an unknown key, as a percentage
// of its size: its own model on top of a tree near its share, the most an open can take.
void loadNotesWithZeros (benchmark::State& state)
{
    auto text = writeProjectDocumentText (largeProject (1'250));
    const auto zeros = text.size() * (size_t) state.range (0) / 100;
    text.pop_back();   // the closing brace
    text += R"(, "padding": [0)";
    text.reserve (text.size() + zeros + 2);

    for (size_t n = 0; n < zeros / 2; ++n)
        text += ",0";

    text += "]}";
    openWrittenDocument (state, std::move (text));
}

void tinyValueDocuments (benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < (int) tinyValueShapes().size(); ++shape)
        for (int megabytes : { 5, 50, 200 })
            b->Args ({ shape, megabytes });
}

// One track of four-note chords, a quarter beat apart.
juce::MemoryBlock midiFileOfNotes (int noteCount)
{
    juce::MidiMessageSequence track;

    for (int i = 0; i < noteCount; ++i)
    {
        const auto tick = (i / 4) * 120.0;
        const auto number = 96 - (i % 4) * 7 - (i / 4) % 24;
        track.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) (1 + i % 127)), tick);
        track.addEvent (juce::MidiMessage::noteOff (1, number), tick + 60.0);
    }

    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    file.writeTo (out, 1);
    out.flush();
    return bytes;
}

void importFiftyThousandNoteMidiFile (benchmark::State& state)
{
    const auto bytes = midiFileOfNotes (50'000);

    for (auto _ : state)
    {
        ProjectModel model;
        MidiFileImportReport report;
        juce::String error;
        juce::MemoryInputStream in (bytes, false);

        if (! readMidiStreamIntoProject (in, model, false, report, error))
            state.SkipWithError (error.toRawUTF8());

        benchmark::DoNotOptimize (model.instrumentTracks.data());
    }
}
} // namespace

BENCHMARK (importFiftyThousandNoteMidiFile)->Unit (benchmark::kMillisecond);
BENCHMARK (saveLargeProject)->Unit (benchmark::kMillisecond);
BENCHMARK (loadLargeProject)->Unit (benchmark::kMillisecond);
BENCHMARK (loadLargeDocument)->Arg (50)->Arg (1'250)->Arg (5'000)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (loadReferenceDocument)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (loadTinyValueDocument)->Apply (tinyValueDocuments)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (loadNotesWithZeros)->Arg (10)->Arg (15)->Arg (20)->Arg (40)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (documentTextOfLargeProject)->Unit (benchmark::kMillisecond);
BENCHMARK (modifiedStateCheckOfLargeProject)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
