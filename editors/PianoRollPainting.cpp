#include "editors/PianoRollComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/PianoRollSelection.h"
#include "editors/PianoRollSprites.h"
#include "model/VisibleNoteRange.h"

#include <cmath>
#include <tuple>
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

// The lane's frame, reference and beat lines and labels: everything under its stems.
void paintVelocityLaneBackground (juce::Graphics& g, const PianoRollView& view)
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

    {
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

    sprites.trim();
    g.fillAll (juce::Colour (0xff22262d));

    // Pitch rows, kept inside the grid's height.
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (keyboardWidth, gridTop, w - keyboardWidth, gh);

        for (int pitch = 127; pitch >= 0; --pitch)
        {
            const auto top = pitchToY (view, pitch);
            if (top + rowHeight < gridTop || top > bottom)
                continue;

            g.setColour (juce::Colour (isBlackKey (pitch) ? 0xff1b1e24 : 0xff252a32));
            g.fillRect (juce::Rectangle<float> ((float) keyboardWidth, (float) top, (float) gw, (float) rowHeight));
            g.setColour (juce::Colour (0xff3b424c));
            g.fillRect (keyboardWidth, top, w - keyboardWidth, 1);
        }
    }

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

    // Grid lines and the ruler share the beats of the grid step.
    const auto step = gridStepBeats();
    const auto firstStep = (int) std::floor (viewStartBeat / step);
    const auto lastStep = (int) std::ceil (viewEndBeat (view) / step);

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (gridBounds (view));

        for (int i = firstStep; i <= lastStep; ++i)
        {
            const auto beat = i * step;
            const auto colour = isBarLine (beat, beatsPerBar) ? 0xff707987 : isWholeBeat (beat) ? 0xff444b56 : 0xff343a43;
            g.setColour (juce::Colour ((juce::uint32) colour));
            g.drawVerticalLine (beatToX (view, beat), (float) gridTop, (float) bottom);
        }
    }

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

    // Past the clip's end.
    if (const auto endX = beatToX (view, windowLength()); endX < right)
    {
        const auto from = juce::jmax (endX, keyboardWidth);
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRect (from, gridTop, right - from, gh);
    }

    // Notes.
    const NoteIdSet selected (selectedNoteIds);
    for (const auto& note : clip.notes)
    {
        const auto rowTop = pitchToY (view, note.noteNumber);
        if (rowTop >= bottom || rowTop + rowHeight <= gridTop)
            continue;

        const auto r = noteBounds (view, clip, note);
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            continue;

        sprites.drawNote (g, r, note.velocity, selected.contains (note.id), isStartEditable (view, clip, note),
                          isEndEditable (view, clip, note));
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
        g.drawFittedText (translateInterfaceText (juce::String::fromUTF8 (
                              "Glisser le fond : sélectionner · Cmd/Ctrl C/V/R : copier, coller, répéter · flèches : déplacer")),
                          juce::Rectangle<int> (12, h - 38, hintWidth, 30), juce::Justification::centredLeft, 2, 1.0f);
    }
}

void PianoRollComponent::paintVelocityLane (juce::Graphics& g, const PianoRollView& view)
{
    const NoteIdSet selected (selectedNoteIds);
    const auto stemBottom = view.height - 71;
    const auto stemOf = [&] (const pedagogical::MidiNote& note) {
        const auto y = velocityToY (view, note.velocity);
        return std::tuple (noteStartX (view, clip, note), y, juce::jmax (stemBottom - y, 2), note.velocity,
                           selected.contains (note.id));
    };

    if (! ShapeSprites::canCopyInto (g))
    {
        paintVelocityLaneBackground (g, view);
        for (const auto& note : clip.notes)
            if (isNoteInView (view, clip, note))
                std::apply ([&g] (auto... stem) { drawVelocityStem (g, stem...); }, stemOf (note));
        return;
    }

    std::vector<PlacedSprite> stems;
    stems.reserve (clip.notes.size());

    for (const auto& note : clip.notes)
        if (isNoteInView (view, clip, note))
            if (const auto placed = std::apply ([this] (auto... stem) { return sprites.placeStem (stem...); }, stemOf (note));
                placed.sprite != nullptr)
                stems.push_back (placed);

    // Inside its frame the lane is opaque: there, once the stems pile up, they are composed off
    // screen, where only what stays visible of each one is blended. The frame itself stays out,
    // with some rows from its rounded corners: curves rasterise a little differently at another
    // origin.
    const auto interior = velocityLaneBounds (view).reduced (1, 7).getIntersection (g.getClipBounds());
    const bool compose = ! interior.isEmpty() && worthComposing ((int) stems.size(), interior);

    {
        const juce::Graphics::ScopedSaveState state (g);
        if (compose)
            g.excludeClipRegion (interior);

        paintVelocityLaneBackground (g, view);
        for (const auto& stem : stems)
            if (! compose || ! interior.contains (stem.sprite->getImage().getBounds() + stem.topLeft))
                copyImageAt (g, stem.sprite->getImage(), stem.topLeft.x, stem.topLeft.y);
    }

    if (compose)
    {
        auto& compositor = sprites.compositor();
        paintVelocityLaneBackground (compositor.begin (interior), view);
        for (const auto& stem : stems)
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
