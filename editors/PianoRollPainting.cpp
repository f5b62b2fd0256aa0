#include "editors/PianoRollComponent.h"

#include "language/InterfaceTranslation.h"
#include "language/WrappedText.h"
#include "editors/PianoRollSelection.h"
#include "editors/PianoRollSprites.h"
#include "model/VisibleNoteRange.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace zendrel
{
using namespace pianoroll;

namespace
{
int nearestWhiteAbove (int pitch)
{
    for (int p = pitch + 1; p <= 127; ++p)
        if (! isBlackKey (p))
            return p;
    return -1;
}

int nearestWhiteBelow (int pitch)
{
    for (int p = pitch - 1; p >= 0; --p)
        if (! isBlackKey (p))
            return p;
    return -1;
}

// Composing an area costs about one pixel copy per pixel of it; copying one sprite through the
// graphics context costs about as much as 1,500 of those.
bool worthComposing (int sprites, juce::Rectangle<int> area)
{
    return (juce::int64) sprites * 1500 > (juce::int64) area.getWidth() * area.getHeight();
}

// The editor's background, under everything else.
const juce::Colour backgroundColour (0xff22262d);

// The lane's frame, reference and beat lines, under its stems. They lie within a pixel of the
// lane, where only the editor's background is painted before them.
void paintVelocityLaneFrame (juce::Graphics& g, const PianoRollView& view)
{
    const auto lane = velocityLaneBounds (view);
    const auto right = lane.getRight();

    g.setColour (juce::Colour (0xff171b21));
    g.fillRoundedRectangle (lane.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xff525b68));
    g.drawRoundedRectangle (lane.toFloat(), 3.0f, 1.0f);

    for (const auto velocity : { 127, 96, 64, 32, 1 })
    {
        g.setColour (juce::Colour (velocity == 64 ? 0xff454d59 : 0xff303640));
        g.drawHorizontalLine (velocityToY (view, velocity), (float) keyboardWidth, (float) right);
    }

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (lane);

    const auto first = (int) std::floor (view.viewStartBeat);
    const auto last = (int) std::ceil (viewEndBeat (view));
    for (int beat = first; beat <= last; ++beat)
    {
        g.setColour (juce::Colour (beat % 4 == 0 ? 0xff4e5663 : 0xff303640));
        g.drawVerticalLine (beatToX (view, beat), (float) lane.getY(), (float) lane.getBottom());
    }
}

// The lane's labels, left of it.
void paintVelocityLaneLabels (juce::Graphics& g, const PianoRollView& view)
{
    const auto lane = velocityLaneBounds (view);
    const auto y127 = velocityToY (view, 127);
    const auto y64 = velocityToY (view, 64);
    g.setColour (juce::Colour (0xffd6c1ed));
    g.setFont (juce::Font (10.0f));
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("VÉLOCITÉ")),
                juce::Rectangle<int> (5, (y127 + y64) / 2 - 8, 62, 16), juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0xff9ca6b3));
    g.setFont (juce::Font (9.0f));
    g.drawText ("127", juce::Rectangle<int> (5, lane.getY() + 2, 62, 12), juce::Justification::centredRight, false);
    g.drawText ("64", juce::Rectangle<int> (5, y64 - 6, 62, 12), juce::Justification::centredRight, false);
    g.drawText ("1", juce::Rectangle<int> (5, lane.getY() + 91, 62, 12), juce::Justification::centredRight, false);
}
} // namespace

void PianoRollComponent::paint (juce::Graphics& g)
{
    const auto view = getView();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto gw = gridWidth (view);
    const auto gh = gridHeight (view);
    const auto bottom = gridBottom (view);
    const auto right = gridRight (view);
    const auto rowCentre = [&view, this] (int pitch) { return pitchToY (view, pitch) + rowHeight / 2.0; };
    const auto clipBounds = g.getClipBounds();

    sprites.trim();

    // Which notes are selected, looked up once for the grid and the velocity lane.
    noteSelected.assign (clip.notes.size(), false);
    if (! selectedNoteIds.isEmpty())
    {
        const NoteIdSet selected (selectedNoteIds);
        for (size_t i = 0; i < clip.notes.size(); ++i)
            noteSelected[i] = selected.contains (clip.notes[i].id);
    }

    // The notes on the grid's rows that reach the clip region, in the clip's order. A note's
    // outline lies one pixel beyond its bounds.
    noteLayouts.clear();
    shownNotes.clear();
    for (size_t i = 0; i < clip.notes.size(); ++i)
    {
        const auto& note = clip.notes[i];
        const auto& layout = noteLayouts.emplace_back (noteLayout (view, clip, note));
        const auto rowTop = pitchToY (view, note.noteNumber);
        if (rowTop >= bottom || rowTop + rowHeight <= gridTop)
            continue;

        const auto& r = layout.bounds;
        if (r.getWidth() <= 0 || r.getHeight() <= 0 || ! r.expanded (1).intersects (clipBounds))
            continue;

        shownNotes.push_back ({ r, note.velocity, noteSelected[i], layout.startEditable, layout.endEditable });
    }

    // Once there are many notes, the grid is composed off screen, where their pieces are copied
    // without a call to the graphics context each; what lies under them there is painted into the
    // compositor instead.
    const auto grid = gridBounds (view).getIntersection (clipBounds);
    const bool composeNotes = ShapeSprites::canCopyInto (g) && ! grid.isEmpty()
                              && worthComposing ((int) shownNotes.size() * 3, grid);

    const auto paintPitchRows = [&] (juce::Graphics& target) {
        const juce::Graphics::ScopedSaveState state (target);
        target.reduceClipRegion (keyboardWidth, gridTop, w - keyboardWidth, gh);

        for (int pitch = 127; pitch >= 0; --pitch)
        {
            const auto top = pitchToY (view, pitch);
            if (top + rowHeight < gridTop || top > bottom)
                continue;

            target.setColour (juce::Colour (isBlackKey (pitch) ? 0xff1b1e24 : 0xff252a32));
            target.fillRect (juce::Rectangle<float> ((float) keyboardWidth, (float) top, (float) gw, (float) rowHeight));
            target.setColour (juce::Colour (0xff3b424c));
            target.fillRect (keyboardWidth, top, w - keyboardWidth, 1);
        }
    };

    // Grid lines and the ruler share the beats of the grid step.
    const auto step = gridStepBeats();
    const auto firstStep = (int) std::floor (viewStartBeat / step);
    const auto lastStep = (int) std::ceil (viewEndBeat (view) / step);

    const auto paintGridLines = [&] (juce::Graphics& target) {
        const juce::Graphics::ScopedSaveState state (target);
        target.reduceClipRegion (gridBounds (view));

        for (int i = firstStep; i <= lastStep; ++i)
        {
            const auto beat = i * step;
            const auto colour = isBarLine (beat, beatsPerBar) ? 0xff707987 : isWholeBeat (beat) ? 0xff444b56 : 0xff343a43;
            target.setColour (juce::Colour ((juce::uint32) colour));
            target.drawVerticalLine (beatToX (view, beat), (float) gridTop, (float) bottom);
        }
    };

    // Past the clip's end.
    const auto paintPastClipEnd = [&] (juce::Graphics& target) {
        if (const auto endX = beatToX (view, windowLength()); endX < right)
        {
            const auto from = juce::jmax (endX, keyboardWidth);
            target.setColour (juce::Colours::black.withAlpha (0.2f));
            target.fillRect (from, gridTop, right - from, gh);
        }
    };

    {
        const juce::Graphics::ScopedSaveState outsideTheGrid (g);
        if (composeNotes)
            g.excludeClipRegion (grid);

        {
            // The lane's composed picture will cover all of its area.
            const juce::Graphics::ScopedSaveState state (g);
            g.excludeClipRegion (composedVelocityLane (g, view));
            fillOpaque (g, backgroundColour);
        }
        paintPitchRows (g);

        // Keyboard strip.
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, gridTop, keyboardWidth, gh);

            const auto keyVisible = [&] (double centre) { return centre + rowHeight >= gridTop && centre - rowHeight <= bottom; };

            for (int pitch = 127; pitch >= 0; --pitch)
            {
                const auto centre = rowCentre (pitch);
                if (isBlackKey (pitch) || ! keyVisible (centre))
                    continue;

                const auto above = nearestWhiteAbove (pitch);
                const auto below = nearestWhiteBelow (pitch);
                const auto keyTop = above < 0 ? (double) gridTop : (centre + rowCentre (above)) / 2.0;
                const auto keyBottom = below < 0 ? (double) bottom : (centre + rowCentre (below)) / 2.0;
                const auto height = juce::jmax (keyBottom - keyTop, 1.0);

                g.setColour (juce::Colour (0xffe4e7eb));
                g.fillRect (juce::Rectangle<double> (0.0, keyTop, (double) keyboardWidth, height).toFloat());
                g.setColour (juce::Colour (0xff8e969f));
                g.fillRect (juce::Rectangle<double> (0.0, keyTop + height - 1.0, (double) keyboardWidth, 1.0).toFloat());
            }

            const auto blackHeight = (float) juce::jmax (0.68 * rowHeight, 4.0);
            for (int pitch = 127; pitch >= 0; --pitch)
            {
                const auto centre = rowCentre (pitch);
                if (! isBlackKey (pitch) || ! keyVisible (centre))
                    continue;

                const auto keyTop = (float) centre - blackHeight / 2.0f;

                // The renderer sizes a path's coverage table to the clip: clipped to its key's
                // rows, each path costs that key's rows, not the strip's.
                const juce::Graphics::ScopedSaveState keyState (g);
                g.reduceClipRegion (0, (int) std::floor (keyTop) - 2, keyboardWidth, (int) std::ceil (blackHeight) + 5);
                g.setColour (juce::Colours::black.withAlpha (0.28f));
                g.fillRoundedRectangle (1.5f, keyTop + 0.8f, 46.08f, blackHeight, 1.5f);
                g.setColour (juce::Colour (0xff20242a));
                g.fillRoundedRectangle (0.0f, keyTop, 46.08f, blackHeight, 1.5f);
                g.setColour (juce::Colour (0xff090b0e));
                g.drawRoundedRectangle (0.0f, keyTop, 46.08f, blackHeight, 1.5f, 1.0f);
                g.setColour (juce::Colour (0xff4a5059));
                g.drawLine (2.0f, keyTop + 1.0f, 44.08f, keyTop + 1.0f, 1.0f);
            }

            g.setColour (juce::Colour (0xff8e969f));
            g.drawVerticalLine (keyboardWidth - 1, (float) gridTop, (float) bottom);

            g.setColour (juce::Colour (0xff171a1f));
            g.setFont (juce::Font (9.0f));
            for (int pitch = 0; pitch <= 127; pitch += 12)
            {
                const auto top = pitchToY (view, pitch);
                if (top >= gridTop - rowHeight && top <= bottom)
                    g.drawText (noteName (pitch), juce::Rectangle<int> (48, top, 22, roundHalfEven (rowHeight)),
                                juce::Justification::centred, false);
            }
        }

        // What lies only inside the grid is left out when all of the grid is composed.
        const auto gridComposed = composeNotes && grid.contains (gridBounds (view));
        if (! gridComposed)
            paintGridLines (g);

        g.setColour (juce::Colour (0xff1b2027));
        g.fillRect (rulerBounds (view));
        g.setColour (juce::Colour (0xff555e6b));
        g.drawHorizontalLine (gridTop - 1, (float) keyboardWidth, (float) right);

        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (rulerBounds (view));
            g.setFont (juce::Font (10.0f));

            for (int i = firstStep; i <= lastStep; ++i)
            {
                const auto beat = i * step;
                if (! isWholeBeat (beat))
                    continue;

                const auto x = beatToX (view, beat);
                if (isBarLine (beat, beatsPerBar))
                {
                    g.setColour (juce::Colour (0xff9da7b5));
                    g.drawVerticalLine (x, 47.0f, (float) gridTop);
                    g.drawText (juce::String (roundHalfEven (beat / beatsPerBar) + 1), juce::Rectangle<int> (x + 4, rulerTop, 42, 21),
                                juce::Justification::centredLeft, false);
                }
                else
                {
                    g.setColour (juce::Colour (0xff68727f));
                    g.drawVerticalLine (x, 52.0f, (float) gridTop);
                }
            }
        }

        if (! gridComposed)
            paintPastClipEnd (g);

        // Notes; when the grid is composed, only the parts of those that reach out of it.
        for (const auto& note : shownNotes)
            if (! composeNotes || ! grid.contains (note.bounds.expanded (1)))
                sprites.drawNote (g, note.bounds, note.velocity, note.selected, note.startHandle, note.endHandle);
    }

    if (composeNotes)
    {
        auto& compositor = sprites.compositor();
        auto& underNotes = compositor.begin (grid);
        {
            // Across the grid, the pitch rows are each of one colour: they are painted in its
            // first column and spread over the others; down the grid, the opaque grid lines are
            // each of one colour: they are painted in its first row and spread over the others.
            const juce::Graphics::ScopedSaveState state (underNotes);
            underNotes.reduceClipRegion (grid.withWidth (1));
            underNotes.fillAll (backgroundColour);
            paintPitchRows (underNotes);
        }
        compositor.spreadColumn (grid.getX());
        {
            const juce::Graphics::ScopedSaveState state (underNotes);
            underNotes.reduceClipRegion (grid.withHeight (1));
            paintGridLines (underNotes);
        }
        gridLineColumns.clear();
        for (int i = firstStep; i <= lastStep; ++i)
            gridLineColumns.push_back (beatToX (view, i * step));
        compositor.spreadRow (grid.getY(), gridLineColumns);
        paintPastClipEnd (underNotes);

        for (const auto& note : shownNotes)
            sprites.composeNote (compositor, note.bounds, note.velocity, note.selected, note.startHandle, note.endHandle);
        compositor.finish (g);
    }

    if (rubberBandActive && rubberBand.getWidth() > 0 && rubberBand.getHeight() > 0)
    {
        g.setColour (juce::Colour (0xff58b8d8).withAlpha (0.16f));
        g.fillRect (rubberBand);
        g.setColour (juce::Colour (0xff75c9e5));
        g.drawRect (rubberBand, 1);
    }

    paintVelocityLane (g, view);
    paintPlayhead (g, view);

    if (const auto hintWidth = w - 500; hintWidth > 0)
    {
        g.setColour (juce::Colour (0xff9ca6b3));
        g.setFont (juce::Font (10.0f));
        g.drawFittedText (withWrappedTextSpaces (translateInterfaceText (juce::String::fromUTF8 (
                              "Glisser le fond : sélectionner · Cmd/Ctrl C/V/R : copier, coller, répéter · flèches : déplacer"))),
                          juce::Rectangle<int> (12, h - 38, hintWidth, 30), juce::Justification::centredLeft, 2, 1.0f);
    }
}

juce::Rectangle<int> PianoRollComponent::composedVelocityLane (juce::Graphics& g, const PianoRollView& view)
{
    // The lane's frame reaches a pixel beyond it.
    if (! ShapeSprites::canCopyInto (g))
        return {};
    return velocityLaneBounds (view).expanded (1).getIntersection (g.getClipBounds());
}

void PianoRollComponent::paintVelocityLane (juce::Graphics& g, const PianoRollView& view)
{
    const auto stemBottom = view.height - 71;
    const auto clipBounds = g.getClipBounds();
    const auto lane = velocityLaneBounds (view);

    // The stems of the notes in view, in the clip's order; a stem's head and outline stay
    // within five pixels of its line and inside the lane's height.
    const auto forEachStem = [&] (auto&& use) {
        if (clipBounds.getBottom() <= lane.getY() || clipBounds.getY() >= lane.getBottom())
            return;

        for (size_t i = 0; i < clip.notes.size(); ++i)
        {
            const auto& note = clip.notes[i];
            if (! noteLayouts[i].inView)
                continue;

            const auto x = noteLayouts[i].startX;
            if (x + 5 < clipBounds.getX() || x - 5 >= clipBounds.getRight())
                continue;

            const auto y = velocityToY (view, note.velocity);
            use (x, y, juce::jmax (stemBottom - y, 2), note.velocity, (bool) noteSelected[i]);
        }
    };

    if (! ShapeSprites::canCopyInto (g))
    {
        paintVelocityLaneFrame (g, view);
        paintVelocityLaneLabels (g, view);
        forEachStem ([&g] (auto... stem) { drawVelocityStem (g, stem...); });
        return;
    }

    // A stem's picture and height follow from its velocity and selection: each is looked up once,
    // placed at x 0, then moved to each stem's line.
    std::array<std::optional<PlacedSprite>, 2 * 128> placedAtZero;
    placedStems.clear();
    forEachStem ([&] (int x, int y, int height, int velocity, bool selected) {
        auto& known = placedAtZero[(size_t) (2 * juce::jlimit (0, 127, velocity) + (selected ? 1 : 0))];
        if (! known.has_value())
            known = sprites.placeStem (0, y, height, velocity, selected);

        if (known->sprite != nullptr)
            placedStems.push_back ({ known->sprite, known->topLeft + juce::Point<int> (x, 0) });
    });

    // The lane is composed off screen, where only what stays visible of each stem is blended
    // once they pile up; what lies under them there, the lane's frame over the background, is
    // painted into the compositor instead. Its frame is then never cut by the edge of a smaller
    // clip region, where paths come out a little differently.
    const auto frame = lane.expanded (1);
    const auto composed = composedVelocityLane (g, view);
    const bool compose = ! composed.isEmpty();

    {
        const juce::Graphics::ScopedSaveState state (g);
        if (compose)
            g.excludeClipRegion (composed);

        if (! compose || ! composed.contains (frame))
            paintVelocityLaneFrame (g, view);
        paintVelocityLaneLabels (g, view);

        for (const auto& stem : placedStems)
            if (! compose || ! composed.contains (stem.sprite->getImage().getBounds() + stem.topLeft))
                copyImageAt (g, stem.sprite->getImage(), stem.topLeft.x, stem.topLeft.y);
    }

    if (compose)
    {
        auto& compositor = sprites.compositor();
        auto& underStems = compositor.begin (composed);
        underStems.fillAll (backgroundColour);
        paintVelocityLaneFrame (underStems, view);
        for (const auto& stem : placedStems)
            compositor.add (*stem.sprite, stem.topLeft);
        compositor.finish (g);
    }
}

void PianoRollComponent::paintPlayhead (juce::Graphics& g, const PianoRollView& view)
{
    const auto d = playheadBeat - clip.startBeats;
    if (! std::isfinite (d) || d < -1.0e-6 || d > windowLength() + 1.0e-6)
        return;

    const auto x = beatToX (view, juce::jlimit (0.0, juce::jmax (windowLength(), 0.0), d));
    if (x < keyboardWidth || x > gridRight (view))
        return;

    const auto top = (float) juce::jmin (gridTop, view.height - velocityLaneFromBottom);
    const auto bottom = (float) juce::jmax (gridBottom (view), view.height - 64);

    g.setColour (juce::Colour (0xffff725c));
    g.drawVerticalLine (x, top, bottom);

    juce::Path head;
    head.addTriangle ((float) x - 5.0f, top, (float) x + 5.0f, top, (float) x, top + 7.0f);
    g.fillPath (head);
}

} // namespace zendrel
