// Hit testing and hover analysis of the arrangement at every mouse move, over a large project:
// 64 tracks (48 audio, 16 instrument) holding 1,000 clips, 20 markers.

#include "views/ArrangementView.h"

#include <benchmark/benchmark.h>

namespace
{
// Times the view's mouse queries without painting: the clips have no source file and no thumbnail
// is loaded. One static instance, built on first use, serves all the benchmarks, which call the
// view's methods directly instead of going through the message loop. The hit tests and mouse moves
// draw their positions from the same fixed probe points, so runs stay comparable.
struct LargeArrangement
{
    LargeArrangement()
    {
        for (int t = 0; t < 48; ++t)
        {
            auto& track = model.addAudioTrack (1 + t % 2, {});
            for (int c = 0; c < 18; ++c)
            {
                pedagogical::AudioClip clip;
                clip.id = "a" + juce::String (t) + "-" + juce::String (c);
                clip.name = clip.id;
                clip.startSeconds = c * 4.0;
                // Starts are 4 s apart: clips 0, 3, 6 and so on reach the next one, the others
                // leave a 1 s gap, so the project holds both junctions and empty stretches.
                clip.durationSeconds = c % 3 == 0 ? 4.0 : 3.0; // some clips touch their neighbour
                clip.sourceDurationSeconds = 10.0;
                clip.fadeInSeconds = 0.2;
                track.clips.push_back (clip);
            }
            // Clip 0 ends at 4 s, where clip 1 starts, so the crossfade joins two touching clips.
            track.crossfades.push_back ({ track.clips[0].id, track.clips[1].id, 0.2 });
        }

        for (int t = 0; t < 16; ++t)
        {
            auto& track = model.addInstrumentTrack ({});
            for (int c = 0; c < 8; ++c)
                model.addMidiClip (track, c * 8.0, 4.0, {});
        }

        for (int m = 0; m < 20; ++m)
            model.addMarker (m * 5.0, "Repère " + juce::String (m));

        view = std::make_unique<zendrel::ArrangementView> (model, formats, cache);
        view->setSize (1920, 1080);
        view->firstVisibleRow = 20;
        view->viewStartSeconds = 30.0;
        // The selected clip runs from 40 to 43 s, after the view's start at 30 s and on a track
        // below the first visible row.
        view->selectClip ("a25-10");
    }

    // Must stay the first member: the view needs JUCE running from its construction to its
    // destruction.
    juce::ScopedJuceInitialiser_GUI juce;
    pedagogical::ProjectModel model;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 4 };
    std::unique_ptr<zendrel::ArrangementView> view;
};

LargeArrangement& arrangement()
{
    static LargeArrangement instance;
    return instance;
}

// Points in the view's own coordinates, within its 1920×1080 size.
const juce::Point<int> probes[] = { { 900, 500 }, { 400, 70 }, { 1500, 900 }, { 100, 300 }, { 700, 20 }, { 1200, 640 } };

void BM_AudioClipHitTests (benchmark::State& state)
{
    auto& view = *arrangement().view;
    for (auto _ : state)
        for (auto p : probes)
        {
            // DoNotOptimize keeps the compiler from dropping a query whose result is unused.
            benchmark::DoNotOptimize (view.findAudioClipAt (p));
            benchmark::DoNotOptimize (view.findFadeHandleAt (p));
            benchmark::DoNotOptimize (view.findGainLineAt (p));
            benchmark::DoNotOptimize (view.findCrossfadeHandleAt (p));
            benchmark::DoNotOptimize (view.findClipJunctionAt (p));
        }
    // One item is one point put through all five queries, so an iteration counts six.
    state.SetItemsProcessed (state.iterations() * (int64_t) std::size (probes));
}
BENCHMARK (BM_AudioClipHitTests)->Unit (benchmark::kMicrosecond);

void BM_MarkerAndMidiHitTests (benchmark::State& state)
{
    auto& view = *arrangement().view;
    for (auto _ : state)
        for (auto p : probes)
        {
            benchmark::DoNotOptimize (view.findMarkerAt (p));
            benchmark::DoNotOptimize (view.findMidiClipAt (p));
        }
    state.SetItemsProcessed (state.iterations() * (int64_t) std::size (probes));
}
BENCHMARK (BM_MarkerAndMidiHitTests)->Unit (benchmark::kMicrosecond);

// A whole mouse move: hover analysis, tooltip and cursor.
void BM_MouseMove (benchmark::State& state)
{
    auto& view = *arrangement().view;
    int i = 0;
    for (auto _ : state)
    {
        // Successive moves visit the six points in turn, so the pointer jumps to another place at
        // each call instead of resting on one target.
        const auto p = probes[(size_t) (i++ % (int) std::size (probes))].toFloat();
        // A plain hover: no modifiers, no clicks, not dragged, and the mouse-down position equal
        // to the current one.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &view, &view, juce::Time(), p, juce::Time(), 0, false);
        view.mouseMove (event);
    }
}
BENCHMARK (BM_MouseMove)->Unit (benchmark::kMicrosecond);

// Nothing changes between iterations, so this measures a refresh with the project and the visible
// range as they were.
void BM_UpdateScrollBars (benchmark::State& state)
{
    auto& view = *arrangement().view;
    for (auto _ : state)
        view.updateScrollBars();
}
BENCHMARK (BM_UpdateScrollBars)->Unit (benchmark::kMicrosecond);
} // namespace
