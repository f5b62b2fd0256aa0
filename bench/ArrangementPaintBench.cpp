// One full paint of the arrangement at 1920×1080 over a large project: 64 tracks (48 audio,
// 16 instrument) holding 1,000 audio clips with loaded waveforms and 20,000 MIDI notes, 20
// markers. Three places: audio rows, instrument rows, and zoomed out over the whole project.

#include "views/ArrangementView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Builds one large project in a static object and times full repaints of its view. The constructor
// writes the sound files, fills the model, creates the view over it, then loads the waveforms and
// waits for them, so that no timed paint meets a half-loaded one. The three benchmarks share that
// view: paintAt moves it to the wanted place, sets playhead, selection and range, and draws into
// an image in memory.
constexpr int mediaFiles = 8;

struct LargeArrangement
{
    LargeArrangement()
    {
        formats.registerBasicFormats();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zendrel-paint-bench");
        folder.createDirectory();

        for (int i = 0; i < mediaFiles; ++i)
            writeMedia (mediaFile (i), 1 + i % 2, 200.0 + 90.0 * i);

        int clipCount = 0;
        for (int t = 0; t < 48; ++t)
        {
            auto& track = model.addAudioTrack (1 + t % 2, {});
            track.inputName = "Entrée " + juce::String (1 + t % 4);
            // 40 tracks × 21 clips + 8 tracks × 20 clips = 840 + 160.
            const auto clips = t < 40 ? 21 : 20;   // 1,000 in all
            for (int c = 0; c < clips; ++c, ++clipCount)
            {
                pedagogical::AudioClip clip;
                clip.id = "a" + juce::String (t) + "-" + juce::String (c);
                clip.name = "Prise " + juce::String (c + 1);
                // Track 0 takes files 0 to 7 with its first eight clips; the thumbnail loading
                // below relies on this to meet every file early.
                clip.source = mediaFile ((t + c) % mediaFiles);
                clip.startSeconds = c * 4.0;
                clip.startBeats = clip.startSeconds * 2.0;
                clip.durationSeconds = c % 3 == 0 ? 4.0 : 3.2;   // some clips touch their neighbour
                // Offsets run from 0 to 2 s, so even a 4 s clip ends by second 6 of its 10 s
                // source.
                clip.sourceOffsetSeconds = 0.5 * (c % 5);
                clip.sourceDurationSeconds = 10.0;
                clip.fadeInSeconds = 0.2;
                clip.fadeOutSeconds = c % 2 == 0 ? 0.4 : 0.0;
                clip.gainDb = (double) (c % 7) - 3.0;
                clip.enabled = c % 11 != 5;
                track.clips.push_back (clip);
            }
            // Clip 0 lasts 4 s and ends exactly where clip 1 starts, so the pair can carry a
            // crossfade.
            track.crossfades.push_back ({ track.clips[0].id, track.clips[1].id, 0.2 });
        }

        // The fixed seed gives the same notes on every run, which keeps timings comparable.
        juce::Random random (42);
        for (int t = 0; t < 16; ++t)
        {
            auto& track = model.addInstrumentTrack ({});
            for (int c = 0; c < 10; ++c)
            {
                auto& clip = model.addMidiClip (track, c * 18.0, 16.0, {});
                for (int n = 0; n < 125; ++n)   // 20,000 in all
                {
                    pedagogical::MidiNote note;
                    note.noteNumber = 36 + random.nextInt (48);
                    note.startBeats = n * 0.125;
                    // Lengths run from 0.25 to 1 beat against a spacing of 0.125, so successive
                    // notes overlap in time.
                    note.lengthBeats = 0.25 + 0.25 * random.nextInt (4);
                    note.velocity = 100;
                    clip.notes.push_back (note);
                }
            }
        }

        for (int m = 0; m < 20; ++m)
            model.addMarker (m * 5.0, "Repère " + juce::String (m));

        view = std::make_unique<zendrel::ArrangementView> (model, formats, cache);
        view->setSize (1920, 1080);

        // The first clip of each file loads it into the shared cache; the others then take
        // their levels from there, as after an engine rebuild.
        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
                if (view->thumbnails.size() < mediaFiles)
                    view->addThumbnail (clip.id, clip.source);

        // Waveforms load on a background thread; this blocks until the eight files are complete.
        for (const auto& entry : view->thumbnails)
            while (! entry->thumbnail.isFullyLoaded())
                juce::Thread::sleep (5);

        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
                view->addThumbnail (clip.id, clip.source);
    }

    ~LargeArrangement()
    {
        // The view goes first, while the files its thumbnails refer to still exist.
        view.reset();
        folder.deleteRecursively();
    }

    juce::File mediaFile (int i) const { return folder.getChildFile ("media" + juce::String (i) + ".wav"); }

    // Writes 10 s of 16-bit sine whose level swells and fades about every 2.8 s, shifted between
    // channels, so the waveform has a varying outline. An existing file is deleted first because
    // FileOutputStream would append to it. The writer owns the stream and completes the file when
    // it is destroyed on return.
    static void writeMedia (const juce::File& file, int channels, double frequency)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, (unsigned int) channels, 16, {}, 0));
        juce::AudioBuffer<float> buffer (channels, 441000);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto envelope = 0.5 + 0.5 * std::sin (i * 0.00005 + c);
                buffer.setSample (c, i, (float) (0.8 * envelope * std::sin (i * frequency * 2.0 * 3.14159265 / 44100.0)));
            }
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // Declared first, so JUCE is initialised before the other members and shut down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    pedagogical::ProjectModel model;
    juce::AudioFormatManager formats;
    // Room for 16 thumbnails, twice the number of files, so none is evicted before later clips
    // reuse it.
    juce::AudioThumbnailCache cache { 16 };
    std::unique_ptr<zendrel::ArrangementView> view;
};

LargeArrangement& arrangement()
{
    static LargeArrangement instance;
    return instance;
}

void paintAt (benchmark::State& state, int firstRow, double viewStart, double pixelsPerSecond)
{
    auto& view = *arrangement().view;
    view.firstVisibleRow = firstRow;
    view.viewStartSeconds = viewStart;
    view.pixelsPerSecond = pixelsPerSecond;
    view.playheadSeconds = viewStart + 6.0;
    view.selectClip ("a" + juce::String (firstRow + 2) + "-10");
    view.rangeStartSeconds = viewStart + 2.0;
    view.rangeEndSeconds = viewStart + 5.0;

    // A software image keeps the drawing on the CPU whatever the platform's native image type.
    juce::Image image (juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

void BM_PaintAudioRows (benchmark::State& state) { paintAt (state, 20, 30.0, 90.0); }
BENCHMARK (BM_PaintAudioRows)->Unit (benchmark::kMillisecond);

void BM_PaintInstrumentRows (benchmark::State& state) { paintAt (state, 46, 30.0, 90.0); }
BENCHMARK (BM_PaintInstrumentRows)->Unit (benchmark::kMillisecond);

// At 15 pixels per second the 1,920 pixels span 128 s, past the last marker at 95 s.
void BM_PaintZoomedOut (benchmark::State& state) { paintAt (state, 44, 0.0, 15.0); }
BENCHMARK (BM_PaintZoomedOut)->Unit (benchmark::kMillisecond);
} // namespace
