// What the piano roll paints, checked by pixels at the default geometry (820 x 570: beat 0 at
// x 72, 84 pixels per beat, pitch 84's row at y 58, 10-pixel rows, velocity lane y 402..506).

#include "EffectEditorTestSupport.h"
#include "PianoRollTestHost.h"

#include "editors/PianoRollSprites.h"

namespace zendrel::test
{
namespace
{
::testing::AssertionResult colourAt (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << actual.toDisplayString (false)
                                         << ", expected " << expected.toDisplayString (false);
}



juce::Colour scaled (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) juce::roundToInt (c.getRed() * factor), (juce::uint8) juce::roundToInt (c.getGreen() * factor),
                         (juce::uint8) juce::roundToInt (c.getBlue() * factor));
}

const juce::Colour noteFill (0xffb69ad9);
const juce::Colour playheadColour (0xffff725c);

TEST (PianoRollPainting, RowsKeysGridAndRuler)
{
    PianoRollTestHost host ({});
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (colourAt (image, 5, 20, juce::Colour (0xff22262d)));         // background
    EXPECT_TRUE (colourAt (image, 100, 73, juce::Colour (0xff252a32)));       // B row (white key)
    EXPECT_TRUE (colourAt (image, 100, 83, juce::Colour (0xff1b1e24)));       // A# row (black key)
    EXPECT_TRUE (colourAt (image, 100, 78, juce::Colour (0xff3b424c)));       // the row's top line
    EXPECT_TRUE (colourAt (image, 72, 73, juce::Colour (0xff707987)));        // bar line at beat 0
    EXPECT_TRUE (colourAt (image, 156, 73, juce::Colour (0xff444b56)));       // beat 1
    EXPECT_TRUE (colourAt (image, 93, 73, juce::Colour (0xff343a43)));        // a sixteenth
    EXPECT_TRUE (colourAt (image, 500, 73, scaled (juce::Colour (0xff252a32), 0.8f)));   // past the clip's end

    EXPECT_TRUE (colourAt (image, 100, 40, juce::Colour (0xff1b2027)));       // ruler
    EXPECT_TRUE (colourAt (image, 72, 50, juce::Colour (0xff9da7b5)));        // bar tick
    EXPECT_TRUE (colourAt (image, 156, 54, juce::Colour (0xff68727f)));       // beat tick
    EXPECT_TRUE (colourAt (image, 156, 49, juce::Colour (0xff1b2027)));       // beat ticks are short
    EXPECT_TRUE (colourAt (image, 100, 57, juce::Colour (0xff555e6b)));       // ruler's bottom line

    EXPECT_TRUE (colourAt (image, 60, 73, juce::Colour (0xffe4e7eb)));        // white key
    EXPECT_TRUE (colourAt (image, 20, 83, juce::Colour (0xff20242a)));        // black key body
    EXPECT_TRUE (colourAt (image, 71, 200, juce::Colour (0xff8e969f)));       // the strip's edge

    EXPECT_TRUE (colourAt (image, 300, 420, juce::Colour (0xff171b21)));      // velocity lane
    EXPECT_TRUE (colourAt (image, 300, 454, juce::Colour (0xff454d59)));      // its line at 64
    EXPECT_TRUE (colourAt (image, 300, 431, juce::Colour (0xff303640)));      // its line at 96
}

TEST (PianoRollPainting, OnlyCsAreNamed)
{
    PianoRollTestHost host ({});
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);
    const auto dark = [] (juce::Colour c) { return c.getRed() < 0x80 && c.getGreen() < 0x80 && c.getBlue() < 0x80; };

    EXPECT_GE (countPixels (image, { 48, 298, 22, 10 }, dark), 4);   // C3, middle C
    EXPECT_GE (countPixels (image, { 48, 178, 22, 10 }, dark), 4);   // C4
    EXPECT_EQ (countPixels (image, { 48, 278, 22, 10 }, dark), 0);   // D3 has no name
}

TEST (PianoRollPainting, NotesStemsAndSelection)
{
    PianoRollTestHost host ({ { "loud", 80, 1.0, 1.0, 127 }, { "soft", 78, 2.0, 1.0, 1 } });
    auto editor = host.makeEditor();
    MouseGesture (*editor).click ({ 198.0f, 103.0f });   // selects "loud"
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (colourAt (image, 198, 103, noteFill));                           // full colour at 127
    EXPECT_TRUE (colourAt (image, 282, 123, scaled (noteFill, 0.45f)));           // 45 % at velocity 1
    EXPECT_TRUE (colourAt (image, 198, 99, juce::Colours::white, 12));            // selected: white outline
    EXPECT_FALSE (colourAt (image, 282, 119, juce::Colours::white, 40));          // not selected
    EXPECT_GT (image.getPixelAt (158, 103).getRed(), 0xe0);                       // start handle
    EXPECT_GT (image.getPixelAt (237, 103).getRed(), 0xe0);                       // end handle

    // Stems: velocity 127 from h - 161 down to h - 71, then the empty lane.
    EXPECT_TRUE (colourAt (image, 156, 450, noteFill));
    EXPECT_TRUE (colourAt (image, 156, 497, noteFill));
    EXPECT_TRUE (colourAt (image, 156, 409, juce::Colours::white, 12));           // its head, selected
    EXPECT_TRUE (colourAt (image, 158, 503, juce::Colour (0xff171b21)));
    EXPECT_TRUE (colourAt (image, 240, 499, juce::Colour (0xffd8c4ed), 12));      // velocity 1: head on the floor
    EXPECT_TRUE (colourAt (image, 245, 470, juce::Colour (0xff171b21)));
}

TEST (PianoRollPainting, NoteCutByTheWindowShowsNoHandleOnThatSide)
{
    PianoRollTestHost host ({ { "w", 80, 1.0, 2.0, 127 } }, 0.0, 4.0, 2.0, 8.0);
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (colourAt (image, 74, 103, noteFill, 6));                 // no start handle
    EXPECT_GT (image.getPixelAt (153, 103).getRed(), 0xd0);               // the end handle is there
}

TEST (PianoRollPainting, Playhead)
{
    struct Case
    {
        const char* what;
        double clipStart, playhead;
        int x;   // -1: nothing drawn
    };
    const Case cases[] {
        { "inside the clip", 0.0, 3.5, 366 },
        { "clip later on the timeline", 8.0, 9.0, 156 },
        { "before the clip", 4.0, 2.0, -1 },
        { "after the clip", 0.0, 4.5, -1 },
        { "no playhead", 0.0, -1.0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PianoRollTestHost host ({}, c.clipStart);
        host.playhead = c.playhead;
        auto editor = host.makeEditor();
        const auto image = paintToImage (*editor);

        const auto isPlayhead = [] (juce::Colour colour) {
            return std::abs (colour.getRed() - 0xff) < 4 && std::abs (colour.getGreen() - 0x72) < 4
                   && std::abs (colour.getBlue() - 0x5c) < 4;
        };
        const auto across = countPixels (image, { 0, 300, 820, 1 }, isPlayhead)
                            + countPixels (image, { 0, 470, 820, 1 }, isPlayhead);

        if (c.x < 0)
        {
            EXPECT_EQ (across, 0);
            continue;
        }

        EXPECT_EQ (across, 2);
        EXPECT_TRUE (colourAt (image, c.x, 300, playheadColour));   // across the grid
        EXPECT_TRUE (colourAt (image, c.x, 470, playheadColour));   // and the velocity lane
        EXPECT_TRUE (colourAt (image, c.x, 60, playheadColour));    // its head
        EXPECT_FALSE (colourAt (image, c.x - 4, 63, playheadColour));
    }
}

TEST (PianoRollPainting, BarsOfThreeBeats)
{
    PianoRollTestHost host ({}, 0.0, 8.0, 0.0, 8.0);
    auto editor = host.makeEditor (3.0);
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (colourAt (image, 324, 73, juce::Colour (0xff707987)));   // beat 3 starts bar 2
    EXPECT_TRUE (colourAt (image, 576, 73, juce::Colour (0xff707987)));   // beat 6 starts bar 3
    EXPECT_TRUE (colourAt (image, 408, 73, juce::Colour (0xff444b56)));   // beat 4 is a plain beat
    EXPECT_TRUE (colourAt (image, 324, 50, juce::Colour (0xff9da7b5)));   // bar tick in the ruler
    EXPECT_TRUE (colourAt (image, 408, 50, juce::Colour (0xff1b2027)));

    // The bar number sits right of its tick.
    const auto numberPixels = countPixels (image, { 328, 34, 20, 21 }, [] (juce::Colour c) { return c.getBlue() > 0x80; });
    EXPECT_GT (numberPixels, 3);

    // The velocity lane keeps its stronger lines every four beats.
    EXPECT_TRUE (colourAt (image, 408, 420, juce::Colour (0xff4e5663)));
    EXPECT_TRUE (colourAt (image, 324, 420, juce::Colour (0xff303640)));
}

TEST (PianoRollPainting, RubberBand)
{
    PianoRollTestHost host ({});
    auto editor = host.makeEditor();
    MouseGesture g (*editor);
    g.down ({ 120.0f, 95.0f });
    g.drag ({ 250.0f, 185.0f });
    const auto during = paintToImage (*editor);
    g.up ({ 250.0f, 185.0f });
    const auto after = paintToImage (*editor);

    EXPECT_TRUE (colourAt (during, 120, 140, juce::Colour (0xff75c9e5)));   // outline
    EXPECT_GT (during.getPixelAt (180, 133).getBlue(), after.getPixelAt (180, 133).getBlue() + 10);   // tinted inside
    EXPECT_FALSE (colourAt (after, 120, 140, juce::Colour (0xff75c9e5), 20));   // gone with the release
}

TEST (PianoRollPainting, TextsFollowTheLanguage)
{
    PianoRollTestHost host ({});
    auto french = host.makeEditor();
    const auto inFrench = paintToImage (*french);

    const ScopedEnglish english;
    auto englishEditor = host.makeEditor();
    const auto inEnglish = paintToImage (*englishEditor);

    const juce::Rectangle<int> label (5, (409 + 454) / 2 - 8, 62, 16);   // "VÉLOCITÉ" / "VELOCITY"
    const juce::Rectangle<int> hint (12, 570 - 38, 820 - 500, 30);
    const auto lilac = [] (juce::Colour c) { return c.getRed() > 0xa0 && c.getBlue() > 0xc0; };

    EXPECT_GT (countPixels (inFrench, label, lilac), 10);
    EXPECT_GT (countPixels (inEnglish, label, lilac), 10);
    EXPECT_GT (differingPixels (inFrench, inEnglish, label), 10);
    EXPECT_GT (differingPixels (inFrench, inEnglish, hint), 50);
    EXPECT_EQ (differingPixels (inFrench, inEnglish, { 72, 58, 732, 336 }), 0);   // the grid has no words
}

TEST (PianoRollPainting, PiledUpStemsLookAsIfCopiedOneByOne)
{
    // Enough stems, two to three pixels apart, for the lane to compose them (those of notes on
    // rows out of view are not drawn); the first and the last reach past the lane's sides, where
    // they are drawn directly.
    std::vector<juce::String> ids;
    std::vector<TestNote> notes;
    for (int i = 0; i < 320; ++i)
        ids.push_back ("n" + juce::String (i));
    for (int i = 0; i < 320; ++i)
        notes.push_back ({ ids[(size_t) i].toRawUTF8(), 52 + i % 30, i * 8.69 / 319.0, 0.25, 1 + (i * 37) % 127 });

    for (const bool allSelected : { false, true })
    {
        PianoRollTestHost host (notes, 0.0, 9.0, 0.0, 9.0);
        PianoRollTestHost empty ({}, 0.0, 9.0, 0.0, 9.0);
        auto editor = host.makeEditor();
        auto reference = empty.makeEditor();
        if (allSelected)
            editor->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));

        const auto composed = paintToImage (*editor);
        auto copied = paintToImage (*reference);
        {
            juce::Graphics g (copied);
            pianoroll::ShapeSprites sprites;
            const auto view = editor->getView();
            const auto& clip = editor->getClipCopy();
            for (const auto& note : clip.notes)
            {
                if (! pianoroll::isNoteInView (view, clip, note))
                    continue;

                const auto y = pianoroll::velocityToY (view, note.velocity);
                sprites.drawStem (g, pianoroll::noteStartX (view, clip, note), y, juce::jmax (view.height - 71 - y, 2),
                                  note.velocity, allSelected);
            }
        }

        const auto lane = pianoroll::velocityLaneBounds (editor->getView()).expanded (6, 0);
        EXPECT_EQ (differingPixels (composed, copied, lane), 0) << (allSelected ? "selected" : "not selected");
    }
}

// Notes enough for the grid to be composed, piled up on a few rows: overlapping one another,
// some too narrow for two ends, some whose middle is one pixel wide, some cut by the window on
// either side (no handle there) or running past the grid's right edge, in all velocities.
std::vector<TestNote> crowdedNotes (std::vector<juce::String>& ids)
{
    const double lengths[] { 6.0 / 84.0, 9.0 / 84.0, 10.0 / 84.0, 0.3, 0.8, 1.7 };
    std::vector<TestNote> notes;
    ids.clear();
    for (int i = 0; i < 150; ++i)
        ids.push_back ("n" + juce::String (i));
    for (int i = 0; i < 150; ++i)
        notes.push_back ({ ids[(size_t) i].toRawUTF8(), 60 + (i * 7) % 24, 0.2 + i * 0.062, lengths[i % 6], 1 + (i * 37) % 127 });
    return notes;
}

// The window plays source beats 0.5 to 9 of 10; the grid shows 8.7 beats, the last past the
// clip's end.
PianoRollTestHost crowdedHost (const std::vector<TestNote>& notes) { return PianoRollTestHost (notes, 0.0, 8.5, 0.5, 10.0); }

TEST (PianoRollPainting, ComposedNotesLookAsIfDrawnOneByOne)
{
    std::vector<juce::String> ids;
    const auto notes = crowdedNotes (ids);

    struct Case
    {
        const char* what;
        float scale;   // above 1, nothing is copied: shapes are drawn at the scale
        float scroll;  // rows cut by the grid's top and bottom
        int selection; // 0: none, 1: all, 2: a rubber band's
    };
    const Case cases[] {
        { "none selected", 1.0f, 0.0f, 0 },
        { "all selected", 1.0f, 0.0f, 1 },
        { "some selected, rows cut at the grid's edges", 1.0f, 0.37f, 2 },
        { "at twice the scale", 2.0f, 0.37f, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto host = crowdedHost (notes);
        PianoRollTestHost empty ({}, 0.0, 8.5, 0.5, 10.0);
        auto editor = host.makeEditor();
        auto reference = empty.makeEditor();

        for (auto* e : { editor.get(), reference.get() })
            if (c.scroll != 0.0f)
                MouseGesture (*e).wheel ({ 400.0f, 200.0f }, 0.0f, c.scroll);

        if (c.selection == 1)
            editor->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        if (c.selection == 2)
            MouseGesture (*editor).dragFromTo ({ 90.0f, 62.0f }, { 420.0f, 300.0f });   // from the empty top row
        ASSERT_EQ (c.selection > 0, ! editor->getSelectedNoteIds().isEmpty());

        const auto composed = paintToImage (*editor, c.scale);
        auto drawn = paintToImage (*reference, c.scale);
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            pianoroll::ShapeSprites sprites;
            const auto view = editor->getView();
            const auto& clip = editor->getClipCopy();
            for (const auto& note : clip.notes)
            {
                const auto rowTop = pianoroll::pitchToY (view, note.noteNumber);
                const auto bounds = pianoroll::noteBounds (view, clip, note);
                if (rowTop >= pianoroll::gridBottom (view) || rowTop + view.rowHeight <= pianoroll::gridTop || bounds.isEmpty())
                    continue;

                sprites.drawNote (g, bounds, note.velocity, editor->getSelectedNoteIds().contains (note.id),
                                  pianoroll::isStartEditable (view, clip, note), pianoroll::isEndEditable (view, clip, note));
            }
        }

        const auto grid = pianoroll::gridBounds (editor->getView()).expanded (1);
        EXPECT_EQ (differingPixels (composed, drawn, (grid.toFloat() * c.scale).getSmallestIntegerContainer()), 0);
    }
}

TEST (PianoRollPainting, PartsRepaintedAsInTheWholePaint)
{
    std::vector<juce::String> ids;
    auto host = crowdedHost (crowdedNotes (ids));
    auto editor = host.makeEditor();
    MouseGesture (*editor).dragFromTo ({ 90.0f, 62.0f }, { 420.0f, 300.0f });
    host.playhead = 3.3;
    editor->timerCallback();
    const auto whole = paintToImage (*editor);

    // Parts that cut notes, stems, the lane's frame and the grid's edges, as repaints ask for;
    // the scroll bars below and right of the lane are components of their own.
    const juce::Rectangle<int> parts[] {
        { 130, 100, 231, 173 },   // inside the grid
        { 350, 60, 9, 446 },      // a thin column across the grid and the lane, through the playhead
        { 600, 380, 200, 126 },   // the lane's right end
        { 160, 300, 180, 160 },   // across the grid's bottom and the lane's top
    };

    for (const auto& part : parts)
    {
        SCOPED_TRACE (part.toString());
        juce::Image image (juce::Image::ARGB, 820, 570, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.reduceClipRegion (part);
            editor->paintEntireComponent (g, true);
        }
        EXPECT_EQ (differingPixels (image, whole, part), 0);
    }
}

TEST (PianoRollPainting, CopiedShapesMatchDirectDrawing)
{
    const auto background = juce::Colour (0xff252a32);
    const auto compare = [&] (const std::function<void (juce::Graphics&, pianoroll::ShapeSprites&)>& copied,
                              const std::function<void (juce::Graphics&)>& direct) {
        juce::Image a (juce::Image::ARGB, 120, 140, true, juce::SoftwareImageType());
        juce::Image b (juce::Image::ARGB, 120, 140, true, juce::SoftwareImageType());
        pianoroll::ShapeSprites sprites;
        {
            juce::Image scratch (juce::Image::ARGB, 120, 140, true, juce::SoftwareImageType());
            juce::Graphics g (scratch);
            copied (g, sprites);   // fills the cache
        }
        {
            juce::Graphics g (a);
            g.fillAll (background);
            copied (g, sprites);
        }
        {
            juce::Graphics g (b);
            g.fillAll (background);
            direct (g);
        }
        // Anti-aliased corners flatten a little differently at another position: a few edge
        // pixels may differ slightly, nothing more.
        int slightly = 0, clearly = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto difference = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                    std::abs (p.getBlue() - q.getBlue()));
                slightly += difference > 2 ? 1 : 0;
                clearly += difference > 16 ? 1 : 0;
            }
        return clearly == 0 && slightly <= 6;
    };

    struct NoteCase
    {
        juce::Rectangle<int> bounds;
        int velocity;
        bool selected, startHandle, endHandle;
    };
    const NoteCase notes[] {
        { { 10, 10, 84, 8 }, 127, false, true, true },   { { 10, 10, 84, 8 }, 1, true, true, false },
        { { 7, 20, 9, 4 }, 64, true, false, true },      { { 3, 30, 100, 30 }, 100, false, false, false },
        { { 20, 70, 6, 8 }, 90, true, true, true },      // too narrow to copy: drawn directly
    };
    for (const auto& n : notes)
        EXPECT_TRUE (compare ([&] (auto& g, auto& s) { s.drawNote (g, n.bounds, n.velocity, n.selected, n.startHandle, n.endHandle); },
                            [&] (auto& g) { pianoroll::drawNoteShape (g, n.bounds, n.velocity, n.selected, n.startHandle, n.endHandle); }))
            << n.bounds.toString() << " velocity " << n.velocity;

    for (const auto velocity : { 1, 64, 127 })
        for (const auto selected : { false, true })
            EXPECT_TRUE (compare ([&] (auto& g, auto& s) { s.drawStem (g, 60, 20, 90 * (velocity - 1) / 126 + 2, velocity, selected); },
                                [&] (auto& g) { pianoroll::drawVelocityStem (g, 60, 20, 90 * (velocity - 1) / 126 + 2, velocity, selected); }))
                << "stem at " << velocity;
}

} // namespace
} // namespace zendrel::test
