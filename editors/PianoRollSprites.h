#pragma once

// Notes and velocity stems are anti-aliased rounded shapes, and a dense clip has thousands of
// them: drawn as paths, each costs several microseconds. Their ends only depend on the row
// height, the velocity and the selection, so they are drawn once into small images and copied;
// the straight middle of a note is plain rectangles, filled directly or, on a compositor, one
// column of them repeated, and a note too narrow for two ends is copied whole. Pieces are drawn
// with the same calls at whole-pixel offsets, so a copy matches direct drawing.

#include "views/SpriteCompositor.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <unordered_map>

namespace zendrel::pianoroll
{

// The colours of a note or stem at a velocity.
juce::Colour noteFillColour (int velocity);
juce::Colour stemFillColour (int velocity);

// Direct drawing, the reference for the copies.
void drawNoteShape (juce::Graphics& g, juce::Rectangle<int> bounds, int velocity, bool selected, bool startHandle,
                    bool endHandle);
void drawVelocityStem (juce::Graphics& g, int x, int y, int height, int velocity, bool selected);

// A copied picture and where its top-left corner goes; no sprite when nothing is drawn.
struct PlacedSprite
{
    const Sprite* sprite = nullptr;
    juce::Point<int> topLeft;
};

class ShapeSprites
{
public:
    // True when the context maps one unit to one pixel, so that copies match direct drawing.
    static bool canCopyInto (juce::Graphics& g);

    // Draws through the cache when copies match, directly otherwise.
    void drawNote (juce::Graphics& g, juce::Rectangle<int> bounds, int velocity, bool selected, bool startHandle,
                   bool endHandle);
    void drawStem (juce::Graphics& g, int x, int y, int height, int velocity, bool selected);

    // Places the note's pieces on a compositor, where copying them gives what drawNote draws.
    void composeNote (SpriteCompositor& target, juce::Rectangle<int> bounds, int velocity, bool selected, bool startHandle,
                      bool endHandle);

    // The copy of a stem, for a compositor. It stays valid until trim() is called.
    PlacedSprite placeStem (int x, int y, int height, int velocity, bool selected);

    // Keeps the cache within bounds; called between paints, never while copies are in use.
    void trim();

    SpriteCompositor& compositor() noexcept { return composer; }

private:
    struct Trimmed
    {
        Sprite sprite;   // invalid when nothing is drawn
        juce::Point<int> offset;
    };

    // The pieces of a note wide enough for both ends: the ends' columns, each with its outline's
    // outer pixel, and a column of the middle, for a middle wider than a pixel or of one.
    struct NotePieces
    {
        Sprite start, end, middle, narrowMiddle;
    };

    const NotePieces& notePieces (int height, int velocity, bool selected, bool startHandle, bool endHandle);
    const Sprite& wholeNote (int width, int height, int velocity, bool selected, bool startHandle, bool endHandle);
    const Trimmed& stem (int height, int velocity, bool selected);

    std::unordered_map<std::uint64_t, NotePieces> pieces;
    std::unordered_map<std::uint64_t, Sprite> images;
    std::unordered_map<std::uint64_t, Trimmed> stems;
    SpriteCompositor composer;
};

} // namespace zendrel::pianoroll
