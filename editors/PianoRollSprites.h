#pragma once

// Notes and velocity stems are anti-aliased rounded shapes, and a dense clip has thousands of
// them: drawn as paths, each costs several microseconds. Their ends only depend on the row
// height, the velocity and the selection, so they are drawn once into small images and copied;
// the straight middle of a note is plain rectangles, and a note too narrow for two ends is copied
// whole. Pieces are drawn with the same calls at whole-pixel offsets, so a copy matches direct
// drawing.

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

class ShapeSprites
{
public:
    // Draws through the cache when the context maps one unit to one pixel, directly otherwise.
    void drawNote (juce::Graphics& g, juce::Rectangle<int> bounds, int velocity, bool selected, bool startHandle,
                   bool endHandle);
    void drawStem (juce::Graphics& g, int x, int y, int height, int velocity, bool selected);

private:
    struct Trimmed
    {
        juce::Image image;   // null when nothing is drawn
        juce::Point<int> offset;
    };

    const juce::Image& noteEnd (int height, int velocity, bool selected, bool rightEnd, bool handle);
    const juce::Image& wholeNote (int width, int height, int velocity, bool selected, bool startHandle, bool endHandle);
    const Trimmed& stem (int height, int velocity, bool selected);
    void makeRoomForOneMore();

    std::unordered_map<std::uint64_t, juce::Image> images;
    std::unordered_map<std::uint64_t, Trimmed> stems;
};

} // namespace zendrel::pianoroll
