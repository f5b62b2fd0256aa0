// Drags on the arrangement with the hooks they call, shared by the drag tables and the Super-key
// test, which runs alone because it holds a key on the X server every test process shares.
#pragma once

#include "ArrangementFixture.h"

namespace zendrel::test
{

inline constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
inline constexpr int alt = juce::ModifierKeys::altModifier;

using Calls = std::vector<std::string>;

// Tempo 120 with snapping to beats: a grid of 0.5 s, 45 px at 90 px/s.
// Row 0: mono A with a1 [1, 2) (source offset 0.5 of 10 s) and a2 [3, 4);
// row 1: mono B with b1 [1, 2); row 2: stereo S with s1 [1, 2);
// row 3: instrument I with m1 at 2 beats and m2 at 8 beats (2 beats each); row 4: instrument J.
class ArrangementDrags : public ArrangementFixture
{
protected:
    void SetUp() override
    {
        model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 1.0, 1.0, 0.5, 10.0), audioClip ("a2", 3.0, 1.0, 0.0, 10.0) }));
        model.tracks.push_back (audioTrack ("B", 1, { audioClip ("b1", 1.0, 1.0, 0.0, 10.0) }));
        model.tracks.push_back (audioTrack ("S", 2, { audioClip ("s1", 1.0, 1.0, 0.0, 10.0) }));
        model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 2.0, 2.0), midiClip ("m2", 8.0, 2.0) }));
        model.instrumentTracks.push_back (instrumentTrack ("J"));
        makeView (1000, 700);
        view->seekOnTrackClick = false;
        view->setSelectedTracks ({ "A", "B", "S", "I", "J" }, "A"); // no selection reports in these tables
    }

    struct Drag
    {
        const char* name;
        std::vector<const char*> selection; // clips selected before the press, empty for none
        juce::Point<float> from, to;
        int modifiers;
        Calls expected;
        size_t undoEntries;
    };

    void run (const Drag& d)
    {
        view->clearClipSelection();

        if (! d.selection.empty())
        {
            juce::StringArray ids;
            for (auto* id : d.selection)
                ids.add (id);
            view->setSelectedClips (ids, ids[0]);
        }

        calls.clear();
        undoStack.clear();
        MouseGesture (*view, juce::ModifierKeys (d.modifiers)).dragFromTo (d.from, d.to, 4);
        EXPECT_EQ (calls, d.expected) << d.name;
        EXPECT_EQ (undoStack.size(), d.undoEntries) << d.name;
        EXPECT_EQ (view->dragMode, ArrangementView::DragMode::none) << d.name;
    }

    juce::Point<float> px (int x, int row, int dy = 56) const { return { (float) x, (float) (view->rowTop (row) + dy) }; }
};
} // namespace zendrel::test
